/*
 * Keeps a CSV file of the fixtures found by RDM discovery beside the log, and makes labels from a
 * rig. An update takes the log's lock, reads the stored rig, merges the new answers and replaces
 * the file through a temporary one before it releases the lock. Fixtures are keyed by the text of
 * their UID throughout.
 */
#include "rig/qvRig.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "log/qvCsv.h"
#include "log/qvLockFile.h"
#include "log/qvLogBytes.h"
#include "log/qvText.h"

const char* const qvRIG_FILE_NAME = "FixtureRig.csv";
// FixtureOf looks these names up and qvRigFileBytes writes its fields in this order, so a change
// here needs both changed.
const char* const qvRIG_HEADER = "UID,Manufacturer,Model,Device Label,DMX Address,Footprint,Software Version,Universe,"
                                 "Last Seen EPOCH,Last Seen,Status\n";

namespace {

// Written to the file and compared when it is read, so it stays untranslated; with other words,
// stored fixtures would lose their gone mark.
const char* const GoneStatus = "not seen since";
const char* const SeenStatus = "seen";

std::string LocalMinute(long long ms)
{
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm local;
    char text[32] = "";
    if (localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// The whole text must be a number in range: "12" gives 12, while "", "12a" and an overflowing
// value give the fallback.
long long NumberOr(const std::string& text, long long fallback)
{
    if (text.empty())
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' ? value : fallback;
}

std::string NumberOrBlank(long long value, long long blank)
{
    return value == blank ? std::string() : std::to_string(value);
}

// A fixture from a line's fields, by the header's column names.
struct Columns {
    std::map<std::string, size_t> At;
    const std::string& Field(const std::vector<std::string>& fields, const char* name) const
    {
        static const std::string none;
        const auto found = At.find(name);
        return found != At.end() && found->second < fields.size() ? fields[found->second] : none;
    }
};

qvRigFixture FixtureOf(const std::vector<std::string>& fields, const Columns& columns)
{
    qvRigFixture fixture;
    fixture.Uid = columns.Field(fields, "UID");
    fixture.Manufacturer = columns.Field(fields, "Manufacturer");
    fixture.Model = columns.Field(fields, "Model");
    fixture.DeviceLabel = columns.Field(fields, "Device Label");
    fixture.DmxAddress = static_cast<int>(NumberOr(columns.Field(fields, "DMX Address"), 0));
    // The fallback -1 keeps a blank footprint apart from a stored 0. A DMX address needs no such
    // mark, as 0 already means none.
    fixture.Footprint = static_cast<int>(NumberOr(columns.Field(fields, "Footprint"), -1));
    fixture.Software = columns.Field(fields, "Software Version");
    fixture.Universe = static_cast<unsigned>(NumberOr(columns.Field(fields, "Universe"), 0));
    fixture.LastSeenMs = NumberOr(columns.Field(fields, "Last Seen EPOCH"), 0);
    fixture.Gone = columns.Field(fields, "Status") == GoneStatus;
    return fixture;
}

// Only answered questions overwrite: a fixture that did not tell its model this time keeps the
// stored one, but a label answered as empty clears the old label.
void TakeAnswers(qvRigFixture& fixture, const qvRdmAnswers& answers)
{
    if (answers.DeviceInfo) {
        fixture.Footprint = answers.DeviceInfo->Footprint;
        fixture.DmxAddress = answers.DeviceInfo->StartAddress;
    }
    if (answers.Manufacturer)
        fixture.Manufacturer = *answers.Manufacturer;
    if (answers.Model)
        fixture.Model = *answers.Model;
    if (answers.DeviceLabel)
        fixture.DeviceLabel = *answers.DeviceLabel;
    if (answers.Software)
        fixture.Software = *answers.Software;
}

bool SyncFolderOf(const std::string& path)
{
    const int dir = open(qvFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    const bool synced = fsync(dir) == 0;
    close(dir);
    return synced;
}

// The existing file's permissions, or what a plain create would give: 0666 under a mask of 022
// becomes 0644. umask is read by setting it, hence the second call that puts it back.
mode_t ModeForNewFile(const std::string& path)
{
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, qvLockFile& lock, std::string& error)
{
    // In the same folder, as rename replaces a file in one step only within a file system.
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write in " + qvFolderOf(path) + ": " + std::strerror(errno);
        return false;
    }
    // mkostemp gives access to the owner alone, so the mode is set here. fsync comes before the
    // rename, or a crash could leave the rig's name on incomplete data.
    bool ok = fchmod(fd, ModeForNewFile(path)) == 0 && qvWriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok)
        error = "cannot write " + temporary + ": " + std::strerror(errno);
    // Checked just before the rename: a lock lost during the write means another program may have
    // updated the rig, and replacing it would undo that.
    if (ok && !lock.ProveHeld()) {
        ok = false;
        error = "another program took the log's lock over while the rig was written";
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot replace " + path + ": " + std::strerror(errno);
    }
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

} // namespace

std::string qvRigFixture::SeenText() const
{
    if (LastSeenMs <= 0)
        return std::string();
    // Shown in the user's language; the file keeps the English words.
    return std::string(Gone ? QV_("not seen since") : QV_("seen")) + " " + LocalMinute(LastSeenMs);
}

std::string qvRigFixture::MakeAndModel() const
{
    if (Manufacturer.empty() || Model.empty())
        return Manufacturer + Model;
    return Manufacturer + " " + Model;
}

// Fixtures are marked gone only on the scanned universe: with A and B stored on universe 1 and C
// on 2, a scan of 1 that finds A marks B gone and leaves C alone. B keeps its LastSeenMs, the time
// shown after "not seen since". An empty result marks all fixtures of that universe gone.
qvRig qvMergeDiscovery(qvRig rig, const std::vector<qvRdmAnswers>& found, unsigned universe, long long nowMs)
{
    std::set<std::string> seen;
    for (const qvRdmAnswers& answers : found) {
        const std::string uid = answers.Uid.ToString();
        seen.insert(uid);
        qvRigFixture& fixture = rig[uid];
        fixture.Uid = uid;
        TakeAnswers(fixture, answers);
        fixture.Universe = universe;
        fixture.LastSeenMs = nowMs;
        fixture.Gone = false;
    }
    for (auto& [uid, fixture] : rig)
        if (fixture.Universe == universe && !seen.count(uid))
            fixture.Gone = true;
    return rig;
}

std::string qvRigPathFor(const std::string& logPath)
{
    return qvFolderOf(qvRealFile(logPath)) + "/" + qvRIG_FILE_NAME;
}

bool qvReadRig(const std::string& path, qvRig& rig, std::string& error)
{
    rig.clear();
    struct stat info;
    // No file yet is an empty rig and a success; other errors go on to the mapping below.
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return true;
    const qvMappedFile file(path);
    if (!file.IsOk()) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string_view bytes = file.Bytes();
    Columns columns;
    std::vector<std::string> fields;
    for (size_t from = 0; from < bytes.size();) {
        const size_t end = qvCsvRecordEnd(bytes, from);
        std::string_view record = bytes.substr(from, end - from);
        from = end + 1;
        if (!record.empty() && record.back() == '\r')
            record.remove_suffix(1);
        if (record.empty())
            continue;
        qvSplitCsvRecord(record, fields, true);
        // The first line that is not blank is the header. emplace keeps the first of two columns
        // with the same name.
        if (columns.At.empty()) {
            for (size_t i = 0; i < fields.size(); ++i)
                columns.At.emplace(fields[i], i);
            continue;
        }
        qvRigFixture fixture = FixtureOf(fields, columns);
        // A line without a UID is dropped; of two with the same UID the later wins.
        if (!fixture.Uid.empty())
            rig[fixture.Uid] = std::move(fixture);
    }
    return true;
}

std::string qvRigFileBytes(const qvRig& rig)
{
    std::string bytes = qvRIG_HEADER;
    for (const auto& [uid, fixture] : rig) {
        // DMX address 0 and footprint -1 are written as blanks, which FixtureOf turns back into
        // the same values. The readable time is for people; the EPOCH column is the one read
        // again.
        const std::string fields[] = {uid,
                                      fixture.Manufacturer,
                                      fixture.Model,
                                      fixture.DeviceLabel,
                                      NumberOrBlank(fixture.DmxAddress, 0),
                                      NumberOrBlank(fixture.Footprint, -1),
                                      fixture.Software,
                                      std::to_string(fixture.Universe),
                                      std::to_string(fixture.LastSeenMs),
                                      LocalMinute(fixture.LastSeenMs),
                                      fixture.Gone ? GoneStatus : SeenStatus};
        for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
            if (i)
                bytes += ',';
            qvAppendCsvField(bytes, fields[i]);
        }
        bytes += '\n';
    }
    return bytes;
}

// The lock is held from the read to the replace, so that an update by another program that takes
// it cannot fall in between and be overwritten.
bool qvMergeDiscoveryIntoRigFile(const std::string& logPath, const std::vector<qvRdmAnswers>& found,
                                 unsigned universe, long long nowMs, int lockWaitMs, qvRig& merged,
                                 std::string& error)
{
    qvLockFile lock;
    if (!lock.AcquireWithin(qvLockPathFor(logPath), lockWaitMs)) {
        error = lock.GetTrouble() == qvLockFile::Trouble::HeldElsewhere
                    ? "the log is locked by " + qvLockFile::Printable(lock.GetHolder().Host) + " (process " +
                          std::to_string(lock.GetHolder().Pid) + ")"
                    : "cannot lock the log: " + lock.GetError();
        return false;
    }
    const std::string path = qvRigPathFor(logPath);
    qvRig stored;
    // A rig that exists but cannot be read stops here, or the merge would replace it with the new
    // fixtures alone.
    if (!qvReadRig(path, stored, error))
        return false;
    merged = qvMergeDiscovery(std::move(stored), found, universe, nowMs);
    const bool written = ReplaceFile(path, qvRigFileBytes(merged), lock, error);
    lock.Release();
    return written;
}

std::vector<qvLabel> qvLabelsOfRig(const qvRig& rig, const std::map<std::string, std::string>& fixtureIds)
{
    std::vector<qvLabel> labels;
    for (const auto& [uid, fixture] : rig) {
        // A fixture missing from the last scan of its universe gets no label.
        if (fixture.Gone)
            continue;
        qvLabel label;
        label.Uid = uid;
        const auto known = fixtureIds.find(uid);
        if (known != fixtureIds.end())
            label.FixtureId = known->second;
        label.Model = fixture.Model.empty() ? fixture.Manufacturer : fixture.Model;
        label.DmxAddress = fixture.DmxAddress;
        labels.push_back(std::move(label));
    }
    return labels;
}
