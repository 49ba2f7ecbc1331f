#include "platform/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "scratch.h"

using platform::is_protected_text;
using platform::protect_text;
using platform::unprotect_text;

namespace {

constexpr const char* kDigest = "5f4dcc3b5aa765d61d8327deb882cf99";

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class DataProtection : public testing::Test {
protected:
    fs::path config() const { return dir_ / "config"; }
    fs::path key_file() const { return config() / "orvanta" / "data-protection.key"; }

    ScratchDir dir_;
    ScopedEnv home_{"HOME", (dir_ / "home").string()};
    ScopedEnv xdg_{"XDG_CONFIG_HOME", config().string()};
};

}  // namespace

TEST_F(DataProtection, RoundTrip) {
    for (std::string plain : {std::string(kDigest), std::string("密码摘要"), std::string(), std::string(5000, 'a'),
                              std::string("a\0b", 3)}) {
        std::string stored = protect_text(plain);
        EXPECT_TRUE(is_protected_text(stored));
        if (plain.size() > 3) {
            EXPECT_EQ(stored.find(plain), std::string::npos);
        }
        EXPECT_EQ(unprotect_text(stored), plain);
    }
    // A fresh nonce every time: equal digests do not give equal file contents.
    EXPECT_NE(protect_text(kDigest), protect_text(kDigest));
}

TEST_F(DataProtection, KeyFileIsPrivateAndMadeOnce) {
    EXPECT_FALSE(fs::exists(key_file()));
    std::string first = protect_text(kDigest);
    ASSERT_TRUE(fs::exists(key_file()));
    EXPECT_EQ(mode_of(key_file()), 0600u);
    EXPECT_EQ(mode_of(key_file().parent_path()), 0700u);
    EXPECT_EQ(fs::file_size(key_file()), 32u);
    const std::string key = read_bytes(key_file());

    protect_text("other");
    EXPECT_EQ(read_bytes(key_file()), key);
    EXPECT_EQ(unprotect_text(first), kDigest);
    EXPECT_EQ(listing(key_file().parent_path()), "data-protection.key;");
}

TEST_F(DataProtection, HomeConfigWithoutXdg) {
    ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
    std::string stored = protect_text(kDigest);
    EXPECT_TRUE(fs::exists(dir_ / "home" / ".config" / "orvanta" / "data-protection.key"));
    EXPECT_EQ(unprotect_text(stored), kDigest);
}

TEST_F(DataProtection, InstancesStartingTogetherShareOneKey) {
    std::vector<std::string> stored(8);
    std::vector<std::thread> threads;
    for (auto& s : stored) threads.emplace_back([&s] { s = protect_text(kDigest); });
    for (auto& t : threads) t.join();
    for (const auto& s : stored) EXPECT_EQ(unprotect_text(s), kDigest);
    EXPECT_EQ(listing(key_file().parent_path()), "data-protection.key;");
}

TEST_F(DataProtection, OtherUsersValueDoesNotUnprotect) {
    std::string mine = protect_text(kDigest);
    ScopedEnv other("XDG_CONFIG_HOME", (dir_ / "other-user").string());
    EXPECT_EQ(unprotect_text(mine), std::nullopt);  // no key at all there
    EXPECT_FALSE(fs::exists(dir_ / "other-user")) << "reading must not make a key";
    protect_text("their own");
    EXPECT_EQ(unprotect_text(mine), std::nullopt);  // a key, but not the one it was sealed with
}

TEST_F(DataProtection, DamagedValueDoesNotUnprotect) {
    const std::string good = protect_text(kDigest);
    const std::string body = good.substr(good.find("v1:") + 3);
    auto flip = [&](size_t i) {
        std::string s = good;
        s[i] = s[i] == 'A' ? 'B' : 'A';
        return s;
    };
    const std::string head = good.substr(0, good.size() - body.size());
    for (const std::string& bad : {
             flip(head.size()),                      // nonce
             flip(head.size() + 20),                 // ciphertext
             flip(good.size() - 3),                  // tag
             good.substr(0, good.size() - 4),        // cut short
             head + body.substr(4),                  // nonce cut off
             head,                                   // nothing after the prefix
             head + "!!!!" + body.substr(4),         // not Base64
             "protected:v2:" + body,                 // another format version
             std::string(kDigest),                   // a plain digest is not a protected value
         })
        EXPECT_EQ(unprotect_text(bad), std::nullopt) << bad;
}

TEST_F(DataProtection, DamagedKeyFileIsNotReplaced) {
    std::string stored = protect_text(kDigest);
    write_bytes(key_file(), "short");
    EXPECT_EQ(unprotect_text(stored), std::nullopt);
    EXPECT_THROW(protect_text(kDigest), std::runtime_error);
    EXPECT_EQ(read_bytes(key_file()), "short");
}

TEST_F(DataProtection, NoKeyCanBeMadeThrows) {
    write_bytes(dir_ / "plain-file", "x");
    ScopedEnv bad("XDG_CONFIG_HOME", (dir_ / "plain-file" / "config").string());
    EXPECT_THROW(protect_text(kDigest), std::runtime_error);
}

TEST(DataProtectionForm, PlainDigestIsNotProtected) {
    EXPECT_FALSE(is_protected_text(kDigest));
    EXPECT_FALSE(is_protected_text(""));
    EXPECT_FALSE(is_protected_text("protected:v"));
    EXPECT_TRUE(is_protected_text("protected:v1:AAAA"));
}
