// The export options dialog and the export command on the real main window: the enabling rule,
// Esc and the close box, the two deliveries, the failures, the ticks across a refill and the end
// of the session while a dialog is open.
#include <unistd.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include <functional>

#include "app/frame_fixture.h"
#include "app/loop.h"
#include "app/task_list_ctrl.h"
#include "core/files.h"
#include "platform/shell_open.h"
#include "report/export_dialog.h"
#include "xlsx_reader.h"

using core::Value;

namespace {

// Answers the export options dialog: `choose` sets its controls as the user would and returns
// the result.
class ExpectExport : public wxExpectModalBase<D6_ExportDialog, ExpectExport> {
public:
    // The callable is moved into the expectation, so a lambda passed as a temporary stays valid
    // until the dialog has been answered.
    explicit ExpectExport(std::function<int(D6_ExportDialog*)> choose) : choose_(std::move(choose)) {}

protected:
    // The returned id becomes the result of ShowModal and the dialog never appears. No user events
    // arrive either, so the callback must raise the ones the dialog's handlers depend on, as
    // click() does.
    int OnInvoked(D6_ExportDialog* dlg) const override { return choose_(dlg); }

private:
    std::function<int(D6_ExportDialog*)> choose_;
};

// Answers the save dialog with a path and records how it was set up.
struct SaveDialogSeen {
    // The order of these fields matters: OnInvoked fills the struct by position, with style last.
    std::string message, directory, wildcard, file;
    long style = 0;
};
class ExpectSaveAs : public wxExpectModalBase<wxFileDialog, ExpectSaveAs> {
public:
    // `seen` may be null when a test does not care about the setup. Otherwise it belongs to the
    // caller and must outlive the dialog command.
    ExpectSaveAs(std::string path, SaveDialogSeen* seen, int answer = wxID_OK)
        : path_(std::move(path)), seen_(seen), answer_(answer) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        // The setup is recorded before SetPath below, which would overwrite the folder and file
        // name the command had chosen.
        if (seen_)
            *seen_ = {ui::utf8(dlg->GetMessage()), ui::utf8(dlg->GetDirectory()), ui::utf8(dlg->GetWildcard()),
                      ui::utf8(dlg->GetFilename()), dlg->GetWindowStyle()};
        // On any other answer the path is left alone, so a cancelling test can pass an empty one.
        if (answer_ == wxID_OK) dlg->SetPath(ui::text(path_));
        return answer_;
    }

private:
    std::string path_;
    SaveDialogSeen* seen_;
    int answer_;
};

// Ticks or clears a check box as a click does: the new value, then its event.
void click(wxCheckBox* box, bool value) {
    // SetValue sends no event by itself, so without the event below the dialog's enabling rule
    // would not run. Setting the value first lets the handler read the new state from the box.
    box->SetValue(value);
    wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
    e.SetInt(value);
    e.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(e);
}

void press(wxButton* button) {
    // ProcessEvent runs the handlers before it returns, so a handler that ends the dialog has done
    // so by the end of this call.
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

void press_escape(wxWindow* w) {
    // The key is handed straight to the window's handlers, so neither keyboard focus nor a window
    // manager is needed.
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = WXK_ESCAPE;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

// Both sheets, delivered in the given way.
std::function<int(D6_ExportDialog*)> both_sheets(int mode) {
    // `mode` is captured by value because the returned function runs after both_sheets has
    // returned.
    return [mode](D6_ExportDialog* d) {
        click(d->include_tasks, true);
        click(d->include_focus_time, true);
        // Selection 0 is the direct opening and 1 is saving under a chosen name.
        d->open_mode->SetSelection(mode);
        return wxID_OK;
    };
}

class ExportTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // No outside program is started: the launcher only notes the path. It holds `this`, so
        // TearDown has to take it out again before the fixture is destroyed.
        platform::set_launcher([this](const wxString& path) {
            opened.push_back(ui::utf8(path));
            // Read at the time of the call, so a test can set launch_result to false after SetUp
            // and still get a failed launch.
            return launch_result;
        });
    }
    void TearDown() override {
        platform::set_launcher(nullptr);
        FrameTest::TearDown();
    }

    void start() {
        // Tests that need their own tasks assign `tasks` before calling start(); once the window
        // is built they change frame->tasks and refresh.
        write_files(Value::list());
        build();
        frame->SortRefresh();
    }

    void export_now() {
        // The handler is called directly and shows its dialogs modally, so this returns after the
        // last of them has been answered.
        wxCommandEvent click_event(wxEVT_BUTTON, frame->PanelBtnExport->GetId());
        frame->OnButtonExport(click_event);
    }

    std::vector<std::string> exported_names(const fs::path& file) const {
        const Xlsx x(read_bytes(file));
        const XlsxSheet& s = x.sheet("Tasks");
        std::vector<std::string> out;
        // Data begins in row 2 and column B holds the task name. A sheet whose last row is 1 gives
        // an empty list.
        for (int r = 2; r <= s.last_row; ++r) out.push_back(s.at("B" + std::to_string(r)).value);
        return out;
    }

    fs::path report() const { return dir / "report.xlsx"; }

    std::vector<std::string> opened;
    // What the replaced launcher reports back: false plays a system that cannot open the workbook.
    bool launch_result = true;
};

