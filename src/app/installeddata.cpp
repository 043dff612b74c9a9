#include "app/installeddata.h"

#include <fstream>
#include <system_error>

#include "content/contentfiles.h"

namespace app {

namespace fs = std::filesystem;

fs::path installed_data() {
    std::error_code failed;
    // The kernel's link names the program itself, whatever link or relative path launched it.
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    if (failed || program.empty()) return {};
    const fs::path data = (program.parent_path() / HOOFSHOT_DATA_FROM_PROGRAM).lexically_normal();
    return fs::is_directory(data / "content", failed) ? data : fs::path();
}

std::optional<std::string> use_installed_content() {
    const fs::path data = installed_data();
    if (data.empty()) return std::nullopt;
    content::ContentFiles& files = content::ContentFiles::instance();
    const fs::path folder = data / "content";
    // Checked before anything plays, so a damaged install says so in one line rather than when a
    // scene that needs the file is first entered.
    for (const std::string& name : files.names())
        if (!std::ifstream(folder / name, std::ios::binary))
            return "the installed game lacks " + (folder / name).string() + ": reinstall it";
    files.read_from(folder.string());
    return std::nullopt;
}

}  // namespace app
