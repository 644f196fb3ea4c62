/*
 * Builds the main window around one pool of notes, shows the pool in docked lists and drives the
 * log file behind it. Notes entered by hand end in AddNewEntry, and m_Notes carries notes between
 * the pool, the network and the file. The pool is made first, then the property grid, then the
 * lists, because the later ones lean on the earlier; the destructor undoes this with the lists
 * before the pool. A timer writes what waits, retries failed rewrites and renews the status bar.
 * New, Open and closing ask CanLetGoOfNotes before notes could be dropped.
 */
#include "app/qvMainFrame.h"
#include "app/qvLanguage.h"
#include <wx/numformatter.h>
#include "rig/qvRigDiscovery.h"

#include <set>
#include <wx/aboutdlg.h>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "Library/Controls/bxFilterList.h"
#include "Library/Collections/bxPool.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "Library/PropertyGridBaseClasses/bxText.h"
#include "app/qvArt.h"
#include "app/qvConfig.h"
#include "Library/Object/bxDebug.h"
#include "app/qvGlobals.h"
#include "app/qvIds.h"
#include "app/qvLogFolderDialog.h"
#include "app/qvHelpDialog.h"
#include "app/qvRestoreDialog.h"
#include "app/qvScanFilter.h"
#include "central/qvCentralQueries.h"
#include "central/qvCentralUploader.h"
#include "log/qvEntry.h"
#include "log/qvFaultState.h"
#include "log/qvFixture.h"
#include "log/qvFixtureHistory.h"
#include "log/qvLogCheck.h"
#include "log/qvLogFile.h"
#include "log/qvNoteIndex.h"
#include "wizard/qvEntryWizard.h"
#include "Library/Collections/bxFilter.h"
#include "net/qvRdmUid.h"
#include "net/qvZelNET.h"
#include "qvVersion.h"

namespace {

const wxColour PaneBlue(0, 0, 74);
const wxColour White(255, 255, 255);
const wxColour Black(0, 0, 0);
const wxColour Grey(150, 150, 150);

} // namespace

// Commands find their handlers through this table, so a new id in CreateMenuBar does nothing until
// it has a row here. The timer row answers ID_TIMER alone; m_DrawnTimer gets its handler in
// OfferNewLogOnceDrawn.
wxBEGIN_EVENT_TABLE(qvMainFrame, wxFrame)
    EVT_TIMER(ID_TIMER, qvMainFrame::OnTimer)
    EVT_IDLE(qvMainFrame::OnIdle)
    EVT_MENU(ID_IMPORT_DATA, qvMainFrame::OnImportData)
    EVT_MENU(ID_MANUAL_ENTRY, qvMainFrame::OnManualEntry)
    EVT_MENU(ID_SELECT_NIC, qvMainFrame::OnSelectNic)
    EVT_MENU(ID_NOTES_OF_FIXTURE, qvMainFrame::OnNotesOfFixture)
    EVT_MENU(ID_EXPORT, qvMainFrame::OnExport)
    EVT_MENU(wxID_PRINT, qvMainFrame::OnPrint)
    EVT_MENU(wxID_PREVIEW, qvMainFrame::OnPrintPreview)
    EVT_MENU(ID_PRINT_LABELS, qvMainFrame::OnPrintLabels)
    EVT_MENU(ID_PRINT_RIG_LABELS, qvMainFrame::OnPrintRigLabels)
    EVT_MENU(ID_DISCOVER_FIXTURES, qvMainFrame::OnDiscoverFixtures)
    EVT_MENU(ID_REMOVE_DUPLICATES, qvMainFrame::OnRemoveDuplicates)
    EVT_MENU(wxID_UNDO, qvMainFrame::OnUndoRemoval)
    EVT_MENU(ID_RESTORE_REMOVED, qvMainFrame::OnRestoreRemoved)
    EVT_MENU(ID_MARK_FIXED, qvMainFrame::OnMarkFixed)
    EVT_MENU(ID_CENTRAL_SETTINGS, qvMainFrame::OnCentralSettings)
    EVT_MENU(ID_OPEN_CENTRAL, qvMainFrame::OnOpenCentral)
    EVT_MENU(ID_HISTORY_ACROSS_SHOWS, qvMainFrame::OnHistoryAcrossShows)
    EVT_MENU(wxID_NEW, qvMainFrame::OnNew)
    EVT_MENU(wxID_ABOUT, qvMainFrame::OnAbout)
    EVT_MENU(wxID_HELP, qvMainFrame::OnHelp)
    EVT_MENU(wxID_OPEN, qvMainFrame::OnOpen)
    EVT_MENU(wxID_SAVEAS, qvMainFrame::OnSaveAs)
    EVT_MENU(wxID_EXIT, qvMainFrame::OnExit)
    EVT_CLOSE(qvMainFrame::OnClose)
    EVT_COMMAND(wxID_ANY, bxEVT_NIC_SELECTION_CHANGED, qvMainFrame::OnNicChanged)
wxEND_EVENT_TABLE()

wxString qvVersionText()
{
    // __DATE__ pads single-digit days with a space: "Dec  5 2026".
    wxString date(__DATE__);
    // "Dec  5 2026" becomes "Dec 5 2026"; "Dec 15 2026" has no double space and stays as it is.
    date.Replace("  ", " ");
    return wxString(QV_VERSION) + " (" + date + ")";
}

// The order of the steps matters: the lists need g_Pool, entries need the property grid, and
// restored layouts need columns. With LoadNow the log is read before the constructor returns;
// otherwise its path is put aside and OfferNewLogIfNone reads it once the window has been drawn.
qvMainFrame::qvMainFrame(const wxString& requestedLog, StartupLoad load, std::unique_ptr<qvLogReadAhead> readAhead)
    : wxFrame(nullptr, wxID_ANY, "Qavlon R!Q", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_AuiManager(nullptr, wxAUI_MGR_DEFAULT),
      m_Timer(this, ID_TIMER),
      m_NicDialog(this, _("Select Network Interface")),
      m_Socket(nullptr, ID_SOCKET)
{
    wxTheApp->SetVendorName("Qavlon");
    SetIcon(qvProgramIcon());
    g_MainFrame = this;
    CreatePool();
    m_PageSetup.SetMarginTopLeft(wxPoint(15, 15));
    m_PageSetup.SetMarginBottomRight(wxPoint(15, 15));
    m_Config = qvCreateConfigStore();
    // Must follow CreatePool, which makes m_Notes. The read-ahead is handed over now and used when
    // the log is loaded later.
    if (load == LoadAfterShown)
        m_Notes->File().TakeReadAhead(std::move(readAhead));
    CreatePropertyGrid();
    SetUpDockingManager();
    CreateEntryList();
    // Ties the grid to the entry list's selection; ShowSelectedNote then reads the selected notes
    // from the grid.
    g_PropertyGrid->FollowSelectionOf(m_EntryList->GetList());
    SetUpRigRows();
    CreateFixtureList();
    m_EntryList->GetList()->SetCellFormatter(&qvShownCell);
    m_FixtureList->GetList()->SetCellFormatter(&qvShownCell);
    g_PropertyGrid->SetValueFormatter(&qvShownCell);
    // Before StartReceiving, which reads the announce address that the restored choice sets.
    RestoreNetworkInterface();
    AddPanes();
    StartReceiving();
    m_ScanFilter = std::make_unique<qvScanFilter>(this, [this](const wxString& scanned) {
        // A copy, because NormalizeFilterValue rewrites the value in place. Its result is not
        // looked at: a scan it cannot read as a UID is searched for in the form it leaves.
        wxString uid = scanned;
        NormalizeFilterValue(_("UID"), uid);
        ShowNotesOfFixture(uid);
    });
    m_Timer.Start(1000, wxTIMER_CONTINUOUS);
    SetSize(1300, 700);
    Centre(wxBOTH);
    m_AuiManager.Update();
    {
        // This entry only tells the list which columns there are. The block ends its life at once,
        // and it is not put into the pool. The same is done for the fixtures below.
        const qvEntry columns;
        m_EntryList->SetColumns(columns);
    }
    m_EntryList->GetList()->SortByColumn(1, true);
    FitUidColumn(*m_EntryList);
    m_EntryList->GetList()->SetSortColumn(m_EntryList->GetList()->GetSortColumn(),
                                          m_EntryList->GetList()->IsSortAscending());
    // After the default sorting and the UID width, so that a layout saved earlier has the last
    // word over them.
    m_EntryList->RestoreLayout(*m_Config, ListLayoutGroup);
    {
        const qvFixture columns;
        m_FixtureList->SetColumns(columns);
    }
    FitUidColumn(*m_FixtureList);
    m_FixtureList->RestoreLayout(*m_Config, FixtureLayoutGroup);
    CreateToolBarWithTools();
    CreateMenuBar();
    CreateStatusBar(3);
    const int statusWidths[] = {-3, 460, -2};
    SetStatusWidths(3, statusWidths);
    UpdateStatusBar();
    if (load == LoadNow) {
        LoadStartupLog(requestedLog);
        UpdateStatusBar();
    } else {
        // Until the waiting log is loaded, m_Notes is kept from taking in what the log file holds;
        // OfferNewLogIfNone lifts the hold just before it loads.
        m_StartupLoadWaiting = true;
        m_Notes->HoldTakeIn(true);
        m_StartupLog = requestedLog;
        NoteWhenTheListIsDrawn();
    }
}

// Looks at short intervals whether the list has been painted, and goes on after
// WaitForDrawnListAtMostMs even if it has not, for example because the window is hidden. The timer
// fires once per start and is not started again after the offer, so the offer is made once, and no
// tick comes while its dialogs are open.
void qvMainFrame::OfferNewLogOnceDrawn()
{
    m_SinceOffered.Start();
    m_DrawnTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_ListDrawn || m_SinceOffered.Time() >= WaitForDrawnListAtMostMs)
            OfferNewLogIfNone();
        else
            m_DrawnTimer.StartOnce(LookForDrawnListMs);
    });
    m_DrawnTimer.StartOnce(LookForDrawnListMs);
}