// ---- The dialog itself

TEST_F(ExportTest, ANewDialogStartsEmptyWithTheExportButtonDisabled) {
    start();
    D6_ExportDialog d(frame);
    EXPECT_EQ(ui::utf8(d.GetTitle()), "导出数据");
    EXPECT_FALSE(d.include_tasks->GetValue());
    EXPECT_FALSE(d.include_focus_time->GetValue());
    EXPECT_FALSE(d.include_archived_tasks->GetValue());
    // An invalid date is how the picker expresses that no start day is chosen.
    EXPECT_FALSE(d.export_date_picker->GetValue().IsValid());
    EXPECT_EQ(ui::utf8(d.open_mode->GetStringSelection()), "直接打开");
    EXPECT_EQ(d.open_mode->GetCount(), 2u);
    EXPECT_EQ(ui::utf8(d.open_mode->GetString(1)), "另存为");
    EXPECT_EQ(ui::utf8(d.open_mode->GetLabel()), "打开Excel报表？");
    EXPECT_EQ(ui::utf8(d.include_tasks->GetLabel()), "导出任务？");
    EXPECT_EQ(ui::utf8(d.include_focus_time->GetLabel()), "导出专注记录？");
    EXPECT_EQ(ui::utf8(d.include_archived_tasks->GetLabel()), "包含已归档任务？");
    EXPECT_EQ(ui::utf8(d.export_date_label->GetLabel()), "数据导出起点：");
    EXPECT_EQ(ui::utf8(d.open_button->GetLabel()), "导出数据");
    // The same id is what ShowModal is expected to return when the button is pressed.
    EXPECT_EQ(d.open_button->GetId(), wxID_OK);
    EXPECT_FALSE(d.open_button->IsEnabled());
    EXPECT_EQ(d.GetFont(), frame->GetFont());
    EXPECT_FALSE(d.GetWindowStyle() & wxRESIZE_BORDER);
    EXPECT_GE(d.GetSize().x, 480);
    EXPECT_GE(d.GetSize().y, 296);
}

TEST_F(ExportTest, TheExportButtonNeedsOneOfTheTwoSheets) {
    start();
    D6_ExportDialog d(frame);
    struct Step {
        // A pointer to member lets the table name a box before it is tied to the dialog `d`.
        wxCheckBox* D6_ExportDialog::*box;
        bool value, enabled;
    };
    // The steps build on each other, each starting from the state the previous one left. After the
    // fourth, focus time alone keeps the button enabled; after the fifth, just the archived box is
    // still ticked, which is not enough.
    const Step steps[] = {
        {&D6_ExportDialog::include_archived_tasks, true, false},
        {&D6_ExportDialog::include_tasks, true, true},
        {&D6_ExportDialog::include_focus_time, true, true},
        {&D6_ExportDialog::include_tasks, false, true},
        {&D6_ExportDialog::include_focus_time, false, false},
        {&D6_ExportDialog::include_focus_time, true, true},
    };
    for (const Step& s : steps) {
        click(d.*s.box, s.value);
        EXPECT_EQ(d.open_button->IsEnabled(), s.enabled);
    }
    // The rule governs the button alone; the date and the delivery can be set at any point.
    EXPECT_TRUE(d.export_date_picker->IsEnabled());
    EXPECT_TRUE(d.open_mode->IsEnabled());
}

