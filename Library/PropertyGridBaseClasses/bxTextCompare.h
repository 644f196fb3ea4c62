#ifndef BX_TEXT_COMPARE_H
#define BX_TEXT_COMPARE_H

#include <cstdint>
#include <string_view>

// Natural text order used for sorting lists and pools: texts that are whole
// numbers come first and compare by value; other texts compare character by
// character, with trailing decimal integers compared by value, and a shorter
// prefix sorts first. Texts are UTF-8; bytes compare as signed 8-bit values,
// so non-ASCII characters sort before all ASCII ones. Returns <0, 0 or >0.
int bxCompareText(std::string_view a, std::string_view b);

// The same order for two texts known not to be whole numbers.
int bxCompareNonNumericText(std::string_view a, std::string_view b);

// The first bytes of a text in a form that orders like the natural text
// order as far as they reach: a comparison of two digests that differ in
// their plain bytes gives the texts' order without reading the texts again.
struct bxTextDigest {
    uint64_t Prefix;    // first 8 bytes, top bits flipped, big-endian
    uint8_t PlainBytes; // leading bytes before a trailing number can start
};
bxTextDigest bxMakeTextDigest(std::string_view text);
// The digest of the bytes from offset on, for texts whose digests agree in
// all eight bytes before it; its plain part still ends where the whole
// text's trailing number starts.
bxTextDigest bxMakeTextDigestFrom(std::string_view text, size_t offset);
// <0 or >0 when the digests decide the order of two non-numeric texts; 0
// when they do not (the texts must then be compared).
int bxCompareTextDigests(const bxTextDigest& a, const bxTextDigest& b);

// ASCII letters in lower case; every other byte as it is.
inline char bxFoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// Whether every byte of text is ASCII (read eight bytes at a time).
bool bxIsAsciiText(std::string_view text);

// True when the whole text reads as a finite floating-point number (leading
// white space and a sign allowed, as the C library reads it).
bool bxParseNumber(std::string_view text, double& value);

// Reads a whole decimal integer (optional leading white space and sign); any
// other text gives the default. Never throws.
long long bxParseInteger(std::string_view text, long long defaultValue = 0);

#endif
