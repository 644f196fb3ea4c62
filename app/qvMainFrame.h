#ifndef QV_MAIN_FRAME_H
#define QV_MAIN_FRAME_H

#include <wx/aui/aui.h>
#include <wx/cmndata.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Library/Controls/bxNICSelectionDialog.h"
#include "log/qvFixtures.h"
#include "log/qvLogFile.h"
#include "log/qvNotesLog.h"
#include "net/qvZelNETSocket.h"
#include "rig/qvRig.h"
#include "Library/Controls/bxPropertyGrid.h"

class wxConfigBase;
class wxTextCtrl;
class qvScanFilter;
class qvCentralUploader;
class qvCentralQueries;
class qvCentralFrame;
class bxObjectWithProperties;
class bxFilterList;
class qvEntry;
struct qvPagedReport;
struct qvShownTable;
struct qvLabel;
enum class qvLabelLayout;
struct qvReportContext;
struct qvFixtureHistory;
struct qvLogCheck;

// The program's one main window: the log's list and property grid in two
// docked panes, the menus, the toolbar and the one-second timer.
class qvMainFrame : public wxFrame
{
public:
    // requestedLog: a log named on the command line, opened instead of the
    // last one (and asked about, when it does not exist yet). With
    // LoadAfterShown the log is read by OfferNewLogIfNone, once the window
    // can be seen, instead of before it appears.
    // readAhead: the notes of the start-up log read ahead while the window
    // is built (see ReadStartupLogAhead), taken by a LoadAfterShown.
    enum StartupLoad { LoadNow, LoadAfterShown };
    explicit qvMainFrame(const wxString& requestedLog = wxString(), StartupLoad load = LoadNow,
                         std::unique_ptr<qvLogReadAhead> readAhead = nullptr);
    ~qvMainFrame() override;

    wxConfigBase* GetConfig() const { return m_Config; }
    bxFilterList* GetEntryPane() const { return m_EntryList; }
    qvLogFile& GetLog() { return m_Notes->File(); }
    qvNotesLog& GetNotes() { return *m_Notes; }
    const wxString& GetLogPath() const;

    // The log file (the work is done by qvLogFile).
    void LoadLog(const wxString& path, bool importMode);
    void SaveLog(const wxString& path);
    void SaveLogAs(const wxString& path);
    void ChooseLogLocation();
    // At start-up, once the window is shown: offers a log named on the
    // command line that does not exist yet as a new log, asks for a folder
    // when there is still no log, then gives the window the keyboard focus.
    void OfferNewLogIfNone();
    // At start-up, with LoadAfterShown: OfferNewLogIfNone once the window
    // has been drawn, so that the user sees the log coming in. A window
    // that is not drawn (shown elsewhere) holds it back only so long.
    void OfferNewLogOnceDrawn();
    // Starts reading the log a window with this requestedLog would open at
    // start-up (the last one, when none is requested) on helper threads, so
    // that its notes are made while the window is being built.
    static std::unique_ptr<qvLogReadAhead> ReadStartupLogAhead(const wxString& requestedLog);
    // path with ".csv" added when it has no extension.
    static wxString WithCsvExtension(const wxString& path);
    // Says something in the status bar for a few seconds.
    void ShowNotice(const wxString& notice);
    // Export, reports and printing (qvExport_ui.cpp): the notes as the list
    // shows them, after the filter, in the shown order and columns.
    static qvShownTable ShownTable(const bxFilterList& pane);
    std::vector<std::array<std::string, 8>> ShownNotes() const; // fields in file order
    qvReportContext ReportContext() const;
    // A file ending in .html or .htm gets the report, any other the CSV.
    bool ExportTo(const wxString& path);
    // Besides the notes shown: the Fixtures pane's rows as shown, and the
    // open faults of the whole log.
    enum class ExportKind { NotesCsv, NotesReport, FixturesCsv, OpenFaultsReport };
    bool ExportTo(const wxString& path, ExportKind kind);
    // What the export dialog's answer leads to: the file gets the kind's
    // extension when the name chosen has another (asking before it
    // replaces a file of that name).
    bool ExportAs(const wxString& chosen, ExportKind kind);
    std::vector<std::array<std::string, 8>> NotesOfOpenFaults() const;
    wxString ShownReportHtml() const;

    // Import Data (qvImport_ui.cpp): reads a log or a spreadsheet's table,
    // shows what would come in and adds the new notes when the user agrees.
    size_t ImportWithPreview(const wxString& path);

    // Labels (qvLabels_ui.cpp), one per UID: of the fixtures selected in the
    // Fixtures pane when that is the pane worked in last, else of the
    // selected notes.
    std::vector<qvLabel> LabelsOfSelection() const;
    std::vector<qvLabel> LabelsOfSelectedNotes() const;
    std::vector<qvLabel> LabelsOfSelectedFixtures() const;
    bool WriteLabelsTo(const wxString& path, qvLabelLayout layout);
    bool WriteLabels(const std::vector<qvLabel>& labels, const wxString& path, qvLabelLayout layout);

