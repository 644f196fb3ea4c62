#ifndef QV_CENTRAL_SYNC_H
#define QV_CENTRAL_SYNC_H

#include <functional>
#include <string>
#include <string_view>

class qvCentralStore;

// What is beside a log to say how far it was sent to the central store
// ("FixtureNotesLog.central" beside "FixtureNotesLog.csv"): the source
// name the log's notes are stored under (set once per log), the file sent
// from and how far, and the removed-notes file as last marked. Each file
// is known by its device, inode, length and a digest of its first and last
// bytes up to that length, so a log rewritten meanwhile (by any copy) is
// never read on from the middle: it is sent again from the start, and the
// store keeps what it has already.
struct qvCentralMarker {
    struct FileState {
        unsigned long long Device = 0;
        unsigned long long Inode = 0;
        long long Length = -1;
        std::string Digest;
        bool operator==(const FileState& other) const
        {
            return Device == other.Device && Inode == other.Inode && Length == other.Length && Digest == other.Digest;
        }
    };
    std::string Source;
    std::string Store; // the store the log was sent to
    FileState Log;
    FileState Removed;

    static std::string PathFor(const std::string& logPath);
    // A missing or unreadable marker reads as an empty one.
    static qvCentralMarker Load(const std::string& path);
    // Written whole, under another name first, then renamed over it.
    bool Save(const std::string& path) const;
};

// A file's state for the marker, from its first length bytes.
qvCentralMarker::FileState qvFileStateOf(unsigned long long device, unsigned long long inode, std::string_view bytes);
// The removed-notes file beside a log, as the window keeps it.
std::string qvRemovedNotesPathFor(const std::string& logPath);
// The name a log's notes are stored under: the one its marker keeps, or
// else the name of the log's folder.
std::string qvCentralSourceOf(const std::string& logPath);

// One pass of sending a log to the central store: the notes beyond the
// marker, in batches, each committed before the marker moves over it; then
// removals (the notes of the removed-notes file that the log no longer
// holds) are marked. A pass that fails leaves the marker where the last
// committed batch left it; the next pass goes on from there.
class qvCentralSync
{
public:
    // source: used when the marker has none yet (it is then kept there).
    qvCentralSync(std::string logPath, std::string source, std::string host);

    struct Pass {
        size_t NotesSent = 0;
        size_t MarkedRemoved = 0;
        bool FromStart = false; // the log was not the one the marker knew
    };
    bool Run(qvCentralStore& store, Pass& pass, std::string& error);
    // Told the number of notes of each batch once it is committed.
    void SetOnBatch(std::function<void(size_t)> onBatch) { m_OnBatch = std::move(onBatch); }
    void SetBatchBytes(size_t bytes) { m_BatchBytes = bytes; }
    // Asked before each batch: true ends the pass there (the program is
    // closing), the rest waits in the log.
    void SetStopRequested(std::function<bool()> stop) { m_StopRequested = std::move(stop); }
    const std::string& GetSource() const { return m_Source; }
    const std::string& GetMarkerPath() const { return m_MarkerPath; }

    // Notes of a batch: about this many bytes of the log.
    static constexpr size_t DefaultBatchBytes = 4u << 20;

private:
    bool SendLog(qvCentralStore& store, qvCentralMarker& marker, Pass& pass, std::string& error);
    bool MarkRemovals(qvCentralStore& store, qvCentralMarker& marker, Pass& pass, std::string& error);

    std::string m_LogPath;
    std::string m_MarkerPath;
    std::string m_Source;
    std::string m_Host;
    size_t m_BatchBytes = DefaultBatchBytes;
    std::function<void(size_t)> m_OnBatch;
    std::function<bool()> m_StopRequested;
};

#endif
