// The task list's rows for the list control, made from a fill's snapshots when they are painted.
#pragma once

#include <memory>

#include <wx/colour.h>

#include "app/task_list_ctrl.h"
#include "tasklist/task_index.h"
#include "tasklist/task_rows.h"

namespace tasklist {

// The list's background for a row colour; not IsOk() for none (the list's own colour).
const wxColour& row_background(RowColour c);

TaskListCtrl::ListRow to_list_row(TaskRow&& r);

class TaskListSource final : public TaskListCtrl::RowSource {
public:
    explicit TaskListSource(std::shared_ptr<const ListedRows> rows) : rows_(std::move(rows)) {}
    long size() const override { return rows_->size(); }
    TaskListCtrl::ListRow row(long i) const override { return to_list_row(rows_->row(i)); }

private:
    std::shared_ptr<const ListedRows> rows_;
};

}  // namespace tasklist