    // Filters the list down to the notes of one fixture (its UID, exactly);
    // the filter's history keeps it.
    void ShowNotesOfFixture(const wxString& uid);
    // What New does once a folder is chosen.
    void StartNewLogIn(const wxString& folder);
    // Starts an empty log in the file path, which does not exist yet.
    void StartNewLogAt(const wxString& path);
    // What Open does once a file is chosen: the log in memory is replaced.
    void OpenLog(const wxString& path);
    void FlushPendingEntries();
    bool LockLogFile(bool lock);
    // Empties the log in memory; pending entries are written first. Without
    // a log every note is pending: they stay, for the log chosen next.
    void ClearLog();
    // Before notes in memory are let go (quitting, or another log): when
    // some are not on disk, says why and offers to wait, to save them to
    // another file or to let them go. False: the user stays.
    bool CanLetGoOfNotes(bool quitting);
    // Asks for a file and appends the notes not yet saved to it.
    void SavePendingElsewhere();
    bool IsQuittingWhenSaved() const { return m_QuitWhenSaved; }
    // The same note: every field equal.
    static bool IsDuplicateEntry(const qvEntry* a, const qvEntry* b);
    // Keeps the first of every note in pool order; returns how many went.
    size_t RemoveDuplicateEntries();
    void UpdateStatusBar();
    static wxString ShownNumber(size_t count);
    // Notes as the log's CSV lines under its header (what Ctrl+C copies).
    static wxString NotesAsCsv(const std::vector<bxObjectWithProperties*>& notes);
    void ShowSelectedNote();
    static bool NormalizeFilterValue(const wxString& key, wxString& value);
    wxTextCtrl* GetNoteText() const { return m_NoteText; }
    bxFilterList* GetFixturePane() const { return m_FixtureList; }
    const qvFixtures& GetFixtures() const { return *m_Fixtures; }
    // Adds a new entry at the end of the log; it reaches the file within a
    // second.
    void AddNewEntry(qvEntry* entry);
    // A manual note takes Fixture ID and Show from the latest note of its UID.
    static void TakeFixtureContext(qvEntry& entry, const qvFixtureHistory& history);

    // zelNET notes are caught on a thread of their own (qvNoteReceiver),
    // written to the log and acknowledged there; the window reads them from
    // the log like another copy's notes.
    bool IsListening() const { return m_Socket.IsOpen(); }
    // Reads what reached the log since the last look, a bounded slice per
    // turn of the event loop until it has all.
    void TakeInFromLog();
    const qvZelNETSocket& GetSocket() const { return m_Socket; }
    bxNICSelectionDialog& GetNicDialog() { return m_NicDialog; }

    // The central store (qvCentral_ui.cpp), when one is set: the log's
    // notes sent there on a thread of their own, and a fixture's history
    // across the shows asked aside; the window never waits on the server.
    void FollowCentralSettings();
    // "7A70-FFFFFF00: 12 notes in this log, 40 across 3 shows" (the second
    // part once the store has answered); empty without a central store.
    wxString FixtureHistoryLine(const wxString& uid);
    // "40 across 3 shows", or that the store is being asked or is out of
    // reach; empty without a central store.
    wxString AcrossShows(const wxString& uid);
    // The rig beside the log: what discovery found of each fixture.
    const qvRig& GetRig() const { return m_Rig; }
    void UseRig(const qvRig& rig);
    // Reads the rig file again when another copy (or qavlon-rig) replaced it.
    void FollowRigFile();
    const qvRigFixture* RigFixtureOf(const wxString& uid) const;
    // What the rig says of a UID, in a line; empty when it does not know it.
    wxString RigLine(const wxString& uid) const;
    // A label for every fixture the rig saw last, with model and DMX address.
    std::vector<qvLabel> LabelsOfRig() const;
    static wxString DiscoverFixturesHelp();
    qvCentralUploader* GetUploader() const { return m_Upload.get(); }
    // File > Open Central Store: a window of every show's notes; null
    // without a store set.
    qvCentralFrame* OpenCentralStore();

private:
    void CreatePool();
    void CreatePropertyGrid();
    void SetUpDockingManager();
    void CreateEntryList();
    void CreateFixtureList();
    void FitUidColumn(bxFilterList& pane);
    void AddPanes();
    bool AskBeforeRemoving(size_t count);
    void CreateToolBarWithTools();
    void CreateMenuBar();

    void LoadStartupLog(const wxString& requestedLog);
    void ShowLoadProgress(const wxString& path, size_t notesRead);
    static constexpr long LoadProgressEveryMs = 100;
    void LoadLastLog();
    void NoteWhenTheListIsDrawn();
    // The list is drawn once the window manager has mapped the window and
    // the toolkit has laid it out; until then this looks now and then.
    static constexpr int LookForDrawnListMs = 20;
    static constexpr long WaitForDrawnListAtMostMs = 2000;
    bool OfferRequestedLogAsNew();
    // Says why path cannot be used as the log (a folder, not a log) and
    // returns false; true for a log.
    bool IsUsableLog(const wxString& path, const qvLogCheck& check);
    void OfferSaveAsIfReadOnly(const qvLogCheck& check);
    void RestoreNetworkInterface();
    void AnnounceOnChosenInterface();
    wxString CurrentLogFolder() const;
    void RememberLogPath(const wxString& path);

