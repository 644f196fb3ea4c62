/*
 * Holds a log's lock in the name of another computer and checks what becomes of a note that cannot
 * be written. The fixture puts the lock in place before the frame starts, so the note stays
 * pending; the tests then try to leave or to open another log, answer the questions that come up,
 * and look at the frame, the pending notes and the file. Two tests delete the lock and expect the
 * note to be written without further action. The last test has no lock but no log either, and its
 * note goes into the log started next.
 */
#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include "app/qvGlobals.h"
#include "app/qvMainFrame.h"
#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLogFile.h"
#include "tests/gui_support.h"
#include "tests/test_support.h"

namespace {

// The program with one note that cannot reach its log: another computer
// holds the lock.
class UnsavedNotesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_LogPath = m_Folder.File("FixtureNotesLog.csv");
        m_LockPath = m_Folder.File("FixtureNotesLog.lck");
        WriteBytes(m_LogPath, "1000,d,t,AAAA-00000001,first,s,1,u\n");
        // The third and fourth lines, the computer and its process number, are the ones the status
        // bar repeats.
        WriteBytes(m_LockPath, "In use by:\nQavlon R!Q\nfoh-laptop\n311\nheld\n");
        SetLastFile(m_LogPath);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        Pump();
        auto* entry = new qvEntry();
        entry->SetTimestampNow();
        entry->UID().SetText("7A70-00000002");
        entry->Message().SetText("shutter blade bent");
        m_Frame->AddNewEntry(entry);
    }
    void TearDown() override
    {
        // Several tests end with the program having quit. m_Frame then points to a deleted window,
        // so g_MainFrame decides whether there is anything left to destroy.
        if (g_MainFrame) {
            m_Frame->Destroy();
            WaitFor([] { return g_MainFrame == nullptr; });
        }
    }
    wxString StatusText() const { return m_Frame->GetStatusBar()->GetStatusText(0); }
    // The questions come up inside this call, so the tests wrap it in wxTEST_DIALOG with the
    // answers ready.
    void Exit()
    {
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        m_Frame->GetEventHandler()->ProcessEvent(exit);
    }
    bool Closed() { return WaitFor([] { return g_MainFrame == nullptr; }, 4000); }

    TempFolder m_Folder;
    std::string m_LogPath, m_LockPath;
    qvMainFrame* m_Frame = nullptr;
};

TEST_F(UnsavedNotesTest, TheStatusBarSaysPlainlyWhyNotesWait)
{
    ASSERT_TRUE(WaitFor([&] { return StatusText().Contains("foh-laptop"); }, 4000)) << StatusText();
    EXPECT_EQ(StatusText(), "Notes are not being saved: the log is locked by foh-laptop (process 311). 1 note waits, "
                            "it is written as soon as the log can be written");
    // Nothing else is done: the frame has to notice by itself that the lock is gone and write the
    // note.
    std::filesystem::remove(m_LockPath);
    EXPECT_TRUE(WaitFor([&] { return StatusText().StartsWith("Log: "); }, 2500)) << StatusText();
    EXPECT_NE(ReadBytes(m_LogPath).find("shutter blade bent"), std::string::npos);
}

TEST_F(UnsavedNotesTest, ExitAsksAndCancelKeepsTheProgramAndTheNote)
{
    wxTEST_DIALOG(Exit(), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    Pump();
    ASSERT_NE(g_MainFrame, nullptr);
    EXPECT_EQ(m_Frame->GetLog().GetPending().size(), 1u);
}

TEST_F(UnsavedNotesTest, QuitAnywayQuits)
{
    // The question has four answers, and the Help button's id carries the fourth: Yes waits, No
    // saves elsewhere, Cancel stays, Help quits anyway.
    wxTEST_DIALOG(Exit(), wxExpectModal<wxMessageDialog>(wxID_HELP));
    EXPECT_TRUE(Closed());
    EXPECT_EQ(ReadBytes(m_LogPath).find("shutter blade bent"), std::string::npos);
}

// Saving elsewhere asks for a file; when that is cancelled the question
// comes back, the note is still there to save.
TEST_F(UnsavedNotesTest, SaveElsewhereCancelledAsksAgain)
{
    // The expected dialogs are answered in this order; the second message box is the question
    // coming back.
    wxTEST_DIALOG(Exit(), wxExpectModal<wxMessageDialog>(wxID_NO), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL),
                  wxExpectModal<wxMessageDialog>(wxID_HELP));
    EXPECT_TRUE(Closed());
}

TEST_F(UnsavedNotesTest, WaitThenQuitQuitsOnceTheNoteIsWritten)
{
    wxTEST_DIALOG(Exit(), wxExpectModal<wxMessageDialog>(wxID_YES));
    // The lock is still held, so the program must go on running until the note can be written.
    ASSERT_NE(g_MainFrame, nullptr);
    EXPECT_TRUE(m_Frame->IsQuittingWhenSaved());
    EXPECT_TRUE(WaitFor([&] { return StatusText().StartsWith("Quitting once the notes are saved. "); }, 4000))
        << StatusText();
    std::filesystem::remove(m_LockPath);
    EXPECT_TRUE(Closed());
    EXPECT_NE(ReadBytes(m_LogPath).find("shutter blade bent"), std::string::npos);
}

TEST_F(UnsavedNotesTest, OpeningAnotherLogAsksFirst)
{
    wxCommandEvent open(wxEVT_MENU, wxID_OPEN);
    wxTEST_DIALOG(m_Frame->GetEventHandler()->ProcessEvent(open), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(m_Frame->GetLogPath(), wxString(m_LogPath));
    EXPECT_EQ(m_Frame->GetLog().GetPending().size(), 1u);
}

TEST(NotesWithoutALog, GoIntoTheLogStartedNext)
{
    TempFolder folder;
    SetLastFile(wxString());
    auto* frame = new qvMainFrame();
    frame->Show(true);
    Pump();
    auto* entry = new qvEntry();
    entry->SetTimestampNow();
    entry->Message().SetText("arrived before any log");
    frame->AddNewEntry(entry);
    // The note was added while there was no log, so it must have been kept until this call
    // provides one.
    frame->StartNewLogIn(folder.Path());
    const std::string path = folder.File(qvLOG_DEFAULT_NAME);
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(path).find("arrived before any log") != std::string::npos; }, 2500))
        << ReadBytes(path);
    frame->Destroy();
    WaitFor([] { return g_MainFrame == nullptr; });
}

} // namespace
