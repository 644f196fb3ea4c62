#ifndef QV_CENTRAL_UPLOADER_H
#define QV_CENTRAL_UPLOADER_H

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "central/qvCentralSync.h"

// Sends a log to the central store on a thread of its own, so that neither
// the notes' way to disk and to their acknowledgement nor the window ever
// waits on the server: a pass when the log or its removed notes changed
// (and once a second anyway), a new connection after a failure, tried
// again less and less often (up to every 30 s) while the link is down. The
// log is the queue: what was not sent is sent when the link comes back.
class qvCentralUploader
{
public:
    struct Status {
        bool Reached = false;     // the last attempt reached the store
        size_t NotesSent = 0;     // since the start
        size_t MarkedRemoved = 0; // since the start
        size_t Passes = 0;        // passes that ended well
        std::string Trouble;      // why the last attempt failed
    };

    // target: as qvCentralStore::Open takes it.
    qvCentralUploader(std::string target, std::string logPath, std::string source, std::string host);
    qvCentralUploader(const qvCentralUploader&) = delete;
    qvCentralUploader& operator=(const qvCentralUploader&) = delete;
    ~qvCentralUploader();

    // onChange hears, from the uploader's thread, a line for each change
    // of state: the store reached, or why not (said once, not each retry).
    void Start(std::function<void(const std::string&)> onChange = nullptr);
    void Stop();
    // Something was written: a pass soon rather than within the second.
    void Poke();
    // Smaller batches (tests that interrupt an upload in the middle).
    void SetBatchBytes(size_t bytes) { m_Sync.SetBatchBytes(bytes); }
    Status GetStatus() const;
    const std::string& GetMarkerPath() const { return m_Sync.GetMarkerPath(); }

    static constexpr int IdleMs = 1000;
    static constexpr int LongestWaitMs = 30000;

private:
    void Loop();
    void Tell(const std::string& line);

    std::string m_Target;
    qvCentralSync m_Sync;
    std::function<void(const std::string&)> m_OnChange;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    bool m_Poked = false;
    Status m_Status;
    std::string m_LastTold;
    std::thread m_Thread;
};

#endif
