// The task editor as a user sees it on a small screen, placed by the window manager. Run through
// with_window_manager.sh with SCREEN at the size under test.
#include <wx/display.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/loop.h"
#include "app/modal_hand.h"
#include "task_editor_gui_fixture.h"

#include "app/x_windows.h"

namespace {

class EditorFitTest : public EditorTest {};

// The window's place on screen once the window manager has framed it and it has stopped moving.
std::optional<std::array<int, 4>> settled_geometry(XDisplay& x, const std::string& title) {
    std::optional<std::array<int, 4>> last;
    int same = 0;
    wxStopWatch waited;
    run_loop_until([&] {
        const Window w = x.find(title);
        std::optional<std::array<int, 4>> now;
        if (w != None && x.four_cardinals(w, "_NET_FRAME_EXTENTS")) now = x.root_geometry(w);
        same = now && now == last ? same + 1 : 0;
        last = now;
        return same >= 10 || waited.Time() > 10000;
    });
    return same >= 10 ? last : std::nullopt;
}

TEST_F(EditorFitTest, EveryControlShowsWholeAndTheEditorIsCentredEachTime) {
    start({{.name = "写周报", .note = "第一行\n第二行"}});
    let_dialogs_show();
    XDisplay x;
    ASSERT_TRUE(x);
    const auto main = settled_geometry(x, std::string(core::C_TITLE));
    ASSERT_TRUE(main) << "the main window never settled on screen";
    const wxRect work_area = wxDisplay(frame).GetClientArea();
    {
        // The main window itself is centred on the screen.
        const auto [left, top, width, height] = *main;
        EXPECT_LE(std::abs(left + width / 2 - (work_area.x + work_area.width / 2)), 15) << left << " " << width;
        EXPECT_LE(std::abs(top + height / 2 - (work_area.y + work_area.height / 2)), 25) << top << " " << height;
    }

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        std::optional<std::array<int, 4>> placed;
        bool checked = false;
        HandInsideModal hand([&](wxDialog& d) {
            if (checked) return;
            checked = true;
            placed = settled_geometry(x, "任务");
            const wxSize client = d.GetClientSize();
            for (wxWindow* child : d.GetChildren()) {
                if (!child->IsShown()) continue;
                const wxRect r = child->GetRect();
                EXPECT_TRUE(wxRect(client).Contains(r))
                    << ui::utf8(child->GetClassInfo()->GetClassName()) << " \"" << ui::utf8(child->GetLabel())
                    << "\" at " << r.x << "," << r.y << " " << r.width << "x" << r.height << " outside "
                    << client.x << "x" << client.y;
            }
            d.Close();
        });
        frame->OnTaskList_DoubleClick(0L);
        ASSERT_TRUE(placed) << "the editor never settled on screen";
        const auto [left, top, width, height] = *placed;
        EXPECT_TRUE(work_area.Contains(wxRect(left, top, width, height)))
            << left << "," << top << " " << width << "x" << height;
        // Never smaller than the size its opener gives it (less the title bar), where the screen has room.
        const tasklist::EditorSize given = tasklist::editor_size(frame->window_width);
        EXPECT_GE(width, std::min(given.width, work_area.width) - 10) << width << " for " << given.width;
        EXPECT_GE(height, std::min(given.height, work_area.height) - 40) << height << " for " << given.height;
        // Centred over the main window.
        const auto [main_left, main_top, main_width, main_height] = *main;
        EXPECT_LE(std::abs(left + width / 2 - (main_left + main_width / 2)), 15)
            << left << " " << width << " over " << main_left << " " << main_width;
        EXPECT_LE(std::abs(top + height / 2 - (main_top + main_height / 2)), 25)
            << top << " " << height << " over " << main_top << " " << main_height;
    }
}

}  // namespace
