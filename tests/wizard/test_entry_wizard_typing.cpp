// Manual Entry as a technician uses it: Ctrl+M in the main window, then a
// scanner or fingers on the keyboard. Every key goes through the X server.
#include <gtest/gtest.h>
#include "app/qvConfig.h"
#include <wx/config.h>

#include <chrono>
#include <set>
#include <wx/textctrl.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "log/qvEntry.h"
#include "log/qvLabels.h"
#include "tests/label_decoding.h"
#include "tests/gui_input.h"
#include "tests/gui_support.h"
#include "tests/test_support.h"
#include "wizard/qvEntryWizard.h"

namespace {

// Uses the system clock, since the notes' timestamps are also milliseconds since the epoch and the
// two get compared.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Starts the main window on a log of three notes about two fixtures, and offers the conditions
// that the scripts wait for before sending keys. They look at the window on show and its focus,
// because a real key goes to whatever has the focus at that moment.
class ManualEntryTypingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_LogPath = m_Folder.File("FixtureNotesLog.csv");
        // One fixture already has a history: its latest note (by time, not
        // by line) says which fixture number and show it belongs to.
        WriteBytes(m_LogPath, "1765000000000,d,t,7FF7-3A2B1C0D,newest,Tosca,12,ann\n"
                              "1764000000000,d,t,7FF7-3A2B1C0D,older,Aida,3,bob\n"
                              "1765000000001,d,t,0001-00000001,other fixture,Nabucco,99,cy\n");
        SetLastFile(m_LogPath);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        m_Frame->OfferNewLogIfNone();
        // Keys sent earlier could land in another window. If this fails, the test body is skipped
        // but TearDown still runs.
        ASSERT_TRUE(WaitFor([this] { return FrameActive(); }, 5000)) << "the window manager activates it";
        // Remembers the notes loaded from the file, so that NewNote can tell an added one from
        // them.
        for (bxObjectWithProperties* object : g_Pool->GetObjects())
            m_Before.insert(object);
    }
    void TearDown() override
    {
        m_Frame->Destroy();
        WaitFor([] { return g_MainFrame == nullptr; });
    }

    // Looked up afresh on each call and null while no wizard is shown, so the conditions can be
    // polled before it opens and after it closes.
    static qvEntryWizard* Wizard() { return FindShownWindow<qvEntryWizard>(); }
    // The wizard's page of the given kind is showing with the caret in its field.
    static bool TypingOnUidPage()
    {
        qvEntryWizard* wizard = Wizard();
        // The UID page is recognised by its class, qvWizardPageTextCtrl, which the message page
        // doesn't have.
        auto* page = wizard ? dynamic_cast<qvWizardPageTextCtrl*>(wizard->GetCurrentPage()) : nullptr;
        return page && HasFocus(page->GetTextCtrl());
    }
    static bool TypingOnMessagePage()
    {
        qvEntryWizard* wizard = Wizard();
        wxWizardPage* page = wizard ? wizard->GetCurrentPage() : nullptr;
        auto* text = dynamic_cast<bxWizardPageTextCtrl*>(page);
        // The UID page is a bxWizardPageTextCtrl as well, so the more special class has to be
        // ruled out. A null page gives a null cast and ends the test at once.
        return text && !dynamic_cast<qvWizardPageTextCtrl*>(page) && HasFocus(text->GetTextCtrl());
    }
    // The user field of the page on show (each page has its own).
    static wxTextCtrl* UserFieldShown()
    {
        qvEntryWizard* wizard = Wizard();
        wxWizardPage* page = wizard ? wizard->GetCurrentPage() : nullptr;
        // The search starts at the current page and not at the wizard, because the other page has
        // a field with the same id.
        return page ? dynamic_cast<wxTextCtrl*>(page->FindWindow(qvEntryWizard::UserId)) : nullptr;
    }
    // The window has the keyboard (in its list), as after start-up.
    bool FrameActive() const { return !Wizard() && HasFocus(m_Frame->GetEntryPane()->GetList()); }

    // The note the wizard added, or null.
    qvEntry* NewNote() const
    {
        // Returns the first object that isn't in m_Before. A test that adds several notes has to
        // insert each one there before it looks for the next, or it would get the earlier note
        // again.
        for (bxObjectWithProperties* object : g_Pool->GetObjects())
            if (!m_Before.count(object))
                return dynamic_cast<qvEntry*>(object);
        return nullptr;
    }


    TempFolder m_Folder;
    std::string m_LogPath;
    qvMainFrame* m_Frame = nullptr;
    // The pointers serve only for comparison and are not dereferenced through this set.
    std::set<bxObjectWithProperties*> m_Before;
};

