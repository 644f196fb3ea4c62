/*
 * Runs qvZelNETIntake on a fake socket and a sink in memory, to check that notes are read, stored,
 * made durable and then acknowledged in that order. A test queues datagrams with Arrive, calls
 * ReadBatch and compares the returned counts with the sink's OnDisk and the socket's Sent. The
 * sink can refuse to make notes durable, which shows what the intake does when the disk fails.
 */
#include <gtest/gtest.h>

#include "net/qvZelNETIntake.h"
#include "tests/net/fake_datagram_socket.h"

namespace {

// A sink that keeps notes in memory and can be told that the disk fails.
struct MemorySink : qvZelNETNoteSink {
    // Only queues the note. It counts as on disk once MakeNotesDurable has moved it from Waiting
    // to OnDisk.
    void AddNoteFromDatagram(const qvZelNETNote& note) override { Waiting.push_back(note.Message); }
    bool MakeNotesDurable() override
    {
        // Counted before the failure check, so failed attempts count as well.
        ++DurableCalls;
        // A failure leaves Waiting as it is, so the next call that succeeds writes these notes
        // too.
        if (DiskFails)
            return false;
        OnDisk.insert(OnDisk.end(), Waiting.begin(), Waiting.end());
        Waiting.clear();
        return true;
    }
    std::vector<std::string> Waiting, OnDisk;
    int DurableCalls = 0;
    bool DiskFails = false;
};

qvZelNETNote Note(const std::string& message)
{
    qvZelNETNote note;
    note.Uid = qvRdmUid(0x7FF7, 0x3A2B1C0D);
    note.FixtureId = 17;
    note.Timestamp = "1623844800123";
    note.Message = message;
    return note;
}

const qvEndpoint Device{(10u << 24) | 7, 40000};

// Takes a copy, so the caller's note stays unflagged. Byte 8 is the high byte of the opcode:
// 0x0031 becomes 0x8031.
std::vector<uint8_t> Acknowledgement(std::vector<uint8_t> note)
{
    note[8] |= 0x80;
    return note;
}

TEST(ZelNETIntake, WhatArrivesAndWhatIsAnswered)
{
    const std::vector<uint8_t> note = qvEncodeZelNETNote(Note("lamp"));
    std::vector<uint8_t> shortNote = note;
    shortNote.resize(qvZELNET_NOTE_SIZE - 1);
    const auto announceBytes = qvEncodeZelNETAnnounce();
    const std::vector<uint8_t> announce(announceBytes.begin(), announceBytes.end());
    const std::vector<uint8_t> otherOpcode = qvEncodeZelNETNote(Note("x"), 0x8031);
    std::vector<uint8_t> longNote = note;
    longNote.resize(qvZELNET_NOTE_SIZE + 40, 0xEE);
    // A note that is too short counts as dropped. Announces, acknowledgements and scraps count as
    // datagrams but neither as notes nor as dropped, so the mix of four gives two notes and one
    // dropped.
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> arriving;
        size_t notes, dropped, acknowledged;
    } cases[] = {
        {"a note", {note}, 1, 0, 1},
        {"a note one byte short", {shortNote}, 0, 1, 0},
        {"an announce", {announce}, 0, 0, 0},
        {"an acknowledgement", {otherOpcode}, 0, 0, 0},
        {"three bytes", {{1, 2, 3}}, 0, 0, 0},
        {"a note with trailing bytes", {longNote}, 1, 0, 1},
        {"a mix", {announce, note, shortNote, note}, 2, 1, 2},
    };
    for (const Case& c : cases) {
        FakeDatagramSocket socket;
        MemorySink sink;
        qvZelNETIntake intake(socket, sink);
        for (const auto& bytes : c.arriving)
            socket.Arrive(bytes, Device);
        const qvZelNETIntake::Batch batch = intake.ReadBatch();
        EXPECT_EQ(batch.Datagrams, c.arriving.size()) << c.what;
        EXPECT_EQ(batch.Notes, c.notes) << c.what;
        EXPECT_EQ(batch.Dropped, c.dropped) << c.what;
        EXPECT_EQ(sink.OnDisk.size(), c.notes) << c.what;
        // A batch without notes must not touch the disk, and the two notes of the mix share one
        // call.
        EXPECT_EQ(sink.DurableCalls, c.notes > 0 ? 1 : 0) << c.what << ": once per batch";
        ASSERT_EQ(socket.Sent.size(), c.acknowledged) << c.what;
        for (const auto& sent : socket.Sent) {
            EXPECT_EQ(sent.Peer, (qvEndpoint{Device.Address, qvZELNET_REMOTE_PORT})) << c.what;
            EXPECT_EQ(sent.Bytes, Acknowledgement(note)) << c.what << ": the first 393 bytes, flagged";
        }
    }
}

