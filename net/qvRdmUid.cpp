/*
 * Converts RDM UIDs between text, six wire bytes and the two numbers. Parse reduces its notations
 * to twelve hex digits before it reads them. ToString's "N/A" does not parse back, while
 * "0000-00000000" gives the zero UID.
 */
#include "net/qvRdmUid.h"

#include <cstdio>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<qvRdmUid> qvRdmUid::Parse(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::string digits(text);
    // Thirteen characters leave room for just one separator, after the four manufacturer digits.
    if (digits.size() == 13 && (digits[4] == ':' || digits[4] == '-'))
        digits.erase(4, 1);
    if (digits.size() != 12)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexValue(c);
        if (digit < 0)
            return std::nullopt;
        // Twelve digits of 4 bits fill 48 bits: "7A70-FFFFFF00" gives 0x7A70FFFFFF00, whose top 16
        // bits are the manufacturer and low 32 the device.
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return qvRdmUid(static_cast<uint16_t>(value >> 32), static_cast<uint32_t>(value));
}

qvRdmUid qvRdmUid::FromWire(const uint8_t* bytes)
{
    // Reads six bytes without a length check. 00 FF FF FF 70 7A becomes 7A70-FFFFFF00; the casts
    // keep the shift by 24 out of a signed int's sign bit.
    const uint32_t device = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    const uint16_t manufacturer = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    return qvRdmUid(manufacturer, device);
}

void qvRdmUid::ToWire(uint8_t* bytes) const
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(m_Device >> (8 * i));
    bytes[4] = static_cast<uint8_t>(m_Manufacturer);
    bytes[5] = static_cast<uint8_t>(m_Manufacturer >> 8);
}

std::string qvRdmUid::ToString() const
{
    if (IsZero())
        return "N/A";
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%08X", static_cast<unsigned>(m_Manufacturer), static_cast<unsigned>(m_Device));
    return text;
}
