/*
 * Keeps a table of fixtures, and the qvFixture objects a list shows, in step with a pool of notes.
 * OnPoolChanged can take an added note in at once, while a removed one only marks its UID in
 * m_Dirty and wider changes set m_RebuildDue, for Settle to work off later. m_Objects runs
 * parallel to the table's rows, so code that adds, drops or reorders rows must do the same there.
 * m_RigOnly holds the objects of rig fixtures without a row, and ApplyRig sorts out which those
 * are.
 */
#include "log/qvFixtures.h"

#include <wx/app.h>

#include "Library/Object/bxEvents.h"
#include "log/qvEntry.h"
#include "log/qvFixture.h"

namespace {

qvFixtureTable::Note NoteOf(const qvEntry& entry)
{
    // These are views, handed straight to Add, which copies what the row keeps.
    return {entry.Timestamp().GetUtf8(), entry.UID().GetUtf8(), entry.FixtureID().GetUtf8(), entry.Show().GetUtf8(),
            entry.Message().GetUtf8()};
}

} // namespace

qvFixtures::qvFixtures(bxPool& notes) : m_Notes(notes)
{
    // Bound before the pool has this object to notify; Rebuild then takes in the notes already
    // there. The pool must outlive this object, whose destructor still calls it.
    Bind(bxEVT_POOL_CHANGED, &qvFixtures::OnPoolChanged, this);
    m_Notes.AddReference(this);
    Rebuild();
}

qvFixtures::~qvFixtures()
{
    m_Notes.RemoveReference(this);
    m_Pool.Clear(false, true, false);
}

void qvFixtures::OnPoolChanged(wxCommandEvent& event)
{
    const auto* note = dynamic_cast<const qvEntry*>(static_cast<bxObjectWithProperties*>(event.GetClientData()));
    switch (event.GetInt()) {
    case bxPOOL_BEGIN_UPDATE:
        ++m_BatchDepth;
        return;
    case bxPOOL_END_UPDATE:
        // Batches nest: with two begun, only the second end settles. The test for > 0 ignores an
        // end without a begin.
        if (m_BatchDepth > 0 && --m_BatchDepth == 0)
            Settle();
        return;
    case bxPOOL_OBJECT_ADDED:
        if (note && !m_RebuildDue && m_BatchDepth == 0) {
            TakeNote(*note);
            Changed();
            return;
        }
        break;
    case bxPOOL_OBJECT_REMOVED:
        if (note) {
            // A row holds merged values, so a note cannot be subtracted from it; its UID is marked
            // for a recount instead. The text is copied because settling may come after the note
            // is gone.
            m_Dirty.insert(std::string(note->UID().GetUtf8()));
            break;
        }
        m_RebuildDue = true;
        break;
    default:
        m_RebuildDue = true;
        break;
    }
    if (m_BatchDepth == 0)
        SettleSoon();
}

void qvFixtures::TakeNote(const qvEntry& note)
{
    const size_t row = m_Table.Add(NoteOf(note));
    ShowRow(row);
    // A rig fixture's first note: its note row takes the rig-only one's place.
    if (!m_RigOnly.empty()) {
        const auto rigOnly = m_RigOnly.find(m_Table.Rows()[row].Uid);
        if (rigOnly != m_RigOnly.end()) {
            m_Pool.Remove(rigOnly->second, true, true, true);
            m_RigOnly.erase(rigOnly);
        }
    }
}

const qvRigFixture* qvFixtures::RigFixtureOf(const std::string& uid) const
{
    // Null stands both for no rig and for a fixture the rig lacks. Otherwise the pointer leads
    // into *m_Rig and lasts no longer than its entry.
    if (!m_Rig)
        return nullptr;
    const auto found = m_Rig->find(uid);
    return found == m_Rig->end() ? nullptr : &found->second;
}

void qvFixtures::SetRig(const qvRig* rig)
{
    m_Rig = rig;
    ApplyRig();
    Changed();
}

