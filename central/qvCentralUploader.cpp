/*
 * Runs qvCentralSync passes on one worker thread, which alone uses the store connection. Other
 * threads reach it through two flags, stop and poke, and read a copy of the status, all under
 * m_Mutex. Loop sleeps, tries a pass, records the result and chooses the next wait.
 */
#include "central/qvCentralUploader.h"

#include <algorithm>
#include <chrono>

#include "central/qvCentralStore.h"

qvCentralUploader::qvCentralUploader(std::string target, std::string logPath, std::string source, std::string host)
    : m_Target(std::move(target)), m_Sync(std::move(logPath), std::move(source), std::move(host))
{
}

qvCentralUploader::~qvCentralUploader()
{
    // A std::thread destroyed while still joinable would end the program.
    Stop();
}

void qvCentralUploader::Start(std::function<void(const std::string&)> onChange)
{
    // Everything the thread reads is set before it starts. The two callbacks below take m_Mutex
    // themselves, so Loop must not hold it during Run.
    m_OnChange = std::move(onChange);
    // Closing the window or the logger waits for one batch at most.
    m_Sync.SetStopRequested([this] {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Stopping;
    });
    m_Sync.SetOnBatch([this](size_t notes) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Status.NotesSent += notes;
    });
    m_Thread = std::thread([this] { Loop(); });
}

// May be called twice or without Start, but not from onChange, which runs on the thread joined
// here.
void qvCentralUploader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void qvCentralUploader::Poke()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The flag outlasts a running pass, so the next wait returns at once; several pokes become
        // one pass.
        m_Poked = true;
    }
    m_Wake.notify_all();
}

qvCentralUploader::Status qvCentralUploader::GetStatus() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Status;
}

void qvCentralUploader::Tell(const std::string& line)
{
    // Only the worker uses m_LastTold, so it needs no lock.
    if (line == m_LastTold)
        return;
    m_LastTold = line;
    if (m_OnChange)
        m_OnChange(line);
}

void qvCentralUploader::Loop()
{
    qvCentralStore store;
    int waitMs = IdleMs;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_Stopping || m_Poked; });
            if (m_Stopping)
                return;
            m_Poked = false;
        }
        bool reached = store.IsOpen() || store.Open(m_Target, "qavlon-upload");
        qvCentralSync::Pass pass;
        std::string trouble = reached ? std::string() : store.GetError();
        if (reached && !m_Sync.Run(store, pass, trouble)) {
            reached = false;
            // Any failed pass drops the connection, so the next attempt opens a new one.
            store.Close();
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Status.Reached = reached;
            m_Status.Trouble = trouble;
            m_Status.MarkedRemoved += pass.MarkedRemoved;
            m_Status.Passes += reached;
        }
        if (reached) {
            Tell("sending notes to the central store (" + qvCentralStore::Describe(m_Target) + ") as \"" +
                 m_Sync.GetSource() + "\"");
            waitMs = IdleMs;
        } else {
            Tell("the central store cannot take notes now; they wait in the log: " + trouble);
            // Successive failures wait 2, 4, 8, 16, then 30 seconds; a poke still cuts the wait
            // short.
            waitMs = std::min(LongestWaitMs, waitMs * 2);
        }
    }
}