// One run through the wizard: the keys for both fields with the pause between them, and what the
// saved note should contain. FixtureId and Show are empty where the fixture has no earlier note.
struct TypedNoteCase {
    const char* What;
    const char* UidKeys; // with the Enter a scanner sends as "\n"
    int UidKeyGapMs;
    const char* MessageKeys;
    int MessageKeyGapMs;
    const char* Uid;
    const char* Message;
    const char* FixtureId; // taken from the fixture's latest note
    const char* Show;
};

TEST_F(ManualEntryTypingTest, ScannedAndTypedNotesAreSavedAsTyped)
{
    // 7FF7-3A2B1C0D has two notes in the log; the one with the larger timestamp gives 12 and
    // Tosca, not 3 and Aida. The second UID differs in its last digit, so it has no history and
    // both fields stay empty. The third is typed with a colon and still finds 99 and Nabucco under
    // its stored form.
    const TypedNoteCase cases[] = {
        {"a bare scan", "UID: 7FF7-3A2B1C0D\n", 5, "lamp flickers at full\n", 25, "7FF7-3A2B1C0D",
         "lamp flickers at full", "12", "Tosca"},
        {"a label with text around the UID", "S/N 88812 UID: 7FF7-3A2B1C0E Model MegaSpot 1200\n", 5,
         "gobo 3 stuck\n", 25, "7FF7-3A2B1C0E", "gobo 3 stuck", "", ""},
        {"typed by hand in another notation", "0001:00000001\n", 40, "fan noisy, replace\n", 40, "0001-00000001",
         "fan noisy, replace", "99", "Nabucco"},
    };
    for (const TypedNoteCase& c : cases) {
        SCOPED_TRACE(c.What);
        long long messageStarted = 0;
        UserScript script;
        script.Key("Ctrl+M in the main window", [this] { return FrameActive(); }, "ctrl+m")
            .Type("the caret in the UID field", TypingOnUidPage, c.UidKeys, c.UidKeyGapMs)
            .Type("the caret in the message field",
                  [&] {
                      // Overwritten each time the condition is checked, so what remains is the
                      // time of the last check, just before the message is typed.
                      messageStarted = NowMs();
                      return TypingOnMessagePage();
                  },
                  c.MessageKeys, c.MessageKeyGapMs);
        RunScript(script);
        // Waits for the wizard to go as well: the next round's Ctrl+M needs the focus back in the
        // main window's list.
        ASSERT_TRUE(WaitFor([this] { return NewNote() != nullptr && !Wizard(); }, 5000));
        qvEntry* note = NewNote();
        EXPECT_EQ(note->UID().GetValueAsString(), c.Uid);
        EXPECT_EQ(note->Message().GetValueAsString(), c.Message);
        EXPECT_EQ(note->FixtureID().GetValueAsString(), c.FixtureId);
        EXPECT_EQ(note->Show().GetValueAsString(), c.Show);
        // The note's time (whole seconds) is when Finish was pressed, after
        // the message was typed.
        EXPECT_GE(std::stoll(note->Timestamp().GetValueAsString().ToStdString()), messageStarted / 1000 * 1000);
        // From here on the note counts as known, so the next round finds its own.
        m_Before.insert(note);
    }
    // All three reach the file.
    EXPECT_TRUE(WaitFor(
        [this] {
            // The file is read again on each check until all three messages are there. The one
            // with a comma appears in quotes.
            const std::string file = ReadBytes(m_LogPath);
            return file.find("lamp flickers at full") != std::string::npos &&
                   file.find("gobo 3 stuck") != std::string::npos && file.find("\"fan noisy, replace\"") != std::string::npos;
        },
        3000));
}

