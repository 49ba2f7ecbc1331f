// Main of the test programs that need a wxApp (and so a display; run them under xvfb-run -a).
// A failed wxWidgets assertion fails the test instead of opening a dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

#include "../wx_assert.h"


int main(int argc, char** argv) {
    if (!std::getenv("TZ")) setenv("TZ", "UTC", 1);
    testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the tests at build time, where there may be no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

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
