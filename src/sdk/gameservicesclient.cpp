/*
 * Keeps best scores and achievement progress in SQLite and draws the leaderboard and achievement
 * screens as scene objects. It starts on a database in memory, and open() swaps in a file once the
 * file has been inspected and SQLite has accepted it. Requests do their storing at once, but their
 * callbacks wait in a queue until deliver() runs, and a sign-in takes effect only there, so
 * reports made earlier are refused. When a shared board is set, stored scores are passed on to it
 * and its list is drawn in place of the built-in rivals.
 */
#include "sdk/gameservicesclient.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/sidefile.h"
#include "platform/ui.h"

namespace sdk {

using platform::SceneObject;

namespace {

// Other riders on the stand-in's leaderboards: the scores a network would send back.
struct Rival {
    const char* name;
    std::int64_t score;
};
// The order counts only between equal scores, as the list is sorted before it is drawn. Seven
// rivals and the player make exactly kRows; a longer list relies on show_leaderboard_ui to keep
// the player's row in sight.
constexpr Rival kRivals[] = {
    {"Dun Comet", 2400},  {"Bay Arrow", 1650},   {"Old Grey", 1200},    {"Skewbald", 830},
    {"Little Roan", 560}, {"Chestnut Kid", 310}, {"Pony Express", 140},
};
constexpr std::size_t kRows = 8;

constexpr platform::Vec3 kBackdrop{0.06f, 0.08f, 0.11f};
constexpr platform::Vec3 kPanel{0.15f, 0.18f, 0.24f};
constexpr platform::Vec3 kHighlight{0.85f, 0.62f, 0.16f};
constexpr platform::Vec3 kBarBack{0.3f, 0.32f, 0.38f};
constexpr platform::Vec3 kBarFill{0.32f, 0.75f, 0.4f};

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One statement run to its end; `bind` sets its parameters, `row` reads each result row.
template <class Bind, class Row>
bool run(sqlite3* db, const char* sql, Bind bind, Row row) {
    sqlite3_stmt* st = nullptr;
    // A null database is an ordinary failure here, so the client keeps working, without storage,
    // when not even a memory database could be made. A failed prepare leaves no statement to
    // finalize.
    if (!db || sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    bind(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
    // Only a statement that ran to its end counts; a lock or a constraint error ends the loop with
    // another code.
    return rc == SQLITE_DONE;
}

void bind_text(sqlite3_stmt* st, int i, std::string_view s) {
    // The length is passed because a string_view need not end in a zero, and SQLITE_TRANSIENT
    // makes SQLite copy the text, so it need not outlive the call.
    sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The wording matters as well as the columns: holds_only_our_tables compares the SQL text that
// SQLite keeps, so an edit here makes older unmarked files count as foreign.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS best (leaderboard TEXT PRIMARY KEY, score INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, percent REAL NOT NULL,"
    " steps INTEGER NOT NULL);";

// "HfGS" in the file header's application_id marks the client's own file.
constexpr std::int32_t kApplicationId = 0x48664753;

// What stands at the file's name.
enum class Found {
    nothing,        // no file, or an empty one: the client makes its database there
    ours,           // marked with the client's id
    ours_unmarked,  // made before files were marked: id 0 and exactly the client's tables
    foreign,        // anything else, left as it is
};

// Every table and index of a database, as its schema lists them.
std::vector<std::string> schema_of(sqlite3* db) {
    std::vector<std::string> rows;
    // Sorting by name makes two schemas comparable whatever order their tables were made in. The
    // index SQLite adds for a TEXT primary key has no SQL of its own, and without ifnull that null
    // would make the whole joined row null.
    const bool read = run(
        db, "SELECT type || ' ' || name || ' ' || ifnull(sql, '') FROM sqlite_schema ORDER BY name",
        [](sqlite3_stmt*) {},
        [&](sqlite3_stmt* st) {
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        });
    // No real schema row looks like this, so a file that cannot be read never matches the client's
    // tables.
    if (!read) rows.assign(1, "unreadable");
    return rows;
}

// An unmarked database holds exactly what the client would have made, nothing more or less.
bool holds_only_our_tables(const std::filesystem::path& file) {
    // Both start null because closing a null handle does nothing, which lets the two closes below
    // serve whichever step failed.
    sqlite3* mine = nullptr;
    sqlite3* theirs = nullptr;
    bool same = false;
    // The model is built by running kSchema in memory, so both sides hold the SQL in the form
    // SQLite itself stores.
    if (sqlite3_open(":memory:", &mine) == SQLITE_OK && exec(mine, kSchema) &&
        sqlite3_open_v2(file.c_str(), &theirs, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) ==
            SQLITE_OK)
        same = schema_of(mine) == schema_of(theirs);
    sqlite3_close(theirs);
    sqlite3_close(mine);
    return same;
}

std::uint32_t big_endian(std::string_view bytes) {
    std::uint32_t v = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended over the bits already
    // gathered. The bytes 48 66 47 53 give 0x48664753, which is kApplicationId.
    for (const char c : bytes) v = v << 8 | static_cast<unsigned char>(c);
    return v;
}

// Reads the file's header through the careful opener before SQLite sees the file: SQLite would
// follow a link, wait on a FIFO, and add its tables to any database it is given.
Found inspect(const std::filesystem::path& file, std::string& why) {
    engine::SideFile in = engine::SideFile::open(file, engine::SideFile::Mode::read);
    if (in.missing()) return Found::nothing;
    // An SQLite database file starts with a header of 100 bytes, which holds everything tested
    // below.
    const std::optional<std::string> head = in.read_start(100);
    if (!head) {
        why = in.problem();
        return Found::foreign;
    }
    // SQLite takes a file of no length as a new database, so it is treated like a missing one.
    if (head->empty()) return Found::nothing;
    const auto foreign = [&why] {
        why = "it is not the game services' database";
        return Found::foreign;
    };
    // The size is tested first, so the fixed offsets below are within the text. The length of 16
    // is given because the signature includes its closing zero byte.
    if (head->size() < 100 || head->compare(0, 16, std::string_view("SQLite format 3\0", 16)) != 0)
        return foreign();
    // The header keeps application_id in the four bytes from offset 68, highest byte first.
    const std::uint32_t id = big_endian(std::string_view(*head).substr(68, 4));
    if (id == kApplicationId) return Found::ours;
    // Files made before they were marked never used a write-ahead log (bytes 18 and 19 say 2).
    const bool legacy_journal = (*head)[18] == 1 && (*head)[19] == 1;
    // The schema check comes last, so SQLite opens an unmarked file only when its id is 0 and it
    // uses no write-ahead log.
    return id == 0 && legacy_journal && holds_only_our_tables(file) ? Found::ours_unmarked : foreign();
}

platform::Text& text(platform::Scene& scene, SceneObject& parent, std::string name, platform::Rect rect,
                     std::string value, float font = 44) {
    auto& t = scene.create(std::move(name), &parent).add<platform::Text>();
    t.rect = rect;
    t.font_size = font;
    t.text = std::move(value);
    return t;
}

platform::Image& image(platform::Scene& scene, SceneObject& parent, std::string name, platform::Rect rect,
                       platform::Vec3 color) {
    auto& i = scene.create(std::move(name), &parent).add<platform::Image>();
    i.rect = rect;
    i.color = color;
    return i;
}

}  // namespace

GameServicesClient::Settings GameServicesClient::shipped() {
    Settings s;
    s.leaderboards = {{"CgkIhoofshot000001", "Longest ride"}};
    // The last value is the total of steps. Zero means the achievement has a percentage only and
    // increment_achievement refuses it; a count such as 50 is shown as "20 / 50".
    s.achievements = {
        {"CgkIhoofshot000010", "First ride", 0},
        {"CgkIhoofshot000011", "Thousand coins", 1000},
        {"CgkIhoofshot000012", "Sharpshooter", 50},
    };
    return s;
}

GameServicesClient::GameServicesClient(platform::Scene& scene, platform::Log& log, Settings settings)
    : scene_(scene), log_(log), settings_(std::move(settings)) {
    use_memory();
}

GameServicesClient::~GameServicesClient() {
    sqlite3_close(db_);
}

void GameServicesClient::use_memory() {
    sqlite3_close(db_);
    db_ = nullptr;
    // SQLite can hand back a handle even when opening fails, so it is closed here before being
    // dropped. With db_ null, each later query fails in run() and is reported as not stored or
    // read as zero.
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || !exec(db_, kSchema)) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void GameServicesClient::open(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string why;
    // Must come before SQLite touches the file, since even opening may follow a link or wait on a
    // FIFO.
    const Found found = inspect(file, why);
    sqlite3* db = nullptr;
    if (found != Found::foreign) {
        // Creating is allowed only where nothing was found. If an inspected file vanishes in
        // between, opening fails rather than leaving a fresh file without tables or mark.
        const int flags =
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (found == Found::nothing ? SQLITE_OPEN_CREATE : 0);
        const std::string mark = "PRAGMA application_id = " + std::to_string(kApplicationId) + ";";
        // A new file gets its mark and tables in one transaction, so a crash cannot leave one
        // without the other. An older unmarked file needs only the mark, and a marked one needs
        // nothing.
        const std::string start = found == Found::nothing         ? "BEGIN;" + mark + kSchema + "COMMIT;"
                                  : found == Found::ours_unmarked ? mark
                                                                  : std::string();
        if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) == SQLITE_OK) {
            // Lets a lock held by another connection clear for up to a second before the write of
            // the mark, or a later one, fails.
            sqlite3_busy_timeout(db, 1000);
            // A file that cannot take its tables or its mark now is one the client cannot keep.
            if (!start.empty() && !exec(db, start.c_str())) why = sqlite3_errmsg(db);
        } else {
            why = db ? sqlite3_errmsg(db) : "out of memory";
        }
    }
    // Both inspect() and the SQLite steps report through `why`, so this one test covers a foreign
    // file and a failed open. The database in use so far stays, and closing `db` is harmless when
    // it was never opened.
    if (!why.empty()) {
        log_.error("game services: cannot keep scores in \"" + file.string() + "\" (" + why +
                   "); they last this session only");
        sqlite3_close(db);
        return;
    }
    // The old database goes only now that the new one works. Its contents are not carried over, so
    // open() belongs before the first score that should last.
    sqlite3_close(db_);
    db_ = db;
    file_ = file;
}

// Call it straight after the write: sqlite3_errmsg describes the latest call on the database, so a
// query in between would change the reason logged.
bool GameServicesClient::stored(bool written, const char* what) {
    if (!written)
        log_.error(std::string("game services: cannot store the ") + what + " in " +
                   (file_.empty() ? "memory" : "\"" + file_.string() + "\"") + " (" +
                   (db_ ? sqlite3_errmsg(db_) : "no database") + ")");
    return written;
}

void GameServicesClient::deliver() {
    // The queue is emptied before it is run, so a callback may ask for more without disturbing the
    // loop; what it adds waits for the next deliver().
    auto due = std::exchange(pending_, {});
    for (auto& f : due) f();
    if (shared_) shared_->poll();
}

void GameServicesClient::answer(Done done, bool ok) {
    // The outcome is fixed here and only the telling waits. A request without a callback queues
    // nothing.
    if (done) pending_.push_back([done = std::move(done), ok] { done(ok); });
}

void GameServicesClient::authenticate(Done done) {
    // Whether the sign-in succeeds is settled now, but signed_in_ changes when the queue runs. It
    // does not go through answer(), which would skip the change when there is no callback.
    const bool ok = active_ && settings_.signin_succeeds;
    pending_.push_back([this, ok, done = std::move(done)] {
        signed_in_ = ok;
        if (done) done(ok);
    });
}

const GameServicesClient::AchievementSpec* GameServicesClient::find_achievement(std::string_view id) const {
    // The pointer leads into settings_, so it holds only while that list stays unchanged.
    for (const auto& a : settings_.achievements)
        if (a.id == id) return &a;
    return nullptr;
}

bool GameServicesClient::knows_leaderboard(std::string_view id) const {
    return std::any_of(settings_.leaderboards.begin(), settings_.leaderboards.end(),
                       [&](const LeaderboardSpec& l) { return l.id == id; });
}

GameServicesClient::Progress GameServicesClient::progress_of(const AchievementSpec& a) const {
    // These zeros stand when no row is stored yet, and also when the query fails.
    Progress p{a.id, 0, 0};
    run(
        db_, "SELECT percent, steps FROM achievements WHERE id = ?",
        [&](sqlite3_stmt* st) { bind_text(st, 1, a.id); },
        [&](sqlite3_stmt* st) {
            p.percent = sqlite3_column_double(st, 0);
            p.steps = sqlite3_column_int(st, 1);
        });
    return p;
}

bool GameServicesClient::store_progress(const std::string& id, double percent, int steps) {
    // The whole row is replaced, so callers pass both values already merged with what was stored.
    return run(
        db_, "INSERT OR REPLACE INTO achievements (id, percent, steps) VALUES (?, ?, ?)",
        [&](sqlite3_stmt* st) {
            bind_text(st, 1, id);
            sqlite3_bind_double(st, 2, percent);
            sqlite3_bind_int(st, 3, steps);
        },
        [](sqlite3_stmt*) {});
}

void GameServicesClient::report_progress(std::string_view achievement, double percent, Done done) {
    // A null here stands for both not being signed in and an unknown id, so one test below refuses
    // either.
    const AchievementSpec* a = signed_in_ ? find_achievement(achievement) : nullptr;
    // NaN and out-of-range percentages are refused rather than stored.
    bool ok = a && std::isfinite(percent) && percent >= 0;
    if (ok) {
        Progress p = progress_of(*a);
        // Progress never goes back; an incremental one keeps its steps in line.
        const double pct = std::max(p.percent, std::min(percent, 100.0));
        // The fraction is cut off: 45.5 percent of 50 steps is 22.75 and counts as 22. If 30 steps
        // were already stored, the larger count is kept when it is written.
        const int steps = a->total_steps > 0 ? static_cast<int>(pct / 100.0 * a->total_steps) : 0;
        ok = stored(store_progress(a->id, pct, std::max(p.steps, steps)), "achievement's progress");
    }
    answer(std::move(done), ok);
}

void GameServicesClient::increment_achievement(std::string_view achievement, int steps, Done done) {
    const AchievementSpec* a = signed_in_ ? find_achievement(achievement) : nullptr;
    bool ok = a && a->total_steps > 0 && steps > 0;
    if (ok) {
        // The sum is taken in 64 bits, as two large int counts could overflow before the limit
        // applies. With 48 of 50 steps stored, 5 more make 53, which is cut to 50.
        Progress p = progress_of(*a);
        // Steps stop at the total, so no count can run past it.
        const int total = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(p.steps) + steps,
                                                                  static_cast<std::int64_t>(a->total_steps)));
        // The percentage follows from the new count, 35 of 50 giving 70. Starting with 100.0 keeps
        // the division from being done in whole numbers.
        ok = stored(store_progress(a->id, 100.0 * total / a->total_steps, total), "achievement's progress");
    }
    answer(std::move(done), ok);
}

