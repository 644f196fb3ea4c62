/*
 * Drives the entry wizard and the main window with real widgets, then checks the entry, the pool,
 * the list and the bytes of the log file. A test hands a lambda to UseWizard, which wxWidgets
 * calls where the modal wizard would wait for the user; the lambda types, turns pages and returns
 * the code the wizard is to end with. EntryWizardTest runs the wizard directly over an entry it
 * owns. CommandsTest sends menu commands to a main window over a log in a temporary folder, and
 * its tests have to call Start before they use the window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "app/qvGlobals.h"
#include "app/qvIds.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"
#include "tests/gui_support.h"
#include "tests/test_support.h"
#include "wizard/qvEntryWizard.h"

namespace {

// Plays the user's part while the wizard would be shown.
class UseWizard : public wxExpectModalBase<qvEntryWizard, UseWizard>
{
public:
    explicit UseWizard(std::function<int(qvEntryWizard*)> actions) : m_Actions(std::move(actions)) {}

protected:
    // wxExpectModalBase calls this in place of the modal loop, so the actions run synchronously
    // inside the call that wanted to show the wizard.
    int OnInvoked(qvEntryWizard* wizard) const override
    {
        const int code = m_Actions(wizard);
        // The hook skips the dialog's own ending, which would have stored the code; without this
        // line GetReturnCode in EntryWizardTest::Run would not see it.
        wizard->SetReturnCode(code);
        return code;
    }

private:
    std::function<int(qvEntryWizard*)> m_Actions;
};

// The cast is unchecked: the page has to be one of the wizard's text pages and not null.
wxTextCtrl* FieldOf(wxWizardPage* page)
{
    return static_cast<bxWizardPageTextCtrl*>(page)->GetTextCtrl();
}

// One AppendText per character raises a text event for each, as a keyboard or scanner does, so the
// page's handler sees every partial text. If the handler shortens the field, the next character
// goes after what is left.
void TypeCharacters(wxTextCtrl* field, const wxString& text)
{
    for (wxUniChar c : text)
        field->AppendText(wxString(c));
}

// The key goes to the page's handlers, not to the text field. ProcessEvent returns after they have
// run, so a caller can look at the current page in its next statement.
void PressEnterOn(wxWizardPage* page)
{
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.m_uniChar = 13;
    page->GetEventHandler()->ProcessEvent(enter);
}

// The entry lives as long as the test, so a second Run in the same test starts from what the first
// one left in it.
class EntryWizardTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Parent = new wxFrame(nullptr, wxID_ANY, "parent"); }
    void TearDown() override
    {
        // Destroy only schedules a top-level window for deletion; the pump lets that happen before
        // the next test.
        m_Parent->Destroy();
        Pump();
    }
    // Runs the wizard over the entry with the given actions; returns its code.
    int Run(const std::function<int(qvEntryWizard*)>& actions)
    {
        auto* wizard = new qvEntryWizard(m_Parent, &m_Entry);
        // wxTEST_DIALOG fails the test if the wizard never asks to be shown, or if some other
        // dialog comes up instead.
        wxTEST_DIALOG(wizard->Run(), UseWizard(actions));
        const int code = wizard->GetReturnCode();
        wizard->Destroy();
        Pump();
        return code;
    }
    wxFrame* m_Parent = nullptr;
    qvEntry m_Entry;
};

TEST_F(EntryWizardTest, TwoPagesWithFinishOnTheSecond)
{
    m_Entry.UID().SetText("7A70-00000001");
    m_Entry.Message().SetText("earlier text");
    Run([](qvEntryWizard* wizard) {
        wxWizardPage* first = wizard->GetCurrentPage();
        // EXPECT and not ASSERT, because the ASSERT macros need a function returning void and this
        // lambda returns the modal code.
        EXPECT_NE(first, nullptr);
        wxWizardPage* second = first->GetNext();
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(second->GetNext(), nullptr);
        EXPECT_EQ(second->GetPrev(), first);
        EXPECT_EQ(FieldOf(second)->GetValue(), "earlier text");
        wizard->PressNext();
        EXPECT_EQ(wizard->GetCurrentPage(), second);
        // wxWizard changes the forward button's label on a page without a next one. GetLabel keeps
        // the ampersand that marks the shortcut letter.
        EXPECT_EQ(wizard->FindWindow(wxID_FORWARD)->GetLabel(), "&Finish");
        return wxID_OK;
    });
}

TEST_F(EntryWizardTest, TypingOnTheUidPageRebuildsTheMessagePage)
{
    Run([this](qvEntryWizard* wizard) {
        wxWizardPage* first = wizard->GetCurrentPage();
        wxWizardPage* before = first->GetNext();
        // Changed behind the wizard's back: only a message page built after this line can show the
        // new text.
        m_Entry.Message().SetText("changed meanwhile");
        TypeCharacters(FieldOf(first), "A");
        // The old page may be gone by now, so it is compared by address and not used.
        EXPECT_NE(first->GetNext(), before);
        EXPECT_EQ(FieldOf(first->GetNext())->GetValue(), "changed meanwhile");
        // Next was not pressed, so the page has to pass the text on to the entry while it is being
        // typed.
        EXPECT_EQ(m_Entry.UID().GetValueAsString(), "A");
        return wxID_CANCEL;
    });
}

// One of Typed and Pasted is set and the other is null; Typed is looked at first.
struct ScanCase {
    const char* Typed;      // typed character by character
    const char* Pasted;     // or set at once
    const char* Expected;
};

TEST_F(EntryWizardTest, ScannerInputLeavesTheUid)
{
    // A UID is 4 digits, a dash and 8 digits, 13 characters. The first two rows lose the text
    // before it and the pasted row the text after it too. "UID: ABCD" has only 4 characters after
    // the prefix, and "abcd" has no prefix.
    const ScanCase cases[] = {
        {"UID: 7FF7-3A2B1C0D", nullptr, "7FF7-3A2B1C0D"},
        {"Label\tUID: ABCD-12345678", nullptr, "ABCD-12345678"},
        {nullptr, "UID: ABCD-12345678 and more", "ABCD-12345678"},
        {"UID: ABCD", nullptr, "UID: ABCD"}, // fewer than 13: stays as it is
        {"abcd", nullptr, "abcd"},
    };
    for (const ScanCase& c : cases) {
        // The cases share m_Entry; without this the UID of the case before would stand in the
        // field ahead of the typed characters.
        m_Entry.UID().SetText("");
        Run([&](qvEntryWizard* wizard) {
            wxTextCtrl* field = FieldOf(wizard->GetCurrentPage());
            // SetValue raises its text event for the whole string, as a paste does, where typing
            // goes through every shorter text first.
            if (c.Typed)
                TypeCharacters(field, c.Typed);
            else
                field->SetValue(c.Pasted);
            EXPECT_EQ(field->GetValue(), c.Expected);
            return wxID_OK;
        });
        EXPECT_EQ(m_Entry.UID().GetValueAsString(), c.Expected);
    }
}

TEST_F(EntryWizardTest, AScanEndingInEnterMovesToTheMessage)
{
    Run([this](qvEntryWizard* wizard) {
        wxWizardPage* first = wizard->GetCurrentPage();
        TypeCharacters(FieldOf(first), "UID: 7FF7-3A2B1C0D");
        PressEnterOn(first);
        EXPECT_NE(wizard->GetCurrentPage(), first);
        EXPECT_EQ(m_Entry.UID().GetValueAsString(), "7FF7-3A2B1C0D");
        // The page is asked for only now, because typing the UID replaced the message page that
        // existed before.
        TypeCharacters(FieldOf(wizard->GetCurrentPage()), "lamp flickers");
        return wxID_OK;
    });
    EXPECT_EQ(m_Entry.Message().GetValueAsString(), "lamp flickers");
}

// A fast hand (or a scanner) types on the moment the message page shows:
// the page's second look at the focus, once it is on screen, leaves what
// was typed unselected, so the next key goes after it instead of over it.
TEST_F(EntryWizardTest, TypingAtOnceOnTheMessagePageIsNotSelectedAgain)
{
    Run([](qvEntryWizard* wizard) {
        wxWizardPage* first = wizard->GetCurrentPage();
        TypeCharacters(FieldOf(first), "UID: 7FF7-3A2B1C0D");
        PressEnterOn(first);
        wxTextCtrl* message = FieldOf(wizard->GetCurrentPage());
        TypeCharacters(message, "l");
        // The delayed look at the focus can only run once events are handled, so the selection is
        // read after this.
        Pump();
        long from = 0, to = 0;
        message->GetSelection(&from, &to);
        // Equal ends mean that nothing is selected. With the single "l" typed, a new selection
        // would run from 0 to 1.
        EXPECT_EQ(from, to) << "selected: " << message->GetStringSelection();
        EXPECT_EQ(message->GetInsertionPoint(), message->GetLastPosition());
        return wxID_CANCEL;
    });
}

// Lower case and a colon go in, upper case and a dash come out. There is no "UID:" prefix here, so
// this does not depend on the scanner rule.
TEST_F(EntryWizardTest, AUidInAnotherNotationIsStoredInTheProgramsForm)
{
    Run([](qvEntryWizard* wizard) {
        TypeCharacters(FieldOf(wizard->GetCurrentPage()), "7a70:ffffff00");
        wizard->PressNext();
        return wxID_OK;
    });
    EXPECT_EQ(m_Entry.UID().GetValueAsString(), "7A70-FFFFFF00");
}

// The main window over a log in a fresh folder.
class CommandsTest : public ::testing::Test
{
protected:
    void Start(const std::string& log)
    {
        m_LogPath = m_Folder.File("FixtureNotesLog.csv");
        WriteBytes(m_LogPath, log);
        // Has to come before the window is made: the window is not told the path in any other way
        // and opens the last file by itself.
        SetLastFile(m_LogPath);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        Pump();
    }
    void TearDown() override
    {
        if (m_Frame) {
            m_Frame->Destroy();
            // The next test makes a main window of its own, so this one has to be really gone,
            // which the cleared global shows.
            WaitFor([] { return g_MainFrame == nullptr; });
        }
    }
    // The event is handled before this returns, so dialogs the command opens come up while
    // wxTEST_DIALOG is still watching for them.
    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_Frame->GetEventHandler()->ProcessEvent(command);
    }
    TempFolder m_Folder;
    std::string m_LogPath;
    qvMainFrame* m_Frame = nullptr;
};

TEST_F(CommandsTest, ManualEntryConfirmedReachesPoolListAndFile)
{
    Start("");
    // Whole seconds, rounded down. The entry's stamp is in milliseconds and is divided by 1000
    // before the two are compared.
    const time_t before = time(nullptr);
    wxTEST_DIALOG(Command(ID_MANUAL_ENTRY), UseWizard([](qvEntryWizard* wizard) {
                      TypeCharacters(FieldOf(wizard->GetCurrentPage()), "7A70-00000001");
                      wizard->PressNext();
                      TypeCharacters(FieldOf(wizard->GetCurrentPage()), "fan, noisy");
                      return wxID_OK;
                  }));
    // An ASSERT, since the next line takes the pool's first object, which an empty pool does not
    // have.
    ASSERT_EQ(g_Pool->GetCount(), 1u);
    auto* entry = static_cast<qvEntry*>(*g_Pool->GetObjects().begin());
    EXPECT_EQ(entry->User().GetValueAsString(), wxGetUserName());
    const long long ms = std::stoll(entry->Timestamp().GetValueAsString().ToStdString());
    EXPECT_GE(ms / 1000, before);
    EXPECT_EQ(m_Frame->GetEntryPane()->GetList()->GetItemCount(), 1);
    // The note may reach the file after the command has returned, so the file is polled. The comma
    // in the message is why the field stands in quotes.
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(m_LogPath).find(",7A70-00000001,\"fan, noisy\",") != std::string::npos; },
                        1500));
}

TEST_F(CommandsTest, ManualEntryCancelledLeavesNoTrace)
{
    Start("");
    wxTEST_DIALOG(Command(ID_MANUAL_ENTRY), UseWizard([](qvEntryWizard* wizard) {
                      TypeCharacters(FieldOf(wizard->GetCurrentPage()), "7A70-00000001");
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(g_Pool->GetCount(), 0u);
    // With nothing pending there is no later write to wait for, so the file can be read at once.
    EXPECT_TRUE(m_Frame->GetLog().GetPending().empty());
    EXPECT_EQ(ReadBytes(m_LogPath), "");
}

TEST_F(CommandsTest, RemoveDuplicatesKeepsTheFirstOfEveryIdenticalNote)
{
    // 1000/A "first" appears twice in the file and once more resent; a
    // different note about A in the same second is no duplicate.
    Start("1000,d,t,A,first,s,1,u\n1000,d,t,A,again,s,1,u\n1000,d,t,A,first,s,1,u\n1000,d,t,B,other,s,1,u\n"
          "2000,d,t,A,x,s,1,u\n");
    auto* resent = new qvEntry();
    resent->FromCsvLine("1000,d,t,A,first,s,1,u");
    m_Frame->AddNewEntry(resent); // at the end, after other notes
    // Five notes come from the file and one is resent, six in all. The file's third line and the
    // resent note equal the first line, so two go and four stay.
    EXPECT_EQ(m_Frame->RemoveDuplicateEntries(), 2u);
    EXPECT_EQ(g_Pool->GetCount(), 4u);
    EXPECT_TRUE(m_Frame->GetLog().GetPending().empty()) << "the resent one left the pending list";
    // The log is written anew with the header in front, which the starting file did not have.
    EXPECT_EQ(ReadBytes(m_LogPath), std::string(qvLOG_HEADER) +
                                         "\n1000,d,t,A,first,s,1,u\n1000,d,t,A,again,s,1,u\n1000,d,t,B,other,s,1,u\n"
                                         "2000,d,t,A,x,s,1,u\n");
    EXPECT_EQ(m_Frame->GetEntryPane()->GetList()->GetItemCount(), 4);
}

TEST_F(CommandsTest, RemoveDuplicatesWithNothingToRemoveWritesNothing)
{
    const std::string log = "1000,d,t,A,first,s,1,u\n2000,d,t,A,x,s,1,u\n";
    Start(log);
    EXPECT_EQ(m_Frame->RemoveDuplicateEntries(), 0u);
    // A rewrite would have added the header, so equal bytes show that the file was not written.
    EXPECT_EQ(ReadBytes(m_LogPath), log);
    EXPECT_FALSE(qvMainFrame::IsDuplicateEntry(nullptr, nullptr));
}

TEST_F(CommandsTest, OpenOfAnotherLogLeavesTheOldFileAlone)
{
    const std::string log = "1000,d,t,A,first,s,1,u\n";
    Start(log);
    const std::string other = m_Folder.File("other.csv");
    WriteBytes(other, "5,d,t,Z,z,s,1,u\n6,d,t,Y,y,s,1,u\n");
    // The question comes first; No goes on to the file dialog (cancelled here:
    // the native dialog reports a chosen file only from its own answer).
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxMessageDialog>(wxID_NO),
                  wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_EQ(g_Pool->GetCount(), 1u);
    m_Frame->OpenLog(other);
    // Two and not three: the notes of the other log replace the one that was loaded.
    EXPECT_EQ(g_Pool->GetCount(), 2u);
    EXPECT_EQ(m_Frame->GetLogPath(), wxString(other));
    EXPECT_EQ(GetLastFile(), wxString(other));
    EXPECT_EQ(ReadBytes(m_LogPath), log);
}

TEST_F(CommandsTest, OpenAnsweredCancelChangesNothing)
{
    const std::string log = "1000,d,t,A,first,s,1,u\n";
    Start(log);
    // No file dialog is expected here, so the test fails if one follows the Cancel.
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(g_Pool->GetCount(), 1u);
    EXPECT_EQ(ReadBytes(m_LogPath), log);
}

TEST_F(CommandsTest, OpenAnsweredYesWritesTheCurrentLogFirst)
{
    Start("1000,d,t,A,first,s,1,u\n");
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxMessageDialog>(wxID_YES),
                  wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    // The header shows that the log was written although the file dialog was then cancelled.
    EXPECT_EQ(ReadBytes(m_LogPath), std::string(qvLOG_HEADER) + "\n1000,d,t,A,first,s,1,u\n");
}

TEST_F(CommandsTest, OpenWithAnEmptyListAsksNothingAndCancelChangesNothing)
{
    Start("");
    // Only the file dialog is expected; a question about saving would fail the test.
    wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_EQ(m_Frame->GetLogPath(), wxString(m_LogPath));
    EXPECT_EQ(GetLastFile(), wxString(m_LogPath));
}

TEST(About, NameAndVersionWithTheBuildDate)
{
    const wxString version = qvVersionText();
    EXPECT_TRUE(version.StartsWith("1.0b7 (")) << version;
    EXPECT_TRUE(version.EndsWith(")"));
    wxString date(__DATE__);
    // __DATE__ pads a day below 10 with a second space, which the version text does not have.
    date.Replace("  ", " ");
    EXPECT_EQ(version, "1.0b7 (" + date + ")");
}

} // namespace
