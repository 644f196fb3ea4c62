/*
 * Pins the zelNET encoder and decoder to a 393-byte note laid out by hand, so that a mistake made
 * alike in both directions still shows. GoldenNote supplies those bytes; the tests decode them,
 * build an acknowledgement from them and compare them with what the encoder gives. The remaining
 * tests cover datagram sizes and opcodes, the conversion and cutting of text, and IPv4 addresses
 * as text. The work is done on bytes in memory, with no socket and no order between the tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "net/qvBaseSocket.h"
#include "net/qvZelNET.h"

namespace {

// A note as a device sends it, byte by byte.
std::vector<uint8_t> GoldenNote()
{
    // 18 bytes of header and numbers, then text fields of 15, 256, 64 and 40 bytes: 18 + 15 + 256
    // + 64 + 40 = 393. The zero fill supplies the NUL and the padding after each text.
    std::vector<uint8_t> d(393, 0);
    std::memcpy(d.data(), "zelNET", 6);
    d[6] = 0x00, d[7] = 0x01; // version 1
    d[8] = 0x00, d[9] = 0x31; // note
    // The device number comes first and then the manufacturer, both low byte first: 78 56 34 12 is
    // 0x12345678 and CD AB is 0xABCD.
    const uint8_t uid[6] = {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB};
    std::memcpy(d.data() + 10, uid, 6);
    // Low byte first, 0x3039 = 12345, unlike the version and the opcode above, which have their
    // high byte first.
    d[16] = 0x39, d[17] = 0x30; // 12345
    std::memcpy(d.data() + 18, "1623844800123", 13);
    std::memcpy(d.data() + 33, "lamp flickers", 13);
    std::memcpy(d.data() + 289, "Summer Tour", 11);
    std::memcpy(d.data() + 353, "ann", 3);
    return d;
}

TEST(ZelNETCodec, DecodesTheNoteFields)
{
    const std::vector<uint8_t> d = GoldenNote();
    qvZelNETNote note;
    ASSERT_TRUE(qvDecodeZelNETNote(d.data(), d.size(), note));
    EXPECT_EQ(note.Uid, qvRdmUid(0xABCD, 0x12345678));
    EXPECT_EQ(note.Uid.ToString(), "ABCD-12345678");
    EXPECT_EQ(note.FixtureId, 12345);
    EXPECT_EQ(note.Timestamp, "1623844800123");
    EXPECT_EQ(note.Message, "lamp flickers");
    EXPECT_EQ(note.Show, "Summer Tour");
    EXPECT_EQ(note.User, "ann");
}

TEST(ZelNETCodec, AcknowledgementDiffersOnlyInByteEight)
{
    std::vector<uint8_t> d = GoldenNote();
    // The seven extra bytes must not come back: the acknowledgement is cut to the 393 bytes of a
    // note.
    d.resize(400, 0x55); // a few bytes more than a note
    const std::vector<uint8_t> ack = qvBuildZelNETAcknowledgement(d.data(), d.size());
    ASSERT_EQ(ack.size(), 393u);
    for (size_t i = 0; i < 393; ++i) {
        if (i == 8)
            EXPECT_EQ(ack[i], 0x80) << i;
        else
            EXPECT_EQ(ack[i], d[i]) << i;
    }
    // Byte 8 is the high byte of the opcode, so setting 0x80 there turns 0x0031 into 0x8031.
    EXPECT_EQ(qvZelNETOpcode(ack.data(), ack.size()), 0x8031);
}

TEST(ZelNETCodec, AnnounceIsSixteenBytes)
{
    const auto announce = qvEncodeZelNETAnnounce();
    const uint8_t expected[16] = {'z', 'e', 'l', 'N', 'E', 'T', 0, 1, 0, 0x30, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(announce.data(), expected, 16), 0);
}

TEST(ZelNETCodec, ShortOversizedAndForeignDatagrams)
{
    std::vector<uint8_t> d = GoldenNote();
    qvZelNETNote note;
    EXPECT_FALSE(qvDecodeZelNETNote(d.data(), 392, note)) << "one byte short";
    EXPECT_FALSE(qvDecodeZelNETNote(d.data(), 9, note));
    // Nine bytes end before the low byte of the opcode at offset 9, so the opcode reads as 0.
    EXPECT_EQ(qvZelNETOpcode(d.data(), 9), 0);
    // The user field ends at byte 393, so the letters that follow it must not run into User.
    d.resize(1536, 0x41);
    EXPECT_TRUE(qvDecodeZelNETNote(d.data(), d.size(), note));
    EXPECT_EQ(note.User, "ann");
    d[9] = 0x30;
    EXPECT_FALSE(qvDecodeZelNETNote(d.data(), d.size(), note)) << "an announce";
    d[8] = 0x80, d[9] = 0x31;
    EXPECT_FALSE(qvDecodeZelNETNote(d.data(), d.size(), note)) << "an acknowledgement";
    // The magic and the version are not looked at.
    std::vector<uint8_t> odd = GoldenNote();
    std::memcpy(odd.data(), "XXXXXX\x07\x07", 8);
    EXPECT_TRUE(qvDecodeZelNETNote(odd.data(), odd.size(), note));
}

TEST(ZelNETCodec, TextFields)
{
    struct Case {
        std::vector<uint8_t> Bytes;
        std::string Text;
    };
    // Each byte that is not part of valid UTF-8 becomes a U+FFFD (EF BF BD) of its own: the cut
    // sequence E2 82 gives two, the surrogate ED A0 80 three.
    const Case cases[] = {
        {{'a', 'b', 0, 'c'}, "ab"},
        {{'a', 'b', 'c', 'd'}, "abcd"},                          // no NUL: the field's end
        {{'c', 'a', 'f', 0xE9, 0}, "caf\xEF\xBF\xBD"},           // Latin-1 keeps its text
        {{0xC3, 0xA9, 't', 0xC3, 0xA9, 0}, "\xC3\xA9t\xC3\xA9"}, // valid UTF-8 as it is
        {{0xE2, 0x82, 0}, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // a cut sequence
        {{0xED, 0xA0, 0x80, 0}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvDecodeZelNETText(c.Bytes.data(), c.Bytes.size()), c.Text);
}

TEST(ZelNETCodec, EncodingANoteGivesTheGoldenBytes)
{
    qvZelNETNote note;
    note.Uid = qvRdmUid(0xABCD, 0x12345678);
    note.FixtureId = 12345;
    note.Timestamp = "1623844800123";
    note.Message = "lamp flickers";
    note.Show = "Summer Tour";
    note.User = "ann";
    // Compares whole datagrams, so the header and the zero padding after each text have to match
    // too.
    EXPECT_EQ(qvEncodeZelNETNote(note), GoldenNote());
    note.User = std::string(100, 'x');
    const std::vector<uint8_t> cut = qvEncodeZelNETNote(note);
    // The user field has 40 bytes, the last kept for the NUL: of 100 letters 39 remain, at offsets
    // 353 to 391, and offset 392 stays 0.
    EXPECT_EQ(cut[353 + 38], 'x');
    EXPECT_EQ(cut[353 + 39], 0);
}

TEST(ZelNETCodec, ALongTextIsCutBetweenCharactersNotInsideOne)
{
    // 254 bytes of "a" leave one byte for a two-byte "é", which must not be
    // split; four-byte characters the same.
    for (const std::string& tail : {std::string("\xC3\xA9"), std::string("\xF0\x9F\x92\xA1")}) {
        qvZelNETNote note;
        note.Message = std::string(254, 'a') + tail + tail;
        const std::vector<uint8_t> bytes = qvEncodeZelNETNote(note);
        qvZelNETNote decoded;
        ASSERT_TRUE(qvDecodeZelNETNote(bytes.data(), bytes.size(), decoded));
        EXPECT_EQ(decoded.Message, std::string(254, 'a')) << "no U+FFFD at the end";
        // At most 250 + 4 = 254 bytes, within the 255 the field has for text, so the character at
        // the end must survive whole.
        note.Message = std::string(250, 'a') + tail;
        const std::vector<uint8_t> fits = qvEncodeZelNETNote(note);
        ASSERT_TRUE(qvDecodeZelNETNote(fits.data(), fits.size(), decoded));
        EXPECT_EQ(decoded.Message, note.Message);
    }
}

TEST(ZelNETCodec, IPv4TextForms)
{
    EXPECT_EQ(qvFormatIPv4((192u << 24) | (168u << 16) | (1u << 8) | 20u), "192.168.1.20");
    EXPECT_EQ(qvFormatIPv4(0xFFFFFFFFu), "255.255.255.255");
    EXPECT_EQ(qvParseIPv4("192.168.1.20"), (192u << 24) | (168u << 16) | (1u << 8) | 20u);
    EXPECT_EQ(qvParseIPv4("10.0.0.2"), (10u << 24) | 2u);
}

} // namespace
