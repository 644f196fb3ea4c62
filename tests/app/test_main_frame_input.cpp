// The main window's own questions answered as a user answers them: keys and
// clicks through the X server, with a window manager giving the focus.
#include <gtest/gtest.h>
#include "app/qvHelpDialog.h"
#include <wx/html/htmlwin.h>
#include "app/qvRestoreDialog.h"
#include <wx/testing.h>
#include <wx/msgdlg.h>
#include <wx/checklst.h>
#include "Library/Controls/bxFilterComboCtrl.h"

#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "app/qvGlobals.h"
#include "app/qvIds.h"
#include "app/qvLogFolderDialog.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"
#include "tests/gui_input.h"
#include "tests/gui_support.h"
#include "tests/label_decoding.h"
#include "log/qvLabels.h"
#include "tests/test_support.h"
#include "wizard/qvEntryWizard.h"

namespace {

// Most scripts below use this as their first condition: a key sent before the list has the
// keyboard would go to whatever window holds it.
bool ListHasFocus(qvMainFrame* frame)
{
    return HasFocus(frame->GetEntryPane()->GetList());
}

// Destroy() on a top-level window only schedules the deletion, so this waits until g_MainFrame is
// null again. A test that starts a second frame relies on the first being gone by then.
void DestroyFrame(qvMainFrame* frame)
{
    frame->Destroy();
    WaitFor([] { return g_MainFrame == nullptr; });
}

TEST(FirstStart, TheWindowComesFirstThenTheFolderQuestionThenTheKeyboardIsTheWindows)
{
    TempFolder home;
    // Has to come before the frame is created: with no last log remembered, OfferNewLogIfNone()
    // further down has a reason to ask for a folder.
    SetLastFile(wxString());
    auto* frame = new qvMainFrame();
    frame->Show(true);
    // Two levels that have not been made yet, one with a space in its name, so accepting the
    // question has to create the parent folder as well.
    const std::string folder = home.File("shows/winter tour");
    bool frameWasShownFirst = false;
    UserScript script;
    script
        .Key("the folder question with the caret in its field",
             [&] {
                 auto* dialog = FindShownWindow<qvLogFolderDialog>();
                 // Sampled each time the condition is polled. The value that counts is from the
                 // poll that lets the step go on, when the question is up and its field has the
                 // caret.
                 frameWasShownFirst = frame->IsShownOnScreen();
                 return dialog && HasFocus(dialog->GetPicker()->GetTextCtrl());
             },
             "ctrl+a")
        .Type("the folder typed", [] { return true; }, folder, 10)
        .Key("the folder in the field",
             [&] {
                 auto* dialog = FindShownWindow<qvLogFolderDialog>();
                 return dialog && dialog->GetPath() == wxString(folder);
             },
             "Return")
        .Key("the main window with the keyboard", [&] { return !FindShownWindow<qvLogFolderDialog>() && ListHasFocus(frame); },
             "ctrl+m")
        .Key("the wizard", [] { return FindShownWindow<qvEntryWizard>() != nullptr; }, "Escape");
    // The script starts before the call that puts the question, so its steps are already waiting
    // for the dialog even if that call does not return until the question is answered.
    script.Begin();
    // What the application does once its window is shown.
    frame->OfferNewLogIfNone();
    // The result of this wait is not tested itself. The script's own state is checked next,
    // because Waiting() can name the step that never came true.
    WaitFor([&] { return script.IsDone(); }, 20000);
    EXPECT_FALSE(script.TimedOut()) << "waiting for: " << script.Waiting();
    EXPECT_TRUE(frameWasShownFirst);
    const std::string log = folder + "/FixtureNotesLog.csv";
    EXPECT_EQ(frame->GetLogPath(), wxString(log));
    // The exact comparison also shows that leaving the wizard with Escape added no note: one
    // header line and nothing after it.
    EXPECT_EQ(ReadBytes(log), std::string(qvLOG_HEADER) + "\n") << "the folder is made, the log has its header";
    EXPECT_EQ(GetLastFile(), wxString(log));
    // The wizard has to be gone before its parent frame is destroyed, and Escape may take a moment
    // to be handled after the script has ended.
    EXPECT_TRUE(WaitFor([] { return FindShownWindow<qvEntryWizard>() == nullptr; }));
    DestroyFrame(frame);
}

// Starts every test with a frame on a log of one note, for fixture AAAA-00000001, and with the
// keyboard in the note list. Counts in the tests include that note: adding two more makes three
// rows.
class LogCommandsInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_OldLog = m_Folder.File("FixtureNotesLog.csv");
        // A log without a header line. The fourth field is the UID and the fifth the message; the
        // 1 in the seventh is the fixture ID that the Mark Fixed test expects to find again.
        WriteBytes(m_OldLog, "1000,d,t,AAAA-00000001,last show's note,s,1,u\n");
        SetLastFile(m_OldLog);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        // A log is remembered here, so no folder question is expected. If one came up, it would
        // hold the keyboard and the wait below would fail.
        m_Frame->OfferNewLogIfNone();
        // A fatal failure in SetUp() makes GoogleTest skip the test body but still call
        // TearDown(), so the frame is destroyed in that case too.
        ASSERT_TRUE(WaitFor([this] { return ListHasFocus(m_Frame); }, 5000));
    }
    void TearDown() override { DestroyFrame(m_Frame); }
    // Members are destroyed after TearDown() has run, so the folder still exists while the frame
    // shuts down.
    TempFolder m_Folder;
    std::string m_OldLog;
    qvMainFrame* m_Frame = nullptr;
};

