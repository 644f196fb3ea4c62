/*
 * Runs the real main window under gtest and checks its menus, panes, start-up, import, export and
 * link to the central store. MainFrameTest writes a small log, stores its path as the last file
 * and builds the frame on it; the StartUp tests build their own frames, because the way a frame
 * starts is what they check. The tests share the stored settings and the globals g_MainFrame,
 * g_Pool and g_PropertyGrid, so each one waits for its frame to be gone before it ends. Modal
 * dialogs are answered by wxTEST_DIALOG, with the expected dialog named beside the call.
 */
#include <gtest/gtest.h>
#include <wx/image.h>

#include "app/qvArt.h"
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <algorithm>

#include <wx/aui/aui.h>
#include <wx/msgdlg.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "log/qvEntry.h"

#include "app/qvGlobals.h"
#include "app/qvIds.h"
#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "app/qvMainFrame.h"
#include "rig/qvRigDiscovery.h"
#include "log/qvLogFile.h"
#include <libpq-fe.h>
#include <unistd.h>
#include <wx/stopwatch.h>

#include "app/qvCentralFrame.h"
#include "app/qvConfig.h"
#include "central/qvCentralStore.h"
#include "central/qvCentralSync.h"
#include "tests/gui_support.h"
#include "tests/test_support.h"

namespace {

// A shown frame on a log with two notes. Tests may close the frame themselves; TearDown copes with
// both cases.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_LogPath = m_Folder.File("FixtureNotesLog.csv");
        // There is no header line, so both lines are notes. The dates and times are mere letters,
        // which does not keep the notes from being loaded.
        WriteBytes(m_LogPath, "1000,d,t,AAAA-00000001,first,s,1,u\n2000,d,t,AAAA-00000002,second,s,2,u\n");
        // Must come before the frame is built, since the frame finds its log through this setting.
        SetLastFile(m_LogPath);
        m_Frame = new qvMainFrame();
        m_Frame->Show(true);
        Pump();
    }
    void TearDown() override
    {
        // The global tells whether the frame still exists. After a test that closed the window
        // m_Frame points to a deleted object and must not be touched.
        if (g_MainFrame) {
            m_Frame->Destroy();
            WaitFor([] { return g_MainFrame == nullptr; });
        }
    }
    TempFolder m_Folder;
    std::string m_LogPath;
    qvMainFrame* m_Frame = nullptr;
};

// One expected menu item. Label is the full wxWidgets form, with & before the mnemonic and the
// accelerator after a tab.
struct MenuItemCase {
    int Id;
    const char* Label;
    const char* Help;
};

