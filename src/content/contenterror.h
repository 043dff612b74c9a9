#pragma once
// What is wrong with a content file, and where: "content/paddock.scene:12: no field ...".

#include <stdexcept>
#include <string>
#include <string_view>

namespace content {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string_view path, int line, std::string_view what)
        : std::runtime_error(std::string(path) + ":" + std::to_string(line) + ": " + std::string(what)) {}
};

}  // namespace content