void qvMainFrame::NoteWhenTheListIsDrawn()
{
    // The list is drawn in windows of its own (its rows and its column
    // headers); the panes are laid out before they are.
    for (wxWindow* part : m_EntryList->GetList()->GetChildren())
        part->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            m_ListDrawn = true;
            // Without Skip the list's own paint handler would not run, and the rows would stay
            // undrawn.
            event.Skip();
        });
}

// Static, so that reading can begin before there is a window; it therefore opens a configuration
// store of its own and frees it again. The path is chosen as LoadStartupLog does, the requested
// log before the last one used. Null when there is no path or no such file, and the log is then
// read in the ordinary way.
std::unique_ptr<qvLogReadAhead> qvMainFrame::ReadStartupLogAhead(const wxString& requestedLog)
{
    wxString path = requestedLog;
    if (path.empty()) {
        const std::unique_ptr<wxConfigBase> config(qvCreateConfigStore());
        path = config->Read(qvCONFIG_LAST_FILE, wxString());
    }
    if (path.empty() || !wxFileName::FileExists(path))
        return nullptr;
    return qvLogFile::ReadAhead(path);
}

// Takes things down in the order of their dependence: first what may still bring work (scanner,
// timer, central store, network), then the layouts are saved and pending notes written, then the
// lists go, and the pool after them. Moving a step up can leave something pointing at what is
// already deleted.
qvMainFrame::~qvMainFrame()
{
    ForgetRigFilterKey();
    m_ScanFilter.reset();
    m_Timer.Stop();
    m_Upload.reset();
    m_CentralQueries.reset();
    m_Notes->StopReceiving();
    if (m_EntryList) {
        // The layouts are read from the live lists, so this has to happen before they are
        // destroyed below, and before m_Config is deleted.
        m_EntryList->SaveLayout(*m_Config, ListLayoutGroup);
        m_FixtureList->SaveLayout(*m_Config, FixtureLayoutGroup);
        m_Config->Flush();
    }
    // Nothing pending is lost: wait a moment for another instance's lock.
    m_Notes->File().FlushPending(2000);
    // The list shows the pool inside m_Fixtures, so the window goes first and its data after it.
    // The entry list and g_Pool follow the same rule.
    if (m_FixtureList) {
        m_FixtureList->Destroy();
        m_FixtureList = nullptr;
    }
    m_Fixtures.reset();
    if (m_EntryList) {
        m_EntryList->Destroy();
        m_EntryList = nullptr;
    }
    for (bxObjectWithProperties* entry : g_Pool->GetObjects())
        entry->RemoveAllReferences();
    if (!g_Pool->RemoveReference(this))
        bxDebugPrint("Remove Ref g_Pool failed\n");
    g_Pool->RemoveAllReferences();
    g_Pool->Clear(true, true, true);
    // m_Notes was built on a reference to the pool and has to be gone before the pool is deleted.
    m_Notes.reset();
    delete g_Pool;
    g_Pool = nullptr;
    // The docking manager has hooked itself into this frame and must let go before the frame is
    // destroyed.
    m_AuiManager.UnInit();
    delete m_Config;
    m_Config = nullptr;
    // The grid itself is a child window that the frame's base class deletes later; only the
    // pointers to it are cleared here.
    g_PropertyGrid = nullptr;
    qvEntry::SetPropertyGrid(nullptr);
    g_MainFrame = nullptr;
}

// Makes the pool and the notes log that works on it. The window holds a reference to the pool from
// here until the destructor gives it back. Both callbacks capture this, which holds because
// m_Notes is destroyed before the window is.
void qvMainFrame::CreatePool()
{
    g_Pool = new bxSortedPool(2147483647);
    g_Pool->AddSortKey("GenericDescription", -1);
    g_Pool->AddSortKey("GenericTimestamp", -1);
    g_Pool->AddSortKey("GenericUID", -1);
    g_Pool->AddReference(this);
    m_Notes = std::make_unique<qvNotesLog>(*g_Pool);
    m_Notes->SetOnNotice([this](const wxString& notice) { ShowNotice(notice); });
    // The path is remembered when m_Notes reports a rewrite, so that the next start opens that
    // file.
    m_Notes->SetOnRewritten([this](const wxString& path) { RememberLogPath(path); });
}

void qvMainFrame::StartReceiving()
{
    // A port already in use is no reason to stop: the program runs on without network notes, and
    // the status bar says so.
    if (!m_Socket.Start()) {
        bxDebugPrint("UDP port %d is not available: no network notes\n", static_cast<int>(qvZELNET_LOCAL_PORT));
        return;
    }
    // Starts as the limited broadcast, which stands unless the socket's announce address is parsed
    // into it.
    uint32_t announceTo = qvZelNETIntake::LimitedBroadcast;
    qvParseDottedIPv4(m_Socket.GetAnnounceAddress().ToStdString(), announceTo);
    m_Notes->StartReceiving(m_Socket.GetUdpSocket(), announceTo);
}

void qvMainFrame::TakeInFromLog()
{
    m_Notes->TakeIn();
}

void qvMainFrame::UseLogPath(const wxString& path)
{
    m_Notes->UsePath(path);
}

void qvMainFrame::CreatePropertyGrid()
{
    g_PropertyGrid = new bxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxPG_SPLITTER_AUTO_CENTER, "wxPropertyGrid");
    qvEntry::SetPropertyGrid(g_PropertyGrid);
    g_PropertyGrid->SetName("Property");
    g_PropertyGrid->SetCaptionBackgroundColour(Black);
    g_PropertyGrid->SetCellBackgroundColour(PaneBlue);
    g_PropertyGrid->SetCellTextColour(White);
    g_PropertyGrid->SetEmptySpaceColour(Black);
    g_PropertyGrid->SetCellDisabledTextColour(Grey);
    g_PropertyGrid->SetMarginColour(Black);
    g_PropertyGrid->SetLineColour(Black);
}

