// The window in German: run with LANGUAGE=de and a German locale (the
// gui_de test does), the program's catalog from the build tree. Without
// them these tests are skipped: the other GUI tests run in English.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "app/qvGlobals.h"
#include "app/qvIds.h"
#include "app/qvLanguage.h"
#include "app/qvMainFrame.h"
#include "tests/gui_input.h"
#include "tests/gui_support.h"
#include "tests/test_support.h"
#include "log/qvEntry.h"
#include "wizard/qvEntryWizard.h"

namespace {

// The variable may be a list such as "de_DE:en"; what counts is that it starts with "de", so
// "en:de" gives false, and so does an unset variable.
bool InGerman()
{
    const char* language = std::getenv("LANGUAGE");
    // The null test has to come first, since a std::string cannot be built from a null pointer.
    // Searching backwards from position 0 can match at the very start and nowhere else.
    return language && std::string(language).rfind("de", 0) == 0;
}

// Every static text of a window and its children, joined by newlines.
wxString TextsOf(wxWindow* window)
{
    // Depth first: a window's own label comes before those of its children. The newline after each
    // label keeps a searched phrase from matching across two neighbouring labels.
    wxString texts;
    if (auto* text = dynamic_cast<wxStaticText*>(window))
        texts += text->GetLabel() + "\n";
    for (wxWindow* child : window->GetChildren())
        texts += TextsOf(child);
    return texts;
}

// Gives each test a frame of its own on a fresh three-note log. The language has to be chosen and
// the last-file setting written before the frame is built, so the order of steps in SetUp matters.
class GermanWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here returns from SetUp and leaves out the test body, but gtest still calls
        // TearDown, with m_Frame null.
        if (!InGerman())
            GTEST_SKIP() << "run with LANGUAGE=de (the gui_de test)";
        // The language is set once per process, by the first test that is not skipped, and stays
        // in force for the frames the later tests build.
        static bool languageSet = false;
        if (!languageSet) {
            qvUseUserLanguage();
            languageSet = true;
        }
        m_Log = m_Folder.File("FixtureNotesLog.csv");
        // Three notes one minute apart, 60000 ms in the first column. The counts expected below
        // rest on these texts: "lamp" stands in two notes, "gobo" in one, two are by ann and one
        // by bob, and each note has a UID of its own.
        WriteBytes(m_Log, "EPOCH Time,ISO Date,ISO Time,UID,Note,Showname,Fixture ID,Username\n"
                          "1798684800000,2026-12-31,00:00:00,7A70-00000001,lamp flickers,Tour,1,ann\n"
                          "1798684860000,2026-12-31,00:01:00,7A70-00000002,gobo stuck,Tour,2,ann\n"
                          "1798684920000,2026-12-31,00:02:00,7A70-00000003,new lamp,Tour,3,bob\n");
        SetLastFile(m_Log);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        m_Frame->OfferNewLogIfNone();
        // The list is filled while events run, so its row count is polled for up to 5 s. If the
        // rows do not come, the ASSERT keeps the test body from running on an empty window.
        ASSERT_TRUE(WaitFor([this] { return m_Frame->GetEntryPane()->GetList()->GetItemCount() == 3; }, 5000));
    }
    void TearDown() override
    {
        // Null when SetUp skipped the test before building a frame.
        if (m_Frame) {
            // Destroy on a top-level window only queues the deletion. Events must run until the
            // global pointer is cleared, or the next test would build its frame while this one
            // still lives.
            m_Frame->Destroy();
            WaitFor([] { return g_MainFrame == nullptr; });
        }
    }
    TempFolder m_Folder;
    std::string m_Log;
    qvMainFrame* m_Frame = nullptr;
};

} // namespace

