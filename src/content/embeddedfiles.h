#pragma once
// The files under content/, as the build embeds them (cmake/embedcontent.cmake writes the table).

#include <span>
#include <string_view>

namespace content {

struct EmbeddedFile {
    std::string_view name;
    std::string_view text;
};

std::span<const EmbeddedFile> embedded_files();

}  // namespace content
