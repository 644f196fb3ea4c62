/*
 * Hands one fixture uid at a time from the asking thread to a worker that counts its history and
 * calls back. The mutex guards m_Waiting and both flags; the callback is set before the thread
 * starts, so Loop reads it without the lock.
 */
#include "central/qvCentralQueries.h"

qvCentralQueries::qvCentralQueries(std::string target) : m_Target(std::move(target)) {}

qvCentralQueries::~qvCentralQueries()
{
    Stop();
}

void qvCentralQueries::Start(std::function<void(const Answer&)> onAnswer)
{
    m_OnAnswer = std::move(onAnswer);
    m_Thread = std::thread([this] { Loop(); });
}

// Loop tests m_Stopping before taking a question, so one still waiting is dropped, while one
// already running finishes, callback included, before the join returns.
void qvCentralQueries::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void qvCentralQueries::AskCounts(const std::string& uid)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Waiting = uid;
        m_HasWaiting = true;
    }
    m_Wake.notify_all();
}

void qvCentralQueries::Loop()
{
    qvCentralStore store;
    for (;;) {
        Answer answer;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stopping || m_HasWaiting; });
            if (m_Stopping)
                return;
            answer.Uid = m_Waiting;
            m_HasWaiting = false;
        }
        // One new connection per question while the store is out of reach.
        answer.Known = (store.IsOpen() || store.Open(m_Target, "qavlon-window")) &&
                       store.CountHistory(answer.Uid, answer.Counts);
        if (!answer.Known) {
            answer.Trouble = store.GetError();
            store.Close();
        }
        if (m_OnAnswer)
            m_OnAnswer(answer);
    }
}
