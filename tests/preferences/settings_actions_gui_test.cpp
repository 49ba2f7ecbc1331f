// What the settings dialog does at once: the alarm sound, the font, the About box, wiping the
// local data, the automatic update check and the account button.
#include <wx/fontdlg.h>
#include <wx/panel.h>
#include <wx/textdlg.h>

#include <fstream>

#include "app/splash.h"
#include "core/constants.h"
#include "preferences/about_box.h"
#include "preferences/site_links.h"
#include "settings_gui_fixture.h"

namespace {

using core::Value;

// What the sound chooser was opened with.
struct FileDialogSeen {
    // Copies taken while the dialog exists, so a test can check them after it has gone.
    std::string message, wildcard, directory, filename;
    long style = 0;
};

// Answers the sound chooser with a path, or cancels it.
class ChooseFile : public wxExpectModalBase<wxFileDialog, ChooseFile> {
public:
    // The path counts just for wxID_OK; with another answer it is ignored. Without seen nothing is
    // recorded.
    ChooseFile(std::string path, int answer = wxID_OK, FileDialogSeen* seen = nullptr)
        : path_(std::move(path)), answer_(answer), seen_(seen) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        // Read before SetPath below, which would replace the directory and file name the dialog
        // was opened with. The method is const, so the results leave through the caller's pointer.
        if (seen_)
            *seen_ = {ui::utf8(dlg->GetMessage()), ui::utf8(dlg->GetWildcard()), ui::utf8(dlg->GetDirectory()),
                      ui::utf8(dlg->GetFilename()), dlg->GetWindowStyle()};
        if (answer_ == wxID_OK) {
            dlg->SetPath(ui::text(path_));
            // GTK's chooser takes the file once it has read the folder, which the loop does.
            for (int i = 0; i < 200 && dlg->GetPath() != ui::text(path_); ++i) {
                // At most 200 rounds of 10 ms, about two seconds of waiting. If the chooser still
                // has not taken the path, the loop gives up and the answer is returned anyway, so
                // the test fails on its own checks instead of hanging.
                wxYield();
                wxMilliSleep(10);
            }
        }
        return answer_;
    }

private:
    std::string path_;
    int answer_;
    FileDialogSeen* seen_;
};

// Answers the font dialog with a font (or cancels it) and records how it was prepared.
class ChooseFont : public wxExpectModalBase<wxFontDialog, ChooseFont> {
public:
    // The font is used just when the answer is wxID_OK, so a cancelling test can pass an empty
    // wxFont. The two pointers may be null.
    ChooseFont(wxFont font, int answer, wxFont* initial = nullptr, bool* effects = nullptr)
        : font_(font), answer_(answer), initial_(initial), effects_(effects) {}

protected:
    int OnInvoked(wxFontDialog* dlg) const override {
        if (initial_) *initial_ = dlg->GetFontData().GetInitialFont();
        if (effects_) *effects_ = dlg->GetFontData().GetEnableEffects();
        // GetFontData() gives a reference to the dialog's own data, so the choice is there when
        // the caller reads it after ShowModal returns.
        if (answer_ == wxID_OK) dlg->GetFontData().SetChosenFont(font_);
        return answer_;
    }

private:
    wxFont font_;
    int answer_;
    wxFont* initial_;
    bool* effects_;
};

// Adds the sound helpers to the settings fixture. The tests share one order: store the settings,
// open(), take the dialog, act on its controls, then read back the main window's settings map, the
// recorded sounds or the files.
class ActionsTest : public SettingsTest {
protected:
    // A small sound file in the working folder's "sounds" folder.
    std::string sound_file(const std::string& name) {
        fs::create_directories(dir / "sounds");
        const fs::path p = dir / "sounds" / name;
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before its path is handed out.
        std::ofstream(p, std::ios::binary) << "RIFF";
        return p.string();
    }
    void choose_sound(D2_SettingsDialog* d, const std::string& path, int answer = wxID_OK,
                      FileDialogSeen* seen = nullptr) {
        // The expectation must surround the press: the chooser opens and is answered within it,
        // and the test fails if no such dialog appears.
        wxTEST_DIALOG(press(d->btnSound), ChooseFile(path, answer, seen));
    }
    std::string stored(const char* key) const {
        // A value that is not a string comes back as its debug text, so a comparison fails with
        // something readable instead of calling as_str() on the wrong type.
        const Value& v = frame->setting(key);
        return v.is_str() ? v.as_str() : v.debug_string();
    }
    using Call = platform::RecordingSound::Call;
};

