#ifndef QV_RIG_H
#define QV_RIG_H

#include <map>
#include <string>
#include <vector>

#include "log/qvLabels.h"
#include "rig/qvRdmAnswers.h"

// The rig: every fixture an RDM discovery found, with what it said about
// itself. It is kept beside the notes log, in a CSV file of its own
// ("FixtureRig.csv"), one line per UID, so that the copies sharing a log
// share its rig too. Fixtures that a later discovery of their universe did
// not find stay, marked "not seen since" their last sighting.

extern const char* const qvRIG_FILE_NAME;
extern const char* const qvRIG_HEADER;

struct qvRigFixture {
    std::string Uid; // the log's form, "7A70-FFFFFF00"
    std::string Manufacturer;
    std::string Model;
    std::string DeviceLabel;
    int DmxAddress = 0; // 1 to 512; 0 when unknown or the fixture takes no DMX
    int Footprint = -1; // DMX channels; -1 when unknown
    std::string Software;
    unsigned Universe = 0;
    long long LastSeenMs = 0;
    bool Gone = false; // a later discovery of its universe did not find it

    // "seen 2026-12-31 02:40" or "not seen since 2026-12-31 02:40", in local time.
    std::string SeenText() const;
    // "Manufacturer Model", or whichever of them is known.
    std::string MakeAndModel() const;
};

// The rig by UID text.
using qvRig = std::map<std::string, qvRigFixture, std::less<>>;

// The rig after a discovery of universe at nowMs found the fixtures of
// found: each of them is seen now and takes the answers it gave (a question
// it left unanswered keeps what the rig knew); a fixture of that universe
// that was not found is marked gone; fixtures of other universes stay as
// they were.
qvRig qvMergeDiscovery(qvRig rig, const std::vector<qvRdmAnswers>& found, unsigned universe, long long nowMs);

// The rig file that belongs to a log: beside the log's real file.
std::string qvRigPathFor(const std::string& logPath);

// Reads a rig file by its header's column names (columns it does not know
// are skipped, lines without a UID too). A missing file is an empty rig;
// false, with why in error, when the file is there but cannot be read.
bool qvReadRig(const std::string& path, qvRig& rig, std::string& error);
// The file's bytes for a rig, header first, in UID order.
std::string qvRigFileBytes(const qvRig& rig);

// Merges a discovery into the rig file of logPath under the log's lock,
// re-reading the file there so that what another copy merged meanwhile
// stays, and replaces the file whole (written aside, flushed, renamed after
// the lease was proven). Returns false, with why in error, when the lock
// could not be had within lockWaitMs or the file not written; merged holds
// the rig as written.
bool qvMergeDiscoveryIntoRigFile(const std::string& logPath, const std::vector<qvRdmAnswers>& found,
                                 unsigned universe, long long nowMs, int lockWaitMs, qvRig& merged,
                                 std::string& error);

// A label for every fixture of the rig that its last discovery saw, in UID
// order, with its model and DMX address, and its fixture ID from the notes
// (fixtureIds: UID to fixture ID) when they know it.
std::vector<qvLabel> qvLabelsOfRig(const qvRig& rig, const std::map<std::string, std::string>& fixtureIds);

#endif
