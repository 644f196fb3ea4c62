/*
 * Shows the notes of the central store in a window fed by a reader thread. Read owns the store
 * connection and fetches batches beyond the last Id it has seen. It hands them, like its error
 * texts, to the window's thread with CallAfter, so the widgets and m_Notes are touched on that
 * thread alone. TakeNotes turns each batch into property objects in the sorted pool that the list
 * displays, and the grid follows the list's selection. The reader starts once the widgets exist
 * and is joined before they are taken down.
 */
#include "app/qvCentralFrame.h"

#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>

#include "Library/Controls/bxFilterComboCtrl.h"
#include "Library/Controls/bxFilterList.h"
#include "Library/Controls/bxPropertyGrid.h"
#include "Library/Collections/bxFilter.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"
#include "central/qvCentralStore.h"
#include "log/qvNoteLine.h"

namespace {

constexpr unsigned StoredFieldFlags = 0x41; // read-only, a list column

// A note of the central store: the log's eight fields and the show it
// came from.
class qvCentralNote : public bxObjectWithProperties
{
public:
    qvCentralNote()
    {
        const wxString empty;
        m_Generic.Init(this, wxTRANSLATE("Generic"));
        AddProperty(&m_Generic);
        // The order is shared with SetFrom, which fills the fields by position, and with UID(),
        // which takes the third one. A label moved here has to move in both.
        const char* const labels[] = {wxTRANSLATE("Source"), wxTRANSLATE("Timestamp"), wxTRANSLATE("UID"),
                                      wxTRANSLATE("Date"),   wxTRANSLATE("Time"),      wxTRANSLATE("Message"),
                                      wxTRANSLATE("User"),   wxTRANSLATE("Show"),      wxTRANSLATE("Fixture ID")};
        for (size_t i = 0; i < m_Fields.size(); ++i) {
            m_Fields[i].Init(this, labels[i], wxPG_LABEL, StoredFieldFlags, empty);
            AddProperty(&m_Fields[i]);
        }
        SetXmlName("CentralNote");
    }
    void SetFrom(const qvStoredNote& note)
    {
        const std::string* const values[] = {&note.Source,
                                             &note.Fields[qvNOTE_TIMESTAMP],
                                             &note.Fields[qvNOTE_UID],
                                             &note.Fields[qvNOTE_DATE],
                                             &note.Fields[qvNOTE_TIME],
                                             &note.Fields[qvNOTE_MESSAGE],
                                             &note.Fields[qvNOTE_USER],
                                             &note.Fields[qvNOTE_SHOW],
                                             &note.Fields[qvNOTE_FIXTURE]};
        for (size_t i = 0; i < m_Fields.size(); ++i)
            m_Fields[i].SetTextUtf8(*values[i]);
    }
    const bxStringProperty& UID() const { return m_Fields[2]; }

private:
    bxCategoryProperty m_Generic;
    std::array<bxStringProperty, 9> m_Fields;
};

} // namespace

qvCentralFrame::qvCentralFrame(wxWindow* parent, const std::string& target)
    : wxFrame(parent, wxID_ANY, _("Central Store"), wxDefaultPosition, wxSize(1200, 700)), m_Target(target)
{
    m_Notes.AddSortKey("GenericTimestamp");
    auto* splitter = new wxSplitterWindow(this, wxID_ANY);
    m_List = new bxFilterList(splitter, wxID_ANY, &m_Notes, _("Central Store"), wxEmptyString);
    const qvCentralNote columns;
    m_List->SetColumns(columns);
    m_Grid = new bxPropertyGrid(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER,
                                "centralGrid");
    m_Grid->FollowSelectionOf(m_List->GetList());
    splitter->SplitVertically(m_List, m_Grid, 850);
    CreateStatusBar();
    Say(wxString::Format(_("Reading the central store (%s)..."), wxString::FromUTF8(qvCentralStore::Describe(target))));
    // A double-click shows that fixture's notes from every show.
    m_List->GetList()->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        event.Skip();
        if (auto* note = dynamic_cast<qvCentralNote*>(m_List->GetList()->GetObject(event.GetIndex())))
            ShowNotesOfFixture(note->UID().GetValueAsString());
    });
    m_Reader = std::thread([this] { Read(); });
}

qvCentralFrame::~qvCentralFrame()
{
    // The flag has to be set before the join, or Read would loop on and the join would not return.
    // The reader sees it between its short sleeps or once its current store call ends.
    m_Stopping = true;
    if (m_Reader.joinable())
        m_Reader.join();
    m_Grid->FollowSelectionOf(nullptr);
    // The list was built over m_Notes, and members are destroyed before wxFrame deletes its child
    // windows. Left to the frame, the list would outlive its pool, so it goes first, after the
    // grid has let go of it.
    m_List->Destroy();
    m_Notes.Clear(false, true, true);
}

void qvCentralFrame::ShowNotesOfFixture(const wxString& uid)
{
    m_List->GetFilterCombo()->ChooseFromHistory(bxFilter::ExactTerm(_("UID"), uid));
}

void qvCentralFrame::Say(const wxString& text)
{
    SetStatusText(text);
}

// On the reader's thread: everything there is, then what arrives.
void qvCentralFrame::Read()
{
    qvCentralStore store;
    // Kept across reconnects, so a lost connection resumes after the last batch instead of reading
    // everything again.
    long long last = 0;
    bool listening = false;
    while (!m_Stopping) {
        if (!store.IsOpen()) {
            // A new connection has to ask for notices itself, since LISTEN holds only for the
            // session that issued it.
            listening = false;
            if (!store.Open(m_Target, "qavlon-window")) {
                const wxString why = wxString::FromUTF8(store.GetError());
                CallAfter([this, why] { Say(why); });
                // Waits 20 x 100 ms, two seconds in all, before the next try; the short slices let
                // a closing window stop the thread quickly.
                for (int i = 0; i < 20 && !m_Stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
        }
        // Listening first: nothing committed after the look goes unheard.
        if (!listening)
            listening = store.Listen();
        std::vector<qvStoredNote> notes;
        if (!store.FetchSince(last, ReadAtMost, notes)) {
            store.Close();
            continue;
        }
        if (!notes.empty()) {
            // Read before the move below empties the vector. The loop then fetches again without
            // waiting: with 120000 notes stored, the batches are 50000, 50000 and 20000, and only
            // the empty look after them waits for a notice.
            last = notes.back().Id;
            CallAfter([this, notes = std::move(notes)] { TakeNotes(notes); });
            continue;
        }
        store.WaitForNotice(WaitForNoticeMs);
    }
}

void qvCentralFrame::TakeNotes(const std::vector<qvStoredNote>& notes)
{
    m_Notes.BeginUpdate();
    for (const qvStoredNote& stored : notes) {
        // Skipped here and not in Read, so that a removed note's Id still moves the reader
        // forward.
        if (stored.Removed)
            continue;
        auto* note = new qvCentralNote();
        note->SetFrom(stored);
        m_Notes.InsertSorted(note, true, true);
    }
    m_Notes.EndUpdate();
    // The count is that of the whole pool, not of this batch.
    Say(wxString::Format(_("%zu notes of every show in the central store (%s), read-only"), m_Notes.GetCount(),
                         wxString::FromUTF8(qvCentralStore::Describe(m_Target))));
}
