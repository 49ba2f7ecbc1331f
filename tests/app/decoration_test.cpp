// The main window as the window manager shows it. Run through with_window_manager.sh: the
// decorations are the window manager's, and without one there are none to see.
#include <array>
#include <optional>
#include <string>

#include "frame_fixture.h"
#include "loop.h"

#include "x_windows.h"

namespace {

TEST_F(FrameTest, TheMainWindowHasATitleBarAndAFrame) {
    write_files();
    build();
    ASSERT_TRUE(frame->IsShown());
    XDisplay x;
    ASSERT_TRUE(x);
    std::optional<std::array<long, 4>> extents;
    wxStopWatch waited;
    run_loop_until([&] {
        if (const Window w = x.find(std::string(core::C_TITLE))) extents = x.four_cardinals(w, "_NET_FRAME_EXTENTS");
        return (extents && (*extents)[2] > 0) || waited.Time() > 10000;
    });
    ASSERT_TRUE(extents) << "the window manager did not frame the window";
    EXPECT_GT((*extents)[2], 10) << "no title bar";
    EXPECT_GT((*extents)[0] + (*extents)[1] + (*extents)[3], 0) << "no frame";
}

}  // namespace
