#include "net/qvZelNETSocket.h"

#include <cstring>
#include <vector>

#include "Library/Object/bxDebug.h"
#include "net/qvZelNET.h"

const char* const qvZelNETSocket::LimitedBroadcast = "255.255.255.255";

qvZelNETSocket::qvZelNETSocket(wxEvtHandler* handler, int eventId) : qvBaseSocket(handler, eventId)
{
}

bool qvZelNETSocket::Start()
{
    return Open(qvZELNET_LOCAL_PORT, qvZELNET_REMOTE_PORT, false);
}

bool qvZelNETSocket::SendAnnounce()
{
    const auto announce = qvEncodeZelNETAnnounce();
    return SendTo(announce.data(), static_cast<uint32_t>(announce.size()), m_AnnounceAddress);
}

void qvZelNETSocket::OnSocketEvent(wxSocketEvent& event)
{
    if (!event.GetSocket() || event.GetSocketEvent() != wxSOCKET_INPUT || !m_Sink)
        return;
    struct Acknowledgement {
        std::vector<uint8_t> Bytes;
        uint32_t Sender;
    };
    std::vector<Acknowledgement> acknowledgements;
    uint8_t buffer[qvZELNET_RECEIVE_BUFFER];
    for (int i = 0; i < MaxDatagramsPerNotification; ++i) {
        // Nothing of an earlier datagram may leak into this one.
        std::memset(buffer, 0, sizeof buffer);
        uint32_t sender = 0;
        const uint32_t length = ReceiveFrom(buffer, sizeof buffer, &sender);
        if (length == 0)
            break;
        if (qvZelNETOpcode(buffer, length) != qvZELNET_OP_NOTE)
            continue;
        qvZelNETNote note;
        if (!qvDecodeZelNETNote(buffer, length, note)) {
            bxDebugPrint("Dropped a note of %u bytes: a note has %u\n", length,
                         static_cast<unsigned>(qvZELNET_NOTE_SIZE));
            continue;
        }
        m_Sink->AddNoteFromDatagram(note);
        acknowledgements.push_back({qvBuildZelNETAcknowledgement(buffer, length), sender});
    }
    if (acknowledgements.empty())
        return;
    // A device that is acknowledged never sends the note again: only notes
    // that are on disk are acknowledged. The others stay pending for the
    // timer, and their devices send them again.
    if (!m_Sink->MakeNotesDurable())
        return;
    for (const Acknowledgement& ack : acknowledgements) {
        bxDebugPrint("Sending ACK\n");
        SendTo(ack.Bytes.data(), static_cast<uint32_t>(ack.Bytes.size()), wxString(qvFormatIPv4(ack.Sender)));
    }
}
