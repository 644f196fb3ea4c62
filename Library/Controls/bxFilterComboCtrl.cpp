/*
 * A filter field with a history list and grey completion, working on a bxFilter. Typing reaches
 * OnText, which restarts m_Timer; after a pause ApplyTypedText takes the text, CompleteLastText
 * adds a suggestion and SendChanged sends bxEVT_FILTER_CHANGED to the parent, whose handlers can
 * call GetFilteredObjects or Passes. m_TypedLength parts what was typed from the suggestion behind
 * it, and FilterText reads only up to there. A pick in the history popup comes back as a combo box
 * event and ends in ChooseFromHistory.
 */
#include "Library/Controls/bxFilterComboCtrl.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/dcscreen.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxDEFINE_EVENT(bxEVT_FILTER_CHANGED, wxCommandEvent);
#include "Library/Object/bxWindowIds.h"

wxDEFINE_EVENT(bxEVT_FILTER_SUBMIT, wxCommandEvent);

namespace {

enum {
    ID_FILTER_TEXT = bxWindowIds::FilterText,
    ID_DROP_DOWN = bxWindowIds::FilterDropDown,
    ID_REFRESH = bxWindowIds::FilterRefresh,
    ID_DEBOUNCE = bxWindowIds::FilterDebounce
};

// Sizes are given for 100 dots per inch and scaled: at 144 the scale is 1.44, and a height of 22
// becomes 31.68, cut to 31.
double ScreenScale()
{
    wxScreenDC screen;
    return screen.GetPPI().x / 100.0;
}

} // namespace

// The history list that drops down under the filter field.
class bxHistoryPopup : public wxListView, public wxComboPopup
{
public:
    bool Create(wxWindow* parent) override
    {
        const bool made = wxListView::Create(parent, 1, wxDefaultPosition, wxDefaultSize,
                                             wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE,
                                             wxDefaultValidator, "listCtrl");
        if (made) {
            InsertColumn(0, wxString());
            Bind(wxEVT_MOTION, &bxHistoryPopup::OnMotion, this);
            Bind(wxEVT_LEFT_DOWN, &bxHistoryPopup::OnLeftDown, this);
        }
        return made;
    }
    wxWindow* GetControl() override { return this; }
    void SetStringValue(const wxString& text) override
    {
        const long row = wxListView::FindItem(-1, text);
        if (row != wxNOT_FOUND)
            Select(row);
    }
    wxString GetStringValue() const override { return m_Chosen; }
    void Fill(const wxArrayString& history)
    {
        DeleteAllItems();
        for (size_t i = 0; i < history.size(); ++i)
            InsertItem(static_cast<long>(i), history[i]);
    }

private:
    void OnMotion(wxMouseEvent& event)
    {
        int flags = 0;
        // HitTest gives -1 off the rows; then every row is deselected and a click picks nothing.
        const long row = HitTest(event.GetPosition(), flags);
        for (long i = 0; i < GetItemCount(); ++i)
            Select(i, i == row);
    }
    void OnLeftDown(wxMouseEvent&)
    {
        // Takes the row OnMotion selected, not the one under the click. The event goes to the
        // parent of the combo control, whose event table hands it to OnHistoryChosen.
        if (GetItemCount() > 0 && GetFirstSelected() != -1) {
            m_Chosen = GetItemText(GetFirstSelected());
            wxCommandEvent chosen(wxEVT_COMBOBOX, GetComboCtrl()->GetId());
            chosen.SetString(m_Chosen);
            GetComboCtrl()->GetParent()->GetEventHandler()->ProcessEvent(chosen);
        }
        Dismiss();
    }

    wxString m_Chosen;
};

wxBEGIN_EVENT_TABLE(bxFilterComboCtrl, wxPanel)
    EVT_TEXT(ID_FILTER_TEXT, bxFilterComboCtrl::OnText)
    EVT_BUTTON(ID_DROP_DOWN, bxFilterComboCtrl::OnDropDown)
    EVT_BUTTON(ID_REFRESH, bxFilterComboCtrl::OnRefresh)
    EVT_COMBOBOX(wxID_ANY, bxFilterComboCtrl::OnHistoryChosen)
    EVT_TIMER(ID_DEBOUNCE, bxFilterComboCtrl::OnTimer)