TEST_F(GermanWindowTest, MenusPanesAndColumnsAreGerman)
{
    wxMenuBar* bar = m_Frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMenuLabel(0), "&Datei");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Bearbeiten");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Hilfe");
    const struct {
        int Id;
        const char* Label;
    } items[] = {
        {ID_MANUAL_ENTRY, "Manueller Eintrag\tCtrl-m"},
        {ID_DISCOVER_FIXTURES, "Scheinwerfer &finden\u2026"},
        {ID_PRINT_LABELS, "&UID-Etiketten drucken\u2026"},
        {ID_MARK_FIXED, "Als &behoben markieren\u2026\tCtrl-Shift-f"},
        {wxID_EXIT, "&Beenden\tCtrl-q"},
    };
    for (const auto& item : items) {
        ASSERT_NE(bar->FindItem(item.Id), nullptr) << item.Label;
        // The narrow literals hold UTF-8, for the ellipsis among others, and have to be converted
        // as such before the comparison. The label includes the mnemonic's & and the accelerator
        // after the tab.
        EXPECT_EQ(bar->FindItem(item.Id)->GetItemLabel(), wxString::FromUTF8(item.Label));
    }
    EXPECT_EQ(m_Frame->GetEntryPane()->GetColumnLabels()[0], "Zeitstempel");
    EXPECT_NE(m_Frame->GetEntryPane()->GetColumnLabels().Index("Nachricht"), wxNOT_FOUND);
    // Dates and times as the German locale writes them; the log keeps ISO.
    const int date = m_Frame->GetEntryPane()->GetColumnLabels().Index("Datum");
    // A column's index among the labels serves as its column number in the list below, hence the
    // checks against wxNOT_FOUND first.
    const int time = m_Frame->GetEntryPane()->GetColumnLabels().Index("Uhrzeit");
    ASSERT_NE(date, wxNOT_FOUND);
    ASSERT_NE(time, wxNOT_FOUND);
    bxBaseListPropertyGrid* list = m_Frame->GetEntryPane()->GetList();
    EXPECT_EQ(list->GetCellText(0, date), "31.12.2026");
    // The three notes lie between 00:00 and 00:02, so this prefix fits whichever of them is in row
    // 0, and it leaves open how the locale writes the rest.
    EXPECT_TRUE(list->GetCellText(0, time).StartsWith("00:0")) << list->GetCellText(0, time);
    EXPECT_TRUE(WaitFor([this] {
        m_Frame->UpdateStatusBar();
        return m_Frame->GetStatusBar()->GetStatusText(1).Contains("3 von 3 Notizen angezeigt");
    })) << m_Frame->GetStatusBar()->GetStatusText(1);
}

// Ctrl+M, a scanned label and Enter, through the X server: the wizard's
// pages speak German.
TEST_F(GermanWindowTest, ManualEntryWizardIsGerman)
{
    // Filled by the script's conditions through references and checked after RunScript, because
    // the wizard's texts can be read only while it is open and Escape ends it.
    wxString title, uidPage, messagePage;
    UserScript script;
    script.Key("the window", [&] { return m_Frame->IsActive(); }, "ctrl+m")
        .Type("the wizard",
              [&] {
                  // The wizard must be active as well as shown, so that the typed UID goes to it
                  // and not to the main window.
                  auto* wizard = FindShownWindow<qvEntryWizard>();
                  if (!wizard || !wizard->IsActive())
                      return false;
                  title = wizard->GetTitle();
                  uidPage = TextsOf(wizard);
                  return true;
              },
              "UID: 7A70-00000002", 10)
        .Key("the UID typed", [] { return true; }, "Return")
        .Key("the message page",
             [&] {
                 auto* wizard = FindShownWindow<qvEntryWizard>();
                 if (!wizard)
                     return false;
                 // Read anew on each call, so the string ends up with the page as it was when both
                 // phrases were there, or with the last state seen if they did not come.
                 messagePage = TextsOf(wizard);
                 // The fixture's history is shown once the page has looked it up.
                 return messagePage.Contains("Nachricht für diesen Eintrag") &&
                        messagePage.Contains("in diesem Protokoll");
             },
             "Escape");
    RunScript(script);
    EXPECT_EQ(title, "Neuen Eintrag anlegen");
    EXPECT_TRUE(uidPage.Contains("RDM-Geräte-UID")) << uidPage;
    EXPECT_TRUE(uidPage.Contains("QR-Code-Scanner")) << uidPage;
    // The UID typed is that of the log's second note and no other, hence one note, in the
    // singular.
    EXPECT_TRUE(messagePage.Contains("hat 1 Notiz in diesem Protokoll")) << messagePage;
    EXPECT_TRUE(WaitFor([] { return !FindShownWindow<qvEntryWizard>(); }));
}

