#include "platform/shell_open.h"

#include <wx/utils.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

Launcher& launcher() {
    static Launcher fn;
    return fn;
}

}  // namespace

bool path_exists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(path), ec);
}

bool shell_open(const std::string& path) {
    if (!path_exists(path)) return false;
    // Absolute, so that a relative name beginning with "-" cannot read as an option of xdg-open.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), ec);
    const wxString p = wxString::FromUTF8(ec ? path : full.string());
    return launcher() ? launcher()(p) : wxLaunchDefaultApplication(p);
}

void set_launcher(Launcher fn) { launcher() = std::move(fn); }

}  // namespace platform
