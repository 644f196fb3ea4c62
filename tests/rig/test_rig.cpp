/*
 * Checks how one discovery after another builds up a rig: the merge in memory, the decoding of RDM
 * answers, the rig file that belongs to a log, and the labels made from the result. Answers()
 * makes up what a fixture said, the merge turns that into fixtures looked up by UID text, and the
 * file tests send the same data through the disk and read it back. Times and universes are passed
 * in as plain numbers, so the expected values follow from the test's own input. No daemon or
 * device takes part.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "log/qvLockFile.h"
#include "log/qvLogBytes.h"
#include "rig/qvRig.h"
#include "tests/log/process_support.h"
#include "tests/test_support.h"

namespace {

// A null model or a negative address leaves its field unset, which stands for a question the
// fixture did not answer. That differs from an answer that is empty or 0.
qvRdmAnswers Answers(uint32_t device, const char* model = nullptr, int address = -1)
{
    qvRdmAnswers answers;
    answers.Uid = qvRdmUid(0x7A70, device);
    if (model)
        answers.Model = model;
    if (address >= 0)
        answers.DeviceInfo = qvRdmDeviceInfo{1, 16, static_cast<uint16_t>(address)};
    return answers;
}

// The text form of manufacturer 0x7A70 with devices 0, 1 and 2, as Answers() numbers them. The rig
// is looked up by this text, not by the number.
const char* const Uid0 = "7A70-00000000";
const char* const Uid1 = "7A70-00000001";
const char* const Uid2 = "7A70-00000002";

} // namespace

// One discovery after another: what each fixture knows and whether it is
// seen, step by step.
TEST(RigMerge, DiscoveriesInTurn)
{
    // Found is what goes into the merge. Rig is the whole rig expected afterwards, including
    // fixtures the step did not touch.
    struct Step {
        const char* What;
        std::vector<qvRdmAnswers> Found;
        unsigned Universe;
        long long Now;
        // UID, model, DMX address, universe, last seen, gone
        std::vector<std::tuple<const char*, const char*, int, unsigned, long long, bool>> Rig;
    };
    // Each step merges into the rig the step before it left, so a step added or moved changes what
    // the later ones must expect. Uid1 shows it: missed at 3000, it is gone with last seen 2000;
    // found on universe 2 at 5000, it belongs there, and so the empty universe 1 at 6000 does not
    // mark it gone.
    const Step steps[] = {
        {"the first discovery finds two fixtures", {Answers(0, "Spot", 1), Answers(1, "Wash", 17)}, 1, 1000,
         {{Uid0, "Spot", 1, 1, 1000, false}, {Uid1, "Wash", 17, 1, 1000, false}}},
        {"a fixture that does not answer the model question keeps its model, its new address is taken",
         {Answers(0, nullptr, 33), Answers(1, "Wash", 17)}, 1, 2000,
         {{Uid0, "Spot", 33, 1, 2000, false}, {Uid1, "Wash", 17, 1, 2000, false}}},
        {"a fixture no longer found stays, gone, with the time it was last seen", {Answers(0, "Spot", 33)}, 1, 3000,
         {{Uid0, "Spot", 33, 1, 3000, false}, {Uid1, "Wash", 17, 1, 2000, true}}},
        {"a discovery of another universe leaves universe 1's fixtures alone", {Answers(2, "Strobe", 100)}, 2, 4000,
         {{Uid0, "Spot", 33, 1, 3000, false}, {Uid1, "Wash", 17, 1, 2000, true},
          {Uid2, "Strobe", 100, 2, 4000, false}}},
        {"the gone fixture is back, on universe 2 now; universe 2 had no other fixture",
         {Answers(1, nullptr, 200)}, 2, 5000,
         {{Uid0, "Spot", 33, 1, 3000, false}, {Uid1, "Wash", 200, 2, 5000, false},
          {Uid2, "Strobe", 100, 2, 4000, true}}},
        {"an empty universe 1: its fixture is gone", {}, 1, 6000,
         {{Uid0, "Spot", 33, 1, 3000, true}, {Uid1, "Wash", 200, 2, 5000, false},
          {Uid2, "Strobe", 100, 2, 4000, true}}},
    };
    qvRig rig;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.What);
        rig = qvMergeDiscovery(rig, step.Found, step.Universe, step.Now);
        // Equal sizes and a lookup of each expected UID together show that the rig holds exactly
        // these fixtures, because the UIDs within a step differ.
        ASSERT_EQ(rig.size(), step.Rig.size());
        for (const auto& [uid, model, address, universe, seen, gone] : step.Rig) {
            const qvRigFixture& fixture = rig.at(uid);
            EXPECT_EQ(fixture.Uid, uid);
            EXPECT_EQ(fixture.Model, model) << uid;
            EXPECT_EQ(fixture.DmxAddress, address) << uid;
            EXPECT_EQ(fixture.Universe, universe) << uid;
            EXPECT_EQ(fixture.LastSeenMs, seen) << uid;
            EXPECT_EQ(fixture.Gone, gone) << uid;
        }
    }
}

TEST(RdmAnswers, DecodesParameterData)
{
    // DEVICE_INFO: protocol 1.0, model 0x0102, category, software 4 bytes,
    // footprint 17, personality 1 of 3, start address 0x01FE (510), no sub
    // devices, no sensors.
    const uint8_t info[19] = {1, 0, 1, 2, 0x01, 0x01, 0, 0, 0, 1, 0, 17, 1, 3, 0x01, 0xFE, 0, 0, 0};
    // Numbers come high byte first: bytes 10 and 11 (0, 17) give the footprint 17, and bytes 14
    // and 15 (0x01, 0xFE) give 256 + 254 = 510.
    const auto decoded = qvDecodeDeviceInfo(info, sizeof info);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ModelId, 0x0102);
    EXPECT_EQ(decoded->Footprint, 17);
    EXPECT_EQ(decoded->StartAddress, 510);
    EXPECT_FALSE(qvDecodeDeviceInfo(info, 18)) << "a short answer is no answer";
    uint8_t noDmx[19];
    std::memcpy(noDmx, info, sizeof noDmx);
    noDmx[14] = noDmx[15] = 0xFF;
    EXPECT_EQ(qvDecodeDeviceInfo(noDmx, sizeof noDmx)->StartAddress, 0) << "0xFFFF: the fixture takes no DMX";

    // A label ends at its first NUL, loses trailing spaces, shows a control or non-ASCII byte as a
    // question mark and is cut at 32 characters. The length 12 in the second row is needed:
    // without it the string would end at the NUL and the garbage would never reach the decoder.
    const struct {
        std::string Bytes;
        std::string Label;
    } labels[] = {
        {"Open Lighting Project", "Open Lighting Project"},
        {std::string("Spot\0garbage", 12), "Spot"},
        {"Wash   ", "Wash"},
        {"\x1b[31mRed\xe9", "?[31mRed?"},
        {std::string(40, 'x'), std::string(32, 'x')},
        {"", ""},
    };
    for (const auto& [bytes, label] : labels)
        EXPECT_EQ(qvDecodeRdmLabel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), label);
}

TEST(RigFile, KeepsWhatItHoldsThroughTheFile)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    WriteBytes(log, qvLOG_HEADER);
    EXPECT_EQ(qvRigPathFor(log), folder.File("FixtureRig.csv"));
    qvRig rig;
    std::string error;
    ASSERT_TRUE(qvReadRig(qvRigPathFor(log), rig, error)) << "no rig file yet is an empty rig";
    EXPECT_TRUE(rig.empty());

    // These values need CSV quoting: a comma, quotes, and a line break that spreads one record
    // over two lines of the file. A reader that splits at line ends first would fail here.
    qvRdmAnswers odd = Answers(0, "Spot, \"Mk II\"", 1);
    odd.Manufacturer = "Acme\nLights";
    odd.DeviceLabel = "";
    std::vector<qvRdmAnswers> found = {odd, Answers(1)};
    ASSERT_TRUE(qvMergeDiscoveryIntoRigFile(log, found, 3, 1798684800000, 1000, rig, error)) << error;
    qvRig read;
    ASSERT_TRUE(qvReadRig(qvRigPathFor(log), read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at(Uid0).Model, "Spot, \"Mk II\"");
    EXPECT_EQ(read.at(Uid0).Manufacturer, "Acme\nLights");
    EXPECT_EQ(read.at(Uid0).DmxAddress, 1);
    EXPECT_EQ(read.at(Uid0).Footprint, 16);
    // Answers(1) has no address and therefore no device info at all, so there was no footprint to
    // store.
    EXPECT_EQ(read.at(Uid1).Footprint, -1) << "unknown stays unknown, not 0 channels";
    EXPECT_EQ(read.at(Uid1).Universe, 3u);
    EXPECT_EQ(read.at(Uid1).LastSeenMs, 1798684800000);
    // Comparing the written form also covers the fields not checked one by one, and shows that the
    // rig handed back by the merge is the one on disk.
    EXPECT_EQ(qvRigFileBytes(read), qvRigFileBytes(rig));

    // A second copy merged universe 4 meanwhile, in a file with a column
    // this version does not know: the next merge keeps its fixture.
    WriteBytes(qvRigPathFor(log), "Colour,UID,Model,Universe,Last Seen EPOCH,Status\r\n"
                                  "red,7A70-00000009,Par,4,5,seen\r\n"
                                  "blue,7A70-00000001,,3,6,seen\r\n");
    ASSERT_TRUE(qvReadRig(qvRigPathFor(log), read, error));
    // Before this read the rig held Uid0 and Uid1. Two fixtures, not three, means that reading
    // replaces the old content instead of adding to it.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("7A70-00000009").Universe, 4u) << "lines are read by the file's own header";
    found = {Answers(1, "Wash")};
    // The rig passed in still comes from the first merge and has no 7A70-00000009. That this
    // fixture survives shows that the merge takes in the file as it is now. It is not marked gone
    // either, since only universe 3 was searched.
    ASSERT_TRUE(qvMergeDiscoveryIntoRigFile(log, found, 3, 1798684900000, 1000, rig, error)) << error;
    ASSERT_TRUE(qvReadRig(qvRigPathFor(log), read, error));
    ASSERT_TRUE(read.count("7A70-00000009"));
    EXPECT_EQ(read.at("7A70-00000009").Model, "Par");
    EXPECT_FALSE(read.at("7A70-00000009").Gone);
    EXPECT_EQ(read.at(Uid1).Model, "Wash");
}

// The rig file is written under the log's lock: a copy that holds it keeps
// the merge out, and the merge says so instead of writing around it.
TEST(RigFile, WaitsForTheLogsLock)
{
    TempFolder folder;
    const std::string log = folder.File("FixtureNotesLog.csv");
    WriteBytes(log, qvLOG_HEADER);
    // A second lock object in the same process stands in for another copy of the program.
    qvLockFile other;
    ASSERT_TRUE(other.Acquire(qvLockPathFor(log)));
    qvRig rig;
    std::string error;
    EXPECT_FALSE(qvMergeDiscoveryIntoRigFile(log, {Answers(0)}, 1, 1000, 200, rig, error));
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    struct stat info;
    EXPECT_NE(stat(qvRigPathFor(log).c_str(), &info), 0) << "nothing written";
    other.Release();
    // The same call now succeeds, so the lock alone had kept it out.
    EXPECT_TRUE(qvMergeDiscoveryIntoRigFile(log, {Answers(0)}, 1, 1000, 200, rig, error)) << error;
}

TEST(RigLabels, OnlyFixturesSeenWithTheirFixtureIds)
{
    // The second discovery leaves out Uid1, which makes it gone. Uid2 is found both times but
    // never gives a model or an address, which is why its label falls back to the manufacturer and
    // to address 0.
    qvRig rig = qvMergeDiscovery({}, {Answers(0, "Spot", 1), Answers(1, "Wash", 17), Answers(2)}, 1, 1000);
    rig = qvMergeDiscovery(rig, {Answers(0, "Spot", 1), Answers(2)}, 1, 2000);
    rig.at(Uid2).Manufacturer = "Acme";
    const std::vector<qvLabel> labels = qvLabelsOfRig(rig, {{Uid0, "12"}});
    ASSERT_EQ(labels.size(), 2u) << "the gone fixture has no label";
    EXPECT_EQ(labels[0].Uid, Uid0);
    EXPECT_EQ(labels[0].FixtureId, "12");
    EXPECT_EQ(labels[0].Model, "Spot");
    EXPECT_EQ(labels[0].DmxAddress, 1);
    EXPECT_EQ(labels[1].Uid, Uid2);
    EXPECT_EQ(labels[1].Model, "Acme") << "without a model, the manufacturer";
    EXPECT_EQ(labels[1].DmxAddress, 0);
}
