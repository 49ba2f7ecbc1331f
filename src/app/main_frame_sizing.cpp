// Window size from the display, and the size and minimise handlers.
#include "app/main_frame.h"
#include "app/tray_icon.h"
#include "app/window_sizing.h"
#include "core/value.h"
#include "platform/tray.h"

void D0_MainFrame::SetWindowSize() {
    const int w = display_width();
    // A size the user chose by hand survives until the display width itself changes.
    if (w == screen_width) return;
    screen_width = w;
    window_width = sizing::window_width_for_display(w);
    const sizing::Size size = sizing::frame_size(window_width);
    SetSize(size.width, size.height);
    Centre();
}

void D0_MainFrame::OnWindowSizing(wxSizeEvent&) {
    if (!IsIconized()) {
        const wxSize client = GetClientSize();
        if (client.x > 0 && client.y > 0) {
            Layout();
            const bool first_bar_fresh = first_bar_.showing && first_bar_.width == client.x &&
                                         std::chrono::steady_clock::now() - first_bar_.drawn < std::chrono::seconds(1);
            if (!first_bar_fresh) RefreshTimeBar();
        }
    }
    SetColumnWidth();
}

void D0_MainFrame::OnWindowIconize(wxIconizeEvent&) {
    // Without a tray host, or without an icon in the tray (its picture could not be read), a hidden
    // window could not be reached again (and the single-instance check would end every new start),
    // so minimising then stays a plain minimise.
    if (core::truthy(setting("task_bar")) && core::truthy(setting("min2tray")) && IsIconized() &&
        platform::tray_available() && tbIcon && tbIcon->IsIconInstalled())
        Hide();
    RefreshTimeBar();
    Centre();
}
