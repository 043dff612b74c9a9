/*
 * Serves the leaderboard's HTTP calls: registration, names, scores, rankings and achievements, all
 * as JSON. mount() installs the handlers; those that use the store run inside a wrapper that turns
 * a thrown Refusal or StoreError into an answer, so they can stop at the first fault. Apart from
 * registration, these first name the player through the Authorization header, which also charges a
 * rate limiter. A posted score is only stored and queued here: the caller gets an id at once and
 * asks for the verdict later.
 */
#include "server/api.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base64.h"
#include "server/displayname.h"
#include "server/replayprefix.h"
#include "server/secrets.h"

namespace server {

namespace {

using nlohmann::json;

// A request answered with a 4xx: the handler stops where it finds the fault.
struct Refusal {
    int status;
    std::string error;
    // Names the offending field or parameter; when empty, the answer has no \"field\" at all.
    std::string field;
};

void send(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

json error_body(const std::string& error, const std::string& field = {}) {
    json j{{"error", error}};
    if (!field.empty()) j["field"] = field;
    return j;
}

// The body as a JSON object holding only `allowed` fields.
json object_body(const httplib::Request& req, std::initializer_list<const char*> allowed) {
    if (req.body.empty()) throw Refusal{400, "body is empty: a JSON object is expected", {}};
    // Exceptions are switched off, so malformed text gives a discarded value and a 400 instead of
    // ending in the 500 handler.
    json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded()) throw Refusal{400, "body is not valid JSON", {}};
    if (!j.is_object()) throw Refusal{400, "body is not a JSON object", {}};
    // A misspelt or extra field is refused rather than ignored, so a client learns that it had no
    // effect.
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) throw Refusal{400, "unknown field", key};
    }
    return j;
}

std::string text_field(const json& j, const char* name) {
    if (!j.contains(name)) throw Refusal{400, "missing field", name};
    if (!j[name].is_string()) throw Refusal{400, "field must be a string", name};
    return j[name].get<std::string>();
}

// A number written as 5.0 is refused, since the parser keeps it as floating point.
std::int64_t integer_field(const json& j, const char* name, std::int64_t least, std::int64_t most) {
    if (!j.contains(name)) throw Refusal{400, "missing field", name};
    const auto& v = j[name];
    if (!v.is_number_integer()) throw Refusal{400, "field must be an integer", name};
    // The parser holds non-negative integers as unsigned. Comparing those as unsigned with `most`
    // keeps a value beyond the signed range from wrapping to a negative one and passing.
    const bool in_range = v.is_number_unsigned()
                              ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(most)
                              : v.get<std::int64_t>() >= least && v.get<std::int64_t>() <= most;
    if (!in_range)
        throw Refusal{400, "field must lie in " + std::to_string(least) + ".." + std::to_string(most), name};
    return v.get<std::int64_t>();
}

// A query parameter as a bounded integer, `fallback` when absent.
int query_int(const httplib::Request& req, const char* name, int fallback, int least, int most) {
    if (!req.has_param(name)) return fallback;
    const auto text = req.get_param_value(name);
    // stoi stops at the first character it cannot use, and `used` says how far it got: \"10x\"
    // gives 10 with used = 2 of 3 characters and is refused. Empty text and numbers too large for
    // an int throw, and end up with used = 0.
    std::size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v < least || v > most)
        throw Refusal{
            400, "parameter must be an integer in " + std::to_string(least) + ".." + std::to_string(most),
            name};
    return v;
}

json entries_json(const std::vector<Entry>& entries) {
    // Starts as an array so that no entries give [] and not null.
    json out = json::array();
    for (const auto& e : entries)
        out.push_back({{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}});
    return out;
}

const char* verdict_text(Verdict v) {
    switch (v) {
        case Verdict::Accepted:
            return "accepted";
        case Verdict::Refused:
            return "refused";
        case Verdict::Pending:
            break;
    }
    return "pending";
}

constexpr std::int64_t kMaxScore = 2147483647;  // the game keeps its best distance in 32 bits
// One per thread: a request is stamped and logged on the pool thread that serves it, so requests
// served side by side do not overwrite each other's start.
thread_local std::chrono::steady_clock::time_point request_start;

}  // namespace

