// The focus record views in the real main window: the time bar control, the summary texts and the
// focus-record list filled from a prepared record.json.
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <ctime>

#include "frame_fixture.h"
#include "loop.h"
#include "records/record_dialogs.h"
#include "records_data.h"

namespace {

using namespace records_test;
using ui::utf8;

// The list's columns as the tests here read them: 0 date, 1 start time, 2 end time, 3 duration, 4
// task, 5 note.
std::string cell(wxListCtrl* list, long row, int col) { return utf8(list->GetItemText(row, col)); }

// Drops the fraction of the epoch and formats in the local time zone, so the expected date agrees
// with a day that was counted from local midnight.
std::string local_date(double epoch) {
    return utf8(wxDateTime(static_cast<time_t>(epoch)).Format("%Y-%m-%d"));
}

// Each test builds a real main window from prepared settings and files, replaces frame->clock with
// a fixed time, calls the fill or summary method itself and then reads the widgets.
// record_dialogs() hands out one shared set of dialog callbacks that tests overwrite, so it is
// copied after the base set-up and put back before the base tear-down.
class RecordViewsTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        saved_dialogs = records::record_dialogs();
    }
    void TearDown() override {
        records::record_dialogs() = saved_dialogs;
        FrameTest::TearDown();
    }

    D0_MainFrame* build_with_list(bool focus_list, std::optional<Value> stored = std::nullopt) {
        set("show_focus_list", Value(focus_list));
        // The setting and the files have to be in place before build(), because the window fills
        // its list while it is being built.
        write_files(stored);
        return build();
    }

    // Sends the event a double click would cause straight to the list's handler. It is processed
    // before this returns, and the row number isn't checked against the list, so a test can also
    // name a row that doesn't exist.
    void activate(long row) {
        wxListEvent evt(wxEVT_LIST_ITEM_ACTIVATED, frame->PanelFocusList->GetId());
        evt.SetEventObject(frame->PanelFocusList);
        evt.SetIndex(row);
        frame->PanelFocusList->GetEventHandler()->ProcessEvent(evt);
    }

    // The callbacks as they were before the test. The lambdas that tests install capture local
    // variables by reference, so none of them may stay behind once the test body has ended.
    records::RecordDialogs saved_dialogs;
};

TEST_F(RecordViewsTest, TheBarBitmapIsTheClientWidthAfterAResize) {
    build_with_list(false);
    // Noon: the now line and its clock label stay clear of the column looked at below.
    frame->clock = [] { return at(12); };
    for (int width : {900, 640}) {
        frame->SetClientSize(width, 500);
        // The size handler redraws the bar once the new size has arrived.
        run_loop_until([&] { return frame->PanelTimeRecordBar->GetBitmap().GetWidth() == width; });
        const wxBitmap bar = frame->PanelTimeRecordBar->GetBitmap();
        EXPECT_EQ(bar.GetSize(), wxSize(width, 25));
        EXPECT_EQ(frame->GetClientSize().x, width);
        // Stops the test here when there is no alpha channel, since the image's alpha values are
        // read below.
        ASSERT_TRUE(bar.HasAlpha());
        // The background of an odd hour's column, straight white at alpha 200.
        const wxImage image = bar.ConvertToImage();
        // The middle of the column for hour 1: a column is width / 24 wide, and 1.5 / 24 equals 3
        // / 48. At width 900 the column runs from 37.5 to 75 and x is 56; at 640 it runs from
        // about 27 to 53 and x is 40. Noon lies at half the width, far to the right.
        const int x = width * 3 / 48, y = 10;
        EXPECT_EQ(image.GetAlpha(x, y), 200);
        EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), *wxWHITE);
    }
}

TEST_F(RecordViewsTest, TheSummaryFillsTheLabelAndTheBarTooltip) {
    // The task has the finished status but no actual end, and the summary counts 0 finished tasks
    // for it until the end is filled in further down.
    tasks = Value::list({make_task("写周报", "已完成", "11111111-1111-4111-8111-111111111111")});
    build_with_list(false);
    EXPECT_EQ(utf8(frame->PanelLabTxt->GetLabel()), " 今日专注0次（0分钟），完成了0个任务");

    frame->clock = [] { return at(12); };
    frame->GiveSummary();
    EXPECT_EQ(utf8(frame->PanelLabTxt->GetLabel()), " 今日专注0次（0分钟），完成了0个任务");
    EXPECT_EQ(utf8(frame->PanelTimeRecordBar->GetToolTipText()), "尚未专注过");

    core::set_slot(frame->tasks[0], core::C_ACTUAL_END, Value("2024-03-01T11:00:00"));
    // 1500 seconds from 09:00 give the end 09:25 and the 25 minutes. The tooltip then lists the
    // focus period and the finished task together in order of time, one line each.
    frame->tomatos.push_back(finished(at(9), 1500));
    frame->GiveSummary();
    EXPECT_EQ(utf8(frame->PanelLabTxt->GetLabel()), " 今日专注1次（25分钟），完成了1个任务");
    EXPECT_EQ(utf8(frame->PanelTimeRecordBar->GetToolTipText()),
              "09:00 - 09:25     25分钟  写周报\n11:00 - ✔完成写周报\n");
}