void GameServicesClient::report_score(std::int64_t score, std::string_view leaderboard, Done done) {
    bool ok = signed_in_ && knows_leaderboard(leaderboard);
    // The upsert keeps the higher score: with 900 stored, a post of 700 succeeds and leaves 900.
    // The numbered ?2 lets one bound value serve both the insert and the comparison.
    if (ok)
        ok = stored(run(
                        db_,
                        "INSERT INTO best (leaderboard, score) VALUES (?1, ?2)"
                        " ON CONFLICT (leaderboard) DO UPDATE SET score = max(score, ?2)",
                        [&](sqlite3_stmt* st) {
                            bind_text(st, 1, leaderboard);
                            sqlite3_bind_int64(st, 2, score);
                        },
                        [](sqlite3_stmt*) {}),
                    "score");
    // Refused and failed posts are recorded as well, told apart by `ok`.
    posted_.push_back({std::string(leaderboard), score, ok});
    // The shared board is given the stored best, not this score, so a weaker run passes the
    // earlier best on again.
    if (ok && shared_) shared_->post_best(best(leaderboard));
    answer(std::move(done), ok);
}

std::int64_t GameServicesClient::best(std::string_view leaderboard) const {
    // Zero stands for no score, and the leaderboard leaves the player's row out at zero.
    std::int64_t best = 0;
    run(
        db_, "SELECT score FROM best WHERE leaderboard = ?",
        [&](sqlite3_stmt* st) { bind_text(st, 1, leaderboard); },
        [&](sqlite3_stmt* st) { best = sqlite3_column_int64(st, 0); });
    return best;
}