TEST_F(ActionsTest, TheSoundChooserStartsInTheCurrentFolderWithTheStoredName) {
    set("sound_file_path", Value("/somewhere/else/old.wav"));
    open();
    D2_SettingsDialog* d = dialog();
    FileDialogSeen seen;
    choose_sound(d, "", wxID_CANCEL, &seen);
    EXPECT_EQ(seen.message, "Choose a file");
    EXPECT_EQ(seen.wildcard, "WAV|*.wav");
    // Of the stored path just the file name is used: /somewhere/else is dropped and the chooser
    // starts in the working folder.
    EXPECT_EQ(seen.directory, ui::utf8(wxGetCwd()));
    EXPECT_EQ(seen.filename, "old.wav");
    for (long flag : {wxFD_OPEN, wxFD_CHANGE_DIR, wxFD_FILE_MUST_EXIST, wxFD_PREVIEW}) EXPECT_TRUE(seen.style & flag);
    // Cancelled: nothing played, nothing stored.
    EXPECT_TRUE(sound->calls.empty());
    EXPECT_EQ(stored("sound_file_path"), "/somewhere/else/old.wav");
}

TEST_F(ActionsTest, AChosenSoundIsPlayedOnceAndStoredAtOnce) {
    set("mute", Value(false));
    open();
    D2_SettingsDialog* d = dialog();
    const std::string good = sound_file("good.wav");
    const std::string refused = sound_file("refused.wav");
    // Playing this file will be refused, though the attempt is still recorded.
    sound->unplayable.insert(refused);

    struct Case {
        std::string chosen;
        std::vector<Call> calls;
        std::string stored;
    };
    // The cases run in order on one dialog. The second leaves the setting empty, and the third
    // shows that a refused file does not spoil the next choice.
    const Case cases[] = {
        {good, {{Call::File, good}}, good},
        {refused, {{Call::File, refused}}, ""},  // every later alarm is the default beep
        {good, {{Call::File, good}}, good},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison covers one choice; a sound played twice would
        // show as a second call.
        sound->calls.clear();
        choose_sound(d, c.chosen);
        EXPECT_EQ(sound->calls, c.calls) << c.chosen;
        EXPECT_EQ(stored("sound_file_path"), c.stored) << c.chosen;
    }
    // The dialog's own mute box is not the stored one: the preview still sounds.
    click(d->mute_sound);
    sound->calls.clear();
    choose_sound(d, good);
    EXPECT_EQ(sound->calls.size(), 1u);
    // Closing without saving keeps the chosen sound in the map, written with the next save.
    d->Destroy();
    // The dialog is closed without its save, so the path can reach the file just by way of the
    // main window's settings map.
    frame->WriteUserData();
    EXPECT_EQ(load_settings().as_dict().at("sound_file_path"), Value(good));
}

TEST_F(ActionsTest, WithTheStoredMuteTheSoundIsStoredSilently) {
    set("mute", Value(true));
    open();
    D2_SettingsDialog* d = dialog();
    const std::string good = sound_file("good.wav");
    choose_sound(d, good);
    // The file is playable, so the silence comes from the stored mute alone; the path is stored
    // all the same.
    EXPECT_TRUE(sound->calls.empty());
    EXPECT_EQ(stored("sound_file_path"), good);
}