// "Mark fixed" on the message page (Tab past the user field, Space): the
// note closes the fixture's fault, its message starting with "Fixed:".
TEST_F(ManualEntryTypingTest, MarkFixedOnTheMessagePageMakesAClosingNote)
{
    const auto onMarkFixed = [] {
        qvEntryWizard* wizard = Wizard();
        wxWizardPage* page = wizard ? wizard->GetCurrentPage() : nullptr;
        return page && HasFocus(page->FindWindow(qvEntryWizard::MarkFixedId));
    };
    UserScript user;
    // Each step names a state, the condition for it and the keys to send then. Return is pressed
    // while the focus is still on Mark fixed, so it has to finish the wizard from there and not
    // only from a text field.
    user.Key("Ctrl+M in the main window", [this] { return FrameActive(); }, "ctrl+m")
        .Type("the caret in the UID field", TypingOnUidPage, "7FF7-3A2B1C0D\n", 20)
        .Type("the caret in the message field", TypingOnMessagePage, "new lamp fitted", 20)
        .Key("the message typed", [] { return true; }, "Tab")
        .Key("the caret in the user field", [] { return UserFieldShown() && HasFocus(UserFieldShown()); }, "Tab")
        .Key("the focus on Mark fixed", onMarkFixed, "space")
        .Key("Mark fixed ticked", [] { return Wizard() && Wizard()->MarksFixed(); }, "Return");
    RunScript(user);
    ASSERT_TRUE(WaitFor([this] { return NewNote() != nullptr && !Wizard(); }, 5000));
    // The prefix was not typed; it comes from the ticked box.
    EXPECT_EQ(NewNote()->Message().GetValueAsString(), "Fixed: new lamp fitted");
    // The fixture table has to follow the new note as well: the row found by the UID now shows the
    // fault as fixed.
    EXPECT_EQ(m_Frame->GetFixtures().GetTable().Rows()[static_cast<size_t>(
                  m_Frame->GetFixtures().GetTable().Find("7FF7-3A2B1C0D"))].State,
              qvFaultState::Fixed);
}

// On a shared laptop the note says who wrote it: the user is typed on the
// message page (Tab from the message) and kept for the next note.
TEST_F(ManualEntryTypingTest, TheUserIsTypedOnceAndKeptForTheNextNotes)
{
    // The name is kept in the settings: the other tests expect none there.
    struct ForgetUser {
        wxConfigBase* Config;
        // A destructor does the cleaning up because a failed ASSERT leaves the test early. It runs
        // before TearDown, while the frame that supplied the settings still exists.
        ~ForgetUser()
        {
            Config->DeleteEntry(qvCONFIG_MANUAL_ENTRY_USER);
            Config->Flush();
        }
    } forget{m_Frame->GetConfig()};
    // Set by the condition below and used by the step after it, which compares the selection with
    // the whole value. The order of these two steps therefore matters.
    wxTextCtrl* userField = nullptr;
    const auto typingUser = [&] {
        userField = UserFieldShown();
        return userField && HasFocus(userField);
    };
    UserScript first;
    // Ctrl+A selects the proposed name so that the typed one replaces it. Without the selection
    // the new name would be added to the old.
    first.Key("Ctrl+M in the main window", [this] { return FrameActive(); }, "ctrl+m")
        .Type("the caret in the UID field", TypingOnUidPage, "7FF7-3A2B1C0D\n", 20)
        .Type("the caret in the message field", TypingOnMessagePage, "lamp changed", 20)
        .Key("the message typed", [] { return true; }, "Tab")
        .Key("the caret in the user field", typingUser, "ctrl+a")
        .Type("the login name selected", [&] { return userField->GetStringSelection() == userField->GetValue(); },
              "zoe b\n", 20);
    RunScript(first);
    ASSERT_TRUE(WaitFor([this] { return NewNote() != nullptr && !Wizard(); }, 5000));
    EXPECT_EQ(NewNote()->User().GetValueAsString(), "zoe b");
    // Marks the first note as known; otherwise the second search could return it again.
    m_Before.insert(NewNote());

    // Taken while the message page is on show, because the field is gone once the script has
    // finished the wizard.
    wxString proposed;
    UserScript second;
    second.Key("Ctrl+M again", [this] { return FrameActive(); }, "ctrl+m")
        .Type("the caret in the UID field", TypingOnUidPage, "0001-00000001\n", 20)
        .Type("the caret in the message field",
              [&] {
                  if (wxTextCtrl* user = UserFieldShown())
                      proposed = user->GetValue();
                  return TypingOnMessagePage();
              },
              "fan noisy\n", 20);
    RunScript(second);
    EXPECT_EQ(proposed, "zoe b");
    ASSERT_TRUE(WaitFor([this] { return NewNote() != nullptr && !Wizard(); }, 5000));
    EXPECT_EQ(NewNote()->User().GetValueAsString(), "zoe b");
}

