// The settings dialog as a window manager (openbox) shows it: where it opens, and the real Esc
// key. Run through with_window_manager.sh, which gives this program a display of its own.
#include <wx/display.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "app/loop.h"
#include "settings_gui_fixture.h"

namespace {

// Whether a settings dialog is still running modally.
bool d_open() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<D2_SettingsDialog*>(w); d && d->IsModal()) return true;
    return false;
}

// Lets the loop run for up to `ms` milliseconds, or until done() holds.
template <class Done>
void settle(int ms, Done done) {
    for (int waited = 0; waited < ms && !done(); waited += 10) {
        wxYield();
        wxMilliSleep(10);
    }
}

TEST_F(SettingsTest, OpensCentredOverTheMainWindowAndInsideTheScreen) {
    open();
    frame->TimerRefresh.Stop();
    frame->SetPosition(wxPoint(120, 90));
    settle(300, [] { return false; });
    const wxRect screen = wxDisplay(frame).GetGeometry();
    for (double width : {1186.56, 844.188}) {  // the window widths of 1366- and 1920-pixel displays
        frame->window_width = width;
        wxRect shown, main_rect;
        through_settings_button([&](D2_SettingsDialog& d) {
            // Mapped, framed and placed by the window manager.
            settle(3000, [&] { return d.IsShownOnScreen() && d.GetScreenRect().width >= d.GetMinSize().x; });
            settle(300, [] { return false; });
            shown = d.GetScreenRect();
            main_rect = frame->GetScreenRect();
            d.Close();
        });
        const wxPoint centre = main_rect.GetPosition() + wxPoint(main_rect.width / 2, main_rect.height / 2);
        const wxPoint dialog_centre = shown.GetPosition() + wxPoint(shown.width / 2, shown.height / 2);
        EXPECT_NEAR(dialog_centre.x, centre.x, 20) << width;
        EXPECT_NEAR(dialog_centre.y, centre.y, 40) << width;
        EXPECT_TRUE(screen.Contains(shown)) << width;
    }
}

// The whole road as a user takes it: a click on the settings button, a change, then Esc.
TEST_F(SettingsTest, TheEscKeyCancelsWithoutSaving) {
    open();
    frame->TimerRefresh.Stop();
    settle(300, [] { return false; });
    const std::string before = read_bytes(dir / "settings.t");
    bool handled = false;
    int result = 0;
    only_settings.steps = [&](D2_SettingsDialog& d) {
        settle(2000, [&] { return wxGetActiveWindow() && wxGetTopLevelParent(wxGetActiveWindow()) == &d; });
        EXPECT_EQ(wxGetTopLevelParent(wxGetActiveWindow()), &d) << "the dialog never got the keyboard";
        d.TomatoLength->SetValue("50");
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        settle(2000, [&] { return !d.IsModal(); });
        result = d.IsModal() ? kStillOpen : d.GetReturnCode();
        handled = true;
    };
    wxUIActionSimulator mouse;
    const wxRect button = frame->PanelBtnConfig->GetScreenRect();
    mouse.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
    mouse.MouseClick();
    run_loop_until([&] { return handled && !d_open(); });
    only_settings.steps = nullptr;
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(frame->setting("tomato_length"), core::Value(25));
    EXPECT_EQ(read_bytes(dir / "settings.t"), before);
}

}  // namespace
