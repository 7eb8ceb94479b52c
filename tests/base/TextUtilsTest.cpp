// Tokenizing BVH lines, upper-casing, the keyword table, joining tokens and writing tabs.
#include "base/TextUtils.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace kestrune;

namespace {
// The colon is in the set, so "Frames:120" gives two tokens and "Time:" loses its colon. A
// carriage return is not, so it stays on the last token of a line, as the "1.5\r" row shows.
const std::string kReaderDelimiters = " :\t\n";
}

TEST(Tokenize, SplitsLinesAsTheReaderNeeds) {
    struct Case {
        std::string line;
        StrVec tokens;
    };
    const Case cases[] = {
        {"   ROOT    Hips   ", {"ROOT", "Hips"}},
        {"Frame Time: 0.0333333", {"Frame", "Time", "0.0333333"}},
        {"Frames:120", {"Frames", "120"}},
        {"\tOFFSET\t1 2\t3\n", {"OFFSET", "1", "2", "3"}},
        {"End Site", {"End", "Site"}},
        {"a::b", {"a", "b"}},
        {"", {}},
        {" \t \t ", {}},
        {":::", {}},
        {"x", {"x"}},
        {"1.5\r", {"1.5\r"}},
    };
    // Both lists start with old content and are reused from row to row, so a tokenize that
    // appended and did not replace would fail on the first row.
    StrVec out = {"left", "over"};
    TokenViews views = {"left", "over"};
    for (const Case& c : cases) {
        EXPECT_EQ(tokenize(out, c.line, kReaderDelimiters), static_cast<int>(c.tokens.size())) << c.line;
        EXPECT_EQ(out, c.tokens) << c.line;
        EXPECT_EQ(tokenize(views, c.line, kReaderDelimiters), static_cast<int>(c.tokens.size()));
        // The views are turned into strings only to compare them with the expected tokens.
        EXPECT_EQ(StrVec(views.begin(), views.end()), c.tokens) << c.line;
    }
}

TEST(Tokenize, EveryCharacterOfTheSetDelimits) {
    StrVec out;
    EXPECT_EQ(tokenize(out, "a,b;;c d", ",;"), 3);
    EXPECT_EQ(out, (StrVec{"a", "b", "c d"}));
    // With no delimiters the whole text is one token.
    EXPECT_EQ(tokenize(out, "abc", ""), 1);
    // Both strings are built with explicit lengths because a C string would end at the zero byte.
    // That byte is an ordinary delimiter here and splits the text into "a" and "b".
    EXPECT_EQ(tokenize(out, std::string("a\0b", 3), std::string("\0", 1)), 2);
}

TEST(ToUpper, UpperCasesAsciiLettersOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"Xrotation", "XROTATION"}, {"{", "{"}, {"}", "}"}, {"a1-b_2.z", "A1-B_2.Z"},
        {"", ""}, {"\xe9t\xe9", "\xe9T\xe9"}, {"ALREADY", "ALREADY"}};
    for (auto [in, expected] : cases) {
        std::string s = in;
        // The result is the argument itself, changed in place, not a copy.
        EXPECT_EQ(&toUpper(s), &s);
        EXPECT_EQ(s, expected);
    }
}

TEST(Keywords, TableHoldsBothFormsInOrder) {
    // The first form is the upper-case one to match against, the second the spelling for output;
    // they differ where a keyword is written in mixed case or as two words, such as END and "End
    // Site". The order must follow the Keyword enum, since its values index the table.
    const std::pair<const char*, const char*> expected[static_cast<int>(Keyword::Count)] = {
        {"HIERARCHY", "HIERARCHY"}, {"ROOT", "ROOT"}, {"OFFSET", "OFFSET"}, {"CHANNELS", "CHANNELS"},
        {"JOINT", "JOINT"}, {"END", "End Site"}, {"MOTION", "MOTION"}, {"FRAMES", "Frames:"},
        {"FRAME", "Frame Time:"}, {"XROTATION", "Xrotation"}, {"YROTATION", "Yrotation"},
        {"ZROTATION", "Zrotation"}, {"XPOSITION", "Xposition"}, {"YPOSITION", "Yposition"},
        {"ZPOSITION", "Zposition"}, {"{", "{"}, {"}", "}"}};
    for (int i = 0; i < static_cast<int>(Keyword::Count); ++i) {
        EXPECT_STREQ(BVHKeywords[i].match, expected[i].first) << i;
        EXPECT_STREQ(BVHKeywords[i].written, expected[i].second) << i;
    }
    EXPECT_STREQ(bvhKeyword(Keyword::End).written, "End Site");
    EXPECT_STREQ(bvhKeyword(Keyword::CloseBrace).match, "}");
}

TEST(JoinTokens, GluesWithoutSeparator) {
    // The glued form is what the reader's unknown keyword message shows, as in "BONEChest".
    EXPECT_EQ(joinTokens({"ROOT", "Hips"}), "ROOTHips");
    EXPECT_EQ(joinTokens({"FRAME", "Time"}), "FRAMETime");
    EXPECT_EQ(joinTokens({}), "");
}

TEST(WriteTabs, WritesNTabsAndNothingForNonPositive) {
    for (int n : {-2, 0, 1, 3}) {
        std::ostringstream out;
        writeTabs(out, n);
        // The guard keeps a negative n from becoming a huge unsigned length in the string
        // constructor.
        EXPECT_EQ(out.str(), std::string(n > 0 ? n : 0, '\t')) << n;
    }
}