// Every object takes its fixture's rig data; the rig's fixtures without a
// row of notes get (or keep) an object of their own, the others lose it.
void qvFixtures::ApplyRig()
{
    for (qvFixture* fixture : m_Objects)
        if (fixture->SetRigFrom(RigFixtureOf(std::string(fixture->UID().GetUtf8()))))
            fixture->NotifyReferences(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
    // Objects still wanted move from m_RigOnly to kept, so what stays behind has left the rig or
    // gained a row. With A in the table, a rig of A and B, and objects for B and C, B is kept and
    // C removed; without a rig both go.
    std::map<std::string, qvFixture*> kept;
    if (m_Rig) {
        for (const auto& [uid, rigFixture] : *m_Rig) {
            if (m_Table.Find(uid) >= 0)
                continue;
            const auto existing = m_RigOnly.find(uid);
            qvFixture* fixture = existing != m_RigOnly.end() ? existing->second : nullptr;
            if (fixture) {
                m_RigOnly.erase(existing);
                if (fixture->SetRigFrom(&rigFixture))
                    fixture->NotifyReferences(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
            } else {
                fixture = new qvFixture();
                qvFixtureRow row;
                row.Uid = uid;
                fixture->SetFrom(row);
                fixture->SetRigFrom(&rigFixture);
                m_Pool.Add(fixture, true, true);
            }
            kept.emplace(uid, fixture);
        }
    }
    for (auto& [uid, gone] : m_RigOnly)
        m_Pool.Remove(gone, true, true, true);
    m_RigOnly = std::move(kept);
}

// The row's object takes its values; a new row gets a new object in the
// pool (the list follows both).
void qvFixtures::ShowRow(size_t row)
{
    // Add appends at most one row, so a new row's index equals m_Objects.size() and push_back
    // keeps the two parallel. The values are set before the object enters the pool, so the list
    // does not meet a blank one.
    if (row >= m_Objects.size()) {
        auto* fixture = new qvFixture();
        fixture->SetFrom(m_Table.Rows()[row]);
        fixture->SetRigFrom(RigFixtureOf(m_Table.Rows()[row].Uid));
        m_Objects.push_back(fixture);
        m_Pool.Add(fixture, true, true);
        return;
    }
    if (m_Objects[row]->SetFrom(m_Table.Rows()[row]))
        m_Objects[row]->NotifyReferences(bxEVT_PROPERTY_CHANGED, nullptr, -1, wxString());
}

// While the window runs, the rest waits for the current changes to end.
void qvFixtures::SettleSoon()
{
    // Without an application object there is no event loop to run a CallAfter, so the work is done
    // at once.
    if (!wxAppConsole::GetInstance()) {
        Settle();
        return;
    }
    if (m_SettleAsked)
        return;
    // Ten removals in a row ask for one Settle. The flag falls before Settle runs, so changes made
    // during it can ask again.
    m_SettleAsked = true;
    CallAfter([this] {
        m_SettleAsked = false;
        Settle();
    });
}

void qvFixtures::Settle()
{
    // A rebuild reads the whole pool and clears m_Dirty, which makes a recount needless.
    if (m_RebuildDue) {
        Rebuild();
        return;
    }
    if (!m_Dirty.empty()) {
        RecountDirty();
        Changed();
    }
}

// The fixtures whose notes were removed, counted again in one pass; a
// fixture left without notes leaves the table and the list.
void qvFixtures::RecountDirty()
{
    std::set<std::string> dirty;
    // Swapped out first, so a UID marked during the recount waits for the next one.
    dirty.swap(m_Dirty);
    std::vector<size_t> rows;
    // The rows are emptied before the pass over the notes and keep their places until
    // DropFixturesWithoutNotes, so the indexes gathered here still hold for ShowRow.
    for (const std::string& uid : dirty)
        if (const long row = m_Table.Reset(uid); row >= 0)
            rows.push_back(static_cast<size_t>(row));
    for (const bxObjectWithProperties* object : m_Notes.GetObjects()) {
        const auto& note = static_cast<const qvEntry&>(*object);
        const std::string_view uid = note.UID().GetUtf8();
        if (dirty.count(std::string(uid)))
            m_Table.Add(NoteOf(note));
    }
    for (size_t row : rows)
        ShowRow(row);
    DropFixturesWithoutNotes();
}

void qvFixtures::DropFixturesWithoutNotes()
{
    const std::vector<size_t> dropped = m_Table.DropEmptyRows();
    if (dropped.empty())
        return;
    std::vector<bxObjectWithProperties*> gone;
    std::vector<qvFixture*> kept;
    kept.reserve(m_Objects.size() - dropped.size());
    // Both sequences ascend, so one walk splits the objects: with row 1 of A, B, C dropped, B goes
    // and A, C stay, matching the table's new numbering.
    auto next = dropped.begin();
    for (size_t row = 0; row < m_Objects.size(); ++row) {
        if (next != dropped.end() && *next == row) {
            gone.push_back(m_Objects[row]);
            ++next;
        } else {
            kept.push_back(m_Objects[row]);
        }
    }
    // m_Objects lets go of the objects before the pool removes them. ApplyRig then gives a dropped
    // fixture that the rig still has an object in m_RigOnly.
    m_Objects = std::move(kept);
    m_Pool.RemoveObjects(gone, true);
    ApplyRig();
}

// The objects of fixtures still there are kept (and with them what the
// list has selected); the pool's batch makes the list show them once.
void qvFixtures::Rebuild()
{
    m_RebuildDue = false;
    m_Dirty.clear();
    // Fixtures found again are taken out of byUid, so those left in it at the end have no notes
    // any more and are removed.
    std::unordered_map<std::string, qvFixture*> byUid;
    for (qvFixture* fixture : m_Objects)
        byUid.emplace(std::string(fixture->UID().GetUtf8()), fixture);
    m_Table.Clear();
    for (const bxObjectWithProperties* object : m_Notes.GetObjects())
        if (const auto* note = dynamic_cast<const qvEntry*>(object))
            m_Table.Add(NoteOf(*note));
    m_Pool.BeginUpdate();
    std::vector<qvFixture*> objects;
    objects.reserve(m_Table.Rows().size());
    for (const qvFixtureRow& row : m_Table.Rows()) {
        qvFixture* fixture = nullptr;
        if (auto kept = byUid.find(row.Uid); kept != byUid.end()) {
            fixture = kept->second;
            byUid.erase(kept);
        } else {
            fixture = new qvFixture();
            m_Pool.Add(fixture, false, true);
        }
        fixture->SetFrom(row);
        fixture->SetRigFrom(RigFixtureOf(row.Uid));
        objects.push_back(fixture);
    }
    for (auto& [uid, gone] : byUid)
        m_Pool.Remove(gone, true, true, true);
    // Must come before ApplyRig, which walks m_Objects: until here it still lists the objects just
    // removed.
    m_Objects = std::move(objects);
    ApplyRig();
    m_Pool.NotifyRearranged();
    m_Pool.EndUpdate();
    Changed();
}

void qvFixtures::Changed()
{
    // The constructor's Rebuild gets here before a handler can be set, and calling an empty
    // std::function would throw.
    if (m_Changed)
        m_Changed();
}
