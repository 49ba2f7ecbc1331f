// The system time set back or forward while a period runs: the period goes by the monotonic clock,
// and no record ends before it starts.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>

#include <ctime>

#include "core/scoped_tz.h"
#include "draw/color.h"
#include "timer_fixture.h"

namespace {

using core::Value;

class ClockStepTest : public TimerTest {
protected:
    // Separate wall and monotonic readings, so that the wall clock can jump on its own.
    void open_with_two_clocks() {
        open();
        frame->clock.wall = [this] { return wall; };
        frame->clock.monotonic = [this] { return monotonic; };
    }
    void pass(double seconds, double wall_step) {
        monotonic += seconds;
        wall += seconds + wall_step;
    }

    double wall = T0;
    double monotonic = 5000;
};

TEST_F(ClockStepTest, AForwardCountOverABackwardStepRecordsWhatItMeasured) {
    open_with_two_clocks();
    press_five_more();  // a forward count
    pass(30, 0);
    frame->OnTimerCountDown();
    pass(60, -7200);  // the system time set back two hours
    frame->OnTimerCountDown();
    EXPECT_EQ(title().substr(0, 6), " 01:30");
    frame->CountDownClose();

    const Value rec = last_record();
    EXPECT_EQ(core::slot(rec, core::C_T_START), Value(T0));
    EXPECT_EQ(core::slot(rec, core::C_T_END), Value(T0 + 90));
    EXPECT_EQ(core::slot(rec, core::C_T_DURATION), Value(90));
}

TEST_F(ClockStepTest, TheLiveFiguresOfAForwardCountOverABackwardStepStayWhatItMeasured) {
    ScopedTz utc{"UTC"};
    open_with_two_clocks();
    frame->SetClientSize(960, 500);  // 40 pixels an hour on the bar
    type_focus("写周报");
    press_five_more();
    pass(30 * 60, 0);
    frame->OnTimerCountDown();
    pass(30 * 60, -7200);  // an hour in, the system time set back two hours
    frame->OnTimerCountDown();

    frame->GiveSummary();
    EXPECT_EQ(ui::utf8(frame->PanelLabTxt->GetLabel()), " 此次专注了1小时。今日专注1次（1小时），完成了0个任务");
    EXPECT_EQ(ui::utf8(frame->PanelTimeRecordBar->GetToolTipText()), "10:00 - 11:00     60分钟  写周报\n");

    // The running period is marked from its start to where it has got to; the now line and the
    // clock text stay at the wall clock, an hour before its start.
    const wxImage bar = frame->DrawTimeRecordBar().ConvertToImage();
    ASSERT_EQ(bar.GetWidth(), 960);
    const draw::Rgba red = draw::parse_color(core::C_RED);
    const int y = 20;
    for (int x : {402, 420, 438}) {  // 10:03, 10:30 and 10:57
        EXPECT_EQ(bar.GetRed(x, y), red.r) << x;
        EXPECT_EQ(bar.GetGreen(x, y), red.g) << x;
        EXPECT_EQ(bar.GetBlue(x, y), red.b) << x;
    }
    EXPECT_NE(bar.GetGreen(445, y), red.g);  // 11:07: past the period's end
    EXPECT_EQ(bar.GetGreen(360, 5), red.g);   // the now line at 09:00
    EXPECT_NE(bar.GetGreen(380, 5), red.g);
}

TEST_F(ClockStepTest, ACountdownIsNeitherCutShortNorStretched) {
    open_with_two_clocks();
    type_minutes("25");
    press_start();
    pass(60, 3600);  // an hour forward: the focus is not over
    frame->OnTimerCountDown();
    EXPECT_FALSE(resting());
    EXPECT_EQ(title().substr(0, 6), " 24:00");
    pass(60, -7200);  // two hours back: it does not stall either
    frame->OnTimerCountDown();
    EXPECT_EQ(title().substr(0, 6), " 23:00");
    pass(23 * 60, 0);
    frame->OnTimerCountDown();
    EXPECT_TRUE(resting());
    EXPECT_EQ(core::slot(frame->curr_tomato, core::C_T_END), Value(T0 + 1500));
}

}  // namespace
