#pragma once
// For whoever edits the content files: rebuilds the current scene whenever a file of the folder
// ContentFiles reads from changes. Lives across scene loads; made by the developer option
// --content, never in a player's game.

#include <filesystem>

#include "platform/behaviour.h"

namespace content {

class ContentWatcher : public platform::Behaviour {
private:
    void on_first_frame() override;
    void on_frame() override;
    // The newest change among the folder's files.
    std::filesystem::file_time_type newest() const;

    std::filesystem::file_time_type seen_{};
    int frames_ = 0;
};

}  // namespace content