std::vector<GameServicesClient::Progress> GameServicesClient::achievements() const {
    std::vector<Progress> out;
    for (const auto& a : settings_.achievements) {
        Progress p = progress_of(a);
        if (p.percent > 0 || p.steps > 0) out.push_back(p);
    }
    return out;
}

GameServicesClient::Screen GameServicesClient::screen() const {
    // Closing a screen destroys its object but leaves screen_id_ set, so the id is looked up to
    // learn whether the screen still exists.
    return screen_id_ && scene_.find_by_id(screen_id_) ? screen_ : Screen::None;
}

SceneObject& GameServicesClient::open_screen(Screen which, const char* title) {
    // One screen at a time: a screen still open is destroyed, with its children, before the next
    // is built.
    if (auto* old = screen_id_ ? scene_.find_by_id(screen_id_) : nullptr) scene_.destroy(*old);
    SceneObject& root = scene_.create("gameservicesscreen");
    // Without this a scene change would take the open screen away.
    scene_.keep_across_loads(root);
    screen_ = which;
    screen_id_ = root.id();
    image(scene_, root, "gameservicesbackdrop", {0, 0, 1920, 1080}, kBackdrop);
    image(scene_, root, "gameservicespanel", {460, 60, 1000, 960}, kPanel).sprite = "panel";
    text(scene_, root, "gameservicestitle", {500, 80, 920, 90}, title, 64);
    text(scene_, root, "gameservicesplayer", {500, 170, 920, 50},
         signed_in_ ? "Signed in as " + settings_.player : "Not signed in", 32);
    auto& close = scene_.create("gameservicesclose", &root).add<platform::Button>();
    close.rect = {810, 890, 300, 124};  // thumb-sized on a phone
    text(scene_, close.object(), "gameservicescloselabel", close.rect, "Close", 44);
    // The listener keeps the id rather than a reference, so a press finds either this very screen
    // or nothing.
    const std::uint32_t id = root.id();
    close.add_listener(
        [this, id] {
            if (auto* o = scene_.find_by_id(id)) scene_.destroy(*o);
        },
        "closegameservices");
    return root;
}

