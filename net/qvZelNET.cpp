/*
 * Translates between zelNET datagrams and C++ values. The announce and note encoders start from
 * zero-filled buffers, write the common header and then any fields at their layout offsets, so a
 * byte that nothing writes stays zero. Decoding checks length and opcode once, then reads fixed
 * offsets and repairs the texts on the way. An acknowledgement is made from the received bytes and
 * not from a decoded note, so it echoes even text that decoding would have changed.
 */
#include "net/qvZelNET.h"

#include <cstdio>
#include <cstring>

namespace {

void PutBigEndian16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value & 0xFF);
}

void PutHeader(uint8_t* datagram, uint16_t opcode)
{
    // Six bytes leave out the literal's NUL, as byte 6 already belongs to the version.
    std::memcpy(datagram, "zelNET", 6);
    PutBigEndian16(datagram + 6, qvZELNET_VERSION);
    PutBigEndian16(datagram + 8, opcode);
}

// Length of the valid UTF-8 sequence starting at text[0], or 0.
size_t ValidSequenceLength(const uint8_t* text, size_t available)
{
    const uint8_t lead = text[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t codePoint = 0;
    // C0 and C1 could only begin overlong forms of ASCII, and leads above F4 would pass U+10FFFF,
    // so neither has a branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Tested before the continuation bytes are read, so a sequence cut by the field's end is
    // rejected without reading past it.
    if (length > available)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    // E0 80 80 passes the loop with code point 0, below its minimum of 0x800, and is rejected here
    // as overlong.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// A text longer than its field is cut before the character that does not
// fit whole, never inside one (a cut sequence would arrive as U+FFFD).
void PutText(uint8_t* field, size_t width, const std::string& text)
{
    // The field must be zeroed beforehand: at most width - 1 bytes are copied and the NUL is the
    // zero left behind them. In a field of 4, the bytes 61 62 C3 A9 start with length 3; text[3]
    // is the continuation byte A9, so length drops to 2 and C3 is left out too.
    size_t length = text.size() < width - 1 ? text.size() : width - 1;
    if (length < text.size())
        while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(field, text.data(), length);
}

} // namespace

uint16_t qvZelNETOpcode(const uint8_t* data, size_t length)
{
    if (length < 10)
        return 0;
    return static_cast<uint16_t>((data[8] << 8) | data[9]);
}

std::string qvDecodeZelNETText(const uint8_t* field, size_t width)
{
    size_t end = 0;
    while (end < width && field[end] != 0)
        ++end;
    std::string text;
    text.reserve(end);
    size_t i = 0;
    while (i < end) {
        const size_t length = ValidSequenceLength(field + i, end - i);
        if (length == 0) {
            text += "\xEF\xBF\xBD"; // U+FFFD
            // Only one byte is skipped, so a good character after a broken lead survives: C3 41
            // gives U+FFFD and then A.
            ++i;
            continue;
        }
        text.append(reinterpret_cast<const char*>(field + i), length);
        i += length;
    }
    return text;
}

bool qvDecodeZelNETNote(const uint8_t* data, size_t length, qvZelNETNote& note)
{
    namespace L = qvZelNETNoteLayout;
    // This one length check covers all reads below, as the last field ends at 353 + 40 = 393.
    // Bytes beyond that are ignored.
    if (length < qvZELNET_NOTE_SIZE || qvZelNETOpcode(data, length) != qvZELNET_OP_NOTE)
        return false;
    note.Uid = qvRdmUid::FromWire(data + L::Uid);
    note.FixtureId = static_cast<uint16_t>(data[L::FixtureId] | (data[L::FixtureId + 1] << 8));
    note.Timestamp = qvDecodeZelNETText(data + L::Timestamp, L::TimestampSize);
    note.Message = qvDecodeZelNETText(data + L::Message, L::MessageSize);
    note.Show = qvDecodeZelNETText(data + L::Show, L::ShowSize);
    note.User = qvDecodeZelNETText(data + L::User, L::UserSize);
    return true;
}

std::array<uint8_t, qvZELNET_ANNOUNCE_SIZE> qvEncodeZelNETAnnounce()
{
    std::array<uint8_t, qvZELNET_ANNOUNCE_SIZE> datagram{};
    PutHeader(datagram.data(), qvZELNET_OP_ANNOUNCE);
    return datagram;
}

std::vector<uint8_t> qvBuildZelNETAcknowledgement(const uint8_t* note, size_t length)
{
    if (length < qvZELNET_NOTE_SIZE)
        return {};
    std::vector<uint8_t> ack(note, note + qvZELNET_NOTE_SIZE);
    // Byte 8 is the opcode's high byte, so 0x0031 becomes 0x8031, which the note decoder no longer
    // accepts as a note.
    ack[8] |= 0x80;
    return ack;
}

std::vector<uint8_t> qvEncodeZelNETNote(const qvZelNETNote& note, uint16_t opcode)
{
    namespace L = qvZelNETNoteLayout;
    std::vector<uint8_t> datagram(qvZELNET_NOTE_SIZE, 0);
    PutHeader(datagram.data(), opcode);
    note.Uid.ToWire(datagram.data() + L::Uid);
    datagram[L::FixtureId] = static_cast<uint8_t>(note.FixtureId & 0xFF);
    datagram[L::FixtureId + 1] = static_cast<uint8_t>(note.FixtureId >> 8);
    PutText(datagram.data() + L::Timestamp, L::TimestampSize, note.Timestamp);
    PutText(datagram.data() + L::Message, L::MessageSize, note.Message);
    PutText(datagram.data() + L::Show, L::ShowSize, note.Show);
    PutText(datagram.data() + L::User, L::UserSize, note.User);
    return datagram;
}

std::string qvFormatIPv4(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}
