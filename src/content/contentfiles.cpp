/*
 * Serves content files by name, from the folder on disk once read_from has set one and otherwise
 * from the embedded table, choosing anew on each call to text.
 */
#include "content/contentfiles.h"

#include <fstream>
#include <sstream>

#include "content/contenterror.h"
#include "content/embeddedfiles.h"

namespace content {

ContentFiles& ContentFiles::instance() {
    static ContentFiles files;
    return files;
}

std::string ContentFiles::text(const std::string& name) const {
    if (!folder_.empty()) {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        if (!in) throw ContentError(folder_ + "/" + name, 0, "cannot be read");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    for (const EmbeddedFile& f : embedded_files())
        if (f.name == name) return std::string(f.text);
    throw ContentError("content/" + name, 0, "is not among the game's content files");
}

std::vector<std::string> ContentFiles::lines(const std::string& name) const {
    std::vector<std::string> out;
    std::istringstream in(text(name));
    // A '#' counts only as the very first character, so an indented one stays in the list as an
    // entry.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#') out.push_back(line);
    return out;
}

std::vector<std::string> ContentFiles::names() const {
    std::vector<std::string> out;
    for (const EmbeddedFile& f : embedded_files()) out.emplace_back(f.name);
    return out;
}

}  // namespace content
