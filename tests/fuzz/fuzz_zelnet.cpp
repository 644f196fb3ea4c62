// Any datagram: decoding never reads outside it, a decoded note encodes to
// a datagram that decodes to the same note (a text that grew past its field
// when bad bytes became U+FFFD comes back cut, between characters), and its
// acknowledgement is the note with the flag set.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/qvZelNET.h"

namespace {

bool SameOrCut(const std::string& original, const std::string& again, size_t width)
{
    if (original.size() < width)
        return again == original;
    return again.size() < width && original.compare(0, again.size(), again) == 0 &&
           (again.size() == original.size() || (static_cast<unsigned char>(original[again.size()]) & 0xC0) != 0x80);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> datagram(data, data + size); // exactly sized, so overreads are caught
    qvZelNETNote note;
    qvZelNETOpcode(datagram.data(), datagram.size());
    if (!qvDecodeZelNETNote(datagram.data(), datagram.size(), note))
        return 0;
    const std::vector<uint8_t> encoded = qvEncodeZelNETNote(note);
    qvZelNETNote again;
    namespace layout = qvZelNETNoteLayout;
    if (!qvDecodeZelNETNote(encoded.data(), encoded.size(), again) || again.Uid != note.Uid ||
        again.FixtureId != note.FixtureId || !SameOrCut(note.Timestamp, again.Timestamp, layout::TimestampSize) ||
        !SameOrCut(note.Message, again.Message, layout::MessageSize) ||
        !SameOrCut(note.Show, again.Show, layout::ShowSize) || !SameOrCut(note.User, again.User, layout::UserSize))
        std::abort();
    const std::vector<uint8_t> ack = qvBuildZelNETAcknowledgement(datagram.data(), datagram.size());
    if (ack.size() != qvZELNET_NOTE_SIZE || qvZelNETOpcode(ack.data(), ack.size()) != (qvZELNET_OP_NOTE | qvZELNET_ACK_FLAG))
        std::abort();
    const auto reparsed = qvRdmUid::Parse(note.Uid.ToString());
    if (!note.Uid.IsZero() && (!reparsed || *reparsed != note.Uid))
        std::abort();
    return 0;
}
