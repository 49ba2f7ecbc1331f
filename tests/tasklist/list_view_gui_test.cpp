// The task list on the real list control: rows, images, colours, modes, columns and the filter.
#include <wx/button.h>

#include "list_gui_fixture.h"
#include "tasklist/task_columns.h"

using core::Value;

namespace {

// Five tasks give three rows: the deleted and the archived one get none. The cell images are a
// base plus the task's value, and the base changes with the task's state, so rows with equal
// values still differ.
TEST_F(ListTest, RowsShowTextsCellImagesAndColours) {
    set("start_count_down", Value(60));
    start({
        {.name = "on hold", .status = "暂搁置", .progress = "40", .risk = "10"},
        {.name = "pinned", .progress = "40", .note = "计划\n【】写提纲\n【】写正文", .plan_end = "2024-05-12T09:00:00",
         .risk = "5", .pin = "2024,05,10,0,0,0"},
        {.name = "gone", .status = "删除"},
        {.name = "archived", .status = "已完成", .show_hide = "hide"},
        {.name = "later", .plan_start = "2024-05-10T18:00:00"},
    });
    // The checks below address rows by number, so a wrong order stops the test here. The pinned
    // task comes first although it was given second.
    ASSERT_EQ(column0(), (std::vector<std::string>{"pinned", "on hold", "later"}));

    // Of the three note lines the cell takes the first one marked 【】, neither the heading above it
    // nor the last line.
    EXPECT_EQ(text(0, 1), "【】写提纲");
    // From the clock's 10 May to the planned end on 12 May is 2 days, within the limit of 60. The
    // text is padded with a space, and the image is 33 + 2 = 35.
    EXPECT_EQ(text(0, 3), " 2");
    EXPECT_EQ(text(0, 4), "待处理");
    EXPECT_EQ(image(0, 1), 145 + 40);
    EXPECT_EQ(image(0, 2), 33 + 7);
    EXPECT_EQ(image(0, 3), 33 + 2);
    EXPECT_EQ(image(0, 4), 11 + 5);
    EXPECT_EQ(list()->GetItemBackgroundColour(0), wxColour("#FFD0D0"));

    // The same progress of 40 as in row 0, but on hold it counts from 44: image 84 instead of 185.
    // The risk of 10 likewise gives image 10, with no 11 added.
    EXPECT_EQ(image(1, 1), 44 + 40);
    EXPECT_EQ(image(1, 4), 10);
    EXPECT_EQ(list()->GetItemBackgroundColour(1), wxColour("#E0E0E0"));
    // Planned to start after today's midnight: grey levels, red progress, white row.
    EXPECT_EQ(image(2, 2), 22 + 7);
    EXPECT_EQ(image(2, 1), 145);
    EXPECT_EQ(list()->GetItemBackgroundColour(2), wxColour("#FFFFFF"));

    // The row map sends each row to its task's new position.
    for (long r = 0; r < 3; ++r)
        EXPECT_EQ(name_of(frame->tasks[static_cast<size_t>(frame->index_to_tasknum.at(r))]), text(r, 0));
    // The loop proves only that rows 0 to 2 are mapped; the size shows that the two hidden tasks
    // left no entry.
    EXPECT_EQ(frame->index_to_tasknum.size(), 3u);
}

TEST_F(ListTest, SelectModeGivesEveryRowAnUntickedBoxAfterEveryFill) {
    start({{.name = "a"}, {.name = "b"}});
    EXPECT_FALSE(list()->HasCheckBoxes());
    // SetValue on a check box sends no event, so click() sends it as well; the window switches
    // mode in its handler.
    click(frame->PanelSelectMode, true);
    ASSERT_TRUE(list()->HasCheckBoxes());
    EXPECT_FALSE(list()->IsItemChecked(0));
    list()->CheckItem(1, true);  // the user ticks a row; the export reads it back
    EXPECT_TRUE(list()->IsItemChecked(1));
    frame->SortRefresh();
    EXPECT_TRUE(list()->HasCheckBoxes());
    // A tick belongs to a row number, and a refill may put another task there, so ticks must not
    // outlive it.
    EXPECT_FALSE(list()->IsItemChecked(1));
    click(frame->PanelSelectMode, false);
    EXPECT_FALSE(list()->HasCheckBoxes());
}

TEST_F(ListTest, CompactModeHidesTheLogColumnAndTheRiskIcon) {
    start({{.name = "a", .note = "日志", .risk = "5"}});
    // GetColumn fills in only the fields named in the mask; without the text flag the header would
    // come back empty.
    auto header = [this](int col) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list()->GetColumn(col, item);
        return ui::utf8(item.GetText());
    };
    EXPECT_EQ(header(4), "风险/状态");

