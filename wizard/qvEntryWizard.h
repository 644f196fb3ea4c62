#ifndef QV_ENTRY_WIZARD_H
#define QV_ENTRY_WIZARD_H

#include "Library/Controls/bxWizard.h"

class qvEntry;

// The UID page: a scanner types a label text holding "UID: " and the UID;
// as soon as the 13 characters after "UID: " have arrived, exactly those
// stay in the field and in the entry.
class qvWizardPageTextCtrl : public bxWizardPageTextCtrl
{
public:
    using bxWizardPageTextCtrl::bxWizardPageTextCtrl;
    void OnText(wxCommandEvent& event) override;
    // Leaving the page with a UID in another notation stores the program's form.
    void StoreUidInOwnForm();
};

// Asks for a note's UID (typed or scanned) and message, writing straight
// into the entry it was given.
class qvEntryWizard : public bxWizard
{
public:
    enum { UID_PAGE = 6000, MESSAGE_PAGE = 6001, END = 6002 };

    qvEntryWizard(wxWindow* parent, qvEntry* entry);
    bxWizardPage* CreatePage(int key, bxWizardPage* previous) override;

private:
    void OnPageChanging(wxWizardEvent& event);

    qvEntry* m_Entry;
};

#endif