// Wide enough for a whole UID in the list's font.
void qvMainFrame::FitUidColumn(bxFilterList& pane)
{
    // The column is found by its translated heading, so the text here must be the same as the
    // column's own label.
    const int column = pane.GetColumnLabels().Index(_("UID"));
    if (column == wxNOT_FOUND)
        return;
    bxBaseListPropertyGrid* list = pane.GetList();
    // Measured with a sample UID, plus 24 pixels. If the sample is 110 pixels wide, 134 are
    // wanted: a column of 80 grows to that, one of 200 is left alone.
    const int wanted = list->GetTextExtent("7A70-FFFFFF00").x + 24;
    if (list->GetColumnWidth(column) < wanted)
        list->SetColumnWidth(column, wanted);
}

// Builds the list of notes on g_Pool and hooks up what it needs from the window: the question
// before a removal, the CSV text for copying, and the reading of filter values. The value
// normalizer is set on bxFilter itself, not on this list, so it holds for the filter of the
// Fixtures pane as well.
void qvMainFrame::CreateEntryList()
{
    m_EntryList = new bxFilterList(this, wxID_ANY, g_Pool, _("Entries"), wxEmptyString);
    bxFilterComboCtrl* filter = m_EntryList->GetFilterCombo();
    // A label read by a scanner into the filter field filters by its UID.
    filter->SetKeywordMarker("UID: ", 13);
    filter->GetDropDownButton()->SetBackgroundColour(wxColour(80, 80, 80));
    m_EntryList->SetRemovalQuestion([this](size_t count) { return AskBeforeRemoving(count); });
    m_EntryList->SetCopyFormatter(&qvMainFrame::NotesAsCsv);
    bxFilter::SetValueNormalizer(&qvMainFrame::NormalizeFilterValue);
    SetUpRigFilterKey();
    // A double-click (or Enter) on a row shows that fixture's history.
    m_EntryList->GetList()->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        // Skip lets the list's own handling of the event go on; a row that is no qvEntry is then
        // ignored.
        event.Skip();
        if (auto* entry = dynamic_cast<qvEntry*>(m_EntryList->GetList()->GetObject(event.GetIndex())))
            ShowNotesOfFixture(entry->UID().GetValueAsString());
    });
}

// The log's fixtures, one row each, kept up to date as notes come and go; a
// double-click (or Enter) on one shows its notes in the entry list.
void qvMainFrame::CreateFixtureList()
{
    // Follows g_Pool and keeps a pool of its own with one row per fixture, which the list below
    // displays. Its change handler renews the counts in the status bar.
    m_Fixtures = std::make_unique<qvFixtures>(*g_Pool);
    m_Fixtures->SetChangeHandler([this] { UpdateStatusBar(); });
    m_FixtureList = new bxFilterList(this, wxID_ANY, &m_Fixtures->GetPool(), _("Fixtures"), wxEmptyString);
    m_FixtureList->GetFilterCombo()->SetKeywordMarker("UID: ", 13);
    // Which pane the user works in, for the commands on selected fixtures.
    m_FixtureList->GetList()->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        m_FixturesActive = true;
    });
    m_EntryList->GetList()->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        m_FixturesActive = false;
    });
    m_FixtureList->GetList()->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        event.Skip();
        if (auto* fixture = dynamic_cast<qvFixture*>(m_FixtureList->GetList()->GetObject(event.GetIndex())))
            ShowNotesOfFixture(fixture->UID().GetValueAsString());
    });
}

// Goes through the filter field, so the user sees the filter and can change or clear it. The term
// is an exact match on the UID column, not a search for part of it.
void qvMainFrame::ShowNotesOfFixture(const wxString& uid)
{
    m_EntryList->GetFilterCombo()->ChooseFromHistory(bxFilter::ExactTerm(_("UID"), uid));
}

// With several fixtures selected, the first in row order is shown.
void qvMainFrame::OnNotesOfFixture(wxCommandEvent&)
{
    const std::vector<wxString> uids = SelectedUids();
    if (!uids.empty())
        ShowNotesOfFixture(uids.front());
}

// The fixtures selected in the pane worked in last: the Fixtures pane's
// rows, or the fixtures of the selected notes; each once, in row order.
bool qvMainFrame::FixturesPaneChosen() const
{
    // Both conditions count: when the Fixtures pane had the focus last but nothing in it is
    // selected, the selected notes are used instead.
    return m_FixturesActive && m_FixtureList->GetList()->GetSelectedRowCount() > 0;
}

std::vector<wxString> qvMainFrame::SelectedUids() const
{
    const bool fromFixtures = FixturesPaneChosen();
    const bxBaseListPropertyGrid* list = (fromFixtures ? m_FixtureList : m_EntryList)->GetList();
    std::vector<wxString> uids;
    std::set<std::string, std::less<>> seen;
    for (const bxObjectWithProperties* object : list->GetSelectedObjects()) {
        // The static casts rely on each list holding one type, qvFixture or qvEntry, and on
        // fromFixtures having chosen the list as well. Selected notes of the UIDs A, B, A give A,
        // B; a note without a UID adds nothing.
        const std::string_view uid = fromFixtures ? static_cast<const qvFixture*>(object)->UID().GetUtf8()
                                                  : static_cast<const qvEntry*>(object)->UID().GetUtf8();
        if (!uid.empty() && seen.emplace(uid).second)
            uids.push_back(wxString::FromUTF8(uid.data(), uid.size()));
    }
    return uids;
}

// A closing note for each selected fixture, with what was done.
void qvMainFrame::OnMarkFixed(wxCommandEvent&)
{
    const std::vector<wxString> uids = SelectedUids();
    if (uids.empty()) {
        SetStatusText(_("Select the notes or fixtures to mark fixed first"), 0);
        return;
    }
    const wxString question =
        uids.size() == 1 ? wxString::Format(_("What was done to %s?"), uids.front())
                         : wxString::Format(_("What was done to these %zu fixtures?"), uids.size());
    // The field sends its Enter to the handler bound below only because of wxTE_PROCESS_ENTER.
    wxTextEntryDialog dialog(this, question, _("Mark Fixed"), wxEmptyString, wxTextEntryDialogStyle | wxTE_PROCESS_ENTER);
    // Enter in the field is OK, as a hand on a keyboard expects.
    dialog.Bind(wxEVT_TEXT_ENTER, [&dialog](wxCommandEvent&) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.ProcessWindowEvent(ok);
    });
    if (dialog.ShowModal() != wxID_OK)
        return;
    // An empty answer is allowed: the message is then the fixed word alone, without a space after
    // it.
    const wxString done = dialog.GetValue().Trim(true).Trim(false);
    const wxString user = m_Config->Read(qvCONFIG_MANUAL_ENTRY_USER, wxString());
    for (const wxString& uid : uids) {
        auto* note = new qvEntry();
        note->SetTimestampNow();
        note->UID().SetText(uid);
        // The fixed word comes first and what was done follows it, so the note carries the mark
        // that closes the fault.
        note->Message().SetText(wxString::FromUTF8(qvFIXED_WORD) + (done.empty() ? wxString() : " " + done));
        if (user.empty())
            note->SetUserFromLogin();
        else
            note->User().SetText(user);
        // Looked up before the note is added, so the latest note found is an earlier one and not
        // the note itself. Fixture ID and show are taken from it.
        TakeFixtureContext(*note, qvFindFixtureHistory(g_Pool->GetObjects(), note->UID().GetUtf8()));
        AddNewEntry(note);
    }
    SetStatusText(uids.size() == 1 ? wxString::Format(_("%s marked fixed"), uids.front())
                                   : wxString::Format(_("%zu fixtures marked fixed"), uids.size()),
                  0);
}

void qvMainFrame::SetUpDockingManager()
{
    m_AuiManager.SetManagedWindow(this);
    // The flags are added to those already set, so the manager's defaults stay.
    m_AuiManager.SetFlags(m_AuiManager.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE | wxAUI_MGR_TRANSPARENT_DRAG);
    wxAuiDockArt* art = m_AuiManager.GetArtProvider();
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, Grey);
    // Caption colour and gradient colour are the same, which gives a plain bar. Active and
    // inactive captions get equal colours too, so the active pane is not set apart by colour.
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, PaneBlue);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, PaneBlue);
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, White);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, PaneBlue);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, PaneBlue);
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, White);
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, Black);
}