TEST_F(ManualEntryTypingTest, ALabelMadeForSelectedNotesScansBackIntoANewNote)
{
    // Ctrl+A in the list, labels for the selected notes' fixtures.
    UserScript select;
    select.Key("Ctrl+A in the list", [this] { return FrameActive(); }, "ctrl+a");
    RunScript(select);
    // All three notes have to be selected before the labels are made, as the labels are for the
    // selected notes.
    ASSERT_TRUE(WaitFor([this] { return m_Frame->GetEntryPane()->GetList()->GetSelectedRows().size() == 3; }));
    const std::string sheet = m_Folder.File("labels.png");
    ASSERT_TRUE(m_Frame->WriteLabelsTo(sheet, qvLabelLayout::A4Sheet));
    const std::multiset<std::string> texts = DecodeQrCodes(sheet);
    // Three notes give two labels, since two of the notes are about the same fixture. A multiset
    // would reveal a label printed twice, which a set would hide.
    ASSERT_EQ(texts, (std::multiset<std::string>{"UID: 0001-00000001", "UID: 7FF7-3A2B1C0D"}));

    // What the scanner reads from the label goes into Manual Entry.
    const std::string scanned = *texts.rbegin() + "\n";
    UserScript script;
    script.Key("Ctrl+M in the main window", [this] { return FrameActive(); }, "ctrl+m")
        .Type("the caret in the UID field", TypingOnUidPage, scanned, 5)
        .Type("the caret in the message field", TypingOnMessagePage, "label scanned\n", 25);
    RunScript(script);
    ASSERT_TRUE(WaitFor([this] { return NewNote() != nullptr && !Wizard(); }, 5000));
    EXPECT_EQ(NewNote()->UID().GetValueAsString(), "7FF7-3A2B1C0D");
    EXPECT_EQ(NewNote()->Message().GetValueAsString(), "label scanned");
}

TEST_F(ManualEntryTypingTest, TheMessagePageTellsTheFixturesHistory)
{
    // Filled by the condition of the last step, before Escape closes the wizard and takes the page
    // with it.
    wxString information;
    UserScript script;
    script.Key("Ctrl+M", [this] { return FrameActive(); }, "ctrl+m")
        .Type("the UID field", TypingOnUidPage, "UID: 7FF7-3A2B1C0D\n", 5)
        .Key("the message field",
             [&] {
                 // The text may only be read once the message page is up; until then the current
                 // page can be missing or be the UID page.
                 if (!TypingOnMessagePage())
                     return false;
                 information = static_cast<bxWizardPageTextCtrl*>(Wizard()->GetCurrentPage())->GetInformation();
                 return true;
             },
             "Escape");
    RunScript(script);
    // Both notes are counted, but only the latest is quoted: its text, fixture number and show
    // appear, and the text of the older one doesn't.
    EXPECT_TRUE(information.Contains("7FF7-3A2B1C0D has 2 notes")) << information;
    EXPECT_TRUE(information.Contains("newest")) << information;
    EXPECT_TRUE(information.Contains("fixture 12, show Tosca")) << information;
    EXPECT_FALSE(information.Contains("older")) << information;
    EXPECT_TRUE(WaitFor([] { return !Wizard(); }));
    EXPECT_EQ(NewNote(), nullptr) << "Escape cancels";
}

TEST_F(ManualEntryTypingTest, EnterOnAnEmptyFieldStaysAndPointsAtIt)
{
    wxString uidProblem;
    wxString messageProblem;
    // Holds only when the current page has the caret in its field and shows a problem. The text is
    // copied out, since the page won't outlast the script.
    auto problemOnPage = [](wxString& problem) {
        auto* page = dynamic_cast<bxWizardPageTextCtrl*>(Wizard() ? Wizard()->GetCurrentPage() : nullptr);
        if (!page || !HasFocus(page->GetTextCtrl()) || page->GetProblem().empty())
            return false;
        problem = page->GetProblem();
        return true;
    };
    UserScript script;
    // Return on the empty UID field stays on the page and shows a problem. Typing "not a uid"
    // replaces that with a hint, and the check for its wording keeps the first problem from being
    // taken for it. The hint doesn't block: the next Return leads to the message page, where an
    // empty field holds the user back again until Escape cancels.
    script.Key("Ctrl+M", [this] { return FrameActive(); }, "ctrl+m")
        .Key("the UID field", TypingOnUidPage, "Return")
        .Type("a problem on the UID page", [&] { return TypingOnUidPage() && problemOnPage(uidProblem); },
              "not a uid", 10)
        .Key("the UID hint", [&] { return TypingOnUidPage() && problemOnPage(uidProblem) && uidProblem.Contains("not an RDM UID"); },
             "Return")
        .Key("the message field", TypingOnMessagePage, "Return")
        .Key("a problem on the message page",
             [&] { return TypingOnMessagePage() && problemOnPage(messageProblem); }, "Escape");
    RunScript(script);
    EXPECT_TRUE(messageProblem.Contains("Write the note")) << messageProblem;
    EXPECT_TRUE(WaitFor([] { return !Wizard(); }));
    // Cancelling after the refused attempts leaves no note in the pool.
    EXPECT_EQ(NewNote(), nullptr);
}

} // namespace
