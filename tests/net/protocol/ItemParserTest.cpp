// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/ItemParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvash {
namespace {

// Checks how text is split into items at separator characters, and how the end of a parenthesised
// argument is found. Items are numbered from 1, and the helper here copies a list into a vector
// through ItemCount and GetItem so that a whole split can be compared at once. Two tables give
// texts with their expected results; a separate test covers item numbers outside the list.
std::vector<std::string> Items(const ItemList& list) {
    std::vector<std::string> items;
    for (int n = 1; n <= list.ItemCount(); ++n) {
        items.push_back(list.GetItem(n));
    }
    return items;
}

struct ParseCase {
    const char* Label;
    std::string Text;
    std::string Separators;
    int Options;
    std::vector<std::string> Expected;
};

class ParseItemsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseItemsTest, SplitsIntoExpectedItems) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(Items(ParseItems(c.Text, c.Separators, c.Options)), c.Expected);
}

// Option 1 lets parentheses protect separators, 2 does it for quotes and 3 for both; with 0 every
// separator splits. Protecting quotes stay in the item. Neighbouring separators, or one at either
// end, leave an empty item, so ",x," gives three.
INSTANTIATE_TEST_SUITE_P(
    Items, ParseItemsTest,
    ::testing::Values(
        ParseCase{"EmptyItemKept", "a,b,,c", ",", 0, {"a", "b", "", "c"}},
        ParseCase{"ParensProtect", "bob,M(3,4)", ",", 3, {"bob", "M(3,4)"}},
        ParseCase{"ParensIgnoredWithoutOption", "bob,M(3,4)", ",", 0, {"bob", "M(3", "4)"}},
        ParseCase{"QuotesProtectOption2", "a,\"b,c\",d", ",", 2, {"a", "\"b,c\"", "d"}},
        ParseCase{"QuotesProtectOption3", "a,\"b,c\",d", ",", 3, {"a", "\"b,c\"", "d"}},
        ParseCase{"QuotesIgnoredOption0", "a,\"b,c\",d", ",", 0, {"a", "\"b", "c\"", "d"}},
        ParseCase{"QuotesIgnoredOption1", "a,\"b,c\",d", ",", 1, {"a", "\"b", "c\"", "d"}},
        ParseCase{"EmptyTextIsOneItem", "", ",", 0, {""}},
        ParseCase{"SeparatorAtEnds", ",x,", ",", 0, {"", "x", ""}},
        ParseCase{"SpacesKept", " a , b ", ",", 0, {" a ", " b "}},
        ParseCase{"VersionDots", "1.0.37", ".", 0, {"1", "0", "37"}},
        ParseCase{"EverySeparatorCharSplits", "a,b.c", ",.", 0, {"a", "b", "c"}},
        // A stray ")" makes the depth negative; separators stop splitting until "(" evens it.
        ParseCase{"StrayCloseParenProtects", "a),b(,c", ",", 1, {"a),b(", "c"}},
        ParseCase{"UnclosedParenProtectsRest", "a,(b,c", ",", 1, {"a", "(b,c"}},
        ParseCase{"UnclosedQuoteProtectsRest", "a,\"b,c", ",", 2, {"a", "\"b,c"}}),
    [](const auto& info) { return std::string(info.param.Label); });

// An item outside the list reads as empty text, the same as a real empty item, so ItemCount is
// needed to tell the two apart.
TEST(GetItemTest, OutOfRangeItemsAreEmpty) {
    const ItemList list = ParseItems("a,b", ",", 0);
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.GetItem(5), "");
    EXPECT_EQ(list.GetItem(3), "");
    EXPECT_EQ(list.GetItem(0), "");
    EXPECT_EQ(list.GetItem(-1), "");
}

struct CloseParenCase {
    const char* Label;
    std::string Text;
    std::size_t Expected;
};

class FindCloseParenTest : public ::testing::TestWithParam<CloseParenCase> {};

TEST_P(FindCloseParenTest, FindsClosingPosition) {
    EXPECT_EQ(FindCloseParen(GetParam().Text), GetParam().Expected);
}

// Positions count from 1, and 0 means not found. The text starts inside an open parenthesis: in
// "1,(2,3)),x" the depth goes from 1 to 2, back to 1 at position 7 and to 0 at 8.
INSTANTIATE_TEST_SUITE_P(Positions, FindCloseParenTest,
                         ::testing::Values(CloseParenCase{"Nested", "1,(2,3)),x", 8},
                                           CloseParenCase{"First", ")", 1},
                                           CloseParenCase{"Empty", "", 0},
                                           CloseParenCase{"None", "abc", 0},
                                           CloseParenCase{"NeverBackToZero", "(()", 0},
                                           CloseParenCase{"QuotesIgnored", "\")\"", 2}),
                         [](const auto& info) { return std::string(info.param.Label); });

} // namespace
} // namespace dorvash
