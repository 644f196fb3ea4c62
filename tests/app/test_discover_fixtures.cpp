// Discover Fixtures through the window, against a real olad (rig/olad.sh)
// whose Dummy device answers as six fixtures on universe 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "app/qvDiscoverDialog.h"
#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "log/qvFixture.h"
#include "tests/gui_input.h"
#include "tests/gui_support.h"
#include "tests/test_support.h"

namespace {

// Each test gets its own olad, a log of one note in a fresh folder and a main window showing that
// log. The test bodies rely on that single note being row 0 of the entry list.
class DiscoverFixturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip returns from SetUp() before m_Frame is set. GoogleTest then leaves the test
        // body out but still runs TearDown().
        if (!qvRigDiscoveryAvailable())
            GTEST_SKIP() << qvRigDiscoveryUnavailableReason();
        ASSERT_TRUE(Olad("start")) << "olad did not start";
        m_Log = m_Folder.File("FixtureNotesLog.csv");
        // The UID ties this note to one of the discovered fixtures, and 12 is the fixture ID
        // looked for among the labels at the end of the first test.
        WriteBytes(m_Log, "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username\n"
                          "1798684800000,2026-12-31,00:00:00,7A70-FFFFFF02,gobo stuck,Tour,12,tech\n");
        SetLastFile(m_Log);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        m_Frame->OfferNewLogIfNone();
        // Showing the window doesn't prove the log has been read, so wait for its row before a
        // test selects it.
        ASSERT_TRUE(WaitFor([this] { return m_Frame->GetEntryPane()->GetList()->GetItemCount() == 1; }, 5000));
    }
    void TearDown() override
    {
        // Still null when SetUp() skipped or olad did not start.
        if (m_Frame) {
            m_Frame->Destroy();
            // wxWidgets deletes a destroyed top-level window later, from the event loop. Waiting
            // here keeps the old frame out of the next test.
            WaitFor([] { return g_MainFrame == nullptr; });
        }
        Olad("stop");
    }
    bool Olad(const std::string& command)
    {
        // Start and stop are given the same folder, this test's own. Only exit status 0 counts as
        // success.
        const std::string line = "sh " QV_OLAD_SCRIPT " " + command + " " + m_OladFolder.Path();
        return std::system(line.c_str()) == 0;
    }
    TempFolder m_Folder, m_OladFolder;
    std::string m_Log;
    qvMainFrame* m_Frame = nullptr;
};

// Takes the first property with this label, passing over categories. A missing row gives a
// readable text instead of an empty one, so a failed comparison shows which label was absent.
wxString GridValue(const wxString& label)
{
    for (wxPropertyGridIterator it = g_PropertyGrid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if ((*it)->GetLabel() == label && !(*it)->IsCategory())
            return (*it)->GetValueAsString();
    return "(no row " + label + ")";
}

} // namespace

