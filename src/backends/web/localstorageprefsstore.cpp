#include "backends/web/localstorageprefsstore.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/numbers.h"

namespace web {

namespace {

using Entry = engine::SqlitePrefsStore::Entry;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Every saved entry as "key\nvalue\n" pairs ("" outside a browser); the caller frees it. Keys
// and values travel percent-encoded, so a line break in a saved text cannot split its entry.
// A group of writes that a closed tab left half done (see save_entries) is finished first, or,
// in a read-only page, only read as if it were.
EM_JS(char*, saved_entries, (int read_only), {
    var out = "";
    try {
        if (typeof localStorage == "undefined") return 0;
        var items = new Map();
        for (var i = 0; i < localStorage.length; ++i) {
            var k = localStorage.key(i);
            if (k.startsWith("hoofshot/")) items.set(k, localStorage.getItem(k));
        }
        var pending = localStorage.getItem("hoofshot:commit");
        if (pending != null) {
            var group = [];
            try {
                group = JSON.parse(pending).filter(function(e) {
                    return Array.isArray(e) && typeof e[0] == "string" && e[0].startsWith("hoofshot/") &&
                           typeof e[1] == "string";
                });
            } catch (e) {
                // Not a list of ours: nothing to finish.
            }
            group.forEach(function(e) { items.set(e[0], e[1]); });
            if (!read_only) {
                try {
                    group.forEach(function(e) { localStorage.setItem(e[0], e[1]); });
                    localStorage.removeItem("hoofshot:commit");
                } catch (e) {
                    // Full: the group stays where it is, to be finished at the next load.
                }
            }
        }
        items.forEach(function(value, k) {
            try {
                out += encodeURIComponent(k.substring(9)) + "\n" + encodeURIComponent(value) + "\n";
            } catch (e) {
                // Text that is not whole UTF-16 (a lone surrogate) is not ours: left where it is.
            }
        });
    } catch (e) {
        return 0;
    }
    var size = lengthBytesUTF8(out) + 1;
    var copy = _malloc(size);
    stringToUTF8(out, copy, size);
    return copy;
});

// What became of a write: kept, refused by the browser (full, or private browsing), or not made
// because the site's storage was cleared since the load or another tab now writes the progress.
enum Kept { refused = 0, kept = 1, cleared = -1, lost = -2 };

// Whether this tab may still write: the item the load left ("hoofshot:store") is gone when the
// player cleared the site's storage, and without Web Locks the tab that won the tabs' election
// names itself in "hoofshot:writer", which a later winner (this tab was frozen, and missed the
// election) takes over. Read before every write, so no timer of a throttled tab is relied on.
EM_JS(int, may_write, (), {
    try {
        if (localStorage.getItem("hoofshot:store") == null) return -1;
        if (Module.writerId && localStorage.getItem("hoofshot:writer") != Module.writerId) return -2;
    } catch (e) {
        // No storage to read: the write finds it refused.
    }
    return 1;
});

// Leaves "hoofshot:store" for the writes to find; true once the browser has it.
EM_JS(int, mark_store, (), {
    try {
        if (typeof localStorage == "undefined") return 0;
        if (localStorage.getItem("hoofshot:store") == null) localStorage.setItem("hoofshot:store", "1");
        Module.storeMarked = true;
        return 1;
    } catch (e) {
        return 0;
    }
});

// Kept or refused, for one entry.
EM_JS(int, save_entry, (const char* key, const char* value), {
    try {
        if (typeof localStorage == "undefined") return 0;
        localStorage.setItem("hoofshot/" + UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

// Keeps `count` entries as one, or refuses them all: the whole list goes into a single item first, which the
// browser keeps whole or not at all, and comes out once every entry is in place. A full storage
// refuses the list before any entry has changed; a tab closed half way leaves it for the next
// load to finish.
EM_JS(int, save_entries, (const char* const* keys, const char* const* values, int count), {
    try {
        if (typeof localStorage == "undefined") return 0;
        var group = [];
        for (var i = 0; i < count; ++i)
            group.push([
                "hoofshot/" + UTF8ToString(HEAPU32[(keys >> 2) + i]), UTF8ToString(HEAPU32[(values >> 2) + i])
            ]);
        localStorage.setItem("hoofshot:commit", JSON.stringify(group));
        group.forEach(function(e) { localStorage.setItem(e[0], e[1]); });
        localStorage.removeItem("hoofshot:commit");
        return 1;
    } catch (e) {
        return 0;
    }
});

// The page hears what became of the writes: "refused", "cleared" or "lost".
EM_JS(void, tell_page, (const char* what), {
    if (typeof Module == "undefined") return;
    Module.storeMarked = false;
    var handler = {
        refused : Module.onStorageRefused,
        cleared : Module.onStorageCleared,
        lost : Module.onWriterLost
    };
    var h = handler[UTF8ToString(what)];
    if (h) h();
});

// The bytes of percent-encoded text (encodeURIComponent's output is ASCII, its escapes UTF-8).
std::string percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int hi = 0, lo = 0;
        if (text[i] == '%' && i + 2 < text.size() && (hi = hex_digit(text[i + 1])) >= 0 &&
            (lo = hex_digit(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

LocalStoragePrefsStore::LocalStoragePrefsStore(platform::Log& log, bool read_only)
    : log_(log), read_only_(read_only) {
    char* all = saved_entries(read_only ? 1 : 0);
    if (!all) {
        saving_ = false;
        return;
    }
    const std::string text = all;
    std::free(all);
    if (!read_only && !mark_store()) refused();
    for (std::size_t at = 0; at < text.size();) {
        const auto key_end = text.find('\n', at);
        const auto value_end = key_end == std::string::npos ? key_end : text.find('\n', key_end + 1);
        if (value_end == std::string::npos) break;
        std::string key = percent_decoded(std::string_view(text).substr(at, key_end - at));
        if (auto e = decode(
                key, percent_decoded(std::string_view(text).substr(key_end + 1, value_end - key_end - 1))))
            entries_.emplace(std::move(key), std::move(*e));
        else
            log_.error("saved progress: skipped the malformed entry \"" + key + "\"");
        at = value_end + 1;
    }
}

std::string LocalStoragePrefsStore::encode(const Entry& e) {
    return e.is_int ? "i:" + std::to_string(e.int_value) : "s:" + e.text_value;
}

std::optional<Entry> LocalStoragePrefsStore::decode(std::string key, const std::string& stored) {
    if (stored.starts_with("s:")) return Entry{std::move(key), false, 0, stored.substr(2)};
    std::int32_t v = 0;
    if (stored.starts_with("i:") && platform::parse_number(std::string_view(stored).substr(2), v))
        return Entry{std::move(key), true, v, ""};
    return std::nullopt;
}

void LocalStoragePrefsStore::write(const Entry& e) {
    entries_[e.key] = e;
    if (read_only_ || !saving_) return;
    if (!in_group()) return save({&entries_[e.key]});
    if (std::find(held_.begin(), held_.end(), e.key) == held_.end()) held_.push_back(e.key);
    hold();
}

void LocalStoragePrefsStore::commit_group() {
    std::vector<const Entry*> group;
    for (const auto& key : held_) group.push_back(&entries_[key]);
    held_.clear();
    if (!read_only_ && saving_) save(group);
}

void LocalStoragePrefsStore::save(const std::vector<const Entry*>& group) {
    std::vector<std::string> values;
    std::vector<const char*> keys, texts;
    for (const Entry* e : group) values.push_back(encode(*e));
    for (std::size_t i = 0; i < group.size(); ++i) {
        keys.push_back(group[i]->key.c_str());
        texts.push_back(values[i].c_str());
    }
    int result = may_write();
    if (result == kept)
        result = group.size() == 1 ? save_entry(keys[0], texts[0])
                                   : save_entries(keys.data(), texts.data(), static_cast<int>(group.size()));
    if (result == kept) return;
    saving_ = false;
    if (result == cleared) {
        log_.info(
            "saved progress: the site's storage was cleared; the game starts over as on a fresh install");
        tell_page("cleared");
    } else if (result == lost) {
        log_.info("saved progress: the game is open in another tab, which saves it from here");
        tell_page("lost");
    } else {
        refused();
    }
}

void LocalStoragePrefsStore::refused() {
    saving_ = false;
    log_.error(
        "saved progress: the browser refused to store it (full, or private browsing); "
        "progress from here lasts this page only");
    tell_page("refused");
}

std::int32_t LocalStoragePrefsStore::get_int(std::string_view key, std::int32_t fallback) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.is_int ? it->second.int_value : fallback;
}

void LocalStoragePrefsStore::set_int(std::string_view key, std::int32_t value) {
    write({std::string(key), true, value, ""});
}

std::string LocalStoragePrefsStore::get_string(std::string_view key, std::string_view fallback) const {
    auto it = entries_.find(key);
    return it != entries_.end() && !it->second.is_int ? it->second.text_value : std::string(fallback);
}

void LocalStoragePrefsStore::set_string(std::string_view key, std::string_view value) {
    write({std::string(key), false, 0, std::string(value)});
}

bool LocalStoragePrefsStore::has_key(std::string_view key) const {
    return entries_.count(key) > 0;
}

std::vector<Entry> LocalStoragePrefsStore::entries() const {
    std::vector<Entry> out;
    for (const auto& [k, e] : entries_) out.push_back(e);
    return out;
}

}  // namespace web
