#ifndef QV_CENTRAL_FRAME_H
#define QV_CENTRAL_FRAME_H

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <wx/frame.h>

#include "Library/Collections/bxPool.h"

class bxFilterList;
class bxPropertyGrid;
struct qvStoredNote;

// Every show's notes in the central store, read-only: the usual filtered
// list and property grid, following new notes as shows send them
// (LISTEN/NOTIFY). The store is read on a thread of its own; the window
// only takes what it has read, in batches, and a store out of reach is a
// line in the status bar.
class qvCentralFrame : public wxFrame
{
public:
    qvCentralFrame(wxWindow* parent, const std::string& target);
    ~qvCentralFrame() override;

    bxFilterList* GetList() const { return m_List; }
    size_t GetNoteCount() const { return m_Notes.GetCount(); }
    // Filters the list down to one fixture's notes from every show.
    void ShowNotesOfFixture(const wxString& uid);

    // Notes read at most per look, and how long a look waits for a notice.
    static constexpr size_t ReadAtMost = 50000;
    static constexpr int WaitForNoticeMs = 500;

private:
    void Read();
    void TakeNotes(const std::vector<qvStoredNote>& notes);
    void Say(const wxString& text);

    std::string m_Target;
    bxSortedPool m_Notes;
    bxFilterList* m_List = nullptr;
    bxPropertyGrid* m_Grid = nullptr;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Reader;
};

#endif
