// The task list of the main window: order, filter, rows, columns and the view switches. The rules
// live in task_order, task_rows and task_columns, kept per task by task_index; this file moves
// them into the controls.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datetime.h>

#include <algorithm>

#include "app/main_frame.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/value.h"
#include "tasklist/task_columns.h"
#include "tasklist/task_index.h"
#include "tasklist/task_list_source.h"
#include "tasklist/task_order.h"
#include "tasklist/task_rows.h"

wxString D0_MainFrame::filter_value() const {
    const int sel = PanelFilter->GetSelection();
    return sel == wxNOT_FOUND ? wxString() : PanelFilter->GetString(static_cast<unsigned>(sel));
}

long D0_MainFrame::task_of_row(long row) const {
    const long pos = index_to_tasknum.lookup(row);
    if (pos < 0 || static_cast<size_t>(pos) >= tasks.size()) return -1;
    return pos;
}

void D0_MainFrame::SortRefresh() {
    // The button's label, not show_hide, picks the order; the two change only together.
    const bool archive_order = PanelBtnShowHide->GetLabel() != ui::text("显示归档任务");
    if (!task_index) task_index = std::make_shared<tasklist::TaskIndex>();
    task_index->sort(tasks, archive_order, wxDateTime(static_cast<time_t>(now())));
    PanelList->DeleteAllRows();
    // No row is selected after a refill, and row numbers now name other tasks.
    currentItem = -1;
    Populate();
    ReloadFilter();
}

void D0_MainFrame::Populate() {
    tasklist::RowOptions opt;
    opt.archive_view = show_hide == "show_archived";
    opt.filter = ui::utf8(filter_value());
    opt.show_action_last_line = core::truthy(setting("show_action_last_line"));
    opt.count_down_limit = tasklist::number_or_zero(setting("start_count_down"));
    opt.compact = core::truthy(setting("compact"));
    opt.today = core::civil_of(wxDateTime(static_cast<time_t>(now())));
    const bool select_mode = PanelSelectMode->GetValue();

    if (!task_index) task_index = std::make_shared<tasklist::TaskIndex>();
    // The rows are made when painted, from what the index took of the tasks now.
    std::shared_ptr<const tasklist::ListedRows> rows = task_index->listed(tasks, opt);
    if (rows->all_positions()) index_to_tasknum.assign_identity(static_cast<size_t>(rows->size()));
    else index_to_tasknum.assign(rows->positions());

    PanelList->Freeze();
    PanelList->EnableCheckBoxes(select_mode);
    PanelList->SetRowSource(std::make_shared<tasklist::TaskListSource>(std::move(rows)));
    PanelList->Thaw();
}

void D0_MainFrame::SetListItemBGColor(long index) {
    const long pos = task_of_row(index);
    if (pos == -1 || index >= PanelList->RowCount()) return;
    PanelList->SetRowBackground(index, tasklist::row_background(tasklist::row_colour(tasks[static_cast<size_t>(pos)])));
}

void D0_MainFrame::ReloadFilter(std::optional<std::string> preferred) {
    const std::string wanted = preferred ? *preferred : ui::utf8(filter_value());
    if (!task_index) task_index = std::make_shared<tasklist::TaskIndex>();
    categories = task_index->categories(tasks);
    const std::vector<std::string> entries = tasklist::filter_entries(categories);
    wxArrayString choices;
    choices.reserve(entries.size());
    for (const std::string& e : entries) choices.Add(ui::text(e));
    const int pick = tasklist::find_entry(entries, wanted);
    // Rebuilding a combo box's entries is slow in GTK, so equal entries stay in place; but only
    // clearing the entries empties the text that an unselected box shows.
    bool same = pick != wxNOT_FOUND && PanelFilter->GetCount() == choices.size();
    for (unsigned i = 0; same && i < choices.size(); ++i) same = PanelFilter->GetString(i) == choices[i];
    if (!same) PanelFilter->Set(choices);
    // Selecting from code sends no selection event, so this never re-enters the handler.
    PanelFilter->SetSelection(pick);
    // Written only when it changed: a write is a change the task list's index would look for
    // among the tasks at the next refresh.
    core::Value name(ui::utf8(filter_value()));
    const core::Value* stored = std::as_const(settings).as_dict().find("filter_name");
    if (!stored || *stored != name) settings.as_dict().set("filter_name", std::move(name));
}

void D0_MainFrame::ResetColumns() {
    const auto headers = tasklist::column_headers(core::truthy(setting("compact")),
                                                  tasklist::number_or_zero(setting("start_count_down")));
    std::vector<wxString> texts;
    for (const std::string& h : headers.texts) texts.push_back(ui::text(h));
    PanelList->RecreateColumns(texts);
    SetColumnWidth();
}

void D0_MainFrame::SetColumnWidth() {
    const auto layout = tasklist::column_widths(GetSize().x, GetFont().GetPointSize(), core::truthy(setting("compact")),
                                                tasklist::number_or_zero(setting("start_count_down")));
    const int count = std::min(PanelList->GetColumnCount(), static_cast<int>(layout.widths.size()));
    for (int i = 0; i < count; ++i) PanelList->SetShownColumnWidth(i, tasklist::to_pixels(layout.widths[i]));
    if (layout.hide_log_column && count > 1) PanelList->HideColumn(1);
    FocusListSetColumnWidth();
}

void D0_MainFrame::OnWindowChangeCategory(wxCommandEvent&) {
    ReloadFilter();
    SortRefresh();
}

void D0_MainFrame::OnWindowItemsCheckable(wxCommandEvent&) { SortRefresh(); }

void D0_MainFrame::OnCheckBoxCompact(wxCommandEvent&) {
    settings.as_dict().set("compact", core::Value(PanelCompactMode->GetValue()));
    ResetColumns();
    SortRefresh();
}

void D0_MainFrame::OnButtonHideArchived(wxCommandEvent&) {
    if (PanelBtnShowHide->GetLabel() == ui::text("显示归档任务")) {
        show_hide = "show_archived";
        PanelBtnShowHide->SetLabel(ui::text("隐藏归档任务"));
    } else {
        show_hide = "hide_archived";
        PanelBtnShowHide->SetLabel(ui::text("显示归档任务"));
    }
    SortRefresh();
}