void qvMainFrame::AddPanes()
{
    const wxString entriesName = m_EntryList->GetName();
    m_AuiManager.AddPane(m_EntryList, wxAuiPaneInfo()
                                          .DefaultPane()
                                          .CloseButton(false)
                                          .PinButton(false)
                                          .Name(entriesName)
                                          .Caption(entriesName)
                                          .Center()
                                          .Layer(0)
                                          .MinSize(300, 50));
    m_NoteText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxTE_RICH2, wxDefaultValidator,
                                "noteText");
    // Note and Properties share the right-hand dock in layer 1. Position 1 puts the note below the
    // property grid, which keeps position 0. Being in a higher layer, the two lie outside the
    // entries and the fixtures of layer 0 and take the window's full height.
    m_AuiManager.AddPane(m_NoteText, wxAuiPaneInfo()
                                         .DefaultPane()
                                         .CloseButton(false)
                                         .PinButton(false)
                                         .Name("Note")
                                         .Caption(_("Note"))
                                         .Right()
                                         .Layer(1)
                                         .Position(1)
                                         .MinSize(350, 100));
    m_AuiManager.AddPane(g_PropertyGrid, wxAuiPaneInfo()
                                             .DefaultPane()
                                             .CloseButton(false)
                                             .PinButton(false)
                                             .Name(g_PropertyGrid->GetName())
                                             .Caption(_("Properties"))
                                             .Right()
                                             .Layer(1)
                                             .MinSize(350, 150));
    m_AuiManager.AddPane(m_FixtureList, wxAuiPaneInfo()
                                            .DefaultPane()
                                            .CloseButton(false)
                                            .PinButton(false)
                                            .Name("Fixtures")
                                            .Caption(_("Fixtures"))
                                            .Bottom()
                                            .Layer(0)
                                            .BestSize(900, 220)
                                            .MinSize(300, 120));
    // Added panes are laid out only by this call.
    m_AuiManager.Update();
}

void qvMainFrame::CreateToolBarWithTools()
{
    m_ToolImages.Create(32, 32, true, 1);
    // The order of the two Adds gives the indices that GetBitmap uses below: 0 is the import
    // picture, 1 the manual entry one.
    m_ToolImages.Add(qvImportToolImage());
    m_ToolImages.Add(qvManualEntryToolImage());
    m_ToolBar = CreateToolBar(wxNO_BORDER | wxTB_HORZ_TEXT, wxID_ANY, "toolbar");
    m_ToolBar->SetToolBitmapSize(wxSize(32, 32));
    m_ToolBar->AddTool(ID_IMPORT_DATA, _("Import Data"), m_ToolImages.GetBitmap(0), wxNullBitmap, wxITEM_NORMAL,
                       _("Import Device data from a .csv file"), wxEmptyString);
    m_ToolBar->AddTool(ID_MANUAL_ENTRY, _("Manual Entry"), m_ToolImages.GetBitmap(1), wxNullBitmap,
                       wxITEM_NORMAL, _("Add a note to a Device"), wxEmptyString);
    // Tools added before Realize show up through it; one added later would need another call.
    m_ToolBar->Realize();
    SetToolBar(m_ToolBar);
}

// Each text after the tab is the shortcut, and translations have to keep it. The ids lead to
// handlers through the event table.
void qvMainFrame::CreateMenuBar()
{
    auto* menuBar = new wxMenuBar();
    auto* fileMenu = new wxMenu();
    fileMenu->Append(wxID_NEW, _("&New\tCtrl-n"), _("Create new database file"));
    fileMenu->Append(wxID_OPEN, _("&Open\tCtrl-o"), _("Open database file"));
    fileMenu->Append(wxID_SAVEAS, _("Save As\tCtrl-shift-s"), _("Save database file as"));
    fileMenu->Append(ID_OPEN_CENTRAL, _("Open Central Store..."),
                     _("Show every show's notes in the central store, read-only, as they arrive"));
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_IMPORT_DATA, _("&Import Data...\tCtrl-i"), _("Import Device data from a .csv file"));
    fileMenu->Append(ID_EXPORT, _("&Export...\tCtrl-e"),
                     _("Save the notes shown as CSV for a spreadsheet or as an HTML report per fixture"));
    fileMenu->Append(wxID_PREVIEW, _("Print Pre&view..."), _("Show the report of the notes shown as it will print"));
    fileMenu->Append(wxID_PRINT, _("&Print...\tCtrl-p"), _("Print the report of the notes shown, per fixture"));
    fileMenu->Append(ID_PRINT_LABELS, _("Print UID &Labels..."),
                     _("Make QR code labels for the selected fixtures, or the fixtures of the selected notes"));
    fileMenu->Append(ID_PRINT_RIG_LABELS, _("Print &Rig Labels..."),
                     _("Make QR code labels for every fixture the last discovery found, with model and DMX address"));
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_DISCOVER_FIXTURES, _("&Discover Fixtures..."), DiscoverFixturesHelp());
    // Only looked for: the module and OLA's library are loaded when asked for.
    fileMenu->Enable(ID_DISCOVER_FIXTURES, qvRigDiscoveryInstalled());
    fileMenu->AppendSeparator();
    fileMenu->Append(wxID_EXIT, _("E&xit\tCtrl-q"), _("Quit Qavlon R!Q"));
    menuBar->Append(fileMenu, _("&File"));
    auto* editMenu = new wxMenu();
    editMenu->Append(ID_MANUAL_ENTRY, _("Manual Entry\tCtrl-m"), _("Add a new note by hand or with a QR code scanner"));
    editMenu->Append(ID_MARK_FIXED, _("Mark &Fixed...\tCtrl-Shift-f"),
                     _("Add a note that the selected fixtures' faults are fixed"));
    editMenu->Append(wxID_UNDO, _("&Undo Removal\tCtrl-z"), _("Bring back the notes removed last"));
    editMenu->Append(ID_RESTORE_REMOVED, _("Restore Removed Notes..."),
                     _("Show the notes removed from this log and bring back the ones chosen"));
    editMenu->Append(ID_REMOVE_DUPLICATES, _("Remove Duplicates"), _("Remove duplicate entries"));
    editMenu->Append(ID_SELECT_NIC, _("Select Nework Interface"),
                     _("Select the Network Interface used for communication"));
    editMenu->Append(ID_CENTRAL_SETTINGS, _("Central Store..."),
                     _("Where this log's notes are sent, and fixtures' histories across the shows are found"));
    menuBar->Append(editMenu, _("&Edit"));
    auto* helpMenu = new wxMenu();
    helpMenu->Append(wxID_HELP, _("&Help\tF1"), _("How to enter, find, share and restore notes"));
    // With an empty help text the toolkit gives this stock item its own.
    helpMenu->Append(wxID_ABOUT, _("&About"), wxEmptyString);
    menuBar->Append(helpMenu, _("&Help"));
    SetMenuBar(menuBar);
}

const wxString& qvMainFrame::GetLogPath() const
{
    // Empty while no log is in use; many commands test for that.
    return m_Notes->GetPath();
}

void qvMainFrame::RememberLogPath(const wxString& path)
{
    m_Config->Write(qvCONFIG_LAST_FILE, path);
    // Written out at once, so the path survives even if the program does not end in the ordinary
    // way.
    m_Config->Flush();
}