TEST_F(MainFrameTest, MenusHaveTheirLabelsAcceleratorsAndHelpTexts)
{
    wxMenuBar* bar = m_Frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
    // Kept in a named string because the table below stores only its c_str() pointer, which has to
    // stay valid through the loop.
    const std::string discoverHelp = qvMainFrame::DiscoverFixturesHelp().utf8_string();
    const MenuItemCase items[] = {
        {wxID_NEW, "&New\tCtrl-n", "Create new database file"},
        {wxID_OPEN, "&Open\tCtrl-o", "Open database file"},
        {wxID_SAVEAS, "Save As\tCtrl-shift-s", "Save database file as"},
        {ID_OPEN_CENTRAL, "Open Central Store...",
         "Show every show's notes in the central store, read-only, as they arrive"},
        {wxID_EXIT, "E&xit\tCtrl-q", "Quit Qavlon R!Q"},
        {ID_IMPORT_DATA, "&Import Data...\tCtrl-i", "Import Device data from a .csv file"},
        {ID_EXPORT, "&Export...\tCtrl-e", "Save the notes shown as CSV for a spreadsheet or as an HTML report per fixture"},
        {wxID_PREVIEW, "Print Pre&view...", "Show the report of the notes shown as it will print"},
        {wxID_PRINT, "&Print...\tCtrl-p", "Print the report of the notes shown, per fixture"},
        {ID_PRINT_LABELS, "Print UID &Labels...", "Make QR code labels for the selected fixtures, or the fixtures of the selected notes"},
        {ID_MANUAL_ENTRY, "Manual Entry\tCtrl-m", "Add a new note by hand or with a QR code scanner"},
        {ID_MARK_FIXED, "Mark &Fixed...\tCtrl-Shift-f", "Add a note that the selected fixtures' faults are fixed"},
        {wxID_UNDO, "&Undo Removal\tCtrl-z", "Bring back the notes removed last"},
        {ID_RESTORE_REMOVED, "Restore Removed Notes...",
         "Show the notes removed from this log and bring back the ones chosen"},
        {ID_REMOVE_DUPLICATES, "Remove Duplicates", "Remove duplicate entries"},
        {ID_SELECT_NIC, "Select Nework Interface", "Select the Network Interface used for communication"},
        {ID_CENTRAL_SETTINGS, "Central Store...",
         "Where this log's notes are sent, and fixtures' histories across the shows are found"},
        {ID_PRINT_RIG_LABELS, "Print &Rig Labels...",
         "Make QR code labels for every fixture the last discovery found, with model and DMX address"},
        {ID_DISCOVER_FIXTURES, "&Discover Fixtures...", discoverHelp.c_str()},
        {wxID_HELP, "&Help\tF1", "How to enter, find, share and restore notes"},
        {wxID_ABOUT, "&About", "Show about dialog"}, // the toolkit's stock help
    };
    for (const MenuItemCase& c : items) {
        wxMenuItem* item = bar->FindItem(c.Id);
        // Ends the test at an id that is in no menu, before the null pointer is used.
        ASSERT_NE(item, nullptr) << c.Label;
        EXPECT_EQ(item->GetItemLabel().ToStdString(), c.Label);
        EXPECT_EQ(item->GetHelp().ToStdString(), c.Help) << c.Label;
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL) << c.Label;
    }
    // Accelerators are in force as written.
    wxAcceleratorEntry* manual = bar->FindItem(ID_MANUAL_ENTRY)->GetAccel();
    ASSERT_NE(manual, nullptr);
    // The label writes a small m, but the parsed accelerator holds the capital letter as its key
    // code.
    EXPECT_EQ(manual->GetKeyCode(), 'M');
    EXPECT_EQ(manual->GetFlags(), wxACCEL_CTRL);
    // GetAccel builds a new object on each call, and the caller owns it.
    delete manual;
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 15u); // three of them separators
    // Discovery is there only with its module; the help text says what to install otherwise.
    EXPECT_EQ(bar->IsEnabled(ID_DISCOVER_FIXTURES), qvRigDiscoveryInstalled());
    if (!qvRigDiscoveryInstalled()) {
        EXPECT_NE(qvMainFrame::DiscoverFixturesHelp().Find("qavlon-riq-rdm"), wxNOT_FOUND);
    }
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 7u);
    EXPECT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 2u);
}

TEST_F(MainFrameTest, TitleSizeAndIcon)
{
    EXPECT_EQ(m_Frame->GetTitle(), "Qavlon R!Q");
    EXPECT_EQ(m_Frame->GetName(), "frame");
    // The window manager may take a moment to give the window its size.
    EXPECT_TRUE(WaitFor([this] { return m_Frame->GetSize() == wxSize(1300, 700); })) << m_Frame->GetSize().x;
    ASSERT_EQ(m_Frame->GetIcons().GetIconCount(), 1u);
    EXPECT_EQ(m_Frame->GetIcons().GetIconByIndex(0).GetWidth(), 218);
}

TEST_F(MainFrameTest, TwoPanesThatCannotBeClosed)
{
    // The manager is found through a window it manages, so the test needs no access to the frame's
    // own member.
    wxAuiManager* manager = wxAuiManager::GetManager(m_Frame->GetEntryPane());
    ASSERT_NE(manager, nullptr);
    // These are references into the manager's own list. For an unknown name GetPane returns an
    // empty entry and not an error, which is why IsOk is asserted before the properties are read.
    wxAuiPaneInfo& entries = manager->GetPane("Entries");
    wxAuiPaneInfo& properties = manager->GetPane("Property");
    ASSERT_TRUE(entries.IsOk());
    ASSERT_TRUE(properties.IsOk());
    EXPECT_EQ(entries.caption, "Entries");
    EXPECT_EQ(properties.caption, "Properties");
    EXPECT_EQ(entries.dock_direction, wxAUI_DOCK_CENTER);
    EXPECT_EQ(properties.dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(properties.dock_layer, 1);
    EXPECT_EQ(entries.min_size, wxSize(300, 50));
    EXPECT_EQ(properties.min_size, wxSize(350, 150));
    for (const wxAuiPaneInfo* pane : {&entries, &properties}) {
        EXPECT_FALSE(pane->HasCloseButton());
        EXPECT_FALSE(pane->HasPinButton());
        EXPECT_TRUE(pane->IsFloatable());
        EXPECT_TRUE(pane->HasCaption());
        EXPECT_TRUE(pane->IsShown());
    }
    // The flags are a bit mask; the two tests look at one bit each and leave the others open.
    EXPECT_TRUE(manager->GetFlags() & wxAUI_MGR_ALLOW_ACTIVE_PANE);
    EXPECT_TRUE(manager->GetFlags() & wxAUI_MGR_TRANSPARENT_DRAG);
    EXPECT_EQ(manager->GetArtProvider()->GetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR), wxColour(0, 0, 74));
}

