#ifndef BX_BASE_LIST_H
#define BX_BASE_LIST_H

#include <chrono>
#include <string>
#include <vector>
#include <wx/listctrl.h>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"

// A report list whose rows show objects of the object library. The list is
// virtual: it holds one object pointer per row and reads the cell texts from
// the objects when they are drawn, so a million rows cost a few megabytes
// and fill at once. The object of a row plays the part of its item data.
// The list never owns the objects.
class bxBaseList : public wxListCtrl
{
public:
    bxBaseList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // For every selected row: clears its focused state. Returns -1.
    virtual long DeselectAll();
    virtual void OnItemSelected(wxListEvent& event);
    virtual void OnItemDeselected(wxListEvent& event);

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
    bool IsRowSelected(long row) const { return GetItemState(row, wxLIST_STATE_SELECTED) != 0; }
    virtual std::vector<long> GetSelectedRows() const;
    // A cell's whole text, line breaks included.
    wxString GetCellText(long row, long column) const;
    // What a line break looks like in a one-line cell.
    static wxString OneLine(const wxString& text);
    // Highlights exactly the given rows (ascending), in as few row-state
    // changes as the control allows.
    void SetSelectedRows(const std::vector<long>& rows);

    // The property each column shows, by name.
    void SetColumnProperty(size_t column, const wxString& name);
    void InsertColumnProperty(size_t column, const wxString& name);
    void RemoveColumnProperty(size_t column);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    void OnBaseItemSelected(wxListEvent& event) { OnItemSelected(event); }
    void OnBaseItemDeselected(wxListEvent& event) { OnItemDeselected(event); }
    void OnBaseMouseEvent(wxMouseEvent& event);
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

    std::vector<bxObjectWithProperties*> m_Rows;
    // Object -> row, sorted by object, built once FindRow is asked often
    // between two changes of the rows (a bulk change asks once per object).
    mutable std::vector<std::pair<const bxObjectWithProperties*, long>> m_RowIndex;
    mutable unsigned m_LookupsSinceChange = 0;
    // The cell whose tooltip is set; any change of the rows forgets it.
    mutable long m_ToolTipRow = -1;
    mutable long m_ToolTipColumn = -1;
    std::vector<bxPropertyLocator> m_ColumnProperties;
    // What was typed to find a row; forgotten half a second after the last key.
    std::string m_TypedPrefix;
    std::chrono::steady_clock::time_point m_LastTypedAt;

    wxDECLARE_EVENT_TABLE();
};

#endif