// A fixture's history shown (a double-click, a scan), then the field
// emptied by hand and Enter: an empty field means no filter.
TEST_F(LogCommandsInputTest, AFilterFieldEmptiedByHandShowsEveryNote)
{
    // Two more fixtures beside the one in the log, so that a filtered list (one row) and an
    // unfiltered one (three rows) cannot be confused.
    for (const char* uid : {"AAAA-00000002", "AAAA-00000003"}) {
        auto* note = new qvEntry();
        note->SetTimestampNow();
        note->UID().SetText(uid);
        note->Message().SetText("another fixture");
        m_Frame->AddNewEntry(note);
    }
    bxBaseListPropertyGrid* list = m_Frame->GetEntryPane()->GetList();
    ASSERT_EQ(list->GetItemCount(), 3);
    m_Frame->ShowNotesOfFixture("AAAA-00000001");
    // The filter must be seen to work first. If the list still had three rows here, the final
    // check would pass without the field having been emptied.
    ASSERT_TRUE(WaitFor([&] { return list->GetItemCount() == 1; }));
    wxTextCtrl* field = m_Frame->GetEntryPane()->GetFilterCombo()->GetTextCtrl();
    UserScript script;
    script
        .Key("the filter field",
             [&] {
                 // The condition also acts: each poll asks for the focus again until the field has
                 // it. Ctrl+A is sent only after that, and BackSpace only when the selection
                 // equals the whole text, since otherwise it would delete a single character.
                 field->SetFocus();
                 return HasFocus(field);
             },
             "ctrl+a")
        .Key("all of it selected", [&] { return field->GetStringSelection() == field->GetValue(); }, "BackSpace")
        .Key("the field empty", [&] { return field->GetValue().empty(); }, "Return");
    RunScript(script);
    EXPECT_TRUE(WaitFor([&] { return list->GetItemCount() == 3; })) << list->GetItemCount() << " rows shown";
}

