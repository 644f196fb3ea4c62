/*
 * Works through a batch in two passes: the first hands each decoded note to the sink and queues
 * its acknowledgement, the second sends the queue once the sink reports success. Announces leave
 * through the same socket.
 */
#include "net/qvZelNETIntake.h"

#include <cstring>
#include <vector>

qvZelNETIntake::Batch qvZelNETIntake::ReadBatch(size_t maxDatagrams)
{
    struct Acknowledgement {
        std::vector<uint8_t> Bytes;
        qvEndpoint To;
    };
    std::vector<Acknowledgement> acknowledgements;
    Batch batch;
    uint8_t buffer[qvZELNET_RECEIVE_BUFFER];
    for (size_t i = 0; i < maxDatagrams; ++i) {
        // Nothing of an earlier datagram may leak into this one.
        std::memset(buffer, 0, sizeof buffer);
        qvEndpoint sender;
        const size_t length = m_Socket.Receive(buffer, sizeof buffer, sender);
        if (length == 0)
            break;
        ++batch.Datagrams;
        if (qvZelNETOpcode(buffer, length) != qvZELNET_OP_NOTE)
            continue;
        qvZelNETNote note;
        if (!qvDecodeZelNETNote(buffer, length, note)) {
            ++batch.Dropped;
            continue;
        }
        ++batch.Notes;
        m_Sink.AddNoteFromDatagram(note);
        // Built now because the buffer is cleared for the next datagram. The reply keeps the
        // sender's address but not the port it sent from.
        acknowledgements.push_back({qvBuildZelNETAcknowledgement(buffer, length), {sender.Address, qvZELNET_REMOTE_PORT}});
    }
    // Without notes the sink is not asked to write, and Durable keeps its initial true.
    if (acknowledgements.empty())
        return batch;
    batch.Durable = m_Sink.MakeNotesDurable();
    if (!batch.Durable)
        return batch;
    for (const Acknowledgement& ack : acknowledgements)
        batch.Acknowledged += m_Socket.SendTo(ack.Bytes.data(), ack.Bytes.size(), ack.To) ? 1 : 0;
    return batch;
}

bool qvZelNETIntake::SendAnnounce(uint32_t address)
{
    const auto announce = qvEncodeZelNETAnnounce();
    return m_Socket.SendTo(announce.data(), announce.size(), {address, qvZELNET_REMOTE_PORT});
}