    click(frame->PanelCompactMode, true);
    EXPECT_EQ(frame->setting("compact"), Value(true));
    EXPECT_EQ(header(4), "状态");
    EXPECT_FALSE(list()->IsColumnShown(1));
    EXPECT_EQ(list()->GetColumnWidth(1), 0);
    EXPECT_EQ(list()->GetColumnWidth(4), 58);
    EXPECT_EQ(text(0, 1), "日志");  // the hidden column keeps its cells
    // The task still has risk 5, but compact mode gives the cell no image; the normal view at the
    // end shows 11 + 5 = 16 again.
    EXPECT_EQ(image(0, 4), -1);
    // A resize keeps it hidden, and the user cannot drag it open.
    frame->SetColumnWidth();
    EXPECT_EQ(list()->GetColumnWidth(1), 0);
    wxListEvent drag(wxEVT_LIST_COL_BEGIN_DRAG, list()->GetId());
    drag.m_col = 1;
    drag.SetEventObject(list());
    list()->GetEventHandler()->ProcessEvent(drag);
    // ProcessEvent runs the handlers before it returns, so their veto can be read from the same
    // event object.
    EXPECT_FALSE(drag.IsAllowed());

    click(frame->PanelCompactMode, false);
    EXPECT_EQ(frame->setting("compact"), Value(false));
    EXPECT_TRUE(list()->IsColumnShown(1));
    EXPECT_GT(list()->GetColumnWidth(1), 0);
    EXPECT_EQ(header(1), "进度/行动注解、日志");
    EXPECT_EQ(header(4), "风险/状态");
    EXPECT_EQ(image(0, 4), 11 + 5);
}

// Columns 0 and 1 share what the fixed part leaves. With a 9 point font, a width of 1000 leaves
// 722, split into 361 and 361; 1001 leaves 723, and column 0 gets 38.2 % of it, about 276.
TEST_F(ListTest, ColumnWidthsFollowTheWindowAndTheCountDownSetting) {
    start({{.name = "a"}});
    const int s = frame->GetFont().GetPointSize();
    for (int x : {1200, 1000, 1001}) {
        frame->SetSize(x, 700);
        frame->SetColumnWidth();
        // The expected widths are computed from x, so they hold only if the window really took
        // that size.
        ASSERT_EQ(frame->GetSize().x, x);
        const double w = x - 260 - 2 * s;
        const double first = x > 1000 ? w * 382 / 1000 : w / 2;
        EXPECT_EQ(list()->GetColumnWidth(0), tasklist::to_pixels(first)) << x;
        EXPECT_EQ(list()->GetColumnWidth(1), tasklist::to_pixels(w - first)) << x;
        EXPECT_EQ(list()->GetColumnWidth(2), 58);
        EXPECT_EQ(list()->GetColumnWidth(3), tasklist::to_pixels(70 + 1.8 * s));
        EXPECT_EQ(list()->GetColumnWidth(4), tasklist::to_pixels(80 + 1.8 * s));
    }
    // A settings OK that turns the count-down off: header and width change at once.
    frame->settings.as_dict().set("start_count_down", Value(0));
    // Changing the stored setting does not touch the control; this call applies it to the header
    // and the width.
    frame->ResetColumns();
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    list()->GetColumn(3, item);
    EXPECT_EQ(ui::utf8(item.GetText()), "紧急度");
    EXPECT_EQ(list()->GetColumnWidth(3), 58);
    // Narrower than the fixed columns: no negative (automatic) width reaches the control.
    frame->SetSize(200, 700);
    frame->SetColumnWidth();
    // 200 - 260 is already below zero before the font part is taken off, and wxWidgets reads -1
    // and -2 as automatic widths.
    EXPECT_EQ(list()->GetColumnWidth(0), 0);
}

