#ifndef QV_ZELNET_INTAKE_H
#define QV_ZELNET_INTAKE_H

#include <cstddef>
#include <cstdint>

#include "net/qvDatagramSocket.h"
#include "net/qvZelNET.h"

// Where received notes go: the window's log or the logger's file.
class qvZelNETNoteSink
{
public:
    virtual ~qvZelNETNoteSink() = default;
    virtual void AddNoteFromDatagram(const qvZelNETNote& note) = 0;
    // Writes the notes received so far; true when they are on disk.
    virtual bool MakeNotesDurable() = 0;
};

// The zelNET rules of a receiver, on any datagram socket: notes are read in
// bounded batches, decoded, handed to the sink, made durable once per batch
// and only then acknowledged, each to port 8224 of its sender. A datagram
// too short for a note is dropped unacknowledged; other opcodes are
// ignored. A device that is acknowledged never sends the note again, so
// nothing is acknowledged that is not on disk: the device sends it again,
// and it is acknowledged once it is.
class qvZelNETIntake
{
public:
    struct Batch {
        size_t Datagrams = 0;
        size_t Notes = 0;
        size_t Dropped = 0; // notes too short to decode
        size_t Acknowledged = 0;
        bool Durable = true;
    };
    // Datagrams read per batch at most, so that a flood does not stall the
    // program; the rest wait for the next batch.
    static constexpr size_t MaxBatch = 256;

    qvZelNETIntake(qvDatagramSocket& socket, qvZelNETNoteSink& sink) : m_Socket(socket), m_Sink(sink) {}

    Batch ReadBatch(size_t maxDatagrams = MaxBatch);
    // The announce devices look for, to port 8224 of address.
    bool SendAnnounce(uint32_t address);

    static constexpr uint32_t LimitedBroadcast = 0xFFFFFFFFu;

private:
    qvDatagramSocket& m_Socket;
    qvZelNETNoteSink& m_Sink;
};

#endif
