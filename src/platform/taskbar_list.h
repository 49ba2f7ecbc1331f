// The taskbar button's progress bar and overlay icon, which the focus timer drives.
//
// Linux has no taskbar-list object. The progress goes to docks and panels that follow the
// launcher-entry convention (com.canonical.Unity.LauncherEntry over the session bus); the
// overlay becomes the window's own icon, and taking the overlay away puts the window's icons
// from before the first overlay back.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

class wxIcon;
class wxWindow;

namespace platform {

class TaskbarList {
public:
    // The taskbar's own numbers, so a caller that passes the plain values 0, 1 and 4 still works.
    enum State : uint32_t {
        NoProgress = 0,
        Indeterminate = 1,
        Normal = 2,
        Error = 4,
        Paused = 8,
    };

    virtual ~TaskbarList() = default;
    virtual void SetProgressState(wxWindow* window, State state) = 0;
    virtual void SetProgressValue(wxWindow* window, uint64_t completed, uint64_t total) = 0;
    // A null icon, or one that is not Ok(), removes the overlay.
    virtual void SetOverlayIcon(wxWindow* window, const wxIcon* icon, const wxString& description) = 0;
};

// The desktop implementation described above.
std::unique_ptr<TaskbarList> make_taskbar_list();

// The process-wide object, made once by later_import() and kept until the process ends; tests
// put a recording fake here.
extern std::unique_ptr<TaskbarList> tbm;

// The launcher-entry message for a state and value: what a dock is told. Pure, for tests.
struct LauncherProgress {
    bool visible = false;
    double progress = 0.0;  // 0 to 1
};
LauncherProgress launcher_progress(TaskbarList::State state, uint64_t completed, uint64_t total);

// The application id that docks match against the installed desktop entry.
inline constexpr const char* kLauncherAppUri = "application://orvanta.desktop";

}  // namespace platform
