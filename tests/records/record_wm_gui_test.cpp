// The focus record dialog as the window manager (openbox) places it: the working dialog and the
// modal one after a period, over the main window wherever that stands, from the first of the run
// on. Run through with_window_manager.sh with SCREEN at the size under test.
#include <wx/display.h>
#include <wx/stopwatch.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/modal_hand.h"
#include "records/record_edit.h"
#include "timer/timer_fixture.h"

#include "app/x_windows.h"

namespace {

using Geometry = std::array<int, 4>;  // left, top, width, height of the client area on the root

// The window's place once the window manager has framed it and it has stayed there a while.
std::optional<Geometry> settled_geometry(XDisplay& x, const std::string& title) {
    std::optional<Geometry> last;
    int same = 0;
    wxStopWatch waited;
    run_loop_until([&] {
        const Window w = x.find(title);
        std::optional<Geometry> now;
        if (w != None && x.four_cardinals(w, "_NET_FRAME_EXTENTS")) now = x.root_geometry(w);
        same = now && now == last ? same + 1 : 0;
        last = now;
        return same >= 30 || waited.Time() > 10000;
    });
    return same >= 30 ? last : std::nullopt;
}

void expect_centred_over(const std::optional<Geometry>& placed, const std::optional<Geometry>& main,
                         const char* what) {
    ASSERT_TRUE(main) << "the main window never settled on screen";
    ASSERT_TRUE(placed) << what << " never settled on screen";
    const auto [left, top, width, height] = *placed;
    const auto [main_left, main_top, main_width, main_height] = *main;
    EXPECT_LE(std::abs(left + width / 2 - (main_left + main_width / 2)), 15)
        << what << ": " << left << " " << width << " over " << main_left << " " << main_width;
    // The title bar the manager adds moves the client area down.
    EXPECT_LE(std::abs(top + height / 2 - (main_top + main_height / 2)), 25)
        << what << ": " << top << " " << height << " over " << main_top << " " << main_height;
}

class RecordDialogPlacement : public TimerTest {
protected:
    std::optional<Geometry> main_geometry() { return settled_geometry(x, ui::utf8(frame->GetTitle())); }

    // The modal record dialog that follows the tick, where it settled.
    std::optional<Geometry> record_dialog_after_tick() {
        std::optional<Geometry> placed;
        bool checked = false;
        HandInsideModal hand([&](wxDialog& d) {
            if (checked) return;
            checked = true;
            placed = settled_geometry(x, std::string(records::kRecordDialogTitle));
            d.EndModal(wxID_CANCEL);
        });
        frame->OnTimerCountDown();
        EXPECT_TRUE(checked) << "no record dialog after the period";
        return placed;
    }

    XDisplay x;
};

// Without a frame size of the window manager's to go by (the main window not framed yet, or hidden
// in the tray), a dialog must still come up where it was put, not where the manager would put it.
TEST_F(RecordDialogPlacement, EveryOpeningIsCentredOverTheMainWindow) {
    ASSERT_TRUE(x);
    set("tomato_working_dlg", core::Value(true));
    let_dialogs_show();  // the record dialog after a period opens for real
    const std::string title(records::kRecordDialogTitle);

    // The first period of the run starts before the window manager has framed the main window.
    open();
    type_focus("草稿");
    press_start();
    ASSERT_NE(frame->dlg, nullptr);
    const std::optional<Geometry> first_working = settled_geometry(x, title);
    std::optional<Geometry> main = main_geometry();
    expect_centred_over(first_working, main, "the first working dialog");

    // The break ends while the main window is hidden in the tray.
    clock += 1500;
    frame->OnTimerCountDown();
    ASSERT_TRUE(resting());
    const std::string resting_title = ui::utf8(frame->GetTitle());
    frame->Hide();
    // The user's break goes on a while with the window gone from the screen.
    wxStopWatch hidden;
    run_loop_until([&] { return (x.find(resting_title) == None && hidden.Time() > 500) || hidden.Time() > 5000; });
    clock += 400;
    expect_centred_over(record_dialog_after_tick(), main, "the record dialog with the main window in the tray");
    ASSERT_TRUE(idle());

    // Shown again and moved off the screen's centre, so that a dialog centred on the screen is told
    // apart.
    frame->Show();
    frame->Move(wxDisplay(frame).GetClientArea().GetPosition() + wxPoint(8, 8));
    main = main_geometry();
    press_start();
    expect_centred_over(settled_geometry(x, title), main, "a later working dialog");
    clock += 1500;
    frame->OnTimerCountDown();
    clock += 400;
    expect_centred_over(record_dialog_after_tick(), main, "a later record dialog");
}

}  // namespace
