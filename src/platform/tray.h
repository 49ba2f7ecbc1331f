// The notification area (tray) and desktop notifications in place of the tray's balloons.
#pragma once

#include <functional>
#include <optional>

#include <wx/icon.h>
#include <wx/string.h>

namespace platform {

// Whether a tray host is running. Without one a tray icon is invisible, so the program must never
// hide its window in favour of the tray: the single-instance check would then turn every new
// start away and the user could not reach the program.
bool tray_available();

// A desktop notification (libnotify) with the given title, text and icon, shown for about
// timeout_ms. Returns false when none could be shown (no session bus or no notification
// service); it never shows an error of its own.
bool show_notification(const wxString& title, const wxString& text, const wxIcon& icon = wxIcon(),
                       int timeout_ms = 3000);

// Tests: a handler that receives the notifications instead of the desktop, and a fixed answer
// for tray_available(). Pass nothing to go back to the desktop.
using NotificationHandler = std::function<void(const wxString& title, const wxString& text, const wxIcon& icon)>;
void set_notification_handler(NotificationHandler handler);
void set_tray_available_for_tests(std::optional<bool> available);

}  // namespace platform
