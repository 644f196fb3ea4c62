#ifndef BX_BASE_LIST_PROPERTY_GRID_H
#define BX_BASE_LIST_PROPERTY_GRID_H

#include <wx/arrstr.h>

#include "Library/Controls/bxBaseList.h"
#include "Library/PropertyGridBaseClasses/bxSelectionSource.h"

// The list the program shows. Its selected rows are the selected objects:
// the property grid follows it as a selection source, and an object asks it
// whether it is selected (it is the objects' selection keeper while they
// are rows). Ctrl+A selects every listed object, and a click on a column
// header sorts the rows by the property shown in that column, the direction
// flipping at every click.
class bxBaseListPropertyGrid : public bxBaseList, public bxSelectionSource, public bxSelectionKeeper
{
public:
    // Mouse flags: the modifiers and the button of the last mouse event.
    enum { MouseCtrl = 1, MouseShift = 2, MouseAlt = 4, MouseLeft = 8, MouseRight = 16, MouseMiddle = 32 };

    bxBaseListPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~bxBaseListPropertyGrid() override;

    bool DeleteColumn(int col) override;

    // The objects of the selected rows, in row order.
    std::vector<bxObjectWithProperties*> GetSelectedObjects() const override;
    std::optional<bool> SelectionOf(const bxObjectWithProperties& object) const override;
    bool SetSelectionOf(bxObjectWithProperties& object, bool selected) override;
    bool HasSelection() const override { return GetSelectedRowCount() > 0; }
    // Between these, objects selected or deselected one by one (a pool
    // deselecting all of its objects) change the rows once, at the end.
    void HoldObjectSelections();
    void ReleaseObjectSelections();

    virtual void OnObjectChanged(wxCommandEvent& event);
    virtual void SortByColumn(int col, bool ascending);
    virtual long InsertColumn(long col, const wxString& heading, int format = wxLIST_FORMAT_LEFT, int width = -1);
    // Deletes a row. A selected row's object stays selected unless
    // deselectObject: it then keeps its selection itself.
    virtual bool DeleteItem(long item, bool deselectObject);
    virtual void OnItemActivated(wxListEvent& event);
    virtual void OnColumnClick(wxListEvent& event);
    virtual void OnMouseEvent(wxMouseEvent& event);
    virtual void OnKeyDown(wxKeyEvent& event);

    bool IsSortAscending() const { return m_SortAscending; }
    // The column (and direction) rows are sorted by, shown by the header's
    // sort arrow; kept by heading when columns come and go.
    void SetSortColumn(int col, bool ascending);
    // Puts an arriving object where the current sort order wants it.
    long InsertRowSorted(bxObjectWithProperties* object);
    int GetSortColumn() const { return m_SortColumn; }
    int GetMouseFlags() const { return m_MouseFlags; }
    const wxArrayString& GetHeadings() const { return m_Headings; }

protected:
    void SelectionChanged(long pickedRow) override;

private:
    void FollowSortHeading();

    void DispatchObjectChanged(wxCommandEvent& e) { OnObjectChanged(e); }
    void DispatchItemActivated(wxListEvent& e) { OnItemActivated(e); }
    void DispatchColumnClick(wxListEvent& e) { OnColumnClick(e); }
    void DispatchKeyDown(wxKeyEvent& e) { OnKeyDown(e); }
    void DispatchMouseEvent(wxMouseEvent& e) { OnMouseEvent(e); }

    bool m_SortAscending = true;
    int m_SortColumn = 0;
    wxString m_SortHeading;
    int m_MouseFlags = 0;
    wxArrayString m_Headings;
    bool m_ControlDown = false;
    int m_Held = 0;
    // Objects selected (true) or deselected while held; their rows are
    // looked up at the release, as rows may come and go meanwhile.
    std::vector<std::pair<const bxObjectWithProperties*, bool>> m_HeldChanges;

    wxDECLARE_EVENT_TABLE();
};

#endif
