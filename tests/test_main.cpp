#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdlib>

namespace {

void fail_on_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "wxWidgets assertion failed in " << func.utf8_str() << ": "
                                          << cond.utf8_str() << " " << msg.utf8_str();
}

}  // namespace

int main(int argc, char** argv) {
    // Tests see the same time zone unless they pin one themselves.
    if (!std::getenv("TZ")) setenv("TZ", "UTC", 1);
    testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk()) return 2;
    wxSetAssertHandler(fail_on_assert);
    wxLog::EnableLogging(false);
    return RUN_ALL_TESTS();
}