TEST_F(ExportTest, TheRealDialogEndsWithOkCloseAndEscAsTheUserDoes) {
    start();
    guard.Unregister();  // these dialogs open for real
    struct Case {
        const char* what;
        std::function<void(D6_ExportDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"export button", [](D6_ExportDialog& d) { press(d.open_button); }, wxID_OK},
        {"close box", [](D6_ExportDialog& d) { d.Close(); }, wxID_CLOSE},
        // With the button enabled the toolkit's default would press it.
        {"Esc", [](D6_ExportDialog& d) { press_escape(&d); }, wxID_CLOSE},
    };
    for (const Case& c : cases) {
        D6_ExportDialog d(frame);
        click(d.include_tasks, true);
        d.open_mode->SetSelection(1);
        d.export_date_picker->SetValue(wxDateTime(10, wxDateTime::May, 2024));
        // Answered late: the refresh timer ticks while the dialog waits.
        wxTimer later;
        // The handler may hold `c` and `d` by reference because ShowModal returns within the same
        // pass of the loop, while both still exist.
        later.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { c.act(d); });
        later.StartOnce(1100);
        EXPECT_EQ(d.ShowModal(), c.result) << c.what;
        // The choices must remain readable after the modal loop has ended, whichever way it ended.
        EXPECT_TRUE(d.include_tasks->GetValue()) << c.what;
        EXPECT_EQ(d.open_mode->GetSelection(), 1) << c.what;
        EXPECT_TRUE(d.export_date_picker->GetValue().IsValid()) << c.what;
    }
    guard.Register();
}

// ---- The command

TEST_F(ExportTest, ClosingTheOptionsDialogWritesAndShowsNothing) {
    start();
    // One expectation is listed, so a save dialog or message box after this answer would fail the
    // test. The box is ticked and a date is set to show that the result wxID_CLOSE alone stops the
    // export.
    wxTEST_DIALOG(export_now(), ExpectExport([](D6_ExportDialog* d) {
                      click(d->include_tasks, true);
                      d->export_date_picker->SetValue(wxDateTime(10, wxDateTime::May, 2024));
                      return wxID_CLOSE;
                  }));
    EXPECT_FALSE(fs::exists(report()));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ExportTest, DirectOpenWritesReportXlsxInTheWorkingFolderAndOpensItEachTime) {
    start();
    wxTEST_DIALOG(export_now(), ExpectExport(both_sheets(0)));
    // Comparing the whole list checks both the path and that the launcher ran exactly once.
    EXPECT_EQ(opened, (std::vector<std::string>{report().string()}));
    const Xlsx first(read_bytes(report()));
    EXPECT_EQ(first.sheet_names(), (std::vector<std::string>{"Tasks", "Time Records"}));
    EXPECT_EQ(exported_names(report()), (std::vector<std::string>{"写周报", "读论文"}));

    // Replaced without a question.
    frame->tasks.push_back(make_task("新任务", "待处理", "33333333-3333-4333-8333-333333333333"));
    frame->SortRefresh();
    wxTEST_DIALOG(export_now(), ExpectExport(both_sheets(0)));
    // The path is the same as before, yet the launcher must be called again.
    EXPECT_EQ(opened.size(), 2u);
    // Three names instead of two show that the file was written anew and not merely reopened.
    EXPECT_EQ(exported_names(report()).size(), 3u);
}

TEST_F(ExportTest, AReportNothingCanOpenIsReportedWithItsPlace) {
    start();
    launch_result = false;
    ShownMessage shown;
    // The expectations are used up in the order given: options first, then the message. The test
    // also fails if the message never comes.
    wxTEST_DIALOG(export_now(), ExpectExport(both_sheets(0)), ExpectMessage(wxID_OK, &shown));
    // A failed launch must not remove the finished report, since the message tells the user where
    // to find it.
    EXPECT_TRUE(fs::exists(report()));
    EXPECT_NE(shown.message.find(report().string()), std::string::npos) << shown.message;
}

