/*
 * Checks the text comparison used for sorting and the two functions that read numbers out of text.
 * The comparison is meant to put numbers in numeric order even at the end of a word, and to give a
 * fixed answer for any bytes, so its cases are run in both directions. The number readers differ
 * in how they report failure: one returns false, the other returns a fallback value.
 */
#include <gtest/gtest.h>

#include <string>

#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

namespace {

struct OrderCase {
    const char* Before;
    const char* After;
};

class TextOrder : public ::testing::TestWithParam<OrderCase>
{
};

// Swapping the arguments must swap the sign; a sort relies on that.
TEST_P(TextOrder, SortsFirstBeforeSecond)
{
    const OrderCase c = GetParam();
    EXPECT_LT(bxCompareText(c.Before, c.After), 0) << c.Before << " vs " << c.After;
    EXPECT_GT(bxCompareText(c.After, c.Before), 0) << c.After << " vs " << c.Before;
}

// Digits at the end count as a number, so "item2" precedes "item10", but digits with text after
// them go by character, so "item10a" precedes "item2a". If the numbers are equal, the leading zero
// goes first. Bytes above ASCII sort before letters, and the long digit runs exceed 64 bits, so
// they cannot be compared by converting them.
INSTANTIATE_TEST_SUITE_P(Cases, TextOrder,
                         ::testing::Values(OrderCase{"item2", "item10"}, OrderCase{"10", "abc"},
                                           OrderCase{"ab", "abc"}, OrderCase{"2.5", "10"},
                                           OrderCase{"9", "10"}, OrderCase{"x9", "x10"},
                                           OrderCase{"-3", "2"}, OrderCase{"1e2", "abc"},
                                           OrderCase{"a01", "a1"}, OrderCase{"item10a", "item2a"},
                                           OrderCase{"ABCD-12345678", "ABCD-12345679"},
                                           OrderCase{"\xc3\xa9t\xc3\xa9", "abc"},
                                           OrderCase{"item99999999999999999999", "item100000000000000000000"},
                                           OrderCase{"", "a"}, OrderCase{"1623844800000", "1623844801000"}));

TEST(TextCompare, EqualTextsAreEqual)
{
    for (const char* text : {"", "a", "10", "item2", "\xff\xfe"})
        EXPECT_EQ(bxCompareText(text, text), 0) << text;
}

TEST(TextCompare, NeverReadsPastEitherText)
{
    // Texts cut out of a larger buffer: a read past the view would see the
    // digits that follow and change the answer (and ASan flags it).
    const std::string buffer = "item12345item1234599";
    // In the buffer "2345" follows directly. Read on, this text would become "item12345" and sort
    // after "item12".
    const std::string_view a(buffer.data(), 5); // "item1"
    const std::string_view b(buffer.data() + 9, 6); // "item12"
    EXPECT_LT(bxCompareText(a, b), 0);
    EXPECT_GT(bxCompareText(b, a), 0);
    const std::string bytes = "\x80\x81\xff";
    EXPECT_NE(bxCompareText(bytes, "a"), 0);
}

struct NumberCase {
    const char* Text;
    bool IsNumber;
    double Value;
};

TEST(TextCompare, WholeNumbersOnly)
{
    // The whole text must be a number. Blanks may precede it but not follow it, hexadecimal and
    // exponents count, and the words for infinity and not-a-number do not.
    const NumberCase cases[] = {{"12", true, 12},    {"-2.5", true, -2.5}, {" 7", true, 7},
                                {"7 ", false, 0},    {"1,5", false, 0},    {"", false, 0},
                                {"abc", false, 0},   {"nan", false, 0},    {"1e3", true, 1000},
                                {"0012", true, 12},  {".5", true, 0.5},    {"+3", true, 3},
                                {"\t-.5", true, -0.5}, {"0x10", true, 16}, {"-inf", false, 0},
                                {"infinity", false, 0}, {"- 3", false, 0}, {"+", false, 0},
                                {"x12", false, 0},   {"lamp 12", false, 0}, {"5.", true, 5},
                                {"1e", false, 0},    {"1e+2", true, 100},  {".", false, 0},
                                {"7A73-00100123", false, 0}, {"2020-09-13", false, 0}, {"1.2.3", false, 0}};
    for (const NumberCase& c : cases) {
        double value = 0;
        EXPECT_EQ(bxParseNumber(c.Text, value), c.IsNumber) << c.Text;
        if (c.IsNumber) {
            EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
        }
    }
}

TEST(TextCompare, IntegersFromTextNeverThrow)
{
    EXPECT_EQ(bxParseInteger("42"), 42);
    EXPECT_EQ(bxParseInteger("-42"), -42);
    EXPECT_EQ(bxParseInteger("abc"), 0);
    // The second argument is returned when the text is not entirely an integer; it is 0 if left
    // out. A number too large for the type takes the same way.
    EXPECT_EQ(bxParseInteger("12abc", 5), 5);
    EXPECT_EQ(bxParseInteger(""), 0);
    EXPECT_EQ(bxParseInteger("99999999999999999999999"), 0);
}

} // namespace