    void OnTimer(wxTimerEvent& event);
    void OnIdle(wxIdleEvent& event);
    void StartReceiving();
    void UseLogPath(const wxString& path);
    void OnSelectNic(wxCommandEvent& event);
    void OnNotesOfFixture(wxCommandEvent& event);
    void OnMarkFixed(wxCommandEvent& event);
    void OnCentralSettings(wxCommandEvent& event);
    void OnOpenCentral(wxCommandEvent& event);
    void OnHistoryAcrossShows(wxCommandEvent& event);
    void OnDiscoverFixtures(wxCommandEvent& event);
    void OnPrintRigLabels(wxCommandEvent& event);
    void AskWhereAndWriteLabels(const std::vector<qvLabel>& labels, const wxString& title, const wxString& name);
    void RigChanged();
    std::string RigFileStamp() const;
    std::vector<bxPropertyGrid::InfoRow> RigRows(const bxObjectList& objects) const;
    void SetUpRigRows();
    // "Model=..." in the notes' filter: the model the rig knows for the note's UID.
    static constexpr const char* RigModelKey = wxTRANSLATE("Model");
    void SetUpRigFilterKey();
    void ForgetRigFilterKey();
    void AddRigDetails(std::vector<qvLabel>& labels) const;
    wxString CentralStatusText() const;
    std::vector<wxString> SelectedUids() const;
    // The Fixtures pane was worked in last and has fixtures selected: the
    // commands on selected fixtures take them, not the selected notes'.
    bool FixturesPaneChosen() const;
    void OnExport(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnPrintLabels(wxCommandEvent& event);
    // The report of the notes shown, laid out in pages (with progress and
    // Cancel when it is large); null when cancelled.
    std::shared_ptr<qvPagedReport> PageReport(const wxString& what);
    // A large export is written as it is made, with progress and Cancel.
    bool WriteReportWithProgress(const wxString& path);
    void OnNicChanged(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnImportData(wxCommandEvent& event);
    void OnManualEntry(wxCommandEvent& event);
    void OnRemoveDuplicates(wxCommandEvent& event);
    void OnUndoRemoval(wxCommandEvent& event);
    void OnRestoreRemoved(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // The first field of the status bar: what happens to the notes.
    wxString LogStatusText(bool& warning) const;

    wxAuiManager m_AuiManager;
    wxTimer m_Timer;
    bxFilterList* m_EntryList = nullptr;
    // The log's fixtures, one row each, shown in their own list.
    std::unique_ptr<qvFixtures> m_Fixtures;
    bxFilterList* m_FixtureList = nullptr;
    bool m_FixturesActive = false;
    wxTextCtrl* m_NoteText = nullptr;
    wxString m_NoteShown; // what the note pane holds, to compare on idle
    wxImageList m_ToolImages;
    wxToolBar* m_ToolBar = nullptr;
    bxNICSelectionDialog m_NicDialog;
    wxConfigBase* m_Config = nullptr;
    // The log's life: its file, the entries waiting to be written, the
    // receiver, take-ins and removals.
    std::unique_ptr<qvNotesLog> m_Notes;
    wxPageSetupDialogData m_PageSetup;
    // A label scanned anywhere in the window shows its fixture's history.
    std::unique_ptr<qvScanFilter> m_ScanFilter;
    // The user chose to quit once the waiting notes are on disk.
    bool m_QuitWhenSaved = false;
    bool m_TroubleShown = false;
    wxString m_Notice;
    wxString m_OfferedNewLog; // named on the command line, not there yet
    bool m_StartupLoadWaiting = false;
    bool m_ListDrawn = false;
    wxTimer m_DrawnTimer;
    wxStopWatch m_SinceOffered;
    wxStopWatch m_LoadProgressShown;
    wxString m_StartupLog;
    long m_NoticeUntil = 0;
    static constexpr long NoticeSeconds = 8;
    static constexpr const char* ListLayoutGroup = "/EntryList";
    static constexpr const char* FixtureLayoutGroup = "/FixtureList";
    qvZelNETSocket m_Socket;
    std::unique_ptr<qvCentralUploader> m_Upload;
    wxString m_UploadedLog;
    wxString m_UploadTarget;
    std::unique_ptr<qvCentralQueries> m_CentralQueries;
    wxString m_QueriesTarget;
    wxString m_CentralAskedUid;
    wxString m_CentralAnswerUid;
    wxString m_CentralAnswer;
    wxLongLong m_CentralAskedAt = 0;
    qvRig m_Rig;
    std::string m_RigStamp; // of the rig file read last
    static constexpr long CentralAnswerFreshMs = 5000;

    // The interface the announce goes out on; empty: the limited broadcast.
    wxString m_AnnounceInterface;

    wxDECLARE_EVENT_TABLE();
};

// "1.0b7 (Mon D YYYY)" with the date this program was built.
wxString qvVersionText();

#endif
