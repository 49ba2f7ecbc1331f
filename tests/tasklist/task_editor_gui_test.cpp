// The editor's opener on the real main window: a row into the editor, the result back into
// tasks, the list, tasks.t and settings.t.
#include <wx/toplevel.h>

#include <filesystem>

#include "core/helpers.h"
#include "task_editor_gui_fixture.h"

using core::Value;

namespace {

// Each test fills the main window with start, opens a row through OnTaskList_DoubleClick, and
// passes a lambda that plays the user while the editor is modal. The lambda has to finish by
// pressing btnOK or closing the dialog, because EditorAnswer reports a return code still at 0 as a
// failure. Afterwards the tests compare the returned code, the live row found by uuid, the visible
// list and the files read back from disk. The add-button tests take the same path with a row that
// did not exist before. The time written into saved rows comes from the fixture's kNow, so stamps
// can be compared exactly.
class OpenerTest : public EditorTest {
protected:
    // The tasks of the edited row in tasks.t.
    Value saved(const std::string& uuid) const {
        const Value all = load_tasks();
        // Found by uuid because a save may re-sort the rows. A missing uuid is reported and
        // answered with an empty Value, since casting -1 to size_t would index far outside the
        // list.
        const long i = core::GetTaskNumByUUID(all, uuid);
        EXPECT_NE(i, -1) << uuid;
        return i == -1 ? Value() : all[static_cast<size_t>(i)];
    }

    int open(const std::string& name, std::function<void(D1_TaskDialog&)> act) {
        int result = 0;
        const long row = row_of(name);
        // wxTEST_DIALOG also fails when the expected dialog never appears, so a double click that
        // opens nothing cannot pass unnoticed.
        wxTEST_DIALOG(result = frame->OnTaskList_DoubleClick(row), EditorAnswer(std::move(act)));
        return result;
    }

    static bool an_editor_is_left() {
        // wxTopLevelWindows keeps hidden windows too, so an editor that was closed but never
        // destroyed is still found here.
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<D1_TaskDialog*>(w)) return true;
        return false;
    }

    // Whole seconds, the form in which the updated-time slot is compared.
    const int64_t now = static_cast<int64_t>(kNow);
};

TEST_F(OpenerTest, LoadsTheTaskIntoEveryControl) {
    start({{.name = "写周报",
            .status = "已完成",
            .importance = "5",
            .urgency = "4",
            .progress = "30",
            .note = "【】一\n【✔】二",
            .plan_start = "2024-05-01T13:30:00",
            .plan_end = "2024-05-20",
            .risk = "3",
            .pin = "2024,05,01,0,0,0",
            .category = "工作",
            .uuid = "u-a"}});
    // These slots are set on the live row after start, and have to be in place before open,
    // because the editor reads the row when it is opened.
    core::set_slot(task("u-a"), core::C_ACTUAL_END, Value("2024-05-09T18:00:00"));
    core::set_slot(task("u-a"), core::C_SPONSER, Value("老王"));
    core::set_slot(task("u-a"), core::C_AUTO_PROGRESS, Value(true));
    // editor_size(800) is 752 by 464, which is where the two numbers checked below come from.
    frame->window_width = 800;
    open("写周报", [&](D1_TaskDialog& d) {
        EXPECT_EQ(d.GetSize().y, 464);
        EXPECT_GE(d.GetSize().x, 752);  // widened to what its grid needs
        EXPECT_EQ(d.UUID, "u-a");
        EXPECT_EQ(value(d.task_txt), "写周报");
        EXPECT_EQ(value(d.sponser), "老王");
        EXPECT_EQ(value(d.progress_status), "已完成");
        EXPECT_EQ(d.importance->GetValue(), 5);
        EXPECT_EQ(d.urgency->GetValue(), 4);
        EXPECT_EQ(value(d.quadrant), "重要不紧急");
        EXPECT_EQ(value(d.risk), "中风险");
        // One open and one done marker in the log make 1 of 2, so 50 replaces the stored 30.
        EXPECT_EQ(d.progress_num->GetValue(), 50);  // recounted from the log before showing
        EXPECT_TRUE(d.auto_progress->GetValue());
        EXPECT_EQ(value(d.action_note), "【】一\n【✔】二");
        EXPECT_EQ(value(d.task_category), "工作");
        // The stored 13:30 is gone: the picker holds only the day.
        EXPECT_EQ(d.start->GetValue().FormatISOCombined('T'), "2024-05-01T00:00:00");
        // The stored plan end has no time part, so it does not parse and the picker stays without
        // a date.
        EXPECT_FALSE(d.end->GetValue().IsValid());
        EXPECT_TRUE(d.today_complete->GetValue());
        EXPECT_EQ(ui::utf8(d.label_show_pick_date->GetLabel()), "实际完成时间");
        // A finished task shows its actual end here. A task on hold would use the same row for the
        // day it resumes.
        EXPECT_EQ(d.show_pick_date->GetValue().FormatISODate(), "2024-05-09");
        // Loading is not editing: closing now asks nothing.
        EXPECT_FALSE(d.task_txt->IsModified());
        EXPECT_FALSE(d.action_note->IsModified());
        // EditorAnswer is the only dialog announced to wxTEST_DIALOG, so a confirmation question
        // at this point would fail the test as unexpected.
        close_box(d);
    });
}

