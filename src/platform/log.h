#pragma once
// The debug log: information and error lines, to stderr and to the log file beside the save file.

#include <string_view>

namespace platform {

class Log {
public:
    virtual ~Log() = default;
    virtual void info(std::string_view line) = 0;
    virtual void error(std::string_view line) = 0;
};

}  // namespace platform
