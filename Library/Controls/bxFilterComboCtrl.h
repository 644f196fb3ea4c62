#ifndef BX_FILTER_COMBO_CTRL_H
#define BX_FILTER_COMBO_CTRL_H

#include <vector>
#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "Library/Collections/bxFilter.h"

class wxButton;
class wxComboCtrl;
class wxTextCtrl;
class bxHistoryPopup;

wxDECLARE_EVENT(bxEVT_FILTER_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(bxEVT_FILTER_SUBMIT, wxCommandEvent);

// The filter field above a list: a text field for the filter expression
// with inline completion (column headings and earlier filters, the
// suggested rest in light grey), a "v" button with the history of filters
// and an optional "Refresh" button. It tells its parent to filter again
// 300 ms after typing stops, and answers which objects pass.
class bxFilterComboCtrl : public wxPanel
{
public:
    static constexpr size_t HistoryLimit = 20;
    static constexpr int DebounceMs = 300;

    bxFilterComboCtrl(wxWindow* parent, wxWindowID id, const bxObjectSequence* source, const wxString& baseFilter,
                      bool suggestions, bool showRefresh);
    ~bxFilterComboCtrl() override;

    void AddColumn(const wxString& label, const wxString& name);
    void RemoveColumn(const wxString& label, const wxString& name);
    // The objects that pass, in source order or in that of inOrder (see
    // bxFilter::Apply).
    void GetFilteredObjects(std::vector<bxObjectWithProperties*>& list,
                            const std::vector<bxObjectWithProperties*>* inOrder = nullptr);
    // Whether Alt+Enter asked for every passing object to be selected once
    // the list is filtered (asked once).
    bool TakeSelectAllRequest();
    // Whether one object passes the current filter, as GetFilteredObjects says.
    bool Passes(const bxObjectWithProperties& object);
    void SetKeywordMarker(const wxString& marker, int length);
    virtual wxString ExtractFilterText(const wxString& text);
    bool SetBackgroundColour(const wxColour& colour) override;

    wxTextCtrl* GetTextCtrl() const { return m_Text; }
    wxButton* GetDropDownButton() const { return m_DropDown; }
    wxButton* GetRefreshButton() const { return m_Refresh; }
    const wxArrayString& GetHistory() const { return m_History; }
    const wxArrayString& GetCandidates() const { return m_Candidates; }
    const wxString& GetSuggestion() const { return m_Suggestion; }
    int GetTypedLength() const { return m_TypedLength; }
    const wxString& GetLastText() const { return m_LastText; }
    // Why the filter in force cannot be read as meant (see
    // bxFilter::Problems), joined; empty when it reads well. The field shows
    // such a filter in red, with the reason as its tool tip.
    const wxString& GetProblem() const { return m_Problem; }
    bool IsTimerRunning() const { return m_Timer.IsRunning(); }
    // The timer's work, at once (tests call it instead of waiting).
    void ApplyTypedText();
    void ChooseFromHistory(const wxString& text);
    // Puts back a history kept from an earlier run (newest first).
    void RestoreHistory(const wxArrayString& history);

private:
    void OnText(wxCommandEvent& event);
    void OnDropDown(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnHistoryChosen(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnTextKeyDown(wxKeyEvent& event);

    void Complete(const wxString& prefix);
    void CompleteLastText();
    void AddToHistory(const wxString& text);
    void SendChanged(wxObject* source);
    void ShowProblems();
    wxString FilterText() const;
    void PutText(const wxString& text);

    wxComboCtrl* m_Combo = nullptr;
    bxHistoryPopup* m_Popup = nullptr;
    wxTextCtrl* m_Text = nullptr;
    wxButton* m_DropDown = nullptr;
    wxButton* m_Refresh = nullptr;
    wxString m_Marker;
    int m_MarkerLength = -1;
    wxTimer m_Timer;
    wxString m_LastText;
    wxString m_BaseFilter;
    wxArrayString m_History;
    wxArrayString m_Candidates;
    int m_TypedLength = 0;
    wxString m_Suggestion;
    bool m_Accepted = false;
    int m_SuggestionIndex = 0;
    int m_SuggestionCount = 0;
    bool m_SelectAllOnApply = false;
    bxFilter m_Filter;
    wxString m_Problem;
    bool m_Suggestions;

    wxDECLARE_EVENT_TABLE();
};

#endif
