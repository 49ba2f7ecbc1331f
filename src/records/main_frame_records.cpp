// The main window's focus record views: the time bar, the day summary with the bar's tooltip,
// and the focus-record list. The models (time_bar.h, summary.h, focus_rows.h) do the work.
#include <algorithm>
#include <array>
#include <vector>

#include <wx/bitmap.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/focus_store.h"
#include "draw/font.h"
#include "draw/wx_image.h"
#include "records/focus_list_ctrl.h"
#include "records/focus_rows.h"
#include "records/record_dialogs.h"
#include "records/summary.h"
#include "records/time_bar.h"

wxBitmap D0_MainFrame::DrawTimeRecordBar() {
    const int width = GetClientSize().x;
    if (width <= 0) return wxBitmap();
    // One reading of the wall clock for the day, the now line and the label; the running period
    // ends at its own clock's instant (GetTodayFocusedTomatos).
    const double t = now();
    const records::TimeBarInput input{width,
                                      t,
                                      setting("start_work_time"),
                                      setting("end_work_time"),
                                      GetTodayFocusedTomatos(t),
                                      tasks};
    const draw::Font& font = draw::fonts().font_bar;
    const auto shapes = records::time_bar_shapes(input, [&font](std::string_view s) { return font.advance(s); });
    return wxBitmap(draw::to_wx_image(records::render_time_bar(shapes, width, font)));
}

void D0_MainFrame::RefreshTimeBar() {
    const wxSize client = GetClientSize();
    if (client.x > 0 && client.y > 0) PanelTimeRecordBar->SetBitmap(DrawTimeRecordBar());
}

void D0_MainFrame::GiveSummary() {
    const double t = now();
    const records::DaySummary summary =
        records::day_summary(GetTodayFocusedTomatos(t), tasks, curr_tomato, t, period_now());
    // Setting an unchanged text would still relayout and repaint every three seconds.
    const wxString label = ui::text(summary.label);
    if (PanelLabTxt->GetLabel() != label) PanelLabTxt->SetLabel(label);
    const wxString tip = ui::text(summary.tooltip);
    if (!PanelTimeRecordBar->GetToolTip() || PanelTimeRecordBar->GetToolTipText() != tip)
        PanelTimeRecordBar->SetToolTip(tip);
}

void D0_MainFrame::ResetFocusListColumns() {
    PanelFocusList->DeleteAllColumns();
    for (size_t i = 0; i < records::kFocusHeaders.size(); ++i)
        PanelFocusList->InsertColumn(static_cast<long>(i), ui::text(records::kFocusHeaders[i]));
    FocusListSetColumnWidth();
    load_focus_list();
}

void D0_MainFrame::FocusListSetColumnWidth() {
    if (!has_focus_list()) return;
    const std::array<int, 6> widths = records::focus_list_widths(PanelFocusList->GetSize().x);
    for (size_t i = 0; i < widths.size(); ++i) PanelFocusList->SetColumnWidth(static_cast<int>(i), widths[i]);
}

void D0_MainFrame::load_focus_list() {
    if (!has_focus_list()) return;
    std::vector<core::Value> recent = records::recent_records(tomatos, curr_tomato);
    std::reverse(recent.begin(), recent.end());
    const std::vector<records::FocusRow> rows = records::focus_rows(recent, now());
    auto* list = dynamic_cast<records::FocusListCtrl*>(PanelFocusList);
    wxCHECK_RET(list, "the focus list is built as a records::FocusListCtrl");
    list->show_rows(rows);
    for (size_t k = 0; k < rows.size(); ++k) focus_list_index[static_cast<long>(k)] = rows[k].id;
}

void D0_MainFrame::OnFocusList_DoubleClick(wxListEvent& evt) {
    const auto shown = focus_list_index.find(evt.GetIndex());
    if (shown == focus_list_index.end()) return;
    const core::Value* record = records::find_recent(tomatos, curr_tomato, shown->second);
    if (!record) return;
    // The result does not matter here: after a save, a deletion or a new start alike the list
    // is filled again.
    records::record_dialogs().edit_record(*this, *record);
    load_focus_list();
}

void D0_MainFrame::OnDoubleClickRecordBar(wxMouseEvent&) { records::record_dialogs().list_records(*this); }
