// The task list control: a virtual report list over a row model. A refill of ten thousand rows
// is one SetItemCount; texts, images, colours and check marks are produced only for the rows
// being painted. Rows keep their texts in UTF-8 and convert a cell when it is painted, so a
// refill makes no wxString at all. A row source goes further: it makes a row only when the row
// is painted (or asked for), so a refill makes no row at all.
#pragma once

#include <array>
#include <map>
#include <memory>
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

    // Rows made on demand; row(i) must give the same row for as long as the source is shown.
    class RowSource {
    public:
        virtual ~RowSource() = default;
        virtual long size() const = 0;
        virtual ListRow row(long i) const = 0;
    };

    explicit TaskListCtrl(wxWindow* parent);

    // Replace every row (no selection or deselection events are sent).
    void SetRows(std::vector<ListRow> rows);
    void SetRows(std::vector<TaskListRow> rows);
    // Replace every row by the source's, each made when it is first painted or asked for; every
    // check box starts unticked.
    void SetRowSource(std::shared_ptr<const RowSource> source);
    // Appends one row and returns its index.
    long AppendRow(TaskListRow row);
    void DeleteAllRows();

    long RowCount() const { return source_ ? source_rows_ + appended_ : static_cast<long>(rows_.size()); }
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
    const ListRow& at(long item) const;  // throws std::out_of_range past the rows
    void clear_rows();
    static ListRow stored(const TaskListRow& row);

    std::vector<ListRow> rows_;
    // With a source: rows written since it was set (SetRow, SetRowBackground, AppendRow), the
    // boxes' ticks, and the rows made last, by row number modulo the cache size (a screenful
    // of rows is painted cell by cell, each cell asking for its row).
    std::shared_ptr<const RowSource> source_;
    long source_rows_ = 0;
    long appended_ = 0;
    std::map<long, ListRow> changed_;
    std::vector<char> checked_;
    struct Made {
        long item = -1;
        ListRow row;
    };
    mutable std::array<Made, 64> made_;

    std::set<int> hidden_;
    mutable wxItemAttr attr_;
};
