#ifndef QV_NOTE_RECEIVER_H
#define QV_NOTE_RECEIVER_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "log/qvLogAppender.h"
#include "net/qvUdpSocket.h"
#include "net/qvZelNETIntake.h"

// Catches zelNET notes into a log: each datagram is read, left out when the
// log holds its note already, made durable in the log and only then
// acknowledged; the announce goes out once a second. The headless logger
// runs it on its main thread; the window runs it on a thread of its own, so
// that nothing the window does (a dialog, a print preview, a sort of a
// million rows) holds an acknowledgement up. The window reads the notes
// from the log file as it reads any other copy's.
class qvNoteReceiver : private qvZelNETNoteSink
{
public:
    struct Status {
        std::string Trouble;      // why notes are not being written, or empty
        size_t Waiting = 0;       // notes received, not yet on disk
        size_t Received = 0;      // notes received since the start
        size_t Resent = 0;        // of them, copies of notes the log held
        size_t NotesInLog = 0;    // notes the log held when last read
        bool HasLog = false;
    };
    // socket: bound already; it is read and written by this receiver only.
    explicit qvNoteReceiver(qvUdpSocket& socket);
    ~qvNoteReceiver() override;
    qvNoteReceiver(const qvNoteReceiver&) = delete;
    qvNoteReceiver& operator=(const qvNoteReceiver&) = delete;

    // The log notes go to from the next turn on; empty: none (datagrams are
    // then left unread, and devices send their notes again later). Notes
    // not yet on disk are let go with the old log: they were not
    // acknowledged, so their devices send them again.
    void SetLog(const std::string& path);
    // Opens the log on the calling thread, before receiving starts; false
    // when it cannot be had (see GetStatus().Trouble).
    bool OpenLog(const std::string& path);
    void SetAnnounceAddress(uint32_t address) { m_AnnounceTo = address; }
    uint32_t GetAnnounceAddress() const { return m_AnnounceTo; }
    // Called on the receiving thread after notes reached the log.
    void SetOnWritten(std::function<void()> onWritten) { m_OnWritten = std::move(onWritten); }
    // Called on the receiving thread for every new note (not for copies).
    void SetOnNewNote(std::function<void(const qvNoteFields&)> onNote) { m_OnNewNote = std::move(onNote); }

    // Called on the receiving thread when notes cannot be written, with why.
    void SetOnTrouble(std::function<void(const std::string&)> onTrouble) { m_OnTrouble = std::move(onTrouble); }

    // Receives on the calling thread until stop becomes true.
    template <typename Flag> void RunUntil(const Flag& stop)
    {
        while (!stop)
            Turn(MaxWaitMs);
    }
    // Receives on a thread of its own until Stop().
    void Start();
    // Ends the thread and writes what waits, waiting for the lock up to
    // lockWaitMs; true when nothing is left unwritten.
    bool Stop(int lockWaitMs = 2000);
    Status GetStatus() const;

    // One turn: waits up to waitMs for datagrams, takes in a batch, makes
    // it durable and acknowledges it; announces when a second has passed.
    void Turn(int waitMs);
    static constexpr int MaxWaitMs = 100;

private:
    void AddNoteFromDatagram(const qvZelNETNote& note) override;
    bool MakeNotesDurable() override;
    void TakeTurn(int waitMs);
    void OpenRequestedLog();
    void PublishStatus();

    qvUdpSocket& m_Socket;
    qvZelNETIntake m_Intake;
    std::unique_ptr<qvLogAppender> m_Log; // only a log that opened
    std::string m_OpenTrouble;            // why the log asked for did not open
    std::string m_RetryLog;
    std::atomic<uint32_t> m_AnnounceTo{qvZelNETIntake::LimitedBroadcast};
    std::chrono::steady_clock::time_point m_NextAnnounce;
    std::function<void()> m_OnWritten;
    std::function<void(const qvNoteFields&)> m_OnNewNote;
    std::function<void(const std::string&)> m_OnTrouble;
    size_t m_Received = 0;
    size_t m_Resent = 0;
    bool m_Wrote = false;

    mutable std::mutex m_Mutex; // guards what other threads ask for or read
    std::string m_RequestedLog;
    bool m_LogRequested = false;
    Status m_Status;

    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
};

#endif
