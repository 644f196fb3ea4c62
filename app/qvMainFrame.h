#ifndef QV_MAIN_FRAME_H
#define QV_MAIN_FRAME_H

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

class wxConfigBase;

// The program's one main window: the log's list and property grid in two
// docked panes, the menus, the toolbar and the one-second timer.
class qvMainFrame : public wxFrame
{
public:
    qvMainFrame();
    ~qvMainFrame() override;

    wxConfigBase* GetConfig() const { return m_Config; }
    wxWindow* GetEntryPane() const { return m_EntryList; }

private:
    void CreatePool();
    void CreatePropertyGrid();
    void SetUpDockingManager();
    void AddPanes();
    void CreateToolBarWithTools();
    void CreateMenuBar();

    void OnTimer(wxTimerEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnPoolChanged(wxCommandEvent& event);

    wxAuiManager m_AuiManager;
    wxTimer m_Timer;
    wxWindow* m_EntryList = nullptr;
    wxImageList m_ToolImages;
    wxToolBar* m_ToolBar = nullptr;
    wxConfigBase* m_Config = nullptr;
    wxString m_LogPath;

    wxDECLARE_EVENT_TABLE();
};

// "1.0b7 (Mon D YYYY)" with the date this program was built.
wxString qvVersionText();

#endif
