#ifndef QV_ENTRY_WIZARD_H
#define QV_ENTRY_WIZARD_H

#include <functional>

#include "Library/Object/bxWindowIds.h"
#include "Library/Controls/bxWizard.h"
#include <wx/timer.h>
#include <wx/weakref.h>

#include "log/qvFixtureHistory.h"

class qvEntry;

// The UID page: a scanner types a label text holding "UID: " and the UID;
// as soon as the 13 characters after "UID: " have arrived, exactly those
// stay in the field and in the entry, and the rest of the scanned line up to
// its Enter is not taken.
class qvWizardPageTextCtrl : public bxWizardPageTextCtrl
{
public:
    qvWizardPageTextCtrl(bxWizard* wizard, int nextKey, bxWizardPage* previous, const wxString& caption,
                         const wxString& initialText, bxStringProperty* property, const wxString& hint);

    void OnText(wxCommandEvent& event) override;
    // Leaving the page with a UID in another notation stores the program's form.
    void StoreUidInOwnForm();
    // Keys closer together than this belong to one scanned line.
    static constexpr long ScannerKeyGapMs = 300;

private:
    void OnChar(wxKeyEvent& event);
    void ShowWhetherUid();

    bool m_SkippingScanRest = false;
    long m_LastKeyTime = 0;
};

// Asks for a note's UID (typed or scanned) and message, writing straight
// into the entry it was given. Once the UID is known the message page tells
// what the log holds about that fixture.
class qvEntryWizard : public bxWizard
{
public:
    enum { UID_PAGE = 6000, MESSAGE_PAGE = 6001, END = 6002 };
    // The user field on the message page.
    static constexpr int UserId = bxWindowIds::ManualEntryUser;
    // The "Mark fixed" box on the message page.
    static constexpr int MarkFixedId = bxWindowIds::ManualEntryFixed;
    // The log's notes about the fixture with the given UID (program's form).
    using FixtureLookup = std::function<qvFixtureHistory(const wxString& uid)>;

    // picture: the program's, shown beside the pages.
    qvEntryWizard(wxWindow* parent, qvEntry* entry, FixtureLookup lookup = FixtureLookup(),
                  const wxBitmap& picture = wxNullBitmap);
    bxWizardPage* CreatePage(int key, bxWizardPage* previous) override;

    // What the central store says of the fixture of uid ("12 across 3
    // shows"), asked aside; empty without a store. The message page shows
    // it once known.
    using AcrossShows = std::function<wxString(const wxString& uid)>;
    void SetAcrossShows(AcrossShows acrossShows) { m_AcrossShows = std::move(acrossShows); }

    // What the rig says of the fixture of uid (model, device label, DMX
    // address), shown on the message page; empty when it does not know it.
    using RigLookup = std::function<wxString(const wxString& uid)>;
    void SetRigLookup(RigLookup rigLookup) { m_RigLookup = std::move(rigLookup); }

    // Whether the note closes its fixture's fault ("Mark fixed" ticked).
    bool MarksFixed() const { return m_MarkFixed; }

    // What the message page says about the fixture of uid.
    static wxString DescribeFixture(const wxString& uid, const qvFixtureHistory& history);

private:
    void OnPageChanging(wxWizardEvent& event);
    void AddUserField(bxWizardPageTextCtrl& page);
    void AddMarkFixedBox(bxWizardPageTextCtrl& page);
    wxString FixtureInformation();
    // The page's information with what the central store said, once said.
    void FollowAcrossShows(bxWizardPageTextCtrl& page);

    qvEntry* m_Entry;
    bool m_MarkFixed = false;
    FixtureLookup m_Lookup;
    // The UID last looked up and what was said about it: the message page is
    // rebuilt on every keystroke of the UID page.
    wxString m_DescribedUid;
    wxString m_Description;
    AcrossShows m_AcrossShows;
    RigLookup m_RigLookup;
    wxTimer m_AcrossShowsTimer;
    wxWeakRef<bxWizardPageTextCtrl> m_MessagePage;
    static constexpr int AcrossShowsLookMs = 300;
};

#endif