// File > Discover Fixtures... from the keyboard, Enter on Discover, Escape
// once it is over: the rig file is written, and the note's fixture is known
// by its model wherever the window shows it.
TEST_F(DiscoverFixturesTest, FromTheMenuToTheNoteOfAFixture)
{
    qvDiscoverDialog* dialog = nullptr;
    wxString status;
    long found = 0;
    UserScript script;
    script.Key("the window", [&] { return m_Frame->IsActive(); }, "alt+f")
        .Key("the File menu open", [] { return true; }, "d")
        .Key("the dialog",
             [&] {
                 dialog = FindShownWindow<qvDiscoverDialog>();
                 return dialog && dialog->IsActive();
             },
             "Return")
        .Key("the discovery over",
             [&] {
                 // A discovery that ends with no fixtures never meets this condition, so the
                 // script runs out of time instead of pressing Escape.
                 if (!dialog || dialog->IsDiscovering() || dialog->GetFoundCount() == 0)
                     return false;
                 // Copied while the dialog is still there, because the checks below run after
                 // Escape has closed it.
                 status = dialog->GetStatusText();
                 found = dialog->GetFoundCount();
                 return status.Contains("kept in");
             },
             "Escape");
    script.Begin(30000);
    // Longer than the script's own 30 seconds, so a stuck script is reported by the step it was
    // waiting for.
    WaitFor([&] { return script.IsDone(); }, 35000);
    EXPECT_FALSE(script.TimedOut()) << "waiting for: " << script.Waiting();
    script.Stop();
    EXPECT_EQ(found, 6) << status;
    EXPECT_TRUE(status.Contains("6 fixtures found and kept in FixtureRig.csv")) << status;
    EXPECT_TRUE(WaitFor([] { return !FindShownWindow<qvDiscoverDialog>(); })) << "Escape closes it once it is over";
    ASSERT_EQ(m_Frame->GetRig().size(), 6u);
    EXPECT_TRUE(wxFileExists(m_Folder.File("FixtureRig.csv")));

    // The note selected: the grid and the note pane name the fixture.
    bxBaseListPropertyGrid* list = m_Frame->GetEntryPane()->GetList();
    list->SelectRow(0, true);
    ASSERT_TRUE(WaitFor([] {
        g_PropertyGrid->Tick();
        return g_PropertyGrid->GetObjects().size() == 1;
    }));
    // One object in the grid doesn't yet mean its model is shown. The two direct reads below
    // depend on this wait.
    EXPECT_TRUE(WaitFor([] {
        g_PropertyGrid->Tick();
        return GridValue("Model") == "OLA Moving Light";
    })) << GridValue("Model");
    EXPECT_EQ(GridValue("Device Label"), "Dummy Moving Light");
    EXPECT_EQ(GridValue("DMX Address"), "1");
    EXPECT_TRUE(WaitFor([&] {
        m_Frame->ShowSelectedNote();
        return m_Frame->GetNoteText()->GetValue().Contains("OLA Moving Light \"Dummy Moving Light\", DMX 1 (17 ch)");
    })) << m_Frame->GetNoteText()->GetValue();

    // The Fixtures view lists the five fixtures without notes too.
    const qvFixtures& fixtures = m_Frame->GetFixtures();
    EXPECT_EQ(fixtures.GetCount(), 1u);
    EXPECT_EQ(fixtures.GetRigOnlyCount(), 5u);
    EXPECT_TRUE(WaitFor([&] { return m_Frame->GetFixturePane()->GetList()->GetItemCount() == 6; }));

    // The filter's Model key, typed.
    wxTextCtrl* field = m_Frame->GetEntryPane()->GetFilterCombo()->GetTextCtrl();
    // Ctrl+A selects the old filter text, so typing Model=dimmer replaces Model=moving instead of
    // adding to it.
    UserScript typed;
    typed.Type("the filter field",
               [&] {
                   // The condition itself moves the focus, again at each poll until the field has
                   // it.
                   field->SetFocus();
                   return HasFocus(field);
               },
               "Model=moving", 20)
        .Key("typed", [&] { return field->GetValue() == "Model=moving"; }, "Return")
        .Key("the moving light's note shown, alone",
             [&] { return list->GetItemCount() == 1; }, "ctrl+a")
        .Type("all of it selected", [&] { return field->GetStringSelection() == field->GetValue(); }, "Model=dimmer",
              20)
        .Key("typed again", [&] { return field->GetValue() == "Model=dimmer"; }, "Return");
    RunScript(typed);
    EXPECT_TRUE(WaitFor([&] { return list->GetItemCount() == 0; })) << "the moving light is no dimmer";

    // Labels of the whole rig: one per fixture seen.
    const std::vector<qvLabel> labels = m_Frame->LabelsOfRig();
    ASSERT_EQ(labels.size(), 6u);
    // The fixture ID comes from the note, the model and DMX address from the discovery: the label
    // joins both.
    EXPECT_EQ(labels[2].FixtureId, "12");
    EXPECT_EQ(labels[2].Model, "OLA Moving Light");
    EXPECT_EQ(labels[2].DmxAddress, 1);
}

TEST_F(DiscoverFixturesTest, WithoutOladTheDialogSaysSo)
{
    // SetUp() started olad, so it has to go first. TearDown() stops it again and ignores the
    // result.
    ASSERT_TRUE(Olad("stop"));
    // Lives on the stack as a child of the frame, so it must be gone before TearDown() destroys
    // the frame, which deletes its children.
    qvDiscoverDialog dialog(m_Frame, m_Log, 1, nullptr);
    dialog.Show();
    dialog.StartDiscovery();
    EXPECT_TRUE(WaitFor([&] { return !dialog.IsDiscovering(); }, 10000));
    EXPECT_TRUE(WaitFor([&] { return dialog.GetStatusText().Contains("Cannot reach olad"); }))
        << dialog.GetStatusText();
    // A failed discovery must leave no rig file behind.
    EXPECT_FALSE(wxFileExists(m_Folder.File("FixtureRig.csv")));
}
