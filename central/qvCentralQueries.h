#ifndef QV_CENTRAL_QUERIES_H
#define QV_CENTRAL_QUERIES_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "central/qvCentralStore.h"

// Questions to the central store asked aside, on a thread of its own with
// its own connection, so that a window never waits on the server: the
// latest question wins (one asked while another runs replaces any still
// waiting), and the answer comes through a callback on that thread. A store
// out of reach answers with why, within the store's time-out.
class qvCentralQueries
{
public:
    struct Answer {
        std::string Uid;
        bool Known = false; // false: Trouble says why
        qvCentralCounts Counts;
        std::string Trouble;
    };

    explicit qvCentralQueries(std::string target);
    qvCentralQueries(const qvCentralQueries&) = delete;
    qvCentralQueries& operator=(const qvCentralQueries&) = delete;
    ~qvCentralQueries();

    void Start(std::function<void(const Answer&)> onAnswer);
    void Stop();
    // How many notes of this fixture the store has, from how many shows.
    void AskCounts(const std::string& uid);

private:
    void Loop();

    std::string m_Target;
    std::function<void(const Answer&)> m_OnAnswer;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::string m_Waiting;
    bool m_HasWaiting = false;
    bool m_Stopping = false;
    std::thread m_Thread;
};

#endif
