// The rules of the record dialogs over plain values: the duration label, what showing a record
// does to it, the save, the delete and the repeat, and the record list dialog's rows and widths.
#include <gtest/gtest.h>

#include "core/focus_store.h"
#include "records/record_edit.h"
#include "records_data.h"

namespace {

using namespace records_test;
using records::SaveFields;
using records::SaveFrom;
using records::SaveResult;

// Builds on task() with no actual end, then fills the identity slot that repeat_target matches an
// item's second slot against.
Value task_row(const std::string& name, const std::string& status, const std::string& uuid) {
    Value t = task(name, status, "");
    t[core::C_UUID] = Value(uuid);
    return t;
}

// The label counts whole minutes, cut toward zero, and then splits them into hours with floored
// division. So -300 s is -5 minutes, which becomes hour -1 and minute 55, and -90 s is cut to -1
// minute, which becomes hour -1 and minute 59.
TEST(DurationLabel, PadsTheHoursTextToFourCharacters) {
    struct Case {
        double seconds;
        std::string label;
    };
    // Texts shorter than four characters get a leading space: "5分钟" is padded, "25分钟" already has
    // four. Whole hours drop the minutes part, so 3600 s gives "1小时" and 5400 s gives "1小时30分钟".
    const Case cases[] = {
        {1500, "专注时长:25分钟"},      {300, "专注时长: 5分钟"},        {59, "专注时长: 0分钟"},
        {3600, "专注时长: 1小时"},      {5400, "专注时长:1小时30分钟"},  {36000, "专注时长:10小时"},
        {-300, "专注时长:-1小时55分钟"}, {-30, "专注时长: 0分钟"},  // -0.5 minutes cut toward zero
        {-90, "专注时长:-1小时59分钟"},  {119.9, "专注时长: 1分钟"},
    };
    for (const Case& c : cases) EXPECT_EQ(records::duration_label(at(9), at(9) + c.seconds), c.label) << c.seconds;
    EXPECT_EQ(records::resting_label("专注时长:25分钟"), "休息时间\n\n专注时长:25分钟");
}

// take_note both returns the text to show and may rewrite the note slot of the record it is given,
// so each case checks the two results separately.
TEST(ShowingARecord, OnlyAnIntNoteBecomesTheEmptyText) {
    struct Case {
        const char* what;
        Value note;
        std::string shown;
        Value stored;
    };
    // Several kinds of value show as empty, but only an int is also replaced in the record. A
    // bool, a float and none keep their stored value, so merely opening such a record does not
    // change it.
    const Case cases[] = {
        {"the 0 for no note", Value(0), "", Value("")},
        {"another int", Value(7), "", Value("")},
        {"a text", Value("读完了"), "读完了", Value("读完了")},
        {"a bool is not an int", Value(false), "", Value(false)},
        {"a float", Value(0.0), "", Value(0.0)},
        {"none", Value(), "", Value()},
    };
    for (const Case& c : cases) {
        // A fresh record for each case, because take_note writes into it.
        Value rec = finished(at(9), 1500);
        rec[core::C_T_NOTE] = c.note;
        EXPECT_EQ(records::take_note(rec), c.shown) << c.what;
        EXPECT_EQ(rec[core::C_T_NOTE], c.stored) << c.what;
    }
}

TEST(ShowingARecord, TheFirstItemAndWhetherItNamesATask) {
    // An item is a pair of text and task identity. The second item here has no identity, which
    // must not affect the answer for the first.
    const Value bound = Value::list({Value::list({Value("写周报"), Value("u-1")}), Value::list({Value("b"), Value()})});
    ASSERT_TRUE(records::first_item(bound));
    EXPECT_EQ(records::first_item(bound)->text, "写周报");
    EXPECT_TRUE(records::first_item(bound)->bound);
    EXPECT_FALSE(records::first_item(items({"草稿"}))->bound);
    // A pair cut short after its text still counts as an item, only not a bound one.
    EXPECT_FALSE(records::first_item(Value::list({Value::list({Value("只有文字")})}))->bound);
    // A text slot of another type shows as empty, yet the item itself is still found. That differs
    // from the cases below, which give no item at all.
    EXPECT_EQ(records::first_item(Value::list({Value::list({Value(5), Value()})}))->text, "");
    // Nothing to show: no item, or slots of a foreign file.
    for (const Value& none : {Value::list(), Value(""), Value(0), Value::list({Value("不是列表")}), Value::list({Value::list()})})
        EXPECT_FALSE(records::first_item(none)) << none.debug_string();
}

TEST(ShowingARecord, MomentsAPickerCanHold) {
    // The fraction of a second survives, so showing a moment does not round it.
    EXPECT_EQ(records::shown_moment(Value(at(9) + 0.75)), at(9) + 0.75);
    EXPECT_EQ(records::shown_moment(Value(1709251200)), 1709251200.0);
    // A numeric string and a bool are refused although both could be read as numbers, and so are
    // numbers far outside the range of dates on either side.
    for (const Value& bad : {Value(), Value("1709251200"), Value(true), Value(1e300), Value(-1e300)})
        EXPECT_FALSE(records::shown_moment(bad)) << bad.debug_string();
}

// save() works directly on the members tomatos and curr, so a test reads the effect of a save from
// them. Each test starts with new ones.
class SaveTest : public testing::Test {
protected:
    // Three stored records and a running one; the dialog moved the start by a minute.
    Value tomatos = Value::list({finished(at(8), 1500), finished(at(9), 1500), finished(at(10), 1500)});
    // The identity equals the start, half a second included, so a test must look this record up by
    // at(11) + 0.5.
    Value curr = record(at(11) + 0.5, Value(), Value(1500), items({"草稿"}));
    // The note and item texts are fixed and differ from those stored, so a test can tell a written
    // slot from one left alone.
    SaveFields fields(double start, double end, bool end_shown = true) {
        return {start, end, end_shown, "新的进展", "改过的事项"};
    }
    records::SaveOutcome save(const Value& id, const SaveFields& f, SaveFrom from = SaveFrom::button) {
        return records::save_record(tomatos, curr, id, f, from);
    }
};

TEST_F(SaveTest, AFinishedRecordTakesStartEndDurationNoteAndItsFreeText) {
    const Value before_id = tomatos[1][core::C_T_ID];
    // The record is looked up by its identity at(9), while the start to be written is already
    // 9:01.
    const auto out = save(Value(at(9)), fields(at(9, 1), at(9, 31)));
    ASSERT_EQ(out.result, SaveResult::saved);
    // The outcome hands back the stored record itself and not a copy, so a caller that edits it
    // edits the list.
    EXPECT_TRUE(out.record.same_instance(tomatos[1]));
    // The new duration is 9:31 minus 9:01, or 1800 s. The plan stays 1500, and the identity stays
    // at the old start, so the record can still be found after its start has moved.
    const Value expected = Value::list({Value(at(9, 1)), Value(at(9, 31)), Value(1800.0), items({"改过的事项"}),
                                        Value(1500), Value("新的进展"), before_id});
    EXPECT_EQ(tomatos[1], expected);
    // Checks the type by itself, so the test does not depend on whether == tells 1800 from 1800.0.
    EXPECT_TRUE(tomatos[1][core::C_T_DURATION].is_float());
}

TEST_F(SaveTest, TheRunningRecordTakesOnlyItsStartNoteAndItem) {
    // The end of 12:00 passed here must be ignored: a running record has no end, and writing one
    // would make it look finished.
    const auto out = save(Value(at(11) + 0.5), fields(at(10, 58), at(12)));
    ASSERT_EQ(out.result, SaveResult::saved);
    EXPECT_TRUE(out.record.same_instance(curr));
    // The end stays none, and the duration slot keeps 1500 instead of being worked out from the
    // dialog's times.
    EXPECT_EQ(curr, Value::list({Value(at(10, 58)), Value(), Value(1500), items({"改过的事项"}), Value(1500),
                                 Value("新的进展"), Value(at(11) + 0.5)}));
}

TEST_F(SaveTest, TheCloseOfThePeriodTakesOnlyTheNoteAndItem) {
    const Value start = curr[core::C_T_START];
    // Both times are 7:00, far from the stored start, so a close that wrote either of them would
    // show up in the checks below.
    const auto out = save(Value(at(11) + 0.5), fields(at(7), at(7)), SaveFrom::period_close);
    ASSERT_EQ(out.result, SaveResult::saved);
    EXPECT_EQ(curr[core::C_T_START], start);
    EXPECT_EQ(curr[core::C_T_NOTE], Value("新的进展"));
    EXPECT_EQ(curr[core::C_T_TASK_UUID], items({"改过的事项"}));
    // Even an end before the start: the close saves only texts.
    tomatos[0][core::C_T_END] = Value(at(8, 25));
    EXPECT_EQ(save(Value(at(8)), fields(at(9), at(8)), SaveFrom::period_close).result, SaveResult::saved);
}

// The dialog always hands over an item text, but a bound item belongs to its task, so the save
// still succeeds and leaves that text out.
TEST_F(SaveTest, AnItemBoundToATaskKeepsItsText) {
    const Value bound = Value::list({Value::list({Value("写周报"), Value("u-1")})});
    tomatos[0][core::C_T_TASK_UUID] = bound;
    ASSERT_EQ(save(Value(at(8)), fields(at(8), at(8, 25))).result, SaveResult::saved);
    // The expected list is built anew, not compared with bound: a copied list Value shares its
    // instance, so an edit in place could change both sides alike.
    EXPECT_EQ(tomatos[0][core::C_T_TASK_UUID], Value::list({Value::list({Value("写周报"), Value("u-1")})}));
    tomatos[0][core::C_T_TASK_UUID] = Value::list();  // converted from the old log: no item to write
    ASSERT_EQ(save(Value(at(8)), fields(at(8), at(8, 25))).result, SaveResult::saved);
    EXPECT_EQ(tomatos[0][core::C_T_TASK_UUID], Value::list());
}

TEST_F(SaveTest, AnEndBeforeTheStartIsRefusedAndChangesNothing) {
    // A deep copy is needed because a plain copy would share the records and change along with
    // them, and the comparison would then pass whatever the save did.
    const Value before = tomatos.deep_copy();
    // One second is enough for a refusal, and the check has to come before the first write, since
    // the note and item must stay untouched too.
    EXPECT_EQ(save(Value(at(9)), fields(at(9, 30), at(9, 29, 59))).result, SaveResult::end_before_start);
    EXPECT_EQ(tomatos, before);
    // An end equal to the start is a zero-length record.
    EXPECT_EQ(save(Value(at(9)), fields(at(9, 30), at(9, 30))).result, SaveResult::saved);
    EXPECT_EQ(tomatos[1][core::C_T_DURATION], Value(0.0));
}

// The dialog opened on the running record, whose end pickers were hidden and hold the moment the
// dialog was made; the period closed meanwhile.
TEST_F(SaveTest, ARecordThatClosedWhileItsDialogWasOpenKeepsItsStoredEnd) {
    // The identity has to be read before curr is replaced; it is all the open dialog has left to
    // find the record by.
    const Value id = curr[core::C_T_ID];
    // These steps act out the close of a period: the end is written, the record joins the stored
    // list, and an idle record takes its place.
    curr[core::C_T_END] = Value(at(11, 25) + 0.25);
    tomatos.push_back(curr);
    curr = core::new_idle_record();
    // The hidden end picker holds 11:00:30, before the new start of 11:05. Taking it at its word
    // would refuse the save, so end_shown = false makes the save use the stored end.
    const auto out = save(id, fields(at(11, 5), at(11, 0, 30), /*end_shown=*/false));
    ASSERT_EQ(out.result, SaveResult::saved);
    EXPECT_EQ(out.record[core::C_T_END], Value(at(11, 25) + 0.25));
    // From 11:05 to the stored end of 11:25:00.25 is 1200.25 s.
    EXPECT_EQ(out.record[core::C_T_DURATION], Value(at(11, 25) + 0.25 - at(11, 5)));
    // A new start after the stored end is refused like any end before its start.
    EXPECT_EQ(save(id, fields(at(11, 30), at(11, 0, 30), false)).result, SaveResult::end_before_start);
}

TEST_F(SaveTest, TheSearchTakesTheRunningRecordFirstThenTheOldestOfTheNewest200) {
    // Two stored records and the running one share an identity.
    tomatos[2][core::C_T_ID] = Value(at(9));
    curr[core::C_T_ID] = Value(at(9));
    EXPECT_TRUE(records::find_for_save(tomatos, curr, Value(at(9)))->same_instance(curr));
    curr = core::new_idle_record();
    // Records 1 and 2 both carry at(9); with no running match the search returns the one nearer
    // the front of the list.
    EXPECT_TRUE(records::find_for_save(tomatos, curr, Value(at(9)))->same_instance(tomatos[1]));
    // Identities compare as numbers: an int start finds a float identity.
    tomatos[0][core::C_T_ID] = Value(1709280000);
    // 1709280000 is at(8), the first record's own start, written here as an int.
    EXPECT_TRUE(records::find_for_save(tomatos, curr, Value(1709280000.0))->same_instance(tomatos[0]));
    // The idle record's 0 names nothing.
    EXPECT_EQ(records::find_for_save(tomatos, curr, Value(0)), nullptr);

    // Once 200 newer records are stored the oldest is out of the save's reach.
    for (int i = 0; i < 200; ++i) tomatos.push_back(finished(at(12) + i, 1));
    // There are now 203 records, so the newest 200 begin at index 3 and the three original ones
    // cannot be reached.
    EXPECT_EQ(save(Value(at(8)), fields(at(8), at(8, 25))).result, SaveResult::not_found);
    EXPECT_EQ(tomatos[0][core::C_T_NOTE], Value(0));
}

TEST(DeleteRecord, SearchesTheWholeListAndRemovesOnlyTheFirst) {
    Value tomatos = Value::list({finished(at(8), 1500), finished(at(9), 1500), finished(at(10), 1500)});
    // Gives the third record the identity of the second, so that one delete has two candidates.
    tomatos[2][core::C_T_ID] = Value(at(9));
    for (int i = 0; i < 250; ++i) tomatos.push_back(finished(at(12) + i, 1));
    // Holds the twin's instance, to recognise it after the removal has moved it from index 2 to 1.
    const Value second = tomatos[2];
    EXPECT_TRUE(records::delete_record(tomatos, Value(at(9))));
    EXPECT_EQ(tomatos.size(), 252u);
    EXPECT_TRUE(tomatos[1].same_instance(second)) << "the later twin stays";
    EXPECT_TRUE(records::delete_record(tomatos, Value(at(8)))) << "far beyond the newest 200";
    // delete_record receives only the stored list, so a running record's identity finds nothing
    // and the size stays 251.
    EXPECT_FALSE(records::delete_record(tomatos, Value(at(11)))) << "the running record is not stored";
    EXPECT_EQ(tomatos.size(), 251u);
}

TEST(RepeatTarget, TheTaskByItsIdentityWhateverItsStatusElseTheText) {
    // The task has been renamed and marked deleted, so neither its name nor its status could lead
    // to it; only "u-2" does.
    Value deleted = task_row("改过名的任务", "删除", "u-2");
    const Value tasks = Value::list({task_row("别的任务", "待处理", "u-1"), deleted});
    // Wraps an item list in an otherwise ordinary finished record and asks for its repeat target
    // among the two tasks.
    auto of = [&](Value item_list) { return records::repeat_target(record(at(9), Value(at(9, 25)), Value(1500), item_list), tasks); };

    const auto task = of(Value::list({Value::list({Value("旧名"), Value("u-2")})}));
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->task.same_instance(deleted));

