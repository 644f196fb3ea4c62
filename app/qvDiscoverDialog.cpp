/*
 * Runs an RDM discovery on a worker thread and shows its progress in a modal dialog.
 * StartDiscovery starts the worker, which asks for the fixtures, merges them into the log's rig
 * file and posts its result to Finish. On the way, Progress posts the found UIDs and each answer
 * to ShowFound and ShowAnswer, so the controls are touched on the window's thread alone. The other
 * way, the window reaches the worker through m_CancelAsked. The worker uses the dialog's members,
 * so it has to be joined before the dialog goes.
 */
#include "app/qvDiscoverDialog.h"

#include <chrono>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

// Another copy writing the log holds its lock for milliseconds.
constexpr int RigLockWaitMs = 3000;

// The values are the list's column indexes, used both to insert the columns and to fill the cells,
// so the order here is the order on screen.
enum Column { UidColumn, DmxColumn, ModelColumn, LabelColumn, MakerColumn, SoftwareColumn };

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A question without an answer leaves its cell empty.
wxString Text(const std::optional<std::string>& value)
{
    return value ? wxString::FromUTF8(*value) : wxString();
}

} // namespace

// Hands what the worker hears to the dialog, on the window's thread.
class qvDiscoverDialog::Progress : public qvRigDiscoveryObserver
{
public:
    // The plain pointer is enough: this object lives on the worker's stack, and the dialog's
    // destructor joins the worker.
    explicit Progress(qvDiscoverDialog* dialog) : m_Dialog(dialog) {}
    void OnFound(const std::vector<qvRdmUid>& uids) override
    {
        // Captures the dialog's pointer and a copy of the UIDs, not this object: the call may run
        // after the worker has ended and Progress is gone. Posted calls run in the order they were
        // posted, so the rows exist before the answers that fill them.
        m_Dialog->CallAfter([dialog = m_Dialog, uids] { dialog->ShowFound(uids); });
    }
    void OnAnswer(const qvRdmAnswers& fixture, size_t answered, size_t asked) override
    {
        m_Dialog->CallAfter(
            [dialog = m_Dialog, fixture, answered, asked] { dialog->ShowAnswer(fixture, answered, asked); });
    }

private:
    qvDiscoverDialog* m_Dialog;
};

