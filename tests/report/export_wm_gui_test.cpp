// The export options dialog as a user meets it, under a window manager (openbox): placed over the
// real main window, and a real Esc key press closing it without an export.
#include <wx/checkbox.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/loop.h"
#include "report/export_dialog.h"

namespace {

class ExportUnderWindowManager : public FrameTest {};

TEST_F(ExportUnderWindowManager, TheDialogSitsOverTheMainWindowAndARealEscClosesIt) {
    write_files(core::Value::list());
    build();
    frame->Show();
    wxStopWatch settle;
    run_loop_until([&] { return settle.Time() > 500; });  // the window manager places the frame

    guard.Unregister();  // the dialog opens for real
    D6_ExportDialog d(frame);
    d.include_tasks->SetValue(true);
    d.link_1(0);  // the export button is enabled: Esc must still not press it
    wxRect placed;
    wxTimer press, give_up;
    // The key goes only once the dialog is mapped and holds the keyboard; until then, again later.
    press.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        d.Raise();
        if (!d.IsShownOnScreen() || !wxGetActiveWindow() || wxGetTopLevelParent(wxGetActiveWindow()) != &d) return;
        press.Stop();
        placed = d.GetScreenRect();
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    give_up.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (d.IsModal()) d.EndModal(wxID_ABORT);
    });
    press.Start(100);
    give_up.StartOnce(8000);
    const int result = d.ShowModal();
    guard.Register();

    EXPECT_EQ(result, wxID_CLOSE);
    const wxRect main = frame->GetScreenRect();
    // Centred within the width of a window frame the manager adds.
    EXPECT_NEAR(placed.GetX() + placed.GetWidth() / 2, main.GetX() + main.GetWidth() / 2, 15);
    EXPECT_NEAR(placed.GetY() + placed.GetHeight() / 2, main.GetY() + main.GetHeight() / 2, 30);
}

}  // namespace
