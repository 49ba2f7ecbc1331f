// Focus periods in the real main window: a whole countdown on the real period timer, stops in each
// phase, a forward count, closes during a modal dialog, and what a close leaves behind.
#include <wx/listctrl.h>
#include <wx/statbmp.h>

#include "core/json.h"
#include "core/task_rules.h"
#include "timer/countdown_icon.h"
#include "core/value_print.h"
#include "app/modal_hand.h"
#include "timer_fixture.h"

namespace {

using core::Value;
using Sound = platform::RecordingSound::Call;

// The title expected whenever no period runs: the program's name and one trailing space, which the
// comparisons need exactly.
const std::string kIdleTitle = std::string(core::C_TITLE) + " ";

// Copies the RGB bytes, three per pixel, so that two bitmaps can be compared by content. Alpha is
// kept apart by wxImage and is not part of the result. The bitmap must be valid.
std::vector<unsigned char> pixels(const wxBitmap& b) {
    const wxImage image = b.ConvertToImage();
    return {image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3};
}

// Nothing calls the handler by hand here: the real timer fires and the event filter moves the
// clock 60 s each time. The ticks land at 60 s (still focusing), 120 s (the break begins) and 180
// s (past the 24 s break, so the period closes).
TEST_F(TimerTest, AWholeCountdownOnThePeriodTimer) {
    set("task_bar", Value(true));  // balloons come from the tray icon
    open();
    type_minutes("2");
    type_focus("写周报");
    // Installed before the start so that no tick is missed. The filter runs ahead of the window's
    // handler, which therefore already reads the advanced clock.
    AdvanceOnTick minute_a_tick(frame, &clock, 60);
    press_start();

    EXPECT_EQ(title(), " 02:00 写周报");
    EXPECT_EQ(label(frame->PanelBtnStart), "停止");
    EXPECT_EQ(label(frame->PanelBtnFiveMore), "多坚持5分钟");
    EXPECT_EQ(frame->PanelBtnStart->GetForegroundColour(), wxColour("#FF6060"));
    EXPECT_EQ(frame->PanelBtnFiveMore->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    run_loop_until([&] { return idle(); });

    // 0 and 60 s focusing, the break of 2/25 × 5 minutes from 120 s, over by 180 s.
    EXPECT_EQ(progress_calls(), (std::vector<std::string>{"S4", "V120/120", "S4", "V60/120", "S1", "V2/2", "S0"}));
    // Handed over when the picture changes: 2 at the start, 1 from 60 s, the leaf at 120 s,
    // none at the close.
    EXPECT_EQ(overlay_calls(), (std::vector<bool>{true, true, true, false}));
    // Progress and overlay calls alike must name the main window. An overlay removal carries no
    // icon, so the size is checked only where there is one.
    for (const Call& c : taskbar->calls) {
        EXPECT_EQ(c.window, frame);
        if (c.kind != Call::Overlay) continue;
        EXPECT_TRUE(c.description.empty());
        if (c.has_icon) {
            EXPECT_EQ(c.icon_size, wxSize(256, 256));
        }
    }
    // 0:24 is the break: 2/25 of 300 s. The fixture keeps only the text of a notification, not its
    // title or icon.
    EXPECT_EQ(balloons, (std::vector<std::string>{"可以休息一会了 - 时长：0:24", "休息结束啦"}));
    EXPECT_EQ(sound->calls, beeps(2));  // the Windows default path does not exist here
    EXPECT_EQ(title(), kIdleTitle);
    EXPECT_EQ(label(frame->PanelBtnStart), "开始番茄🍅");
    // The resting look is read from a button the period leaves alone, because the default colour
    // and font depend on the platform and theme.
    EXPECT_EQ(frame->PanelBtnStart->GetForegroundColour(), frame->PanelBtnAddIdea->GetForegroundColour());
    EXPECT_EQ(frame->PanelBtnFiveMore->GetFont(), frame->PanelBtnAddIdea->GetFont());
    EXPECT_FALSE(frame->TimerCount.IsRunning());

    ASSERT_EQ(frame->tomatos.size(), 1u);
    // The stored end is T0 + 120, where the focus ended, although the period closed only at T0 +
    // 180: the break is not part of the recorded span.
    EXPECT_EQ(last_record(),
              Value::list({Value(T0), Value(T0 + 120), Value(120),
                           Value::list({Value::list({Value("写周报"), Value()})}), Value(120), Value(0), Value(T0)}));
    // The file holds the same slots with their kinds: floats for the instants, ints elsewhere.
    EXPECT_EQ(core::json::parse(read_bytes(dir / "record.json")), frame->tomatos);
    // Start and end are none again, and a start of none is what idle() tests. The two 120 s
    // lengths stay in the blank record.
    EXPECT_EQ(frame->curr_tomato,
              Value::list({Value(), Value(), Value(120), Value::list(), Value(120), Value(0), Value(0)}));
}

TEST_F(TimerTest, AfterACloseTheFocusListAndTheTimeBarShowThePeriod) {
    open();
    frame->SetClientSize(900, 600);
    type_focus("读论文");
    press_start();
    // The default target is 25 minutes, so 1500 s ends the focus and earns a 300 s break. The next
    // call, 300 s later, closes the period.
    clock += 1500;
    frame->OnTimerCountDown();
    clock += 300;
    frame->OnTimerCountDown();
    ASSERT_TRUE(idle());

    ASSERT_TRUE(frame->has_focus_list());
    ASSERT_EQ(frame->PanelFocusList->GetItemCount(), 1);
    EXPECT_EQ(ui::utf8(frame->PanelFocusList->GetItemText(0, 4)), "读论文");

    const wxBitmap shown = frame->PanelTimeRecordBar->GetBitmap();
    ASSERT_TRUE(shown.IsOk());
    const Value kept = frame->tomatos;
    // The bar is redrawn with no records and the real ones are put back before any check can leave
    // the test early.
    frame->tomatos = Value::list();
    const wxBitmap without = frame->DrawTimeRecordBar();
    frame->tomatos = kept;
    ASSERT_EQ(shown.GetSize(), without.GetSize());
    // Equal sizes were asserted first, so a difference here comes from what is drawn, not from the
    // bitmap's dimensions.
    EXPECT_NE(pixels(shown), pixels(without));
}

// The same button acts by phase: the first press after the start ends the focus and begins the
// break, the next one ends the break and stores the record. 600 s of focus give 600 × 5/25 = 120 s
// of rest.
TEST_F(TimerTest, StopDuringTheFocusThenDuringTheBreak) {
    set("task_bar", Value(true));
    open();
    type_focus("写周报");
    press_start();
    clock += 600;
    press_start();

    // The break of 600 focused seconds, begun without balloon or alarm.
    EXPECT_TRUE(resting());
    EXPECT_EQ(slot(core::C_T_END), Value(T0 + 600));
    EXPECT_EQ(slot(core::C_T_DURATION), Value(1500));
    EXPECT_EQ(title(), "休息 2:00");
    EXPECT_EQ(progress_calls().back(), "S1");
    // The task_bar setting is on, so balloons could appear. An empty list shows that a stop by
    // hand is silent, unlike a countdown that runs out.
    EXPECT_TRUE(balloons.empty());
    EXPECT_TRUE(sound->calls.empty());
    EXPECT_EQ(label(frame->PanelBtnStart), "停止");
    EXPECT_EQ(label(frame->PanelBtnFiveMore), "多坚持5分钟");

    clock += 5;
    frame->OnTimerCountDown();
    // During the break the bar counts down in seconds: 120 − 5 = 115 left.
    EXPECT_EQ(progress_calls().back(), "V115/120");

    press_start();
    EXPECT_TRUE(idle());
    EXPECT_EQ(label(frame->PanelBtnStart), "开始番茄🍅");
    EXPECT_EQ(label(frame->PanelBtnFiveMore), "正向计时🕓");
    EXPECT_EQ(title(), kIdleTitle);
    EXPECT_TRUE(frame->PanelTxclFocusItem->GetValue().empty());
    // The countdown keeps its target; its real length is end - start.
    EXPECT_EQ(core::slot(last_record(), core::C_T_DURATION), Value(1500));
    EXPECT_EQ(core::slot(last_record(), core::C_T_END), Value(T0 + 600));
    EXPECT_TRUE(balloons.empty());
    EXPECT_TRUE(sound->calls.empty());
}

// The threshold matters for a stop by hand: 299 s of focus get no break here, while countdowns of
// 60 s and 120 s that run out in other tests do get one.
TEST_F(TimerTest, AStopBelowTheRestThresholdClosesAtOnce) {
    open();
    press_start();
    clock += 299;
    press_start();
    EXPECT_TRUE(idle());
    ASSERT_EQ(frame->tomatos.size(), 1u);
    EXPECT_EQ(core::slot(last_record(), core::C_T_END), Value(T0 + 299));
    EXPECT_TRUE(sound->calls.empty());
    frame->OnTimerCountDown();  // a late tick on the idle record stores nothing
    EXPECT_EQ(frame->tomatos.size(), 1u);
    EXPECT_TRUE(idle());
}

// A forward count has no target, marked by a duration of -1. Extending it sets one five minutes
// past the whole seconds already counted: 754 + 300 = 1054, which leaves 05:00 on the title. The
// planned length stays 0, so the record still tells that it began as a forward count.
TEST_F(TimerTest, AForwardCountExtendedIntoACountdown) {
    open();
    type_focus("读论文");
    press_five_more();
    EXPECT_EQ(slot(core::C_T_DURATION), Value(-1));
    EXPECT_EQ(slot(core::C_T_PLAN_DURATION), Value(0));
    EXPECT_EQ(title(), " 00:00 读论文");
    EXPECT_EQ(label(frame->PanelBtnStart), "停止");
    EXPECT_EQ(label(frame->PanelBtnFiveMore), "多坚持5分钟");

    clock += 754.5;
    frame->OnTimerCountDown();
    // 754.5 s shows as 12:34: the half second is dropped, not rounded up.
    EXPECT_EQ(title(), " 12:34 读论文");
    EXPECT_EQ(progress_calls().back(), "V10/10");

    press_five_more();
    EXPECT_EQ(slot(core::C_T_DURATION), Value(1054));
    EXPECT_EQ(slot(core::C_T_PLAN_DURATION), Value(0));
    EXPECT_EQ(title(), " 05:00 读论文");

    clock += 300;
    frame->OnTimerCountDown();
    EXPECT_TRUE(resting());
    EXPECT_EQ(title(), "休息 3:30");  // 5/25 of 1054 s
    EXPECT_EQ(sound->calls, beeps(1));
    press_start();
    EXPECT_TRUE(idle());
    EXPECT_EQ(core::slot(last_record(), core::C_T_DURATION), Value(1054));
}

// The stop replaces the -1 with the measured whole seconds, 7200 of 7200.7, and the break follows
// from that: 7200 × 5/25 = 1440 s, or 24:00.
TEST_F(TimerTest, AForwardCountStoppedKeepsWhatItMeasured) {
    open();
    press_five_more();
    clock += 7200.7;
    press_start();
    EXPECT_EQ(slot(core::C_T_DURATION), Value(7200));
    EXPECT_EQ(title(), "休息 24:00");
    press_start();
    EXPECT_EQ(core::slot(last_record(), core::C_T_DURATION), Value(7200));
    EXPECT_EQ(core::slot(last_record(), core::C_T_PLAN_DURATION), Value(0));
}

// The five minutes are added to the old target, not to the moment of the press: 1500 + 300 = 1800.
// The 120 s already rested count as elapsed, so 1800 − 1620 = 180 s remain. The planned length
// keeps the original 1500.
TEST_F(TimerTest, AnExtensionFromTheBreakFocusesAgain) {
    open();
    type_focus("写周报");
    press_start();
    clock += 1500;
    frame->OnTimerCountDown();
    ASSERT_TRUE(resting());
    clock += 120;
    press_five_more();
    EXPECT_FALSE(resting());
    EXPECT_EQ(slot(core::C_T_DURATION), Value(1800));
    EXPECT_EQ(slot(core::C_T_PLAN_DURATION), Value(1500));
    EXPECT_EQ(title(), " 03:00 写周报");
    EXPECT_EQ(label(frame->PanelBtnStart), "停止");
}

TEST_F(TimerTest, AZeroTargetIsStoredAndOpensNoWorkingDialog) {
    set("tomato_working_dlg", Value(true));
    open();
    type_minutes("0");
    // The period closes inside its first tick; the close's record dialog comes, the working
    // dialog never does.
    wxTEST_DIALOG(press_start(), RecordDialog(wxID_APPLY));
    EXPECT_TRUE(idle());
    EXPECT_EQ(frame->dlg, nullptr);
    ASSERT_EQ(frame->tomatos.size(), 1u);
    EXPECT_EQ(core::slot(last_record(), core::C_T_DURATION), Value(0));
    EXPECT_TRUE(sound->calls.empty());
}

// With the threshold at 0 the zero-length focus enters the break instead of closing. The second
// button still carries its forward-count label there, yet pressing it closes the period and starts
// no new count.
TEST_F(TimerTest, AZeroTargetWithoutThresholdWaitsForEitherButton) {
    set("min_rest_focus", Value(0));
    open();
    type_minutes("0");
    press_start();
    EXPECT_TRUE(resting());
    EXPECT_EQ(label(frame->PanelBtnStart), "停止");
    EXPECT_EQ(label(frame->PanelBtnFiveMore), "正向计时🕓");
    press_five_more();
    EXPECT_TRUE(idle());
}

TEST_F(TimerTest, AStartDuringAPeriodIsRefused) {
    open();
    press_start();  // an empty focus box: free text "" without identity
    // A deep copy, so the comparison below is against the state before the call and not against a
    // record that may have changed with it.
    const Value before = frame->curr_tomato.deep_copy();
    clock += 60;
    // Called directly, because the start button would stop the running period and never reach the
    // refusal.
    frame->CountDownStart(Value("另一件事"));
    EXPECT_EQ(frame->curr_tomato, before);
    EXPECT_EQ(before[core::C_T_TASK_UUID], Value::list({Value::list({Value(""), Value()})}));
    EXPECT_EQ(ui::utf8(frame->PanelTxclFocusItem->GetToolTipText()),
              "开始番茄或正向计时前，可以在这里写下您要专注的事项哦！");
}

TEST_F(TimerTest, ATaskStartStoresItsIdentity) {
    open();
    const long pos = core::GetTaskNumByUUID(frame->tasks, "11111111-1111-4111-8111-111111111111");
    ASSERT_GE(pos, 0);
    // The second argument false asks for a forward count, as the -1 below shows. The task's name
    // fills the focus box, and its identity is stored beside the name, where typed text has none.
    frame->CountDownStart(frame->tasks[pos], false);
    EXPECT_EQ(ui::utf8(frame->PanelTxclFocusItem->GetValue()), "写周报");
    EXPECT_EQ(slot(core::C_T_TASK_UUID),
              Value::list({Value::list({Value("写周报"), Value("11111111-1111-4111-8111-111111111111")})}));
    EXPECT_EQ(slot(core::C_T_DURATION), Value(-1));
}

TEST_F(TimerTest, TheMinutesBoxFallsBackToTomatoLength) {
    set("tomato_length", Value(40));
    open();
    // Text that is no number gives way to the configured 40 minutes, 2400 s, and the box is
    // rewritten to show the value used.
    type_minutes("abc");
    press_start();
    EXPECT_EQ(slot(core::C_T_DURATION), Value(2400));
    EXPECT_EQ(ui::utf8(frame->PanelTxtcMinues->GetValue()), "40");
    press_start();  // below the threshold: closed at once
    EXPECT_EQ(progress_calls().back(), "S0");
    // A close sends two progress calls, a last value and then state 0, so the value is the one
    // before the end.
    EXPECT_EQ(progress_calls()[progress_calls().size() - 2], "V40/40");
}

// The user leaves the exit question open while the break comes and ends: the working dialog is
// brought forward over the hidden window, then the close saves it and shows the record dialog.
TEST_F(TimerTest, APeriodThatEndsWhileAModalDialogIsOpen) {
    set("tomato_working_dlg", Value(true));
    set("min2tray", Value(true));
    open();
    type_minutes("2");
    type_focus("草稿");
    press_start();
    ASSERT_NE(frame->dlg, nullptr);
    // Kept separately because the close sets frame->dlg to null. Once the period has closed, this
    // pointer may only be compared, not followed.
    D5_TomatoEditDialog* working = frame->dlg;
    EXPECT_TRUE(working->IsShown());
    EXPECT_FALSE(working->GetWindowStyle() & wxSTAY_ON_TOP);
    EXPECT_FALSE(working->GetWindowStyle() & wxCLOSE_BOX);
    working->txt_task_name->SetValue(ui::text("改过的事项"));
    // Hidden on purpose, so that finding the window shown at the break proves the program brought
    // it back.
    frame->Hide();  // minimised to the tray

    AdvanceOnTick minute_a_tick(frame, &clock, 60);
    bool forward_at_break = false, shown_at_break = false;
    // Runs inside the open exit question and pumps events there, so the period's timer goes on
    // behind it. The dialog's state is noted at the break, since the dialog is gone by the time
    // the question is answered.
    auto wait = [&] {
        run_loop_until([&] { return resting(); });
        forward_at_break = frame->dlg == working && (working->GetWindowStyle() & wxSTAY_ON_TOP);
        shown_at_break = frame->IsShown();
        EXPECT_EQ(core::slot(frame->curr_tomato, core::C_T_TASK_UUID)[0][0], Value("改过的事项"));
        run_loop_until([&] { return idle(); });
    };
    // The expectations are used in order of appearance. The record dialog comes second because the
    // period closes within wait, before the question gets its No, and that No keeps the window
    // alive.
    wxTEST_DIALOG(frame->Close(), WaitThenAnswer(wait, wxID_NO), RecordDialog(wxID_APPLY));

    EXPECT_TRUE(forward_at_break);
    EXPECT_TRUE(shown_at_break);
    EXPECT_FALSE(destroyed());
    EXPECT_EQ(frame->dlg, nullptr);
    for (wxWindow* w : wxTopLevelWindows)  // gone, or going
        EXPECT_TRUE(w != working || wxTheApp->IsScheduledForDestruction(w));
    ASSERT_EQ(frame->tomatos.size(), 1u);
    EXPECT_EQ(core::slot(last_record(), core::C_T_TASK_UUID),
              Value::list({Value::list({Value("改过的事项"), Value()})}));
    EXPECT_EQ(core::json::parse(read_bytes(dir / "record.json")), frame->tomatos);
}

TEST_F(TimerTest, AnUnplayableAlarmStillBringsTheDialogAndEndsTheBreak) {
    const fs::path bad = dir / "broken.wav";
    // The file has to exist: a missing one leads straight to the beep, and the attempt to play it
    // would not be recorded.
    std::ofstream(bad) << "not a sound";
    set("sound_file_path", Value(bad.string()));
    set("tomato_working_dlg", Value(true));
    sound->unplayable.insert(bad.string());
    open();
    type_minutes("1");
    press_start();
    clock += 60;
    frame->OnTimerCountDown();
    ASSERT_TRUE(resting());
    EXPECT_TRUE(frame->dlg->GetWindowStyle() & wxSTAY_ON_TOP);
    // One alarm makes two calls, the failed file and then the beep in its place. The start and the
    // end of the break each sound it, hence four calls in the end.
    const std::vector<Sound> once = {{Sound::File, bad.string()}, {Sound::Beep, {}}};
    EXPECT_EQ(sound->calls, once);

    clock += 12;  // the break of 1/25 × 5 minutes
    wxTEST_DIALOG(frame->OnTimerCountDown(), RecordDialog(wxID_APPLY));
    EXPECT_TRUE(idle());
    EXPECT_EQ(sound->calls.size(), 4u);
}

TEST_F(TimerTest, AFailedRecordSaveStillClosesAndKeepsTheRecordOnce) {
    open();
    fs::remove(dir / "record.json");
    // A directory that is not empty takes the file's name, so the record can be neither written
    // there nor moved over it.
    fs::create_directories(dir / "record.json" / "in the way");
    press_start();
    clock += 299;
    ShownMessage shown;
    wxTEST_DIALOG(press_start(), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.caption, "保存失败");
    EXPECT_NE(shown.message.find("专注记录保存失败"), std::string::npos);
    EXPECT_TRUE(idle());
    EXPECT_EQ(title(), kIdleTitle);
    EXPECT_EQ(frame->tomatos.size(), 1u);

    // With the way clear, the next save writes the whole history, including the record that failed
    // before. The second start is 299 + 10 = 309 s after the first.
    fs::remove_all(dir / "record.json");
    clock += 10;
    press_start();
    clock += 100;
    press_start();
    const Value stored = core::json::parse(read_bytes(dir / "record.json"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0][core::C_T_START], Value(T0));
    EXPECT_EQ(stored[1][core::C_T_START], Value(T0 + 309));
}

TEST_F(TimerTest, AnErrorInsideTheRecordDialogStaysInTheClose) {
    set("tomato_working_dlg", Value(true));
    open();
    ASSERT_TRUE(frame->has_focus_list());
    std::vector<std::string> reported;
    // Replaces the fixture's sink, which turns every reported error into a test failure. Here the
    // error is expected and collected.
    ui::set_error_sink([&](const std::string& where, const std::string& what) { reported.push_back(where + ": " + what); });
    press_five_more();
    clock += 600;
    // Something inside the real dialog's loop fails, as a handler of the dialog would.
    let_dialogs_show();
    wxDialog* shown = nullptr;
    HandInsideModal hand([&](wxDialog& d) {
        if (shown) return;
        shown = &d;
        // Queued rather than thrown here, so it is raised from the dialog's own event loop while
        // the dialog is open.
        d.CallAfter([] { throw std::runtime_error("记录对话框出错"); });
    });
    EXPECT_NO_THROW(frame->CountDownClose());
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(dynamic_cast<D5_TomatoEditDialog*>(shown), nullptr);
    EXPECT_FALSE(shown->IsShown());
    // Destroying a top-level window only schedules its deletion for idle time, so the pointer can
    // still be used in these checks.
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(shown));
    EXPECT_EQ(reported, std::vector<std::string>{"CountDownClose: 记录对话框出错"});
    // The close went on to its end: the list shows the stored record.
    EXPECT_TRUE(idle());
    EXPECT_EQ(frame->tomatos.size(), 1u);
    EXPECT_EQ(frame->PanelFocusList->GetItemCount(), 1);
    flush();
}

// The setting would bring the record dialog at an ordinary close; the argument true suppresses it.
// The duration is cut to 90 whole seconds while the end keeps its fraction.
TEST_F(TimerTest, TheEndOfTheSessionRecordsWithoutAnyDialog) {
    set("tomato_working_dlg", Value(true));
    open();
    press_five_more();
    clock += 90.5;
    frame->CountDownClose(true);  // the fixture's guard fails on any dialog
    EXPECT_TRUE(idle());
    EXPECT_EQ(core::slot(last_record(), core::C_T_DURATION), Value(90));
    EXPECT_EQ(core::slot(last_record(), core::C_T_END), Value(T0 + 90.5));
}

// No path given means the period's alarm, which uses the configured file; a given path is a
// preview and takes precedence over it. Mute silences both. A path that does not exist ends in the
// beep, even when the configured file is there.
TEST_F(TimerTest, PlaySoundRoutes) {
    const fs::path wav = dir / "alarm.wav";
    std::ofstream(wav) << "RIFF";
    open();
    struct Case {
        const char* name;
        bool mute;
        std::string configured;
        std::optional<std::string> given;
        std::vector<Sound> calls;
    };
    const Case cases[] = {
        {"muted", true, wav.string(), std::nullopt, {}},
        {"muted preview", true, "", wav.string(), {}},
        {"the Windows default", false, "C:\\Windows\\Media\\Alarm05.wav", std::nullopt, {{Sound::Beep, {}}}},
        {"the configured file", false, wav.string(), std::nullopt, {{Sound::File, wav.string()}}},
        {"the preview's file", false, "", wav.string(), {{Sound::File, wav.string()}}},
        {"a missing preview", false, wav.string(), (dir / "gone.wav").string(), {{Sound::Beep, {}}}},
    };
    for (const Case& c : cases) {
        // The window is already built, so its own settings are changed in place; elsewhere set()
        // comes before open().
        frame->settings.as_dict().set("mute", Value(c.mute));
        frame->settings.as_dict().set("sound_file_path", Value(c.configured));
        sound->calls.clear();
        frame->PlaySound(c.given);
        EXPECT_EQ(sound->calls, c.calls) << c.name;
    }
    frame->settings.as_dict().set("mute", Value(false));
    sound->unplayable.insert(wav.string());
    // A preview passes the player's error on to its caller, whereas the alarm of a running period
    // falls back to the beep.
    EXPECT_THROW(frame->PlaySound(wav.string()), platform::SoundError);
}

// Goes through a bitmap because wxIcon gives no direct access to its pixels.
wxImage image_of(const wxIcon& icon) {
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    return bitmap.ConvertToImage();
}

// Reads red, green and blue only; transparency has to be checked separately. The point must lie
// inside the image.
wxColour colour_at(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(TimerTest, TheCountdownImageIsAnIconWithAlpha) {
    open();
    const wxIcon focus = get_countdown_image(0, 1500);
    const wxIcon leaf = get_countdown_image(0, 300, true);  // drawn after: must not change the first
    ASSERT_TRUE(focus.IsOk());
    EXPECT_EQ(focus.GetSize(), wxSize(256, 256));
    const wxImage disc = image_of(focus);
    ASSERT_TRUE(disc.HasAlpha());
    // The corner lies outside the disc and must be fully transparent, while (128, 20), near the
    // top of the middle column, must be opaque yellow.
    EXPECT_EQ(disc.GetAlpha(0, 0), 0);
    EXPECT_EQ(disc.GetAlpha(128, 20), 255);
    EXPECT_EQ(colour_at(disc, 128, 20), wxColour(255, 255, 0));
    const wxImage green = image_of(leaf);
    EXPECT_EQ(green.GetAlpha(255, 0), 0);
    EXPECT_EQ(colour_at(green, 40, 120), wxColour("#385723"));
}

}  // namespace