qvDiscoverDialog::qvDiscoverDialog(wxWindow* parent, const std::string& logPath, unsigned universe,
                                   RigWritten rigWritten)
    : wxDialog(parent, wxID_ANY, _("Discover Fixtures"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "discoverdlg"),
      m_LogPath(logPath), m_RigWritten(std::move(rigWritten))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _("OLA universe:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_Universe = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                65535, static_cast<int>(universe), "universe");
    row->Add(m_Universe, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    m_Start = new wxButton(this, wxID_ANY, _("&Discover"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                           "discover");
    row->Add(m_Start, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxALL, 10);

    m_Found = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(820, 300), wxLC_REPORT | wxLC_SINGLE_SEL,
                             wxDefaultValidator, "rigfound");
    m_Found->InsertColumn(UidColumn, _("UID"), wxLIST_FORMAT_LEFT, 130);
    m_Found->InsertColumn(DmxColumn, _("DMX"), wxLIST_FORMAT_RIGHT, 90);
    m_Found->InsertColumn(ModelColumn, _("Model"), wxLIST_FORMAT_LEFT, 180);
    m_Found->InsertColumn(LabelColumn, _("Device Label"), wxLIST_FORMAT_LEFT, 160);
    m_Found->InsertColumn(MakerColumn, _("Manufacturer"), wxLIST_FORMAT_LEFT, 150);
    m_Found->InsertColumn(SoftwareColumn, _("Software"), wxLIST_FORMAT_LEFT, 110);
    top->Add(m_Found, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    m_Gauge = new wxGauge(this, wxID_ANY, 1, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH,
                          wxDefaultValidator, "rigprogress");
    top->Add(m_Gauge, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    m_Status = new wxStaticText(this, wxID_ANY, _("Asks olad, on this computer, for the fixtures of a universe."),
                                wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE, "rigstatus");
    top->Add(m_Status, 0, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_Cancel = new wxButton(this, wxID_CANCEL, _("Close"));
    buttons->Add(m_Cancel, 0);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    m_Start->SetDefault();
    m_Start->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartDiscovery(); });
    // Escape presses Cancel: it stops a discovery first, then closes.
    Bind(wxEVT_BUTTON, &qvDiscoverDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &qvDiscoverDialog::OnCloseWindow, this);
}

qvDiscoverDialog::~qvDiscoverDialog()
{
    // Destroying a std::thread that is still joinable would end the program.
    StopWorker();
}

unsigned qvDiscoverDialog::GetUniverse() const
{
    return static_cast<unsigned>(m_Universe->GetValue());
}

wxString qvDiscoverDialog::GetStatusText() const
{
    return m_Status->GetLabel();
}

long qvDiscoverDialog::GetFoundCount() const
{
    return m_Found->GetItemCount();
}

void qvDiscoverDialog::StartDiscovery()
{
    if (IsDiscovering())
        return;
    // Joins a worker that is over but not yet joined, since assigning to a joinable std::thread
    // ends the program. StopWorker also raises m_CancelAsked, so the flag must be lowered after
    // this call, or the new discovery would start out cancelled.
    StopWorker();
    m_Over = false;
    m_CancelAsked = false;
    m_Found->DeleteAllItems();
    // The map holds row numbers of the list just emptied, so the two are cleared together.
    m_Rows.clear();
    m_Gauge->SetValue(0);
    m_Start->Disable();
    m_Universe->Disable();
    m_Cancel->SetLabel(_("Cancel"));
    // Escape or Enter there cancels (the list would keep Escape to itself).
    m_Cancel->SetFocus();
    // Read here because the worker must not touch the spin control. The worker gets the number and
    // the log's path as copies.
    const unsigned universe = GetUniverse();
    ShowStatus(wxString::Format(_("Discovering the fixtures of universe %u..."), universe));
    m_Worker = std::thread([this, universe, logPath = m_LogPath] {
        Progress progress(this);
        const qvRigDiscoveryResult result = qvDiscoverRig(universe, &progress, m_CancelAsked);
        qvRig rig;
        std::string error;
        // What a cancelled discovery found is written too: every fixture
        // it found is known, with the answers it had.
        const bool written = result.DiscoveryFinished && !logPath.empty() &&
                             qvMergeDiscoveryIntoRigFile(logPath, result.Fixtures, universe, NowMs(), RigLockWaitMs,
                                                         rig, error);
        // The worker's last step, with everything copied into the call, as its locals are gone by
        // the time Finish runs.
        CallAfter([this, result, written, rig, error] { Finish(result, written, rig, error); });
    });
}

// Blocks the calling thread until the worker has ended and does nothing more when there is none.
// The worker only posts to the window and does not wait for it, so joining from the window's
// thread cannot lock the two together.
void qvDiscoverDialog::StopWorker()
{
    m_CancelAsked = true;
    if (m_Worker.joinable())
        m_Worker.join();
}

void qvDiscoverDialog::ShowFound(const std::vector<qvRdmUid>& uids)
{
    // One step for each question to each fixture; the lower bound of 1 keeps the range valid when
    // no fixture was found. Rows are added at the end, so the numbers kept in m_Rows stay right.
    m_Gauge->SetRange(std::max<int>(1, static_cast<int>(uids.size() * qvRIG_QUESTION_COUNT)));
    for (const qvRdmUid& uid : uids)
        m_Rows[uid] = m_Found->InsertItem(m_Found->GetItemCount(), wxString::FromUTF8(uid.ToString()));
    ShowStatus(uids.size() == 1 ? wxString(_("1 fixture found, asking what it is..."))
                                : wxString::Format(_("%zu fixtures found, asking what they are..."), uids.size()));
}

void qvDiscoverDialog::ShowAnswer(const qvRdmAnswers& fixture, size_t answered, size_t asked)
{
    const auto row = m_Rows.find(fixture.Uid);
    if (row != m_Rows.end()) {
        // The cell is left alone until the device info has come. Start address 101 with a
        // footprint of 16 shows as "101 (16 ch)", and address 0 as "none".
        if (fixture.DeviceInfo)
            m_Found->SetItem(row->second, DmxColumn,
                             fixture.DeviceInfo->StartAddress
                                 ? wxString::Format(_("%u (%u ch)"), fixture.DeviceInfo->StartAddress,
                                                    fixture.DeviceInfo->Footprint)
                                 : wxString(_("none")));
        m_Found->SetItem(row->second, ModelColumn, Text(fixture.Model));
        m_Found->SetItem(row->second, LabelColumn, Text(fixture.DeviceLabel));
        m_Found->SetItem(row->second, MakerColumn, Text(fixture.Manufacturer));
        m_Found->SetItem(row->second, SoftwareColumn, Text(fixture.Software));
    }
    // The range is set before the value, which has to lie within it. The worker's own count of
    // questions replaces the estimate made in ShowFound.
    m_Gauge->SetRange(std::max<int>(1, static_cast<int>(asked)));
    m_Gauge->SetValue(static_cast<int>(answered));
}

void qvDiscoverDialog::Finish(const qvRigDiscoveryResult& result, bool written, const qvRig& rig,
                              const std::string& error)
{
    // This call was the last thing the worker posted, so the join is short; StopWorker may already
    // have done it.
    if (m_Worker.joinable())
        m_Worker.join();
    m_Over = true;
    m_Start->Enable();
    m_Universe->Enable();
    m_Cancel->SetLabel(_("Close"));
    m_Cancel->SetFocus();
    using Outcome = qvRigDiscoveryResult::Outcome;
    const size_t found = result.Fixtures.size();
    wxString status;
    // The order of the tests matters: a failure's own message comes first, then a cancel before
    // the fixtures were known, then an unwritten file. Only after these may the texts speak of a
    // rig file that holds the result.
    if (result.Result != Outcome::Done && result.Result != Outcome::Cancelled)
        status = wxString::FromUTF8(result.Message);
    else if (!result.DiscoveryFinished)
        status = _("Cancelled before discovery was over: the rig file is as it was.");
    else if (!written)
        status = wxString::Format(_("Found %zu fixtures, but the rig file was not written: %s"), found,
                                  wxString::FromUTF8(error));
    else if (found == 0)
        status = wxString::Format(_("No fixture answered on universe %u. Fixtures found before stay in the rig, "
                                    "marked \"not seen since\"."),
                                  GetUniverse());
    else
        status = wxString::Format(result.Result == Outcome::Cancelled
                                      ? _("Cancelled: %zu fixtures found, with the answers given so far, are in %s.")
                                      : _("%zu fixtures found and kept in %s."),
                                  found, wxString::FromUTF8(qvRIG_FILE_NAME));
    // Fills the gauge after a completed run even if fewer answers were counted; after a cancel or
    // a failure it stays where it stopped.
    if (result.Result == Outcome::Done)
        m_Gauge->SetValue(m_Gauge->GetRange());
    ShowStatus(status);
    // Depends on the file having been written, not on the outcome, so a cancelled discovery that
    // was kept also reaches the owner. The callback may be empty.
    if (written && m_RigWritten)
        m_RigWritten(rig);
}

void qvDiscoverDialog::ShowStatus(const wxString& text)
{
    m_Status->SetLabel(text);
    // Wrap puts line breaks into the label as it stands, so the text must be set first.
    // GetStatusText returns the label with those breaks. The layout then makes room for the new
    // height.
    m_Status->Wrap(m_Found->GetSize().GetWidth());
    Layout();
}

void qvDiscoverDialog::OnCancel(wxCommandEvent&)
{
    if (IsDiscovering()) {
        // Only raises the flag, without joining, so the window stays responsive while the worker
        // winds down. Finish then turns the button back to Close, and the next press ends the
        // dialog.
        m_CancelAsked = true;
        ShowStatus(_("Cancelling..."));
        return;
    }
    EndModal(wxID_CANCEL);
}

void qvDiscoverDialog::OnCloseWindow(wxCloseEvent&)
{
    // Unlike Cancel, closing the window does not leave a running discovery to end by itself: it
    // waits here for the worker, then ends the dialog in the same step.
    StopWorker();
    EndModal(wxID_CANCEL);
}