    // No task has "u-9", so the target falls back to the text saved in the item, with no task
    // attached.
    const auto gone = of(Value::list({Value::list({Value("旧名"), Value("u-9")})}));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->task.is_none());
    EXPECT_EQ(gone->text, "旧名");

    // With several items only the first is repeated.
    const auto free_text = of(items({"草稿", "第二件"}));
    ASSERT_TRUE(free_text);
    EXPECT_TRUE(free_text->task.is_none());
    EXPECT_EQ(free_text->text, "草稿");

    // A record without items, or with a number where the list should be, offers nothing to repeat.
    EXPECT_FALSE(of(Value::list()));
    EXPECT_FALSE(of(Value(0)));
}

TEST(RecordList, TheNewest200NewestFirst) {
    Value tomatos = Value::list();
    for (int i = 0; i < 250; ++i) tomatos.push_back(finished(at(8) + 60.0 * i, 30));
    // Of 250 records the last 200 are indexes 50 to 249, and the list runs backwards from 249.
    const std::vector<Value> listed = records::listed_records(tomatos);
    ASSERT_EQ(listed.size(), 200u);
    EXPECT_TRUE(listed.front().same_instance(tomatos[249]));
    EXPECT_TRUE(listed.back().same_instance(tomatos[50]));
    EXPECT_EQ(records::listed_records(Value::list({tomatos[0]})).size(), 1u);
    EXPECT_TRUE(records::listed_records(Value::list()).empty());
}

TEST(RecordList, ColumnWidthsFillTheDialogsOuterWidth) {
    // The first five columns are fixed and add up to 560, and the last takes the rest: 752 - 560 =
    // 192.
    EXPECT_EQ(records::list_dialog_widths(752), (std::array<int, 6>{120, 60, 60, 120, 200, 192}));
    // At 500 the rest would be -60, so the last column is held at 0.
    EXPECT_EQ(records::list_dialog_widths(500)[5], 0);
    EXPECT_TRUE(records::is_record_list_title("专注时间记录"));
    EXPECT_TRUE(records::is_record_list_title("专注时间记录 (2)"));
    EXPECT_FALSE(records::is_record_list_title("岚禾•时光 时间管理软件"));
}

}  // namespace
