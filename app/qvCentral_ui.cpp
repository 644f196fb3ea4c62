// The window's side of the central store: its settings, sending the open
// log's notes there, and a fixture's history across the shows. The store
// itself is reached in central/, always on threads of their own.
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "app/qvCentralFrame.h"
#include "app/qvConfig.h"
#include "app/qvMainFrame.h"
#include "central/qvCentralQueries.h"
#include "central/qvCentralStore.h"
#include "central/qvCentralSync.h"
#include "central/qvCentralUploader.h"
#include "log/qvLogBytes.h"

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

wxString SourceOfLog(const wxString& logPath)
{
    return wxString::FromUTF8(qvCentralSourceOf(Utf8(logPath)));
}

// The central store's settings: where it is, the name this log's notes go
// under, and whether this window sends them.
class qvCentralSettingsDialog : public wxDialog
{
public:
    // The dialog only edits: it stores nothing itself, and OnCentralSettings reads the values
    // through the getters after OK. An empty source is what it gets when no log is open.
    qvCentralSettingsDialog(wxWindow* parent, const wxString& target, const wxString& source, bool upload)
        : wxDialog(parent, wxID_ANY, _("Central Store"), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, wxID_ANY,
                                    _("Service name (from the PostgreSQL service file) or connection string.\n"
                                      "Passwords belong in ~/.pgpass or the service file, never here.")),
                   0, wxALL, 8);
        m_Target = new wxTextCtrl(this, wxID_ANY, target, wxDefaultPosition, wxSize(420, -1), 0,
                                  wxDefaultValidator, "centralTarget");
        sizer->Add(m_Target, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        sizer->Add(new wxStaticText(this, wxID_ANY, _("Show or venue this log's notes are stored under:")), 0,
                   wxLEFT | wxRIGHT | wxTOP, 8);
        m_Source = new wxTextCtrl(this, wxID_ANY, source, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                  "centralSource");
        sizer->Add(m_Source, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        m_Upload = new wxCheckBox(this, wxID_ANY, _("Send this log's notes to the central store"), wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "centralUpload");
        m_Upload->SetValue(upload);
        sizer->Add(m_Upload, 0, wxALL, 8);
        sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
        SetSizerAndFit(sizer);
    }
    // Trims the copy GetValue returns, right end and then left, so the field keeps what was typed.
    // A target of blanks alone comes out empty, which counts as no store set.
    wxString GetTarget() const { return m_Target->GetValue().Trim(true).Trim(false); }
    wxString GetSource() const { return m_Source->GetValue().Trim(true).Trim(false); }
    bool GetUpload() const { return m_Upload->GetValue(); }

private:
    wxTextCtrl* m_Target;
    wxTextCtrl* m_Source;
    wxCheckBox* m_Upload;
};

} // namespace

// Checks first and writes afterwards, so Cancel or a refused connection string leaves the
// configuration and the marker as they were. The store and the upload switch go into the
// configuration, while the show's name goes into a marker belonging to the log, so each log can
// have its own.
void qvMainFrame::OnCentralSettings(wxCommandEvent&)
{
    const wxString log = GetLogPath();
    qvCentralSettingsDialog dialog(this, m_Config->Read(qvCONFIG_CENTRAL_STORE, wxString()),
                                   log.empty() ? wxString() : SourceOfLog(log),
                                   m_Config->ReadBool(qvCONFIG_CENTRAL_UPLOAD, false));
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The settings file is read in the clear.
    if (qvCentralStore::HasPassword(Utf8(dialog.GetTarget()))) {
        wxMessageBox(_("The connection must not carry a password: put it in ~/.pgpass or the service file. "
                       "Nothing was changed."),
                     _("Central Store"), wxOK | wxICON_WARNING, this);
        return;
    }
    m_Config->Write(qvCONFIG_CENTRAL_STORE, dialog.GetTarget());
    m_Config->Write(qvCONFIG_CENTRAL_UPLOAD, dialog.GetUpload());
    m_Config->Flush();
    if (!log.empty() && !dialog.GetSource().empty()) {
        // The path goes through qvRealFile, as the uploader's does in FollowCentralSettings, so
        // both work from the same form of the log's name.
        const std::string markerPath = qvCentralMarker::PathFor(qvRealFile(Utf8(log)));
        qvCentralMarker marker = qvCentralMarker::Load(markerPath);
        // The marker is loaded and only its Source replaced, which keeps whatever else it holds;
        // an unchanged name causes no write. A failed save gives a notice, but the settings
        // written above stay.
        if (marker.Source != Utf8(dialog.GetSource())) {
            marker.Source = Utf8(dialog.GetSource());
            if (!marker.Save(markerPath))
                ShowNotice(wxString::Format(_("The show's name could not be kept beside the log (%s)"),
                                            wxString::FromUTF8(markerPath)));
        }
    }
    // A new name or store: the uploader starts again with them.
    m_UploadedLog.clear();
    // With the upload on and a log open, the cleared m_UploadedLog differs from the log's path, so
    // an uploader is built anew even if only the show's name changed. Without the clearing,
    // neither path nor target would show that change.
    FollowCentralSettings();
}

// Opens a new window at each call. The frame belongs to wxWidgets, which destroys it when it is
// closed, so callers may use the pointer but must not delete it. Null means that no store is set
// and that the user has been told so.
qvCentralFrame* qvMainFrame::OpenCentralStore()
{
    const wxString target = m_Config->Read(qvCONFIG_CENTRAL_STORE, wxString());
    if (target.empty()) {
        ShowNotice(_("No central store is set: Edit > Central Store..."));
        return nullptr;
    }
    auto* frame = new qvCentralFrame(this, Utf8(target));
    frame->Show();
    return frame;
}

