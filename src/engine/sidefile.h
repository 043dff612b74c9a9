#pragma once
// A file of the game's own beside the saved progress (the consent answer, the log, the game
// services' scores), opened so that whatever stands at its name cannot hang the game (a FIFO, a
// device), send its writes elsewhere (a symbolic link) or flood its memory (a huge file): only a
// regular file at that very name is used, anything else is refused with a reason to log.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SideFile {
public:
    enum class Mode {
        read,     // an existing file, for reading
        append,   // created when missing, written at its end
        rewrite,  // created when missing, emptied once it is known to be a regular file
    };

    static SideFile open(const std::filesystem::path& path, Mode mode);

    SideFile() = default;
    SideFile(SideFile&& other) noexcept;
    SideFile& operator=(SideFile&& other) noexcept;
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;
    ~SideFile();

    explicit operator bool() const { return fd_ >= 0; }
    // Opening for reading found nothing at the name: no file yet, which is no fault.
    bool missing() const { return missing_; }
    // Why the file is not open or the last read or write failed, as a clause: "it is a symbolic link".
    const std::string& problem() const { return problem_; }

    // The whole file when it holds at most `limit` bytes.
    std::optional<std::string> read_all(std::size_t limit);
    // Its first `count` bytes, fewer when it is shorter.
    std::optional<std::string> read_start(std::size_t count);
    bool write_all(std::string_view text);
    // Writes what was written through to the disk.
    bool sync();

private:
    bool fail(std::string problem);

    int fd_ = -1;
    bool missing_ = false;
    std::string problem_;
};

}  // namespace engine
