/*
 * Keeps the pool of entries shown in the window in step with the log file. The receiver writes
 * notes to the file on its own thread and then asks for a take-in, which reads the file slice by
 * slice on the window's thread. Removals go the other way: pool events gather the removed lines,
 * and one queued call keeps a copy of them, rewrites the log and offers the undo. m_TakeInQueued
 * and m_RewriteScheduled each hold their kind of work to one waiting call.
 */
#include "log/qvNotesLog.h"

#include <wx/intl.h>

#include "Library/Object/bxEvents.h"
#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"
#include "log/qvLogBytes.h"

qvNotesLog::qvNotesLog(bxSortedPool& pool) : m_Pool(pool), m_File(pool), m_TakeInTimer(this)
{
    m_Pool.AddReference(this);
    Bind(bxEVT_POOL_CHANGED, &qvNotesLog::OnPoolChanged, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TakeIn(); });
}

qvNotesLog::~qvNotesLog()
{
    // The receiving thread calls TakeInSoon on this object, so it has to end before anything here
    // is torn down.
    StopReceiving();
    m_Pool.RemoveReference(this);
}

void qvNotesLog::UsePath(const wxString& path)
{
    // An undo belongs to the log the notes were removed from.
    if (path != GetPath())
        m_LastRemoval.clear();
    m_File.SetPath(path);
    // An empty path is passed on as an empty string, which leaves the receiver without a log.
    if (m_Receiver)
        m_Receiver->SetLog(path.empty() ? std::string() : qvLogFile::RealFile(path));
}

void qvNotesLog::StartReceiving(qvUdpSocket& socket, uint32_t announceTo)
{
    m_Receiver = std::make_unique<qvNoteReceiver>(socket);
    m_Receiver->SetAnnounceAddress(announceTo);
    if (!GetPath().empty())
        m_Receiver->SetLog(qvLogFile::RealFile(GetPath()));
    // Set before Start, because the receiving thread reads the callback without a lock.
    m_Receiver->SetOnWritten([this] { TakeInSoon(); });
    m_Receiver->Start();
}

void qvNotesLog::SetAnnounceAddress(uint32_t address)
{
    if (m_Receiver)
        m_Receiver->SetAnnounceAddress(address);
}

void qvNotesLog::StopReceiving()
{
    if (m_Receiver)
        m_Receiver->Stop(2000);
}

qvNoteReceiver::Status qvNotesLog::ReceiverStatus() const
{
    return m_Receiver ? m_Receiver->GetStatus() : qvNoteReceiver::Status();
}

// Called from the receiving thread too: one take-in waits at a time, and
// during a burst the window reads at most every TakeInEveryMs, so that it
// spends its time on many notes at once rather than on refreshing the list.
void qvNotesLog::TakeInSoon()
{
    // The exchange sets the flag and tells whether it was set already, in one step, so two threads
    // cannot both queue a take-in.
    if (m_TakeInQueued.exchange(true))
        return;
    // CallAfter moves the work to the window's thread; the pool and m_LastTakeIn are not touched
    // from the receiving one.
    CallAfter([this] {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                 m_LastTakeIn)
                               .count();
        if (since >= TakeInEveryMs)
            TakeIn();
        else
            m_TakeInTimer.StartOnce(static_cast<int>(TakeInEveryMs - since));
    });
}

void qvNotesLog::TakeIn()
{
    // Cleared before the file is read: notes written during the read then queue another take-in
    // instead of being missed.
    m_TakeInQueued = false;
    if (m_TakeInHeld)
        return;
    m_LastTakeIn = std::chrono::steady_clock::now();
    m_File.SyncSliceFromFile(TakeInSliceBytes);
    SayWhatLeftTheView();
    // The rest is queued rather than read in a loop, so the window can handle its events between
    // slices.
    if (m_File.HasMoreToRead())
        TakeInSoon();
}

void qvNotesLog::Notice(const wxString& text)
{
    if (m_OnNotice)
        m_OnNotice(text);
}

void qvNotesLog::SayWhatLeftTheView()
{
    if (m_File.TakeLostLease())
        Notice(_("Another copy took the log's lock over while this one was held up: nothing was written over its "
                 "notes; this copy read them and writes again"));
    const qvLogFile::Gone gone = m_File.TakeNotesGone();
    // A shortened file is reported even when no note left the list; a replaced one is reported
    // just when Removed is above 0.
    if (gone.Shrank)
        Notice(wxString::Format(_("The log file was cut short by another program: %zu notes it no longer holds left "
                                  "the list"),
                                gone.Removed));
    else if (gone.Replaced && gone.Removed > 0)
        Notice(wxString::Format(gone.Removed == 1 ? _("%zu note left the list: another copy removed it from the log")
                                                  : _("%zu notes left the list: another copy removed them from the log"),
                                gone.Removed));
}

void qvNotesLog::AddNew(qvEntry* entry)
{
    m_Pool.Add(entry, true, false);
    m_File.AddPending(entry);
}

