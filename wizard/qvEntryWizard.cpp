/*
 * Runs the two-page dialog that fills a note's entry: a UID page, then a message page with the
 * fixture's known history. Text events write each change straight into the entry, so a rebuilt
 * page starts from what was already typed. The UID page cuts a scanned label down to its UID and
 * swallows the keys that follow. Going forward rewrites the UID in the log's form, the same form
 * in which the lookups receive it. A timer adds the central store's answer to whichever message
 * page exists at that moment.
 */
#include "wizard/qvEntryWizard.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "log/qvEntry.h"
#include "net/qvRdmUid.h"

namespace {

const wxString ScanMarker = "UID: ";
// Four digits, the dash and eight digits: 4 + 1 + 8 = 13.
constexpr size_t UidLength = 13; // as in 1234-56789ABC
constexpr size_t LatestMessageShown = 160;

// The log's form of a UID typed or scanned in one of the usual notations;
// empty when the text is no UID.
wxString UidInLogForm(const wxString& text)
{
    const auto uid = qvRdmUid::Parse(text.utf8_string());
    return uid ? wxString::FromUTF8(uid->ToString()) : wxString();
}

} // namespace

qvWizardPageTextCtrl::qvWizardPageTextCtrl(bxWizard* wizard, int nextKey, bxWizardPage* previous,
                                           const wxString& caption, const wxString& initialText,
                                           bxStringProperty* property, const wxString& hint)
    : bxWizardPageTextCtrl(wizard, nextKey, previous, caption, initialText, property, hint)
{
    // Bound on the text control itself, because key events do not propagate to the parent window
    // as command events do.
    GetTextCtrl()->Bind(wxEVT_CHAR, &qvWizardPageTextCtrl::OnChar, this);
}

// Swallows a key by returning without Skip(). The gap runs from the previous key, swallowed ones
// included, so a label rest of any length is dropped while its keys keep coming quickly: after a
// key at 1000 ms, one at 1015 is dropped, but one at 1500 is taken and ends the skipping. Enter is
// let through at any speed and ends it too. A negative gap, from a timestamp that went backwards,
// counts as a new key.
void qvWizardPageTextCtrl::OnChar(wxKeyEvent& event)
{
    const long gap = event.GetTimestamp() - m_LastKeyTime;
    m_LastKeyTime = event.GetTimestamp();
    const bool enter = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
    if (m_SkippingScanRest && !enter && gap >= 0 && gap < ScannerKeyGapMs)
        return; // the rest of a scanned label line
    m_SkippingScanRest = false;
    event.Skip();
}

// Handles typing and scans alike, since a scanner's keys arrive as ordinary text changes. With
// "UID: 7A70-FFFFFF00" the marker is at 0 and the rest starts at 5; up to its twelfth character
// nothing is cut, and the thirteenth triggers the replacement. Text before the marker is dropped
// as well.
void qvWizardPageTextCtrl::OnText(wxCommandEvent& event)
{
    if (event.GetId() != TextId) {
        event.Skip();
        return;
    }
    const wxString text = GetTextCtrl()->GetValue();
    const int marker = text.Find(ScanMarker);
    if (marker != wxNOT_FOUND) {
        const wxString rest = text.Mid(static_cast<size_t>(marker) + ScanMarker.length());
        if (rest.length() >= UidLength) {
            const wxString uid = rest.Left(UidLength);
            // The nested event cannot recurse further, as the bare UID no longer holds the marker.
            GetTextCtrl()->SetValue(uid); // raises the next text event, handled here too
            GetTextCtrl()->SetInsertionPointEnd();
            // The toolkit may still move the caret for the key being handled.
            CallAfter([this] { GetTextCtrl()->SetInsertionPointEnd(); });
            m_SkippingScanRest = true;
            UpdateNext();
            GetProperty()->SetText(uid);
        }
    }
    GetProperty()->SetText(GetTextCtrl()->GetValue());
    ShowWhetherUid();
    UpdateNext();
}

