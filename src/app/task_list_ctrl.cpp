#include "app/task_list_ctrl.h"

TaskListCtrl::TaskListCtrl(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES) {
    // A click on a row's box changes only the control; the model follows here.
    Bind(wxEVT_LIST_ITEM_CHECKED, &TaskListCtrl::OnCheckChanged, this);
    Bind(wxEVT_LIST_ITEM_UNCHECKED, &TaskListCtrl::OnCheckChanged, this);
}

void TaskListCtrl::SetRows(std::vector<TaskListRow> rows) {
    rows_ = std::move(rows);
    SetItemCount(RowCount());
    Refresh();
}

long TaskListCtrl::AppendRow(TaskListRow row) {
    rows_.push_back(std::move(row));
    SetItemCount(RowCount());
    RefreshItem(RowCount() - 1);
    return RowCount() - 1;
}

void TaskListCtrl::DeleteAllRows() {
    rows_.clear();
    SetItemCount(0);
    Refresh();
}

void TaskListCtrl::SetRow(long i, TaskListRow row) {
    rows_.at(static_cast<size_t>(i)) = std::move(row);
    RefreshItem(i);
}

const TaskListRow* TaskListCtrl::find(long item) const {
    if (item < 0 || item >= RowCount()) return nullptr;
    return &rows_[static_cast<size_t>(item)];
}

wxString TaskListCtrl::OnGetItemText(long item, long column) const {
    const TaskListRow* r = find(item);
    if (!r || column < 0 || static_cast<size_t>(column) >= r->texts.size()) return wxString();
    return r->texts[static_cast<size_t>(column)];
}

int TaskListCtrl::OnGetItemImage(long item) const { return OnGetItemColumnImage(item, 0); }

int TaskListCtrl::OnGetItemColumnImage(long item, long column) const {
    const TaskListRow* r = find(item);
    if (!r || column < 0 || static_cast<size_t>(column) >= r->images.size()) return -1;
    return r->images[static_cast<size_t>(column)];
}

wxItemAttr* TaskListCtrl::OnGetItemAttr(long item) const {
    const TaskListRow* r = find(item);
    if (!r || !r->background.IsOk()) return nullptr;
    attr_.SetBackgroundColour(r->background);
    return &attr_;
}

bool TaskListCtrl::OnGetItemIsChecked(long item) const {
    const TaskListRow* r = find(item);
    return r && r->checked;
}

void TaskListCtrl::OnCheckChanged(wxListEvent& evt) {
    const long i = evt.GetIndex();
    if (i >= 0 && i < RowCount()) rows_[static_cast<size_t>(i)].checked = evt.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
    evt.Skip();
}
