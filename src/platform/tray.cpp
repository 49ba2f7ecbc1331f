#include "platform/tray.h"

#include <memory>

#include <wx/log.h>
#include <wx/notifmsg.h>
#include <wx/taskbar.h>

#include "platform/session_bus.h"

namespace platform {

namespace {

NotificationHandler& handler() {
    static NotificationHandler h;
    return h;
}

std::optional<bool>& tray_override() {
    static std::optional<bool> v;
    return v;
}

}  // namespace

bool tray_available() {
    if (tray_override()) return *tray_override();
    return wxTaskBarIcon::IsAvailable();
}

bool show_notification(const wxString& title, const wxString& text, const wxIcon& icon, int timeout_ms) {
    if (handler()) {
        handler()(title, text, icon);
        return true;
    }
    // libnotify talks to the session bus; without one GLib would try to start a bus itself.
    if (!session_bus()) return false;
    // The notification service keeps showing a message after we drop it, but libnotify may still
    // call back into the object while it is up, so the last one lives until the next (and is left
    // to the end of the process, after the toolkit has shut libnotify down).
    static wxNotificationMessage* last = nullptr;
    auto message = std::make_unique<wxNotificationMessage>(title, text);
    if (icon.IsOk()) message->SetIcon(icon);
    wxLogNull quiet;  // a missing service would otherwise open an error box for every balloon
    int seconds = timeout_ms <= 0 ? wxNotificationMessage::Timeout_Auto : (timeout_ms + 999) / 1000;
    bool shown = message->Show(seconds);
    delete last;
    last = message.release();
    return shown;
}

void set_notification_handler(NotificationHandler h) { handler() = std::move(h); }

void set_tray_available_for_tests(std::optional<bool> available) { tray_override() = available; }

}  // namespace platform