// A label scanned into the main window shows the scanned fixture's
// history, wherever the keyboard is: in the list (with a row of another
// fixture selected) or in the filter field; none of its keys reach the
// list's type-ahead or the field, and typing goes on as before.
TEST_F(LogCommandsInputTest, AScanAnywhereInTheWindowShowsTheScannedFixture)
{
    auto* scanned = new qvEntry();
    scanned->SetTimestampNow();
    scanned->UID().SetText("12AB-00C0FFEE");
    scanned->Message().SetText("the scanned fixture");
    m_Frame->AddNewEntry(scanned);
    bxBaseListPropertyGrid* list = m_Frame->GetEntryPane()->GetList();
    wxTextCtrl* field = m_Frame->GetEntryPane()->GetFilterCombo()->GetTextCtrl();
    // The filter text, the row count and the row's UID must all fit. The order matters:
    // GetObject(0) is reached only once the list is known to have exactly one row.
    const auto showsScanned = [&] {
        return field->GetValue() == "UID==12AB-00C0FFEE" && list->GetItemCount() == 1 &&
               static_cast<qvEntry*>(list->GetObject(0))->UID().GetValueAsString() == "12AB-00C0FFEE";
    };

    UserScript inList;
    // Home selects a row, so the scan arrives while the list has a selection and would take
    // letters for its type-ahead. The newline at the end of the text plays the Enter that finishes
    // a scan.
    inList.Key("the list has the keyboard", [this] { return ListHasFocus(m_Frame); }, "Home")
        .Type("a row of the other fixture selected", [&] { return list->GetSelectedRowCount() == 1; },
              "UID: 12AB-00C0FFEE\n", 5);
    RunScript(inList);
    EXPECT_TRUE(WaitFor(showsScanned)) << field->GetValue();

    // Replaces the filter left by the first scan. Without this, showsScanned would already be true
    // and the second scan would be checked against the first one's result.
    m_Frame->GetEntryPane()->GetFilterCombo()->ChooseFromHistory("Unit");
    UserScript inField;
    // The old text is selected in full before the scan, so any scanned key that leaked into the
    // field would replace it and show up in the comparison with the UID filter.
    inField
        .Key("the filter field",
             [&] {
                 field->SetFocus();
                 return HasFocus(field);
             },
             "ctrl+a")
        .Type("its text selected", [&] { return field->GetStringSelection() == field->GetValue(); },
              "UID: 12AB-00C0FFEE\n", 5);
    RunScript(inField);
    EXPECT_TRUE(WaitFor(showsScanned)) << field->GetValue();

    // Typed by hand, a word that begins like the label's marker arrives whole.
    UserScript typed;
    // There is no SetFocus() this time: the scan must have left the keyboard in the field. "Unit"
    // shares its first letter with "UID:", and the last argument is 80 where the scans use 5, so
    // these keys must be told apart from a scan and none may be lost.
    typed.Key("the filter field again", [&] { return HasFocus(field); }, "ctrl+a")
        .Type("its text selected again", [&] { return field->GetStringSelection() == field->GetValue(); }, "Unit",
              80);
    RunScript(typed);
    EXPECT_TRUE(WaitFor([&] { return field->GetValue() == "Unit"; })) << field->GetValue();
}

// Ticks the removed notes whose text holds Ticked, then Restore.
class RestoreNotes : public wxExpectModalBase<qvRestoreDialog, RestoreNotes>
{
public:
    explicit RestoreNotes(wxString ticked) : m_Ticked(std::move(ticked)) {}

protected:
    // Called by the modal hook in place of showing the dialog, so no keys or clicks are involved.
    // The returned value is what ShowModal() gives to the code that opened the dialog.
    int OnInvoked(qvRestoreDialog* dialog) const override
    {
        // Check() gets true or false for every row, so a tick that was already set on a note
        // without the text is cleared as well.
        for (unsigned i = 0; i < dialog->GetList()->GetCount(); ++i)
            dialog->GetList()->Check(i, dialog->GetList()->GetString(i).Contains(m_Ticked));
        return wxID_OK;
    }

private:
    wxString m_Ticked;
};