TEST_F(OpenerTest, SavedEditsReachTheTaskTheListAndTheFile) {
    // Both rows start with the stamp 100, so that the checks can tell the edited row, which moves
    // to now, from the untouched one.
    start({{.name = "写周报", .risk = "7", .pin = "2024,05,01,0,0,0", .category = "工作", .uuid = "u-a", .updated = 100},
           {.name = "读论文", .category = "工作", .uuid = "u-b", .updated = 100}});
    const int result = open("写周报", [&](D1_TaskDialog& d) {
        // The line break inside the name is dropped on saving, which joins the two halves.
        type(d.task_txt, "改好的\n名字");
        // ChangeValue sends no event and leaves the box unmodified, so this also shows that saving
        // takes the control's content whatever its modified flag says.
        d.sponser->ChangeValue(ui::text("老李"));
        // The quadrant has no slot checked here. Choosing it sets both levels to 7, and those are
        // what the row stores.
        choose(d.quadrant, "重要且紧急");
        choose(d.risk, "低风险");
        d.task_category->ChangeValue(ui::text("新类别"));
        // The 17:20 is there to be lost: plan dates are saved at midnight.
        d.start->SetValue(wxDateTime(3, wxDateTime::May, 2024, 17, 20));
        d.action_note->ChangeValue(ui::text("进展"));
        press(d.btnOK);
    });
    EXPECT_EQ(result, wxID_OK);
    const Value& t = task("u-a");
    EXPECT_EQ(core::slot(t, core::C_TASK_NAME), Value("改好的名字"));
    EXPECT_EQ(core::slot(t, core::C_SPONSER), Value("老李"));
    EXPECT_EQ(core::slot(t, core::C_IMPORTANCE), Value("7"));
    EXPECT_EQ(core::slot(t, core::C_URGENCY), Value("7"));
    EXPECT_EQ(core::slot(t, core::C_RISK), Value("0"));
    EXPECT_EQ(core::slot(t, core::C_CATEGORY), Value("新类别"));
    EXPECT_EQ(core::slot(t, core::C_PLAN_START), Value("2024-05-03T00:00:00"));
    EXPECT_EQ(core::slot(t, core::C_PLAN_END), Value(""));
    EXPECT_EQ(core::slot(t, core::C_ACTION_NOTE), Value("进展"));
    EXPECT_EQ(core::slot(t, core::C_AUTO_PROGRESS), Value(false));  // no milestone in the log
    EXPECT_EQ(core::slot(t, core::C_MUST_TODAY), Value(core::str_today(std::nullopt, now)));  // pinned anew today
    EXPECT_EQ(core::slot(t, core::C_UPDATED_TIME), Value(now));
    EXPECT_EQ(core::slot(task("u-b"), core::C_UPDATED_TIME), Value(100));
    EXPECT_EQ(saved("u-a"), t);
    // Re-sorted and re-filtered: the typed category joined the filter.
    EXPECT_EQ(row_of("改好的名字"), 0);
    EXPECT_NE(frame->PanelFilter->FindString(ui::text("新类别"), true), wxNOT_FOUND);
    EXPECT_FALSE(an_editor_is_left());
}

