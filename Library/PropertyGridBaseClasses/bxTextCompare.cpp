/*
 * Orders texts so that whole numbers come before other texts and the digits a text ends in compare
 * by value. bxCompareText parses both sides and hands two non-numbers to bxCompareNonNumericText,
 * which settles an early difference at once and leaves the rest to CompareFromStart. The digests
 * pack eight bytes into one integer for a quick first comparison; their plain part ends at the
 * same DigitTail, so both ways agree.
 */
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

locale_t CLocale()
{
    // Made on the first call and kept for the life of the process, so that strtod_l reads a
    // decimal point whatever locale the program has set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Compares two non-empty digit strings by the value they spell.
int CompareDigitValues(std::string_view a, std::string_view b)
{
    // Without leading zeros the longer string is the larger number, and equal lengths compare
    // digit by digit, so a number of any length works without overflow. "007" and "12" become "7"
    // and "12": the shorter one is less. One digit stays, so "000" becomes "0".
    while (a.size() > 1 && a.front() == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0')
        b.remove_prefix(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

size_t SignificantDigitCount(std::string_view digits)
{
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits.size();
}

int CompareChars(char a, char b)
{
    // Plain char is signed on some platforms and unsigned on others; the cast fixes the order.
    // Byte 0xC3 counts as -61 and so sorts before 'A' (65).
    const signed char sa = static_cast<signed char>(a);
    const signed char sb = static_cast<signed char>(b);
    return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t SkipDigits(std::string_view text, size_t i)
{
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i;
}

// Whether the text has the shape of a decimal number the C library reads
// whole: white space, a sign, digits with at most one point among them, an
// exponent with digits of its own. Hexadecimal numbers are left to the
// library. Most texts (UIDs, dates, notes) are told apart here, without
// copying them for strtod.
bool HasNumberShape(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        return true;
    const size_t integerStart = i;
    i = SkipDigits(text, i);
    size_t digits = i - integerStart;
    if (i < text.size() && text[i] == '.') {
        const size_t fractionStart = ++i;
        i = SkipDigits(text, i);
        digits += i - fractionStart;
    }
    // Turns away ".", "-" and also "inf" and "nan", which strtod would accept.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t exponentStart = i;
        i = SkipDigits(text, i);
        if (i == exponentStart)
            return false;
    }
    return i == text.size();
}

} // namespace

static int CompareFromStart(std::string_view a, std::string_view b);

bool bxParseNumber(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    // Up to 15 digits fit a long long and are exact in a double (below 2^53), so this short way
    // loses nothing.
    if (text.size() <= 15 && AllDigits(text)) {
        long long n = 0;
        for (char c : text)
            n = n * 10 + (c - '0');
        value = static_cast<double>(n);
        return true;
    }
    if (!HasNumberShape(text))
        return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod_l(copy.c_str(), &end, CLocale());
    // A number too large for a double, such as "1e999", comes back infinite and counts as ordinary
    // text; value is then left untouched.
    if (end == copy.c_str() || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

long long bxParseInteger(std::string_view text, long long defaultValue)
{
    if (text.empty())
        return defaultValue;
    const std::string copy(text);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would turn
    // a good number into the default.
    errno = 0;
    const long long parsed = strtoll(copy.c_str(), &end, 10);
    if (end == copy.c_str() || *end != '\0' || errno == ERANGE)
        return defaultValue;
    return parsed;
}

int bxCompareText(std::string_view a, std::string_view b)
{
    if (a == b)
        return 0;

    double na = 0, nb = 0;
    const bool aIsNumber = bxParseNumber(a, na);
    const bool bIsNumber = bxParseNumber(b, nb);
    // Different spellings of one value, such as "7" and "7.0", compare as equal here.
    if (aIsNumber && bIsNumber)
        return na < nb ? -1 : (na > nb ? 1 : 0);
    if (aIsNumber != bIsNumber)
        return aIsNumber ? -1 : 1;
    return bxCompareNonNumericText(a, b);
}

namespace {

// Where the text's trailing run of decimal digits starts (its length when
// it ends in no digit).
size_t DigitTail(std::string_view text)
{
    size_t tail = text.size();
    while (tail > 0 && IsDigit(text[tail - 1]))
        --tail;
    return tail;
}

} // namespace

int bxCompareNonNumericText(std::string_view a, std::string_view b)
{
    // Before the place where both texts' trailing numbers could start, the
    // order is that of the first differing character (or of the lengths):
    // find it directly.
    const size_t shorter = a.size() < b.size() ? a.size() : b.size();
    const size_t tailA = DigitTail(a), tailB = DigitTail(b);
    // Digits compare by value only where the rest of both texts is digits, hence from the later of
    // the two tails. "ab12" and "ac3" differ at 1, before 2, so the characters decide; "a9" and
    // "a10" differ at 1, where both tails start, and go on to CompareFromStart.
    const size_t numbersFrom = tailA > tailB ? tailA : tailB;
    size_t first = 0;
    while (first < shorter && a[first] == b[first])
        ++first;
    if (first < shorter && first < numbersFrom)
        return CompareChars(a[first], b[first]);
    if (first == shorter && shorter <= numbersFrom && a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return CompareFromStart(a, b);
}

static int CompareFromStart(std::string_view a, std::string_view b)
{
    const size_t shorter = a.size() < b.size() ? a.size() : b.size();
    size_t i = 0;
    while (i < shorter) {
        if (IsDigit(a[i]) && IsDigit(b[i]) && AllDigits(a.substr(i)) && AllDigits(b.substr(i))) {
            const int byValue = CompareDigitValues(a.substr(i), b.substr(i));
            if (byValue != 0)
                return byValue;
            // Equal values can still differ in leading zeros: for "x07" and "x7" the characters
            // '0' and '7' decide, so the padded text comes first.
            const int byChar = CompareChars(a[i], b[i]);
            if (byChar != 0)
                return byChar;
            i += SignificantDigitCount(a.substr(i)) + 1;
            continue;
        }
        const int byChar = CompareChars(a[i], b[i]);
        if (byChar != 0)
            return byChar;
        ++i;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bxTextDigest bxMakeTextDigest(std::string_view text)
{
    return bxMakeTextDigestFrom(text, 0);
}

bxTextDigest bxMakeTextDigestFrom(std::string_view text, size_t offset)
{
    // Bytes compare as signed chars: flipping the top bit makes that the
    // unsigned order. The plain part ends where a trailing number starts.
    bxTextDigest digest{};
    const size_t digitTail = DigitTail(text);
    // Places past the end of the text are filled with zero bytes. They never decide an order,
    // because PlainBytes does not reach beyond the text.
    for (size_t i = offset; i < offset + 8; ++i)
        digest.Prefix = (digest.Prefix << 8) | (i < text.size() ? static_cast<uint8_t>(text[i]) ^ 0x80u : 0u);
    const size_t plain = digitTail > offset ? digitTail - offset : 0;
    digest.PlainBytes = static_cast<uint8_t>(plain < 8 ? plain : 8);
    return digest;
}

int bxCompareTextDigests(const bxTextDigest& a, const bxTextDigest& b)
{
    // Only bytes that are plain in both digests may decide. With n = 2 the mask is
    // 0xFFFF000000000000; n = 8 has its own case because shifting a 64-bit value by 64 is
    // undefined.
    const unsigned n = a.PlainBytes < b.PlainBytes ? a.PlainBytes : b.PlainBytes;
    if (n == 0)
        return 0;
    const uint64_t mask = n == 8 ? ~uint64_t(0) : ~(~uint64_t(0) >> (8 * n));
    const uint64_t pa = a.Prefix & mask, pb = b.Prefix & mask;
    return pa == pb ? 0 : (pa < pb ? -1 : 1);
}

bool bxIsAsciiText(std::string_view text)
{
    uint64_t seen = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        // memcpy reads the word at any alignment. The byte order does not matter, since only the
        // top bit of each byte is tested at the end.
        std::memcpy(&word, text.data() + i, 8);
        seen |= word;
    }
    for (; i < text.size(); ++i)
        seen |= static_cast<unsigned char>(text[i]);
    return (seen & 0x8080808080808080ULL) == 0;
}
