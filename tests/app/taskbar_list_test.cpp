/*
 * Tests how taskbar progress and overlay icons are turned into what a Linux desktop offers.
 * Progress goes out as a launcher-entry signal on the session bus, and an overlay replaces the
 * icons of the window itself. The arithmetic is checked on its own first, then the icons on a real
 * frame, then the signals as a second bus connection receives them. The last test covers the
 * recording fake, which keeps the calls in a list instead. Frames are deleted at idle time, so
 * each teardown calls ProcessIdle after Destroy.
 */
#include "platform/taskbar_list.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "platform/taskbar_list_fake.h"

namespace {

using platform::TaskbarList;

// The state decides whether a bar is shown and whether the value counts. Error with 30 of 120
// gives 0.25, while NoProgress and Indeterminate both give 0.0 for 5 of 10 and differ only in
// visibility. The fraction stays within 0 to 1, so 20 of 10 gives 1.0 and not 2.0.
TEST(LauncherProgress, StateAndValueAsADockSeesThem) {
    struct Case {
        TaskbarList::State state;
        uint64_t completed, total;
        bool visible;
        double progress;
    };
    const Case cases[] = {
        {TaskbarList::NoProgress, 5, 10, false, 0.0},
        {TaskbarList::Error, 30, 120, true, 0.25},
        {TaskbarList::Normal, 120, 120, true, 1.0},
        {TaskbarList::Paused, 20, 10, true, 1.0},  // past the end stays full
        {TaskbarList::Normal, 7, 0, true, 0.0},    // no whole: nothing filled, no division
        {TaskbarList::Indeterminate, 5, 10, true, 0.0},
    };
    for (const Case& c : cases) {
        platform::LauncherProgress p = platform::launcher_progress(c.state, c.completed, c.total);
        EXPECT_EQ(p.visible, c.visible) << c.state << " " << c.completed << "/" << c.total;
        EXPECT_DOUBLE_EQ(p.progress, c.progress) << c.state << " " << c.completed << "/" << c.total;
    }
}

// The size is what tells icons apart in these tests, since icon_widths compares widths only.
wxIcon square_icon(int size, unsigned char grey) {
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), grey, grey, grey);
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

// Lists the widths in bundle order, so an expected {16, 32} checks the number of icons and their
// order as well as their sizes.
std::vector<int> icon_widths(const wxTopLevelWindow& w) {
    std::vector<int> widths;
    const wxIconBundle icons = w.GetIcons();
    for (size_t i = 0; i < icons.GetIconCount(); ++i) widths.push_back(icons.GetIconByIndex(i).GetWidth());
    return widths;
}

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "overlay");
        // Two sizes, so a restore that brought back only one icon would show up in the widths.
        wxIconBundle own;
        own.AddIcon(square_icon(16, 10));
        own.AddIcon(square_icon(32, 20));
        frame->SetIcons(own);
    }
    void TearDown() override {
        frame->Destroy();
        // Destroy only schedules the frame; this deletes it now, while list still exists, because
        // the fixture's members are destroyed after TearDown.
        wxTheApp->ProcessIdle();
    }
    wxFrame* frame = nullptr;
    // A new list for each test, as the icons it remembers for a window must not carry over to the
    // next frame.
    std::unique_ptr<TaskbarList> list = platform::make_taskbar_list();
};

// Two overlays in a row are the point here: the own icons have to be saved at the first one only.
// Saving again at the second would store the 64 pixel overlay, and removal would then bring back
// {64} in place of {16, 32}.
TEST_F(OverlayTest, OverlayBecomesTheWindowIconAndRemovalRestoresTheOwnIcons) {
    wxIcon first = square_icon(64, 200), second = square_icon(48, 100);
    list->SetOverlayIcon(frame, &first, "");
    EXPECT_EQ(icon_widths(*frame), std::vector<int>{64});
    list->SetOverlayIcon(frame, &second, "");
    EXPECT_EQ(icon_widths(*frame), std::vector<int>{48});
    // Removal brings back the icons from before the first overlay, not the previous overlay.
    list->SetOverlayIcon(frame, nullptr, "");
    EXPECT_EQ(icon_widths(*frame), (std::vector<int>{16, 32}));
}

