#include "app/task_list_ctrl.h"

#include "app/ui_text.h"

TaskListCtrl::TaskListCtrl(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES) {
    // A click on a row's box changes only the control; the model follows here.
    Bind(wxEVT_LIST_ITEM_CHECKED, &TaskListCtrl::OnCheckChanged, this);
    Bind(wxEVT_LIST_ITEM_UNCHECKED, &TaskListCtrl::OnCheckChanged, this);
    Bind(wxEVT_LIST_COL_BEGIN_DRAG, &TaskListCtrl::OnColumnDrag, this);
}

TaskListCtrl::ListRow TaskListCtrl::stored(const TaskListRow& row) {
    ListRow out;
    for (size_t i = 0; i < row.texts.size() && i < out.texts.size(); ++i) out.texts[i] = ui::utf8(row.texts[i]);
    for (size_t i = 0; i < row.images.size() && i < out.images.size(); ++i) out.images[i] = row.images[i];
    out.background = row.background;
    out.checked = row.checked;
    return out;
}

void TaskListCtrl::SetRows(std::vector<ListRow> rows) {
    rows_ = std::move(rows);
    SetItemCount(RowCount());
    Refresh();
}

void TaskListCtrl::SetRows(std::vector<TaskListRow> rows) {
    std::vector<ListRow> out;
    out.reserve(rows.size());
    for (const TaskListRow& r : rows) out.push_back(stored(r));
    SetRows(std::move(out));
}

long TaskListCtrl::AppendRow(TaskListRow row) {
    rows_.push_back(stored(row));
    SetItemCount(RowCount());
    RefreshItem(RowCount() - 1);
    return RowCount() - 1;
}

void TaskListCtrl::DeleteAllRows() {
    rows_.clear();
    SetItemCount(0);
    Refresh();
}

TaskListRow TaskListCtrl::Row(long i) const {
    const ListRow& r = rows_.at(static_cast<size_t>(i));
    TaskListRow out;
    for (const std::string& t : r.texts) out.texts.push_back(ui::text(t));
    out.images.assign(r.images.begin(), r.images.end());
    out.background = r.background;
    out.checked = r.checked;
    return out;
}

void TaskListCtrl::SetRow(long i, TaskListRow row) {
    rows_.at(static_cast<size_t>(i)) = stored(row);
    RefreshItem(i);
}

void TaskListCtrl::SetRowBackground(long i, const wxColour& colour) {
    rows_.at(static_cast<size_t>(i)).background = colour;
    RefreshItem(i);
}

void TaskListCtrl::RecreateColumns(const std::vector<wxString>& headers) {
    DeleteAllColumns();
    hidden_.clear();
    for (size_t i = 0; i < headers.size(); ++i) InsertColumn(static_cast<long>(i), headers[i]);
}

void TaskListCtrl::HideColumn(int col) {
    hidden_.insert(col);
    SetColumnWidth(col, 0);
}

void TaskListCtrl::SetShownColumnWidth(int col, int width) { SetColumnWidth(col, IsColumnShown(col) ? width : 0); }

const TaskListCtrl::ListRow* TaskListCtrl::find(long item) const {
    if (item < 0 || item >= RowCount()) return nullptr;
    return &rows_[static_cast<size_t>(item)];
}

wxString TaskListCtrl::OnGetItemText(long item, long column) const {
    const ListRow* r = find(item);
    if (!r || column < 0 || column >= kColumns) return wxString();
    const std::string& t = r->texts[static_cast<size_t>(column)];
    return t.empty() ? wxString() : ui::text(t);
}

int TaskListCtrl::OnGetItemImage(long item) const { return OnGetItemColumnImage(item, 0); }

int TaskListCtrl::OnGetItemColumnImage(long item, long column) const {
    const ListRow* r = find(item);
    if (!r || column < 0 || column >= kColumns) return -1;
    return r->images[static_cast<size_t>(column)];
}

wxItemAttr* TaskListCtrl::OnGetItemAttr(long item) const {
    const ListRow* r = find(item);
    if (!r || !r->background.IsOk()) return nullptr;
    attr_.SetBackgroundColour(r->background);
    return &attr_;
}

bool TaskListCtrl::OnGetItemIsChecked(long item) const {
    const ListRow* r = find(item);
    return r && r->checked;
}

void TaskListCtrl::OnCheckChanged(wxListEvent& evt) {
    const long i = evt.GetIndex();
    if (i >= 0 && i < RowCount()) rows_[static_cast<size_t>(i)].checked = evt.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
    evt.Skip();
}

void TaskListCtrl::OnColumnDrag(wxListEvent& evt) {
    if (!IsColumnShown(evt.GetColumn())) evt.Veto();
    else evt.Skip();
}
