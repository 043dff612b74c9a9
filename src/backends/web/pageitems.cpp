/*
 * Wraps localStorage so that a refused access becomes a plain result instead of a script
 * exception. Each C++ function passes its key to a script function that catches what the browser
 * throws, and a value read comes back through a heap copy.
 */
#include "backends/web/pageitems.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

// The item, or 0 when there is none or the storage refuses; the caller frees it.
EM_JS(char*, read_item, (const char* key), {
    let v = null;
    try {
        v = localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        return 0;
    }
    if (v == null) return 0;
    const size = lengthBytesUTF8(v) + 1;
    const copy = _malloc(size);
    stringToUTF8(v, copy, size);
    return copy;
});

EM_JS(int, write_item, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, remove_item, (const char* key), {
    try {
        localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});

}  // namespace

namespace web::page_items {

std::optional<std::string> read(const std::string& key) {
    char* v = read_item(key.c_str());
    if (!v) return std::nullopt;
    // The string copies the text before the script's buffer is freed. An item holding "" comes
    // back as an empty string, not as nullopt.
    std::string s(v);
    std::free(v);
    return s;
}

bool write(const std::string& key, const std::string& value) {
    return write_item(key.c_str(), value.c_str()) != 0;
}

void remove(const std::string& key) {
    remove_item(key.c_str());
}

}  // namespace web::page_items