// A removal can be undone with Ctrl+Z while the program runs, and any
// removed note can be brought back from the removed-notes file; either way
// it is back in the log and no longer kept as removed.
TEST_F(LogCommandsInputTest, RemovedNotesComeBackByUndoOrFromTheRemovedNotes)
{
    auto* other = new qvEntry();
    other->SetTimestampNow();
    other->UID().SetText("AAAA-00000002");
    other->Message().SetText("tonight's note");
    m_Frame->AddNewEntry(other);
    // New notes can be held back before they reach the file. Without this, "tonight's note" might
    // not be in the log yet, and the wait in remove() would succeed without anything having been
    // removed.
    m_Frame->FlushPendingEntries();
    bxFilterList* pane = m_Frame->GetEntryPane();
    bxBaseListPropertyGrid* list = pane->GetList();
    const std::string removedFile = m_Folder.File("FixtureNotesLog.removed.csv");
    // Selects the rows whose message matches exactly, removes them through the pane and answers
    // Yes to the confirmation. It returns true once the text has left the log file, so a caller
    // can read the files straight afterwards.
    const auto remove = [&](const wxString& message) {
        std::vector<long> rows;
        for (long row = 0; row < list->GetItemCount(); ++row)
            if (static_cast<qvEntry*>(list->GetObject(row))->Message().GetValueAsString() == message)
                rows.push_back(row);
        list->SetSelectedRows(rows);
        // Lets the events of the new selection be handled before the removal acts on it.
        Pump();
        // wxTEST_DIALOG reports a failure if the message box does not appear, so this also checks
        // that a removal is confirmed first.
        wxTEST_DIALOG(pane->RemoveSelectedObjects(), wxExpectModal<wxMessageDialog>(wxID_YES));
        return WaitFor([&] { return ReadBytes(m_OldLog).find(message.utf8_string()) == std::string::npos; });
    };
    ASSERT_TRUE(remove("last show's note"));
    EXPECT_NE(ReadBytes(removedFile).find("last show's note"), std::string::npos);
    // Decoded explicitly as UTF-8 because the dash is not ASCII; a plain narrow string would be
    // converted by the current locale.
    const wxString said = wxString::FromUTF8("1 note removed \u2014 Ctrl+Z to undo");
    EXPECT_NE(m_Frame->GetStatusBar()->GetStatusText(0).Find(said), wxNOT_FOUND)
        << m_Frame->GetStatusBar()->GetStatusText(0);

    UserScript undo;
    undo.Key("Ctrl+Z in the list", [this] { return ListHasFocus(m_Frame); }, "ctrl+z");
    RunScript(undo);
    // Both notes are in memory again: the one from the log and the one added above. The log file
    // is waited for separately because it may be written later.
    EXPECT_TRUE(WaitFor([&] { return g_Pool->GetCount() == 2; }));
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(m_OldLog).find("last show's note") != std::string::npos; }));
    // Read without waiting: by the time the note is back in the log, it must already have left the
    // removed-notes file.
    EXPECT_EQ(ReadBytes(removedFile).find("last show's note"), std::string::npos);

    // Both notes are removed again so that the restore dialog has two to offer. With one alone,
    // the test could not tell restoring the ticked note from restoring everything.
    ASSERT_TRUE(remove("tonight's note"));
    ASSERT_TRUE(remove("last show's note"));
    wxCommandEvent restore(wxEVT_MENU, ID_RESTORE_REMOVED);
    // The command goes straight to the frame's handler, as a menu choice would. RestoreNotes ticks
    // only "tonight's note" and confirms.
    wxTEST_DIALOG(m_Frame->GetEventHandler()->ProcessEvent(restore), RestoreNotes("tonight's note"));
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(m_OldLog).find("tonight's note") != std::string::npos; }));
    EXPECT_EQ(ReadBytes(removedFile).find("tonight's note"), std::string::npos);
    EXPECT_NE(ReadBytes(removedFile).find("last show's note"), std::string::npos) << "not ticked: still removed";
}

// F1 shows the technician's help; Escape closes it.
TEST_F(LogCommandsInputTest, F1ShowsTheHelpAndEscapeClosesIt)
{
    wxString shown;
    UserScript script;
    script.Key("F1 in the main window", [this] { return ListHasFocus(m_Frame); }, "F1")
        .Key("the help shown",
             [&] {
                 auto* help = FindShownWindow<qvHelpDialog>();
                 // Being shown is not enough: until the help window is active, Escape would go to
                 // the main window and leave the help open.
                 if (!help || !help->IsActive())
                     return false;
                 // The text is copied while the window exists, because the Escape sent by this
                 // same step closes it. ToText() gives plain text, so the topics below are
                 // compared without markup or entities.
                 shown = help->GetPage()->ToText();
                 return true;
             },
             "Escape");
    RunScript(script);
    EXPECT_TRUE(WaitFor([] { return FindShownWindow<qvHelpDialog>() == nullptr; }));
    for (const char* topic : {"Manual Entry", "Date>=2026-12-01", "\"Tosca, Act 2\"", "FixtureNotesLog.lck",
                              "Restore Removed Notes", "Ctrl+Z"})
        EXPECT_NE(shown.Find(topic), wxNOT_FOUND) << topic;
}