void GameServicesClient::show_leaderboard_ui() {
    const LeaderboardSpec* board = settings_.leaderboards.empty() ? nullptr : &settings_.leaderboards.front();
    SceneObject& root = open_screen(Screen::Leaderboard, board ? board->name.c_str() : "Leaderboards");
    if (!signed_in_ || !board) {
        text(scene_, root, "lbmessage", {500, 420, 920, 60},
             signed_in_ ? "No leaderboards yet." : "Sign in to see the leaderboard.");
        return;
    }
    if (shared_) {
        // Draws whatever list is already there, so the screen is not blank while the refresh is
        // under way.
        draw_shared_board();
        const std::uint32_t id = screen_id_;
        shared_->refresh([this, id] {
            // The answer may come after the screen was closed or replaced. A leaderboard opened
            // anew has another id and a refresh of its own, so an old answer does not redraw it.
            if (screen_id_ == id && screen() == Screen::Leaderboard) draw_shared_board();
        });
        return;
    }
    struct Row {
        std::string name;
        std::int64_t score;
        bool you;
    };
    std::vector<Row> rows;
    for (const auto& r : kRivals) rows.push_back({r.name, r.score, false});
    // The player's row is added after the rivals, so the stable sort puts a rival with the same
    // score ahead.
    const std::int64_t mine = best(board->id);
    if (mine > 0) rows.push_back({settings_.player, mine, true});
    // Equal scores: the earlier holder ranks first, as on any board.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
    // The player's row always shows: it replaces the last of the top rows when it ranks lower.
    auto you = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.you; });
    // Each row carries its place in the full list, counted from 0, so a player moved up from index
    // 9 into the last slot is still shown as "10.".
    std::vector<std::pair<std::size_t, Row>> shown;
    for (std::size_t i = 0; i < rows.size() && shown.size() < kRows; ++i) shown.emplace_back(i, rows[i]);
    if (you != rows.end() && static_cast<std::size_t>(you - rows.begin()) >= kRows)
        shown.back() = {static_cast<std::size_t>(you - rows.begin()), *you};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [rank, row] = shown[i];
        const float y = 250 + 80 * static_cast<float>(i);
        // Object names count the slots on screen, while the rank text uses the place in the full
        // list.
        const std::string n = std::to_string(i + 1);
        if (row.you) image(scene_, root, "lbyou", {480, y - 6, 960, 72}, kHighlight);
        text(scene_, root, "lbrank" + n, {510, y, 100, 60}, std::to_string(rank + 1) + ".");
        text(scene_, root, "lbname" + n, {620, y, 520, 60}, row.you ? row.name + " (best)" : row.name);
        text(scene_, root, "lbscore" + n, {1180, y, 240, 60}, std::to_string(row.score));
    }
}