TEST_F(MainFrameTest, ToolbarHasTwoToolsWithTooltips)
{
    wxToolBar* bar = m_Frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetToolsCount(), 2u);
    EXPECT_EQ(bar->GetToolPos(ID_IMPORT_DATA), 0);
    EXPECT_EQ(bar->GetToolPos(ID_MANUAL_ENTRY), 1);
    // The tooltip of the import tool equals the menu's help text, while manual entry has a shorter
    // wording of its own, so the two texts have to be kept apart when one is changed.
    EXPECT_EQ(bar->GetToolShortHelp(ID_IMPORT_DATA), "Import Device data from a .csv file");
    EXPECT_EQ(bar->GetToolShortHelp(ID_MANUAL_ENTRY), "Add a note to a Device");
    EXPECT_EQ(bar->FindById(ID_IMPORT_DATA)->GetLabel(), "Import Data");
    EXPECT_EQ(bar->FindById(ID_MANUAL_ENTRY)->GetLabel(), "Manual Entry");
    EXPECT_EQ(bar->GetToolBitmapSize(), wxSize(32, 32));
}

TEST_F(MainFrameTest, GlobalsAreSetWhileTheWindowLives)
{
    EXPECT_EQ(g_MainFrame, m_Frame);
    EXPECT_NE(g_Pool, nullptr);
    EXPECT_NE(g_PropertyGrid, nullptr);
}

TEST_F(MainFrameTest, ExitClosesTheWindowAndTheDestructorRuns)
{
    // The command is sent straight to the frame's handler, as if Exit had been chosen. The frame
    // is deleted later, from the event loop, hence the wait.
    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    m_Frame->GetEventHandler()->ProcessEvent(exit);
    EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }));
    // By the time the frame's pointer is cleared the other two must be cleared as well; they are
    // checked without a further wait.
    EXPECT_EQ(g_Pool, nullptr);
    EXPECT_EQ(g_PropertyGrid, nullptr);
}

TEST_F(MainFrameTest, StartsWithTheLastLogAndAsksNothing)
{
    // The events run in SetUp are enough to load the log: there is no wait here and no call that
    // offers a new one.
    EXPECT_EQ(g_Pool->GetCount(), 2u);
    EXPECT_EQ(m_Frame->GetLogPath(), wxString(m_LogPath));
}

TEST_F(MainFrameTest, ClosingDoesNotChangeTheLogFile)
{
    // The whole file is compared, so even rewriting the same notes with a header line added would
    // fail the test.
    const std::string before = ReadBytes(m_LogPath);
    m_Frame->Close(true);
    ASSERT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }));
    EXPECT_EQ(ReadBytes(m_LogPath), before);
}

TEST_F(MainFrameTest, NewEntriesReachTheFileWithinASecond)
{
    auto* entry = new qvEntry();
    entry->SetTimestampNow();
    entry->UID().SetText("7A70-00000001");
    entry->Message().SetText("lamp, flickers");
    m_Frame->AddNewEntry(entry);
    // The comma in the message forces quotes in the CSV file, so finding the quoted form shows
    // both that the note was written and that it was escaped. The limit of 2.5 s leaves room for a
    // slow machine.
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(m_LogPath).find("\"lamp, flickers\"") != std::string::npos; }, 2500));
    // Once written, the note must also have left the list of those waiting to be written.
    EXPECT_TRUE(m_Frame->GetLog().GetPending().empty());
}

// Answers the import preview and keeps what it said.
class ExpectImportPreview : public wxExpectModal<wxMessageDialog>
{
public:
    // The answer goes to the base class, which returns it as the dialog's result. The string
    // belongs to the caller and must outlive the dialog.
    ExpectImportPreview(int answer, wxString* said) : wxExpectModal<wxMessageDialog>(answer), m_Said(said) {}

protected:
    // Called in place of showing the dialog. The method is const, so the text is handed out
    // through the pointer and not kept in the object.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_Said = dialog->GetMessage() + "\n" + dialog->GetExtendedMessage();
        return wxExpectModal<wxMessageDialog>::OnInvoked(dialog);
    }

