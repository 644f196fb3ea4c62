#include "wizard/qvEntryWizard.h"

#include <wx/textctrl.h>

#include "app/qvArt.h"
#include "log/qvEntry.h"
#include "wizard/qvRdmUid.h"

namespace {

const wxString ScanMarker = "UID: ";
constexpr size_t UidLength = 13; // as in 1234-56789ABC

} // namespace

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
            GetTextCtrl()->SetValue(uid); // raises the next text event, handled here too
            UpdateNext();
            GetProperty()->SetText(uid);
        }
    }
    GetProperty()->SetText(GetTextCtrl()->GetValue());
    UpdateNext();
}

void qvWizardPageTextCtrl::StoreUidInOwnForm()
{
    const wxString own = qvNormalizeRdmUid(GetTextCtrl()->GetValue());
    if (!own.empty() && own != GetTextCtrl()->GetValue())
        GetTextCtrl()->SetValue(own);
}

qvEntryWizard::qvEntryWizard(wxWindow* parent, qvEntry* entry)
    : bxWizard(parent, _("Create new entry"), qvProgramPicture()), m_Entry(entry)
{
    SetPageSize(wxSize(400, -1));
    Bind(wxEVT_WIZARD_BEFORE_PAGE_CHANGED, &qvEntryWizard::OnPageChanging, this);
}

bxWizardPage* qvEntryWizard::CreatePage(int key, bxWizardPage* previous)
{
    switch (key) {
    case UID_PAGE:
        return new qvWizardPageTextCtrl(this, MESSAGE_PAGE, previous, _("RDM Device UID"),
                                        m_Entry->UID().GetValueAsString(), &m_Entry->UID(),
                                        _("Fill in the RDM UID or use a QR code scanner"));
    case MESSAGE_PAGE:
        return new bxWizardPageTextCtrl(this, END, previous, _("Message"), m_Entry->Message().GetValueAsString(),
                                        &m_Entry->Message(), _("Fill in the message for this entry"));
    default:
        return nullptr;
    }
}

void qvEntryWizard::OnPageChanging(wxWizardEvent& event)
{
    event.Skip();
    if (!event.GetDirection())
        return;
    if (auto* uidPage = dynamic_cast<qvWizardPageTextCtrl*>(event.GetPage()))
        uidPage->StoreUidInOwnForm();
}
