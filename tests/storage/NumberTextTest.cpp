// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in the files: the leading number of a line with its rounding, and the written forms.

#include "storage/NumberText.h"

#include <gtest/gtest.h>

#include <optional>

namespace dorvash {
namespace {

struct ScaledCase {
    const char* Text;
    // How many decimal places the result keeps: it is the number times ten to this power.
    int Decimals;
    // The scaled number, or nullopt if it does not fit in 64 bits. Text without a number is 0, not
    // nullopt.
    std::optional<std::int64_t> Expected;
};

class LeadingScaledTest : public ::testing::TestWithParam<ScaledCase> {};

TEST_P(LeadingScaledTest, RoundsHalfToEven) {
    const ScaledCase& c = GetParam();
    // The quotes in the message make leading blanks visible.
    EXPECT_EQ(LeadingScaled(c.Text, c.Decimals), c.Expected) << '"' << c.Text << '"';
}

// Just an exact half goes to the even side. With four decimals 1.00005 is 10000.5 and gives 10000,
// 1.00015 is 10001.5 and gives 10002, and 1.000051 lies above the half and gives 10001. The range
// is checked after scaling: 922337203685478 fits by itself but not times 10000.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LeadingScaledTest,
    ::testing::Values(ScaledCase{" 3", 0, 3}, ScaledCase{"-3", 0, -3}, ScaledCase{"+3", 0, 3},
                      ScaledCase{"2.5", 0, 2}, ScaledCase{"3.5", 0, 4}, ScaledCase{"-2.5", 0, -2},
                      ScaledCase{"-3.5", 0, -4}, ScaledCase{"2.5000001", 0, 3},
                      ScaledCase{"2.4999999", 0, 2}, ScaledCase{"7xyz", 0, 7},
                      ScaledCase{"abc", 0, 0}, ScaledCase{"", 0, 0}, ScaledCase{"- 3", 0, 0},
                      ScaledCase{" 4", 4, 40000}, ScaledCase{"4.25", 4, 42500},
                      ScaledCase{".5", 4, 5000}, ScaledCase{"-0.25", 4, -2500},
                      ScaledCase{"1.00005", 4, 10000}, ScaledCase{"1.00015", 4, 10002},
                      ScaledCase{"1.000051", 4, 10001},
                      ScaledCase{"9223372036854775807", 0, 9223372036854775807},
                      ScaledCase{"9223372036854775808", 0, std::nullopt},
                      ScaledCase{"922337203685478", 4, std::nullopt},
                      ScaledCase{"99999999999999999999999999", 0, std::nullopt}));

// A number that is not negative gets a blank where the minus would stand; the list form adds one
// more blank at the end.
TEST(NumberForms, FieldListAndGeometryText) {
    EXPECT_EQ(FieldForm(3), " 3");
    EXPECT_EQ(FieldForm(-3), "-3");
    EXPECT_EQ(FieldForm(0), " 0");
    EXPECT_EQ(ListForm(26), " 26 ");
    EXPECT_EQ(ListForm(-1), "-1 ");
    EXPECT_EQ(FieldFormFixed(ToFixed(8)), " 8");
    EXPECT_EQ(FieldFormFixed(ToFixed(-8)), "-8");
    EXPECT_EQ(FieldFormFixed(42500), " 4.25");
    EXPECT_EQ(FieldFormFixed(-2500), "-0.25");
    // 5 / 10000: the zeros after the point must be kept, while trailing ones are dropped, as in
    // 4.25.
    EXPECT_EQ(FieldFormFixed(5), " 0.0005");
    EXPECT_EQ(GeometryText(1200), " 1200");
    EXPECT_EQ(GeometryText(-300), "-300");
    EXPECT_EQ(GeometryText(1234.5), " 1234.5");
    // Negative zero must not show a minus.
    EXPECT_EQ(GeometryText(-0.0), " 0");
}

TEST(NumberForms, GeometryNumberReadsBackAndStaysIn32Bits) {
    EXPECT_EQ(LeadingNumber(GeometryText(6000.25)), 6000.25);
    EXPECT_EQ(LeadingNumber(" -15"), -15);
    EXPECT_EQ(LeadingNumber("12.5 twips"), 12.5);
    EXPECT_EQ(LeadingNumber("nan"), 0);
    // Exponents are not read, so the number ends at the e.
    EXPECT_EQ(LeadingNumber("1e300"), 1);
    // Too large a number is clamped here, where LeadingScaled gives nullopt. The limit is the same
    // on both sides, so the lowest value is -2147483647.
    EXPECT_EQ(LeadingNumber(std::string(250, '9')), 2147483647.0);
    EXPECT_EQ(LeadingNumber("-" + std::string(250, '9')), -2147483647.0);
}

} // namespace
} // namespace dorvash