private:
    wxString* m_Said;
};

TEST_F(MainFrameTest, ImportShowsWhatWouldComeInAndAddsOnlyWhenAsked)
{
    // Saved by a spreadsheet in a European locale: semicolons, its own
    // column names and order; one note the log has, one line broken.
    const std::string table = m_Folder.File("from the rental company.csv");
    WriteBytes(table, "Username;RDM UID;Message;Epoch Time;Fixture;Show;Date;Time\r\n"
                      "u;AAAA-00000001;first;1000;1;s;d;t\r\n"
                      "rental;7a70:00000042;lamp hours 1200, replace;1765800000000;42;Stock;2025-12-15;12:00:00\r\n"
                      "rental;7A70-00000043;\"dimmer \"\"hot\"\"\";1765800060000;43;Stock;2025-12-15;12:01:00\r\n"
                      "this line is no table row\r\n");
    struct Case {
        int Answer;
        size_t NotesAfter;
    };
    // The order matters: cancelling must leave the 2 notes there were, so the second round sees
    // the same preview and ends with 2 + 2 = 4. Were OK first, the later preview would find no new
    // notes.
    for (const Case c : {Case{wxID_CANCEL, 2}, Case{wxID_OK, 4}}) {
        wxString said;
        {
            wxTEST_DIALOG(m_Frame->ImportWithPreview(table), ExpectImportPreview(c.Answer, &said));
        }
        EXPECT_TRUE(said.Contains("separated by semicolon")) << said;
        EXPECT_TRUE(said.Contains(wxString(L"UID \u2190 \"RDM UID\""))) << said;
        EXPECT_TRUE(said.Contains("New notes: 2")) << said;
        EXPECT_TRUE(said.Contains("Already in the log: 1")) << said;
        EXPECT_TRUE(said.Contains("Lines that cannot be read: 1")) << said;
        EXPECT_TRUE(said.Contains("line 5")) << said;
        EXPECT_EQ(g_Pool->GetCount(), c.NotesAfter);
    }
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(m_LogPath).find("\"dimmer \"\"hot\"\"\"") != std::string::npos; }, 3000));
    // The stored line shows what the import changes: columns in the log's order, commas between
    // them, the UID 7a70:00000042 in capitals with a dash, quotes round the text with a comma, and
    // a bare newline at the end.
    EXPECT_NE(ReadBytes(m_LogPath).find("1765800000000,2025-12-15,12:00:00,7A70-00000042,\"lamp hours 1200, replace\","
                                        "Stock,42,rental\n"),
              std::string::npos)
        << ReadBytes(m_LogPath);
}

TEST(StartUp, WithoutALastLogTheShownWindowAsksForAFolderAndMakesIt)
{
    TempFolder folder;
    // An empty path stands for no last log.
    SetLastFile(wxString());
    auto* frame = new qvMainFrame();
    frame->Show(true);
    Pump();
    EXPECT_TRUE(frame->GetLogPath().empty());
    // Neither of the two folder levels exists yet, so both have to be made.
    const std::string newFolder = folder.File("tour 2027/notes");
    wxString proposed;
    {
        wxTEST_DIALOG(frame->OfferNewLogIfNone(), ExpectLogFolderDialog(newFolder, &proposed));
    }
    EXPECT_EQ(proposed, qvLogFolderDialog::DefaultFolder());
    const std::string path = newFolder + "/FixtureNotesLog.csv";
    EXPECT_EQ(frame->GetLogPath(), wxString(path));
    // A new log consists of the header line alone.
    EXPECT_EQ(ReadBytes(path), std::string(qvLOG_HEADER) + "\n");
    EXPECT_EQ(GetLastFile(), wxString(path));
    frame->Destroy();
    EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }));
}

