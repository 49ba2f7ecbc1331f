#include "app/tray_icon.h"

#include <cstdio>

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/helpers.h"
#include "platform/tray.h"

wxString tray_tooltip() { return ui::text("岚禾·时光"); }

CustomTaskBarIcon::CustomTaskBarIcon(D0_MainFrame* main_frame)
    : CustomTaskBarIcon(main_frame, [main_frame] { return core::truthy(main_frame->setting("min2tray")); }) {}

CustomTaskBarIcon::CustomTaskBarIcon(wxTopLevelWindow* window, std::function<bool()> min2tray)
    : frame(window), min2tray_(std::move(min2tray)) {
    wxString path = ui::text(core::get_resource_path("resource/favicon.ico").string());
    wxBitmap bitmap;
    {
        wxLogNull quiet;  // a missing icon file leaves an empty tray slot, not an error box
        bitmap.LoadFile(path, wxBITMAP_TYPE_ANY);
    }
    if (bitmap.IsOk()) win_ico.CopyFromBitmap(bitmap);
    if (win_ico.IsOk())
        SetIcon(win_ico, tray_tooltip());
    else
        std::fprintf(stderr, "orvanta: the tray icon picture %s cannot be read\n", path.utf8_str().data());
    Bind(wxEVT_TASKBAR_LEFT_DOWN, &CustomTaskBarIcon::OnTaskBarLeftClick, this);
}

void CustomTaskBarIcon::OnTaskBarLeftClick(wxTaskBarIconEvent&) {
    bool to_tray = min2tray_();
    // A hidden window counts as minimised: on GTK the window manager drops the minimise request
    // of a window that is hidden right after it, and the window must still come back.
    bool hidden = !frame->IsShown();
    if (frame->IsIconized() || hidden) {
        if (to_tray || hidden) frame->Show();
        frame->Iconize(false);
    } else {
        frame->Iconize(true);
        // Hidden without a tray host, or without an icon in the tray (its picture could not be
        // read), the window could never be reached again.
        if (to_tray && platform::tray_available() && IsIconInstalled()) frame->Hide();
    }
}

bool CustomTaskBarIcon::SetIcon(const wxIcon& icon, const wxString& tooltip) {
    return wxTaskBarIcon::SetIcon(wxBitmapBundle::FromBitmap(icon), tooltip);
}

bool CustomTaskBarIcon::ShowBalloon(const wxString& title, const wxString& text, unsigned timeout_ms) {
    return platform::show_notification(title, text, win_ico, static_cast<int>(timeout_ms));
}
