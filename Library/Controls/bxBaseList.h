#ifndef BX_BASE_LIST_H
#define BX_BASE_LIST_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <wx/listctrl.h>

#include "Library/Collections/bxRowSelection.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"

// Sent by a list once per change of its selected rows (a gesture, or a
// call that changes them); a command event, so the list's parents see it.
// Its integer is the row the gesture picked, or -1.
wxDECLARE_EVENT(bxEVT_LIST_SELECTION_CHANGED, wxCommandEvent);

// A report list whose rows show objects of the object library. The list is
// virtual: it holds one object pointer per row and reads the cell texts from
// the objects when they are drawn, so a million rows cost a few megabytes
// and fill at once. The object of a row plays the part of its item data.
// The list never owns the objects.
//
// The list owns the selection of its rows (bxRowSelection, beside the rows):
// clicks and keys change it by the rules written there, the highlight is
// drawn from it, and the toolkit's own selection is never used. Every change
// is announced once with bxEVT_LIST_SELECTION_CHANGED.
class bxBaseList : public wxListCtrl
{
public:
    bxBaseList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // Nothing selected any more. Returns -1.
    virtual long DeselectAll();

    // Rows.
    size_t GetRowCount() const { return m_Rows.size(); }
    bxObjectWithProperties* GetObject(long row) const;
    long FindRow(const bxObjectWithProperties* object) const;
    void SetRows(std::vector<bxObjectWithProperties*> rows);
    long AppendRow(bxObjectWithProperties* object);
    void InsertRow(long row, bxObjectWithProperties* object);
    void RemoveRow(long row);
    void ClearRows();
    std::vector<bxObjectWithProperties*>& Rows() { return m_Rows; }
    const std::vector<bxObjectWithProperties*>& Rows() const { return m_Rows; }
    // Selection.
    bool IsRowSelected(long row) const { return row >= 0 && m_Selection.IsSelected(static_cast<size_t>(row)); }
    std::vector<long> GetSelectedRows() const;
    size_t GetSelectedRowCount() const { return m_Selection.SelectedCount(); }
    const bxRowSelection& GetSelection() const { return m_Selection; }
    // The focused row (the one keys move from), or -1.
    long GetFocusedRow() const { return m_Selection.Focus(); }
    // Gives the focus to a row (-1: none), which also anchors Shift ranges.
    void SetFocusedRow(long row);
    void SelectAllRows();
    void SelectRow(long row, bool selected);
    void SelectRows(const std::vector<long>& rows, bool selected);
    // A cell's whole text, line breaks included.
    wxString GetCellText(long row, long column) const;
    // What a line break looks like in a one-line cell.
    static wxString OneLine(const wxString& text);
    // Exactly the given rows (ascending) selected.
    void SetSelectedRows(const std::vector<long>& rows);
    // What a click on a row does, with those modifiers (tests and the
    // mouse handler use it alike).
    void ClickRow(long row, bool ctrl, bool shift);

    // Lets the program show a cell otherwise than its text is stored (a
    // date as the user's locale writes it); sorting, filtering and finding
    // by typing keep the stored text.
    using CellFormatter = std::function<wxString(const bxProperty& property, const wxString& text)>;
    void SetCellFormatter(CellFormatter formatter) { m_CellFormatter = std::move(formatter); }

    // The property each column shows, by name.
    void SetColumnProperty(size_t column, const wxString& name);
    void InsertColumnProperty(size_t column, const wxString& name);
    void RemoveColumnProperty(size_t column);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;
    void OnBaseMouseEvent(wxMouseEvent& event);
    void OnBaseKeyDown(wxKeyEvent& event);
    // Announces a change of the selection: pickedRow is the row a gesture
    // picked, or -1.
    virtual void SelectionChanged(long pickedRow);
    // Changes the selection through change (which says whether it changed
    // anything), then shows the focus and announces the change.
    template <typename Change>
    void ChangeSelection(Change change, long pickedRow = -1)
    {
        if (change(m_Selection))
            SelectionChanged(pickedRow);
        ShowFocus();
    }
    void ShowFocus();
    void RefreshRowsInView();
    // A sort moved the row previousRow[i] to place i.
    template <typename Places>
    void SelectionFollowsReorder(const Places& previousRow)
    {
        m_Selection.Reorder(previousRow);
        ShowFocus();
    }
    // The cell under the mouse shows its whole text as a tooltip.
    void ShowCellToolTip(const wxPoint& position);

    // Row contents changed in place (a sort): forget the object index.
    void RowsReordered() { ForgetRowIndex(); }
    // A letter, digit or one of _+*- typed into the list goes to the next
    // row whose first cell begins with what was typed (the same letter
    // again: the next row beginning with it), as the toolkit's own list
    // does; the texts are read where they lie instead of having every cell
    // of every row formatted, which took seconds over a million rows.
    void OnBaseChar(wxKeyEvent& event);
    long FindRowBeginningWith(long current, const std::string& lowerPrefix) const;
    bool FirstCellBeginsWith(long row, const std::string& lowerPrefix) const;

private:
    void ForgetRowIndex() const;
    long RowAt(const wxPoint& where) const;
    void OnLeftDown(const wxMouseEvent& event);
    void OnRightDown(const wxMouseEvent& event);
    void Activate(long row);
    bool OnRowMoveKey(const wxKeyEvent& event);

    bxRowSelection m_Selection;
    mutable wxItemAttr m_SelectedLook;

    std::vector<bxObjectWithProperties*> m_Rows;
    // Object -> row, sorted by object, built once FindRow is asked often
    // between two changes of the rows (a bulk change asks once per object).
    mutable std::vector<std::pair<const bxObjectWithProperties*, long>> m_RowIndex;
    mutable unsigned m_LookupsSinceChange = 0;
    // The cell whose tooltip is set; any change of the rows forgets it.
    mutable long m_ToolTipRow = -1;
    mutable long m_ToolTipColumn = -1;
    std::vector<bxPropertyLocator> m_ColumnProperties;
    CellFormatter m_CellFormatter;
    // What was typed to find a row; forgotten half a second after the last key.
    std::string m_TypedPrefix;
    std::chrono::steady_clock::time_point m_LastTypedAt;

    wxDECLARE_EVENT_TABLE();
};

#endif