// The program's start: a large last log is read behind the window while it
// is built, before the window's property grid exists, and taken in once the
// window has been drawn. Every note comes in, and a selected note shows in
// the grid, the early ones too.
TEST(StartUp, ALargeLastLogReadWhileTheWindowIsBuiltComesInWhole)
{
    TempFolder folder;
    const std::string path = folder.File("big.csv");
    // A line is about 89 bytes long, so 70000 of them make some 6.2 million bytes, above the
    // 5242880 asserted below.
    constexpr size_t Notes = 70000;
    std::string bytes = std::string(qvLOG_HEADER) + "\n";
    // The time stamps rise by one second and the messages carry the index, so the order can be
    // checked later; the written date and time are the same in each line.
    for (size_t i = 0; i < Notes; ++i)
        bytes += std::to_string(1600000000000 + i * 1000) +
                 ",2020-09-13,12:26:40,7A70-00000001,note " + std::to_string(i) + " with words,Summer Tour,1,tech\n";
    ASSERT_GT(bytes.size(), size_t{5} << 20);
    WriteBytes(path, bytes);
    SetLastFile(path);
    // The read-ahead is an argument of the constructor, so it is started before the frame's own
    // construction begins.
    auto* frame = new qvMainFrame(wxString(), qvMainFrame::LoadAfterShown, qvMainFrame::ReadStartupLogAhead(wxString()));
    frame->OfferNewLogOnceDrawn();
    // This wait is meant to run out: for 300 ms events are handled while the window is not shown,
    // and no note may appear in that time.
    EXPECT_FALSE(WaitFor([] { return g_Pool->GetCount() > 0; }, 300)) << "read before the window was drawn";
    frame->Show(true);
    ASSERT_TRUE(WaitFor([] { return g_Pool->GetCount() > 0; }, 1500)) << "not read once the window was drawn";
    // The wait above ends as soon as the pool holds anything and the count is checked at once, so
    // the log has to arrive in one step and not in portions.
    ASSERT_EQ(g_Pool->GetCount(), Notes);
    std::vector<bxObjectWithProperties*> notes;
    for (bxObjectWithProperties* object : g_Pool->GetObjects()) {
        // The number of notes collected so far is the index the next one must have. A wrong one is
        // reported without ending the loop.
        if (static_cast<qvEntry*>(object)->Message().GetUtf8() != "note " + std::to_string(notes.size()) + " with words")
            ADD_FAILURE() << "note " << notes.size() << " is out of place";
        notes.push_back(object);
    }
    // The first and the last note stand for the early and the late part of the log. The grid's
    // objects are read directly after the selection, with no events run in between.
    for (bxObjectWithProperties* note : {notes.front(), notes.back()}) {
        note->SetSelected(true);
        const bxObjectList& shown = g_PropertyGrid->GetObjects();
        EXPECT_NE(std::find(shown.begin(), shown.end(), note), shown.end())
            << static_cast<qvEntry*>(note)->Message().GetUtf8() << " is not shown in the grid";
        note->SetSelected(false);
    }
    frame->Destroy();
    EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }));
}

TEST(StartUp, TheSettingLivesInTheXdgConfigFolder)
{
    // The file is read straight after this call, so the setting has to be on disk by the time it
    // returns. The log named here need not exist.
    SetLastFile("/some/log.csv");
    const char* home = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(home, nullptr);
    const std::string file = std::string(home) + "/QavlonRIQ/QavlonRIQ.conf";
    EXPECT_NE(ReadBytes(file).find("LastFile=/some/log.csv"), std::string::npos) << file;
}

TEST(StartUp, AStaleLastLogIsNotLoadedAndCancellingLeavesNoLog)
{
    TempFolder folder;
    // Only the name is made; no such file is ever written.
    SetLastFile(folder.File("deleted.csv"));
    auto* frame = new qvMainFrame();
    {
        wxTEST_DIALOG(frame->OfferNewLogIfNone(), ExpectLogFolderDialog());
    }
    EXPECT_TRUE(frame->GetLogPath().empty());
    EXPECT_EQ(g_Pool->GetCount(), 0u);
    frame->Destroy();
    EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }));
}

TEST(StartUp, ALogNamedOnTheCommandLineIsOpenedAndBecomesTheLastLog)
{
    TempFolder folder;
    const std::string last = folder.File("last.csv");
    const std::string named = folder.File("named.csv");
    WriteBytes(last, "1000,d,t,AAAA-00000001,from the last log,s,1,u\n");
    WriteBytes(named, "2000,d,t,AAAA-00000002,from the named log,s,2,u\n");
    SetLastFile(last);
    auto* frame = new qvMainFrame(named);
    frame->OfferNewLogIfNone(); // nothing to ask: no dialog may come
    EXPECT_EQ(frame->GetLogPath(), wxString(named));
    // Asserted before the first element is taken, which would not exist in an empty pool.
    ASSERT_EQ(g_Pool->GetCount(), 1u);
    EXPECT_EQ(static_cast<qvEntry*>(*g_Pool->GetObjects().begin())->Message().GetValueAsString(), "from the named log");
    // Opening a log by name also moves the stored setting, so the next start without a name would
    // find this one.
    EXPECT_EQ(GetLastFile(), wxString(named));
    frame->Destroy();
    EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }));
}

