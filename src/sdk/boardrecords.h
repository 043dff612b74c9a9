#pragma once
// What a shared-board client says to the server and keeps between launches, the same natively
// and in the page: the install's account, the calls' paths and bodies, how a post's answer is
// taken, and the last list the screen showed, as text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/sharedboard.h"

namespace sdk::board {

// The rows the leaderboard screen has room for.
constexpr int kTopRows = 8;

struct Account {
    std::string player, secret;
};

// "player:secret", as kept; a line end after it is allowed.
std::optional<Account> read_account(std::string_view text);
std::string account_text(const Account& a);
// The Authorization header's value for every call but registration.
std::string bearer(const Account& a);
// The account in a registration's answer, if it is one.
std::optional<Account> registered(int status, std::string_view body);

std::string top_path();
std::string rank_path();
std::string score_body(std::int64_t score, const std::string& replay);

// What became of a post: delivered (whatever the verdict), to try again, or sent with an account
// the server no longer knows (a new database), which the next try replaces by registering anew.
enum class PostOutcome { Delivered, Retry, Forget };
PostOutcome post_outcome(int status);

// The view from the answers to top_path() and rank_path(), both 200; nothing if either is not
// the server's JSON.
std::optional<SharedBoard::View> view_from_answers(std::string_view top, std::string_view rank,
                                                   const std::string& player);

// The list as it last came back, for the screen of a later launch that cannot reach the server.
std::string last_list_text(const SharedBoard::View& v);
std::optional<SharedBoard::View> read_last_list(std::string_view text);

}  // namespace sdk::board