// Decides what the program opens with. No request means the last log; a usable requested log is
// opened and remembered; a missing one is only noted in m_OfferedNewLog, and OfferNewLogIfNone
// asks about it later. A request that exists but is no log is reported by IsUsableLog, and the
// last log is opened instead.
void qvMainFrame::LoadStartupLog(const wxString& requestedLog)
{
    if (requestedLog.empty()) {
        LoadLastLog();
        return;
    }
    const qvLogCheck check = qvCheckLogFile(qvLogFile::RealFile(requestedLog));
    if (check.What == qvLogCheck::Missing) {
        m_OfferedNewLog = requestedLog;
    } else if (IsUsableLog(requestedLog, check)) {
        // The path is set before loading, here and in LoadLastLog and OpenLog, so the notes read
        // belong to the log in use. The read-only question comes last, because saving elsewhere
        // needs the notes loaded.
        UseLogPath(requestedLog);
        LoadLog(requestedLog, false);
        RememberLogPath(requestedLog);
        OfferSaveAsIfReadOnly(check);
    } else {
        LoadLastLog();
    }
}

void qvMainFrame::LoadLastLog()
{
    const wxString lastFile = m_Config->Read(qvCONFIG_LAST_FILE, wxString());
    // A last log that is gone is passed over without a message; the window then has no log, and
    // OfferNewLogIfNone asks for a place.
    if (lastFile.empty() || !wxFileName::FileExists(lastFile))
        return;
    const qvLogCheck check = qvCheckLogFile(qvLogFile::RealFile(lastFile));
    if (!IsUsableLog(lastFile, check))
        return;
    UseLogPath(lastFile);
    LoadLog(lastFile, false);
    OfferSaveAsIfReadOnly(check);
}

// Tells the user why a path cannot be opened as a log and returns false; a proper log passes
// without a word. Callers ask this before they clear or switch anything, so a refusal changes
// nothing. The check is made by the caller, which may need its Writable flag afterwards.
bool qvMainFrame::IsUsableLog(const wxString& path, const qvLogCheck& check)
{
    if (check.IsLog())
        return true;
    wxString why;
    if (check.What == qvLogCheck::Folder)
        why = wxString::Format(_("%s is a folder, not a notes log. Choose the log file in it (%s) or another one."),
                               path, qvLOG_DEFAULT_NAME);
    else if (check.What == qvLogCheck::Missing)
        why = wxString::Format(_("The log %s does not exist."), path);
    else
        why = wxString::Format(_("%s is not a notes log: %s. It was not opened, and nothing is written to it."), path,
                               wxString::FromUTF8(check.Reason.c_str()));
    wxMessageDialog(this, why, _("Open"), wxOK | wxICON_WARNING).ShowModal();
    return false;
}

// A log that cannot be written is said so when it is opened, not when the
// first note fails to reach it.
void qvMainFrame::OfferSaveAsIfReadOnly(const qvLogCheck& check)
{
    if (check.Writable)
        return;
    wxMessageDialog question(this,
                             wxString::Format(_("The log %s cannot be written (it is read-only): new notes would not "
                                                "be saved. Save the log as another file?"),
                                              GetLogPath()),
                             _("Open"), wxYES_NO | wxICON_WARNING);
    if (question.ShowModal() == wxID_YES)
        SaveLogAs(wxEmptyString);
}

// Completes the start once the window can be seen: loads the log put aside by the constructor,
// asks about a requested log that was missing, falls back to the last log if the user declines,
// and asks for a folder if there is still none. The order matters, since each step is tried only
// when the ones before left no log.
void qvMainFrame::OfferNewLogIfNone()
{
    if (m_StartupLoadWaiting) {
        // Cleared before the loading, so that a second call while a dialog of LoadStartupLog is
        // open does not load again.
        m_StartupLoadWaiting = false;
        m_Notes->HoldTakeIn(false);
        // The window is drawn before the reading starts, and the status bar
        // counts the notes read while the rest of the window waits.
        Update();
        LoadStartupLog(m_StartupLog);
        UpdateStatusBar();
    }
    if (!m_OfferedNewLog.empty() && !OfferRequestedLogAsNew())
        LoadLastLog();
    if (GetLogPath().empty())
        ChooseLogLocation();
    // Back to the window, so that its shortcuts work without a click.
    Raise();
    m_EntryList->GetList()->SetFocus();
}

bool qvMainFrame::OfferRequestedLogAsNew()
{
    // The path is copied and the member cleared before the question, so it is asked once, whatever
    // the answer.
    const wxString path = m_OfferedNewLog;
    m_OfferedNewLog.clear();
    wxMessageDialog question(this,
                             wxString::Format(_("The log %s does not exist. Start a new log there?"), path),
                             _("New"), wxYES_NO | wxICON_QUESTION);
    if (question.ShowModal() != wxID_YES)
        return false;
    StartNewLogAt(path);
    return true;
}

void qvMainFrame::LoadLog(const wxString& path, bool importMode)
{
    // A first call with 0 shows the file's name at once, before the first note has been read.
    ShowLoadProgress(path, 0);
    m_Notes->File().Load(path, importMode, [this, path](size_t notesRead) { ShowLoadProgress(path, notesRead); });
}

void qvMainFrame::ShowLoadProgress(const wxString& path, size_t notesRead)
{
    // There is no bar while the constructor is still building, and a hidden window has nothing to
    // draw; the log is then read without progress.
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !IsShownOnScreen())
        return;
    // Drawing the status bar takes a few milliseconds: a count every tenth
    // of a second is enough to see the log coming in.
    if (notesRead > 0 && m_LoadProgressShown.Time() < LoadProgressEveryMs)
        return;
    m_LoadProgressShown.Start();
    const wxString name = wxFileName(path).GetFullName();
    bar->SetStatusText(notesRead == 0 ? wxString::Format(_("Reading %s..."), name)
                                      : wxString::Format(_("Reading %s: %zu notes so far..."), name, notesRead),
                       0);
    // Only the status bar is drawn now: no other event runs in the middle of
    // reading the log.
    bar->Update();
}

void qvMainFrame::SaveLog(const wxString& path)
{
    m_Notes->Rewrite(path);
}

