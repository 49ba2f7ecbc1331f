// parse_array against parse: the same value, or the same refusal, wherever the cuts fall.
#include "core/json.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/focus_store.h"

using core::Value;
namespace json = core::json;

namespace {

// parse_array with pieces of a few bytes, so that small texts are cut in many places.
void expect_same(const std::string& text, size_t piece) {
    SCOPED_TRACE(text.size() > 200 ? text.substr(0, 200) + "…" : text);
    Value whole;
    std::string whole_error;
    try {
        whole = json::parse(text);
    } catch (const json::ParseError& e) {
        whole_error = e.what();
    }
    try {
        const Value pieces = json::parse_array(text, {}, piece);
        EXPECT_TRUE(whole_error.empty()) << "parse refused it: " << whole_error;
        EXPECT_EQ(pieces, whole);
    } catch (const json::ParseError& e) {
        EXPECT_EQ(std::string(e.what()), whole_error);
    }
}

TEST(JsonPieces, CutsThatLandInsideTextsOrDeeperStillGiveTheWholeValue) {
    const std::string cases[] = {
        // Records as the program writes them.
        R"([[1.5, 2.5, 1, [["专注", "u-1"]], 1500, 0, 1.5], [3.5, 4.5, 1, [["写", null]], 1500, "笔记", 3.5], [5, 6, 1, [], 0, 0, 5]])",
        // The pattern of a cut inside texts, and between arrays one level down.
        R"([["a], [b", "], [", "\"], [\""], [[1], [2], [3]], [["], ["], ["x"]], [[[], []], [[]]]])",
        // Whitespace around the cuts, objects and every kind inside.
        "[ [1] ,\n [2] ,\t[ {\"k\": [1, 2], \"z\": \"], [\"} ] , [true, false, null, -0.5e3, 12345678901234567890123] ]",
        // Numbers the DOM parser refuses, in one piece.
        "[[1], [2], [123456789012345678901234567890], [1e400], [3]]",
        // Not JSON, in the ways a cut could hide.
        "[[1], [2], [3]] [[4]]", "[[1], [2], [3],]", "[[1], [2], , [3]]", "[[1], [2 [3]]", R"([["a], [b"], ["c", [1]])",
        "[[1], [2], [\"\xff\"]]", "[[1], [2], [3]", "[[1], [2], [3]]]", "[[1],\n[2]]x", "[]", "[[]]", "  [ ]  ",
        R"([[1], ["unterminated], [2]])", "[[1], [2], [3]\x01]",
    };
    for (const std::string& text : cases)
        for (size_t piece : {1, 3, 7, 20, 1000}) expect_same(text, piece);
}

TEST(JsonPieces, RandomRecordsInManyPieces) {
    std::mt19937 rng(7);
    const char* texts[] = {"\"a\"", "\"], [\"", "\"x\\\"], [\\\"y\"", "\"专注事项\"", "null", "0", "[1, [2]]", "{\"a\": \"], [\"}"};
    for (int round = 0; round < 50; ++round) {
        std::string text = "[";
        const int n = 1 + int(rng() % 40);
        for (int i = 0; i < n; ++i) {
            if (i) text += rng() % 5 ? ", " : " ,";
            text += "[" + std::to_string(rng() % 1000) + ".25, [" + texts[rng() % 8] + ", " + texts[rng() % 8] + "]]";
        }
        text += "]";
        for (size_t piece : {5, 17, 60}) expect_same(text, piece);
    }
}

TEST(JsonPieces, DepthLimitHoldsInEveryPiece) {
    json::Limits limits;
    limits.max_depth = 4;
    const std::string ok = "[[1], [[2]], [[[3]]], [4]]";
    const std::string deep = "[[1], [[2]], [[[[4]]]], [4]]";
    EXPECT_EQ(json::parse_array(ok, limits, 3), json::parse(ok, limits));
    EXPECT_THROW(json::parse_array(deep, limits, 3), json::ParseError);
    EXPECT_THROW(json::parse(deep, limits), json::ParseError);
}

}  // namespace