// Three separate allowances: posts_ and reads_ are counted per player, registrations_ per remote
// address.
Api::Api(Store& store, VerifierPool& pool, VerificationQueue& queue, Limits limits,
         std::vector<Achievement> achievements, std::function<void(const std::string&)> log)
    : store_(store),
      pool_(pool),
      queue_(queue),
      limits_(limits),
      achievements_(std::move(achievements)),
      log_(std::move(log)),
      posts_(limits.posts_per_minute, limits.post_burst),
      reads_(limits.reads_per_minute, limits.read_burst),
      registrations_(limits.registrations_per_minute, limits.registration_burst) {}

// The handlers keep `this`, so the Api must outlive the server's last request. The helper lambdas
// below are local to this call and are therefore copied into the handlers.
void Api::mount(httplib::Server& http) {
    // Each handler runs inside this: a refusal or an unreachable store becomes its JSON answer.
    auto guarded = [this](auto handler) {
        return [this, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                handler(req, res);
            } catch (const Refusal& r) {
                send(res, r.status, error_body(r.error, r.field));
            } catch (const StoreError& e) {
                // The store's own message goes to the log; the client gets a general one with 503,
                // which invites a retry.
                log_(std::string("store: ") + e.what());
                send(res, 503, error_body("the leaderboard is unavailable, try again later"));
            }
        };
    };
    // The install a request names, once its secret matches; `limiter` then takes its token.
    auto authorised = [this](const httplib::Request& req, RateLimiter& limiter) {
        const auto header = req.get_header_value("Authorization");
        const std::string bearer = "Bearer ";
        // Tests the start of the header only. What follows is split at the first colon:
        // \"ab12:ff00\" is player \"ab12\" with secret \"ff00\".
        if (header.rfind(bearer, 0) != 0)
            throw Refusal{401, "authorization missing: Bearer PLAYER:SECRET", {}};
        const auto token = header.substr(bearer.size());
        const auto colon = token.find(':');
        auto player = token.substr(0, colon);
        // Without a colon the store is not asked at all, and the missing hash is refused below
        // like an unknown player.
        const auto hash = colon == std::string::npos ? std::nullopt : store_.secret_hash(player);
        // One answer for both cases, so it does not reveal which player ids exist. The store holds
        // hashes, hence the hashing before the comparison.
        if (!hash || !same_secret(*hash, sha256_hex(token.substr(colon + 1))))
            throw Refusal{401, "unknown player or wrong secret", {}};
        // Charged only after the secret matched: requests with a wrong secret cannot use up a
        // player's allowance.
        if (!limiter.allow(player)) throw Refusal{429, "too many requests, slow down", {}};
        return player;
    };

    http.set_payload_max_length(limits_.body_bytes);
    // Answers are small: waiting to fill a packet would add the peer's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    // A factory, called when the server starts to listen; the server owns the pool it returns.
    http.new_task_queue = [n = limits_.threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(n));
    };
    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        request_start = std::chrono::steady_clock::now();
        // Unhandled lets the request go on to its normal route.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Writes method, path, status and time, as in 2.3ms for 2300 microseconds. Headers stay out of
    // the log, as they carry players' secrets.
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - request_start)
                            .count();
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.1fms", static_cast<double>(us) / 1000.0);
        log_(req.method + " " + req.path + " " + std::to_string(res.status) + " " + ms);
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error statuses set by the handlers too; their JSON body is
        // already there and must not be replaced.
        if (!res.body.empty()) return;
        const std::string what = res.status == 413   ? "body is larger than the limit"
                                 : res.status == 404 ? "no such call"
                                                     : "request refused";
        send(res, res.status, error_body(what));
    });
    // Reached by exceptions that the wrapper does not catch; the answer gives away nothing about
    // them.
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, const std::exception_ptr&) {
            send(res, 500, error_body("internal error"));
        });

    // A page served from here finds its leaderboard by asking its own origin this.
    http.Get("/v1", [this](const httplib::Request&, httplib::Response& res) {
        send(res, 200, {{"server", "hoofshot-server"}, {"builds", pool_.builds()}});
    });

    http.Post("/v1/players", guarded([this](const httplib::Request& req, httplib::Response& res) {
                  // Counted by address because there is no player yet, and before the body is
                  // read, so a refused name costs a token as well.
                  if (!registrations_.allow(req.remote_addr))
                      throw Refusal{429, "too many registrations", {}};
                  std::string name;
                  // An empty body is fine here and means a default name; object_body() would
                  // refuse it, hence the check.
                  if (!req.body.empty()) {
                      const auto j = object_body(req, {"name"});
                      if (j.contains("name")) {
                          name = text_field(j, "name");
                          if (auto problem = name_problem(name)) throw Refusal{400, *problem, "name"};
                      }
                  }
                  // Draws a new id and secret until the store takes them. Without a name the
                  // player is shown by the id's first four characters: an id starting 3fa9 becomes
                  // \"Rider 3fa9\".
                  for (;;) {
                      const auto player = random_hex(8);
                      const auto secret = random_hex(32);
                      const auto shown = name.empty() ? "Rider " + player.substr(0, 4) : name;
                      if (!store_.add_player(player, sha256_hex(secret), shown)) continue;
                      // The one time the secret itself is sent; the store has just its hash, so a
                      // lost secret cannot be looked up again.
                      send(res, 201, {{"player", player}, {"secret", secret}, {"name", shown}});
                      return;
                  }
              }));

    http.Put("/v1/players/me/name", guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                 // A rename draws on the same allowance as the lookups.
                 const auto player = authorised(req, reads_);
                 const auto name = text_field(object_body(req, {"name"}), "name");
                 if (auto problem = name_problem(name)) throw Refusal{400, *problem, "name"};
                 store_.set_name(player, name);
                 send(res, 200, {{"player", player}, {"name", name}});
             }));

    http.Post("/v1/scores", guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                  const auto player = authorised(req, posts_);
                  const auto j = object_body(req, {"score", "replay"});
                  const auto claim = integer_field(j, "score", 0, kMaxScore);
                  const auto replay = text_field(j, "replay");
                  // Decoded only to check it and to read the build id; the submission carries the
                  // base64 text on.
                  const auto bytes = engine::base64_decode(replay);
                  if (!bytes) throw Refusal{400, "replay is not base64", "replay"};
                  const auto build = replay_build_id(*bytes);
                  if (!build) throw Refusal{400, "replay is not a replay file", "replay"};
                  Submission s{0, player, claim, *build, replay};
                  // A replay from a build without a verifier can never be judged, so it is stored
                  // as refused at once and not queued. The answer is sent directly instead of
                  // thrown because it also carries the submission's id and status.
                  if (!pool_.knows(*build)) {
                      const auto reason = "build " + *build + " has no verifier here";
                      const auto id = store_.add_refused(s, reason);
                      json body = error_body(reason + ": update the game", "replay");
                      body["submission"] = id;
                      body["status"] = "refused";
                      send(res, 422, body);
                      return;
                  }
                  // Stored before it is queued: the queue's copy needs the id that the store gives
                  // out.
                  s.id = store_.add_submission(s);
                  queue_.push(s);
                  send(res, 202, {{"submission", s.id}, {"status", "pending"}});
              }));

    http.Get(R"(/v1/scores/(\d{1,18}))",
             guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                 const auto player = authorised(req, reads_);
                 // The route admits at most 18 digits, and the largest such number fits in 64
                 // signed bits, so the conversion cannot overflow.
                 const auto id = std::stoll(req.matches[1].str());
                 // Looked up together with the player: someone else's submission gives the same
                 // 404 as one that does not exist.
                 const auto state = store_.submission(id, player);
                 if (!state) throw Refusal{404, "no such submission of this player", {}};
                 json body{{"submission", id}, {"status", verdict_text(state->verdict)}};
                 if (state->verdict == Verdict::Refused) body["reason"] = state->reason;
                 send(res, 200, body);
             }));

    http.Get("/v1/leaderboard", guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                 // The returned player is not needed, but the call still demands a valid secret
                 // and charges the limiter.
                 authorised(req, reads_);
                 const int n = query_int(req, "n", 10, 1, 100);
                 send(res, 200, {{"entries", entries_json(store_.top(n))}});
             }));

    http.Get("/v1/leaderboard/me", guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                 const auto player = authorised(req, reads_);
                 const int around = query_int(req, "around", 2, 0, 10);
                 const auto entries = store_.around(player, around);
                 // Stays null when the player is not among the entries returned, so the client can
                 // tell having no rank from a rank.
                 json rank = nullptr;
                 for (const auto& e : entries)
                     if (e.player == player) rank = e.rank;
                 send(res, 200, {{"rank", rank}, {"entries", entries_json(entries)}});
             }));

    // Progress as the catalogue sees it: every achievement, with this player's share of it.
    auto progress_json = [](const Achievement& a, const std::vector<AchievementProgress>& have) {
        // A player with nothing stored for this achievement gets zeros. Name and total come from
        // the catalogue, so a change there shows without touching stored progress.
        AchievementProgress p{a.id, 0, 0};
        for (const auto& h : have)
            if (h.id == a.id) p = h;
        return json{{"id", a.id},
                    {"name", a.name},
                    {"percent", p.percent},
                    {"steps", p.steps},
                    {"total_steps", a.total_steps},
                    {"unlocked", p.percent >= 100.0}};
    };

    http.Get("/v1/achievements", guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                 const auto player = authorised(req, reads_);
                 const auto have = store_.achievements(player);
                 json list = json::array();
                 // Follows the catalogue's order; stored progress for an id no longer in it is
                 // left out.
                 for (const auto& a : achievements_) list.push_back(progress_json(a, have));
                 send(res, 200, {{"achievements", list}});
             }));

    http.Post(R"(/v1/achievements/([A-Za-z0-9_.-]{1,64}))",
              guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                  const auto player = authorised(req, reads_);
                  const auto id = req.matches[1].str();
                  const Achievement* a = nullptr;
                  for (const auto& known : achievements_)
                      if (known.id == id) a = &known;
                  if (!a) throw Refusal{404, "no such achievement", {}};
                  const auto j = object_body(req, {"percent", "steps"});
                  // Equal means both present or both absent, and either is refused.
                  if (j.contains("percent") == j.contains("steps"))
                      throw Refusal{400, "give exactly one of percent and steps", {}};
                  auto have = store_.achievements(player);
                  AchievementProgress p{id, 0, 0};
                  for (const auto& h : have)
                      if (h.id == id) p = h;
                  // Progress only grows: a late or repeated report never takes back what was earned.
                  if (j.contains("percent")) {
                      if (!j["percent"].is_number()) throw Refusal{400, "field must be a number", "percent"};
                      const double percent = j["percent"].get<double>();
                      if (!std::isfinite(percent) || percent < 0 || percent > 100)
                          throw Refusal{400, "field must lie in 0..100", "percent"};
                      // With 60 stored, a report of 40 leaves 60.
                      p.percent = std::max(p.percent, percent);
                  } else {
                      // A total of 0 marks an achievement without steps; refusing it here also
                      // keeps the division below from dividing by zero.
                      if (a->total_steps == 0) throw Refusal{400, "achievement is not incremental", "steps"};
                      const auto steps = integer_field(j, "steps", 1, 1000000);
                      // Steps are added to those stored, so a report sent twice counts twice, up
                      // to the total: 45 stored plus 10 on a total of 50 gives 50, which is 100
                      // percent and unlocks it.
                      p.steps = static_cast<int>(std::min<std::int64_t>(a->total_steps, p.steps + steps));
                      // A higher percentage reported earlier stands: 10 of 50 steps is 20 percent
                      // and does not lower a stored 80.
                      p.percent = std::max(p.percent, 100.0 * p.steps / a->total_steps);
                  }
                  store_.set_achievement(player, p);
                  // Answers with the merged progress, not the reported figure, so the client sees
                  // what now counts.
                  send(res, 200, progress_json(*a, {p}));
              }));
}

}  // namespace server
