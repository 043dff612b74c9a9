#pragma once
// The content files the game was built with (every file under content/, embedded in the
// program, the browser's too), or, for whoever is editing them, the files of a folder read
// afresh each time a scene is built.

#include <string>
#include <string_view>
#include <vector>

namespace content {

class ContentFiles {
public:
    static ContentFiles& instance();

    // From now on files are read from `folder` (the repository's content/), not the embedded ones.
    void read_from(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }

    // The file's text; a file nobody shipped throws ContentError.
    std::string text(const std::string& name) const;
    // A list file's entries: its lines, less blank ones and '#' notes.
    std::vector<std::string> lines(const std::string& name) const;
    // The names of the embedded files, "paddock.scene" and the like.
    std::vector<std::string> names() const;

private:
    std::string folder_;
};

}  // namespace content