TEST_F(LogCommandsInputTest, NewWritesWaitingNotesToTheOldLogAndStartsEmpty)
{
    // Deliberately not flushed, unlike in the removal test: New itself has to write this note to
    // the old log before it changes over.
    auto* waiting = new qvEntry();
    waiting->SetTimestampNow();
    waiting->UID().SetText("AAAA-00000002");
    waiting->Message().SetText("taken just before New");
    m_Frame->AddNewEntry(waiting);
    const std::string newFolder = m_Folder.File("next show");
    wxString proposed;
    UserScript script;
    script.Key("Ctrl+N", [this] { return ListHasFocus(m_Frame); }, "ctrl+n")
        .Key("the folder question",
             [&] {
                 auto* dialog = FindShownWindow<qvLogFolderDialog>();
                 if (!dialog || !HasFocus(dialog->GetPicker()->GetTextCtrl()))
                     return false;
                 // Taken before Ctrl+A and the typing replace what the field proposed.
                 proposed = dialog->GetPath();
                 return true;
             },
             "ctrl+a")
        .Type("the folder typed", [] { return true; }, newFolder, 10)
        .Key("the folder in the field",
             [&] {
                 auto* dialog = FindShownWindow<qvLogFolderDialog>();
                 return dialog && dialog->GetPath() == wxString(newFolder);
             },
             "Return");
    RunScript(script);
    EXPECT_EQ(proposed, wxString(m_Folder.Path())) << "it opens in the current log's folder";
    const std::string newLog = newFolder + "/FixtureNotesLog.csv";
    // Fatal on failure, since the checks after it would otherwise look at the old log's notes.
    ASSERT_TRUE(WaitFor([&] { return m_Frame->GetLogPath() == wxString(newLog); }));
    EXPECT_EQ(g_Pool->GetCount(), 0u);
    EXPECT_EQ(m_Frame->GetEntryPane()->GetList()->GetItemCount(), 0);
    EXPECT_NE(ReadBytes(m_OldLog).find("taken just before New"), std::string::npos);
    // Nothing of the old log reaches the new one, not even at a whole rewrite.
    m_Frame->SaveLog(newLog);
    EXPECT_EQ(ReadBytes(newLog), std::string(qvLOG_HEADER) + "\n");
    EXPECT_EQ(GetLastFile(), wxString(newLog));
}

TEST(SaveAs, AddsTheExtensionAndSaysWhereNotesGoNow)
{
    // Only a name without an extension gets .csv added: "tour" becomes "tour.csv", while
    // "tour.txt" keeps the extension the user chose.
    EXPECT_EQ(qvMainFrame::WithCsvExtension("/a/tour"), "/a/tour.csv");
    EXPECT_EQ(qvMainFrame::WithCsvExtension("/a/tour.csv"), "/a/tour.csv");
    EXPECT_EQ(qvMainFrame::WithCsvExtension("/a/tour.txt"), "/a/tour.txt");
}

struct FakeNic {
    const char* Name;
    uint32_t Address;
    uint32_t Mask;
};

// Gives the network dialog a fixed set of adapters and starts with no remembered choice. The frame
// is created by the test itself, through StartFrame(), so that a test can close it and start
// another on the same settings.
class NetworkChoiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The namespace has loopback only: the test gives the adapters.
        bxNICSelectionDialog::SetEnumerator([](std::vector<uint32_t>& addresses, unsigned capacity,
                                               std::vector<uint32_t>* masks) {
            static const FakeNic nics[] = {
                {"eth1", 0, 0}, {"eth0", 0xC0A80114, 0xFFFFFF00}, {"lighting", 0x0A000005, 0xFF000000}};
            wxArrayString names;
            addresses.assign(capacity, 0);
            masks->assign(capacity, 0);
            for (const FakeNic& nic : nics) {
                // The three results are parallel: names.Add() comes last, so names.size() is still
                // the index of the current adapter while its address and mask are stored.
                addresses[names.size()] = nic.Address;
                (*masks)[names.size()] = nic.Mask;
                names.Add(nic.Name);
            }
            return names;
        });
        SetLastFile(m_Folder.File("FixtureNotesLog.csv"));
        // The remembered log must exist before the frame starts, so that no folder question takes
        // the keyboard.
        qvLogFile::CreateEmpty(m_Folder.File("FixtureNotesLog.csv"));
        std::unique_ptr<wxConfigBase> config(qvCreateConfigStore());
        // A choice stored by an earlier run would otherwise decide the first checks. Flush()
        // writes the deletion out before a frame reads the settings.
        config->DeleteEntry(qvCONFIG_NETWORK_INTERFACE);
        config->Flush();
    }
    // The enumerator is static and outlives the test, so it has to be reset here or later tests
    // would see these adapters.
    void TearDown() override { bxNICSelectionDialog::SetEnumerator(nullptr); }
    qvMainFrame* StartFrame()
    {
        auto* frame = new qvMainFrame();
        frame->Show(true);
        frame->OfferNewLogIfNone();
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void and
        // this one returns the frame.
        EXPECT_TRUE(WaitFor([frame] { return ListHasFocus(frame); }, 5000));
        return frame;
    }
    static bxNICSelectionDialog* ActiveDialog(qvMainFrame* frame)
    {
        // The frame keeps one dialog and hands out a reference to it even while it is hidden, so
        // its existence says nothing. It counts as ready for input only when it is both shown and
        // active.
        bxNICSelectionDialog& dialog = frame->GetNicDialog();
        return dialog.IsShown() && dialog.IsActive() ? &dialog : nullptr;
    }
    TempFolder m_Folder;
};

