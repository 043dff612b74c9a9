/*
 * Turns server answers and kept text into the shared board's account and list, and back into text,
 * with no network or file work of its own. JSON is parsed with exceptions off and each member's
 * type is checked before it is read, so bad input becomes an empty optional or a default value.
 * One row reader serves both the server's list and the kept one, which lets read_last_list take
 * back what last_list_text wrote.
 */
#include "sdk/boardrecords.h"

#include <nlohmann/json.hpp>

namespace sdk::board {

namespace {

using nlohmann::json;

// An absent member or one of another JSON type gives `otherwise`. Numbers must be integers in the
// text too: a score of 12.0 parses as a float and falls back to the default.
template <typename T>
T field(const json& j, const char* key, T otherwise) {
    const auto found = j.find(key);
    if (found == j.end()) return otherwise;
    if constexpr (std::is_same_v<T, bool>)
        return found->is_boolean() ? found->get<bool>() : otherwise;
    else if constexpr (std::is_same_v<T, std::string>)
        return found->is_string() ? found->get<std::string>() : otherwise;
    else
        return found->is_number_integer() ? found->get<T>() : otherwise;
}

// The null that last_list_text writes for a missing rank is no integer, so it reads back as no
// rank.
std::optional<std::int64_t> rank_of(const json& j) {
    const auto found = j.find("rank");
    if (found == j.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

// Rows as the server lists them ("player" tells the install's own) or as kept ("you").
std::vector<SharedBoard::Row> rows_of(const json& list, const char* list_key, const std::string* player) {
    std::vector<SharedBoard::Row> rows;
    const auto found = list.find(list_key);
    if (found == list.end() || !found->is_array()) return rows;
    for (const auto& e : *found) {
        if (!e.is_object()) continue;
        rows.push_back({field<std::int64_t>(e, "rank", 0), field<std::string>(e, "name", {}),
                        field<std::int64_t>(e, "score", 0),
                        player ? field<std::string>(e, "player", {}) == *player : field(e, "you", false)});
    }
    return rows;
}

}  // namespace

std::optional<Account> read_account(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto end = text.find_first_of("\r\n");
    // The first colon splits, so a secret may hold colons itself. For "ann:xyz\n" the colon is at
    // 3 and the line end at 7, which leaves 7 - 3 - 1 = 3 characters, "xyz". With no line end,
    // npos as the length takes the rest.
    return Account{
        std::string(text.substr(0, colon)),
        std::string(text.substr(colon + 1, end == std::string_view::npos ? end : end - colon - 1))};
}

std::string account_text(const Account& a) {
    return a.player + ":" + a.secret;
}

std::string bearer(const Account& a) {
    return "Bearer " + account_text(a);
}

std::optional<Account> registered(int status, std::string_view body) {
    if (status != 201) return std::nullopt;
    const auto j = json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    Account a{field<std::string>(j, "player", {}), field<std::string>(j, "secret", {})};
    if (a.player.empty() || a.secret.empty()) return std::nullopt;
    return a;
}

std::string top_path() {
    return "/v1/leaderboard?n=" + std::to_string(kTopRows);
}

std::string rank_path() {
    return "/v1/leaderboard/me?around=0";
}

std::string score_body(std::int64_t score, const std::string& replay) {
    return json{{"score", score}, {"replay", replay}}.dump();
}

PostOutcome post_outcome(int status) {
    // A refusal such as 400 falls through to Delivered; only 401 drops the account.
    if (status == 401) return PostOutcome::Forget;
    if (status == 0 || status == 429 || status >= 500) return PostOutcome::Retry;
    return PostOutcome::Delivered;
}

std::optional<SharedBoard::View> view_from_answers(std::string_view top, std::string_view rank,
                                                   const std::string& player) {
    const auto t = json::parse(top, nullptr, false);
    const auto r = json::parse(rank, nullptr, false);
    // Either answer failing to parse gives no view at all, while an object without "entries" still
    // gives a fetched view with no rows.
    if (!t.is_object() || !r.is_object()) return std::nullopt;
    SharedBoard::View v;
    v.fetched = true;
    v.rows = rows_of(t, "entries", &player);
    v.rank = rank_of(r);
    return v;
}

std::string last_list_text(const SharedBoard::View& v) {
    json rows = json::array();
    for (const auto& r : v.rows)
        rows.push_back({{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"you", r.you}});
    return json{{"rank", v.rank ? json(*v.rank) : json(nullptr)}, {"rows", rows}}.dump();
}

std::optional<SharedBoard::View> read_last_list(std::string_view text) {
    const auto j = json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    SharedBoard::View v;
    // Marks the kept list as something to draw, so the screen does not say it is still loading.
    v.fetched = true;
    v.rank = rank_of(j);
    v.rows = rows_of(j, "rows", nullptr);
    return v;
}

}  // namespace sdk::board
