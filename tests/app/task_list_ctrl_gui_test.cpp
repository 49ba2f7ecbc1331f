#include "app/task_list_ctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace {

class TaskListCtrlTest : public testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "list");
        list = new TaskListCtrl(frame);
        for (int i = 0; i < 3; ++i) list->InsertColumn(i, wxString::Format("c%d", i));
    }
    void TearDown() override { frame->Destroy(); }

    static TaskListRow row(int i) {
        TaskListRow r;
        r.texts = {wxString::Format("task %d", i), wxString::Format("note %d", i)};
        r.images = {i % 7, -1, 44 + i % 101};
        if (i % 2) r.background = wxColour("#FFD0D0");
        r.checked = i % 3 == 0;
        return r;
    }

    wxFrame* frame = nullptr;
    TaskListCtrl* list = nullptr;
};

int cell_image(wxListCtrl* list, long item, int col) {
    wxListItem info;
    info.SetId(item);
    info.SetColumn(col);
    info.SetMask(wxLIST_MASK_IMAGE);
    EXPECT_TRUE(list->GetItem(info));
    return info.GetImage();
}

TEST_F(TaskListCtrlTest, ShowsTenThousandRowsFromTheModel) {
    std::vector<TaskListRow> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back(row(i));
    list->SetRows(std::move(rows));
    EXPECT_EQ(list->GetItemCount(), 10000);
    for (long i : {0L, 1L, 5000L, 9999L}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->GetItemText(i, 0), wxString::Format("task %ld", i));
        EXPECT_EQ(list->GetItemText(i, 1), wxString::Format("note %ld", i));
        EXPECT_EQ(list->GetItemText(i, 2), wxString());  // past the row's texts
        EXPECT_EQ(cell_image(list, i, 0), static_cast<int>(i % 7));
        EXPECT_EQ(cell_image(list, i, 2), static_cast<int>(44 + i % 101));
        EXPECT_EQ(list->GetItemBackgroundColour(i), i % 2 ? wxColour("#FFD0D0") : wxColour());
    }
}

TEST_F(TaskListCtrlTest, AppendsAPlaceholderRowAtTheEnd) {
    list->SetRows({row(0), row(1)});
    TaskListRow placeholder;
    placeholder.texts = {"新任务"};
    EXPECT_EQ(list->AppendRow(placeholder), 2);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 0), "新任务");
    list->DeleteAllRows();
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(TaskListCtrlTest, CheckBoxesFollowTheModelBothWays) {
    ASSERT_TRUE(list->EnableCheckBoxes(true));
    list->SetRows({row(0), row(1), row(2)});
    EXPECT_TRUE(list->IsItemChecked(0));
    EXPECT_FALSE(list->IsItemChecked(1));
    list->CheckItem(1, true);  // as a click on the box does
    EXPECT_TRUE(list->Row(1).checked);
    EXPECT_TRUE(list->IsItemChecked(1));
    list->CheckItem(0, false);
    EXPECT_FALSE(list->Row(0).checked);
}

}  // namespace
