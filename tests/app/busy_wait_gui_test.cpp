// The start of a wait that holds the user-interface thread (the log-in's request), right after the
// user has closed the password box over the settings dialog: what the screen shows while no loop
// runs. Run through with_window_manager.sh, on a display of its own: it moves the pointer.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textdlg.h>

#include <optional>

#include "app/ui_text.h"
#include "cloud/account_block.h"
#include "modal_hand.h"
#include "slow_poll.h"

#include "x_windows.h"
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace {

const wxColour kDialogColour(200, 30, 30);

// The screen as the X server holds it, through a connection of the test's own.
class Screen {
public:
    Screen() : d_(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (d_) XCloseDisplay(d_);
    }
    explicit operator bool() const { return d_ != nullptr; }

    wxColour pixel(wxPoint at) {
        XSync(d_, False);
        XImage* image = XGetImage(d_, DefaultRootWindow(d_), at.x, at.y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return wxColour();
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return wxColour((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // Which cursor the pointer shows now; an animated one changes it at each frame.
    unsigned long cursor() {
        XSync(d_, False);
        XFixesCursorImage* c = XFixesGetCursorImage(d_);
        const unsigned long serial = c ? c->cursor_serial : 0;
        if (c) XFree(c);
        return serial;
    }

    void put_pointer(wxPoint at) {
        XWarpPointer(d_, None, DefaultRootWindow(d_), 0, 0, 0, 0, at.x, at.y);
        XSync(d_, False);
    }

private:
    Display* d_;
};

TEST(BusyWait, TheClosedBoxIsGoneAndTheBusyCursorShowsBeforeTheThreadIsHeld) {
    Screen screen;
    XDisplay x;
    ASSERT_TRUE(screen && x) << "no display";
    wxDialog dialog(nullptr, wxID_ANY, ui::text("设置"), wxDefaultPosition, wxSize(700, 450));
    dialog.SetBackgroundColour(kDialogColour);
    dialog.Show();
    // Where the window manager put it, read from the X server.
    std::optional<std::array<int, 4>> placed;
    ASSERT_TRUE(poll_until([&] {
        const Window w = x.find("设置");
        placed = w != None && x.four_cardinals(w, "_NET_FRAME_EXTENTS") ? x.root_geometry(w) : std::nullopt;
        return placed && screen.pixel(wxPoint((*placed)[0] + 5, (*placed)[1] + 5)) == kDialogColour;
    })) << "the dialog never showed";
    const auto [left, top, width, height] = *placed;
    const wxPoint centre(left + width / 2, top + height / 2);
    // Away from the pointer and from the box's own edges: a point the box covers.
    const wxPoint sample = centre + wxPoint(15, 15);
    screen.put_pointer(centre);
    poll_until([] { return false; }, 300);  // the toolkit sees the pointer enter
    const unsigned long arrow = screen.cursor();

    // What follows runs as the log-in's handler does, from the loop.
    bool box_shown = false, ran = false;
    wxColour seen;
    unsigned long cursor = 0;
    wxTheApp->CallAfter([&] {
        {
            wxPasswordEntryDialog box(&dialog, ui::text("请输入您的密码"), ui::text("同步云端任务"), wxString(),
                                      wxOK | wxCENTRE);
            HandInsideModal hand([&](wxDialog& open) {
                if (&open != &box || box_shown) return;
                if (screen.pixel(sample) == kDialogColour) return;  // not painted yet
                box_shown = true;
                open.EndModal(wxID_OK);
            });
            box.ShowModal();
        }
        // As the log-in goes on: the busy state, then the thread is held and no loop runs.
        cloud::DialogAccountView view(&dialog, nullptr, nullptr, {});
        view.set_busy(true);
        seen = screen.pixel(sample);
        cursor = screen.cursor();
        view.set_busy(false);
        ran = true;
    });
    ASSERT_TRUE(poll_until([&] { return ran; }));
    ASSERT_TRUE(box_shown) << "the box never covered the dialog";
    EXPECT_EQ(seen, kDialogColour) << "the closed box is still on the screen: "
                                   << seen.GetAsString(wxC2S_HTML_SYNTAX).utf8_str();
    EXPECT_NE(cursor, arrow) << "the pointer still shows the arrow";
}

}  // namespace
