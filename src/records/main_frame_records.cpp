// Stand-ins for the focus-record views of the main window: an empty grey time bar and the
// focus list's columns without rows.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>

#include "app/main_frame.h"
#include "app/ui_text.h"

wxBitmap D0_MainFrame::DrawTimeRecordBar() {
    const int width = GetClientSize().x;
    if (width <= 0) return wxBitmap();
    wxBitmap bar(width, 25);
    wxMemoryDC dc(bar);
    dc.SetBackground(wxBrush(wxColour("#E0E0E0")));
    dc.Clear();
    return bar;
}

void D0_MainFrame::RefreshTimeBar() {
    const wxSize client = GetClientSize();
    if (client.x > 0 && client.y > 0) PanelTimeRecordBar->SetBitmap(DrawTimeRecordBar());
}

void D0_MainFrame::GiveSummary() {}

void D0_MainFrame::ResetFocusListColumns() {
    PanelFocusList->DeleteAllColumns();
    const char* titles[] = {"日期", "开始时间", "结束时间", "时长", "专注事项", "进展记录"};
    for (int i = 0; i < 6; ++i) PanelFocusList->InsertColumn(i, ui::text(titles[i]));
    FocusListSetColumnWidth();
    load_focus_list();
}

void D0_MainFrame::FocusListSetColumnWidth() {
    if (!has_focus_list()) return;
    const int wide = (PanelFocusList->GetSize().x - 370) / 2;
    const int widths[] = {120, 60, 60, 120, wide, wide};
    for (int i = 0; i < 6; ++i) PanelFocusList->SetColumnWidth(i, widths[i]);
}

void D0_MainFrame::load_focus_list() {}
void D0_MainFrame::OnFocusList_DoubleClick(wxListEvent&) {}
void D0_MainFrame::OnDoubleClickRecordBar(wxMouseEvent&) {}
