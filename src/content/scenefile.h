#pragma once
// A content file read into blocks: each block a header in square brackets with its kind and
// quoted attributes, then its property lines, "key = value". Lines starting with '#' are notes.
// The format is described in docs/content.md.

#include <string>
#include <string_view>
#include <vector>

namespace content {

struct Property {
    std::string key;
    std::string value;
    int line = 0;
};

struct Block {
    std::string kind;  // "node", "component", "physics"
    std::vector<Property> attributes;
    std::vector<Property> properties;
    int line = 0;
    // The attribute's value, or nullptr when the header does not give it.
    const std::string* attribute(std::string_view key) const;
};

struct SceneFile {
    std::string path;  // as errors name it: "content/paddock.scene"
    std::vector<Block> blocks;
};

// Reads `text`; a malformed line throws ContentError naming `path` and the line.
SceneFile parse_scene_file(std::string path, std::string_view text);

}  // namespace content