wxEND_EVENT_TABLE()

bxFilterComboCtrl::bxFilterComboCtrl(wxWindow* parent, wxWindowID id, const bxObjectSequence* source,
                                     const wxString& baseFilter, bool suggestions, bool showRefresh)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_Timer(this, ID_DEBOUNCE), m_BaseFilter(baseFilter), m_Filter(source), m_Suggestions(suggestions)
{
    SetName("FilterComboControl");
    const double scale = ScreenScale();
    const int height = static_cast<int>(scale * 22);
    // Stays hidden and serves only to drop the history down; the typing happens in m_Text.
    m_Combo = new wxComboCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                              wxDefaultValidator, "comboBox");
    m_Popup = new bxHistoryPopup();
    m_Combo->SetPopupControl(m_Popup);
    m_Combo->Hide();
    // Multi-line so that Enter can arrive as a line end in the text, which OnText looks for; rich
    // so that Complete can colour a part of the text on Windows.
    m_Text = new wxTextCtrl(this, ID_FILTER_TEXT, wxEmptyString, wxDefaultPosition, wxSize(-1, height),
                            wxTE_MULTILINE | wxTE_RICH, wxDefaultValidator, "text");
    m_Text->SetName("TextControl");
    m_Text->SetToolTip(_("Words are looked for in every column; key=text contains, key==text equals, key!=text "
                         "differs, key<value and key>value compare numbers and ISO dates (Date>2026-12-01).\n"
                         "\",\" separates groups that must all match, \"+\" terms of which one must match "
                         "(Message=lamp+fan, UID==7a70:ffffff00)."));
    // Bound to the field itself, because key events do not travel up to the panel.
    m_Text->Bind(wxEVT_KEY_DOWN, &bxFilterComboCtrl::OnTextKeyDown, this);
    m_DropDown = new wxButton(this, ID_DROP_DOWN, "v", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                              wxDefaultValidator, "button");
    // Never narrower than the toolkit needs to show the "v".
    m_DropDown->SetMinSize(wxSize(std::max(static_cast<int>(scale * 28), m_DropDown->GetBestSize().x), height));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_Text, 1, wxEXPAND | wxALL, 0);
    row->Add(m_DropDown, 0, wxLEFT, 3);
    if (showRefresh) {
        m_Refresh = new wxButton(this, ID_REFRESH, _("Refresh"), wxDefaultPosition, wxSize(-1, height), 0,
                                 wxDefaultValidator, "button");
        m_Refresh->SetToolTip(_("Reapply the filter"));
        row->Add(m_Refresh, 0, wxLEFT, 3);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 0);
    SetSizer(column);
}

bxFilterComboCtrl::~bxFilterComboCtrl()
{
    m_Timer.Stop();
}

void bxFilterComboCtrl::AddColumn(const wxString& label, const wxString& name)
{
    m_Filter.AddColumn(label, name);
    m_Candidates.Add(label);
}

void bxFilterComboCtrl::RemoveColumn(const wxString& label, const wxString& name)
{
    m_Filter.RemoveColumn(label, name);
}

void bxFilterComboCtrl::SetKeywordMarker(const wxString& marker, int length)
{
    m_Marker = marker;
    m_MarkerLength = length;
}

wxString bxFilterComboCtrl::ExtractFilterText(const wxString& text)
{
    if (m_Marker.empty())
        return text;
    const int at = text.Find(m_Marker);
    if (at == wxNOT_FOUND)
        return text;
    // With the marker "ID:" and the length -1, "see ID:42 now" gives 42, up to the space; with the
    // length 1 it gives 4.
    const wxString rest = text.Mid(static_cast<size_t>(at) + m_Marker.length());
    if (m_MarkerLength == -1)
        return rest.BeforeFirst(' ');
    return rest.Left(static_cast<size_t>(m_MarkerLength));
}