// With no overlay set there is nothing saved, so a removal must leave the current icons as they
// are and not replace them with an empty bundle. A pointer to an icon that is not Ok counts as a
// removal too.
TEST_F(OverlayTest, RemovalWithoutOverlayAndEmptyIconsChangeNothing) {
    list->SetOverlayIcon(frame, nullptr, "");
    EXPECT_EQ(icon_widths(*frame), (std::vector<int>{16, 32}));
    wxIcon empty;  // what the idle timer hands over
    list->SetOverlayIcon(frame, &empty, "");
    EXPECT_EQ(icon_widths(*frame), (std::vector<int>{16, 32}));
}

// Only top-level windows carry these icons. The panel sits inside the frame, so the final check
// also shows that a call for a child is not passed up to its parent.
TEST_F(OverlayTest, ChildWindowsAndNullWindowsAreIgnored) {
    auto* child = new wxPanel(frame);
    wxIcon icon = square_icon(64, 200);
    list->SetOverlayIcon(child, &icon, "");
    list->SetOverlayIcon(nullptr, &icon, "");
    list->SetProgressState(nullptr, TaskbarList::Error);
    list->SetProgressValue(child, 1, 2);
    EXPECT_EQ(icon_widths(*frame), (std::vector<int>{16, 32}));
}

// Listens on a private session bus for the launcher-entry signal that docks read.
class LauncherBusTest : public ::testing::Test {
protected:
    // One private bus for the suite: our shared connection to it lives as long as the process,
    // and taking the bus down would wait for that connection to go.
    static void SetUpTestSuite() {
        // The bus is static and started once for the suite, while the listener and the frame are
        // made anew for every test.
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        // It also points DBUS_SESSION_BUS_ADDRESS at the bus, and unsets DISPLAY: later tests of
        // this process that start the program need the display back.
        const char* display = std::getenv("DISPLAY");
        // Copied into a string because the pointer from getenv may no longer be valid once the
        // variable has been unset.
        const std::string kept = display ? display : "";
        g_test_dbus_up(bus_);
        if (display) setenv("DISPLAY", kept.c_str(), 1);
    }
    // Stops the daemon without the wait for the shared connection that g_test_dbus_down would
    // make.
    static void TearDownTestSuite() { g_test_dbus_stop(bus_); }

