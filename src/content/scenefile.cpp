/*
 * Walks the text line by line, trimming each and skipping blank lines and notes. A line that opens
 * with '[' goes to parse_header and starts a new block; any other line is split into a property of
 * the latest block, so a header must come before its properties. The first malformed line throws,
 * and the caller then gets no blocks at all.
 */
#include "content/scenefile.h"

#include "content/contenterror.h"

namespace content {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// `kind key="value" key="value"`, the inside of a header's brackets.
Block parse_header(const std::string& path, int line, std::string_view s) {
    Block b;
    b.line = line;
    const std::size_t space = s.find(' ');
    b.kind = std::string(s.substr(0, space));
    if (b.kind.empty()) throw ContentError(path, line, "a block header needs a kind");
    s = space == std::string_view::npos ? std::string_view() : trim(s.substr(space));
    while (!s.empty()) {
        // The key is all that stands before =" and the value runs to the next quote, so a value
        // may hold spaces but no quote: name="a b" gives name and a b.
        const std::size_t eq = s.find("=\"");
        if (eq == std::string_view::npos || eq == 0)
            throw ContentError(path, line, "header attributes are written key=\"value\"");
        const std::size_t close = s.find('"', eq + 2);
        if (close == std::string_view::npos)
            throw ContentError(path, line, "an attribute's value lacks its closing quote");
        b.attributes.push_back(
            {std::string(s.substr(0, eq)), std::string(s.substr(eq + 2, close - eq - 2)), line});
        s = trim(s.substr(close + 1));
    }
    return b;
}

}  // namespace

// The first match wins when a key is repeated. The pointer leads into this block's own list, so it
// lasts only while that list is unchanged.
const std::string* Block::attribute(std::string_view key) const {
    for (const auto& a : attributes)
        if (a.key == key) return &a.value;
    return nullptr;
}

SceneFile parse_scene_file(std::string path, std::string_view text) {
    SceneFile file{std::move(path), {}};
    int line = 0;
    while (!text.empty()) {
        // Counted before blank lines and notes are skipped, so errors give the line's number in
        // the file.
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::string_view s = trim(raw);
        if (s.empty() || s.front() == '#') continue;
        if (s.front() == '[') {
            // This also stops a lone "[", so s.size() - 2 below cannot wrap.
            if (s.back() != ']') throw ContentError(file.path, line, "a block header ends with ']'");
            file.blocks.push_back(parse_header(file.path, line, trim(s.substr(1, s.size() - 2))));
            continue;
        }
        if (file.blocks.empty()) throw ContentError(file.path, line, "a property before any block");
        // The first " = " splits, so a = b = c gives the value "b = c". The line is already
        // trimmed, so a key with nothing after its '=' has no " = " left and is refused.
        const std::size_t eq = s.find(" = ");
        if (eq == std::string_view::npos)
            throw ContentError(file.path, line, "a property is written key = value");
        file.blocks.back().properties.push_back(
            {std::string(trim(s.substr(0, eq))), std::string(trim(s.substr(eq + 3))), line});
    }
    return file;
}

}  // namespace content
