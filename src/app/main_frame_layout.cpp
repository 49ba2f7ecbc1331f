// The last stretch of construction: the grid, the first drawing and filling, showing the window,
// the refresh timer and the delayed update check.
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "app/background_threads.h"
#include "app/handler_guard.h"
#include "app/layout_rules.h"
#include "app/main_frame.h"
#include "app/task_list_ctrl.h"
#include "cloud/update_check.h"
#include "tasklist/task_order.h"

void D0_MainFrame::layout_and_start(wxBoxSizer* hbox1, wxBoxSizer* hbox2, wxBoxSizer* hbox3) {
    // Whatever the controls did not need yet, the rest of the start does.
    take_records();
    loads_.reset();
    SetTargetFocusSec();

    topSizer = new wxGridBagSizer(1, 1);
    const layout::Grid grid = layout::main_grid(has_focus_list(), has_note_area());
    for (const layout::Cell& c : grid.cells) {
        const wxGBPosition pos(c.row, c.col);
        const wxGBSpan span(c.rows, c.cols);
        switch (c.item) {
            case layout::Item::focus_item: topSizer->Add(PanelTxclFocusItem, pos, span, c.flags, c.border); break;
            case layout::Item::filter: topSizer->Add(PanelFilter, pos, span, c.flags, c.border); break;
            case layout::Item::minutes: topSizer->Add(PanelTxtcMinues, pos, span, c.flags, c.border); break;
            case layout::Item::start: topSizer->Add(PanelBtnStart, pos, span, c.flags, c.border); break;
            case layout::Item::five_more: topSizer->Add(PanelBtnFiveMore, pos, span, c.flags, c.border); break;
            case layout::Item::task_list: topSizer->Add(PanelList, pos, span, c.flags, c.border); break;
            case layout::Item::hbox1: topSizer->Add(hbox1, pos, span, c.flags, c.border); break;
            case layout::Item::hbox2: topSizer->Add(hbox2, pos, span, c.flags, c.border); break;
            case layout::Item::config: topSizer->Add(PanelBtnConfig, pos, span, c.flags, c.border); break;
            case layout::Item::hbox3: topSizer->Add(hbox3, pos, span, c.flags, c.border); break;
            case layout::Item::focus_list: topSizer->Add(PanelFocusList, pos, span, c.flags, c.border); break;
            case layout::Item::note: topSizer->Add(PanelTxtTodayNote, pos, span, c.flags, c.border); break;
            case layout::Item::time_bar: topSizer->Add(PanelTimeRecordBar, pos, span, c.flags, c.border); break;
        }
    }
    for (const auto& [index, proportion] : grid.growable_cols) topSizer->AddGrowableCol(index, proportion);
    for (const auto& [index, proportion] : grid.growable_rows) topSizer->AddGrowableRow(index, proportion);
    panel->SetSizer(topSizer);
    panel->SetAutoLayout(true);

    first_bar_.width = GetClientSize().x;
    PanelTimeRecordBar->SetBitmap(DrawTimeRecordBar());
    first_bar_.drawn = std::chrono::steady_clock::now();
    Bind(wxEVT_SIZE, ui::guarded("OnWindowSizing", [this](wxSizeEvent& e) { OnWindowSizing(e); }));
    OnChangeFocusText(0);
    GiveSummary();
    ReloadFilter(tasklist::starting_filter(setting("filter_name")));
    SortRefresh();
    PanelTxclFocusItem->SetFocus();
    Centre();
    // Setting the client size has the toolkit map the window at once, where it is centred. Otherwise
    // the first window of a run waits for the window manager's frame size, and the position set
    // before is lost: the window manager places it, in a corner.
    SetClientSize(GetClientSize());
    first_bar_.showing = true;
    Show(true);
    first_bar_.showing = false;
    TimerRefresh.Start(1000);
    if (core::equals_true(setting("auto_check_update")))
        background::start_after(update_check_delay, "update check", [] { check_update_process(); });
}
