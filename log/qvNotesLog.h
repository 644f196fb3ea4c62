#ifndef QV_NOTES_LOG_H
#define QV_NOTES_LOG_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "log/qvLogFile.h"
#include "log/qvNoteReceiver.h"

class bxSortedPool;
class qvEntry;
class qvUdpSocket;

// The log's life in the window program, without the window: the pool's
// file (qvLogFile), the zelNET receiver that writes network notes on a
// thread of its own, taking in what reached the file (in slices, a few
// times a second at most), and what a removal from the pool means for the
// file (the removed notes kept beside the log, one rewrite for a batch of
// removals, tried again while the lock is held). The window wires its
// menus, list and status bar to it.
class qvNotesLog : public wxEvtHandler
{
public:
    explicit qvNotesLog(bxSortedPool& pool);
    ~qvNotesLog() override;

    qvLogFile& File() { return m_File; }
    const qvLogFile& File() const { return m_File; }
    const wxString& GetPath() const { return m_File.GetPath(); }
    // Makes path the current log, for the file and the receiver alike.
    void UsePath(const wxString& path);

    // Catches zelNET notes on socket (bound already) from now on; the
    // announce goes to announceTo once a second.
    void StartReceiving(qvUdpSocket& socket, uint32_t announceTo);
    void SetAnnounceAddress(uint32_t address);
    // Stops receiving and writes what the receiver holds.
    void StopReceiving();
    bool IsReceiving() const { return m_Receiver != nullptr; }
    qvNoteReceiver::Status ReceiverStatus() const;

    // Holds take-ins back (while the log is being loaded) or lets them go.
    void HoldTakeIn(bool hold) { m_TakeInHeld = hold; }
    // Reads a slice of what reached the file, and asks for the next one
    // while more is there.
    void TakeIn();
    // Asks for a take-in (from any thread): at most one every TakeInEveryMs.
    void TakeInSoon();

    // A new note of the window (Manual Entry): into the pool, then the file.
    void AddNew(qvEntry* entry);
    // Empties the pool; pending notes are written to the file first.
    void Clear();
    // Pending notes are appended, or what others wrote is taken in.
    void Flush();
    // A removal whose rewrite the lock held back is written now if it can.
    void RetryRemovalsIfDue();
    bool IsRewriteScheduled() const { return m_RewriteScheduled; }

    // Told on the window's thread of what the user should know: notes that
    // left the view because of another copy, a lease taken over, a removal
    // that could not be kept.
    void SetOnNotice(std::function<void(const wxString&)> onNotice) { m_OnNotice = std::move(onNotice); }
    // Told after the pool's file was rewritten at path (the window remembers
    // it).
    void SetOnRewritten(std::function<void(const wxString&)> onRewritten) { m_OnRewritten = std::move(onRewritten); }
    // Rewrites the whole pool to path; true when it was written.
    bool Rewrite(const wxString& path);

    // The notes of the last removal that reached the file, while the
    // program runs: Undo brings them back.
    bool CanUndoRemoval() const { return !m_LastRemoval.empty(); }
    size_t UndoRemoval();
    // Brings removed notes back into the log (those it does not hold
    // already) and takes them out of the removed-notes file; how many came
    // back.
    size_t Restore(const std::vector<qvNoteFields>& notes);

    static constexpr size_t TakeInSliceBytes = 2 << 20;
    static constexpr long TakeInEveryMs = 200;

private:
    void OnPoolChanged(wxCommandEvent& event);
    void RewriteSoon();
    void SayWhatLeftTheView();
    void Notice(const wxString& text);

    bxSortedPool& m_Pool;
    qvLogFile m_File;
    std::unique_ptr<qvNoteReceiver> m_Receiver;
    std::atomic<bool> m_TakeInQueued{false};
    std::chrono::steady_clock::time_point m_LastTakeIn;
    wxTimer m_TakeInTimer;
    bool m_TakeInHeld = false;
    bool m_Clearing = false;
    bool m_RewriteScheduled = false;
    // CSV lines of removed notes, kept beside the log before the rewrite.
    std::string m_RemovedLines;
    std::vector<qvNoteFields> m_LastRemoval;
    std::function<void(const wxString&)> m_OnNotice;
    std::function<void(const wxString&)> m_OnRewritten;
};

#endif