// With a path it writes there without asking; with an empty one it asks for a file first. The
// target becomes the log in use either way, so later notes go to it.
void qvMainFrame::SaveLogAs(const wxString& path)
{
    wxString target = path;
    const bool chosen = target.empty();
    if (chosen) {
        wxFileDialog dialog(this, _("Save file"), CurrentLogFolder(), qvLOG_DEFAULT_NAME,
                            _("Qavlon R!Q settings(*.csv)|*.csv"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition,
                            wxDefaultSize, "filedlg");
        if (dialog.ShowModal() != wxID_OK)
            return;
        target = WithCsvExtension(dialog.GetPath());
    }
    // Kept for the notice below: a rewrite of the log already in use, as RemoveDuplicateEntries
    // makes, stays silent on success, while a new or chosen file is announced.
    const wxString previous = GetLogPath();
    UseLogPath(target);
    // Said as it went: a save the lock or the disk refused is not reported
    // as done.
    if (!m_Notes->Rewrite(target))
        ShowNotice(wxString::Format(_("The log could not be saved as %s: %s"), target, GetLog().GetTrouble()));
    else if (chosen || target != previous)
        ShowNotice(wxString::Format(_("Saved as %s: new notes now go to this file"), target));
}

wxString qvMainFrame::WithCsvExtension(const wxString& path)
{
    wxFileName name(path);
    // "notes" becomes "notes.csv"; "notes.txt" keeps its extension.
    if (!name.HasExt())
        name.SetExt("csv");
    return name.GetFullPath();
}

wxString qvMainFrame::CurrentLogFolder() const
{
    return GetLogPath().empty() ? wxString() : wxFileName(GetLogPath()).GetPath();
}

void qvMainFrame::ShowNotice(const wxString& notice)
{
    m_Notice = notice;
    // The notice is shown for NoticeSeconds from now and a new one replaces it. Warnings about
    // unsaved notes go before it in LogStatusText, so it may be hidden while they last.
    m_NoticeUntil = wxGetLocalTime() + NoticeSeconds;
    UpdateStatusBar();
}

void qvMainFrame::ChooseLogLocation()
{
    qvLogFolderDialog dialog(this, GetLogPath().empty() ? qvLogFolderDialog::DefaultFolder() : CurrentLogFolder());
    if (dialog.ShowModal() == wxID_OK)
        StartNewLogIn(dialog.GetPath());
}

// A log already in the folder is not overwritten: the user may open it, and with No the log in use
// stays.
void qvMainFrame::StartNewLogIn(const wxString& folder)
{
    const wxString path = wxFileName(folder, qvLOG_DEFAULT_NAME).GetFullPath();
    bxDebugPrint("%s\n", path);
    if (wxFileName::FileExists(path)) {
        wxMessageDialog question(this, _("A log file already exists in this folder. Open it?"), _("New"),
                                 wxYES_NO | wxICON_QUESTION);
        if (question.ShowModal() == wxID_YES)
            OpenLog(path);
        return;
    }
    StartNewLogAt(path);
}

void qvMainFrame::StartNewLogAt(const wxString& path)
{
    // The old log keeps its notes (pending ones are written to it first);
    // the new one starts empty.
    ClearLog();
    UseLogPath(path);
    if (!qvLogFile::CreateEmpty(path))
        ShowNotice(wxString::Format(_("The log %s cannot be created"), path));
    RememberLogPath(path);
    UpdateStatusBar();
}

void qvMainFrame::OpenLog(const wxString& path)
{
    // Checked before ClearLog, since after it the notes of the log in use would be gone from the
    // window.
    const qvLogCheck check = qvCheckLogFile(qvLogFile::RealFile(path));
    if (!IsUsableLog(path, check))
        return; // the log in use stays
    ClearLog();
    UseLogPath(path);
    LoadLog(path, false);
    RememberLogPath(path);
    OfferSaveAsIfReadOnly(check);
}

void qvMainFrame::FlushPendingEntries()
{
    m_Notes->Flush();
}

bool qvMainFrame::LockLogFile(bool lock)
{
    return m_Notes->File().Lock(lock);
}

// The common way in for notes made in this window. The caller allocates the entry and hands it
// over, and does not delete it afterwards.
void qvMainFrame::AddNewEntry(qvEntry* entry)
{
    m_Notes->AddNew(entry);
}

void qvMainFrame::ClearLog()
{
    m_Notes->Clear();
}

// A UID given to the UID key, or a bare value in the "7a70:ffffff00"
// notation (a scanned label gives that), is looked for in the program's
// form and in any case.
bool qvMainFrame::NormalizeFilterValue(const wxString& key, wxString& value)
{
    // A fault state in the user's language is looked for as the program
    // keeps it ("Zustand==offen" finds "open").
    if (key.CmpNoCase("State") == 0 || key.CmpNoCase(_("State")) == 0) {
        for (qvFaultState state : {qvFaultState::Open, qvFaultState::Fixed, qvFaultState::NoFault})
            if (value.CmpNoCase(wxGetTranslation(qvFaultStateText(state))) == 0)
                value = qvFaultStateText(state);
        return false;
    }
    const bool uidKey = key.CmpNoCase(_("UID")) == 0 || key.CmpNoCase("GenericUID") == 0;
    // Bare, a UID is taken in the notations labels and scanners give:
    // "7a70:ffffff00", or its twelve digits with a letter among them
    // ("7A70FFFFFF00"; twelve decimal digits may be part of a timestamp).
    wxString digits = value;
    // When the prefix is there, StartsWith puts the rest into digits; when it is not, digits
    // stays. "0x7a70ffffff00" is thus tested as "7a70ffffff00": twelve characters with letters
    // among them, so it is tried as a UID, while "202612052200" is not.
    if (!digits.StartsWith("0x", &digits))
        digits.StartsWith("0X", &digits);
    const bool bareUid = key.empty() && (value.Contains(":") || (digits.length() == 12 && digits.IsAscii() &&
                                                                  digits.find_first_of("abcdefABCDEF") != wxString::npos));
    if (!uidKey && !bareUid)
        return false;
    const auto uid = qvRdmUid::Parse(value.utf8_string());
    if (!uid) {
        // Part of a UID: the colon of the other notation is our hyphen.
        if (uidKey)
            value.Replace(":", "-");
        return uidKey;
    }
    value = wxString::FromUTF8(uid->ToString());
    return true;
}

wxString qvMainFrame::NotesAsCsv(const std::vector<bxObjectWithProperties*>& notes)
{
    std::string text = std::string(qvLOG_HEADER) + "\n";
    for (bxObjectWithProperties* object : notes)
        if (auto* entry = dynamic_cast<qvEntry*>(object))
            entry->AppendCsvLine(text);
    return wxString::FromUTF8(text.data(), text.size());
}

// The note pane shows the whole message of the one selected note, wrapped,
// to be read, selected and copied.
void qvMainFrame::ShowSelectedNote()
{
    // Idle events may come before the panes are made, when there is nothing to fill.
    if (!g_PropertyGrid || !m_NoteText)
        return;
    const bxObjectList& shown = g_PropertyGrid->GetObjects();
    const qvEntry* note = shown.size() == 1 ? dynamic_cast<const qvEntry*>(shown.front()) : nullptr;
    wxString text;
    if (note) {
        text = note->Message().GetValueAsString();
        // The rig line is set off from the message by a blank line. The history follows directly
        // below it, or after a blank line of its own when there is no rig line.
        const wxString rig = RigLine(note->UID().GetValueAsString());
        if (!rig.empty())
            text += "\n\n" + rig;
        const wxString history = FixtureHistoryLine(note->UID().GetValueAsString());
        if (!history.empty())
            text += (rig.empty() ? "\n\n" : "\n") + history;
    }
    else if (shown.size() > 1)
        text = wxString::Format(_("%zu notes selected"), shown.size());
    // A fixture picked in the Fixtures pane: what the rig says of it, its
    // history across the shows.
    if ((m_CentralQueries || !m_Rig.empty()) && FixturesPaneChosen() &&
        m_FixtureList->GetList()->GetSelectedRowCount() == 1) {
        const std::vector<wxString> uids = SelectedUids();
        const wxString rig = uids.empty() ? wxString() : RigLine(uids.front());
        const wxString history = uids.empty() ? wxString() : FixtureHistoryLine(uids.front());
        if (!rig.empty() || !history.empty())
            text = rig.empty() || history.empty() ? rig + history : rig + "\n" + history;
    }
    // This runs at each idle event, so the text is set only when it differs; setting it again
    // would lose the reader's selection and scroll position. ChangeValue sends no text event.
    if (text != m_NoteShown) {
        m_NoteShown = text;
        m_NoteText->ChangeValue(text);
    }
}

void qvMainFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    ShowSelectedNote();
}

// Runs once a second. Pending notes are flushed before the status is made, so the bar shows the
// state after the attempt.
void qvMainFrame::OnTimer(wxTimerEvent&)
{
    FlushPendingEntries();
    // A removal whose rewrite failed (the lock was held) is written once
    // the log can be had; until then the file still holds the removed notes.
    m_Notes->RetryRemovalsIfDue();
    FollowCentralSettings();
    FollowRigFile();
    UpdateStatusBar();
    // Set by "Wait, Then Quit" in CanLetGoOfNotes. Nothing is pending now, so the close that
    // starts here is not stopped by that question again.
    if (m_QuitWhenSaved && m_Notes->File().GetPending().empty())
        Close();
}