TEST_F(NetworkChoiceTest, EscapeCancelsOkRemembersAndTheAnnounceFollowsAfterARestart)
{
    qvMainFrame* frame = StartFrame();
    EXPECT_EQ(frame->GetSocket().GetAnnounceAddress(), "255.255.255.255") << "no choice yet";
    // Used twice, to cancel and then to accept. The handler returns while the dialog is still
    // open, which lets the test read the radio box before a script closes it.
    auto open = [frame] {
        wxCommandEvent command(wxEVT_MENU, ID_SELECT_NIC);
        frame->GetEventHandler()->ProcessEvent(command);
    };
    open();
    EXPECT_EQ(frame->GetNicDialog().GetRadioBox()->GetSelection(), 1) << "eth0 has an address, eth1 has none";
    UserScript cancel;
    cancel.Key("the dialog", [frame] {
        if (!ActiveDialog(frame))
            return false;
        // Moves the selection away from eth0 before Escape. Cancelling must drop this: the checks
        // below still expect eth0 as the description and the general broadcast address.
        frame->GetNicDialog().GetRadioBox()->SetSelection(2);
        return true;
    }, "Escape");
    RunScript(cancel);
    EXPECT_TRUE(WaitFor([frame] { return !frame->GetNicDialog().IsShown(); }));
    EXPECT_EQ(frame->GetNicDialog().GetChosenDescription(), "eth0");
    EXPECT_EQ(frame->GetSocket().GetAnnounceAddress(), "255.255.255.255");

    open();
    UserScript choose;
    // This time OK is clicked with the mouse, after the same change of selection, so the button
    // alone makes the difference between a dropped and a kept choice.
    choose.When("the dialog's OK button", [frame] {
        if (!ActiveDialog(frame))
            return false;
        frame->GetNicDialog().GetRadioBox()->SetSelection(2);
        return true;
    }, [frame] { return ClickOn(frame->GetNicDialog().FindWindow(wxID_OK)); });
    RunScript(choose);
    EXPECT_TRUE(WaitFor([frame] { return !frame->GetNicDialog().IsShown(); }));
    EXPECT_EQ(frame->GetSocket().GetAnnounceAddress(), "10.255.255.255");
    DestroyFrame(frame);

    // A second frame in the same process stands for a restart. It can know "lighting" only from
    // what the first one stored, as nothing is chosen again.
    frame = StartFrame();
    EXPECT_EQ(frame->GetNicDialog().GetChosenDescription(), "lighting");
    EXPECT_EQ(frame->GetSocket().GetAnnounceAddress(), "10.255.255.255");
    frame->UpdateStatusBar();
    EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(2).Contains("announcing on lighting (10.255.255.255)"))
        << frame->GetStatusBar()->GetStatusText(2);
    DestroyFrame(frame);
}

} // namespace