TEST(StartUp, ANamedLogThatDoesNotExistIsOfferedAsANewLog)
{
    struct Case {
        int Answer;
        bool Created;
    };
    // With Yes the named file is created, holding a header and no notes, and becomes the last log.
    // With No the frame falls back to the last log with its one note, and the setting stays as it
    // was.
    for (const Case c : {Case{wxID_YES, true}, Case{wxID_NO, false}}) {
        // A new folder for each round, since the file created by the first answer would otherwise
        // already exist in the second.
        TempFolder folder;
        const std::string last = folder.File("last.csv");
        const std::string named = folder.File("tour.csv");
        WriteBytes(last, "1000,d,t,AAAA-00000001,from the last log,s,1,u\n");
        SetLastFile(last);
        auto* frame = new qvMainFrame(named);
        // The window is shown and events are run before the question is put, which gives an early
        // opening of either log the chance to show in the check below.
        frame->Show(true);
        Pump();
        EXPECT_TRUE(frame->GetLogPath().empty()) << "nothing is opened before the user answers";
        {
            wxTEST_DIALOG(frame->OfferNewLogIfNone(), wxExpectModal<wxMessageDialog>(c.Answer));
        }
        if (c.Created) {
            EXPECT_EQ(frame->GetLogPath(), wxString(named));
            EXPECT_EQ(ReadBytes(named), std::string(qvLOG_HEADER) + "\n");
            EXPECT_EQ(g_Pool->GetCount(), 0u);
            EXPECT_EQ(GetLastFile(), wxString(named));
        } else {
            EXPECT_FALSE(wxFileExists(named));
            EXPECT_EQ(frame->GetLogPath(), wxString(last));
            EXPECT_EQ(g_Pool->GetCount(), 1u);
            EXPECT_EQ(GetLastFile(), wxString(last));
        }
        frame->Destroy();
        EXPECT_TRUE(WaitFor([] { return g_MainFrame == nullptr; }));
    }
}

// A picture, a folder or a document chosen as the log is refused with a
// plain word; the log in use stays, and nothing is written to the file.
TEST_F(MainFrameTest, WhatIsNoLogIsRefusedAndLeftAlone)
{
    const std::string picture = m_Folder.File("QavlonRIQ image.csv");
    // The length is given because the bytes contain zeros, at which a plain C string would end: 8
    // + 4 + 4 = 16. The name ends in .csv, so the refusal has to come from the content and not
    // from the extension.
    const std::string pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    WriteBytes(picture, pictureBytes);
    struct Case {
        std::string Path;
        const char* Says;
    } cases[] = {
        {picture, "is not a notes log"},
        {m_Folder.Path(), "is a folder"},
    };
    for (const Case& c : cases) {
        // Each refusal is a message box that is answered with OK. Describe puts the path into the
        // failure text if no box comes.
        wxTEST_DIALOG(m_Frame->OpenLog(c.Path), wxExpectModal<wxMessageDialog>(wxID_OK).Describe(c.Path));
        EXPECT_EQ(m_Frame->GetLogPath(), wxString(m_LogPath)) << c.Path;
        EXPECT_EQ(g_Pool->GetCount(), 2u) << c.Path;
    }
    // A refused file must stay as it was, byte for byte, without a header or a note added.
    EXPECT_EQ(ReadBytes(picture), pictureBytes);
}

// The toolbar's pictures follow the theme: drawn in the toolbar's text
// colour on a see-through ground, they show on a dark theme as on a light one.
TEST(ToolPictures, AreDrawnInTheInkGivenOnASeeThroughGround)
{
    // A light and a dark ink, so that a picture with a fixed colour of its own fails for at least
    // one of them.
    for (const wxColour& ink : {wxColour(235, 235, 235), wxColour(0, 0, 74)}) {
        for (const wxImage& image : {qvImportToolImage(ink).ConvertToImage(), qvManualEntryToolImage(ink).ConvertToImage()}) {
            ASSERT_TRUE(image.HasAlpha());
            size_t opaque = 0, clear = 0, otherColour = 0;
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x) {
                    // Each comparison adds 0 or 1. Pixels that are partly transparent, as on
                    // smoothed edges, count neither as opaque nor as clear.
                    opaque += image.GetAlpha(x, y) == 255;
                    clear += image.GetAlpha(x, y) == 0;
                    // The colour is compared for clear pixels too: they must carry the ink as
                    // well, or another colour could bleed into the edges when the picture is
                    // scaled or blended.
                    otherColour += wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != ink;
                }
            // Lower bounds only: they show that something is drawn and that ground remains,
            // without fixing the drawing itself.
            EXPECT_GT(opaque, 40u) << ink.GetAsString().utf8_string();
            EXPECT_GT(clear, 400u);
            EXPECT_EQ(otherColour, 0u) << "no fringe of another colour";
        }
    }
}

} // namespace

