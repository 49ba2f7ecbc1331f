// Opening a path the way the desktop does: a folder in the file browser, a file in the program
// associated with it. The path is handed over as one argument (wxLaunchDefaultApplication, which
// runs xdg-open without a shell), so no character of a stored path is ever interpreted.
#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

namespace platform {

// True when path names an existing file or folder; the empty text never does. Both the offer to
// open a path and the opening itself ask this, so they never disagree.
bool path_exists(const std::string& path);

// Opens an existing path; false when it does not exist or nothing could be started.
bool shell_open(const std::string& path);

// Tests put a recording fake here; an empty function restores wxLaunchDefaultApplication.
using Launcher = std::function<bool(const wxString& path)>;
void set_launcher(Launcher launcher);

}  // namespace platform
