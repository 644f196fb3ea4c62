/*
 * Runs the receiving loop in turns: a turn opens the log asked for, announces when due, reads a
 * batch of datagrams and publishes the status. The intake calls back into AddNoteFromDatagram and
 * MakeNotesDurable, which work on m_Log without a lock, so m_Log belongs to whichever thread takes
 * the turns. Other threads reach it through the request and the status copy, both guarded by
 * m_Mutex.
 */
#include "log/qvNoteReceiver.h"

#include <poll.h>

#include "log/qvNoteLine.h"

qvNoteReceiver::qvNoteReceiver(qvUdpSocket& socket)
    : m_Socket(socket), m_Intake(socket, *this), m_NextAnnounce(std::chrono::steady_clock::now())
{
}

qvNoteReceiver::~qvNoteReceiver()
{
    Stop();
}

void qvNoteReceiver::SetLog(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_RequestedLog = path;
    m_LogRequested = true;
}

// Touches m_Log directly, so it must not run while the receiving thread does. An empty path gives
// false.
bool qvNoteReceiver::OpenLog(const std::string& path)
{
    SetLog(path);
    OpenRequestedLog();
    PublishStatus();
    return m_Log != nullptr;
}

void qvNoteReceiver::Start()
{
    if (m_Thread.joinable())
        return;
    // Reset before the thread starts, or a receiver stopped earlier would leave its loop at once.
    m_Stop = false;
    m_Thread = std::thread([this] { RunUntil(m_Stop); });
}

bool qvNoteReceiver::Stop(int lockWaitMs)
{
    if (m_Thread.joinable()) {
        m_Stop = true;
        m_Thread.join();
    }
    // After the join m_Log is this thread's. A log requested since the last turn is still opened
    // here.
    OpenRequestedLog();
    const bool written = !m_Log || m_Log->Flush(lockWaitMs);
    PublishStatus();
    return written;
}

qvNoteReceiver::Status qvNoteReceiver::GetStatus() const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Status;
}

void qvNoteReceiver::PublishStatus()
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    const std::string trouble = m_Log ? m_Log->GetTrouble() : m_OpenTrouble;
    // Trouble is told when its text changes, not on each turn that it lasts. The callback runs
    // with m_Mutex held, so it must not call SetLog or GetStatus.
    if (trouble != m_Status.Trouble && !trouble.empty() && m_OnTrouble)
        m_OnTrouble(trouble);
    m_Status.HasLog = m_Log != nullptr;
    m_Status.Trouble = trouble;
    m_Status.Waiting = m_Log ? m_Log->Waiting() : 0;
    m_Status.NotesInLog = m_Log ? m_Log->NotesInFile() : 0;
    m_Status.Received = m_Received;
    m_Status.Resent = m_Resent;
}

void qvNoteReceiver::OpenRequestedLog()
{
    std::string path;
    {
        // The lock covers just the handover, so a slow open does not block SetLog or GetStatus.
        std::lock_guard<std::mutex> guard(m_Mutex);
        if (!m_LogRequested)
            return;
        m_LogRequested = false;
        path = m_RequestedLog;
    }
    m_Log.reset();
    m_OpenTrouble.clear();
    m_RetryLog.clear();
    if (path.empty())
        return;
    auto log = std::make_unique<qvLogAppender>(path);
    // Notes go only to a log that could be opened (never to a file that is
    // no log); one that cannot be had now is tried again once a second.
    if (log->Open()) {
        m_Log = std::move(log);
    } else {
        m_OpenTrouble = log->GetTrouble();
        m_RetryLog = path;
    }
}

void qvNoteReceiver::Turn(int waitMs)
{
    m_Wrote = false;
    TakeTurn(waitMs);
    PublishStatus();
    // Called after the status is published and outside the lock, so the callback can read the new
    // counts.
    if (m_Wrote && m_OnWritten)
        m_OnWritten();
}

void qvNoteReceiver::TakeTurn(int waitMs)
{
    OpenRequestedLog();
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_NextAnnounce) {
        m_Intake.SendAnnounce(m_AnnounceTo);
        // Notes a full disk or a held lock kept back are written as soon as
        // they can be.
        if (m_Log)
            MakeNotesDurable();
        else if (!m_RetryLog.empty())
            SetLog(m_RetryLog);
        m_NextAnnounce = now + std::chrono::seconds(1);
    }
    const auto untilAnnounce =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_NextAnnounce - now).count();
    // Sleeps no longer than the next announce allows: with waitMs 100 and 40 ms to go, it waits
    // 40.
    const int wait = static_cast<int>(std::max<long long>(0, std::min<long long>(waitMs, untilAnnounce)));
    pollfd input{m_Socket.GetDescriptor(), POLLIN, 0};
    if (!m_Log) {
        // Without a log nothing can be acknowledged: the datagrams wait.
        poll(nullptr, 0, wait);
        return;
    }
    if (poll(&input, 1, wait) > 0)
        m_Intake.ReadBatch();
}

void qvNoteReceiver::AddNoteFromDatagram(const qvZelNETNote& note)
{
    qvNoteFields fields;
    qvSetNoteMoment(fields, qvSecondsOfMilliseconds(note.Timestamp));
    fields[qvNOTE_UID] = note.Uid.ToString();
    fields[qvNOTE_MESSAGE] = note.Message;
    fields[qvNOTE_SHOW] = note.Show;
    fields[qvNOTE_FIXTURE] = std::to_string(note.FixtureId);
    fields[qvNOTE_USER] = note.User;
    ++m_Received;
    // Of five notes with two copies, Received grows by 5, Resent by 2, and m_OnNewNote is called
    // three times.
    if (!m_Log->Add(fields)) {
        ++m_Resent;
        return;
    }
    if (m_OnNewNote)
        m_OnNewNote(fields);
}

bool qvNoteReceiver::MakeNotesDurable()
{
    // Counted before the flush, to tell a flush that wrote notes from one that had nothing to do.
    const size_t waiting = m_Log->Waiting();
    const bool durable = m_Log->Flush(200);
    if (durable && waiting > 0)
        m_Wrote = true;
    return durable;
}