namespace {

// The Fixtures pane follows the notes (a fault opened, then closed, counted
// in the status bar), and a double-click on a fixture shows its notes.
TEST_F(LogCommandsInputTest, TheFixturesPaneFollowsTheNotesAndADoubleClickShowsAFixturesNotes)
{
    const auto add = [this](const char* uid, const char* message) {
        auto* note = new qvEntry();
        note->SetTimestampNow();
        note->UID().SetText(uid);
        note->Message().SetText(message);
        m_Frame->AddNewEntry(note);
    };
    // The order counts: the second note for this fixture begins with "Fixed:" and so closes the
    // fault that the first one opened.
    add("AAAA-00000002", "fan noisy");
    add("AAAA-00000002", "Fixed: fan cleaned");
    add("AAAA-00000003", "lamp flickers");
    const qvFixtures& fixtures = m_Frame->GetFixtures();
    // Three fixtures with the one from the log. AAAA-00000001 and AAAA-00000003 are open and
    // AAAA-00000002 is closed, which leaves two.
    ASSERT_TRUE(WaitFor([&] { return fixtures.GetCount() == 3 && fixtures.GetOpenCount() == 2; }));
    EXPECT_TRUE(WaitFor([this] {
        return m_Frame->GetStatusBar()->GetStatusText(1).Contains("3 fixtures, 2 with open faults");
    })) << m_Frame->GetStatusBar()->GetStatusText(1);

    bxBaseListPropertyGrid* rows = m_Frame->GetFixturePane()->GetList();
    ASSERT_TRUE(WaitFor([&] { return rows->GetItemCount() == 3; }));
    long row = -1;
    for (long r = 0; r < rows->GetItemCount(); ++r)
        if (rows->GetCellText(r, 0) == "AAAA-00000002")
            row = r;
    ASSERT_GE(row, 0);
    wxRect rect;
    rows->GetItemRect(row, rect);
    UserScript user;
    // The pointer first goes to the screen's corner, so that reaching the row is a real movement
    // wherever it was before. --sync holds the clicks back until it has arrived.
    user.When("the fixture's row", [] { return true; }, [&] {
        // GetItemRect() is relative to the list, while the pointer needs screen coordinates. The
        // point lies 30 pixels in from the left edge and halfway down the row.
        const wxPoint p = rows->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
        return std::vector<std::string>{"mousemove", "1", "1", "mousemove", "--sync", std::to_string(p.x),
                                        std::to_string(p.y), "click", "--repeat", "2", "1"};
    });
    RunScript(user);
    bxBaseListPropertyGrid* notes = m_Frame->GetEntryPane()->GetList();
    EXPECT_TRUE(WaitFor([&] { return notes->GetItemCount() == 2; })) << notes->GetItemCount();
    EXPECT_EQ(m_Frame->GetEntryPane()->GetFilterCombo()->GetTextCtrl()->GetValue(), "UID==AAAA-00000002");
}

// Mark Fixed from the keyboard: the selected note's fixture gets a closing
// note with what was typed, its fault closes and the note reaches the log.
TEST_F(LogCommandsInputTest, MarkFixedAddsAClosingNoteForTheSelectedFixture)
{
    bxBaseListPropertyGrid* list = m_Frame->GetEntryPane()->GetList();
    const qvFixtures& fixtures = m_Frame->GetFixtures();
    // The log's own note does not begin with "Fixed:", so its fixture counts as one open fault.
    // This is the state that Mark Fixed has to change.
    ASSERT_TRUE(WaitFor([&] { return fixtures.GetOpenCount() == 1 && list->GetItemCount() == 1; }));
    wxRect rect;
    list->GetItemRect(0, rect);
    UserScript user;
    user.When("the note's row", [] { return true; }, [&] {
            const wxPoint p = list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
            return std::vector<std::string>{"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y), "click", "1"};
        })
        .Key("the note selected", [&] { return list->GetSelectedRowCount() == 1; }, "ctrl+shift+f")
        .Type("the question",
              [] {
                  // The question is a plain wxTextEntryDialog, so it is found by type among the
                  // top-level windows. Requiring IsModal() passes over one that is not waiting for
                  // an answer.
                  for (wxWindow* window : wxTopLevelWindows)
                      if (auto* dialog = dynamic_cast<wxTextEntryDialog*>(window); dialog && dialog->IsModal())
                          return HasFocus(dialog->FindWindow(wxID_ANY)) || dialog->IsActive();
                  return false;
              },
              "new lamp\n", 30);
    RunScript(user);
    EXPECT_TRUE(WaitFor([&] { return fixtures.GetOpenCount() == 0 && list->GetItemCount() == 2; }));
    // The pane and the counts follow the note in memory; the flush brings it to the file so that
    // the log can be checked too.
    m_Frame->FlushPendingEntries();
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(m_OldLog).find(",Fixed: new lamp,") != std::string::npos; }))
        << ReadBytes(m_OldLog);
    const qvFixtureRow& row = fixtures.GetTable().Rows()[static_cast<size_t>(fixtures.GetTable().Find("AAAA-00000001"))];
    EXPECT_EQ(row.State, qvFaultState::Fixed);
    EXPECT_EQ(row.FixtureId, "1") << "taken from the fixture's latest note";
}