bool bxFilterComboCtrl::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxPanel::SetBackgroundColour(colour);
    if (m_DropDown)
        m_DropDown->SetForegroundColour(colour);
    return changed;
}

wxString bxFilterComboCtrl::FilterText() const
{
    wxString typed = m_Text->GetValue().Left(static_cast<size_t>(m_TypedLength));
    typed.Trim(true).Trim(false);
    // Joined by a comma, so both must match: lamp with the base filter Type=Light gives
    // lamp,Type=Light. With nothing typed there must be no comma, as a leading one makes an empty
    // group, which no object passes.
    if (!m_BaseFilter.empty() && !typed.empty())
        return typed + "," + m_BaseFilter;
    return m_BaseFilter + typed;
}

void bxFilterComboCtrl::GetFilteredObjects(std::vector<bxObjectWithProperties*>& list,
                                           const std::vector<bxObjectWithProperties*>* inOrder)
{
    m_Filter.Apply(list, FilterText(), inOrder);
}

bool bxFilterComboCtrl::TakeSelectAllRequest()
{
    // Handed out once: Alt+Enter sets it before SendChanged, and clearing it here keeps the next
    // change from counting as such a request too.
    const bool wanted = m_SelectAllOnApply;
    m_SelectAllOnApply = false;
    return wanted;
}

bool bxFilterComboCtrl::Passes(const bxObjectWithProperties& object)
{
    return m_Filter.Matches(object, FilterText());
}

void bxFilterComboCtrl::PutText(const wxString& text)
{
    // ChangeValue sends no text event; SetValue would bring OnText back and start the timer again
    // for text the control wrote itself.
    m_Text->ChangeValue(text);
}

void bxFilterComboCtrl::ShowProblems()
{
    wxString problem;
    for (const wxString& each : m_Filter.Problems(FilterText()))
        problem += (problem.empty() ? "" : "; ") + each;
    if (problem == m_Problem)
        return;
    m_Problem = problem;
    m_Text->SetForegroundColour(problem.empty() ? wxNullColour : *wxRED);
    m_Text->SetToolTip(problem.empty() ? wxString() : _("The filter cannot be read: ") + problem);
    m_Text->Refresh();
}

void bxFilterComboCtrl::SendChanged(wxObject* source)
{
    ShowProblems();
    wxCommandEvent changed(bxEVT_FILTER_CHANGED, GetId());
    changed.SetEventObject(source);
    changed.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    // Handled before this call returns, so the state that FilterText and TakeSelectAllRequest read
    // has to be complete by now.
    GetParent()->GetEventHandler()->ProcessEvent(changed);
}

void bxFilterComboCtrl::RestoreHistory(const wxArrayString& history)
{
    // Goes backwards, since AddToHistory puts each new entry on top: a, b, c is added as c, b, a
    // and ends up as a, b, c. For three entries i runs 2, 1, 0; starting at the limit leaves out
    // the entries past it.
    for (size_t i = std::min(history.size(), HistoryLimit); i-- > 0;)
        AddToHistory(history[i]);
}

void bxFilterComboCtrl::AddToHistory(const wxString& text)
{
    wxString entry(text);
    entry.Trim(true).Trim(false);
    if (entry.empty())
        return;
    // A known entry, compared with its case, moves to the top instead of standing there twice; a
    // new one also becomes a candidate for completion.
    const int known = m_History.Index(entry);
    if (known == wxNOT_FOUND) {
        m_Candidates.Add(entry);
        m_History.Insert(entry, 0);
        if (m_History.size() > HistoryLimit)
            m_History.RemoveAt(HistoryLimit);
    } else {
        m_History.RemoveAt(static_cast<size_t>(known));
        m_History.Insert(entry, 0);
    }
    m_Popup->Fill(m_History);
}

