#include "app/task_list_ctrl.h"

#include "app/ui_text.h"

#include <stdexcept>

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

void TaskListCtrl::clear_rows() {
    rows_.clear();
    source_.reset();
    source_rows_ = appended_ = 0;
    changed_.clear();
    checked_.clear();
    for (Made& m : made_) m.item = -1;
}

void TaskListCtrl::SetRows(std::vector<ListRow> rows) {
    clear_rows();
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

void TaskListCtrl::SetRowSource(std::shared_ptr<const RowSource> source) {
    clear_rows();
    source_ = std::move(source);
    source_rows_ = source_ ? source_->size() : 0;
    if (source_) checked_.assign(static_cast<size_t>(source_rows_), 0);
    SetItemCount(RowCount());
    Refresh();
}

long TaskListCtrl::AppendRow(TaskListRow row) {
    if (source_) {
        changed_[RowCount()] = stored(row);
        checked_.push_back(row.checked);
        ++appended_;
    } else {
        rows_.push_back(stored(row));
    }
    SetItemCount(RowCount());
    RefreshItem(RowCount() - 1);
    return RowCount() - 1;
}

void TaskListCtrl::DeleteAllRows() {
    clear_rows();
    SetItemCount(0);
    Refresh();
}

TaskListRow TaskListCtrl::Row(long i) const {
    const ListRow& r = at(i);
    TaskListRow out;
    for (const std::string& t : r.texts) out.texts.push_back(ui::text(t));
    out.images.assign(r.images.begin(), r.images.end());
    out.background = r.background;
    out.checked = source_ ? checked_[static_cast<size_t>(i)] != 0 : r.checked;
    return out;
}

void TaskListCtrl::SetRow(long i, TaskListRow row) {
    if (source_) {
        at(i);
        changed_[i] = stored(row);
        checked_[static_cast<size_t>(i)] = row.checked;
    } else {
        rows_.at(static_cast<size_t>(i)) = stored(row);
    }
    RefreshItem(i);
}

void TaskListCtrl::SetRowBackground(long i, const wxColour& colour) {
    if (source_) {
        ListRow r = at(i);
        r.background = colour;
        changed_[i] = std::move(r);
    } else {
        rows_.at(static_cast<size_t>(i)).background = colour;
    }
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
    if (!source_) return &rows_[static_cast<size_t>(item)];
    if (!changed_.empty())
        if (const auto it = changed_.find(item); it != changed_.end()) return &it->second;
    Made& m = made_[static_cast<size_t>(item) % made_.size()];
    if (m.item != item) {
        m.row = source_->row(item);
        m.item = item;
    }
    return &m.row;
}

const TaskListCtrl::ListRow& TaskListCtrl::at(long item) const {
    const ListRow* r = find(item);
    if (!r) throw std::out_of_range("task list row " + std::to_string(item));
    return *r;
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
    if (item < 0 || item >= RowCount()) return false;
    return source_ ? checked_[static_cast<size_t>(item)] != 0 : rows_[static_cast<size_t>(item)].checked;
}

void TaskListCtrl::OnCheckChanged(wxListEvent& evt) {
    const long i = evt.GetIndex();
    const bool on = evt.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
    if (i >= 0 && i < RowCount()) {
        if (source_) checked_[static_cast<size_t>(i)] = on;
        else rows_[static_cast<size_t>(i)].checked = on;
    }
    evt.Skip();
}

void TaskListCtrl::OnColumnDrag(wxListEvent& evt) {
    if (!IsColumnShown(evt.GetColumn())) evt.Veto();
    else evt.Skip();
}
