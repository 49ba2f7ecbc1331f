// The tray icon and its press. Minimising needs a window manager: run through
// with_window_manager.sh, which gives this program a display of its own with openbox on it.
#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>

#include "app/loop.h"
#include "app/main_frame.h"
#include "app/ui_text.h"
#include "core/helpers.h"
#include "core/scratch.h"
#include "platform/tray.h"

namespace {

// A working folder holding the shipped icon (and a task file, for the main window).
class ResourceFolder {
public:
    // Missing and unreadable differ: the first leaves no file at all, the second a file that
    // exists but cannot be decoded as a picture.
    enum Icon { shipped, missing, unreadable };
    explicit ResourceFolder(Icon icon = shipped) : old_(core::get_working_dir()) {
        fs::create_directory(dir_ / "resource");
        if (icon == shipped) fs::copy_file(fs::path(ARTWORK_DIR) / "favicon.ico", dir_ / "resource" / "favicon.ico");
        if (icon == unreadable) write_bytes(dir_ / "resource" / "favicon.ico", "not an icon");
        fs::copy_file(fs::path(ARTWORK_DIR) / "tasks.t", dir_ / "tasks.t");
        // Last, once the files are there, because this changes the folder for the whole process.
        // The destructor puts the old one back before dir_ is destroyed.
        core::set_working_dir(dir_.path());
    }
    ~ResourceFolder() { core::set_working_dir(old_); }

private:
    ScratchDir dir_;
    fs::path old_;
};

// Records the calls the press makes, then lets them happen.
class RecordingFrame : public wxFrame {
public:
    RecordingFrame() : wxFrame(nullptr, wxID_ANY, "tray test") {}
    // wxWindow's Hide() calls Show(false), so hiding is caught here as well and recorded as
    // "Hide". The call is noted before it is passed on, which keeps the list in the order the
    // calls were made.
    bool Show(bool show = true) override {
        calls.push_back(show ? "Show" : "Hide");
        return wxFrame::Show(show);
    }
    void Iconize(bool iconize = true) override {
        calls.push_back(iconize ? "Iconize(true)" : "Iconize(false)");
        wxFrame::Iconize(iconize);
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// One press: the state of the window and its surroundings before it, the calls the press should
// make, and the state it should lead to.
struct PressCase {
    const char* name;
    // These four come first and unnamed in the table below: minimised, hidden, min2tray,
    // tray_host.
    bool minimised, hidden, min2tray, tray_host;
    Calls calls;
    // then_minimised counts only when then_shown is true; in ShownGoesToTray it is set but not
    // checked.
    bool then_minimised, then_shown;
    // Last and with a default, so only the case about an unreadable picture has to name it.
    ResourceFolder::Icon icon = ResourceFolder::shipped;
};

class TrayPressTest : public ::testing::TestWithParam<PressCase> {
protected:
    void TearDown() override {
        // The forced answer is kept outside the fixture and would otherwise reach later tests. An
        // empty value withdraws it.
        platform::set_tray_available_for_tests(std::nullopt);
        wxTheApp->ProcessIdle();
    }
};

// Brings the window into the starting state, presses once, then checks first the calls and then
// where the window ends up. The calls are complete when the handler returns, but the window
// manager answers later, so the final state has to be waited for.
TEST_P(TrayPressTest, PressTogglesTheWindow) {
    const PressCase& c = GetParam();
    ResourceFolder folder(c.icon);
    platform::set_tray_available_for_tests(c.tray_host);
    auto* frame = new RecordingFrame;
    frame->Show();
    run_loop_until([&] { return frame->IsShownOnScreen(); });
    if (c.minimised) {
        frame->Iconize(true);
        // Minimising is a request to the window manager. Without this wait the press could still
        // find the window unminimised and take the other branch.
        run_loop_until([&] { return frame->IsIconized(); });
    }
    if (c.hidden) frame->Hide();
    // Drops the calls made while setting up, so only those of the press are compared.
    frame->calls.clear();

    bool min2tray = c.min2tray;
    // The setting is passed as a function and not as a value. It refers to a local declared before
    // the icon, which therefore outlives it.
    CustomTaskBarIcon icon(frame, [&] { return min2tray; });
    wxTaskBarIconEvent press(wxEVT_TASKBAR_LEFT_DOWN, &icon);
    // The handler is called directly with a made-up event, so no real click in a tray is needed.
    icon.OnTaskBarLeftClick(press);

    EXPECT_EQ(frame->calls, c.calls);
    // A hidden window has no minimised state to wait for.
    run_loop_until([&] {
        return frame->IsShown() == c.then_shown && (!c.then_shown || frame->IsIconized() == c.then_minimised);
    });
    icon.RemoveIcon();
    // Only schedules the frame. The icon object is destroyed at the end of this function and the
    // frame in TearDown, so the icon's pointer to it stays valid throughout.
    frame->Destroy();
}

// Read each row as state, then calls. With min2tray on, a minimised window gets Show before
// Iconize(false) even if it is not hidden; with it off and the window not hidden, Iconize(false)
// is enough. Hiding needs min2tray, a tray host and an installed icon together, and always follows
// Iconize(true). The case names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, TrayPressTest,
    ::testing::Values(
        PressCase{"MinimisedRestores", true, false, false, true, {"Iconize(false)"}, false, true},
        PressCase{"MinimisedToTrayShowsThenRestores", true, false, true, true, {"Show", "Iconize(false)"}, false, true},
        PressCase{"HiddenInTrayComesBack", true, true, true, true, {"Show", "Iconize(false)"}, false, true},
        PressCase{"ShownMinimises", false, false, false, true, {"Iconize(true)"}, true, true},
        PressCase{"ShownGoesToTray", false, false, true, true, {"Iconize(true)", "Hide"}, true, false},
        // Hidden before the window manager minimised it: it still comes back, whatever min2tray.
        PressCase{"HiddenUnminimisedComesBack", false, true, true, true, {"Show", "Iconize(false)"}, false, true},
        PressCase{"HiddenWithoutMin2trayComesBack", false, true, false, true, {"Show", "Iconize(false)"}, false, true},
        // Hidden without a tray host the window could not be reached again.
        PressCase{"NoTrayHostNeverHides", false, false, true, false, {"Iconize(true)"}, true, true},
        // Nor with no icon in the tray to click: its picture could not be read.
        PressCase{"NoIconNeverHides", false, false, true, true, {"Iconize(true)"}, true, true,
                  ResourceFolder::unreadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CustomTaskBarIcon, ShowsTheProgramIcon) {
    ResourceFolder folder;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "icon");
    {
        // The inner block makes the icon go before its frame does.
        CustomTaskBarIcon icon(frame, [] { return false; });
        EXPECT_TRUE(icon.win_ico.IsOk());
        EXPECT_TRUE(icon.IsIconInstalled());
        EXPECT_EQ(icon.frame, frame);
        icon.RemoveIcon();
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// A missing picture is not an error for the constructor: the object exists and can be asked, but
// nothing is put in the tray.
TEST(CustomTaskBarIcon, MissingIconFileLeavesAnEmptySlot) {
    ResourceFolder folder(ResourceFolder::missing);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "icon");
    {
        CustomTaskBarIcon icon(frame, [] { return false; });
        EXPECT_FALSE(icon.win_ico.IsOk());
        EXPECT_FALSE(icon.IsIconInstalled());
    }
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(CustomTaskBarIcon, BalloonBecomesANotificationWithTheProgramIcon) {
    ResourceFolder folder;
    // Keeps only whether the icon was usable, which is all the checks below need.
    struct Seen {
        wxString title, text;
        bool icon;
    };
    std::vector<Seen> seen;
    // Takes the place of the desktop's notification service, so the test can read what would have
    // been shown. The lambda refers to seen, so it must be removed before seen goes out of scope.
    platform::set_notification_handler([&](const wxString& t, const wxString& x, const wxIcon& i) {
        seen.push_back({t, x, i.IsOk()});
    });
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "icon");
    {
        CustomTaskBarIcon icon(frame, [] { return false; });
        // The call names no icon, so the usable one the handler receives comes from the tray icon
        // itself.
        EXPECT_TRUE(icon.ShowBalloon(ui::text("岚禾·时光"), ui::text("休息一下"), 3000));
        icon.RemoveIcon();
    }
    // Done before the ASSERT, which leaves the function on failure and would otherwise leave a
    // handler pointing at a dead local.
    platform::set_notification_handler(nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(ui::utf8(seen[0].title), "岚禾·时光");
    EXPECT_EQ(ui::utf8(seen[0].text), "休息一下");
    EXPECT_TRUE(seen[0].icon);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// Both variables have to go: without an address GLib still looks for a bus socket under
// XDG_RUNTIME_DIR. A failure to reach one is reported by the return value and not by an exception.
TEST(Notification, WithoutSessionBusNothingIsShownAndNothingComplains) {
    ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv no_runtime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_FALSE(platform::show_notification("t", "x"));
}

// The main window's icon follows task_bar.
class SetTaskBarTest : public ::testing::Test {
protected:
    // The folder member is built before SetUp runs, so the frame already finds the icon and the
    // task file when it is constructed.
    void SetUp() override { frame = new D0_MainFrame(nullptr, wxID_ANY, "main", wxDEFAULT_FRAME_STYLE); }
    void TearDown() override {
        set(false);
        // Destroy only schedules the deletion, so a running timer could still fire on the frame
        // before idle time comes.
        frame->TimerRefresh.Stop();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Writes the setting, then applies it. The order matters, since SetTaskBar acts on the value
    // it finds in the settings.
    void set(bool on) {
        frame->settings.as_dict()["task_bar"] = core::Value(on);
        frame->SetTaskBar();
    }
    ResourceFolder folder;
    D0_MainFrame* frame = nullptr;
};

// Walks through off, off, on, on, off, on. Repeating a state must change nothing, and it starts
// with an explicit off so the outcome does not depend on the loaded settings.
TEST_F(SetTaskBarTest, IconExistsExactlyWhileTheSettingIsOn) {
    set(false);
    EXPECT_EQ(frame->tbIcon, nullptr);
    set(false);  // off with no icon: nothing happens
    EXPECT_EQ(frame->tbIcon, nullptr);

    set(true);
    // Kept to show that a second "on" leaves the same object in place. After the "off" it dangles
    // and is not used again.
    CustomTaskBarIcon* first = frame->tbIcon;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsIconInstalled());
    EXPECT_EQ(first->frame, frame);
    set(true);  // already there: no second icon
    EXPECT_EQ(frame->tbIcon, first);

    set(false);
    EXPECT_EQ(frame->tbIcon, nullptr);
    set(true);  // a fresh icon with the program picture
    ASSERT_NE(frame->tbIcon, nullptr);
    EXPECT_TRUE(frame->tbIcon->IsIconInstalled());
    EXPECT_TRUE(frame->tbIcon->win_ico.IsOk());
}

// Three presses on one icon: hide, come back, then minimise only. SetTaskBar is not called after
// min2tray changes, so an icon that had copied the value when it was made would hide the window at
// the third press as well.
TEST_F(SetTaskBarTest, PressReadsMin2trayFromTheSettingsEachTime) {
    set(true);
    frame->Show();
    run_loop_until([&] { return frame->IsShownOnScreen(); });
    platform::set_tray_available_for_tests(true);
    frame->settings.as_dict()["min2tray"] = core::Value(true);
    wxTaskBarIconEvent press(wxEVT_TASKBAR_LEFT_DOWN, frame->tbIcon);
    frame->tbIcon->OnTaskBarLeftClick(press);
    // No wait is needed, since hiding takes effect within the call; coming back and minimising go
    // through the window manager and are waited for.
    EXPECT_FALSE(frame->IsShown());
    frame->tbIcon->OnTaskBarLeftClick(press);
    run_loop_until([&] { return frame->IsShown() && !frame->IsIconized(); });
    // min2tray off now: the next press only minimises.
    frame->settings.as_dict()["min2tray"] = core::Value(false);
    frame->tbIcon->OnTaskBarLeftClick(press);
    run_loop_until([&] { return frame->IsIconized(); });
    EXPECT_TRUE(frame->IsShown());
    platform::set_tray_available_for_tests(std::nullopt);
}

// Here the window is minimised directly and not by a press, so the main frame's own handling is
// tested. Every other condition for hiding is met: the tray counts as available and both settings
// are on. Only the icon itself is not installed.
TEST(MinimiseToTray, WithoutAnIconInTheTrayTheWindowStaysReachable) {
    ResourceFolder folder(ResourceFolder::unreadable);
    platform::set_tray_available_for_tests(true);
    auto* frame = new D0_MainFrame(nullptr, wxID_ANY, "main", wxDEFAULT_FRAME_STYLE);
    frame->settings.as_dict()["task_bar"] = core::Value(true);
    frame->settings.as_dict()["min2tray"] = core::Value(true);
    frame->SetTaskBar();
    ASSERT_NE(frame->tbIcon, nullptr);
    EXPECT_FALSE(frame->tbIcon->IsIconInstalled());
    run_loop_until([&] { return frame->IsShownOnScreen(); });
    frame->Iconize(true);
    run_loop_until([&] { return frame->IsIconized(); });
    // Gives work put off to idle time its chance to run, so a hide that comes late would still be
    // caught by the next check.
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(frame->IsShown()) << "hidden with nothing in the tray to bring it back";
    platform::set_tray_available_for_tests(std::nullopt);
    frame->settings.as_dict()["task_bar"] = core::Value(false);
    // Turns the icon off again while the frame still exists, before the frame is scheduled for
    // deletion.
    frame->SetTaskBar();
    frame->TimerRefresh.Stop();
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