    void SetUp() override {
        GError* error = nullptr;
        // A connection of its own, separate from the one the signals are sent on, so the test sees
        // what another program on the bus would see. The message-bus flag makes GLib register with
        // the daemon, which is needed before signals are routed to it.
        listener_ = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(bus_),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(listener_) << (error ? error->message : "");
        // Sender and object path are left open, so the signal is matched by interface and name
        // alone. The callback gets this fixture as its user data.
        subscription_ = g_dbus_connection_signal_subscribe(listener_, nullptr, "com.canonical.Unity.LauncherEntry",
                                                           "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                           on_update, this, nullptr);
        frame_ = new wxFrame(nullptr, wxID_ANY, "launcher");
    }
    void TearDown() override {
        frame_->Destroy();
        wxTheApp->ProcessIdle();
        if (listener_) {
            // Unsubscribed before the connection closes and the fixture goes away, since the
            // callback holds a plain pointer to it.
            g_dbus_connection_signal_unsubscribe(listener_, subscription_);
            g_dbus_connection_close_sync(listener_, nullptr, nullptr);
            g_object_unref(listener_);
        }
    }

    struct Update {
        std::string app;
        bool visible;
        double progress;
    };

    static void on_update(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                          GVariant* params, gpointer self) {
        const gchar* app = nullptr;
        GVariant* props = nullptr;
        // The format borrows the string from params but takes a new reference to the dictionary,
        // so props has to be released below and app must not be.
        g_variant_get(params, "(&s@a{sv})", &app, &props);
        gboolean visible = FALSE;  // a gboolean is an int, not a bool
        // Starts at a value no real progress can have, so a signal without the key shows up as -1
        // in the comparison.
        double progress = -1;
        g_variant_lookup(props, "progress-visible", "b", &visible);
        g_variant_lookup(props, "progress", "d", &progress);
        Update u{app, visible != FALSE, progress};
        g_variant_unref(props);
        static_cast<LauncherBusTest*>(self)->updates.push_back(u);
    }

    // Runs the default main context, where GLib delivers the signals, so on_update is called from
    // inside this loop on the test's own thread and updates needs no lock. It blocks until n have
    // arrived: ask for exactly as many as the calls should produce.
    void wait_for_updates(size_t n) {
        while (updates.size() < n) g_main_context_iteration(nullptr, TRUE);
    }

    static inline GTestDBus* bus_ = nullptr;
    GDBusConnection* listener_ = nullptr;
    guint subscription_ = 0;
    wxFrame* frame_ = nullptr;
    std::vector<Update> updates;
};

// Six calls should give four signals: the first state shows an empty bar, then come 0.25, 1.0 and
// the hidden bar. The repeated tick in the middle must stay silent.
TEST_F(LauncherBusTest, CountdownTicksAndCloseReachTheDock) {
    auto list = platform::make_taskbar_list();
    list->SetProgressState(frame_, TaskbarList::Error);  // a tick of a running period
    list->SetProgressValue(frame_, 30, 120);
    list->SetProgressState(frame_, TaskbarList::Error);  // next tick, same value: nothing new
    list->SetProgressValue(frame_, 30, 120);
    list->SetProgressValue(frame_, 120, 120);  // the close: final value, then no progress
    list->SetProgressState(frame_, TaskbarList::NoProgress);
    wait_for_updates(4);
    ASSERT_EQ(updates.size(), 4u);
    const Update expected[] = {{"application://orvanta.desktop", true, 0.0},
                               {"application://orvanta.desktop", true, 0.25},
                               {"application://orvanta.desktop", true, 1.0},
                               {"application://orvanta.desktop", false, 0.0}};
    // The order matters as much as the count. A signal sent again for the repeated tick would land
    // at index 2, where 1.0 is expected, and fail there.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(updates[i].app, expected[i].app) << i;
        EXPECT_EQ(updates[i].visible, expected[i].visible) << i;
        EXPECT_DOUBLE_EQ(updates[i].progress, expected[i].progress) << i;
    }
}

// Setting a value is enough to bring the bar back after NoProgress, without another state call.
// NoProgress is also sent when it is the first call on a new list, which is why two signals are
// awaited.
TEST_F(LauncherBusTest, ValueAfterNoProgressShowsTheBarAgain) {
    auto list = platform::make_taskbar_list();
    list->SetProgressState(frame_, TaskbarList::NoProgress);
    list->SetProgressValue(frame_, 1, 4);
    wait_for_updates(2);
    EXPECT_FALSE(updates[0].visible);
    EXPECT_TRUE(updates[1].visible);
    EXPECT_DOUBLE_EQ(updates[1].progress, 0.25);
}

TEST(RecordingTaskbarList, KeepsCallsInOrderWithTheirArguments) {
    platform::RecordingTaskbarList fake;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "fake");
    // The second icon is default-made and therefore not Ok; the fake must record it as no icon,
    // although the pointer it gets is not null.
    wxIcon icon = square_icon(256, 1), none;
    fake.SetProgressState(frame, TaskbarList::Error);
    fake.SetProgressValue(frame, 10, 1500);
    fake.SetOverlayIcon(frame, &icon, "");
    fake.SetOverlayIcon(frame, &none, "");
    ASSERT_EQ(fake.calls.size(), 4u);
    using Call = platform::RecordingTaskbarList::Call;
    EXPECT_EQ(fake.calls[0].kind, Call::State);
    // The state is recorded as its number, and Error is 4.
    EXPECT_EQ(fake.calls[0].state, 4u);
    EXPECT_EQ(fake.calls[1].completed, 10u);
    EXPECT_EQ(fake.calls[1].total, 1500u);
    EXPECT_TRUE(fake.calls[2].has_icon);
    EXPECT_EQ(fake.calls[2].icon_size, wxSize(256, 256));
    EXPECT_FALSE(fake.calls[3].has_icon);
    EXPECT_TRUE(fake.calls[3].description.empty());
    for (const Call& c : fake.calls) EXPECT_EQ(c.window, frame);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