TEST_F(ActionsTest, AChosenFontGoesToTheWindowAndItsPanelsControlsAtOnce) {
    open();
    // Taken before the dialog changes anything: the chooser must start from the main window's
    // font.
    const wxFont before = frame->GetFont();
    D2_SettingsDialog* d = dialog();
    const wxFont chosen(wxFontInfo(15).FaceName("DejaVu Serif").Bold());
    wxFont initial;
    bool effects = false;
    // This click ticks the box, which opens the chooser; the later click unticks it and is made
    // without an expected dialog.
    wxTEST_DIALOG(click(d->btnFont), ChooseFont(chosen, wxID_OK, &initial, &effects));
    EXPECT_EQ(initial, before);
    EXPECT_TRUE(effects);
    EXPECT_EQ(stored("font"), ui::utf8(chosen.GetNativeFontInfoDesc()));
    EXPECT_EQ(frame->GetFont(), chosen);
    // The font is checked on each direct child of the panel, as setting it on the window alone
    // need not reach controls that already exist.
    for (wxWindow* child : frame->panel->GetChildren()) EXPECT_EQ(child->GetFont(), chosen);
    EXPECT_EQ(d->btnFont->GetFont(), chosen);  // the label previews the choice
    // The dialog keeps its own font. Unticking relies on that, since it takes the default font
    // from the dialog.
    EXPECT_NE(d->GetFont(), chosen);

    // Unticking: the default font again, from the dialog's own font; the label keeps its look.
    click(d->btnFont);
    // An empty string stands for the default font, so no description of it is stored.
    EXPECT_EQ(stored("font"), "");
    EXPECT_EQ(frame->GetFont(), d->GetFont());
    for (wxWindow* child : frame->panel->GetChildren()) EXPECT_EQ(child->GetFont(), d->GetFont());
    EXPECT_EQ(d->btnFont->GetFont(), chosen);
}

TEST_F(ActionsTest, ACancelledFontChangesNothingAndLeavesTheBoxTicked) {
    open();
    const wxFont before = frame->GetFont();
    D2_SettingsDialog* d = dialog();
    wxTEST_DIALOG(click(d->btnFont), ChooseFont(wxFont(), wxID_CANCEL));
    // The click itself ticked the box and the cancel does not take that back, so the box can be
    // ticked while the stored font is empty.
    EXPECT_TRUE(d->btnFont->GetValue());
    EXPECT_EQ(stored("font"), "");
    EXPECT_EQ(frame->GetFont(), before);
}

TEST_F(ActionsTest, TheAboutBoxCarriesNameVersionSiteAndA48PixelIcon) {
    fs::create_directories(dir / "resource");
    fs::copy_file(fs::path(ARTWORK_DIR) / "favicon.ico", dir / "resource" / "favicon.ico");
    open();
    D2_SettingsDialog* d = dialog();
    // Asks for the box's contents without showing it, so the fields can be checked one by one; the
    // window is looked at further down.
    const wxAboutDialogInfo info = d->about_info();
    // The space at the end belongs to the name and turns up again at the end of the box's title.
    EXPECT_EQ(ui::utf8(info.GetName()), "岚禾•时光 时间管理软件 ");
    EXPECT_EQ(ui::utf8(info.GetVersion()), "1.8.10.0825");
    EXPECT_FALSE(info.HasDescription());
    EXPECT_EQ(ui::utf8(info.GetWebSiteURL()), preferences::home_page_url());
    // The address carries the running version as its query, so a new version number changes this
    // line as well as the version check above.
    EXPECT_EQ(ui::utf8(info.GetWebSiteURL()), std::string(core::C_URL) + "?ver=1.8.10.0825");
    EXPECT_EQ(ui::utf8(info.GetWebSiteDescription()), preferences::site_host());
    ASSERT_TRUE(info.HasIcon());
    EXPECT_EQ(info.GetIcon().GetWidth(), 48);
    EXPECT_EQ(info.GetIcon().GetHeight(), 48);
    EXPECT_FALSE(info.HasDevelopers() || info.HasDocWriters() || info.HasArtists() || info.HasTranslators() ||
                 info.HasLicence() || info.HasCopyright());

    // The box itself, in Chinese.
    std::string title, button;
    class Look : public wxExpectModalBase<AboutBox, Look> {
    public:
        Look(std::string* title, std::string* button) : title_(title), button_(button) {}

    protected:
        int OnInvoked(AboutBox* box) const override {
            *title_ = ui::utf8(box->GetTitle());
            // Without an OK button the string stays empty and the label check fails, where using a
            // null window would crash the run.
            if (wxWindow* ok = box->FindWindow(wxID_OK)) *button_ = ui::utf8(ok->GetLabel());
            // Answered from the hook, so the box's own event loop does not run here; the test that
            // calls ShowModal() directly covers that.
            return wxID_OK;
        }

    private:
        std::string* title_;
        std::string* button_;
    };
    wxTEST_DIALOG(press(d->btnAbout), Look(&title, &button));
    EXPECT_EQ(title, "关于岚禾•时光 时间管理软件 ");
    EXPECT_EQ(button, "确定");
}