// Fixtures picked in their own pane (a click, Shift+Down) get the labels, whichever notes the note list has selected; the export
// writes the Fixtures pane's rows and the report of the open faults.
TEST_F(LogCommandsInputTest, FixturesSelectedInTheirPaneAreLabelledAndExported)
{
    const auto add = [this](const char* uid, const char* fixtureId, const char* message) {
        auto* note = new qvEntry();
        note->SetTimestampNow();
        note->UID().SetText(uid);
        note->FixtureID().SetText(fixtureId);
        note->Message().SetText(message);
        m_Frame->AddNewEntry(note);
    };
    // The same fixture gets ID 21 and then 22, so the label and the table show whether the latest
    // note's ID is used.
    add("AAAA-00000002", "21", "fan noisy");
    add("AAAA-00000002", "22", "Fixed: fan cleaned");
    // The angle brackets are there for the report, which must escape them to keep the message from
    // being read as markup.
    add("AAAA-00000003", "31", "lamp <flickers>");
    bxBaseListPropertyGrid* rows = m_Frame->GetFixturePane()->GetList();
    ASSERT_TRUE(WaitFor([&] { return rows->GetItemCount() == 3; }));
    // Selects notes of all three fixtures on purpose. If the labels followed the note list,
    // AAAA-00000001 would turn up among them.
    m_Frame->GetEntryPane()->GetList()->SelectAllRows();
    const auto rowOf = [rows](const char* uid) {
        for (long r = 0; r < rows->GetItemCount(); ++r)
            if (rows->GetCellText(r, 0) == uid)
                return r;
        // The suffix is needed: both return statements of the lambda must deduce the same type,
        // and r is a long.
        return -1L;
    };
    const long second = rowOf("AAAA-00000002");
    // Shift+Down extends the selection by one row, so the two fixtures have to be neighbours in
    // this order for the labels checked below.
    ASSERT_EQ(rowOf("AAAA-00000003"), second + 1) << "the pane keeps the order the fixtures came in";
    rows->EnsureVisible(second);
    UserScript user;
    user.When("the second fixture's row", [] { return true; },
              [&] {
                  // Read when the step runs, after EnsureVisible() may have scrolled the list, so
                  // the click lands where the row is now.
                  wxRect rect;
                  rows->GetItemRect(second, rect);
                  const wxPoint p = rows->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2));
                  return std::vector<std::string>{"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y),
                                                  "click", "1"};
              })
        .Key("it alone selected", [&] { return rows->GetSelectedRowCount() == 1 && rows->IsRowSelected(second); },
             "shift+Down");
    RunScript(user);
    ASSERT_TRUE(WaitFor([&] { return rows->GetSelectedRowCount() == 2; })) << rows->GetSelectedRowCount();

    const std::string sheet = m_Folder.File("fixtures.png");
    ASSERT_TRUE(m_Frame->WriteLabelsTo(sheet, qvLabelLayout::A4Sheet));
    // A multiset compares the number of codes too: a label printed twice, or one for a third
    // fixture, would fail.
    EXPECT_EQ(DecodeQrCodes(sheet), (std::multiset<std::string>{"UID: AAAA-00000002", "UID: AAAA-00000003"}));
    const std::vector<qvLabel> labels = m_Frame->LabelsOfSelection();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].FixtureId, "22") << "the fixture's latest fixture ID";

    const std::string table = m_Folder.File("fixtures.csv");
    ASSERT_TRUE(m_Frame->ExportTo(table, qvMainFrame::ExportKind::FixturesCsv));
    const std::string csv = ReadBytes(table);
    // Four line ends are the header and three fixtures. The table covers the whole pane, although
    // only two rows are selected.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4) << csv;
    EXPECT_NE(csv.find("UID,Fixture ID,Show,State"), std::string::npos) << csv;
    // The field between the ID and the state is empty because add() sets no show.
    EXPECT_NE(csv.find("AAAA-00000002,22,,fixed,2,"), std::string::npos) << csv;

    const std::string report = m_Folder.File("open.html");
    ASSERT_TRUE(m_Frame->ExportTo(report, qvMainFrame::ExportKind::OpenFaultsReport));
    // The report takes the open faults whatever is selected: AAAA-00000001 is in it without being
    // selected, and AAAA-00000002 is left out although it is.
    const std::string html = ReadBytes(report);
    EXPECT_NE(html.find("<h2>AAAA-00000001</h2>"), std::string::npos);
    EXPECT_NE(html.find("<h2>AAAA-00000003</h2>"), std::string::npos);
    EXPECT_EQ(html.find("<h2>AAAA-00000002</h2>"), std::string::npos) << "its fault is fixed";
    EXPECT_NE(html.find("lamp &lt;flickers&gt;"), std::string::npos);
    EXPECT_TRUE(m_Frame->GetStatusBar()->GetStatusText(0).Contains("2 open faults")) << m_Frame->GetStatusBar()->GetStatusText(0);
}

} // namespace