TEST_F(OpenerTest, RemovingKeepsEveryOtherFieldAndDropsTheRow) {
    start({{.name = "写周报", .note = "旧日志", .uuid = "u-a", .updated = 100}, {.name = "读论文", .uuid = "u-b"}});
    // A deep copy, because task gives access to the live row, which the removal is about to
    // change.
    Value expected = task("u-a").deep_copy();
    const int result = open("写周报", [&](D1_TaskDialog& d) {
        type(d.task_txt, "改了也不算");
        type(d.action_note, "新日志");
        // The mouse press on btnDelete has to come before OK. It turns the same OK press into
        // wxID_REMOVE, and the two texts typed above are then discarded.
        mouse(d.btnDelete, wxEVT_LEFT_DOWN);
        press(d.btnOK);
    });
    EXPECT_EQ(result, wxID_REMOVE);
    // Only the status and the stamp may differ from the copy, and the row itself stays in tasks.t.
    core::set_slot(expected, core::C_TASK_STATUS, Value("删除"));
    core::set_slot(expected, core::C_UPDATED_TIME, Value(now));
    EXPECT_EQ(task("u-a"), expected);
    EXPECT_EQ(saved("u-a"), expected);
    EXPECT_EQ(column0(), std::vector<std::string>{"读论文"});
}

