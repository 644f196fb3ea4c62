#ifndef QV_SCAN_FILTER_H
#define QV_SCAN_FILTER_H

#include <functional>
#include <wx/eventfilter.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "Library/Controls/bxScanCatcher.h"

class wxTextCtrl;
class wxWindow;

// A label scanned anywhere in a window (its list, grid, note pane or filter
// field) is caught before the focused control sees its keys: its UID is
// handed to onScan, and none of its characters (nor its Enter) reach the
// list's type-ahead or a field. Typing goes on as before.
class qvScanFilter : public wxEventFilter
{
public:
    qvScanFilter(wxWindow* window, std::function<void(const wxString& uid)> onScan);
    ~qvScanFilter() override;

    int FilterEvent(wxEvent& event) override;

    static constexpr long ScannerKeyGapMs = 300;

private:
    static long NowMs();
    // Keys given back to a field are written in order, after the key event
    // at hand (a field's text is not changed from inside its own key
    // handling); keys typed meanwhile queue behind them.
    void GiveBack(wxWindow* target, const std::wstring& keys);
    void WriteGivenBack();

    wxWindow* m_Window;
    wxTextCtrl* m_GivenTo = nullptr;
    std::wstring m_GivenBack;
    std::function<void(const wxString&)> m_OnScan;
    bxScanCatcher m_Catcher;
    wxTimer m_Pause;
};

#endif