// The shared board's last list: the top entries, the player's rank, and "offline" while the
// server is out of reach (the list then is the last one that came back).
void GameServicesClient::draw_shared_board() {
    // Looked up anew on each draw, since the screen may have gone since the last one.
    SceneObject* root = scene_.find_by_id(screen_id_);
    if (!root) return;
    // The rows and the status line share this one parent, so a redraw replaces them together and
    // leaves the title and the close button alone.
    if (auto* old = root->find_child("lbshared")) scene_.destroy(*old);
    SceneObject& rows = scene_.create("lbshared", root);
    const auto& view = shared_->view();
    // Being offline is said first, even when a list is there, because the rows drawn below it may
    // then be old.
    std::string status = view.offline ? "offline" : !view.fetched ? "Loading..." : "";
    if (view.fetched && !view.offline)
        status = view.rank ? "Your rank: " + std::to_string(*view.rank) : "No verified score yet";
    text(scene_, rows, "lbstatus", {500, 840, 920, 56}, status, 36);
    if (view.fetched && view.rows.empty())
        text(scene_, rows, "lbmessage", {500, 420, 920, 60}, "No scores yet.");
    // The limit holds whatever number of rows the view brings, since the panel has room for kRows.
    for (std::size_t i = 0; i < view.rows.size() && i < kRows; ++i) {
        const auto& row = view.rows[i];
        // Rows stand closer than on the built-in board to leave room for the status line: the
        // eighth starts at 250 + 7 * 72 = 754 and its highlight ends at 814, above the status at
        // 840.
        const float y = 250 + 72 * static_cast<float>(i);
        const std::string n = std::to_string(i + 1);
        if (row.you) image(scene_, rows, "lbyou", {480, y - 6, 960, 66}, kHighlight);
        // The rank comes from the list itself, so ties or gaps show as the server ranked them.
        text(scene_, rows, "lbrank" + n, {510, y, 100, 60}, std::to_string(row.rank) + ".");
        text(scene_, rows, "lbname" + n, {620, y, 520, 60}, row.name);
        text(scene_, rows, "lbscore" + n, {1180, y, 240, 60}, std::to_string(row.score));
    }
}

