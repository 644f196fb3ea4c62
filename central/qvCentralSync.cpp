/*
 * Sends a log's notes to the central store batch by batch and keeps its progress in a small text
 * file beside the log. Run loads that marker, settles the source name and forgets the positions
 * when the store is a different one. SendLog then uploads from the last position it can still
 * prove, and MarkRemovals compares the removed-notes file with the log. Both steps work on the
 * same marker object and save it only after the store took the data, so an interruption leads to
 * sending twice, not to a gap.
 */
#include "central/qvCentralSync.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <openssl/evp.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "central/qvCentralStore.h"
#include "log/qvLogBytes.h"
#include "log/qvNoteLine.h"

namespace {

// The bytes at each end of a file that its digest covers.
constexpr size_t DigestedEnds = 4096;

std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// The path without its extension (the part after the last dot of its
// last component).
std::string Stem(const std::string& path)
{
    // A dot counts only after the last slash: "/a.b/log" stays whole, while "/a.b/log.csv" becomes
    // "/a.b/log".
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

// An empty digest is written as "-", since ReadState takes words separated by blanks and would
// find no fourth word otherwise.
void WriteState(std::ostream& out, const char* name, const qvCentralMarker::FileState& state)
{
    out << name << "=" << state.Device << " " << state.Inode << " " << state.Length << " "
        << (state.Digest.empty() ? "-" : state.Digest) << "\n";
}

// Reads into a copy first, so a line with a missing or malformed part leaves state untouched, with
// its default Length of -1 when freshly loaded.
void ReadState(const std::string& text, qvCentralMarker::FileState& state)
{
    std::istringstream in(text);
    qvCentralMarker::FileState read;
    if (in >> read.Device >> read.Inode >> read.Length >> read.Digest) {
        if (read.Digest == "-")
            read.Digest.clear();
        state = read;
    }
}

using KeySet = std::unordered_set<qvNoteKey, qvNoteKeyHash>;

KeySet KeysOfNotesIn(std::string_view bytes)
{
    KeySet keys;
    qvForEachRecord(bytes, 0, [&](const std::vector<std::string>& fields) { keys.insert(qvNoteKeyOf(qvNoteFieldsOf(fields))); });
    return keys;
}

} // namespace

std::string qvCentralMarker::PathFor(const std::string& logPath)
{
    return Stem(logPath) + ".central";
}

std::string qvRemovedNotesPathFor(const std::string& logPath)
{
    return Stem(logPath) + ".removed.csv";
}

// The marker's name wins over the folder's, so renaming the folder does not move a log's notes to
// another source. Without a marker, a log in "/shows/hamlet" gives "hamlet".
std::string qvCentralSourceOf(const std::string& logPath)
{
    const std::string log = qvRealFile(logPath);
    const qvCentralMarker marker = qvCentralMarker::Load(qvCentralMarker::PathFor(log));
    if (!marker.Source.empty())
        return marker.Source;
    const std::string folder = qvFolderOf(log);
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

qvCentralMarker qvCentralMarker::Load(const std::string& path)
{
    qvCentralMarker marker;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first equals sign splits, so "source=a=b" yields the name "a=b". Lines without
        // one, such as the heading Save writes, are passed over, and so are unknown keys.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "source")
            marker.Source = value;
        else if (key == "store")
            marker.Store = value;
        else if (key == "log")
            ReadState(value, marker.Log);
        else if (key == "removed")
            ReadState(value, marker.Removed);
    }
    return marker;
}

bool qvCentralMarker::Save(const std::string& path) const
{
    std::ostringstream text;
    text << "# How far this log was sent to the central store; written by Qavlon R!Q.\n";
    std::string source = Source;
    // The format is one entry per line: a line break inside the name would cut it short and could
    // begin another entry.
    for (char& c : source)
        if (c == '\n' || c == '\r')
            c = ' ';
    text << "source=" << source << "\n";
    text << "store=" << Store << "\n";
    WriteState(text, "log", Log);
    WriteState(text, "removed", Removed);
    const std::string bytes = text.str();
    // A name of its own: the window and the logger may both send one log.
    static std::atomic<unsigned> saves{0};
    // The process id separates programs, the counter separates saves within one.
    const std::string temporary =
        path + ".new." + std::to_string(getpid()) + "." + std::to_string(saves.fetch_add(1));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The bytes are synced before the rename, so that the final name does not come to stand for
    // contents that never reached the disk.
    const bool written = qvWriteAll(fd, bytes) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

qvCentralMarker::FileState qvFileStateOf(unsigned long long device, unsigned long long inode, std::string_view bytes)
{
    qvCentralMarker::FileState state;
    state.Device = device;
    state.Inode = inode;
    state.Length = static_cast<long long>(bytes.size());
    // The two ends never overlap: 5000 bytes give a head of 4096 and a tail of 904, so all is
    // digested. For 10000 bytes both are 4096 and the 1808 in the middle are left out; Length
    // still covers their number.
    const size_t head = std::min(bytes.size(), DigestedEnds);
    const size_t tail = std::min(bytes.size() - head, DigestedEnds);
    std::string ends(bytes.substr(0, head));
    ends += bytes.substr(bytes.size() - tail);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(ends.data(), ends.size(), digest, &size, EVP_sha256(), nullptr);
    state.Digest = Hex(digest, size);
    return state;
}

qvCentralSync::qvCentralSync(std::string logPath, std::string source, std::string host)
    : m_LogPath(std::move(logPath)), m_MarkerPath(qvCentralMarker::PathFor(m_LogPath)), m_Source(std::move(source)),
      m_Host(std::move(host))
{
}

bool qvCentralSync::Run(qvCentralStore& store, Pass& pass, std::string& error)
{
    pass = Pass();
    qvCentralMarker marker = qvCentralMarker::Load(m_MarkerPath);
    if (marker.Source.empty())
        marker.Source = m_Source;
    // Kept in the member too, so that GetSource and both steps use the name the marker settled on.
    m_Source = marker.Source;
    // Positions hold for one store only. The default states have Length -1 and no digest, so
    // SendLog begins at 0 and MarkRemovals finds its file changed.
    if (marker.Store != store.GetStoreId()) {
        marker.Store = store.GetStoreId();
        marker.Log = qvCentralMarker::FileState();
        marker.Removed = qvCentralMarker::FileState();
    }
    // Removals come second and only after the whole log went up, because Upload takes the removed
    // mark off the notes it is given.
    return SendLog(store, marker, pass, error) && MarkRemovals(store, marker, pass, error);
}

bool qvCentralSync::SendLog(qvCentralStore& store, qvCentralMarker& marker, Pass& pass, std::string& error)
{
    qvMappedFile log(m_LogPath);
    if (!log.IsOk())
        return true; // no log yet: nothing to send
    // A line being appended is sent once it is whole.
    const std::string_view bytes = qvCompleteLines(log.Bytes());
    size_t from = 0;
    const long long sent = marker.Log.Length;
    // The state is computed again over just the first sent bytes, so appending does not disturb
    // it: with 500 sent and 800 present, the first 500 are compared and sending goes on at 500.
    // The tests before it keep -1 out of the cast and stop a shortened log from matching.
    if (sent >= 0 && static_cast<size_t>(sent) <= bytes.size() &&
        qvFileStateOf(log.Device(), log.Inode(), bytes.substr(0, static_cast<size_t>(sent))) == marker.Log)
        from = static_cast<size_t>(sent);
    // Stays false for a log never sent or a store just changed, where the length is -1.
    pass.FromStart = from == 0 && sent > 0;
    while (from < bytes.size()) {
        if (m_StopRequested && m_StopRequested()) {
            error = "stopped before the rest of the log was sent";
            return false;
        }
        std::vector<qvNoteFields> batch;
        const size_t next = qvForEachRecordBefore(bytes, from, std::min(bytes.size(), from + m_BatchBytes),
                                                  [&](const std::vector<std::string>& fields) {
                                                      batch.push_back(qvNoteFieldsOf(fields));
                                                  });
        // No progress means no further record can be taken now; going on would loop forever.
        if (next <= from)
            break;
        // The marker moves only after this succeeds. If the program ends in between, the batch is
        // sent again and the store keeps each note once.
        if (!store.Upload(m_Source, m_Host, batch)) {
            error = store.GetError();
            return false;
        }
        pass.NotesSent += batch.size();
        if (m_OnBatch)
            m_OnBatch(batch.size());
        // Covers everything from the start of the log up to next, not just this batch, as the
        // comparison at the next pass expects.
        marker.Log = qvFileStateOf(log.Device(), log.Inode(), bytes.substr(0, next));
        if (!marker.Save(m_MarkerPath)) {
            error = "cannot write " + m_MarkerPath + ": " + std::strerror(errno);
            return false;
        }
        from = next;
    }
    // An emptied log never enters the loop, so its zero length is recorded here.
    if (bytes.empty() && marker.Log.Length != 0) {
        marker.Log = qvFileStateOf(log.Device(), log.Inode(), bytes);
        marker.Save(m_MarkerPath);
    }
    return true;
}

// A note in the removed-notes file that the log still holds (a duplicate
// removed beside its twin, a note restored) is not marked.
bool qvCentralSync::MarkRemovals(qvCentralStore& store, qvCentralMarker& marker, Pass& pass, std::string& error)
{
    const std::string removedPath = qvRemovedNotesPathFor(m_LogPath);
    qvMappedFile removed(removedPath);
    if (!removed.IsOk())
        return true;
    const std::string_view removedBytes = qvCompleteLines(removed.Bytes());
    const qvCentralMarker::FileState state = qvFileStateOf(removed.Device(), removed.Inode(), removedBytes);
    // An unchanged file was fully dealt with before, which spares reading both files on every
    // pass.
    if (state == marker.Removed)
        return true;
    qvMappedFile log(m_LogPath);
    // With no log to open nothing counts as kept, and every key in the removed-notes file is
    // marked. Otherwise, removed notes A and B with B still in the log leave only A.
    const KeySet kept = log.IsOk() ? KeysOfNotesIn(qvCompleteLines(log.Bytes())) : KeySet();
    std::vector<qvNoteKey> gone;
    for (const qvNoteKey& key : KeysOfNotesIn(removedBytes))
        if (!kept.count(key))
            gone.push_back(key);
    if (!store.MarkRemoved(m_Source, gone)) {
        error = store.GetError();
        return false;
    }
    pass.MarkedRemoved = gone.size();
    // The state taken before the comparison is stored, even if nothing was gone, so lines added to
    // the file meanwhile make the next pass look again.
    marker.Removed = state;
    if (!marker.Save(m_MarkerPath)) {
        error = "cannot write " + m_MarkerPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
