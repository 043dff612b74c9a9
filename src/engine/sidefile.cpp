#include "engine/sidefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// What an open refused with O_NOFOLLOW and O_NONBLOCK means for a player looking at the folder.
std::string reason(int error) {
    switch (error) {
        case ELOOP:
            return "it is a symbolic link";
        case EISDIR:
            return "it is a folder";
        // A FIFO with no reader, a device without its hardware.
        case ENXIO:
        case ENODEV:
        case EWOULDBLOCK:
            return "it is not a regular file";
        default:
            return std::generic_category().message(error);
    }
}

int flags_of(SideFile::Mode mode) {
    // Never O_TRUNC: the file is emptied only once it is known to be a regular file of its own.
    constexpr int kAlways = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    switch (mode) {
        case SideFile::Mode::read:
            return O_RDONLY | kAlways;
        case SideFile::Mode::append:
            return O_WRONLY | O_CREAT | O_APPEND | kAlways;
        case SideFile::Mode::rewrite:
            return O_WRONLY | O_CREAT | kAlways;
    }
    return O_RDONLY | kAlways;
}

}  // namespace

SideFile SideFile::open(const std::filesystem::path& path, Mode mode) {
    SideFile f;
    f.fd_ = ::open(path.c_str(), flags_of(mode), 0644);
    if (f.fd_ < 0) {
        const int error = errno;
        f.missing_ = mode == Mode::read && error == ENOENT;
        f.problem_ = reason(error);
        return f;
    }
    struct stat st {};
    if (fstat(f.fd_, &st) != 0) {
        f.fail(std::generic_category().message(errno));
    } else if (S_ISDIR(st.st_mode)) {
        f.fail("it is a folder");
    } else if (!S_ISREG(st.st_mode)) {
        f.fail("it is not a regular file");
    } else if (mode != Mode::read && st.st_nlink > 1) {
        // Another name for the same bytes: writing would change a file that is not ours.
        f.fail("it has another name (a hard link)");
    } else if (mode == Mode::rewrite && ftruncate(f.fd_, 0) != 0) {
        f.fail(std::generic_category().message(errno));
    }
    return f;
}

SideFile::SideFile(SideFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), missing_(other.missing_), problem_(std::move(other.problem_)) {}

SideFile& SideFile::operator=(SideFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        missing_ = other.missing_;
        problem_ = std::move(other.problem_);
    }
    return *this;
}

SideFile::~SideFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool SideFile::fail(std::string problem) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    problem_ = std::move(problem);
    return false;
}

std::optional<std::string> SideFile::read_all(std::size_t limit) {
    if (fd_ < 0) return std::nullopt;
    std::string text;
    char chunk[4096];
    // One byte past the limit tells a file that is too large, even one growing while it is read.
    while (text.size() <= limit) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n == 0) return text;
        if (n < 0) {
            if (errno == EINTR) continue;
            problem_ = std::generic_category().message(errno);
            return std::nullopt;
        }
        text.append(chunk, static_cast<std::size_t>(n));
    }
    problem_ = "it is larger than " + std::to_string(limit) + " bytes";
    return std::nullopt;
}

std::optional<std::string> SideFile::read_start(std::size_t count) {
    if (fd_ < 0) return std::nullopt;
    std::string text(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, text.data() + got, count - got, static_cast<off_t>(got));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            problem_ = std::generic_category().message(errno);
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

bool SideFile::write_all(std::string_view text) {
    if (fd_ < 0) return false;
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A full disk or a file-size limit: the game goes on, the write is lost.
            problem_ = n < 0 ? std::generic_category().message(errno) : "nothing could be written";
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SideFile::sync() {
    if (fd_ >= 0 && fsync(fd_) == 0) return true;
    if (fd_ >= 0) problem_ = std::generic_category().message(errno);
    return false;
}

}  // namespace engine
