// The task list control: a virtual report list over a row model. A refill of ten thousand rows
// is one SetItemCount; texts, images, colours and check marks are produced only for the rows
// being painted.
#pragma once

#include <vector>

#include <wx/listctrl.h>

// One row as the list shows it. Columns past the end of texts or images show nothing.
struct TaskListRow {
    std::vector<wxString> texts;  // per column
    std::vector<int> images;      // per column, an index into the small-image list, -1 for none
    wxColour background;          // not IsOk(): the list's own colour
    bool checked = false;         // shown only while the check boxes are enabled
};

class TaskListCtrl : public wxListCtrl {
public:
    explicit TaskListCtrl(wxWindow* parent);

    // Replaces every row (no selection or deselection events are sent).
    void SetRows(std::vector<TaskListRow> rows);
    // Appends one row and returns its index.
    long AppendRow(TaskListRow row);
    void DeleteAllRows();

    long RowCount() const { return static_cast<long>(rows_.size()); }
    const TaskListRow& Row(long i) const { return rows_.at(static_cast<size_t>(i)); }
    // Changes a row in place and repaints it.
    void SetRow(long i, TaskListRow row);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    bool OnGetItemIsChecked(long item) const override;

private:
    void OnCheckChanged(wxListEvent& evt);
    const TaskListRow* find(long item) const;

    std::vector<TaskListRow> rows_;
    mutable wxItemAttr attr_;
};
