// Main of the test programs that need a wxApp (and so a display; run them under xvfb-run -a).
// A failed wxWidgets assertion fails the test instead of opening a dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../scratch_dir.h"
#include "../wx_assert.h"

namespace {

// GLib reads the user's folders once per process, and GTK's choosers write there (bookmarks,
// recent files) whatever HOME a test sets later: without this they would be the first test's,
// which that test removes and a later chooser makes again. The variable itself is put back.
void give_the_toolkit_a_home(const ScratchDir& home) {
    std::error_code ec;
    std::filesystem::create_directories(home / ".local" / "share", ec);
    std::optional<std::string> old;
    if (const char* h = std::getenv("HOME")) old = h;
    setenv("HOME", home.path().c_str(), 1);
    g_get_home_dir();
    g_get_user_config_dir();
    g_get_user_data_dir();
    g_get_user_cache_dir();
    if (old)
        setenv("HOME", old->c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace


int main(int argc, char** argv) {
    if (!std::getenv("TZ")) setenv("TZ", "UTC", 1);
    testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the tests at build time, where there may be no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

    const ScratchDir toolkit_home("orvanta-gui-home");
    give_the_toolkit_a_home(toolkit_home);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "wxWidgets could not start (no display? run under xvfb-run -a)\n");
        return 2;
    }
    wxSetAssertHandler(fail_on_wx_assert);
    wxLog::EnableLogging(false);
    int rc = 2;
    if (wxTheApp->CallOnInit()) {
        wxInitAllImageHandlers();
        rc = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return rc;
}