void bxFilterComboCtrl::OnText(wxCommandEvent&)
{
    wxString text = m_Text->GetValue();
    // A line end means Enter was pressed: the text goes into the history.
    for (const wxUniChar end : {wxUniChar('\n'), wxUniChar('\r')}) {
        // Only a line end that closes the text counts. The line feed is tried first, so a text
        // ending in carriage return and line feed loses both, one in each pass.
        const int at = text.Find(end, true);
        if (at != wxNOT_FOUND && static_cast<size_t>(at) + 1 == text.length()) {
            text = text.Left(static_cast<size_t>(at));
            PutText(text);
            m_Text->SetInsertionPointEnd();
            // Without a suggestion on show the whole text is what was typed
            // (Enter may come before the pause that measures it).
            AddToHistory(m_Suggestion.empty() ? text : text.Left(static_cast<size_t>(m_TypedLength)));
        }
    }
    m_Timer.StartOnce(DebounceMs);
}

void bxFilterComboCtrl::Complete(const wxString& prefix)
{
    const wxTextAttr normal;
    m_Text->SetDefaultStyle(normal);
    // Every candidate begins with an empty prefix, so an empty field would otherwise be given a
    // suggestion.
    if (prefix.empty()) {
        PutText(wxString());
        m_Suggestion.clear();
        m_TypedLength = 0;
        return;
    }
    const wxString lowerPrefix = prefix.Lower();
    wxArrayString matches;
    for (const wxString& candidate : m_Candidates)
        if (candidate.Lower().StartsWith(lowerPrefix))
            matches.Add(candidate);
    m_SuggestionCount = static_cast<int>(matches.size());
    if (m_SuggestionIndex >= m_SuggestionCount)
        m_SuggestionIndex = 0;
    // With la typed and the candidate Lamp, m_TypedLength is 2, the suggestion is mp and the field
    // shows lamp: the typed case stays. The caret goes back to 2, so the next letter lands before
    // the grey part.
    m_TypedLength = static_cast<int>(prefix.length());
    m_Suggestion = matches.empty() ? wxString() : matches[static_cast<size_t>(m_SuggestionIndex)].Mid(prefix.length());
    PutText(prefix + m_Suggestion);
    m_Text->SetInsertionPoint(static_cast<long>(prefix.length()));
    if (!m_Suggestion.empty())
        m_Text->SetStyle(static_cast<long>(prefix.length()), static_cast<long>(prefix.length() + m_Suggestion.length()),
                         wxTextAttr(*wxLIGHT_GREY));
    m_Text->SetDefaultStyle(normal);
}

// Completes what was typed of the last text (all of it once a suggestion was
// accepted), or without suggestions takes the text up to the caret as typed.
void bxFilterComboCtrl::CompleteLastText()
{
    if (!m_Suggestions) {
        m_TypedLength = static_cast<int>(m_Text->GetInsertionPoint());
        return;
    }
    // The field still holds the old suggestion behind the caret: typing m into la with mp in grey
    // gives lammp with the caret at 3, so only lam is completed.
    const size_t length = m_Accepted ? m_LastText.length()
                                     : std::min(m_LastText.length(), static_cast<size_t>(m_Text->GetInsertionPoint()));
    m_Accepted = false;
    Complete(m_LastText.Left(length));
}

void bxFilterComboCtrl::ApplyTypedText()
{
    m_Timer.Stop();
    // Nothing new, so no event is sent. Up and Down empty m_LastText to get past this test.
    if (m_Text->GetValue() == m_LastText)
        return;
    m_LastText = ExtractFilterText(m_Text->GetValue());
    if (!m_Suggestions && m_LastText != m_Text->GetValue())
        PutText(m_LastText);
    // Comes before SendChanged, as it sets the m_TypedLength at which FilterText cuts.
    CompleteLastText();
    SendChanged(this);
    m_Text->SetFocus();
}

void bxFilterComboCtrl::OnTimer(wxTimerEvent&)
{
    ApplyTypedText();
}