TEST_F(RecordViewsTest, TheListShowsTheRecordsOfRecordJson) {
    // Relative to the real clock: the window fills its list while it is built.
    const double midnight = core::local_midnight(std::time(nullptr));
    const double day = 24 * 3600;
    Value note_record = finished(midnight + 120, 1500);
    note_record[core::C_T_NOTE] = Value("一\n二");
    // Stored oldest first, while the list shows the newest first: row k is item 3 - k. The two
    // records of today check that the date is written on the first row of a day and left empty on
    // the next, and the line feed in the note has to come out as a space.
    const Value stored = Value::list({finished(midnight - 3 * day + 60, 1500), finished(midnight - day + 60, 1500),
                                      finished(midnight + 60, 1500), note_record});
    build_with_list(true, stored);
    wxListCtrl* list = frame->PanelFocusList;
    ASSERT_EQ(list->GetItemCount(), 4);

    struct Row {
        std::string date, note;
        wxColour colour;
        double start;
    };
    const Row rows[] = {
        {local_date(midnight + 120), "一 二", wxColour("#FFD0D0"), midnight + 120},
        {"", "", wxColour("#FFD0D0"), midnight + 60},
        {local_date(midnight - day + 60), "", wxColour("#E0E0E0"), midnight - day + 60},
        {local_date(midnight - 3 * day + 60), "", wxColour("#C0C0C0"), midnight - 3 * day + 60},
    };
    for (long k = 0; k < 4; ++k) {
        const Row& r = rows[k];
        EXPECT_EQ(cell(list, k, 0), r.date) << k;
        // Gives 00:02 and 00:01 for today's two rows and 00:01 for both older ones.
        EXPECT_EQ(cell(list, k, 1), "00:0" + std::to_string(k < 2 ? 2 - k : 1)) << k;
        EXPECT_EQ(cell(list, k, 3), "25分钟") << k;
        EXPECT_EQ(cell(list, k, 4), "写周报") << k;
        EXPECT_EQ(cell(list, k, 5), r.note) << k;
        EXPECT_EQ(list->GetItemBackgroundColour(k), r.colour) << k;
        // Every row has an entry in focus_list_index that leads back to its record; for these
        // records it equals the start time.
        EXPECT_EQ(frame->focus_list_index.at(k), Value(r.start)) << k;
    }
    EXPECT_EQ(list->GetColumnCount(), 6);
    wxListItem header;
    list->GetColumn(5, header);
    EXPECT_EQ(utf8(header.GetText()), "进展记录");
    frame->FocusListSetColumnWidth();
    EXPECT_EQ(list->GetColumnWidth(3), 120);
    // The task and note columns share what is left after 370 pixels: a list 770 wide gives 200 to
    // each. In a list narrower than 370 both become 0 instead of negative.
    EXPECT_EQ(list->GetColumnWidth(4), std::max(0, (list->GetSize().x - 370) / 2));
    EXPECT_EQ(list->GetColumnWidth(5), list->GetColumnWidth(4));
    EXPECT_EQ(list->GetSelectedItemCount(), 0);

    // A day later the same rows are refilled in place: nothing is today's any more. A fill
    // leaves the selection where the user put it.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // One minute into the next day. The greys don't stand for a fixed age: yesterday's row was
    // #E0E0E0 in the first fill, while the rows that are yesterday's now turn #C0C0C0.
    frame->clock = [midnight, day] { return midnight + day + 60; };
    frame->load_focus_list();
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    EXPECT_EQ(list->GetItemBackgroundColour(0), wxColour("#C0C0C0"));
    EXPECT_EQ(list->GetItemBackgroundColour(2), wxColour("#E0E0E0"));
}