TEST_F(ExportTest, SaveAsStartsInTheCurrentFolderAndConfirmsAfterWriting) {
    start();
    // The sound chooser may have moved the current folder away from the working folder.
    const fs::path elsewhere = dir / "sounds";
    fs::create_directories(elsewhere);
    // The current folder belongs to the whole process, so it is remembered here and put back after
    // the command; otherwise later tests would run from `elsewhere`.
    const fs::path before = fs::current_path();
    fs::current_path(elsewhere);
    const fs::path target = dir / "周报.xlsx";
    SaveDialogSeen seen;
    ShownMessage shown;
    // The message box comes third, after the save dialog.
    wxTEST_DIALOG(export_now(), ExpectExport(both_sheets(1)), ExpectSaveAs(target.string(), &seen),
                  ExpectMessage(wxID_OK, &shown));
    fs::current_path(before);

    EXPECT_EQ(seen.message, "保存到");
    EXPECT_EQ(fs::path(seen.directory), elsewhere);
    // No file name is proposed; the user types one.
    EXPECT_EQ(seen.file, "");
    EXPECT_EQ(seen.wildcard, "Excel File (*.xlsx)|*.xlsx");
    EXPECT_TRUE(seen.style & wxFD_SAVE);
    EXPECT_TRUE(seen.style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(shown.message, "已导出任务和专注时间记录");
    EXPECT_EQ(shown.caption, "导出成功!");
    EXPECT_TRUE(shown.style & wxICON_INFORMATION);
    EXPECT_EQ(exported_names(target), (std::vector<std::string>{"写周报", "读论文"}));
    // Saving under a chosen name neither launches anything nor leaves a second copy in the working
    // folder.
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(fs::exists(report()));
}

TEST_F(ExportTest, ACancelledSaveDialogWritesAndShowsNothing) {
    start();
    // The empty path and the null record are never used, because the answer is a cancel.
    wxTEST_DIALOG(export_now(), ExpectExport(both_sheets(1)), ExpectSaveAs("", nullptr, wxID_CANCEL));
    EXPECT_FALSE(fs::exists(report()));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ExportTest, AFailedExportSaysSoAndNeitherOpensNorConfirms) {
    start();
    // A task whose name the workbook refuses; the old report stays as it was.
    frame->tasks.push_back(make_task("坏\x01名字", "待处理", "33333333-3333-4333-8333-333333333333"));
    // Recognisable content that is no workbook, so the byte comparison below notices even a
    // partial overwrite.
    core::write_file_atomic(report(), "the previous report");
    ShownMessage shown;
    wxTEST_DIALOG(export_now(), ExpectExport(both_sheets(0)), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.caption, "导出数据");
    // rfind with position 0 tests for a prefix: it can match nowhere but at the start, and the
    // reason may follow the fixed text.
    EXPECT_EQ(shown.message.rfind("报表导出失败", 0), 0u) << shown.message;
    EXPECT_TRUE(shown.style & wxICON_ERROR);
    EXPECT_EQ(read_bytes(report()), "the previous report");
    EXPECT_TRUE(opened.empty());

    // A folder that cannot hold the file: an error box, not the success box.
    frame->tasks.items().pop_back();
    // "blocker" is a regular file, so "blocker/r.xlsx" has no folder to be created in.
    core::write_file_atomic(dir / "blocker", "a file");
    wxTEST_DIALOG(export_now(), ExpectExport(both_sheets(1)), ExpectSaveAs((dir / "blocker" / "r.xlsx").string(), nullptr),
                  ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.message.rfind("报表导出失败", 0), 0u) << shown.message;
    EXPECT_EQ(read_bytes(dir / "blocker"), "a file");
}

TEST_F(ExportTest, ThePickedDayStartsTheExportAndAClearedOneDoesNot) {
    tasks = Value::list({make_task("早", "待处理", "u-early"), make_task("晚", "待处理", "u-late")});
    // The two creation times lie one second apart on either side of midnight on the picked day, so
    // the test shows that the limit is midnight and that midnight itself is included.
    core::set_slot(tasks[0], core::C_CREATE_TIME, Value(int64_t(1715299200 - 1)));  // 2024-05-09 23:59:59 UTC
    core::set_slot(tasks[1], core::C_CREATE_TIME, Value(int64_t(1715299200)));      // 2024-05-10 00:00:00 UTC
    start();
    const auto pick = [](bool clear_again) {
        return [clear_again](D6_ExportDialog* d) {
            click(d->include_tasks, true);
            // The time of day must be dropped: if 15:30 counted, 晚, created at 00:00, would be
            // left out as well.
            d->export_date_picker->SetValue(wxDateTime(10, wxDateTime::May, 2024, 15, 30));
            if (clear_again) d->export_date_picker->SetValue(wxInvalidDateTime);
            return wxID_OK;
        };
    };
    wxTEST_DIALOG(export_now(), ExpectExport(pick(false)));
    EXPECT_EQ(exported_names(report()), (std::vector<std::string>{"晚"}));
    wxTEST_DIALOG(export_now(), ExpectExport(pick(true)));
    // With the date cleared there is no lower limit, so 早 comes back.
    EXPECT_EQ(exported_names(report()).size(), 2u);
}

TEST_F(ExportTest, TicksTakenAtTheStartSurviveARefillDuringTheDialog) {
    tasks = Value::list({make_task("甲", "待处理", "u-a"), make_task("乙", "待处理", "u-b"),
                         make_task("丙", "待处理", "u-c")});
    start();
    click(frame->PanelSelectMode, true);
    frame->SortRefresh();
    // CheckItem needs a row number, and the list sorts its rows itself, so rows are looked up by
    // name.
    const auto row_of = [&](const std::string& name) {
        for (long r = 0; r < frame->PanelList->GetItemCount(); ++r)
            if (ui::utf8(frame->PanelList->GetItemText(r, 0)) == name) return r;
        return -1L;
    };
    // Ticked in the reverse of their creation order. `order` is then read from the list from top
    // to bottom, so the export is compared with the displayed order; 乙 stays unticked and must not
    // appear.
    frame->PanelList->CheckItem(row_of("丙"), true);
    frame->PanelList->CheckItem(row_of("甲"), true);
    std::vector<std::string> order;
    for (long r = 0; r < frame->PanelList->GetItemCount(); ++r)
        if (frame->PanelList->IsItemChecked(r)) order.push_back(ui::utf8(frame->PanelList->GetItemText(r, 0)));

    wxTEST_DIALOG(export_now(), ExpectExport([&](D6_ExportDialog* d) {
                      // A sync merge while the dialog is open: a new task, and every tick cleared.
                      frame->tasks.push_back(make_task("丁", "待处理", "u-d"));
                      // The refresh refills the list, which clears the ticks. The command
                      // therefore cannot read them after the dialog and has to take them before it
                      // opens.
                      frame->SortRefresh();
                      EXPECT_FALSE(frame->PanelList->IsItemChecked(0));
                      return both_sheets(0)(d);
                  }));
    // 丁 is absent as well: it arrived after the ticks were taken.
    EXPECT_EQ(exported_names(report()), order);
}

TEST_F(ExportTest, TheEndOfTheSessionWhileTheOptionsDialogIsOpenExportsNothing) {
    start();
    frame->Show();
    guard.Unregister();
    wxTimer later;
    later.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        // The timer fires inside the dialog's own event loop, so the end of the session reaches
        // the application while export_now() is still on the stack.
        wxCloseEvent query(wxEVT_QUERY_END_SESSION);
        query.SetCanVeto(true);
        wxTheApp->SafelyProcessEvent(query);
    });
    later.StartOnce(300);
    export_now();
    guard.Register();
    // The main window is gone at this point, so nothing after export_now() may touch `frame`.
    EXPECT_TRUE(destroyed());
    EXPECT_FALSE(fs::exists(report()));
    EXPECT_TRUE(opened.empty());
}

