#ifndef QV_DISCOVER_DIALOG_H
#define QV_DISCOVER_DIALOG_H

#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <wx/dialog.h>

#include "rig/qvRig.h"
#include "rig/qvRigDiscovery.h"

class wxButton;
class wxGauge;
class wxListCtrl;
class wxSpinCtrl;
class wxStaticText;

// Discover Fixtures: RDM discovery of an OLA universe on a worker thread,
// the fixtures listed as their answers come, Cancel at any time; what was
// found is merged into the rig file beside the log (on that thread too),
// and the window is handed the rig as written.
class qvDiscoverDialog : public wxDialog
{
public:
    using RigWritten = std::function<void(const qvRig& rig)>;
    qvDiscoverDialog(wxWindow* parent, const std::string& logPath, unsigned universe, RigWritten rigWritten);
    ~qvDiscoverDialog() override;

    unsigned GetUniverse() const;
    bool IsDiscovering() const { return m_Worker.joinable() && !m_Over; }
    // Starts discovery of the universe chosen, as the Discover button does.
    void StartDiscovery();
    wxString GetStatusText() const;
    long GetFoundCount() const;

private:
    class Progress;
    void OnCancel(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void StopWorker();
    void ShowFound(const std::vector<qvRdmUid>& uids);
    void ShowAnswer(const qvRdmAnswers& fixture, size_t answered, size_t asked);
    void Finish(const qvRigDiscoveryResult& result, bool written, const qvRig& rig, const std::string& error);
    void ShowStatus(const wxString& text);

    std::string m_LogPath;
    RigWritten m_RigWritten;
    wxSpinCtrl* m_Universe = nullptr;
    wxButton* m_Start = nullptr;
    wxButton* m_Cancel = nullptr;
    wxListCtrl* m_Found = nullptr;
    wxGauge* m_Gauge = nullptr;
    wxStaticText* m_Status = nullptr;
    std::map<qvRdmUid, long> m_Rows;
    std::thread m_Worker;
    std::atomic<bool> m_CancelAsked{false};
    bool m_Over = false;
};

#endif
