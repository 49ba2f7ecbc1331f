// The system time set back or forward while a period runs: the period goes by the monotonic clock,
// and no record ends before it starts.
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
