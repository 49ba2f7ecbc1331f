// The task editor dialog on its own, driven through its controls' events: first state, field
// rules, how it ends, and the task folder.
#include <wx/dirdlg.h>
#include <wx/gbsizer.h>

#include <filesystem>

#include "app/loop.h"
#include "task_editor_gui_fixture.h"

using core::Value;

namespace {

// The dialog is built for a task but not yet filled from it, which is the opener's work. The
// values here are therefore the defaults set while building.
TEST_F(EditorTest, ABuiltEditorStartsEmptyWithItsFixedChoices) {
    start({{.name = "a", .category = "工作"}, {.name = "b", .category = "学习"}});
    auto d = editor("a");
    EXPECT_EQ(ui::utf8(d->GetTitle()), "任务");
    // The size given, widened to what the grid needs.
    EXPECT_EQ(d->GetSize().y, 464);
    // The width is a lower bound because the grid's minimum depends on the fonts in use; the
    // height is fixed.
    EXPECT_GE(d->GetSize().x, 752);
    // Compared with the client area, because the sizer's minimum does not include the window
    // frame.
    EXPECT_GE(d->GetClientSize().x, d->GetSizer()->GetMinSize().x);
    EXPECT_FALSE(d->GetWindowStyle() & wxRESIZE_BORDER);
    EXPECT_TRUE(d->GetWindowStyle() & wxCLOSE_BOX);
    EXPECT_EQ(d->GetFont(), frame->GetFont());
    EXPECT_EQ(d->UUID, "a");

    auto entries = [](const wxComboBox* box) {
        std::vector<std::string> out;
        for (unsigned i = 0; i < box->GetCount(); ++i) out.push_back(ui::utf8(box->GetString(i)));
        return out;
    };
    EXPECT_EQ(entries(d->quadrant), (std::vector<std::string>{"重要且紧急", "重要不紧急", "紧急不重要", "不重要不急"}));
    EXPECT_EQ(entries(d->risk), (std::vector<std::string>{"低风险", "中风险", "高风险"}));
    EXPECT_EQ(entries(d->progress_status), (std::vector<std::string>{"删除", "已取消", "待处理", "暂搁置", "已完成"}));
    EXPECT_EQ(entries(d->task_category), (std::vector<std::string>{"学习", "工作"}));  // the frame's categories
    for (const wxComboBox* box : {d->quadrant, d->risk, d->progress_status}) EXPECT_TRUE(box->HasFlag(wxCB_READONLY));
    // The category box accepts typing, so that a new category can be entered; the three boxes
    // above hold fixed choices.
    EXPECT_FALSE(d->task_category->HasFlag(wxCB_READONLY));

    EXPECT_EQ(value(d->progress_status), "待处理");
    // Nothing is preselected, so a quadrant or a risk that was not set does not look like a
    // choice.
    EXPECT_EQ(d->quadrant->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(d->risk->GetSelection(), wxNOT_FOUND);
    for (const wxSpinCtrl* s : {d->importance, d->urgency}) {
        EXPECT_EQ(s->GetMin(), 0);
        EXPECT_EQ(s->GetMax(), 9);
    }
    EXPECT_EQ(d->progress_num->GetMax(), 100);
    EXPECT_TRUE(d->today_complete->GetValue());
    EXPECT_TRUE(d->auto_progress->GetValue());
    // An invalid date is how the picker reports that no date is set.
    for (const wxDatePickerCtrl* p : {d->start, d->end, d->show_pick_date}) EXPECT_FALSE(p->GetValue().IsValid());
    // The time is enabled here although no date is set. It is switched off later, when a status is
    // chosen or the date changes.
    EXPECT_TRUE(d->show_pick_time->IsEnabled());
    EXPECT_EQ(ui::utf8(d->label_show_pick_date->GetLabel()), "完成时间");
    EXPECT_EQ(d->act_end_date, Value(""));
    EXPECT_EQ(d->pending_to_date, Value(""));
    EXPECT_EQ(ui::utf8(d->btnOK->GetLabel()), "保存");
    EXPECT_EQ(ui::utf8(d->button_open_item->GetLabel()), "【】");
    EXPECT_EQ(ui::utf8(d->button_done->GetLabel()), "✔");

    EXPECT_TRUE(d->btnDelete->GetFont().GetUnderlined());
    EXPECT_LT(d->btnDelete->GetFont().GetFractionalPointSize(), d->GetFont().GetFractionalPointSize());
    EXPECT_TRUE(d->btnFolder->GetFont().GetUnderlined());
    EXPECT_EQ(d->btnFolder->GetFont().GetFractionalPointSize(), d->GetFont().GetFractionalPointSize());
    // No cancel button: Esc must not be turned into a click on another one.
    EXPECT_EQ(d->GetEscapeId(), wxID_NONE);
}

TEST_F(EditorTest, TooltipsNameTheirRules) {
    start({{.name = "a"}});
    auto d = editor("a");
    auto tip = [](const wxWindow* w) { return ui::utf8(w->GetToolTipText()); };
    EXPECT_EQ(tip(d->quadrant), "让自己变得更高效：不重要的尽量授权他人做");
    EXPECT_EQ(tip(d->risk), "任何可能影响该任务完美成功，包括影响\"按时按质按量\"完成的总体风险水平评估，甚至自己放弃的可能性");
    EXPECT_EQ(tip(d->button_open_item), "用【】标记一个待完成的里程碑");
    EXPECT_EQ(tip(d->button_done), "用【✔】标记里程碑已完成");
    EXPECT_EQ(tip(d->task_category), "可以键入新任务类别");
    EXPECT_EQ(tip(d->auto_progress), "根据里程碑的状态（【】，【✔】）自动计算任务进度");
    EXPECT_EQ(tip(d->btnFolder), "右键点击设置资料库路径（注意，资料库不会被云同步）");
    EXPECT_EQ(tip(d->task_txt), "");
}

TEST_F(EditorTest, TheGridGivesSpareHeightToTheLogOnly) {
    start({{.name = "a"}});
    auto d = editor("a");
    // The cast gives null for another kind of sizer, and the assertion below then ends the test
    // before the pointer is used.
    auto* grid = dynamic_cast<wxGridBagSizer*>(d->GetSizer());
    ASSERT_NE(grid, nullptr);
    struct Cell {
        wxWindow* w;
        wxGBPosition pos;
        wxGBSpan span;
    };
    // Positions are row then column, and spans are rows then columns. The log starts in row 2 and
    // covers two rows across the full six columns.
    const Cell cells[] = {{d->task_txt, {0, 0}, {1, 6}},      {d->action_note, {2, 0}, {2, 6}},
                          {d->task_category, {4, 1}, {1, 1}}, {d->start, {5, 1}, {1, 1}},
                          {d->end, {5, 3}, {1, 1}},           {d->risk, {6, 1}, {1, 1}},
                          {d->btnFolder, {6, 4}, {1, 1}},     {d->btnOK, {6, 5}, {1, 1}}};
    for (const Cell& c : cells) {
        EXPECT_EQ(grid->GetItemPosition(c.w), c.pos) << ui::utf8(c.w->GetName());
        EXPECT_EQ(grid->GetItemSpan(c.w), c.span) << ui::utf8(c.w->GetName());
    }
    for (int col = 0; col < 6; ++col) EXPECT_TRUE(grid->IsColGrowable(col)) << col;
    // Rows 2 and 3 are the ones the log covers. If another row could grow, the log would lose part
    // of the added height.
    for (int row = 0; row < 7; ++row) EXPECT_EQ(grid->IsRowGrowable(row), row == 2 || row == 3) << row;
}

// The boxes influence each other in both directions. A quadrant writes typical levels, 7 for high
// and 2 for low; a level of 5 or more counts as high when the quadrant is worked out from the
// spins.
TEST_F(EditorTest, AChosenQuadrantSetsTheLevelsAndTheLevelsMoveTheQuadrant) {
    start({{.name = "a"}});
    auto d = editor("a");
    choose(d->quadrant, "重要不紧急");
    EXPECT_EQ(d->importance->GetValue(), 7);
    EXPECT_EQ(d->urgency->GetValue(), 2);
    EXPECT_EQ(value(d->quadrant), "重要不紧急");
    choose(d->quadrant, "紧急不重要");
    EXPECT_EQ(d->importance->GetValue(), 2);
    EXPECT_EQ(d->urgency->GetValue(), 7);

    // Urgency is still 7 from the quadrant chosen before, so raising importance from 2 to 5 makes
    // both high. Urgency 4 on the next change is just below the boundary.
    spin(d->importance, 5);
    EXPECT_EQ(value(d->quadrant), "重要且紧急");
    spin(d->urgency, 4);
    EXPECT_EQ(value(d->quadrant), "重要不紧急");
    // The spins kept what the user chose: setting the box did not set them back to 7 and 2.
    EXPECT_EQ(d->importance->GetValue(), 5);
    EXPECT_EQ(d->urgency->GetValue(), 4);
}

TEST_F(EditorTest, MilestoneButtonsWriteAtTheCaretAndRecountAtOnce) {
    start({{.name = "a"}});
    auto d = editor("a");
    // ChangeValue sends no text event, so nothing has been counted yet and the result below comes
    // from the button press.
    d->action_note->ChangeValue(ui::text("计划【】"));
    d->action_note->SetInsertionPoint(3);  // between the brackets
    press(d->button_done);
    EXPECT_EQ(value(d->action_note), "计划【✔】");
    // Progress is the share of finished markers: one of one is 100, and after the open marker is
    // added one of two is 50.
    EXPECT_EQ(d->progress_num->GetValue(), 100);

    d->action_note->SetInsertionPointEnd();
    press(d->button_open_item);
    EXPECT_EQ(value(d->action_note), "计划【✔】【】");
    EXPECT_EQ(d->progress_num->GetValue(), 50);

    // Unticked, the progress stays where the user put it; a "✔" outside brackets is no marker.
    tick(d->auto_progress, false);
    d->progress_num->SetValue(90);
    d->action_note->SetInsertionPointEnd();
    press(d->button_done);
    EXPECT_EQ(value(d->action_note), "计划【✔】【】✔");
    EXPECT_EQ(d->progress_num->GetValue(), 90);
    // The log still holds markers, so the box stays available even though the user has unticked
    // it.
    EXPECT_TRUE(d->auto_progress->IsEnabled());
    // Ticking the box recounts at once and replaces the 90 entered by hand with one of two, 50.
    tick(d->auto_progress, true);
    EXPECT_EQ(d->progress_num->GetValue(), 50);
}

TEST_F(EditorTest, ALogWithoutMilestonesTurnsAutomaticProgressOff) {
    start({{.name = "a"}});
    auto d = editor("a");
    // Brackets with a space between them are not a marker, so this log counts as having none.
    d->action_note->ChangeValue(ui::text("只是日志 【 】"));
    d->progress_num->SetValue(40);
    // Called directly, this runs the calculation. Without markers there is nothing to divide by,
    // so the box is unticked and disabled and the number entered stays.
    d->AutoFocus();
    EXPECT_FALSE(d->auto_progress->IsEnabled());
    EXPECT_FALSE(d->auto_progress->GetValue());
    EXPECT_EQ(d->progress_num->GetValue(), 40);
    // Typing a marker by hand counts from the next calculation on.
    d->action_note->ChangeValue(ui::text("【✔】"));
    EXPECT_FALSE(d->auto_progress->IsEnabled());
    press(d->button_open_item);
    // The press recalculates and finds markers, which enables the box again. It stays unticked, so
    // automatic counting resumes only when the user asks for it.
    EXPECT_TRUE(d->auto_progress->IsEnabled());
    EXPECT_FALSE(d->auto_progress->GetValue());
}

TEST_F(EditorTest, TheFocusedLogTakesTypingAndMilestonesAtItsEnd) {
    start({{.name = "写周报"}});
    auto d = editor("写周报");
    d->task_txt->ChangeValue(ui::text("写周报"));
    d->action_note->ChangeValue(ui::text("第一周【✔】\n第二周【✔】\n第三周"));
    d->AutoFocus();
    // Setting the text alone does not promise a caret at the end. AutoFocus has to move it there,
    // or the button would insert its marker in the middle of the log.
    EXPECT_EQ(d->action_note->GetInsertionPoint(), d->action_note->GetLastPosition());
    press(d->button_open_item);
    EXPECT_EQ(value(d->action_note), "第一周【✔】\n第二周【✔】\n第三周【】");
}

TEST_F(EditorTest, TheDelayedFocusRunsOnceTheEditorIsUp) {
    start({{.name = "a"}});
    auto d = editor("a");
    // The text is set before the event loop runs, so the waiting call finds one finished marker of
    // two and writes 50.
    d->action_note->ChangeValue(ui::text("【✔】【】"));
    // Nothing else recounts here: only the call the constructor scheduled can.
    run_loop_until([&] { return d->progress_num->GetValue() == 50; });
    EXPECT_TRUE(d->auto_progress->IsEnabled());
}

struct DateRowCase {
    std::string status;
    Value actual_end, pending_to;
    std::string label;  // empty: the row is hidden
    std::string shown;  // the picked moment, empty for no date

    // GoogleTest finds this by argument lookup and uses it to describe a failing case; without it
    // the parameter would be printed as raw bytes.
    friend void PrintTo(const DateRowCase& c, std::ostream* os) {
        *os << c.status << " " << c.actual_end.debug_string() << " " << c.pending_to.debug_string();
    }
};

class DateRowTest : public EditorTest, public testing::WithParamInterface<DateRowCase> {};

TEST_P(DateRowTest, FollowsTheStatus) {
    const DateRowCase& c = GetParam();
    start({{.name = "a"}});
    auto d = editor("a");
    // The stored moments must be in place before the status is chosen, because that choice fills
    // the date row from them.
    d->act_end_date = c.actual_end;
    d->pending_to_date = c.pending_to;
    choose(d->progress_status, c.status);
    const bool shown = !c.label.empty();
    EXPECT_EQ(d->label_show_pick_date->IsShown(), shown);
    EXPECT_EQ(d->show_pick_date->IsShown(), shown);
    EXPECT_EQ(d->show_pick_time->IsShown(), shown);
    // For a hidden row the label and the pickers hold nothing the user can see, so they are not
    // compared.
    if (!shown) return;
    EXPECT_EQ(ui::utf8(d->label_show_pick_date->GetLabel()), c.label);
    EXPECT_EQ(d->show_pick_date->GetValue().IsValid(), !c.shown.empty());
    // A time without a date has no meaning, so the time picker follows the date picker.
    EXPECT_EQ(d->show_pick_time->IsEnabled(), !c.shown.empty());
    if (!c.shown.empty()) {
        // Putting the date and the time together again must give the stored text, which checks
        // both pickers in one comparison.
        EXPECT_EQ(tasklist::compose_moment(d->show_pick_date->GetValue(), d->show_pick_time->GetValue()), c.shown);
    }
}

// Done reads the actual end and on hold reads the resume moment; a value in the other field is
// ignored, as the second case shows. Null and a text that is no date both leave the row visible
// without a date. The other three statuses hide the row even when an end is stored.
INSTANTIATE_TEST_SUITE_P(
    Statuses, DateRowTest,
    testing::Values(DateRowCase{"已完成", Value("2024-05-01T08:30:15"), Value(""), "实际完成时间", "2024-05-01T08:30:15"},
                    DateRowCase{"暂搁置", Value("2024-05-01T08:30:15"), Value(""), "暂时搁置到", ""},
                    DateRowCase{"暂搁置", Value(""), Value("2024-06-02T07:00:00"), "暂时搁置到", "2024-06-02T07:00:00"},
                    DateRowCase{"已完成", Value(), Value(), "实际完成时间", ""},
                    DateRowCase{"已完成", Value("下周"), Value(), "实际完成时间", ""},
                    DateRowCase{"待处理", Value("2024-05-01T08:30:15"), Value(""), "", ""},
                    DateRowCase{"已取消", Value("2024-05-01T08:30:15"), Value(""), "", ""},
                    DateRowCase{"删除", Value("2024-05-01T08:30:15"), Value(""), "", ""}));

TEST_F(EditorTest, SwitchingTheStatusDropsAPickedDate) {
    start({{.name = "a"}});
    auto d = editor("a");
    d->act_end_date = Value("2024-05-01T08:30:15");
    choose(d->progress_status, "已完成");
    // This date exists in the picker alone. Choosing on hold refills the row from the resume
    // moment, which is not set, and going back to done loads the stored 1 May, so the 9 May is
    // gone.
    d->show_pick_date->SetValue(wxDateTime(9, wxDateTime::May, 2024));
    choose(d->progress_status, "暂搁置");
    EXPECT_FALSE(d->show_pick_date->GetValue().IsValid());
    choose(d->progress_status, "已完成");
    EXPECT_EQ(d->show_pick_date->GetValue().FormatISODate(), "2024-05-01");
}

TEST_F(EditorTest, ClearingTheDateDisablesTheTime) {
    start({{.name = "a"}});
    auto d = editor("a");
    auto change_date = [&](const wxDateTime& date) {
        d->show_pick_date->SetValue(date);
        // Setting the picker from code sends no event, so the one a user's choice would cause is
        // built by hand and passed to the dialog's handler.
        wxDateEvent e(d->show_pick_date, date, wxEVT_DATE_CHANGED);
        d->show_pick_date->GetEventHandler()->ProcessEvent(e);
    };
    change_date(wxInvalidDateTime);
    EXPECT_FALSE(d->show_pick_time->IsEnabled());
    change_date(wxDateTime(9, wxDateTime::May, 2024));
    EXPECT_TRUE(d->show_pick_time->IsEnabled());
}

TEST_F(EditorTest, TheDeleteLinkSelectsDeletedAndLeavesTheEditorOpen) {
    start({{.name = "a"}});
    auto d = editor("a");
    d->act_end_date = Value("2024-05-01T08:30:15");
    choose(d->progress_status, "已完成");
    // A right click on the delete link has no effect; the left click below is the one that counts.
    mouse(d->btnDelete, wxEVT_RIGHT_DOWN);
    EXPECT_EQ(value(d->progress_status), "已完成");
    // The link acts as if the deleted status had been chosen, and so the date row disappears too.
    mouse(d->btnDelete, wxEVT_LEFT_DOWN);
    EXPECT_EQ(value(d->progress_status), "删除");
    EXPECT_FALSE(d->show_pick_date->IsShown());
    // A return code of 0 means that the dialog has not ended. The task is removed when the user
    // saves, which leaves room to choose another status first.
    EXPECT_EQ(d->GetReturnCode(), 0);
}

// ---- Saving and closing

TEST_F(EditorTest, SavingADoneTaskComposesTheCompletionMomentAndRecounts) {
    start({{.name = "a"}});
    auto d = editor("a");
    d->pending_to_date = Value("2024-06-02T07:00:00");
    choose(d->progress_status, "已完成");
    d->show_pick_date->SetValue(wxDateTime(2, wxDateTime::May, 2024));
    // The time picker contributes its clock time alone: 9:10:11 is joined to 2 May 2024, and the 1
    // January 2000 is dropped.
    d->show_pick_time->SetValue(wxDateTime(1, wxDateTime::Jan, 2000, 9, 10, 11));
    d->action_note->ChangeValue(ui::text("【】一【✔】二"));
    d->progress_num->SetValue(90);
    press(d->btnOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_EQ(d->act_end_date, Value("2024-05-02T09:10:11"));
    // Saving as done writes the actual end and leaves the resume moment as it was.
    EXPECT_EQ(d->pending_to_date, Value("2024-06-02T07:00:00"));
    // Saving counts once more, so one finished marker of two replaces the 90 entered above. This
    // catches markers typed by hand, which do not trigger a count themselves.
    EXPECT_EQ(d->progress_num->GetValue(), 50);
}

TEST_F(EditorTest, SavingOnHoldWithoutADateClearsTheResumeMoment) {
    start({{.name = "a"}});
    auto d = editor("a");
    d->act_end_date = Value("2024-05-01T08:30:15");
    d->pending_to_date = Value("2024-06-02T07:00:00");
    choose(d->progress_status, "暂搁置");
    // A row without a date is a real answer when saving: it clears the resume moment instead of
    // keeping the old one. The actual end belongs to another status and stays.
    d->show_pick_date->SetValue(wxInvalidDateTime);
    press(d->btnOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    EXPECT_EQ(d->pending_to_date, Value(""));
    EXPECT_EQ(d->act_end_date, Value("2024-05-01T08:30:15"));
}

TEST_F(EditorTest, SavingAToDoTaskKeepsBothMoments) {
    start({{.name = "a"}});
    auto d = editor("a");
    d->act_end_date = Value("2024-05-01T08:30:15");
    choose(d->progress_status, "待处理");
    press(d->btnOK);
    EXPECT_EQ(d->GetReturnCode(), wxID_OK);
    // The date row is hidden for this status, so there is no picked date to store and the earlier
    // end must not be overwritten.
    EXPECT_EQ(d->act_end_date, Value("2024-05-01T08:30:15"));
}

TEST_F(EditorTest, SavingADeletedTaskRemovesItWithoutRecounting) {
    start({{.name = "a"}});
    auto d = editor("a");
    d->action_note->ChangeValue(ui::text("【】【✔】"));
    d->progress_num->SetValue(90);
    // The name is edited on purpose. Saving ends the dialog without the question about unsaved
    // changes, which belongs to closing.
    type(d->task_txt, "改过");
    mouse(d->btnDelete, wxEVT_LEFT_DOWN);
    press(d->btnOK);
    // This separate code lets the opener tell a removal from an ordinary save, which returns
    // wxID_OK.
    EXPECT_EQ(d->GetReturnCode(), wxID_REMOVE);
    // The markers would give 50, so an unchanged 90 shows that the count was skipped.
    EXPECT_EQ(d->progress_num->GetValue(), 90);
    EXPECT_EQ(d->act_end_date, Value(""));
}

TEST_F(EditorTest, ClosingUneditedOrWithOtherFieldsChangedAsksNothing) {
    start({{.name = "a"}});
    auto d = editor("a");
    // Loading with ChangeValue does not count as an edit, unlike the typing done by type(). Text
    // loaded by an opener that used an event-sending call would look edited and raise the
    // question.
    d->task_txt->ChangeValue(ui::text("载入的名字"));  // as the opener loads it
    choose(d->progress_status, "已完成");
    // Status and levels are changed but not guarded; the question on closing is tied to the name
    // and the log.
    spin(d->importance, 9);
    close_box(*d);  // the guard fails the test on any message box
    EXPECT_EQ(d->GetReturnCode(), wxID_CANCEL);
}

// One way of closing an edited dialog: which texts were edited, the button pressed in answer, and
// the question expected.
struct CloseCase {
    bool name, note;
    int answer;
    std::string question;

    friend void PrintTo(const CloseCase& c, std::ostream* os) {
        *os << (c.name ? "name " : "") << (c.note ? "note " : "") << (c.answer == wxID_YES ? "yes" : "no");
    }
};

class CloseQuestionTest : public EditorTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuestionTest, AsksAboutTheEditedPart) {
    const CloseCase& c = GetParam();
    start({{.name = "a"}});
    auto d = editor("a");
    if (c.name) type(d->task_txt, "新名字");
    if (c.note) type(d->action_note, "新日志");
    ShownMessage shown;
    // The macro performs the action and answers the message box that comes up, copying its text
    // and style into shown. The test also fails if no box appears.
    wxTEST_DIALOG(close_box(*d), ExpectMessage(c.answer, &shown));
    EXPECT_EQ(shown.message, c.question);
    EXPECT_EQ(shown.caption, "退出");
    EXPECT_TRUE(shown.style & wxYES_NO);
    EXPECT_TRUE(shown.style & wxICON_WARNING);
    if (c.answer == wxID_YES) {
        EXPECT_EQ(d->GetReturnCode(), wxID_CANCEL);
    } else {
        EXPECT_EQ(d->GetReturnCode(), 0);  // still open, the edits in place
        // The name field is empty unless this case typed into it, because the dialog was not
        // filled from the task.
        EXPECT_EQ(value(d->task_txt), c.name ? "新名字" : "");
    }
}

// When both texts are edited there is a single question, and it speaks of the log, not the name.
INSTANTIATE_TEST_SUITE_P(
    Edits, CloseQuestionTest,
    testing::Values(CloseCase{true, false, wxID_YES, "任务名称已经修改，您确定不保存退出吗？"},
                    CloseCase{true, false, wxID_NO, "任务名称已经修改，您确定不保存退出吗？"},
                    CloseCase{false, true, wxID_YES, "行动注解、日志已经修改，您确定不保存退出吗？"},
                    CloseCase{true, true, wxID_NO, "行动注解、日志已经修改，您确定不保存退出吗？"}));

TEST_F(EditorTest, EscapeClosesThroughTheSameQuestion) {
    start({{.name = "a"}});
    auto d = editor("a");
    type(d->action_note, "新日志");
    // The key is delivered as the hook event that the dialog sees before its controls do, so it
    // does not matter which of them has the focus.
    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    esc.SetEventObject(d.get());
    ShownMessage shown;
    wxTEST_DIALOG(d->GetEventHandler()->ProcessEvent(esc), ExpectMessage(wxID_YES, &shown));
    EXPECT_EQ(shown.message, "行动注解、日志已经修改，您确定不保存退出吗？");
    // Answering yes gives the same code as the close box, so the opener has one way of leaving
    // without saving to handle.
    EXPECT_EQ(d->GetReturnCode(), wxID_CANCEL);
}

// ---- The task folder

class FolderTest : public EditorTest {
protected:
    void SetUp() override {
        // The base has to be set up first, as the folder is created below its directory.
        EditorTest::SetUp();
        folder = dir / "资料";
        fs::create_directories(folder);
    }

    void start_with_folder(const fs::path& path) {
        set("local_folders", Value::dict({{"u-a", Value(path.string())}}));
        // The uuid must equal the key used in the settings above; that is how the folder is found
        // for the task.
        start({{.name = "a", .uuid = "u-a"}});
    }

    std::string label(const D1_TaskDialog& d) const { return ui::utf8(d.btnFolder->GetLabel()); }

    fs::path folder;
};

TEST_F(FolderTest, AnExistingFolderOpensWithTheDesktop) {
    start_with_folder(folder);
    auto d = editor("u-a");
    EXPECT_EQ(label(*d), "打开资料库");
    mouse(d->btnFolder, wxEVT_LEFT_DOWN);
    // Comparing the whole vector shows that there was one launch, with the full path.
    EXPECT_EQ(opened, std::vector<std::string>{folder.string()});
}

TEST_F(FolderTest, ARemovedFolderAsksForARightClick) {
    start_with_folder(folder);
    // Removed before the editor is built, so the label is already the one asking for a right
    // click.
    fs::remove(folder);
    auto d = editor("u-a");
    EXPECT_EQ(label(*d), "右键设置资料库");
    ShownMessage shown;
    wxTEST_DIALOG(mouse(d->btnFolder, wxEVT_LEFT_DOWN), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "请右键点击设置资料库路径（注意，资料库不会被云同步）");
    EXPECT_EQ(shown.caption, "请右键点击设置资料库路径");
    EXPECT_TRUE(opened.empty());
    // The stale entry stays.
    EXPECT_EQ(tasklist::folder_of(frame->settings, "u-a"), folder.string());
}

TEST_F(FolderTest, AFolderRemovedWhileTheEditorIsOpenKeepsTheLabel) {
    start_with_folder(folder);
    auto d = editor("u-a");
    // The label is set when the editor is built and is not refreshed here. The folder is looked up
    // again at the click, and that second check keeps a missing path from reaching the launcher.
    fs::remove(folder);
    EXPECT_EQ(label(*d), "打开资料库");
    // The null pointer means that the text of the box is not recorded; it is enough that one
    // appears and is answered.
    wxTEST_DIALOG(mouse(d->btnFolder, wxEVT_LEFT_DOWN), ExpectMessage(wxID_OK, nullptr));
    EXPECT_TRUE(opened.empty());
}

TEST_F(FolderTest, AChosenFolderIsStoredInTheLiveSettings) {
    start({{.name = "a", .uuid = "u-a"}});
    auto d = editor("u-a");
    EXPECT_EQ(label(*d), "右键设置资料库");
    // Called directly, without the chooser. It stores the path under the task's uuid in the
    // frame's own settings and renews the label, so the click below works without reopening the
    // editor.
    d->SetFolder(folder.string());
    EXPECT_EQ(label(*d), "打开资料库");
    EXPECT_EQ(tasklist::folder_of(frame->settings, "u-a"), folder.string());
    mouse(d->btnFolder, wxEVT_LEFT_DOWN);
    EXPECT_EQ(opened, std::vector<std::string>{folder.string()});
}

TEST_F(FolderTest, AChosenPathThatIsGoneIsRefused) {
    start_with_folder(folder);
    auto d = editor("u-a");
    ShownMessage shown;
    // The path is checked before anything is stored. After the error the earlier folder is still
    // in the settings.
    wxTEST_DIALOG(d->SetFolder((dir / "不存在").string()), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message, "路径不存在");
    EXPECT_EQ(shown.caption, "错误");
    EXPECT_TRUE(shown.style & wxICON_ERROR);
    EXPECT_EQ(tasklist::folder_of(frame->settings, "u-a"), folder.string());
}

// Records what the folder chooser was opened with and cancels it.
class CancelChooser : public wxExpectModalBase<wxDirDialog, CancelChooser> {
public:
    explicit CancelChooser(ShownMessage* shown) : shown_(shown) {}

protected:
    // Called in place of showing the chooser, and its result becomes the answer of the modal call.
    // The method is const, so the record is written through the pointer.
    int OnInvoked(wxDirDialog* dlg) const override {
        *shown_ = {ui::utf8(dlg->GetMessage()), "", dlg->GetWindowStyle()};
        return wxID_CANCEL;
    }

private:
    // Not owned: the record belongs to the test and must outlive the expectation.
    ShownMessage* shown_;
};

TEST_F(FolderTest, ARightClickOpensTheChooserAndACancelChangesNothing) {
    start({{.name = "a", .uuid = "u-a"}});
    auto d = editor("u-a");
    ShownMessage shown;
    wxTEST_DIALOG(mouse(d->btnFolder, wxEVT_RIGHT_DOWN), CancelChooser(&shown));
    EXPECT_EQ(shown.message, "请选择本任务的资料库路径（注意，资料库不会被云同步）");
    // This style restricts the chooser to existing directories, ahead of the check made in
    // SetFolder.
    EXPECT_TRUE(shown.style & wxDD_DIR_MUST_EXIST);
    EXPECT_EQ(label(*d), "右键设置资料库");
    // Cancelling stores no entry at all, and the label still asks for a right click.
    EXPECT_EQ(tasklist::folder_of(frame->settings, "u-a"), "");
}

}  // namespace
