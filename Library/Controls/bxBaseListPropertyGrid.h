#ifndef BX_BASE_LIST_PROPERTY_GRID_H
#define BX_BASE_LIST_PROPERTY_GRID_H

#include <wx/arrstr.h>

#include "Library/Controls/bxBaseList.h"

struct bxRowSpan;

// The list the program shows: selecting rows selects their objects (which
// then show themselves in their property grid), Ctrl+A selects every
// listed object, and a click on a column header sorts the rows by the
// property shown in that column, the direction flipping at every click.
class bxBaseListPropertyGrid : public bxBaseList
{
public:
    // Mouse flags: the modifiers and the button of the last mouse event.
    enum { MouseCtrl = 1, MouseShift = 2, MouseAlt = 4, MouseLeft = 8, MouseRight = 16, MouseMiddle = 32 };

    bxBaseListPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    bool DeleteColumn(int col) override;
    long DeselectAll() override;
    // The highlighted rows. Since the objects follow the rows after every
    // input (SyncObjectsToRows) and the rows follow the objects otherwise,
    // the rows' objects tell, unless a sync is still due. The toolkit's own
    // look-up of a row searches its whole list of highlighted rows: for a
    // few hundred thousand of them over a long list that took minutes.
    std::vector<long> GetSelectedRows() const override;
    // The rows whose objects are selected, whatever is highlighted.
    std::vector<long> RowsOfSelectedObjects() const;
    void OnItemSelected(wxListEvent& event) override;
    void OnItemDeselected(wxListEvent& event) override;

    virtual void OnObjectChanged(wxCommandEvent& event);
    virtual void SortByColumn(int col, bool ascending);
    virtual long InsertColumn(long col, const wxString& heading, int format = wxLIST_FORMAT_LEFT, int width = -1);
    virtual bool DeleteItem(long item, bool deselectObject);
    virtual void OnItemActivated(wxListEvent& event);
    virtual void OnColumnClick(wxListEvent& event);
    virtual void OnMouseEvent(wxMouseEvent& event);
    virtual void OnKeyDown(wxKeyEvent& event);
    virtual void OnObjectSelected(bxObjectWithProperties* object);
    virtual void OnObjectDeselected(bxObjectWithProperties* object);

    bool IsSortAscending() const { return m_SortAscending; }
    // The column (and direction) rows are sorted by, shown by the header's
    // sort arrow; kept by heading when columns come and go.
    void SetSortColumn(int col, bool ascending);
    // Puts an arriving object where the current sort order wants it.
    long InsertRowSorted(bxObjectWithProperties* object);
    int GetSortColumn() const { return m_SortColumn; }
    int GetMouseFlags() const { return m_MouseFlags; }
    const wxArrayString& GetHeadings() const { return m_Headings; }

    // Sets a row's selected state without treating it as the user's choice.
    void SelectRowQuietly(long row, bool selected);
    void SetSelectedRowsQuietly(const std::vector<long>& rows)
    {
        ++m_Quiet;
        SetSelectedRows(rows);
        --m_Quiet;
    }
    bool IsChangingRowsQuietly() const { return m_Quiet > 0; }
    // Ctrl+A: every row and its object.
    void SelectAllRows();
    // Makes the objects' selection follow the highlighted rows, as the user
    // left them (the control reports no event per row for a range, or for
    // the rows a click deselects).
    void SyncObjectsToRows();
    // How often the objects, following the toolkit's changes instead of
    // reading the rows back, were found out of step and read them back.
    size_t GetFollowMisses() const { return m_FollowMisses; }

private:
    // The row under a point of the list, or wxNOT_FOUND off the rows.
    long RowAt(const wxPoint& where) const;
    long FocusedRow() const;
    bool IsOverHighlightedRow(const wxPoint& where) const;
    void FollowLeftClick(const wxMouseEvent& event);
    void FollowLeftUp(const wxMouseEvent& event);
    void FollowRowMoveKey(const wxKeyEvent& event);
    void FollowExtension(long from, long to);
    void SetObjectsOfRows(const bxRowSpan& rows, bool selected);
    void CheckSelectedCountSoon();
    static bool MayChangeRows(int keyCode);
    void FollowSortHeading();
    // Once the events of the gesture at hand are handled.
    void SyncObjectsSoon();

    void DispatchObjectChanged(wxCommandEvent& e) { OnObjectChanged(e); }
    void DispatchItemSelected(wxListEvent& e) { OnItemSelected(e); }
    void DispatchItemDeselected(wxListEvent& e) { OnItemDeselected(e); }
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
    int m_Quiet = 0;
    bool m_SyncPending = false;
    // Set by a gesture whose changes the objects follow without reading the
    // rows back (a Ctrl+click, a Shift+click, Shift with a navigation key,
    // Space), until the next one: the toolkit's events for single rows then
    // tell the rest.
    bool m_RowEventsTellAll = false;
    // The row the toolkit extends Shift ranges from, set as it sets it.
    long m_Anchor = -1;
    // A plain click on a highlighted row: the toolkit leaves it alone
    // highlighted when the button comes up.
    bool m_SelectsSingleOnUp = false;
    bool m_CountCheckPending = false;
    size_t m_FollowMisses = 0;

    wxDECLARE_EVENT_TABLE();
};

#endif
