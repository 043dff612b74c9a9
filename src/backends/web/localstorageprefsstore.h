#pragma once
// Saved progress in the browser's localStorage, which the browser writes through synchronously:
// a set is kept once it returns, across a reload, a closed tab or a crashed one. The sets of a
// group (GroupedCommits) are kept when it closes, all of them or none: they go into one item
// "hoofshot:commit" first, which the next load finishes if the tab closed before they were in
// their places. localStorage holds
// only strings, so each entry is stored under "hoofshot/<key>" as "i:<decimal>" or "s:<text>": int
// and string entries stay apart and a key of the other type reads as absent. Reads never touch the
// storage. Storage that is full or refused (private browsing) is logged once and the page is told
// that progress will not be saved; the game plays on from memory. A read-only store (the game is
// open in another tab, which is the one writer) loads what is saved and never writes.
// Before every write the store looks whether it may still write: when the site's storage was
// cleared since the load (the item "hoofshot:store" it left is gone) the cleared storage is the
// truth, nothing more is written and the page starts the game over as a fresh install; when
// another tab has taken over the writing ("hoofshot:writer" names another tab, on pages without
// Web Locks) it stops writing at once and the page says so.
// Outside a browser (the same build under node) it lives in memory only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/groupedcommits.h"
#include "engine/sqliteprefsstore.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace web {

class LocalStoragePrefsStore final : public platform::PrefsStore, public engine::GroupedCommits {
public:
    LocalStoragePrefsStore(platform::Log& log, bool read_only);

    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override;
    void set_int(std::string_view key, std::int32_t value) override;
    std::string get_string(std::string_view key, std::string_view fallback = "") const override;
    void set_string(std::string_view key, std::string_view value) override;
    bool has_key(std::string_view key) const override;

    // Every entry, in key order, as the dumps list them.
    std::vector<engine::SqlitePrefsStore::Entry> entries() const;
    // False once the browser has refused a write (or never offered storage).
    bool saving() const { return saving_; }

    // The stored form of an entry, and back; nullopt for text that is neither form.
    static std::string encode(const engine::SqlitePrefsStore::Entry& e);
    static std::optional<engine::SqlitePrefsStore::Entry> decode(std::string key, const std::string& stored);

private:
    void write(const engine::SqlitePrefsStore::Entry& e);
    void commit_group() override;
    void save(const std::vector<const engine::SqlitePrefsStore::Entry*>& group);
    void refused();

    platform::Log& log_;
    bool read_only_;
    bool saving_ = true;
    std::map<std::string, engine::SqlitePrefsStore::Entry, std::less<>> entries_;
    std::vector<std::string> held_;  // keys set in the open group, in the order of their first set
};

}  // namespace web