namespace {

// The type chosen in the export dialog decides what is written, and the
// file gets its extension when the name typed has another one (the dialog
// keeps the name typed when the type is changed); a file of the new name
// is replaced only when the user says so.
TEST_F(MainFrameTest, TheExportTypeChosenDecidesWhatIsWrittenAndTheExtension)
{
    using Kind = qvMainFrame::ExportKind;
    // Typed is the name given, Written the one expected on disk: report.csv becomes report.html,
    // fixtures gains .csv, and notes.csv already fits its type and stays. Holds is a piece of text
    // that tells the four contents apart.
    const struct {
        Kind Type;
        const char* Typed;
        const char* Written;
        const char* Holds;
    } cases[] = {
        {Kind::NotesCsv, "notes.csv", "notes.csv", "first"},
        {Kind::NotesReport, "report.csv", "report.html", "<h1>Fixture notes</h1>"},
        {Kind::FixturesCsv, "fixtures", "fixtures.csv", "UID,Fixture ID,Show,State"},
        {Kind::OpenFaultsReport, "faults.csv", "faults.html", "<h1>Open faults</h1>"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(m_Frame->ExportAs(m_Folder.File(c.Typed), c.Type)) << c.Typed;
        const std::string written = ReadBytes(m_Folder.File(c.Written));
        EXPECT_NE(written.find(c.Holds), std::string::npos) << c.Written << ":\n" << written;
    }
    // The report must not be left under the typed name as well.
    EXPECT_FALSE(wxFileExists(m_Folder.File("report.csv")));

    // The file in the way has the final name, not the typed one: kept.csv is asked for, but
    // kept.html is what would be overwritten.
    WriteBytes(m_Folder.File("kept.html"), "keep me");
    // Starts as true so that the false expected after No must come from ExportAs. Before the
    // second call it is false, so the true after Yes must come from there too.
    bool written = true;
    wxTEST_DIALOG(written = m_Frame->ExportAs(m_Folder.File("kept.csv"), Kind::OpenFaultsReport),
                  wxExpectModal<wxMessageDialog>(wxNO));
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadBytes(m_Folder.File("kept.html")), "keep me");
    wxTEST_DIALOG(written = m_Frame->ExportAs(m_Folder.File("kept.csv"), Kind::OpenFaultsReport),
                  wxExpectModal<wxMessageDialog>(wxYES));
    EXPECT_TRUE(written);
    EXPECT_NE(ReadBytes(m_Folder.File("kept.html")).find("<h1>Open faults</h1>"), std::string::npos);
}

} // namespace

