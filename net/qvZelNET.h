#ifndef QV_ZELNET_H
#define QV_ZELNET_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/qvRdmUid.h"

// The zelNET datagram layouts. Pure data: this file opens no socket.
//
// Every datagram starts with "zelNET", a big-endian version and a
// big-endian opcode whose bit 15 marks an acknowledgement. A note carries
// the device's RDM UID (least significant byte first), a little-endian
// fixture ID and four NUL-terminated text fields.

constexpr uint16_t qvZELNET_LOCAL_PORT = 8225;  // notes arrive here
constexpr uint16_t qvZELNET_REMOTE_PORT = 8224; // announces and acknowledgements go here
constexpr uint16_t qvZELNET_VERSION = 1;
constexpr uint16_t qvZELNET_OP_ANNOUNCE = 0x0030;
constexpr uint16_t qvZELNET_OP_NOTE = 0x0031;
constexpr uint16_t qvZELNET_ACK_FLAG = 0x8000;
constexpr size_t qvZELNET_ANNOUNCE_SIZE = 16;
constexpr size_t qvZELNET_NOTE_SIZE = 393;
constexpr size_t qvZELNET_RECEIVE_BUFFER = 1536;

// Field offsets and widths of a note datagram.
namespace qvZelNETNoteLayout {
constexpr size_t Uid = 10, UidSize = qvRdmUid::WireSize;
constexpr size_t FixtureId = 16;
constexpr size_t Timestamp = 18, TimestampSize = 15;
constexpr size_t Message = 33, MessageSize = 256;
constexpr size_t Show = 289, ShowSize = 64;
constexpr size_t User = 353, UserSize = 40;
} // namespace qvZelNETNoteLayout

// A received note; texts are UTF-8.
struct qvZelNETNote {
    qvRdmUid Uid;
    uint16_t FixtureId = 0;
    std::string Timestamp;
    std::string Message;
    std::string Show;
    std::string User;
};

// The opcode of a datagram, or 0 for one too short to carry a header.
uint16_t qvZelNETOpcode(const uint8_t* data, size_t length);

// Decodes a note datagram. False (nothing decoded) unless the opcode is
// the note's and the datagram holds the whole note layout; the magic and
// version are not checked, as peers rely on.
bool qvDecodeZelNETNote(const uint8_t* data, size_t length, qvZelNETNote& note);

// A text field: up to its NUL, or the field's end when it has none. Bytes
// that are not valid UTF-8 become U+FFFD; the rest of the text is kept.
std::string qvDecodeZelNETText(const uint8_t* field, size_t width);

std::array<uint8_t, qvZELNET_ANNOUNCE_SIZE> qvEncodeZelNETAnnounce();

// The acknowledgement of a note: its first 393 bytes with bit 15 of the
// opcode set.
std::vector<uint8_t> qvBuildZelNETAcknowledgement(const uint8_t* note, size_t length);

// A note datagram as a device sends it (for tools and tests). Texts longer
// than their field are cut so that the NUL still fits.
std::vector<uint8_t> qvEncodeZelNETNote(const qvZelNETNote& note, uint16_t opcode = qvZELNET_OP_NOTE);

// "%d.%d.%d.%d" of an IPv4 value in host order, first octet most significant.
std::string qvFormatIPv4(uint32_t address);

#endif