void GameServicesClient::show_achievements_ui() {
    SceneObject& root = open_screen(Screen::Achievements, "Achievements");
    if (!signed_in_) {
        text(scene_, root, "achmessage", {500, 420, 920, 60}, "Sign in to see your achievements.");
        return;
    }
    for (std::size_t i = 0; i < settings_.achievements.size() && i < kRows; ++i) {
        const AchievementSpec& a = settings_.achievements[i];
        const Progress p = progress_of(a);
        const float y = 260 + 110 * static_cast<float>(i);
        const std::string n = std::to_string(i + 1);
        text(scene_, root, "achname" + n, {510, y, 600, 56}, a.name);
        // An incremental achievement shows its steps, another its percentage with the fraction cut
        // off: 99.9 reads "99%", and "Unlocked" appears only from 100.
        const std::string amount = a.total_steps > 0
                                       ? std::to_string(p.steps) + " / " + std::to_string(a.total_steps)
                                       : std::to_string(static_cast<int>(p.percent)) + "%";
        text(scene_, root, "achprogress" + n, {1160, y, 260, 56}, p.percent >= 100 ? "Unlocked" : amount);
        image(scene_, root, "achbarback" + n, {510, y + 62, 900, 18}, kBarBack);
        // Laid on the same rectangle as its background, so the unfilled part shows as the darker
        // bar. A stored 40 percent becomes a fill of 0.4.
        auto& bar = image(scene_, root, "achbar" + n, {510, y + 62, 900, 18}, kBarFill);
        bar.fill_amount = static_cast<float>(p.percent / 100.0);
    }
}

}  // namespace sdk