// Stays quiet while the marker is in the field, because the UID behind it is still arriving.
void qvWizardPageTextCtrl::ShowWhetherUid()
{
    const wxString text = GetTextCtrl()->GetValue();
    if (text.empty() || text.Contains(ScanMarker) || !UidInLogForm(text).empty()) {
        ShowProblem(wxEmptyString);
        return;
    }
    ShowProblem(_("This is not an RDM UID (such as 7A70-FFFFFF00); it will be stored as typed."));
}

// SetValue raises a text event, and through OnText the new form reaches the entry. Text that is no
// UID stays as typed.
void qvWizardPageTextCtrl::StoreUidInOwnForm()
{
    const wxString own = UidInLogForm(GetTextCtrl()->GetValue());
    if (!own.empty() && own != GetTextCtrl()->GetValue())
        GetTextCtrl()->SetValue(own);
}

// The entry is not owned; it must be non-null and outlive the pages and the timer that use it. An
// empty lookup is allowed and leaves the message page without fixture information.
qvEntryWizard::qvEntryWizard(wxWindow* parent, qvEntry* entry, FixtureLookup lookup, const wxBitmap& picture)
    : bxWizard(parent, _("Create new entry"), picture), m_Entry(entry), m_Lookup(std::move(lookup))
{
    SetPageSize(wxSize(400, -1));
    Bind(wxEVT_WIZARD_BEFORE_PAGE_CHANGED, &qvEntryWizard::OnPageChanging, this);
}

bxWizardPage* qvEntryWizard::CreatePage(int key, bxWizardPage* previous)
{
    switch (key) {
    case UID_PAGE: {
        auto* page = new qvWizardPageTextCtrl(this, MESSAGE_PAGE, previous, _("RDM Device UID"),
                                              m_Entry->UID().GetValueAsString(), &m_Entry->UID(),
                                              _("Fill in the RDM UID or use a QR code scanner"));
        page->SetRequired(_("Fill in the fixture's RDM UID first (or scan its label)."));
        return page;
    }
    case MESSAGE_PAGE: {
        auto* page = new bxWizardPageTextCtrl(this, END, previous, _("Message"),
                                              m_Entry->Message().GetValueAsString(), &m_Entry->Message(),
                                              _("Fill in the message for this entry"));
        page->SetRequired(_("Write the note first."));
        page->ShowInformation(FixtureInformation());
        FollowAcrossShows(*page);
        AddUserField(*page);
        AddMarkFixedBox(*page);
        return page;
    }
    default:
        return nullptr;
    }
}

// On a shared show laptop the account is not who writes: the note's user is
// typed here (Tab from the message), and kept for the next note.
void qvEntryWizard::AddUserField(bxWizardPageTextCtrl& page)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(&page, wxID_ANY, _("User"), wxDefaultPosition, wxDefaultSize, 0, "userLabel"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    auto* user = new wxTextCtrl(&page, UserId, m_Entry->User().GetValueAsString(), wxDefaultPosition,
                                wxSize(180, -1), wxTE_PROCESS_ENTER, wxDefaultValidator, "user");
    row->Add(user, 1);
    // Position 2 needs two items already in the page's sizer; the box below goes in at 3, so this
    // row must be added first.
    page.GetSizer()->Insert(2, row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    user->Bind(wxEVT_TEXT, [this, user](wxCommandEvent&) {
        m_Entry->User().SetText(wxString(user->GetValue()).Trim(true).Trim(false));
    });
    user->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { PressNext(); });
}

// Tab from the user field; Space ticks it, Enter finishes.
void qvEntryWizard::AddMarkFixedBox(bxWizardPageTextCtrl& page)
{
    auto* box = new wxCheckBox(&page, MarkFixedId, _("Mark fixed (the note closes the fixture's fault)"),
                               wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "markFixed");
    // Restores the tick from the wizard's member, since the box itself is lost with each rebuilt
    // page.
    box->SetValue(m_MarkFixed);
    page.GetSizer()->Insert(3, box, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    box->Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) { m_MarkFixed = box->GetValue(); });
}