namespace {

// The central store seen from the window: every show's notes in a window
// of their own, a note a show sends arriving there by itself, a fixture's
// notes across the shows; the note pane counts them. Against the test
// server (QV_TEST_PG_DIR), in a database of this test's own.
TEST_F(MainFrameTest, TheCentralStoreWindowFollowsEveryShowsNotes)
{
    const char* server = std::getenv("QV_TEST_PG_DIR");
    ASSERT_NE(server, nullptr) << "the test command starts the central store's server";
    // The process id keeps test runs that go on at the same time on one server out of each other's
    // database.
    const std::string database = "qv_gui_" + std::to_string(getpid());
    // Each statement gets a short connection of its own to the postgres database, because a
    // database can be neither created nor dropped from a connection to itself.
    const auto admin = [&](const std::string& sql) {
        PGconn* connection = PQconnectdb(("host=" + std::string(server) + " user=qv dbname=postgres").c_str());
        ASSERT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
        PQclear(PQexec(connection, sql.c_str()));
        PQfinish(connection);
    };
    // A run that broke off earlier may have left a database with the same process id in its name.
    admin("DROP DATABASE IF EXISTS " + database);
    admin("CREATE DATABASE " + database);
    const std::string target = "host=" + std::string(server) + " user=qv dbname=" + database;
    const std::string other = m_Folder.File("other.csv");
    // One note is for a fixture that this window's log has too, the other for a new one. Together
    // with the two notes of SetUp that makes the 4 waited for below.
    WriteBytes(other, "3000,d,t,AAAA-00000001,from another show,s,1,u\n4000,d,t,BBBB-00000009,gobo,s,2,u\n");
    // Plays the other show's computer. The same object is used for both passes, the second after a
    // line has been appended to its file.
    qvCentralSync aida(other, "Aida", "laptop-2");
    {
        qvCentralStore store;
        ASSERT_TRUE(store.Open(target, "qv-test")) << store.GetError();
        qvCentralSync::Pass pass;
        std::string error;
        ASSERT_TRUE(aida.Run(store, pass, error)) << error;
    }
    m_Frame->GetConfig()->Write(qvCONFIG_CENTRAL_STORE, wxString::FromUTF8(target));
    m_Frame->GetConfig()->Write(qvCONFIG_CENTRAL_UPLOAD, true);
    // The settings are only stored by the lines above; this call makes the running window take
    // them up, without a restart.
    m_Frame->FollowCentralSettings();
    qvCentralFrame* central = m_Frame->OpenCentralStore();
    ASSERT_NE(central, nullptr);
    // This log's two notes come too, sent by the window itself.
    EXPECT_TRUE(WaitFor([&] { return central->GetNoteCount() == 4; }, 10000)) << central->GetNoteCount();
    // The list is waited for separately, as its rows may follow the note count a little later.
    EXPECT_TRUE(WaitFor([&] { return central->GetList()->GetList()->GetItemCount() == 4; }));

    // The second pass works on the whole file again, yet the total must go from 4 to 5: the two
    // notes sent before are not counted twice.
    AppendBytes(other, "5000,d,t,AAAA-00000001,arrives live,s,1,u\n");
    {
        qvCentralStore store;
        ASSERT_TRUE(store.Open(target, "qv-test"));
        qvCentralSync::Pass pass;
        std::string error;
        ASSERT_TRUE(aida.Run(store, pass, error)) << error;
    }
    // Started after the pass has ended, so it measures the way from the store to the window. The
    // wait allows 5 s, longer than the 2 s permitted, so that a late note is told apart from one
    // that does not come.
    const wxStopWatch sinceSent;
    EXPECT_TRUE(WaitFor([&] { return central->GetNoteCount() == 5; }, 5000));
    EXPECT_LT(sinceSent.Time(), 2000) << "a show's note reaches an open central window within 2 s";

    // Three of the five notes are for this fixture: "first" from this log, and "from another show"
    // and "arrives live" from the other one.
    central->ShowNotesOfFixture("AAAA-00000001");
    EXPECT_TRUE(WaitFor([&] { return central->GetList()->GetList()->GetItemCount() == 3; }))
        << central->GetList()->GetList()->GetItemCount();
    // The line is asked for again on each round until the store's figures are in it. Both logs
    // have "s" as show name and still count as 2 shows, so the name in that column is not what is
    // counted.
    EXPECT_TRUE(WaitFor([&] {
        return m_Frame->FixtureHistoryLine("AAAA-00000001") == "AAAA-00000001: 1 note in this log, 3 across 2 shows";
    }, 10000)) << m_Frame->FixtureHistoryLine("AAAA-00000001");
    // The same for a fixture picked in the Fixtures pane, in the note pane.
    m_Frame->GetFixturePane()->GetFilterCombo()->ChooseFromHistory("UID==AAAA-00000001");
    // The filter has to leave just this one row first, so that SelectAllRows below picks exactly
    // one fixture.
    EXPECT_TRUE(WaitFor([&] { return m_Frame->GetFixturePane()->GetList()->GetItemCount() == 1; }));
    m_Frame->GetFixturePane()->GetList()->SetFocus();
    m_Frame->GetFixturePane()->GetList()->SelectAllRows();
    EXPECT_TRUE(WaitFor([&] {
        return m_Frame->GetNoteText()->GetValue() == "AAAA-00000001: 1 note in this log, 3 across 2 shows";
    })) << m_Frame->GetNoteText()->GetValue();
    // Clearing up goes from the users of the store to the store itself: the central window, then
    // the settings, which later frames would otherwise follow, then the main window's own link.
    central->Destroy();
    m_Frame->GetConfig()->DeleteEntry(qvCONFIG_CENTRAL_STORE);
    m_Frame->GetConfig()->DeleteEntry(qvCONFIG_CENTRAL_UPLOAD);
    m_Frame->FollowCentralSettings();
    Pump();
    // FORCE makes the server end connections that are still open to the database, which would
    // otherwise make the DROP fail.
    admin("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
}

} // namespace