// The real save dialog, GTK's own, is ended by the end of the session too.
TEST_F(ExportTest, TheEndOfTheSessionWhileTheSaveDialogIsOpenExportsNothing) {
    start();
    frame->Show();
    guard.Unregister();
    // Answers the options dialog; the save dialog opens for real.
    class AnswerOptionsOnly : public wxModalDialogHook {
    public:
        bool save_dialog_opened = false;

    protected:
        int Enter(wxDialog* dlg) override {
            // Any result other than wxID_NONE answers a dialog without showing it; wxID_NONE lets
            // it open normally, which is what the save dialog needs.
            if (auto* d = dynamic_cast<D6_ExportDialog*>(dlg)) return both_sheets(1)(d);
            save_dialog_opened = save_dialog_opened || dynamic_cast<wxFileDialog*>(dlg) != nullptr;
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } hook;
    hook.Register();
    wxTimer later;
    later.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        wxCloseEvent query(wxEVT_QUERY_END_SESSION);
        query.SetCanVeto(true);
        wxTheApp->SafelyProcessEvent(query);
    });
    later.StartOnce(500);
    export_now();
    hook.Unregister();
    guard.Register();
    // Without this check the test would also pass if the command had stopped before reaching the
    // save dialog.
    EXPECT_TRUE(hook.save_dialog_opened);
    EXPECT_TRUE(destroyed());
    EXPECT_TRUE(opened.empty());
}

}  // namespace