TEST_F(ActionsTest, WithoutItsIconFileTheAboutBoxHasNoIcon) {
    fs::create_directories(dir / "resource");
    std::ofstream(dir / "resource" / "favicon.ico") << "not an icon";
    open();
    // The file exists but holds no image. The same dialog is asked again after the file is
    // removed, which covers a missing file too.
    EXPECT_FALSE(dialog()->about_info().HasIcon());
    fs::remove(dir / "resource" / "favicon.ico");
    EXPECT_FALSE(dialog()->about_info().HasIcon());
}

TEST_F(ActionsTest, TheAboutBoxRunsModallyAndItsButtonEndsIt) {
    open();
    AboutBox box(dialog()->about_info());
    wxTimer press_ok;
    // ShowModal() blocks, so the press has to come from inside its loop. The timer is declared
    // after the box and is therefore destroyed before it, which keeps the captured reference
    // valid.
    press_ok.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { press(static_cast<wxButton*>(box.FindWindow(wxID_OK))); });
    // Started before ShowModal(); a start placed after it would not be reached while the box is
    // open.
    press_ok.StartOnce(50);
    only_settings.Unregister();  // the box is the only dialog here
    EXPECT_EQ(box.ShowModal(), wxID_OK);
    // Put back for the rest of the fixture, which had it registered when the test began.
    only_settings.Register();
}

// The session ends while a chooser or the About box is open over the dialog: each of them and the
// dialog under it leave their loops, and the main window saves and goes.
TEST_F(ActionsTest, TheSessionEndingInAChooserOrTheAboutBoxEndsTheDialogAndSaves) {
    // The title is what end_session_in_box reports for the open window: the class name for the two
    // toolkit choosers, the real title for the About box.
    const struct {
        const char* title;
        std::function<void(D2_SettingsDialog&)> open_it;
    } cases[] = {
        {"wxFileDialog", [](D2_SettingsDialog& d) { press(d.btnSound); }},
        {"wxFontDialog", [](D2_SettingsDialog& d) { click(d.btnFont); }},
        {"关于岚禾•时光 时间管理软件 ", [](D2_SettingsDialog& d) { press(d.btnAbout); }},
    };
    for (const auto& c : cases) {
        // Opened afresh for each case, because the session's end takes the main window with it.
        open();
        // With this timer stopped, a periodic refresh cannot be what saves the row added next.
        frame->TimerRefresh.Stop();
        frame->tasks.push_back(make_task("未保存的", "待处理", "33333333-3333-4333-8333-333333333333"));
        EXPECT_EQ(end_session_in_box(c.title, c.open_it), std::vector<std::string>{c.title});
        // Two prepared rows and the one added in memory: the third can be in the file just because
        // the session's end saved it.
        EXPECT_EQ(load_tasks().size(), 3u) << c.title;
    }
}

// ---- Wiping the local data

class WipeTest : public ActionsTest {
protected:
    // The files are written first and build() comes last, so the main window starts with this
    // data; a later test reads the prepared record back as tomatos[0].
    void SetUp() override {
        ActionsTest::SetUp();
        write_files(Value::list({Value::list({Value(1.0e9), Value(1.0e9 + 1500), Value(1500), Value::list(),
                                              Value(1500), Value(0), Value(1.0e9)})}));
        fs::create_directories(dir / "Backup" / "2024-03-05");
        write_bytes(dir / "Backup" / "2024-03-05" / "10_00tasks.t", "old");
        write_bytes(dir / "record.txt", "old log");
        // Written in binary with its line ending, so a later test can compare the kept file byte
        // for byte.
        write_bytes(dir / "latest_version.txt", "1.8.10.0825\r\n");
        build();
    }
    static void write_bytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    // Presses the wipe button inside the dialog of the settings button and answers the question.
    ShownMessage wipe(int answer, int* result = nullptr) {
        // Returns what the question showed. The dialog's state goes through result, as the dialog
        // is at hand just inside the callback.
        ShownMessage shown;
        through_settings_button([&](D2_SettingsDialog& d) {
            // btnCancel is the button that starts the wipe, whatever its name suggests; the answer
            // given here is for the question it raises.
            wxTEST_DIALOG(press(d.btnCancel), ExpectMessage(answer, &shown));
            // A return code means something once the modal loop has been ended, so a dialog still
            // running is reported as kStillOpen. No gives kStillOpen; Yes gives wxID_CANCEL.
            if (result) *result = d.IsModal() ? kStillOpen : d.GetReturnCode();
        });
        return shown;
    }
};