// Picks one text for the first field, the gravest matter first: unsaved notes, unsaved network
// notes, removals not yet written, a recent notice, no log, an unreadable filter, and last the
// log's path. warning is true for all but the notice and the path, and UpdateStatusBar gives
// warnings more room.
wxString qvMainFrame::LogStatusText(bool& warning) const
{
    warning = true;
    const size_t pending = m_Notes->File().GetPending().size();
    const wxString& trouble = m_Notes->File().GetTrouble();
    // A flush holds the lock for milliseconds; notes waiting longer are worth a word.
    if (pending > 0 && m_Notes->File().OldestPendingAge() > 1.0 && !trouble.empty()) {
        wxString text = wxString::Format(pending == 1 ? _("Notes are not being saved: %s. %zu note waits, it is "
                                                          "written as soon as the log can be written")
                                                      : _("Notes are not being saved: %s. %zu notes wait, they are "
                                                          "written as soon as the log can be written"),
                                         trouble, pending);
        return m_QuitWhenSaved ? _("Quitting once the notes are saved. ") + text : text;
    }
    if (m_Notes->IsReceiving()) {
        const qvNoteReceiver::Status received = m_Notes->ReceiverStatus();
        if (received.Waiting > 0 && !received.Trouble.empty())
            return wxString::Format(received.Waiting == 1
                                        ? _("Network notes are not being saved: %s. %zu note waits; its device sends "
                                            "it again until it is written")
                                        : _("Network notes are not being saved: %s. %zu notes wait; their devices "
                                            "send them again until they are written"),
                                    wxString::FromUTF8(qvLockFile::Printable(received.Trouble).c_str()),
                                    received.Waiting);
    }
    if (m_Notes->File().HasUnwrittenRemovals() && !trouble.empty())
        return wxString::Format(_("Removed notes are still in the log file: %s. It is rewritten as soon as it can be"),
                                trouble);
    if (!m_Notice.empty() && wxGetLocalTime() < m_NoticeUntil) {
        warning = false;
        return m_Notice;
    }
    if (GetLogPath().empty())
        return _("Notes are not being saved: choose a log file with File > New or Open");
    const wxString& filterProblem = m_EntryList->GetFilterCombo()->GetProblem();
    if (!filterProblem.empty())
        return _("The filter cannot be read: ") + filterProblem;
    warning = false;
    return _("Log: ") + GetLogPath();
}

// A count as the user's locale writes it ("150,005", "150.005").
wxString qvMainFrame::ShownNumber(size_t count)
{
    return wxNumberFormatter::ToString(static_cast<long>(count), wxNumberFormatter::Style_WithThousandsSep);
}

void qvMainFrame::UpdateStatusBar()
{
    // Callers may come before CreateStatusBar, for instance through the change handler of the
    // fixtures or a notice; then there is nothing to do.
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    bool trouble = false;
    const wxString log = LogStatusText(trouble);
    // A warning gets the room to be read whole.
    if (trouble != m_TroubleShown) {
        m_TroubleShown = trouble;
        const int normal[] = {-3, 460, -2};
        const int warning[] = {-6, 420, -1};
        SetStatusWidths(3, trouble ? warning : normal);
    }
    // While notes wait for the central store, beside the log (the network
    // field is often cut off).
    SetStatusText(trouble ? log : log + CentralStatusText(), 0);
    wxString notes = wxString::Format(_("%s of %s notes shown"), ShownNumber(m_EntryList->GetList()->GetItemCount()),
                                      ShownNumber(g_Pool->GetCount()));
    if (m_Fixtures)
        notes += wxString::Format(_("; %s fixtures, %s with open faults"), ShownNumber(m_Fixtures->GetCount()),
                                  ShownNumber(m_Fixtures->GetOpenCount()));
    SetStatusText(notes, 1);
    wxString network =
        m_Socket.IsOpen()
            ? wxString::Format(_("Listening for notes on UDP %d"), static_cast<int>(qvZELNET_LOCAL_PORT))
            : wxString::Format(_("UDP %d is taken by another program (another copy?): no network notes here"),
                               static_cast<int>(qvZELNET_LOCAL_PORT));
    if (!m_AnnounceInterface.empty())
        network += wxString::Format(_(" | announcing on %s (%s)"), m_AnnounceInterface, m_Socket.GetAnnounceAddress());
    SetStatusText(network, 2);
}

// Lets the wizard fill a new entry that is not yet in the pool. On OK the pool's side takes the
// entry over through AddNewEntry; otherwise it is deleted here.
void qvMainFrame::OnManualEntry(wxCommandEvent&)
{
    auto* entry = new qvEntry();
    entry->SetTimestampNow();
    // The user typed last time, or this account's name.
    const wxString user = m_Config->Read(qvCONFIG_MANUAL_ENTRY_USER, wxString());
    if (user.empty())
        entry->SetUserFromLogin();
    else
        entry->User().SetText(user);
    // Histories are searched in the pool as it is when the wizard asks, so notes that arrive while
    // it is open are found too.
    auto lookup = [](const wxString& uid) { return qvFindFixtureHistory(g_Pool->GetObjects(), bxToUtf8(uid)); };
    auto* wizard = new qvEntryWizard(this, entry, lookup, qvProgramPicture());
    if (m_CentralQueries)
        wizard->SetAcrossShows([this](const wxString& uid) { return AcrossShows(uid); });
    wizard->SetRigLookup([this](const wxString& uid) { return RigLine(uid); });
    wizard->Run();
    if (wizard->GetReturnCode() == wxID_OK) {
        // The note is made when Finish is pressed, and knows what the log
        // knows of its fixture.
        entry->SetTimestampNow();
        // The fixed word is put in front only if the message does not already close the fault, so
        // a user who typed it and also ticked the box does not get it twice.
        if (wizard->MarksFixed() && qvFaultMarkOf(entry->Message().GetUtf8()) != qvFaultMark::Closes)
            entry->Message().SetText(wxString::FromUTF8(qvFIXED_WORD) + " " + entry->Message().GetValueAsString());
        TakeFixtureContext(*entry, qvFindFixtureHistory(g_Pool->GetObjects(), entry->UID().GetUtf8()));
        // The name becomes the default of the next manual entry, and of the notes made by Mark
        // Fixed.
        m_Config->Write(qvCONFIG_MANUAL_ENTRY_USER, entry->User().GetValueAsString());
        m_Config->Flush();
        AddNewEntry(entry);
    } else {
        delete entry;
    }
    // After the last use of the wizard, whose answers are read above; Destroy is how the toolkit
    // disposes of windows.
    wizard->Destroy();
    UpdateStatusBar();
}

// Fills fixture ID and show from the fixture's latest note, replacing what the entry had. A
// fixture without earlier notes leaves the entry as it is.
void qvMainFrame::TakeFixtureContext(qvEntry& entry, const qvFixtureHistory& history)
{
    if (!history.Latest)
        return;
    entry.FixtureID().SetTextUtf8(history.Latest->FixtureID().GetUtf8());
    entry.Show().SetTextUtf8(history.Latest->Show().GetUtf8());
}

bool qvMainFrame::IsDuplicateEntry(const qvEntry* a, const qvEntry* b)
{
    return a && b && qvNoteIndex::IsSameNote(*a, *b);
}

// Keeps the first of equal notes in the pool's order and removes the later ones: from A, B, A the
// second A goes. The index of kept notes grows as the pool is walked, so a note is compared with
// kept ones and not with itself. Returns how many were removed.
size_t qvMainFrame::RemoveDuplicateEntries()
{
    qvNoteIndex kept(g_Pool->GetCount());
    const std::vector<bxObjectWithProperties*> removed = g_Pool->RemoveMatching([&](bxObjectWithProperties* object) {
        auto* entry = dynamic_cast<qvEntry*>(object);
        if (!entry)
            return false;
        if (kept.Contains(*entry))
            return true;
        kept.Add(entry);
        return false;
    });
    // The log file's side is told while the entries still exist; they are deleted only after the
    // list has been refreshed.
    for (bxObjectWithProperties* entry : removed)
        m_Notes->File().EntryLeavingPool(entry);
    // The list lets go of the removed entries before they are deleted.
    m_EntryList->RefreshList();
    for (bxObjectWithProperties* entry : removed)
        delete entry;
    if (!removed.empty())
        SaveLogAs(GetLogPath());
    UpdateStatusBar();
    return removed.size();
}

void qvMainFrame::OnRemoveDuplicates(wxCommandEvent&)
{
    const size_t removed = RemoveDuplicateEntries();
    if (removed > 0)
        ShowNotice(wxString::Format(removed == 1 ? _("Removed %zu duplicate note") : _("Removed %zu duplicate notes"),
                                    removed));
}

void qvMainFrame::OnUndoRemoval(wxCommandEvent&)
{
    if (!m_Notes->CanUndoRemoval()) {
        ShowNotice(_("No removal to undo"));
        return;
    }
    const size_t back = m_Notes->UndoRemoval();
    ShowNotice(wxString::Format(back == 1 ? _("%zu note is back in the log") : _("%zu notes are back in the log"),
                                back));
}