TEST_F(ListTest, ArchiveButtonSwitchesViewsAndOrder) {
    start({{.name = "old", .status = "已完成", .show_hide = "hide", .updated = 100},
           {.name = "open"},
           {.name = "new", .status = "已取消", .show_hide = "hide", .updated = 300}});
    EXPECT_EQ(column0(), (std::vector<std::string>{"open"}));
    wxCommandEvent e(wxEVT_BUTTON, frame->PanelBtnShowHide->GetId());
    frame->OnButtonHideArchived(e);
    EXPECT_EQ(frame->show_hide, "show_archived");
    EXPECT_EQ(ui::utf8(frame->PanelBtnShowHide->GetLabel()), "隐藏归档任务");
    // Archived tasks come newest first by update time, 300 before 100, the reverse of the order
    // they were given in.
    EXPECT_EQ(column0(), (std::vector<std::string>{"new", "old"}));
    frame->OnButtonHideArchived(e);
    EXPECT_EQ(frame->show_hide, "hide_archived");
    EXPECT_EQ(ui::utf8(frame->PanelBtnShowHide->GetLabel()), "显示归档任务");
    EXPECT_EQ(column0(), (std::vector<std::string>{"open"}));
}

TEST_F(ListTest, FilterBoxListsCategoriesAndPicksIgnoringLetterCase) {
    set("filter_name", Value("<-全部->"));
    start({{.name = "x", .category = "a"}, {.name = "y", .category = "B"}, {.name = "z", .category = ""},
           {.name = "gone", .status = "删除", .category = "删"}});
    wxComboBox* box = frame->PanelFilter;
    // The entry for all, then each category once. The deleted task's category is missing, and B
    // precedes a because capitals sort first by character code.
    ASSERT_EQ(box->GetCount(), 4u);
    const char* entries[] = {"<-全部->", "", "B", "a"};
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(ui::utf8(box->GetString(i)), entries[i]);
    EXPECT_EQ(box->GetSelection(), 0);
    EXPECT_EQ(column0().size(), 3u);

    frame->ReloadFilter(std::string("b"));
    EXPECT_EQ(box->GetSelection(), box->FindString("b"));  // the toolkit's own search agrees
    EXPECT_EQ(ui::utf8(box->GetValue()), "B");
    // The setting takes the spelling of the entry found, not the "b" that was asked for.
    EXPECT_EQ(frame->setting("filter_name"), Value("B"));

    // A category that is gone: nothing selected, the box shows nothing, the filter is empty.
    frame->ReloadFilter(std::string("没有"));
    EXPECT_EQ(box->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(box->GetValue(), wxString());
    EXPECT_EQ(frame->setting("filter_name"), Value(""));
    frame->SortRefresh();
    EXPECT_EQ(column0(), (std::vector<std::string>{"z"}));  // the empty filter shows the empty category

    // The user picks an entry: stored at once, and the list follows.
    box->SetSelection(3);
    // SetSelection sends no event of its own, so the pick is sent by hand. Entry 3 is "a".
    wxCommandEvent pick(wxEVT_COMBOBOX, box->GetId());
    pick.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(frame->setting("filter_name"), Value("a"));
    EXPECT_EQ(column0(), (std::vector<std::string>{"x"}));
    EXPECT_EQ(frame->categories, (std::vector<std::string>{"", "B", "a"}));
}

// A value that is not text falls back to the entry for all, and the setting is rewritten to match.
// Two different categories are used so that two rows can only mean no filtering.
TEST_F(ListTest, AFilterNameThatIsNoTextShowsAllCategories) {
    set("filter_name", Value());  // None, from a foreign settings.t
    start({{.name = "x", .category = "工作"}, {.name = "y", .category = "生活"}});
    EXPECT_EQ(frame->PanelFilter->GetSelection(), 0);
    EXPECT_EQ(column0().size(), 2u);
    EXPECT_EQ(frame->setting("filter_name"), Value("<-全部->"));
}

TEST_F(ListTest, ARefillLeavesNoSelectionBehind) {
    start({{.name = "a"}, {.name = "b"}});
    // The control's selection and the window's currentItem are separate records. Both are set
    // here, and the refill must clear both, or currentItem could name a row that now holds another
    // task.
    list()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    select(1);
    EXPECT_EQ(frame->currentItem, 1);
    frame->SortRefresh();
    EXPECT_EQ(list()->GetSelectedItemCount(), 0);
    EXPECT_EQ(frame->currentItem, -1);
}

}  // namespace
