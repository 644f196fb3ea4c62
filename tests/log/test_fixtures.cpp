#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/Collections/bxFilter.h"
#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvFixture.h"
#include "log/qvFixtures.h"

namespace {

qvEntry* Note(const std::string& timestamp, const std::string& uid, const std::string& message)
{
    auto* note = new qvEntry();
    note->Timestamp().SetTextUtf8(timestamp);
    note->UID().SetTextUtf8(uid);
    note->Message().SetTextUtf8(message);
    note->FixtureID().SetTextUtf8("7");
    return note;
}

// The rows of the fixtures as "UID state notes" in UID order.
std::vector<std::string> Rows(qvFixtures& fixtures)
{
    fixtures.Settle();
    std::vector<std::string> rows;
    for (const qvFixtureRow& row : fixtures.GetTable().Rows())
        rows.push_back(row.Uid + " " + qvFaultStateText(row.State) + " " + std::to_string(row.Notes));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The fixtures follow what happens to the notes: one arriving, a removal,
// an import in one batch, another copy's rewrite taken in as a whole, a
// new log; their objects (what the list shows) follow the rows.
TEST(Fixtures, RowsFollowArrivalsRemovalsImportsAndRewrites)
{
    bxSortedPool notes;
    notes.AddSortKey("GenericTimestamp");
    qvEntry* first = Note("1000", "7A70-00000001", "lamp flickers");
    notes.Add(first, true, false);
    notes.Add(Note("2000", "7A70-00000002", "Info: hung on truss 2"), true, false);
    qvFixtures fixtures(notes);
    int changes = 0;
    fixtures.SetChangeHandler([&changes] { ++changes; });
    EXPECT_EQ(Rows(fixtures), (std::vector<std::string>{"7A70-00000001 open 1", "7A70-00000002 no fault 1"}));

    // A note arriving updates its row at once.
    qvEntry* fixed = Note("3000", "7A70-00000001", "Fixed: new lamp");
    notes.Add(fixed, true, false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fixtures.GetOpenCount(), 0u);
    EXPECT_EQ(Rows(fixtures), (std::vector<std::string>{"7A70-00000001 fixed 2", "7A70-00000002 no fault 1"}));

    // Removing the closing note opens the fault again.
    notes.Remove(fixed, true, true, true);
    EXPECT_EQ(Rows(fixtures), (std::vector<std::string>{"7A70-00000001 open 1", "7A70-00000002 no fault 1"}));
    EXPECT_EQ(fixtures.GetOpenCount(), 1u);

    // An import: many notes in one batch, taken in once it is over.
    notes.BeginUpdate();
    for (int i = 0; i < 5; ++i)
        notes.InsertSorted(Note(std::to_string(4000 + i), "7A70-00000003", i < 4 ? "fan noisy" : "Checked OK: fine"),
                           true, false);
    notes.EndUpdate();
    EXPECT_EQ(Rows(fixtures), (std::vector<std::string>{"7A70-00000001 open 1", "7A70-00000002 no fault 1",
                                                         "7A70-00000003 fixed 5"}));

    // The objects the list shows hold the same, one per fixture.
    ASSERT_EQ(fixtures.GetPool().GetCount(), 3u);
    size_t openObjects = 0;
    for (const bxObjectWithProperties* object : fixtures.GetPool().GetObjects())
        openObjects += static_cast<const qvFixture&>(*object).State().GetUtf8() == "open";
    EXPECT_EQ(openObjects, 1u);
    // The list's own filter finds them by state.
    bxFilter filter(&fixtures.GetPool().GetObjects());
    filter.AddColumn("State", "FixtureState");
    filter.AddColumn("UID", "FixtureUID");
    std::vector<bxObjectWithProperties*> open;
    filter.Apply(open, "State==open");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(static_cast<const qvFixture*>(open.front())->UID().GetUtf8(), "7A70-00000001");

    // A removal that takes a fixture's last notes takes its row and its
    // object away; the others stay where they were.
    std::vector<bxObjectWithProperties*> lastOfTwo;
    for (bxObjectWithProperties* object : notes.GetObjects())
        if (static_cast<qvEntry*>(object)->UID().GetUtf8() == "7A70-00000002")
            lastOfTwo.push_back(object);
    notes.RemoveObjects(lastOfTwo, true);
    EXPECT_EQ(Rows(fixtures), (std::vector<std::string>{"7A70-00000001 open 1", "7A70-00000003 fixed 5"}));
    ASSERT_EQ(fixtures.GetPool().GetCount(), 2u);
    EXPECT_EQ(fixtures.GetTable().Find("7A70-00000002"), -1);
    EXPECT_EQ(fixtures.GetTable().Rows()[static_cast<size_t>(fixtures.GetTable().Find("7A70-00000003"))].Notes, 5u);
    for (const bxObjectWithProperties* object : fixtures.GetPool().GetObjects())
        EXPECT_NE(static_cast<const qvFixture&>(*object).UID().GetUtf8(), "7A70-00000002");
    // A note of the dropped fixture arriving later makes it a row again.
    notes.Add(Note("8000", "7A70-00000002", "gobo stuck"), true, false);
    EXPECT_EQ(Rows(fixtures), (std::vector<std::string>{"7A70-00000001 open 1", "7A70-00000002 open 1",
                                                         "7A70-00000003 fixed 5"}));
    EXPECT_EQ(fixtures.GetPool().GetCount(), 3u);

    // Another copy's rewrite is taken in as a whole: here the pool is
    // refilled (a fixture gone, one new).
    notes.Clear(true, true, true);
    notes.Add(Note("9000", "7A70-00000009", "dimmer curve wrong"), true, false);
    EXPECT_EQ(Rows(fixtures), (std::vector<std::string>{"7A70-00000009 open 1"}));
    EXPECT_EQ(fixtures.GetPool().GetCount(), 1u);
    notes.Clear(false, true, false);
}

} // namespace

// With a rig, the fixtures it knows without notes are objects of the view
// too, until their first note makes them a row of notes; every object
// carries its model, which the filter reads by its heading.
TEST(Fixtures, RigFixturesWithoutNotesAreShownUntilTheirFirstNote)
{
    bxSortedPool notes;
    notes.AddSortKey("GenericTimestamp");
    notes.Add(Note("1000", "7A70-00000001", "lamp flickers"), true, false);
    qvFixtures fixtures(notes);
    qvRig rig = qvMergeDiscovery({}, {}, 1, 5000);
    for (const char* uid : {"7A70-00000001", "7A70-00000002", "7A70-00000003"}) {
        qvRdmAnswers answers;
        answers.Uid = *qvRdmUid::Parse(uid);
        answers.Model = uid[12] == '2' ? "Spot 575" : "Wash";
        rig = qvMergeDiscovery(rig, {answers}, 1, 5000);
    }
    fixtures.SetRig(&rig);
    fixtures.Settle();
    EXPECT_EQ(fixtures.GetCount(), 1u) << "rows of notes";
    EXPECT_EQ(fixtures.GetRigOnlyCount(), 2u);
    ASSERT_EQ(fixtures.GetPool().GetCount(), 3u);
    auto passing = [&](const char* filter) {
        bxFilter engine(&fixtures.GetPool().GetObjects());
        std::vector<bxObjectWithProperties*> shown;
        engine.Apply(shown, filter);
        EXPECT_TRUE(engine.Problems(filter).empty()) << filter;
        return shown.size();
    };
    EXPECT_EQ(passing("Model=spot"), 1u);
    EXPECT_EQ(passing("seen=seen"), 3u) << "a heading that is no shown column, any case";
    EXPECT_EQ(passing("Notes==0"), 2u);

    notes.Add(Note("6000", "7A70-00000002", "gobo stuck"), true, false);
    fixtures.Settle();
    EXPECT_EQ(fixtures.GetCount(), 2u);
    EXPECT_EQ(fixtures.GetRigOnlyCount(), 1u) << "its first note took the rig-only object's place";
    EXPECT_EQ(fixtures.GetPool().GetCount(), 3u);
    EXPECT_EQ(passing("Model=spot,Notes==1"), 1u);

    fixtures.SetRig(nullptr);
    EXPECT_EQ(fixtures.GetPool().GetCount(), 2u) << "without the rig, only fixtures with notes";
    EXPECT_EQ(passing("Model=spot"), 0u);
    notes.Clear(false, true, false);
}
