/*
 * Checks the text side of the cloud exchange: a typed name and password become an account name, a
 * digest and a token, task rows become request bodies, and a reply's text becomes rows again. No
 * request is sent here; text and values go in and the result is compared directly. The request
 * bodies are compared as whole strings, so a changed blank, key order or escape fails. Rows come
 * from the shared row helper, which leaves the slots a test does not set as empty text.
 */
#include "cloud/payload.h"

#include <gtest/gtest.h>

#include "core/constants.h"
#include "core/json.h"
#include "sync_rows.h"

namespace {

using core::Value;

TEST(AccountName, TrimmedOfUnicodeWhiteSpaceAndLowerCasedByUnicode) {
    const struct {
        const char* typed;
        const char* sent;
    } cases[] = {
        {"  Alice@Example.COM ", "alice@example.com"},
        {"\u3000Bob\u3000", "bob"},            // full-width spaces
        {"\u00a0\u2003Carol\u205f\n", "carol"},
        {"\x1cX\x1f", "x"},
        {"\u200bA", "\u200ba"},                // a zero-width space is no white space
        {"Ann Lee", "ann lee"},                // inside the name it stays
        {"ΣΑΣ", "σας"},                        // final sigma
        {"Straße", "straße"},
        {"ÅNGSTRÖM", "ångström"},
        {"İstanbul", "i\u0307stanbul"},
        {"IRMAK", "irmak"},                    // never a dotless i, whatever the locale
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cloud::normalise_account_name(c.typed), c.sent) << c.typed;
}

// The blanks around " pass word " count, unlike those around an account name, and an empty
// password has a digest too.
TEST(PasswordDigest, SaltedMd5OfThePasswordAsTyped) {
    EXPECT_EQ(cloud::password_digest(""), "0591fbd841e4234692a28f043980948a");
    EXPECT_EQ(cloud::password_digest("secret"), "5cdacfdd8d663121e68aa6789abedb14");
    EXPECT_EQ(cloud::password_digest(" pass word "), "d3f06abd345f2bfd8515a4867b7b17bc");
    EXPECT_EQ(cloud::password_digest("密码"), "ab425ce1dd5e04c7868a17cd08115248");
}

TEST(SyncToken, AccountNameDotAndDigestOfNameAndDigest) {
    const std::string digest = cloud::password_digest("secret");
    EXPECT_EQ(cloud::sync_token("alice@example.com", digest), "alice@example.com.5544ed784f7dd3c716d94d99ea9ee6f1");
    // An empty password still gives a full token, since its digest is an ordinary one.
    EXPECT_EQ(cloud::sync_token("alice@example.com", cloud::password_digest("")),
              "alice@example.com.9f6f392c2892879438ec4e570776bb13");
    EXPECT_EQ(cloud::sync_token("张三", digest), "张三.bd089dc377ebb61e565e5f206e7d2f36");
}

TEST(DownloadRequest, IndexOfEveryTaskAsJsonTextInsideTheObject) {
    Value tasks = Value::list({row("a", "u1", Value(1700000000)), row("b", "u2", Value(1700000000.5))});
    // The index is JSON text inside a JSON string, hence the escaped quotes. A whole stamp is
    // written without a fraction, and 1700000000.5 keeps its half.
    EXPECT_EQ(cloud::download_request("t", tasks),
              R"({"user_id": "t", "local_task_index_json": "{\"u1\": 1700000000, \"u2\": 1700000000.5}"})");
    EXPECT_EQ(cloud::download_request("t", Value::list()), R"({"user_id": "t", "local_task_index_json": "{}"})");
}

TEST(DownloadRequest, ADuplicateIdentityKeepsThePlaceOfTheFirstAndTheStampOfTheLast) {
    // u1 comes with stamp 1, u2 with 2, then u1 again with 3: the result lists u1 first, now with
    // 3.
    Value tasks = Value::list({row("a", "u1", Value(1)), row("b", "u2", Value(2)), row("c", "u1", Value(3))});
    EXPECT_EQ(cloud::download_request("t", tasks),
              R"({"user_id": "t", "local_task_index_json": "{\"u1\": 3, \"u2\": 2}"})");
}

TEST(UploadRequest, ChineseTravelsAsEscapesEscapedOnceMore) {
    Value r = row("写周报", "u1", Value(1700000000));
    r.items()[core::C_TASK_STATUS] = Value("待处理");
    r.items()[core::C_IMPORTANCE] = Value("7");
    r.items()[core::C_URGENCY] = Value("2");
    r.items()[core::C_PROGRESS] = Value("0");
    r.items()[core::C_AUTO_PROGRESS] = Value(true);
    r.items()[core::C_CREATE_TIME] = Value(1690000000);
    const std::string body = cloud::upload_request("t", Value::list({r}));
    EXPECT_EQ(body,
              R"({"user_id": "t", "local_fresher_tasks": "[[\"\\u5199\\u5468\\u62a5\", \"\\u5f85\\u5904\\u7406\", )"
              R"(\"7\", \"2\", \"0\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"u1\", 1700000000, \"\", \"\", )"
              R"(\"\", true, 1690000000, \"\"]]"})");
    // The unsigned type matters: where char is signed, a byte from 0x80 up would be negative and
    // pass.
    for (unsigned char c : body) EXPECT_LT(c, 0x80);
}

TEST(WantedRows, TextIdentitiesInListOrder) {
    Value tasks = Value::list({row("a", "u1", Value(1)), row("b", "u2", Value(2)), row("c", "u3", Value(3))});
    // Asking for u3 before u1 still gives a before c. The number 7 and the unknown identity are
    // passed over without an error.
    Value got = cloud::wanted_rows(tasks, Value::list({Value("u3"), Value("u1"), Value(7), Value("nobody")}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][core::C_TASK_NAME], Value("a"));
    EXPECT_EQ(got[1][core::C_TASK_NAME], Value("c"));
    EXPECT_EQ(cloud::wanted_rows(tasks, Value::list({Value("nobody")})).size(), 0u);
}

TEST(Zlib, OneStreamWithHeaderAtTheDefaultLevel) {
    const std::string z = cloud::zlib_compress(R"({"a": 1})");
    // The length is given because the stream holds a zero byte after its first 11, where a plain C
    // string would end.
    EXPECT_EQ(z, std::string("\x78\x9c\xab\x56\x4a\x54\xb2\x52\x30\xac\x05\x00\x09\xe5\x02\x29", 16));
}

TEST(DownloadReply, ShapesThatParse) {
    const std::string sample(core::C_SAMPLE_UUIDS[0]);
    const std::string rows = R"([["a","b","","","","","","","","","","",")" + sample +
                             R"(",5], ["n","s","","","","","","","","","","","u9",5.5]])";
    // The last list keeps its number 3: parsing does not drop identities that are not text,
    // wanted_rows does.
    auto r = cloud::parse_download_reply("[\"Succeed.\", " + rows + ", [\"u1\", 3]]");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->return_text, "Succeed.");
    ASSERT_EQ(r->in_box_tasks.size(), 1u);  // the sample row is gone
    EXPECT_EQ(r->in_box_tasks[0][core::C_UUID], Value("u9"));
    EXPECT_EQ(r->out_box_tasks.size(), 2u);
    // A refused log-in is a well-formed reply as well; the caller has to look at return_text.
    EXPECT_TRUE(cloud::parse_download_reply(R"(["Login failed.", [], []])"));
}

// A reply must be a list of exactly three parts, a text and two lists, and its rows must be lists
// of sufficient length. One bad row rejects the whole reply.
TEST(DownloadReply, ShapesThatDoNot) {
    const char* bad[] = {
        "",
        "not json",
        R"({"a": 1})",
        R"(["Succeed.", []])",
        R"(["Succeed.", [], [], []])",
        R"([1, [], []])",
        R"(["Succeed.", {}, []])",
        R"(["Succeed.", [], {}])",
        R"(["Succeed.", [["too", "short"]], []])",
        R"(["Succeed.", ["not a row"], []])",
    };
    for (const char* text : bad) EXPECT_FALSE(cloud::parse_download_reply(text)) << text;
}

}  // namespace