void bxFilterComboCtrl::OnRefresh(wxCommandEvent&)
{
    // There is no comparison with the last text here: the button applies the filter again even
    // when nothing was typed, for instance after objects changed.
    m_LastText = m_Text->GetValue();
    CompleteLastText();
    SendChanged(this);
}

void bxFilterComboCtrl::OnDropDown(wxCommandEvent&)
{
    // The popup opens below the hidden combo control, so that is first laid over the top left
    // corner at the panel's width.
    m_Combo->SetSize(GetSize().x, 40);
    m_Popup->SetColumnWidth(0, GetSize().x - 25);
    m_Combo->SetPosition(wxPoint(0, 0));
    m_Combo->Popup();
}

void bxFilterComboCtrl::ChooseFromHistory(const wxString& text)
{
    if (text.empty())
        return;
    m_TypedLength = static_cast<int>(text.length());
    m_Suggestion.clear();
    m_Accepted = true;
    PutText(text);
    // What the list shows now: emptying the field later changes it.
    m_LastText = text;
    m_Text->SetInsertionPointEnd();
    AddToHistory(text);
    SendChanged(this);
}

void bxFilterComboCtrl::OnHistoryChosen(wxCommandEvent& event)
{
    ChooseFromHistory(event.GetString());
}

void bxFilterComboCtrl::OnTextKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    const bool suggesting = !m_Suggestion.empty();
    if (enter && event.AltDown()) {
        m_SelectAllOnApply = true;
        SendChanged(m_Text);
        return;
    }
    if (enter && event.ShiftDown()) {
        wxCommandEvent submit(bxEVT_FILTER_SUBMIT, GetId());
        submit.SetEventObject(this);
        // Sends the text before the caret, which leaves out a suggestion still standing behind it,
        // and does not announce a changed filter.
        submit.SetString(m_Text->GetValue().Left(static_cast<size_t>(m_Text->GetInsertionPoint())));
        GetParent()->GetEventHandler()->ProcessEvent(submit);
        return;
    }
    if (enter) {
        // Enter keeps the filter in the history (the toolkit may not put the
        // line end into the field for OnText to see).
        const wxString text = m_Text->GetValue();
        AddToHistory(suggesting ? text.Left(static_cast<size_t>(m_TypedLength)) : text);
        m_Timer.StartOnce(DebounceMs);
        return;
    }
    if (key == WXK_RIGHT && suggesting) {
        m_Accepted = true;
        m_Text->SetInsertionPointEnd();
        // From now on the whole text counts as typed, so FilterText includes the former
        // suggestion; the new colour makes it look like the rest.
        m_TypedLength = static_cast<int>(m_Text->GetValue().length());
        m_Text->SetStyle(0, m_Text->GetLastPosition(), wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
        m_Suggestion.clear();
        SendChanged(this);
        m_Text->SetFocus();
        event.Skip();
        return;
    }
    if (key == WXK_LEFT && suggesting) {
        const long caret = m_Text->GetInsertionPoint();
        // Cuts the suggestion off at the caret. The key is not passed on, so the caret is moved
        // one back by hand: la with mp in grey becomes la with the caret at 1, and FilterText
        // still gives la.
        PutText(m_Text->GetValue().Left(static_cast<size_t>(caret)));
        m_Suggestion.clear();
        m_Text->SetInsertionPoint(caret > 0 ? caret - 1 : 0);
        SendChanged(this);
        return;
    }
    if ((key == WXK_UP || key == WXK_DOWN) && suggesting && m_SuggestionCount > 0) {
        // The index runs around in both directions: with 3 matches and index 0, Up gives 1 and
        // Down gives (0 + 3 - 1) % 3 = 2. Adding the count first keeps the value from going
        // negative.
        if (key == WXK_UP)
            m_SuggestionIndex = (m_SuggestionIndex + 1) % m_SuggestionCount;
        else
            m_SuggestionIndex = (m_SuggestionIndex + m_SuggestionCount - 1) % m_SuggestionCount;
        m_LastText.clear(); // the next tick completes again
        m_Timer.StartOnce(DebounceMs);
        return;
    }
    event.Skip();
}
