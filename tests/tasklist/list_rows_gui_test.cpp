// The rows the list paints, cell by cell, against the rows a fill made all at once (build_rows,
// with the colours the window gave them): the list makes each row only when it is painted.
#include <wx/button.h>
#include <wx/textctrl.h>

#include "list_gui_fixture.h"
#include "tasklist/task_rows.h"

using core::Value;

namespace {

class PaintedRowsTest : public ListTest {
protected:
    // The window's options for a fill, as the eager fill read them.
    tasklist::RowOptions options() const {
        tasklist::RowOptions o;
        o.archive_view = frame->show_hide == "show_archived";
        o.filter = ui::utf8(frame->filter_value());
        o.show_action_last_line = core::truthy(frame->setting("show_action_last_line"));
        o.count_down_limit = tasklist::number_or_zero(frame->setting("start_count_down"));
        o.compact = core::truthy(frame->setting("compact"));
        o.today = core::civil_of(wxDateTime(static_cast<time_t>(kNow)));
        return o;
    }

    // Every cell of every row, its images, its colour and the row map, as the eager fill had them.
    void expect_rows_of(const std::vector<tasklist::TaskRow>& eager, const std::string& where) {
        ASSERT_EQ(list()->GetItemCount(), static_cast<long>(eager.size())) << where;
        ASSERT_EQ(frame->index_to_tasknum.size(), eager.size()) << where;
        for (size_t r = 0; r < eager.size(); ++r) {
            const long row = static_cast<long>(r);
            SCOPED_TRACE(where + ", row " + std::to_string(r));
            for (int c = 0; c < 5; ++c) {
                EXPECT_EQ(text(row, c), eager[r].texts[static_cast<size_t>(c)]) << "column " << c;
                EXPECT_EQ(image(row, c), eager[r].images[static_cast<size_t>(c)]) << "column " << c;
            }
            const std::string_view colour = tasklist::colour_text(eager[r].colour);
            EXPECT_EQ(list()->GetItemBackgroundColour(row),
                      colour.empty() ? wxColour() : wxColour(ui::text(colour)));
            EXPECT_EQ(frame->index_to_tasknum.at(row), eager[r].task);
        }
    }

    void expect_same_as_eager(const std::string& where) { expect_rows_of(tasklist::build_rows(frame->tasks, options()), where); }
};

const std::initializer_list<TaskFields> kTable = {
    {.name = "普通", .progress = "40", .note = "计划\n【】写提纲\n【】写正文", .plan_end = "2024-05-12T09:00:00",
     .category = "工作", .updated = 3},
    {.name = "置顶", .importance = "9", .urgency = "9", .note = "第一行\n最后一行  \n", .risk = "10",
     .pin = "2024,05,10,0,0,0", .category = "生活", .updated = 9},
    {.name = "稍后\n开始", .plan_start = "2024-05-10T18:00:00", .plan_end = "2024-08-01T00:00:00", .updated = 4},
    {.name = "搁置", .status = "暂搁置", .progress = "250", .risk = "5", .category = "工作", .updated = 7},
    {.name = "已完成", .status = "已完成", .progress = "10", .note = "【✔】完成\n收尾", .updated = 8},
    {.name = "取消", .status = "已取消", .importance = "x", .urgency = 3, .plan_end = "2024-05-01T00:00:00", .updated = 2},
    {.name = "删掉", .status = "删除", .updated = 10},
    {.name = "归档", .status = "已完成", .note = "旧日志", .show_hide = "hide", .category = "生活", .updated = 6},
    {.name = "怪值", .status = 1, .importance = 7, .progress = 30, .note = 5, .plan_start = "bad", .plan_end = 12,
     .risk = "", .category = 3, .updated = 1.5},
};

TEST_F(PaintedRowsTest, EveryCellAsTheEagerFillMadeItInEveryMode) {
    set("start_count_down", Value(60));
    start(kTable);
    ASSERT_EQ(ui::utf8(frame->filter_value()), "");
    expect_same_as_eager("the empty filter");
    frame->ReloadFilter("<-全部->");
    frame->SortRefresh();
    ASSERT_EQ(list()->GetItemCount(), 7);  // all but the deleted and the archived
    expect_same_as_eager("normal view");

    set("show_action_last_line", Value(false));
    frame->SortRefresh();
    expect_same_as_eager("whole log on one line");

    set("start_count_down", Value(0));
    click(frame->PanelCompactMode, true);
    expect_same_as_eager("compact, no count-down");
    click(frame->PanelCompactMode, false);

    wxCommandEvent press(wxEVT_BUTTON, frame->PanelBtnShowHide->GetId());
    frame->OnButtonHideArchived(press);
    ASSERT_EQ(frame->show_hide, "show_archived");
    expect_same_as_eager("archive view");
    frame->OnButtonHideArchived(press);

    frame->ReloadFilter("工作");
    frame->SortRefresh();
    ASSERT_EQ(ui::utf8(frame->filter_value()), "工作");
    expect_same_as_eager("one category");

    // A new day: count-downs and red marks follow the clock of the fill.
    frame->ReloadFilter("<-全部->");
    frame->clock = [this] { return kNow + 2 * 86400; };
    frame->SortRefresh();
    tasklist::RowOptions later = options();
    later.today = core::civil_of(wxDateTime(static_cast<time_t>(kNow + 2 * 86400)));
    expect_rows_of(tasklist::build_rows(frame->tasks, later), "two days later");
}

TEST_F(PaintedRowsTest, ATaskChangedAfterTheFillShowsAsItWasUntilTheNextFill) {
    set("show_task_preview_area", Value(true));
    set("filter_name", Value("<-全部->"));
    start(kTable);
    const auto eager = tasklist::build_rows(frame->tasks, options());
    const long row = row_of("普通");
    select(row);
    // Typing into the note box changes the task at once, the list only at its next fill.
    frame->PanelTxtTodayNote->SetValue(ui::text("新写的一行"));
    EXPECT_EQ(core::slot(frame->tasks[static_cast<size_t>(frame->index_to_tasknum.at(row))], core::C_ACTION_NOTE),
              Value("新写的一行"));
    list()->Refresh();
    list()->Update();
    expect_rows_of(eager, "before the next fill");
    frame->SortRefresh();
    expect_same_as_eager("after the next fill");
    EXPECT_EQ(text(row_of("普通"), 1), "新写的一行");
}

}  // namespace