TEST_F(RecordViewsTest, TheListHoldsTheNewest200AndTheRunningPeriod) {
    Value stored = Value::list();
    // One record a minute from 08:00, so the last one, i = 199, starts at 11:19.
    for (int i = 0; i < 200; ++i) stored.push_back(finished(at(8) + 60.0 * i, 30));
    build_with_list(true, stored);
    frame->clock = [] { return at(20); };
    wxListCtrl* list = frame->PanelFocusList;
    ASSERT_EQ(list->GetItemCount(), 200);

    // A record with an empty end is the running period. It goes on top of the 200 stored rows and
    // doesn't push one of them out, hence 201.
    frame->curr_tomato = record(at(19), Value(), Value(1500));
    frame->load_focus_list();
    ASSERT_EQ(list->GetItemCount(), 201);
    EXPECT_EQ(cell(list, 0, 1), "19:00");
    EXPECT_EQ(cell(list, 0, 2), "") << "no end while it focuses";
    EXPECT_EQ(cell(list, 0, 3), "");
    EXPECT_EQ(cell(list, 200, 1), "08:00");

    // The period closes: it is stored, the oldest stored record drops out of the newest 200.
    core::set_slot(frame->curr_tomato, core::C_T_END, Value(at(19, 25)));
    frame->tomatos.push_back(frame->curr_tomato);
    // Without the idle record the closed period would still stand as the running one, next to its
    // stored entry. Now 201 records are stored, and the oldest one shown is that of 08:01.
    frame->curr_tomato = core::new_idle_record();
    frame->load_focus_list();
    ASSERT_EQ(list->GetItemCount(), 200);
    EXPECT_EQ(cell(list, 0, 2), "19:25");
    EXPECT_EQ(cell(list, 0, 3), "25分钟");
    EXPECT_EQ(cell(list, 199, 1), "08:01");
    EXPECT_EQ(list->GetItemBackgroundColour(0), wxColour("#FFD0D0"));

    frame->tomatos.items().resize(197);  // three fewer at once
    frame->load_focus_list();
    EXPECT_EQ(list->GetItemCount(), 197);
    // The first 197 records remain; the last of them has i = 196, and 08:00 plus 196 minutes is
    // 11:16.
    EXPECT_EQ(cell(list, 0, 1), "11:16");

    frame->tomatos = Value::list();
    frame->load_focus_list();
    EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(RecordViewsTest, ActivatingARowOpensThatVeryRecordAndRefills) {
    build_with_list(true, Value::list({finished(at(9), 1500), finished(at(10), 1500)}));
    frame->clock = [] { return at(12); };
    // The running period takes row 0, which puts the record of 10:00, tomatos[1], on row 1 and
    // that of 09:00, tomatos[0], on row 2.
    frame->curr_tomato = record(at(11), Value(), Value(1500));
    frame->load_focus_list();

    std::vector<Value> opened;
    // Stands in for the real dialog. rec arrives by value but refers to the same record, so the
    // note set here shows up in the window's own data and, after the refill, in the list.
    records::record_dialogs().edit_record = [&](D0_MainFrame& parent, Value rec) {
        EXPECT_EQ(&parent, frame);
        opened.push_back(rec);
        rec[core::C_T_NOTE] = Value("改过");  // as a save in the dialog would
        return static_cast<int>(wxID_APPLY);
    };

    activate(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].same_instance(frame->tomatos[1])) << "the stored record, not a copy";
    EXPECT_EQ(cell(frame->PanelFocusList, 1, 5), "改过") << "refilled after the dialog";

    activate(0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[1].same_instance(frame->curr_tomato));

    // A record removed since the last fill opens nothing.
    frame->tomatos.items().erase(frame->tomatos.items().begin());
    // The list hasn't been filled since the erase, so row 2 still shows the record of 09:00 that
    // is gone from tomatos.
    activate(2);
    EXPECT_EQ(opened.size(), 2u);
    activate(7);  // no such row
    EXPECT_EQ(opened.size(), 2u);
}

// The parameter: whether the focus list is on.
class BarPressTest : public RecordViewsTest, public testing::WithParamInterface<bool> {};

TEST_P(BarPressTest, APressOnTheBarOpensTheRecordListOnlyWithoutTheFocusList) {
    const bool focus_list = GetParam();
    build_with_list(focus_list);
    int opened = 0;
    records::record_dialogs().list_records = [&](D0_MainFrame& parent) {
        EXPECT_EQ(&parent, frame);
        ++opened;
    };
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(frame->PanelTimeRecordBar);
    frame->PanelTimeRecordBar->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(opened, focus_list ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(FocusListOnOrOff, BarPressTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "WithFocusList" : "WithoutFocusList"; });

// GTK's own static bitmap draws into its parent's window: its hand cursor would cover the whole
// panel. The bar needs a window of its own, and a real click must reach it there.
TEST_F(RecordViewsTest, TheBarHasAWindowOfItsOwnThatHearsARealClick) {
    build_with_list(false);
#ifdef __WXGTK__
    EXPECT_NE(frame->PanelTimeRecordBar->GTKGetDrawingWindow(), nullptr);
    EXPECT_NE(frame->PanelTimeRecordBar->GTKGetDrawingWindow(), frame->panel->GTKGetDrawingWindow());
#endif
    int opened = 0;
    records::record_dialogs().list_records = [&](D0_MainFrame&) { ++opened; };
    run_loop_until([&] { return frame->IsShownOnScreen() && frame->PanelTimeRecordBar->GetScreenRect().width > 0; });
    wxYield();
    const wxRect bar = frame->PanelTimeRecordBar->GetScreenRect();
    wxUIActionSimulator mouse;
    mouse.MouseMove(bar.GetLeft() + bar.GetWidth() / 2, bar.GetTop() + bar.GetHeight() / 2);
    mouse.MouseClick();
    // The simulated click comes back through the window system as an ordinary event, so the loop
    // has to run until the handler has seen it.
    run_loop_until([&] { return opened > 0; });
    EXPECT_EQ(opened, 1);
}

}  // namespace