TEST_F(OpenerTest, CancellingChangesNothingButStillSavesTheFiles) {
    fs::create_directories(dir / "资料");
    start({{.name = "写周报", .uuid = "u-a", .updated = 100}});
    const Value before = task("u-a").deep_copy();
    // With the file gone, finding the row in it at the end proves that cancelling wrote it again.
    fs::remove(dir / "tasks.t");
    // A task that arrived behind the list's back shows only after a refill.
    frame->tasks.push_back(make_row({.name = "新来的"}));
    const int result = open("写周报", [&](D1_TaskDialog& d) {
        // A changed status does not raise the closing question, which looks only at the name and
        // the log, so close_box goes straight through.
        choose(d.progress_status, "已完成");
        // The folder is kept in the settings, not in the task, so it survives the cancel while the
        // status choice does not.
        d.SetFolder((dir / "资料").string());
        close_box(d);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(task("u-a"), before);
    // The row pushed above is still absent, so cancelling did not refill the list.
    EXPECT_EQ(column0(), std::vector<std::string>{"写周报"});
    EXPECT_EQ(saved("u-a"), before);
    EXPECT_EQ(tasklist::folder_of(load_settings(), "u-a"), (dir / "资料").string());
}

TEST_F(OpenerTest, TheEditReachesItsTaskAfterTheListWasReorderedOrReplaced) {
    // The importance puts "a" in the first row at opening. Swapping the two levels later moves it
    // to the second.
    start({{.name = "a", .importance = "9", .uuid = "u-a"}, {.name = "b", .importance = "1", .uuid = "u-b"}});
    open("a", [&](D1_TaskDialog& d) {
        // The refresh timer inside the modal editor: a re-sort puts "b" first, then a sync
        // replaces the whole list with copies.
        core::set_slot(task("u-b"), core::C_IMPORTANCE, Value("9"));
        core::set_slot(task("u-a"), core::C_IMPORTANCE, Value("1"));
        frame->SortRefresh();
        // A failed ASSERT returns from the lambda with the editor unanswered, so EditorAnswer
        // would report that as well.
        ASSERT_EQ(text(0, 0), "b");
        // After this neither the row number nor a reference taken at opening leads to the task.
        // Only its uuid still does.
        frame->tasks = frame->tasks.deep_copy();
        type(d.action_note, "给 a 的日志");
        press(d.btnOK);
    });
    EXPECT_EQ(core::slot(task("u-a"), core::C_ACTION_NOTE), Value("给 a 的日志"));
    EXPECT_EQ(core::slot(task("u-b"), core::C_ACTION_NOTE), Value(""));
    EXPECT_EQ(saved("u-a"), task("u-a"));
}

TEST_F(OpenerTest, ATaskGoneWhileTheEditorIsOpenIsNotWritten) {
    start({{.name = "a", .uuid = "u-a"}});
    const Value other = make_row({.name = "synced", .uuid = "u-s"});
    const int result = open("a", [&](D1_TaskDialog& d) {
        // The uuid being edited no longer exists in the list when OK is pressed.
        frame->tasks = Value::list({other.deep_copy()});  // a sync without the task
        type(d.task_txt, "改名");
        press(d.btnOK);
    });
    // The editor still answers OK. The edit is dropped, but the list is refilled and the file
    // written from the synced tasks.
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(frame->tasks.size(), 1u);
    EXPECT_EQ(frame->tasks[0], other);
    EXPECT_EQ(load_tasks(), frame->tasks);
    EXPECT_EQ(column0(), std::vector<std::string>{"synced"});
}

TEST_F(OpenerTest, APeriodClosingInsideTheEditorKeepsItsRecordAndTheEdit) {
    set("mute", Value(true));
    start({{.name = "写周报", .uuid = "u-a"}});
    double clock = kNow;
    // The lambda reads clock by reference, so each addition below moves the window's time without
    // waiting.
    frame->clock = [&] { return clock; };
    // Stopped so that this timer cannot fire while the test moves the clock and calls the
    // countdown handler itself.
    frame->TimerRefresh.Stop();
    // One minute of focus, which is why the first step below is 60 seconds.
    frame->PanelTxtcMinues->SetValue("1");
    wxCommandEvent click(wxEVT_BUTTON, frame->PanelBtnStart->GetId());
    frame->PanelBtnStart->GetEventHandler()->ProcessEvent(click);
    open("写周报", [&](D1_TaskDialog& d) {
        clock += 60;  // the focus ends
        frame->OnTimerCountDown();
        clock += 12;  // and the break after it: the period closes into a record
        frame->OnTimerCountDown();
        type(d.action_note, "专注之后的日志");
        press(d.btnOK);
    });
    EXPECT_TRUE(core::slot(frame->curr_tomato, core::C_T_START).is_none());
    ASSERT_EQ(frame->tomatos.size(), 1u);
    // 60 and not 72: the 12 seconds of break are not part of the recorded duration.
    EXPECT_EQ(core::slot(frame->tomatos[0], core::C_T_DURATION), Value(60));
    EXPECT_EQ(core::slot(task("u-a"), core::C_ACTION_NOTE), Value("专注之后的日志"));
    EXPECT_EQ(saved("u-a"), task("u-a"));
}

TEST_F(OpenerTest, AFailedSaveIsToldAndTheEditStaysInMemory) {
    start({{.name = "a", .uuid = "u-a"}});
    fs::remove(dir / "tasks.t");
    fs::create_directories(dir / "tasks.t" / "in-the-way");  // fails the save, even for root
    ShownMessage failure;
    const long row = row_of("a");
    // The expectations are met in order: first the editor, then the error message that the failed
    // save raises once the editor has been answered.
    wxTEST_DIALOG(frame->OnTaskList_DoubleClick(row), EditorAnswer([&](D1_TaskDialog& d) {
                      type(d.task_txt, "改名");
                      press(d.btnOK);
                  }),
                  ExpectMessage(wxID_OK, &failure));
    EXPECT_EQ(failure.caption, "保存失败");
    EXPECT_TRUE(failure.style & wxICON_ERROR);
    // The edit is not rolled back when the write fails, so the live row already has the new name.
    EXPECT_EQ(core::slot(task("u-a"), core::C_TASK_NAME), Value("改名"));
    EXPECT_TRUE(fs::is_directory(dir / "tasks.t"));
}

TEST_F(OpenerTest, TheNoteBoxShowsTheEditedLogAfterwards) {
    set("show_task_preview_area", Value(true));
    start({{.name = "a", .note = "旧日志", .uuid = "u-a"}, {.name = "b", .note = "b 的日志", .uuid = "u-b"}});
    select(row_of("a"));
    // This uuid ties the note box to a task, and a saved edit refreshes the box only when it
    // belongs to that task.
    ASSERT_EQ(frame->uuid_of_window_note, "u-a");
    open("a", [&](D1_TaskDialog& d) {
        type(d.action_note, "新日志");
        press(d.btnOK);
    });
    EXPECT_EQ(ui::utf8(frame->PanelTxtTodayNote->GetValue()), "新日志");
    // Editing another task leaves the note box alone.
    open("b", [&](D1_TaskDialog& d) {
        type(d.action_note, "b 的新日志");
        press(d.btnOK);
    });
    EXPECT_EQ(ui::utf8(frame->PanelTxtTodayNote->GetValue()), "新日志");
}

TEST_F(OpenerTest, TheNoteBoxFollowsWhateverTheSettingSaysAfterTheStart) {
    set("show_task_preview_area", Value(true));
    start({{.name = "a", .note = "a 的日志", .uuid = "u-a"}, {.name = "b", .note = "b 的日志", .uuid = "u-b"}});
    ASSERT_TRUE(frame->has_note_area());
    // Switched off in the settings: the box stays until the next start, and keeps working.
    frame->settings.as_dict().set("show_task_preview_area", Value(false));
    // Selecting still fills the box although the setting now says false, so what counts is whether
    // the box was built at the start.
    select(row_of("b"));
    EXPECT_EQ(frame->uuid_of_window_note, "u-b");
    EXPECT_EQ(ui::utf8(frame->PanelTxtTodayNote->GetValue()), "b 的日志");
    open("b", [&](D1_TaskDialog& d) {
        type(d.action_note, "b 改过的日志");
        press(d.btnOK);
    });
    EXPECT_EQ(ui::utf8(frame->PanelTxtTodayNote->GetValue()), "b 改过的日志");
}

TEST_F(OpenerTest, TheAddButtonSavesANewTaskThroughTheEditor) {
    set("filter_name", Value("工作"));
    start({{.name = "a", .category = "工作"}});
    wxCommandEvent click(wxEVT_BUTTON);
    // The new row takes its category from the active filter, and its quadrant from the levels a
    // new task starts with.
    wxTEST_DIALOG(frame->OnButtonAddIdea(click), EditorAnswer([&](D1_TaskDialog& d) {
                      EXPECT_EQ(value(d.task_txt), "新任务");
                      EXPECT_EQ(value(d.task_category), "工作");
                      EXPECT_EQ(value(d.quadrant), "重要不紧急");
                      EXPECT_FALSE(d.today_complete->GetValue());
                      type(d.task_txt, "刚加的");
                      d.task_category->ChangeValue(ui::text("新类别"));
                      press(d.btnOK);
                  }));
    ASSERT_EQ(frame->tasks.size(), 2u);
    // The filter moved to the typed category, so "a" is filtered out of the view while both rows
    // remain in tasks and in the file.
    EXPECT_EQ(column0(), std::vector<std::string>{"刚加的"});
    EXPECT_EQ(ui::utf8(frame->filter_value()), "新类别");
    const Value all = load_tasks();
    ASSERT_EQ(all.size(), 2u);
}

TEST_F(OpenerTest, ACancelledNewTaskIsMarkedDeleted) {
    start({{.name = "a"}});
    wxCommandEvent click(wxEVT_BUTTON);
    wxTEST_DIALOG(frame->OnButtonAddIdea(click), EditorAnswer([&](D1_TaskDialog& d) { close_box(d); }));
    // Cancelling does not take the new row out again. It stays in tasks with the deleted status,
    // and the list hides it.
    ASSERT_EQ(frame->tasks.size(), 2u);
    // Picked by name, so the test does not depend on which end of the list new rows are added to.
    const Value& added = name_of(frame->tasks[0]) == "新任务" ? frame->tasks[0] : frame->tasks[1];
    EXPECT_EQ(core::slot(added, core::C_TASK_STATUS), Value("删除"));
    EXPECT_EQ(column0(), std::vector<std::string>{"a"});
    EXPECT_FALSE(an_editor_is_left());
}

}  // namespace
