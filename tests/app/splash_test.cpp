/*
 * Checks the splash window in two layers: plain functions that work out the place and colour of
 * the text, then real windows driven through wxWidgets. ShowSplash takes its picture and the
 * recorded latest version from the process-wide working folder, so a test that calls it first sets
 * up a SplashFolder, which puts the old folder back when it goes out of scope. The windows live on
 * the heap and wx deletes them at idle time, so a test that opened one ends with close_now or
 * waits for the destroy event.
 */
#include "app/splash.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include "app/loop.h"
#include "app/ui_text.h"
#include "core/constants.h"
#include "core/helpers.h"
#include "core/scratch.h"

namespace {

TEST(SplashTextPosition, HalvesGoToTheEvenNeighbour) {
    struct Case {
        wxSize window;
        wxPoint expected;
    };
    const Case cases[] = {
        {{480, 300}, {285, 260}},  // 285.0, 260.14
        {{510, 300}, {302, 260}},  // 302.5 -> 302
        {{6, 21}, {8, 21}},        // 8.5 -> 8
        {{18, 21}, {16, 21}},      // 15.5 -> 16
        {{0, 0}, {5, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splash_text_position(c.window), c.expected) << c.window.x << "x" << c.window.y;
}

// The marker alone decides the colour: the second case has no version after it and is still red.
// Empty text falls to pink like any other text without the marker.
TEST(SplashTextColour, RedOnlyForARecordedNewerVersion) {
    const wxColour red(ui::text(core::C_RED)), pink(ui::text(core::C_PINK));
    struct Case {
        const char* update;
        wxColour expected;
    };
    const Case cases[] = {
        {"有新版本： 1.8.11.0901", red},
        {"有新版本：", red},
        {"当前版本为最新版本", pink},
        {"未进行新版本自动检查", pink},
        {"有新版本: 1.8.11.0901", pink},  // an ASCII colon is not the marker
        {"", pink},
    };
    for (const Case& c : cases) EXPECT_EQ(splash_text_colour(c.update), c.expected) << c.update;
}

// A working folder with a splash picture of the given size (or the shipped one) and, when given,
// a latest_version.txt.
class SplashFolder {
public:
    // A default picture size is 0 x 0 and selects the shipped file; an empty latest leaves
    // latest_version.txt out, which is how a test gets the "not checked" text.
    explicit SplashFolder(wxSize picture = {}, std::string latest = {}) : old_(core::get_working_dir()) {
        fs::create_directory(dir_ / "resource");
        if (picture.x > 0) {
            wxImage image(picture.x, picture.y);
            // One flat colour, so a pixel read back from the screen has a known value wherever it
            // is taken inside the picture.
            image.SetRGB(wxRect(picture), 0x20, 0x40, 0x60);
            image.SaveFile(ui::text((dir_ / "resource" / "splash.bmp").string()), wxBITMAP_TYPE_BMP);
        } else {
            fs::copy_file(fs::path(ARTWORK_DIR) / "splash.bmp", dir_ / "resource" / "splash.bmp");
        }
        if (!latest.empty()) write_bytes(dir_ / "latest_version.txt", latest);
        // Switched last, when the files are all in place. old_ was read before this, so it still
        // names the previous folder.
        core::set_working_dir(dir_.path());
    }
    // The body runs before the members are destroyed, so the process has left the scratch folder
    // by the time dir_ goes.
    ~SplashFolder() { core::set_working_dir(old_); }

private:
    ScratchDir dir_;
    fs::path old_;
};

// Closes whatever a test left open, so no window outlives its test.
void close_now(SplashWindow* w) {
    if (!w) return;
    // A window that has already closed itself is only waiting for deletion and must not be
    // destroyed a second time. Either way the ProcessIdle below does the actual delete, after
    // which w is dangling.
    if (!wxTheApp->IsScheduledForDestruction(w)) w->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(ShowSplash, ShippedPictureGivesTheDocumentedPlaceAndText) {
    SplashFolder folder;
    SplashWindow* splash = ShowSplash();
    EXPECT_EQ(splash->GetSize(), wxSize(480, 300));
    EXPECT_EQ(splash->GetTextPosition(), wxPoint(285, 260));
    EXPECT_EQ(ui::utf8(splash->GetText()), "当前版本： " + std::string(core::C_VERSION) + "\n未进行新版本自动检查");
    EXPECT_EQ(splash->GetTextColour(), wxColour(ui::text(core::C_PINK)));
    // No event loop has run in this test: the picture and text are painted all the same.
    EXPECT_TRUE(splash->shows_current_text());
    EXPECT_TRUE(splash->HasFlag(wxSTAY_ON_TOP) && splash->HasFlag(wxFRAME_NO_TASKBAR) &&
                splash->HasFlag(wxFRAME_SHAPED));
    close_now(splash);
}

TEST(ShowSplash, PictureIsOnScreenBeforeAnyLoopRuns) {
    // The window is one pixel larger each way than its picture, so 479 x 299 gives the same 480 x
    // 300 window as the shipped artwork.
    SplashFolder folder({479, 299});
    SplashWindow* splash = ShowSplash();
    wxScreenDC screen;
    wxColour seen;
    wxPoint corner = splash->GetScreenPosition();
    ASSERT_TRUE(screen.GetPixel(corner.x + 10, corner.y + 10, &seen));
    EXPECT_EQ(seen, wxColour(0x20, 0x40, 0x60));
    close_now(splash);
}

TEST(ShowSplash, WiderPictureMovesTheText) {
    // Only the first line of the file reaches the text, without its carriage return; the date line
    // is not shown.
    SplashFolder folder({509, 299}, "1.8.11.0901\r\n2024,08,28,10,00,05\r\n");
    SplashWindow* splash = ShowSplash();
    EXPECT_EQ(splash->GetSize(), wxSize(510, 300));
    EXPECT_EQ(splash->GetTextPosition(), wxPoint(302, 260));
    EXPECT_EQ(ui::utf8(splash->GetText()), "当前版本： " + std::string(core::C_VERSION) + "\n有新版本： 1.8.11.0901");
    EXPECT_EQ(splash->GetTextColour(), wxColour(ui::text(core::C_RED)));
    close_now(splash);
}

TEST(ShowSplash, MissingPictureStopsTheStart) {
    SplashFolder folder({10, 10});
    fs::remove(core::get_working_dir() / "resource" / "splash.bmp");
    // Counted before the call, so the last check shows that the exception leaves no half-made
    // window behind.
    const size_t windows = wxTopLevelWindows.size();
    EXPECT_THROW(ShowSplash(), std::runtime_error);
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
}

wxBitmap plain_bitmap() {
    wxImage image(40, 30);
    return wxBitmap(image);
}

TEST(SplashWindow, ClosesOnButtonPressOrKeyOnly) {
    struct Case {
        const char* name;
        wxEventType type;
        bool closes;
    };
    const Case cases[] = {
        {"left press", wxEVT_LEFT_DOWN, true},   {"right press", wxEVT_RIGHT_DOWN, true},
        {"key press", wxEVT_KEY_DOWN, true},     {"left release", wxEVT_LEFT_UP, false},
        {"middle press", wxEVT_MIDDLE_DOWN, false}, {"motion", wxEVT_MOTION, false},
    };
    for (const Case& c : cases) {
        // A lifetime of 600000 ms, ten minutes, keeps the timer out of the test: only the event
        // sent below can close the window.
        auto* splash = new SplashWindow(nullptr, plain_bitmap(), 600000, kSplashStyle);
        if (c.type == wxEVT_KEY_DOWN) {
            wxKeyEvent key(c.type);
            key.SetEventObject(splash);
            splash->ProcessWindowEvent(key);
        } else {
            wxMouseEvent mouse(c.type);
            mouse.SetEventObject(splash);
            splash->ProcessWindowEvent(mouse);
        }
        // ProcessWindowEvent runs the handlers before it returns, so the closing is visible here
        // without a loop. The window still exists at this point, since deletion waits for idle
        // time.
        EXPECT_EQ(wxTheApp->IsScheduledForDestruction(splash), c.closes) << c.name;
        close_now(splash);
    }
}

TEST(SplashWindow, ClosesItselfWhenItsTimeIsUp) {
    bool destroyed = false;
    auto* splash = new SplashWindow(nullptr, plain_bitmap(), 20, kSplashStyle);
    splash->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        // Destroy events travel up from child windows too, so only the one from the splash itself
        // counts.
        if (e.GetEventObject() == splash) destroyed = true;
        e.Skip();
    });
    EXPECT_EQ(splash->GetSize(), wxSize(41, 31));
    run_loop_until([&] {
        wxTheApp->ProcessIdle();  // pending deletions happen at idle time
        return destroyed;
    });
    EXPECT_TRUE(destroyed);
}

TEST(SplashWindow, EverySetterRepaintsAtOnce) {
    auto* splash = new SplashWindow(nullptr, plain_bitmap(), 600000, kSplashStyle);
    // Waits for a first up-to-date paint. No loop runs after this, so each later check can pass
    // only if the setter itself painted.
    run_loop_until([&] { return splash->shows_current_text(); });
    splash->SetText(ui::text("当前版本： x"));
    EXPECT_TRUE(splash->shows_current_text());
    splash->SetTextColour(*wxRED);
    EXPECT_TRUE(splash->shows_current_text());
    splash->SetTextPosition({3, 4});
    EXPECT_TRUE(splash->shows_current_text());
    close_now(splash);
}

}  // namespace