TEST_F(WipeTest, NoChangesNothing) {
    int result = 0;
    const ShownMessage shown = wipe(wxID_NO, &result);
    EXPECT_EQ(shown.message, "警告！本操作将删除本程序在本地保存的用户数据以及自动数据备份，确认？");
    EXPECT_EQ(shown.caption, "确认清除数据");
    EXPECT_TRUE(shown.style & wxYES_NO);
    EXPECT_TRUE(shown.style & wxICON_WARNING);
    EXPECT_EQ(result, kStillOpen);
    EXPECT_FALSE(destroyed());
    // The window goes on as before: a Yes would have stopped this timer and destroyed the window.
    EXPECT_TRUE(frame->TimerRefresh.IsRunning());
    for (const char* kept : {"Backup", "tasks.t", "settings.t", "record.json", "record.txt", "latest_version.txt"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
}

// The session's end answers the open question for the user: nothing is wiped, the main window
// saves and goes, and the dialog under the question leaves its loop.
TEST_F(WipeTest, TheSessionEndingDuringTheQuestionWipesNothingAndSaves) {
    // Stopped so that a refresh cannot save the added row before the session's end does.
    frame->TimerRefresh.Stop();
    frame->tasks.push_back(make_task("未保存的", "待处理", "33333333-3333-4333-8333-333333333333"));
    const std::vector<std::string> shown =
        end_session_in_box("确认清除数据", [](D2_SettingsDialog& d) { press(d.btnCancel); });
    // Exactly one box: the session's end must not raise a further question or an error.
    EXPECT_EQ(shown, std::vector<std::string>{"确认清除数据"});
    for (const char* kept : {"Backup", "tasks.t", "settings.t", "record.json", "record.txt", "latest_version.txt"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    // Two prepared rows plus the unsaved one, which shows that the usual save ran after the
    // question was answered for the user.
    EXPECT_EQ(load_tasks().size(), 3u);
}

TEST_F(WipeTest, YesRemovesTheDataAndEndsTheProgramWithoutSavingEvenDuringAPeriod) {
    frame->CountDownStart(Value("写周报"));
    // If the period had not started, the later check that this timer stopped would prove nothing.
    ASSERT_TRUE(frame->TimerCount.IsRunning());
    // A row that exists in memory alone. An ordinary close would save it and so bring tasks.t
    // back, which the check of the removed files would notice.
    frame->tasks.push_back(make_task("未保存的", "待处理", "33333333-3333-4333-8333-333333333333"));
    int result = 0;
    wipe(wxID_YES, &result);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(destroyed());
    // The timers are read while the destroyed window is still waiting to be deleted. After flush()
    // the pointer must not be used, hence the nullptr.
    EXPECT_FALSE(frame->TimerCount.IsRunning());
    EXPECT_FALSE(frame->TimerRefresh.IsRunning());
    flush();
    frame = nullptr;
    // Checked after flush(), so a save made while the window is being deleted would be caught as
    // well.
    for (const char* gone : {"Backup", "tasks.t", "settings.t", "record.json", "record.txt"})
        EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    EXPECT_EQ(read_bytes(dir / "latest_version.txt"), "1.8.10.0825\r\n");
}

// The question stays open while the period ends and its record is written: Yes still wipes it.
TEST_F(WipeTest, ARecordWrittenWhileTheQuestionWasOpenIsWipedToo) {
    class CloseThePeriodThenYes : public wxExpectModalBase<ui::MessageBox, CloseThePeriodThenYes> {
    public:
        explicit CloseThePeriodThenYes(D0_MainFrame* frame) : frame_(frame) {}

    protected:
        int OnInvoked(ui::MessageBox*) const override {
            // Runs while the question is on screen: the period ends and its record is written
            // before the Yes is returned, so the wipe starts with a file newer than the question.
            frame_->CountDownClose();
            EXPECT_TRUE(fs::exists(core::data_path("record.json")));
            return wxID_YES;
        }

    private:
        D0_MainFrame* frame_;
    };
    frame->CountDownStart(Value("写周报"));
    // Removed after the period starts, so the check inside the question proves that closing the
    // period wrote the file, not that the prepared one was still there.
    fs::remove(dir / "record.json");
    through_settings_button(
        [&](D2_SettingsDialog& d) { wxTEST_DIALOG(press(d.btnCancel), CloseThePeriodThenYes(frame)); });
    EXPECT_TRUE(destroyed());
    flush();
    frame = nullptr;
    EXPECT_FALSE(fs::exists(dir / "record.json"));
    EXPECT_FALSE(fs::exists(dir / "tasks.t"));
}

// A long history's record goes to record.json on the saver's thread: the wipe waits for that
// write, which would otherwise put the file back after it was removed.
TEST_F(WipeTest, ARecordStillBeingWrittenInTheBackgroundIsWipedToo) {
    class CloseThePeriodThenYes : public wxExpectModalBase<ui::MessageBox, CloseThePeriodThenYes> {
    public:
        explicit CloseThePeriodThenYes(D0_MainFrame* frame) : frame_(frame) {}

    protected:
        // Unlike the test before, this one does not check for record.json here: the write is still
        // queued or running, so the file may or may not exist yet.
        int OnInvoked(ui::MessageBox*) const override {
            frame_->CountDownClose();  // queues the write, returns before it is done
            return wxID_YES;
        }

    private:
        D0_MainFrame* frame_;
    };
    // The threshold is static and shared by all main windows, so it is kept here and put back at
    // the end; otherwise later tests would save in the background too.
    const size_t kept = D0_MainFrame::background_saves_from;
    // From zero records on, a save counts as one for the background thread.
    D0_MainFrame::background_saves_from = 0;
    // Long enough that the write is still going when the wipe starts.
    const Value record = frame->tomatos[0];
    // Each entry is a deep copy, a list of its own. With the prepared record that makes 300001
    // before the period adds its own.
    for (int i = 0; i < 300000; ++i) frame->tomatos.push_back(record.deep_copy());
    frame->CountDownStart(Value("写周报"));
    fs::remove(dir / "record.json");
    through_settings_button(
        [&](D2_SettingsDialog& d) { wxTEST_DIALOG(press(d.btnCancel), CloseThePeriodThenYes(frame)); });
    EXPECT_TRUE(destroyed());
    flush();
    frame = nullptr;
    D0_MainFrame::background_saves_from = kept;
    // The background write may end after the Yes. Had the wipe not waited for it, the file could
    // be here again, although it had been removed.
    EXPECT_FALSE(fs::exists(dir / "record.json"));
    EXPECT_FALSE(fs::exists(dir / "tasks.t"));
}

TEST_F(WipeTest, AFailedRemovalSaysSoAndEndsWithoutWritingAnythingBack) {
    fs::remove(dir / "record.json");
    // A folder with something in it takes the file's place, which the wipe cannot remove as a
    // file.
    fs::create_directories(dir / "record.json");
    write_bytes(dir / "record.json" / "inside", "x");
    ShownMessage failure;
    through_settings_button([&](D2_SettingsDialog& d) {
        // The expectations are met in this order: first the question, answered with Yes, then the
        // error box about what could not be removed.
        wxTEST_DIALOG(press(d.btnCancel), ExpectMessage(wxID_YES, nullptr), ExpectMessage(wxID_OK, &failure));
    });
    EXPECT_EQ(failure.caption, "清除数据失败");
    // The message names the file, followed by the full-width colon that introduces the reason.
    EXPECT_NE(failure.message.find("record.json："), std::string::npos) << failure.message;
    EXPECT_TRUE(failure.style & wxICON_ERROR);
    // A failure does not keep the program open: once the error box is closed, the window goes as
    // after a complete wipe.
    EXPECT_TRUE(destroyed());
    flush();
    frame = nullptr;
    // The close path would have found no task file anyway; nothing came back.
    for (const char* gone : {"Backup", "tasks.t", "settings.t", "record.txt"}) EXPECT_FALSE(fs::exists(dir / gone)) << gone;
    // The content of the folder survives, so the wipe does not empty a folder it finds under a
    // data file's name.
    EXPECT_TRUE(fs::exists(dir / "record.json" / "inside"));
}

TEST_F(WipeTest, ATaskFileThatStaysIsNotWrittenOverEither) {
    // The task file's own removal fails: the close path would find it and save everything back.
    fs::remove(dir / "tasks.t");
    fs::create_directories(dir / "tasks.t");
    write_bytes(dir / "tasks.t" / "inside", "x");
    through_settings_button([&](D2_SettingsDialog& d) {
        wxTEST_DIALOG(press(d.btnCancel), ExpectMessage(wxID_YES, nullptr), ExpectMessage(wxID_OK, nullptr));
    });
    EXPECT_TRUE(destroyed());
    flush();
    frame = nullptr;
    // Still a folder: neither removed nor replaced by a newly saved task file.
    EXPECT_TRUE(fs::is_directory(dir / "tasks.t"));
    // These two were removed by the wipe. A save on closing would have written settings.t again,
    // so its absence shows that the save was held back even with tasks.t present.
    EXPECT_FALSE(fs::exists(dir / "settings.t"));
    EXPECT_FALSE(fs::exists(dir / "record.json"));
}

// ---- The automatic update check

TEST_F(ActionsTest, UntickingTheCheckEmptiesItsFileAndStoresAtOnce) {
    set("auto_check_update", Value(true));
    // The file names the running version itself, so the label starts without news of a newer one.
    std::ofstream(dir / "latest_version.txt", std::ios::binary) << "1.8.10.0825\r\n2024,3,5,10,0,0\r\n";
    open();
    D2_SettingsDialog* d = dialog();
    EXPECT_EQ(text(d->lab_history), "当前版本：1.8.10.0825\n点击访问官网检查更新");
    EXPECT_EQ(d->lab_history->GetNormalColour(), *wxBLACK);
    // Compared with a neighbouring box instead of a fixed colour, as the normal text colour
    // depends on the theme.
    EXPECT_EQ(d->AutoCheckUpdate->GetForegroundColour(), d->task_bar_icon->GetForegroundColour());
    click(d->AutoCheckUpdate);
    EXPECT_EQ(frame->setting("auto_check_update"), Value(false));
    // The file is emptied, so the version it held is no longer there to be shown.
    EXPECT_EQ(read_bytes(dir / "latest_version.txt"), "");
    EXPECT_EQ(text(d->lab_history), "当前版本：1.8.10.0825\n未进行新版本自动检查");
    EXPECT_EQ(d->lab_history->GetForegroundColour(), *wxRED);
    // Two different reds: pure red for the label, a darker one for the box.
    EXPECT_EQ(d->AutoCheckUpdate->GetForegroundColour(), wxColour("#AA0000"));
}

TEST_F(ActionsTest, TickingTheCheckRunsItBetweenTwoSplashes) {
    fs::create_directories(dir / "resource");
    fs::copy_file(fs::path(ARTWORK_DIR) / "splash.bmp", dir / "resource" / "splash.bmp");
    // Newer than the running 1.8.10.0825, since the second part is 9 against 8; the label
    // announces it as soon as the dialog opens.
    std::ofstream(dir / "latest_version.txt", std::ios::binary) << "1.9.0.0101\r\n";
    open();
    D2_SettingsDialog* d = dialog();
    EXPECT_EQ(text(d->lab_history), "有新版本： 1.9.0.0101");
    auto splashes = [] {
        std::vector<SplashWindow*> out;
        // Destroy() on a top-level window just schedules its deletion, so windows already on that
        // list are left out; otherwise a closed splash would still be counted.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* s = dynamic_cast<SplashWindow*>(w); s && !wxTheApp->IsScheduledForDestruction(s)) out.push_back(s);
        return out;
    };
    // Starting from none, the two counted after the click must both come from it.
    ASSERT_TRUE(splashes().empty());
    click(d->AutoCheckUpdate);
    EXPECT_EQ(frame->setting("auto_check_update"), Value(true));
    EXPECT_EQ(splashes().size(), 2u);
    // splashes() returns a vector of its own, so destroying the windows does not disturb the list
    // being walked.
    for (SplashWindow* s : splashes()) s->Destroy();
    EXPECT_EQ(text(d->lab_history), "有新版本： 1.9.0.0101");
    EXPECT_EQ(d->lab_history->GetForegroundColour(), *wxRED);
    // Without the splash picture the check runs all the same.
    fs::remove(dir / "resource" / "splash.bmp");
    // The first click unticks the box and the second ticks it again, so the check runs once more,
    // now with no picture to show.
    click(d->AutoCheckUpdate);
    click(d->AutoCheckUpdate);
    EXPECT_EQ(frame->setting("auto_check_update"), Value(true));
}

TEST_F(ActionsTest, AFileThatCannotBeEmptiedIsReported) {
    set("auto_check_update", Value(true));
    open();
    // A folder under the file's name cannot be opened for writing. It is made after open(), so the
    // dialog has already been opened when it appears.
    fs::create_directories(dir / "latest_version.txt" / "inside");
    D2_SettingsDialog* d = dialog();
    ShownMessage shown;
    wxTEST_DIALOG(click(d->AutoCheckUpdate), ExpectMessage(wxID_OK, &shown));
    EXPECT_EQ(shown.caption, "保存失败");
    // The choice is stored although the file could not be emptied, and the label follows the
    // choice, not the failure.
    EXPECT_EQ(frame->setting("auto_check_update"), Value(false));
    EXPECT_EQ(text(d->lab_history), "当前版本：1.8.10.0825\n未进行新版本自动检查");
}

// ---- The account button

TEST_F(ActionsTest, TheAccountButtonAlternatesWithTheAccountState) {
    set("user_id", Value("abc"));
    set("password", Value("protected digest"));
    set("keep_sync", Value(true));
    open();
    D2_SettingsDialog* d = dialog();
    // The steps below depend on starting logged in: the same button would otherwise open the
    // log-in.
    ASSERT_EQ(text(d->btnLogin), "退出账号");
    // A deep copy, so a change inside a row would show in the comparison and not just an added or
    // removed row.
    const Value tasks_before = frame->tasks.deep_copy();
    // The answer No refers to the tasks, not to the log-out: the account is left either way here,
    // and the list stays whole.
    wxTEST_DIALOG(press(d->btnLogin), ExpectMessage(wxID_NO, nullptr));  // log out, keeping the tasks
    EXPECT_EQ(frame->tasks, tasks_before);
    EXPECT_EQ(frame->setting("user_id"), Value(""));
    EXPECT_EQ(frame->setting("password"), Value(""));
    EXPECT_EQ(text(d->lab_Login), "注册岚禾·时光账号");
    EXPECT_EQ(text(d->btnLogin), "登录账号");
    EXPECT_FALSE(d->btnSync->IsEnabled());
    EXPECT_FALSE(d->keep_sync->IsEnabled());
    // The box is disabled but keeps its tick, and the stored keep_sync stays true to the end of
    // the test, so logging out does not lose the choice.
    EXPECT_TRUE(d->keep_sync->GetValue());
    // Now the log-in: its first box, cancelled.
    wxTEST_DIALOG(press(d->btnLogin), wxExpectDismissableModal<wxTextEntryDialog>(wxID_CANCEL));
    // Cancelling the first box leaves the logged-out state as it was, and no second box is
    // expected.
    EXPECT_EQ(text(d->btnLogin), "登录账号");
    EXPECT_EQ(frame->setting("user_id"), Value(""));
    // Without a digest the sync button logs in first; cancelled, it syncs nothing.
    wxTEST_DIALOG(press(d->btnSync), wxExpectDismissableModal<wxTextEntryDialog>(wxID_CANCEL));
    EXPECT_EQ(frame->setting("keep_sync"), Value(true));
}

}  // namespace
