/*
 * Watches the keys typed anywhere in one window and picks a scanned UID out of them. FilterEvent
 * sees each key before its control does and feeds characters to m_Catcher, which lets them pass,
 * holds them back or completes a scan. Held keys that turn out to be typing go through GiveBack
 * into a queue, which WriteGivenBack empties into the text field on a later turn of the event
 * loop.
 */
#include "app/qvScanFilter.h"

#include <chrono>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace {

constexpr size_t UidLength = 13; // 12AB-00C0FFEE

} // namespace

qvScanFilter::qvScanFilter(wxWindow* window, std::function<void(const wxString& uid)> onScan)
    : m_Window(window), m_OnScan(std::move(onScan)), m_Catcher(L"UID: ", UidLength, ScannerKeyGapMs)
{
    wxEvtHandler::AddFilter(this);
    // Keys held back that nothing followed were typed: they go where the
    // focus is once the gap is over.
    m_Pause.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { GiveBack(wxWindow::FindFocus(), m_Catcher.TakeHeldAfterPause(NowMs())); });
}

qvScanFilter::~qvScanFilter()
{
    // The toolkit keeps a plain pointer to the filter, which must not outlive this object.
    wxEvtHandler::RemoveFilter(this);
    m_GivenBack.clear();
}

long qvScanFilter::NowMs()
{
    // The steady clock does not jump when the system time is set, so gaps between keys stay true.
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
}

void qvScanFilter::GiveBack(wxWindow* target, const std::wstring& keys)
{
    // A field gets its text; the list's type-ahead does without.
    auto* text = dynamic_cast<wxTextCtrl*>(target);
    if (keys.empty() || !text)
        return;
    // Keys still queued for another field are written there before the target changes.
    if (m_GivenTo != text)
        WriteGivenBack();
    m_GivenTo = text;
    // Only the first keys of a batch ask for a write; later ones join the queue it will empty.
    if (m_GivenBack.empty())
        m_Window->CallAfter([this] { WriteGivenBack(); });
    m_GivenBack += keys;
}

void qvScanFilter::WriteGivenBack()
{
    if (m_GivenTo && !m_GivenBack.empty())
        m_GivenTo->WriteText(wxString(m_GivenBack));
    m_GivenBack.clear();
    m_GivenTo = nullptr;
}

int qvScanFilter::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_CHAR && type != wxEVT_KEY_DOWN)
        return Event_Skip;
    auto* target = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!target || wxGetTopLevelParent(target) != m_Window)
        return Event_Skip; // dialogs (the wizard reads scans itself)
    auto& key = static_cast<wxKeyEvent&>(event);
    if (type == wxEVT_KEY_DOWN) {
        const int code = key.GetKeyCode();
        const bool enter = code == WXK_RETURN || code == WXK_NUMPAD_ENTER;
        // Enter is caught at key down, before a control can act on it.
        return enter && m_Catcher.CatchesEnter(NowMs()) ? Event_Processed : Event_Skip;
    }
    const wxChar typed = key.GetUnicodeKey();
    if (typed == WXK_NONE || typed < ' ' || key.ControlDown() || key.AltDown())
        return Event_Skip;
    const bxScanCatcher::Result result = m_Catcher.Feed(static_cast<wchar_t>(typed), NowMs());
    GiveBack(target, result.Release);
    switch (result.What) {
    case bxScanCatcher::Action::Pass:
        // Behind keys given back and not yet written, a key queues too.
        if (!m_GivenBack.empty() && m_GivenTo == target) {
            // With "U" still queued, letting "n" through would put it into the field first and
            // give "nU".
            m_GivenBack += static_cast<wchar_t>(typed);
            return Event_Processed;
        }
        return Event_Skip;
    case bxScanCatcher::Action::Catch:
        // Each key caught starts the wait anew; the extra 50 ms let the gap run out before the
        // held keys are asked for.
        m_Pause.StartOnce(static_cast<int>(ScannerKeyGapMs + 50));
        return Event_Processed;
    case bxScanCatcher::Action::Done:
        m_Pause.Stop();
        if (m_OnScan)
            m_OnScan(wxString(result.Value));
        return Event_Processed;
    }
    return Event_Skip;
}
