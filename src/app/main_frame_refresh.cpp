// The one-second refresh: labels, slow redraws, sync collection and push, release of tasks on
// hold. The rules are in refresh_rules.h.
#include <cmath>

#include <wx/button.h>

#include "app/main_frame.h"
#include "app/refresh_rules.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/memory.h"
#include "core/rows_watch.h"
#include "core/task_rules.h"

struct D0_MainFrame::RefreshCaches {
    // The newest change stamp of the tasks, read again only when a task row changed.
    core::RowsWatch tasks_seen;
    core::Value newest_change;
    refresh::ResumeTimes resume_times;
};

void D0_MainFrame::OnWindowTimer(wxTimerEvent&) {
    refresh(true);
    // What the start-up loads freed goes back to the system once the window has settled, and
    // what later saves free whenever much of it has gathered.
    if (ticks_++ % 60 == 0) core::release_free_memory(ticks_ == 1 ? 0 : size_t(32) << 20);
}

void D0_MainFrame::OnWindowTimer(int) { refresh(false); }

void D0_MainFrame::refresh(bool real_tick) {
    const int64_t int_now = static_cast<int64_t>(std::trunc(now()));
    const bool keep_sync = core::truthy(setting("keep_sync"));
    const refresh::Steps steps = refresh::steps_for(int_now, real_tick, keep_sync);
    if (steps.redraw) {
        RefreshTimeBar();
        SetWindowSize();
        GiveSummary();
    }
    // An abandoned merge ends the tick: tasks stay as they were and nothing else runs on them.
    if (steps.collect_sync && !CloudCheckInBoxTasks()) return;
    set_timer_button_labels();
    if (!refresh_caches_) refresh_caches_ = std::make_shared<RefreshCaches>();
    RefreshCaches& cache = *refresh_caches_;
    if (keep_sync) {
        if (!cache.tasks_seen.same(tasks)) cache.newest_change = core::GetLastModifiedTime(tasks);
        if (refresh::sync_due(int_now, cache.newest_change, last_time_sync_2_cloud)) CloudGoSync();
    }
    if (steps.release_on_hold && refresh::release_on_hold(tasks, int_now, &cache.resume_times)) SortRefresh();
}

void D0_MainFrame::set_timer_button_labels() {
    const refresh::ButtonLabels labels =
        refresh::button_labels(refresh::phase_of(curr_tomato), core::C_SYMBOL_CLOCK);
    // Writing only changed labels keeps an idle window from repainting every second.
    if (labels.start) {
        const wxString start = ui::text(*labels.start);
        if (PanelBtnStart->GetLabel() != start) PanelBtnStart->SetLabel(start);
    }
    const wxString five_more = ui::text(labels.five_more);
    if (PanelBtnFiveMore->GetLabel() != five_more) PanelBtnFiveMore->SetLabel(five_more);
}
