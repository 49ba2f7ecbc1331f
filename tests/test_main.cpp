#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdlib>

#include "wx_assert.h"


int main(int argc, char** argv) {
    // Tests see the same time zone unless they pin one themselves.
    if (!std::getenv("TZ")) setenv("TZ", "UTC", 1);
    testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk()) return 2;
    wxSetAssertHandler(fail_on_wx_assert);
    wxLog::EnableLogging(false);
    return RUN_ALL_TESTS();
}
