// Stand-ins for the task list's methods of the main window: unsorted rows with the task names,
// the five column titles, and the note box. Sorting, filtering, icons, colours and the actions
// come with the task list itself.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "app/task_list_ctrl.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/value.h"

void D0_MainFrame::SortRefresh() {
    std::vector<TaskListRow> rows;
    index_to_tasknum.clear();
    const bool archive = show_hide == "show_archived";
    for (size_t i = 0; i < tasks.size(); ++i) {
        const core::Value& t = tasks[i];
        const core::Value& status = core::slot(t, core::C_TASK_STATUS);
        if (status.is_str() && status.as_str() == core::C_STATUS_DELETED) continue;
        const core::Value& hidden = core::slot(t, core::C_SHOW_HIDE);
        if ((hidden.is_str() && hidden.as_str() == "hide") != archive) continue;
        TaskListRow row;
        const core::Value& name = core::slot(t, core::C_TASK_NAME);
        row.texts = {name.is_str() ? ui::text(name.as_str()) : wxString(),
                     wxString(), wxString(), wxString(),
                     status.is_str() ? ui::text(status.as_str()) : wxString()};
        index_to_tasknum[static_cast<long>(rows.size())] = static_cast<long>(i);
        rows.push_back(std::move(row));
    }
    PanelList->SetRows(std::move(rows));
    ReloadFilter();
}

void D0_MainFrame::ReloadFilter(std::optional<std::string>) {}

void D0_MainFrame::ResetColumns() {
    PanelList->DeleteAllColumns();
    const core::Value& count_down = setting("start_count_down");
    const bool no_count_down = count_down.is_number() && count_down.to_double() <= 0;
    const std::string titles[] = {"任务", "进度/行动注解、日志", "重要度", no_count_down ? "紧急度" : "紧急度/倒计",
                                  core::truthy(setting("compact")) ? "状态" : "风险/状态"};
    for (int i = 0; i < 5; ++i) PanelList->InsertColumn(i, ui::text(titles[i]));
    SetColumnWidth();
}

void D0_MainFrame::SetColumnWidth() {
    const int width = GetSize().x;
    const int widths[] = {width * 3 / 10, width * 4 / 10, width / 10, width / 10, width / 10 - 12};
    for (int i = 0; i < PanelList->GetColumnCount() && i < 5; ++i) PanelList->SetColumnWidth(i, widths[i]);
    FocusListSetColumnWidth();
}

void D0_MainFrame::WindowLoadNote() {
    if (tasknum_of_window_note == -1) {
        PanelTxtTodayNote->Disable();
        return;
    }
    PanelTxtTodayNote->Enable();
    const core::Value& note = core::slot(tasks[static_cast<size_t>(tasknum_of_window_note)], core::C_ACTION_NOTE);
    PanelTxtTodayNote->ChangeValue(note.is_str() ? ui::text(note.as_str()) : wxString());
    PanelTxtTodayNote->ShowPosition(PanelTxtTodayNote->GetLastPosition());
}

void D0_MainFrame::OnButtonAddIdea(wxCommandEvent&) {}
void D0_MainFrame::OnButtonHideArchived(wxCommandEvent&) {}
void D0_MainFrame::OnCheckBoxCompact(wxCommandEvent&) {}
void D0_MainFrame::OnTaskList_ItemSelected(wxListEvent&) {}
void D0_MainFrame::OnTaskList_ItemDeSelected(wxListEvent&) {}
void D0_MainFrame::OnTaskList_RightClick(wxMouseEvent& evt) { evt.Skip(); }
void D0_MainFrame::OnWindowChangeCategory(wxCommandEvent&) {}
void D0_MainFrame::OnWindowItemsCheckable(wxCommandEvent&) {}
void D0_MainFrame::OnWindowCheckStickNote(wxCommandEvent&) {}
void D0_MainFrame::OnWindowTodayNoteChange(wxCommandEvent&) {}
