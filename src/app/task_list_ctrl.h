// The task list control: a virtual report list over a row model. A refill of ten thousand rows
// is one SetItemCount; texts, images, colours and check marks are produced only for the rows
// being painted. Rows keep their texts in UTF-8 and convert a cell when it is painted, so a
// refill makes no wxString at all.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include <wx/listctrl.h>

// One row as the list shows it, for callers that have wxStrings at hand. Columns past the end of
// texts or images show nothing.
struct TaskListRow {
    std::vector<wxString> texts;  // per column
    std::vector<int> images;      // per column, an index into the small-image list, -1 for none
    wxColour background;          // not IsOk(): the list's own colour
    bool checked = false;         // shown only while the check boxes are enabled
};

class TaskListCtrl : public wxListCtrl {
public:
    static constexpr int kColumns = 5;

    // A row as stored.
    struct ListRow {
        std::array<std::string, kColumns> texts;  // UTF-8, per column
        std::array<int, kColumns> images{-1, -1, -1, -1, -1};
        wxColour background;
        bool checked = false;
    };

    explicit TaskListCtrl(wxWindow* parent);

    // Replace every row (no selection or deselection events are sent).
    void SetRows(std::vector<ListRow> rows);
    void SetRows(std::vector<TaskListRow> rows);
    // Appends one row and returns its index.
    long AppendRow(TaskListRow row);
    void DeleteAllRows();

    long RowCount() const { return static_cast<long>(rows_.size()); }
    TaskListRow Row(long i) const;
    // Changes a row in place and repaints it.
    void SetRow(long i, TaskListRow row);
    void SetRowBackground(long i, const wxColour& colour);

    // Deletes every column and inserts these, left-aligned and shown.
    void RecreateColumns(const std::vector<wxString>& headers);
    // A hidden column takes no room and cannot be dragged open; its cells keep their texts.
    // Only RecreateColumns shows it again.
    void HideColumn(int col);
    bool IsColumnShown(int col) const { return hidden_.count(col) == 0; }
    // Sets a width; a hidden column keeps 0.
    void SetShownColumnWidth(int col, int width);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    bool OnGetItemIsChecked(long item) const override;

private:
    void OnCheckChanged(wxListEvent& evt);
    void OnColumnDrag(wxListEvent& evt);
    const ListRow* find(long item) const;
    static ListRow stored(const TaskListRow& row);

    std::vector<ListRow> rows_;
    std::set<int> hidden_;
    mutable wxItemAttr attr_;
};