void qvNotesLog::Clear()
{
    if (GetPath().empty())
        return;
    // What waits is written first, then the pending list is emptied, so that it holds no entry the
    // pool is about to drop.
    m_File.FlushPending(2000);
    m_File.ForgetAllPending();
    m_Pool.DeselectAll(true);
    for (bxObjectWithProperties* entry : m_Pool.GetObjects())
        entry->RemoveAllReferences();
    m_Pool.BeginUpdate();
    // Tells OnPoolChanged that this clearing empties the list and not the log; without it the
    // pool's event would schedule a rewrite of the file.
    m_Clearing = true;
    m_Pool.Clear(true, true, true);
    m_Clearing = false;
    m_Pool.EndUpdate();
}

void qvNotesLog::Flush()
{
    // With nothing to write this is a read of the file; otherwise the pending notes are written,
    // with a wait of 0 instead of the 2000 used in Clear.
    if (m_File.GetPending().empty())
        TakeIn();
    else
        m_File.FlushPending(0);
    SayWhatLeftTheView();
}

void qvNotesLog::RetryRemovalsIfDue()
{
    // A rewrite already scheduled will write the removals itself, so none is started here beside
    // it.
    if (m_File.HasUnwrittenRemovals() && !m_RewriteScheduled && !GetPath().empty())
        m_File.Rewrite(GetPath(), 0);
    SayWhatLeftTheView();
}

bool qvNotesLog::Rewrite(const wxString& path)
{
    if (!m_File.Rewrite(path))
        return false;
    // Listeners hear of a rewrite just when it succeeded.
    if (m_OnRewritten)
        m_OnRewritten(path);
    return true;
}

size_t qvNotesLog::UndoRemoval()
{
    const std::vector<qvNoteFields> notes = std::move(m_LastRemoval);
    // A moved-from vector has no promised content; clearing it makes a second undo restore nothing
    // and return 0.
    m_LastRemoval.clear();
    return Restore(notes);
}

size_t qvNotesLog::Restore(const std::vector<qvNoteFields>& notes)
{
    if (notes.empty())
        return 0;
    const size_t added = m_File.AddImported(notes);
    // Back in the log (written within a second): no longer kept as removed.
    if (!GetPath().empty() && !qvLogFile::ForgetRemovedNotes(GetPath(), notes))
        Notice(wxString::Format(_("The notes are back, but still also listed in %s"),
                                qvLogFile::RemovedPathFor(GetPath())));
    return added;
}

void qvNotesLog::OnPoolChanged(wxCommandEvent& event)
{
    // Changes that come from reading the file must not be written back to it as removals made
    // here.
    if (m_File.IsTakingInFile())
        return; // removed by another copy, which kept it
    if (event.GetInt() == bxPOOL_OBJECT_REMOVED) {
        // The entry is about to be deleted: it must not be written later,
        // and it is kept in the removed-notes file before the log loses it.
        auto* object = static_cast<bxObjectWithProperties*>(event.GetClientData());
        m_File.EntryLeavingPool(object);
        // The line is copied now, since the entry no longer exists when the queued rewrite runs.
        if (auto* entry = dynamic_cast<qvEntry*>(object))
            entry->AppendCsvLine(m_RemovedLines);
        RewriteSoon();
    } else if (event.GetInt() == bxPOOL_CLEARED && !m_Clearing) {
        // A clearing made elsewhere adds no removed lines, so its rewrite sets no undo.
        RewriteSoon();
    }
}

// Removing several entries at once rewrites the file once, right after.
void qvNotesLog::RewriteSoon()
{
    if (m_RewriteScheduled)
        return;
    // Removing three entries gives three events but one queued call, which finds all three lines
    // in m_RemovedLines.
    m_RewriteScheduled = true;
    CallAfter([this] {
        // Reset first, so that a removal made while this call runs can schedule a rewrite of its
        // own.
        m_RewriteScheduled = false;
        const std::string removed = std::move(m_RemovedLines);
        m_RemovedLines.clear();
        // No removal destroys a note: without its copy the log keeps it.
        if (!removed.empty() && !GetPath().empty() && !qvLogFile::KeepRemovedLines(GetPath(), removed)) {
            Notice(wxString::Format(_("Removed notes could not be kept in %s: the log was not rewritten"),
                                    qvLogFile::RemovedPathFor(GetPath())));
            return;
        }
        if (!Rewrite(GetPath()) || removed.empty())
            return;
        // Replaced after a successful rewrite, so an undo covers the last batch written out and
        // not the ones before it.
        m_LastRemoval = qvNotesIn(removed);
        const char* const said = m_LastRemoval.size() == 1 ? "%zu note removed \u2014 Ctrl+Z to undo"
                                                           : "%zu notes removed \u2014 Ctrl+Z to undo";
        Notice(wxString::Format(wxGetTranslation(wxString::FromUTF8(said)), m_LastRemoval.size()));
    });
}
