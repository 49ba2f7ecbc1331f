#include "core/constants.h"

#include <gtest/gtest.h>

#include "core/helpers.h"

using namespace core;

namespace {

class ConstantsSymbols : public ::testing::Test {
protected:
    void TearDown() override {
        C_SYMBOL_SETUP = setup_;
        C_SYMBOL_TOMATO = tomato_;
        C_SYMBOL_CLOCK = clock_;
    }

private:
    std::string setup_ = C_SYMBOL_SETUP, tomato_ = C_SYMBOL_TOMATO, clock_ = C_SYMBOL_CLOCK;
};

}  // namespace

TEST_F(ConstantsSymbols, ByVersion) {
    struct Case {
        int major, minor;
        const char *setup, *tomato, *clock;
    } cases[] = {
        {6, 1, "设置", "", ""},
        {6, 2, "\xE2\x9A\x99", "\xF0\x9F\x8D\x85", "\xF0\x9F\x95\x93"},
        {10, 0, "\xE2\x9A\x99", "\xF0\x9F\x8D\x85", "\xF0\x9F\x95\x93"},
        {5, 11, "设置", "", ""},  // 61 by the formula, though the minor is large
    };
    for (const auto& c : cases) {
        set_symbols_for_version(c.major, c.minor);
        EXPECT_EQ(C_SYMBOL_SETUP, c.setup) << c.major << "." << c.minor;
        EXPECT_EQ(C_SYMBOL_TOMATO, c.tomato) << c.major << "." << c.minor;
        EXPECT_EQ(C_SYMBOL_CLOCK, c.clock) << c.major << "." << c.minor;
    }
}

TEST_F(ConstantsSymbols, InitializeSelectsEmojiAndExecutableFolder) {
    fs::path old = get_working_dir();
    set_working_dir("/nowhere");
    initialize();
    EXPECT_EQ(C_SYMBOL_SETUP, "\xE2\x9A\x99");
    EXPECT_EQ(C_SYMBOL_TOMATO, "\xF0\x9F\x8D\x85");
    EXPECT_EQ(C_SYMBOL_CLOCK, "\xF0\x9F\x95\x93");
    EXPECT_EQ(get_working_dir(), executable_dir());
    set_working_dir(old);
}

TEST(Constants, PageAddresses) {
    const std::string base(C_URL);
    ASSERT_TRUE(base.starts_with("https://"));
    ASSERT_TRUE(base.ends_with("/"));
    EXPECT_EQ(C_URL_LOGIN, base + "check_sign_in.html");
    EXPECT_EQ(C_URL_R_TASKS, base + "get_task_list.html");
    EXPECT_EQ(C_URL_W_TASKS, base + "put_task_list.html");
    EXPECT_EQ(C_URL_NEW_VERSION, base + "check_update.html");
}

TEST(Constants, UserAgentHeader) {
    const Dict& h = headers();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h.at("User-Agent"), Value("Kelvarin_1.8.10.0825"));
}