void qvMainFrame::OnOpenCentral(wxCommandEvent&)
{
    OpenCentralStore();
}

// The selected fixture's notes from every show, in the central store's
// window.
void qvMainFrame::OnHistoryAcrossShows(wxCommandEvent&)
{
    const std::vector<wxString> uids = SelectedUids();
    if (uids.empty())
        return;
    // Only the first selected fixture is looked up, as the filter takes one UID. On null there is
    // nothing to add: OpenCentralStore has shown its notice.
    if (qvCentralFrame* central = OpenCentralStore())
        central->ShowNotesOfFixture(uids.front());
}

// Called every second: the uploader follows the log in use and the
// settings; the questions follow the store set.
void qvMainFrame::FollowCentralSettings()
{
    // Compares the settings with those the running objects were built from, so that the frequent
    // calls cost little and start something new only after a change. The uploader and the queries
    // are followed separately: questions about fixtures work with the upload switched off.
    const wxString target = m_Config->Read(qvCONFIG_CENTRAL_STORE, wxString());
    const bool upload = !target.empty() && m_Config->ReadBool(qvCONFIG_CENTRAL_UPLOAD, false);
    // Empty when the upload is off, no store is set or no log is open; in each case no new
    // uploader is built below.
    const wxString log = upload ? GetLogPath() : wxString();
    if (log != m_UploadedLog || target != m_UploadTarget) {
        // The old uploader is destroyed before its successor is made, so that two of them do not
        // work on the log at once.
        m_Upload.reset();
        m_UploadedLog = log;
        m_UploadTarget = target;
        if (!log.empty()) {
            m_Upload = std::make_unique<qvCentralUploader>(Utf8(target), qvRealFile(Utf8(log)), Utf8(SourceOfLog(log)),
                                                           Utf8(wxGetHostName()));
            m_Upload->Start();
        }
    }
    if (target != m_QueriesTarget) {
        m_CentralQueries.reset();
        m_QueriesTarget = target;
        // Forgetting both UIDs makes AcrossShows ask the new store at its next call and keeps the
        // former store's stored answer from being shown.
        m_CentralAskedUid.clear();
        m_CentralAnswerUid.clear();
        if (!target.empty()) {
            m_CentralQueries = std::make_unique<qvCentralQueries>(Utf8(target));
            m_CentralQueries->Start([this](const qvCentralQueries::Answer& answer) {
                // The answer is handed on by copy, and the members are set on the window's thread,
                // where AcrossShows reads them without a lock.
                CallAfter([this, answer] {
                    m_CentralAnswerUid = wxString::FromUTF8(answer.Uid);
                    // An unknown answer gives the out of reach text instead of a count. Otherwise
                    // 5 notes from one source read "5 across 1 show", and 12 notes from three read
                    // "12 across 3 shows".
                    m_CentralAnswer =
                        !answer.Known ? wxString(_("the central store cannot be reached"))
                        : answer.Counts.Sources == 1
                            ? wxString::Format(_("%zu across 1 show"), answer.Counts.Notes)
                            : wxString::Format(_("%zu across %zu shows"), answer.Counts.Notes, answer.Counts.Sources);
                    m_NoteShown.clear(); // shown again with the answer
                });
            });
        }
    }
}

// Joins the count of the open log, taken from the fixture table at once, with the store's count,
// which may still be on its way. Without a store or a UID the line is empty, so the log's own
// count does not appear alone.
wxString qvMainFrame::FixtureHistoryLine(const wxString& uid)
{
    const wxString across = AcrossShows(uid);
    if (across.empty())
        return wxString();
    const long row = m_Fixtures->GetTable().Find(Utf8(uid));
    // Find gives a negative row for a fixture the table does not hold, which counts as 0 notes;
    // the cast to an index must come after that test.
    const size_t here = row < 0 ? 0 : m_Fixtures->GetTable().Rows()[static_cast<size_t>(row)].Notes;
    const wxString inLog = here == 1 ? wxString::Format(_("%s: 1 note in this log"), uid)
                                     : wxString::Format(_("%s: %zu notes in this log"), uid, here);
    return inLog + ", " + across;
}

// Does not wait for the store: it returns the answer at hand or a placeholder. When the answer
// arrives, the callback in FollowCentralSettings clears m_NoteShown, so that the line is built
// again with it.
wxString qvMainFrame::AcrossShows(const wxString& uid)
{
    if (!m_CentralQueries || uid.empty())
        return wxString();
    // Asked again now and then while the fixture stays selected: other
    // shows' notes (and this log's) keep arriving there.
    const wxLongLong now = wxGetLocalTimeMillis();
    // The UID and the time are noted along with the question, so repeated calls do not ask again
    // until CentralAnswerFreshMs has passed or another fixture is selected.
    if (m_CentralAskedUid != uid || now - m_CentralAskedAt >= CentralAnswerFreshMs) {
        m_CentralAskedUid = uid;
        m_CentralAskedAt = now;
        m_CentralQueries->AskCounts(Utf8(uid));
    }
    // Comparing the answer's UID keeps a late answer for the fixture selected before from
    // appearing under this one. While the same fixture is asked about again, its earlier answer
    // stays in view.
    return m_CentralAnswerUid == uid ? m_CentralAnswer : _("asking the central store...");
}

// A word in the status bar only while notes wait for the store.
wxString qvMainFrame::CentralStatusText() const
{
    if (!m_Upload)
        return wxString();
    const qvCentralUploader::Status status = m_Upload->GetStatus();
    // An uploader that has not reached the store but has no trouble to report yet, as may be just
    // after its start, also gives no text.
    if (status.Reached || status.Trouble.empty())
        return wxString();
    return _(" | central store out of reach: notes wait in the log");
}
