// The icon in the notification area: a left press minimises or restores the main window.
#pragma once

#include <functional>

#include <wx/icon.h>
#include <wx/taskbar.h>

class D0_MainFrame;
class wxTopLevelWindow;

class CustomTaskBarIcon : public wxTaskBarIcon {
public:
    // Shows the program icon with the tooltip "岚禾·时光"; min2tray is read from the frame's
    // settings at every press.
    explicit CustomTaskBarIcon(D0_MainFrame* frame);
    // Any window, with min2tray read through the callback (tests).
    CustomTaskBarIcon(wxTopLevelWindow* frame, std::function<bool()> min2tray);

    // The tray image from an icon (the countdown icon or win_ico); the toolkit's own SetIcon takes
    // a bitmap bundle, which a wxIcon does not convert to by itself.
    using wxTaskBarIcon::SetIcon;
    bool SetIcon(const wxIcon& icon, const wxString& tooltip);

    // The toggle; the event is not read.
    void OnTaskBarLeftClick(wxTaskBarIconEvent& evt);

    // The tray's balloon, shown as a desktop notification (GTK's tray has none). timeout_ms is a
    // wish; the notification service decides.
    bool ShowBalloon(const wxString& title, const wxString& text, unsigned timeout_ms = 3000);

    wxTopLevelWindow* frame;  // held, not owned
    wxIcon win_ico;           // the program icon, from resource/favicon.ico

private:
    std::function<bool()> min2tray_;
};

// The tooltip of the tray icon in every state.
wxString tray_tooltip();
