#include "app/handler_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Recorded {
    std::vector<std::pair<std::string, std::string>> reports;
    Recorded() {
        ui::set_error_sink([this](const std::string& where, const std::string& what) { reports.emplace_back(where, what); });
    }
    ~Recorded() { ui::set_error_sink(nullptr); }
};

TEST(Guarded, CatchesAndReportsWhatAHandlerThrows) {
    Recorded r;
    int evt = 0;
    auto runtime = ui::guarded("OnSave", [](int&) { throw std::runtime_error("disk full"); });
    EXPECT_NO_THROW(runtime(evt));
    auto other = ui::guarded("OnOther", [](int&) { throw 42; });
    EXPECT_NO_THROW(other(evt));
    ASSERT_EQ(r.reports.size(), 2u);
    EXPECT_EQ(r.reports[0], (std::pair<std::string, std::string>{"OnSave", "disk full"}));
    EXPECT_EQ(r.reports[1].first, "OnOther");
}

TEST(Guarded, PassesTheEventThrough) {
    Recorded r;
    int evt = 1;
    auto doubler = ui::guarded("OnDouble", [](int& e) { e *= 2; });
    doubler(evt);
    EXPECT_EQ(evt, 2);
    EXPECT_TRUE(r.reports.empty());
}

}  // namespace