void qvMainFrame::OnRestoreRemoved(wxCommandEvent&)
{
    // Removed notes are kept beside the log, so without a log there is nothing to show.
    if (GetLogPath().empty())
        return;
    qvRestoreDialog dialog(this, qvLogFile::ReadRemovedNotes(GetLogPath()));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const size_t back = m_Notes->Restore(dialog.ChosenNotes());
    ShowNotice(wxString::Format(back == 1 ? _("%zu note is back in the log") : _("%zu notes are back in the log"),
                                back));
}

void qvMainFrame::OnSelectNic(wxCommandEvent&)
{
    // Shown without waiting for an answer: the choice arrives later as bxEVT_NIC_SELECTION_CHANGED
    // and is handled by OnNicChanged.
    m_NicDialog.Show(true);
}

void qvMainFrame::OnNicChanged(wxCommandEvent&)
{
    bxDebugPrint("IP Settings Changed..\n");
    // The adapter's description is what is stored, and RestoreNetworkInterface looks the adapter
    // up by it at the next start.
    m_Config->Write(qvCONFIG_NETWORK_INTERFACE, m_NicDialog.GetChosenDescription());
    m_Config->Flush();
    AnnounceOnChosenInterface();
    UpdateStatusBar();
}

void qvMainFrame::RestoreNetworkInterface()
{
    const wxString chosen = m_Config->Read(qvCONFIG_NETWORK_INTERFACE, wxString());
    // If the saved adapter is not there today, the name in the status bar is cleared but the saved
    // choice stays, so it works again when the adapter is back.
    if (!chosen.empty() && m_NicDialog.ChooseAdapter(chosen))
        AnnounceOnChosenInterface();
    else
        m_AnnounceInterface.clear();
}

// The subnet broadcast of the chosen adapter reaches devices on that network
// even when it is not the one of the default route.
void qvMainFrame::AnnounceOnChosenInterface()
{
    m_AnnounceInterface = m_NicDialog.GetChosenDescription();
    // Both need it: the socket's copy is read by StartReceiving and the status bar, the other goes
    // to the receiver that may already be running.
    m_Socket.SetAnnounceAddress(FormatIPv4(m_NicDialog.GetChosenBroadcast()));
    m_Notes->SetAnnounceAddress(m_NicDialog.GetChosenBroadcast());
}

void qvMainFrame::OnNew(wxCommandEvent&)
{
    if (CanLetGoOfNotes(false))
        ChooseLogLocation();
}

void qvMainFrame::OnSaveAs(wxCommandEvent&)
{
    SaveLogAs(wxEmptyString);
}

void qvMainFrame::OnOpen(wxCommandEvent&)
{
    if (!CanLetGoOfNotes(false))
        return;
    if (g_Pool->GetCount() > 0) {
        // Cancel leaves the log in use open, Yes rewrites it first, and No goes on without the
        // rewrite. With an empty pool the question is skipped.
        wxMessageDialog question(this, _("Save Changes?"), _("Exit"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
        const int answer = question.ShowModal();
        if (answer == wxID_CANCEL)
            return;
        if (answer == wxID_YES)
            SaveLog(GetLogPath());
    }
    wxFileDialog dialog(this, _("Select a .csv file"), CurrentLogFolder(), wxEmptyString, "* (*.csv)|*.csv",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        OpenLog(dialog.GetPath());
    RememberLogPath(GetLogPath());
    UpdateStatusBar();
}

void qvMainFrame::OnImportData(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Select a .csv file"), CurrentLogFolder(), wxEmptyString,
                        _("Tables (*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|All files (*)|*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
        ImportWithPreview(dialog.GetPath());
}

void qvMainFrame::OnHelp(wxCommandEvent&)
{
    qvHelpDialog(this).ShowModal();
}

void qvMainFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName("Qavlon R!Q");
    info.SetVersion(qvVersionText());
    info.SetCopyright(_("Fixture notes for lighting technicians. Notes reach the log over zelNET (UDP 8225), by hand "
                        "or by import."));
    wxAboutBox(info, this);
}

void qvMainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void qvMainFrame::OnClose(wxCloseEvent& event)
{
    // When the system forces the close there is no veto and so no question; the destructor still
    // makes a last attempt to write what is pending. Without Skip the window would not be
    // destroyed.
    if (event.CanVeto() && !CanLetGoOfNotes(true)) {
        event.Veto();
        return;
    }
    event.Skip();
}

// True when the notes not yet on disk are written, or the user has given them up. Tries to write
// for up to a second, then asks, and repeats until one side gives way. quitting changes the
// wording and the meaning of Yes: waiting for the timer instead of trying again at once.
bool qvMainFrame::CanLetGoOfNotes(bool quitting)
{
    // Without a log, opening or starting one takes the notes along.
    if (!quitting && GetLogPath().empty())
        return true;
    while (!m_Notes->File().GetPending().empty() && !m_Notes->File().FlushPending(1000)) {
        const size_t count = m_Notes->File().GetPending().size();
        wxMessageDialog dialog(
            this,
            wxString::Format(count == 1 ? _("%zu note is not saved: %s.") : _("%zu notes are not saved: %s."), count,
                             m_Notes->File().GetTrouble()),
            quitting ? _("Quit") : _("Notes not saved"), wxYES_NO | wxCANCEL | wxHELP | wxICON_WARNING);
        dialog.SetExtendedMessage(quitting ? _("The program can stay until they are written, or save them to "
                                               "another file (Import Data brings them back later).")
                                           : _("Try again, or save them to another file (Import Data brings them "
                                               "back later)."));
        dialog.SetYesNoCancelLabels(quitting ? _("&Wait, Then Quit") : _("&Try Again"), _("&Save to Another File..."),
                                    _("Cancel"));
        dialog.SetHelpLabel(quitting ? _("&Quit Anyway") : _("&Discard Them"));
        switch (dialog.ShowModal()) {
        case wxID_YES:
            if (quitting) {
                // The close is refused for now; OnTimer closes the window when nothing is pending
                // any more.
                m_QuitWhenSaved = true;
                UpdateStatusBar();
                return false;
            }
            // Leaves the switch, not the loop, so the condition above tries the flush again.
            // Saving elsewhere does the same: if its file dialog is cancelled, the notes are still
            // pending and the question returns.
            break;
        case wxID_NO:
            SavePendingElsewhere();
            break;
        case wxID_HELP:
            // The notes are dropped from the list of those waiting to be written, so nothing holds
            // the close back.
            m_Notes->File().ForgetAllPending();
            return true;
        default:
            return false;
        }
    }
    return true;
}

void qvMainFrame::SavePendingElsewhere()
{
    // No question about overwriting, unlike the other save dialogs here: the notes are added to
    // the file chosen.
    wxFileDialog dialog(this, _("Save the notes not saved to"), wxGetHomeDir(), "FixtureNotesUnsaved.csv",
                        "* (*.csv)|*.csv", wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = WithCsvExtension(dialog.GetPath());
    if (m_Notes->File().SavePendingTo(path))
        ShowNotice(wxString::Format(_("The notes not saved were added to %s"), path));
    else
        wxMessageBox(wxString::Format(_("The notes could not be saved: %s."), m_Notes->File().GetTrouble()), _("Save"),
                     wxOK | wxICON_ERROR, this);
}

// Asked by the entry list before it removes notes. No is the default button, so a stray Enter
// removes nothing, and closing the box counts as No too.
bool qvMainFrame::AskBeforeRemoving(size_t count)
{
    const wxString question = count == 1 ? wxString(_("Remove 1 note from the log?"))
                                         : wxString::Format(_("Remove %zu notes from the log?"), count);
    wxMessageDialog dialog(this,
                           question + "\n\n" +
                               wxString::Format(_("Removed notes are kept in %s."),
                                                wxFileName(qvLogFile::RemovedPathFor(GetLogPath())).GetFullName()),
                           _("Remove"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES;
}