TEST(ZelNETIntake, NothingIsAcknowledgedBeforeItIsOnDisk)
{
    FakeDatagramSocket socket;
    MemorySink sink;
    qvZelNETIntake intake(socket, sink);
    sink.DiskFails = true;
    socket.Arrive(qvEncodeZelNETNote(Note("first")), Device);
    socket.Arrive(qvEncodeZelNETNote(Note("second")), Device);
    // Both notes were taken in, but without a durable write no acknowledgement may leave: a device
    // that got one could forget a note that is not stored.
    EXPECT_FALSE(intake.ReadBatch().Durable);
    EXPECT_TRUE(socket.Sent.empty());
    EXPECT_TRUE(sink.OnDisk.empty());

    // The disk is back; the device sends the second note again.
    sink.DiskFails = false;
    socket.Arrive(qvEncodeZelNETNote(Note("second")), Device);
    const qvZelNETIntake::Batch batch = intake.ReadBatch();
    EXPECT_TRUE(batch.Durable);
    // Three notes reach the disk in this batch but one is acknowledged, the one that arrived in
    // it. The two from the failed batch get no late reply; their device has to send them again.
    EXPECT_EQ(batch.Acknowledged, 1u);
    EXPECT_EQ(sink.OnDisk, (std::vector<std::string>{"first", "second", "second"}))
        << "the sink, not the intake, keeps a resent note once";
}

TEST(ZelNETIntake, ABatchIsBoundedAndTheRestWaits)
{
    FakeDatagramSocket socket;
    MemorySink sink;
    qvZelNETIntake intake(socket, sink);
    // Ten more than one batch takes: the first call must leave exactly those ten in the socket for
    // the second.
    for (size_t i = 0; i < qvZelNETIntake::MaxBatch + 10; ++i)
        socket.Arrive(qvEncodeZelNETNote(Note("n" + std::to_string(i))), Device);
    EXPECT_EQ(intake.ReadBatch().Notes, qvZelNETIntake::MaxBatch);
    EXPECT_EQ(socket.Arriving.size(), 10u);
    EXPECT_EQ(intake.ReadBatch().Notes, 10u);
    // One durable write for each batch, however many notes it holds.
    EXPECT_EQ(sink.DurableCalls, 2);
}

TEST(ZelNETIntake, AnnouncesGoToPort8224OfTheGivenAddress)
{
    FakeDatagramSocket socket;
    MemorySink sink;
    qvZelNETIntake intake(socket, sink);
    ASSERT_TRUE(intake.SendAnnounce(qvZelNETIntake::LimitedBroadcast));
    ASSERT_EQ(socket.Sent.size(), 1u);
    const auto announce = qvEncodeZelNETAnnounce();
    EXPECT_EQ(socket.Sent[0].Bytes, std::vector<uint8_t>(announce.begin(), announce.end()));
    EXPECT_EQ(socket.Sent[0].Peer, (qvEndpoint{0xFFFFFFFFu, 8224}));
}

} // namespace
