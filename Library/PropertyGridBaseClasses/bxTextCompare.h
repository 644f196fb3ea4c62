#ifndef BX_TEXT_COMPARE_H
#define BX_TEXT_COMPARE_H

#include <string_view>

// Natural text order used for sorting lists and pools: texts that are whole
// numbers come first and compare by value; other texts compare character by
// character, with trailing decimal integers compared by value, and a shorter
// prefix sorts first. Texts are UTF-8; bytes compare as signed 8-bit values,
// so non-ASCII characters sort before all ASCII ones. Returns <0, 0 or >0.
int bxCompareText(std::string_view a, std::string_view b);

// The same order for two texts known not to be whole numbers.
int bxCompareNonNumericText(std::string_view a, std::string_view b);

// True when the whole text reads as a finite floating-point number (leading
// white space and a sign allowed, as the C library reads it).
bool bxParseNumber(std::string_view text, double& value);

// Reads a whole decimal integer (optional leading white space and sign); any
// other text gives the default. Never throws.
long long bxParseInteger(std::string_view text, long long defaultValue = 0);

#endif
