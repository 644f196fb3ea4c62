#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/qvFaultState.h"
#include "log/qvFixtureTable.h"

namespace {

TEST(FaultState, AMessagesFirstWordsOpenOrCloseAFault)
{
    const struct
    {
        const char* message;
        qvFaultMark mark;
    } cases[] = {
        {"lamp flickers", qvFaultMark::Opens},
        {"Fixed: new lamp", qvFaultMark::Closes},
        {"fixed: new lamp", qvFaultMark::Closes},
        {"  FIXED : fan cleaned", qvFaultMark::Closes},
        {"Replaced: whole head swapped", qvFaultMark::Closes},
        {"Checked OK: no fault found", qvFaultMark::Closes},
        {"checked   ok:", qvFaultMark::Closes},
        {"Info: moved to truss 2", qvFaultMark::None},
        {"", qvFaultMark::None},
        {"   ", qvFaultMark::None},
        // The words only count at the start, followed by a colon.
        {"lamp fixed itself?", qvFaultMark::Opens},
        {"Fixed the gobo wheel", qvFaultMark::Opens},
        {"Fixedly: odd", qvFaultMark::Opens},
        {"Checked: still noisy", qvFaultMark::Opens},
        {"not Fixed: yet", qvFaultMark::Opens},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvFaultMarkOf(c.message), c.mark) << '"' << c.message << '"';
}

// Notes in log order for two fixtures; after each, the first fixture's
// state, notes count, latest message and the count of open fixtures.
TEST(FixtureTable, AFixturesStateIsThatOfItsLatestNoteThatOpensOrCloses)
{
    const struct
    {
        const char* timestamp;
        const char* uid;
        const char* message;
        qvFaultState state; // of 7A70-00000001 afterwards
        size_t open;
    } steps[] = {
        {"1000", "7A70-00000001", "Info: rigged on truss 1", qvFaultState::NoFault, 0},
        {"2000", "7A70-00000001", "lamp flickers", qvFaultState::Open, 1},
        {"2500", "7A70-00000002", "fan noisy", qvFaultState::Open, 2},
        {"3000", "7A70-00000001", "Fixed: new lamp", qvFaultState::Fixed, 1},
        {"3500", "7A70-00000001", "Info: refocused", qvFaultState::Fixed, 1},
        {"4000", "7A70-00000001", "lamp flickers again", qvFaultState::Open, 2},
        // Older than the note that set the state: counted, state kept.
        {"3900", "7A70-00000001", "Checked OK: late entry", qvFaultState::Open, 2},
        // A tie in time: the later in the log wins.
        {"4000", "7A70-00000001", "Replaced: head swapped", qvFaultState::Fixed, 1},
        {"5000", "7A70-00000002", "Fixed: fan cleaned", qvFaultState::Fixed, 0},
    };
    qvFixtureTable table;
    size_t notes = 0;
    for (const auto& step : steps) {
        table.Add({step.timestamp, step.uid, "12", "Tour", step.message});
        notes += std::string(step.uid) == "7A70-00000001";
        const qvFixtureRow& row = table.Rows()[static_cast<size_t>(table.Find("7A70-00000001"))];
        EXPECT_EQ(row.State, step.state) << step.timestamp << " " << step.message;
        EXPECT_EQ(row.Notes, notes) << step.timestamp;
        EXPECT_EQ(table.OpenCount(), step.open) << step.timestamp;
    }
    const qvFixtureRow& first = table.Rows()[static_cast<size_t>(table.Find("7A70-00000001"))];
    EXPECT_EQ(first.FirstMs, 1000);
    EXPECT_EQ(first.LastMs, 4000);
    EXPECT_EQ(first.LatestMessage, "Replaced: head swapped") << "the later of two notes at 4000";
    EXPECT_EQ(table.Rows().size(), 2u);

    // A removal: the fixture is reset and its remaining notes taken in again.
    ASSERT_GE(table.Reset("7A70-00000001"), 0);
    EXPECT_EQ(table.OpenCount(), 0u);
    table.Add({"2000", "7A70-00000001", "12", "Tour", "lamp flickers"});
    EXPECT_EQ(table.Rows()[static_cast<size_t>(table.Find("7A70-00000001"))].State, qvFaultState::Open);
    EXPECT_EQ(table.OpenCount(), 1u);
    EXPECT_EQ(table.Find("7A70-0000FFFF"), -1);
}

// The fixture ID and show are those of the latest note that gives them: a
// note without them (a quick one by hand, a device that knows no show)
// leaves the known ones; an older note arriving late changes nothing.
TEST(FixtureTable, FixtureIdAndShowComeFromTheLatestNoteThatGivesThem)
{
    const struct
    {
        const char* timestamp;
        const char* fixtureId;
        const char* show;
        const char* expectedId;
        const char* expectedShow;
    } steps[] = {
        {"1000", "", "", "", ""},
        {"2000", "12", "Tosca", "12", "Tosca"},
        {"3000", "", "", "12", "Tosca"},
        {"4000", "14", "", "14", "Tosca"},
        // Older than the fixture ID's note, newer than the show's.
        {"3500", "99", "Aida", "14", "Aida"},
        {"3600", "", "Tosca", "14", "Tosca"},
        {"3550", "", "Carmen", "14", "Tosca"},
    };
    qvFixtureTable table;
    for (const auto& step : steps) {
        table.Add({step.timestamp, "7A70-00000001", step.fixtureId, step.show, "lamp"});
        const qvFixtureRow& row = table.Rows().front();
        EXPECT_EQ(row.FixtureId, step.expectedId) << step.timestamp;
        EXPECT_EQ(row.Show, step.expectedShow) << step.timestamp;
    }
}

} // namespace
