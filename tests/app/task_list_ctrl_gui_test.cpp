/*
 * Exercises the list control through the standard wxListCtrl getters and compares the answers with
 * the rows it was given. Rows come in two ways: stored ones through SetRows, or a RowSource that
 * makes each row when it is asked for. Changes made on top of a source, such as ticks, colours,
 * replaced or appended rows, are kept by the list and dropped when a new source or new stored rows
 * arrive. The fixture gives each test a fresh frame with a three-column list in it.
 */
#include "app/task_list_ctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

class TaskListCtrlTest : public testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "list");
        list = new TaskListCtrl(frame);
        for (int i = 0; i < 3; ++i) list->InsertColumn(i, wxString::Format("c%d", i));
    }
    void TearDown() override { frame->Destroy(); }

    // Makes a row whose contents follow from its number, so a test can work out what any cell
    // should hold. It has two texts for three columns, and -1 for no picture in the middle one.
    // Odd rows are coloured and multiples of three are ticked: row(6) is plain and ticked, row(7)
    // coloured and unticked.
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

// GetItem fills in only what the mask asks for, and needs the row and column set first. EXPECT is
// used because an ASSERT cannot stand in a function that returns a value.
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
    // First, last, odd and even rows. Row 9999 should show picture 9999 % 7 = 3 in column 0 and 44
    // + 9999 % 101 = 44 in column 2, on the coloured background.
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
    // The returned value is the index of the new row, which equals the count before the call.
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

// Rows made on demand, counting how many were made.
class CountingSource : public TaskListCtrl::RowSource {
public:
    explicit CountingSource(long n) : n_(n) {}
    long size() const override { return n_; }
    // Leaves checked alone, so rows from this source start unticked.
    TaskListCtrl::ListRow row(long i) const override {
        ++made;
        TaskListCtrl::ListRow r;
        r.texts[0] = "task " + std::to_string(i);
        r.images[2] = static_cast<int>(i % 7);
        if (i % 2) r.background = wxColour("#FFD0D0");
        return r;
    }
    // Mutable because row() is const but still has to count its calls.
    mutable int made = 0;

private:
    long n_;
};

TEST_F(TaskListCtrlTest, ASourceMakesOnlyTheRowsAskedFor) {
    auto source = std::make_shared<CountingSource>(100000);
    list->SetRowSource(source);
    EXPECT_EQ(list->GetItemCount(), 100000);
    EXPECT_EQ(list->RowCount(), 100000);
    // Taken as a baseline because a paint may already have asked for some rows; the later check
    // counts only what the getters below cause.
    const int before = source->made;
    EXPECT_LT(before, 200);  // at most the rows a first paint asked for
    EXPECT_EQ(list->GetItemText(76543, 0), "task 76543");
    // Text, picture and background of row 76543 are three reads of one row. With the background of
    // row 76542 that makes two rows, hence the limit of 2 further on.
    EXPECT_EQ(cell_image(list, 76543, 2), 76543 % 7);
    EXPECT_EQ(list->GetItemBackgroundColour(76543), wxColour("#FFD0D0"));
    EXPECT_EQ(list->GetItemBackgroundColour(76542), wxColour());
    // One row's cells ask for it once.
    EXPECT_LE(source->made - before, 2);
    EXPECT_EQ(list->Row(99999).texts[0], "task 99999");
    // Valid indexes run from 0 to RowCount() - 1, so 99999 is the last one and the count itself is
    // refused.
    EXPECT_THROW(list->Row(100000), std::out_of_range);
}

TEST_F(TaskListCtrlTest, WritesOverASourceRowStayAndBoxesStartUnticked) {
    ASSERT_TRUE(list->EnableCheckBoxes(true));
    list->SetRowSource(std::make_shared<CountingSource>(3));
    EXPECT_FALSE(list->IsItemChecked(0));
    list->CheckItem(2, true);
    EXPECT_TRUE(list->Row(2).checked);

    list->SetRowBackground(1, wxColour("#C0C0C0"));
    // Changing the colour must keep the rest of the row: the text on the next line still comes
    // from the source.
    EXPECT_EQ(list->GetItemBackgroundColour(1), wxColour("#C0C0C0"));
    EXPECT_EQ(list->GetItemText(1, 0), "task 1");
    list->SetRow(0, row(6));
    EXPECT_EQ(list->GetItemText(0, 1), "note 6");
    EXPECT_TRUE(list->IsItemChecked(0));  // row(6) comes ticked

    TaskListRow placeholder;
    placeholder.texts = {"新任务"};
    // The source has rows 0 to 2, so the appended row gets index 3 while row 2 is still answered
    // by the source.
    EXPECT_EQ(list->AppendRow(placeholder), 3);
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(3, 0), "新任务");
    EXPECT_EQ(list->GetItemText(2, 0), "task 2");

    // A new source, or stored rows, leave nothing of the old behind.
    list->SetRowSource(std::make_shared<CountingSource>(2));
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 0), "task 1");
    // Row 1 was grey and row 0 was ticked under the old source. Both are back to what the new
    // source says, so the earlier writes are gone.
    EXPECT_EQ(list->GetItemBackgroundColour(1), wxColour("#FFD0D0"));
    EXPECT_FALSE(list->IsItemChecked(0));
    list->SetRows({row(7)});
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 0), "task 7");
}

}  // namespace