// The same notes for the English and the German names of a column.
TEST_F(GermanWindowTest, FiltersTakeEnglishAndGermanColumnNames)
{
    // The comma joins conditions that must all hold: ann has two notes, but just one of them says
    // gobo, so that pair gives 1. Time<00:01:30 takes 00:00:00 and 00:01:00 and leaves out
    // 00:02:00, which gives 2.
    const struct {
        const char* English;
        const char* German;
        int Notes;
    } pairs[] = {
        {"Message=lamp", "Nachricht=lamp", 2},
        {"User==ann,Message=gobo", "Benutzer==ann,Nachricht=gobo", 1},
        {"Fixture ID>1", "Scheinwerfer-Nr.>1", 2},
        {"Time<00:01:30", "Uhrzeit<00:01:30", 2},
        {"Date>=2026-12-31,User==bob", "Datum>=2026-12-31,Benutzer==bob", 1},
    };
    bxFilterList* pane = m_Frame->GetEntryPane();
    // ChangeValue sends no text event, so the filter is applied by the explicit call to
    // ApplyTypedText. The count is read straight after it, without running events. Each text
    // replaces the filter before it.
    auto shownWith = [pane](const char* filter) {
        pane->GetFilterCombo()->GetTextCtrl()->ChangeValue(wxString::FromUTF8(filter));
        pane->GetFilterCombo()->GetTextCtrl()->SetInsertionPointEnd();
        pane->GetFilterCombo()->ApplyTypedText();
        return pane->GetList()->GetItemCount();
    };
    for (const auto& pair : pairs) {
        EXPECT_EQ(shownWith(pair.English), pair.Notes) << pair.English;
        EXPECT_EQ(shownWith(pair.German), pair.Notes) << pair.German;
    }
}

// The grid and the report: German words, German dates (the log's ISO
// texts stay in the file).
TEST_F(GermanWindowTest, GridAndReportSpeakGerman)
{
    bxBaseListPropertyGrid* list = m_Frame->GetEntryPane()->GetList();
    list->SelectRow(0, true);
    ASSERT_TRUE(WaitFor([] {
        g_PropertyGrid->Tick();
        return g_PropertyGrid->GetObjects().size() == 1;
    }));
    wxPGProperty* date = nullptr;
    // Walks the grid's properties by their visible label, as the German label is part of what is
    // tested.
    for (wxPropertyGridIterator it = g_PropertyGrid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if ((*it)->GetLabel() == "Datum")
            date = *it;
    ASSERT_NE(date, nullptr) << "no row \"Datum\"";
    EXPECT_EQ(date->GetValueAsString(), "31.12.2026");

    // Converted to UTF-8 bytes so that the narrow literals below can be searched for directly.
    const std::string report = m_Frame->ShownReportHtml().utf8_string();
    for (const char* text : {"<h1>Scheinwerfernotizen</h1>", "3 Notizen von 3 Scheinwerfer", "Scheinwerfer-Nr.", "31.12.2026"})
        EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report.substr(0, 1500);
    EXPECT_EQ(report.find("2026-12-31"), std::string::npos) << "an ISO date left in the report";
    EXPECT_NE(ReadBytes(m_Log).find("2026-12-31,00:00:00"), std::string::npos) << "the log keeps ISO";
}

// The fault states read in German in the Fixtures pane, and a filter takes
// them in German too; the program keeps them in English.
TEST_F(GermanWindowTest, FaultStatesAreGermanWhereShownAndFiltered)
{
    // A fourth note, for a fixture the log already has: the Fixtures pane keeps three rows, and
    // the message beginning with "Fixed:" turns one of the three from open to fixed.
    auto* fixed = new qvEntry();
    fixed->SetTimestampNow();
    fixed->UID().SetText("7A70-00000003");
    fixed->Message().SetText("Fixed: lamp replaced");
    m_Frame->AddNewEntry(fixed);
    bxFilterList* pane = m_Frame->GetFixturePane();
    ASSERT_TRUE(WaitFor([this] { return m_Frame->GetFixtures().GetOpenCount() == 2; }));
    ASSERT_TRUE(WaitFor([pane] { return pane->GetList()->GetItemCount() == 3; }));
    const int state = pane->GetColumnLabels().Index("Zustand");
    ASSERT_NE(state, wxNOT_FOUND);
    // A multiset leaves the order of the rows out of the check but still counts duplicates; a
    // plain set would fold the two "offen" into one.
    std::multiset<wxString> shown;
    for (long row = 0; row < 3; ++row)
        shown.insert(pane->GetList()->GetCellText(row, state));
    EXPECT_EQ(shown, (std::multiset<wxString>{"offen", "offen", "behoben"}));
    auto rowsWith = [pane](const char* filter) {
        pane->GetFilterCombo()->GetTextCtrl()->ChangeValue(wxString::FromUTF8(filter));
        pane->GetFilterCombo()->GetTextCtrl()->SetInsertionPointEnd();
        pane->GetFilterCombo()->ApplyTypedText();
        return pane->GetList()->GetItemCount();
    };
    // Both languages have to find the same rows: the German word is what the cells show, the
    // English one is what the program keeps.
    EXPECT_EQ(rowsWith("Zustand==offen"), 2);
    EXPECT_EQ(rowsWith("State==open"), 2);
    EXPECT_EQ(rowsWith("Zustand==behoben"), 1);
    EXPECT_EQ(rowsWith("State==fixed"), 1);
}