// The message page is made again on every keystroke of the UID page: the
// timer looks at the page there is now.
void qvEntryWizard::FollowAcrossShows(bxWizardPageTextCtrl& page)
{
    if (!m_AcrossShows)
        return;
    m_MessagePage = &page;
    // A running timer means the handler is already bound; binding again for each rebuilt page
    // would pile up handlers.
    if (m_AcrossShowsTimer.IsRunning())
        return;
    m_AcrossShowsTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // The weak reference turns null when its page is destroyed, so a tick between two pages
        // does nothing.
        bxWizardPageTextCtrl* shown = m_MessagePage.get();
        const wxString uid = UidInLogForm(m_Entry->UID().GetValueAsString());
        if (!shown || uid.empty())
            return;
        // Asked again on each tick, on the GUI thread, so the callback must return promptly, with
        // an empty string until it has an answer.
        const wxString across = m_AcrossShows(uid);
        const wxString information =
            across.empty() ? FixtureInformation() : FixtureInformation() + "\n" + _("Central store: ") + across;
        // The store's text is joined to a fresh copy, never to the cached description, so ticks do
        // not accumulate it; an unchanged text is not shown again.
        if (information != shown->GetInformation())
            shown->ShowInformation(information);
    });
    m_AcrossShowsTimer.Start(AcrossShowsLookMs);
}

wxString qvEntryWizard::FixtureInformation()
{
    const wxString uid = UidInLogForm(m_Entry->UID().GetValueAsString());
    if (uid.empty() || !m_Lookup)
        return wxString();
    // Both lookups run only when the UID changes. Comparing the log's form lets another notation
    // of the same UID reuse the cached text.
    if (uid != m_DescribedUid) {
        m_DescribedUid = uid;
        m_Description = DescribeFixture(uid, m_Lookup(uid));
        const wxString rig = m_RigLookup ? m_RigLookup(uid) : wxString();
        if (!rig.empty())
            m_Description = _("Fixture: ") + rig + "\n" + m_Description;
    }
    return m_Description;
}

wxString qvEntryWizard::DescribeFixture(const wxString& uid, const qvFixtureHistory& history)
{
    if (!history.Latest)
        return wxString::Format(_("No notes about %s in this log yet."), uid);
    const qvEntry& latest = *history.Latest;
    wxString message = latest.Message().GetValueAsString();
    // The pair goes first, or one Windows line break would become two spaces.
    message.Replace("\r\n", " ");
    message.Replace("\n", " ");
    message.Replace("\r", " ");
    // A 200-character message keeps 159 characters plus the ellipsis, 160 in all.
    if (message.length() > LatestMessageShown)
        message = message.Left(LatestMessageShown - 1) + wxString::FromUTF8("\xE2\x80\xA6");
    // Each part brings its own leading comma, so a missing fixture or show leaves no stray
    // separator after the user.
    wxString where;
    if (!latest.FixtureID().GetValueAsString().empty())
        where += wxString::Format(_(", fixture %s"), latest.FixtureID().GetValueAsString());
    if (!latest.Show().GetValueAsString().empty())
        where += wxString::Format(_(", show %s"), latest.Show().GetValueAsString());
    const wxString count = history.Count == 1 ? wxString(_("1 note"))
                                              : wxString::Format(_("%zu notes"), history.Count);
    return wxString::Format(_("%s has %s in this log. Latest, %s %s by %s%s:\n%s"), uid, count,
                            latest.Date().GetValueAsString(), latest.Time().GetValueAsString(),
                            latest.User().GetValueAsString(), where, message);
}

// Runs before the page changes, so the UID is rewritten while its page is still current. Going
// back changes nothing, and on the message page the cast gives null.
void qvEntryWizard::OnPageChanging(wxWizardEvent& event)
{
    event.Skip();
    if (!event.GetDirection())
        return;
    if (auto* uidPage = dynamic_cast<qvWizardPageTextCtrl*>(event.GetPage()))
        uidPage->StoreUidInOwnForm();
}
