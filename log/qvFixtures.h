#ifndef QV_FIXTURES_H
#define QV_FIXTURES_H

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <wx/event.h>

#include "Library/Collections/bxPool.h"
#include "log/qvFixtureTable.h"
#include "rig/qvRig.h"

class qvEntry;
class qvFixture;

// The fixtures of a pool of notes, kept up to date as the pool changes: a
// table with a row per UID, and a qvFixture object per row in a pool of its
// own, which a list shows. A note arriving updates its fixture's row; a
// removal counts the fixtures concerned again; anything else (a new log, an
// import, another copy's rewrite) takes all notes in again, once the pool's
// batch of changes is over. With a rig, each fixture shows what discovery
// found of it, and the rig's fixtures without notes are objects too (after
// the table's rows, with no notes).
class qvFixtures : public wxEvtHandler
{
public:
    explicit qvFixtures(bxPool& notes);
    ~qvFixtures() override;

    bxPool& GetPool() { return m_Pool; }
    const qvFixtureTable& GetTable() const { return m_Table; }
    size_t GetCount() const { return m_Table.Rows().size(); }
    size_t GetOpenCount() const { return m_Table.OpenCount(); }
    // Told after the rows changed.
    void SetChangeHandler(std::function<void()> changed) { m_Changed = std::move(changed); }
    // Takes every note in again.
    void Rebuild();
    // Does what changes of the notes left to do (the window's event loop
    // does it by itself).
    void Settle();
    // The rig to show (null: none); it must live while it is shown and be
    // given again after it changed.
    void SetRig(const qvRig* rig);
    size_t GetRigOnlyCount() const { return m_RigOnly.size(); }

private:
    void ApplyRig();
    const qvRigFixture* RigFixtureOf(const std::string& uid) const;
    void OnPoolChanged(wxCommandEvent& event);
    void TakeNote(const qvEntry& note);
    void ShowRow(size_t row);
    void RecountDirty();
    void DropFixturesWithoutNotes();
    void SettleSoon();
    void Changed();

    bxPool& m_Notes;
    bxPool m_Pool;
    qvFixtureTable m_Table;
    std::vector<qvFixture*> m_Objects; // by table row
    int m_BatchDepth = 0;
    bool m_RebuildDue = false;
    bool m_SettleAsked = false;
    std::set<std::string> m_Dirty;
    std::function<void()> m_Changed;
    const qvRig* m_Rig = nullptr;
    std::map<std::string, qvFixture*> m_RigOnly; // rig fixtures without notes, by UID
};

#endif
