#ifndef BX_FILTER_LIST_H
#define BX_FILTER_LIST_H

#include "Library/Object/bxWindowIds.h"
#include <functional>
#include <optional>
#include <wx/imaglist.h>
#include <wx/panel.h>

#include "Library/Controls/bxBaseListPropertyGrid.h"
#include "Library/Controls/bxFilterComboCtrl.h"

class bxPool;
class wxConfigBase;

// The list view of a pool: a filter field over a list with one row per
// object that passes the filter. It follows the pool's and the objects'
// notifications, lets the user choose the columns from a menu on the column
// headers, and removes the selected objects from its context menu.
class bxFilterList : public wxPanel
{
public:
    enum {
        ID_LIST = bxWindowIds::FilterListList,
        ID_FILTER = bxWindowIds::FilterListFilter,
        ID_REMOVE = bxWindowIds::FilterListRemove,
        ID_FIRST_COLUMN_CHOICE = bxWindowIds::FirstColumnChoice
    };

    bxFilterList(wxWindow* parent, wxWindowID id, bxPool* pool, const wxString& name, const wxString& baseFilter);
    ~bxFilterList() override;

    void SetColumns(const bxObjectWithProperties& prototype);
    void AddColumn(const wxString& label, int width, const wxString& name, int format = wxLIST_FORMAT_LEFT);
    void DeleteColumn(size_t index);
    void RefreshList();
    bxFilterComboCtrl* GetFilterCombo() const { return m_FilterCombo; }
    bxBaseListPropertyGrid* GetList() const { return m_List; }
    const wxArrayString& GetColumnLabels() const { return m_ColumnLabels; }
    const wxArrayString& GetAvailableLabels() const { return m_AvailableLabels; }
    int GetRefreshCount() const { return m_RefreshCount; }

    virtual void AppendObject(bxObjectWithProperties* object);
    virtual void OnColumnRightClick(wxListEvent& event);
    // The column chooser's menu, as the right click shows it.
    wxMenu* MakeColumnMenu() const;
    // The shown columns in order with their widths, the sort column and
    // direction and the filter history, kept under group in config.
    void SaveLayout(wxConfigBase& config, const wxString& group) const;
    void RestoreLayout(const wxConfigBase& config, const wxString& group);
    int AvailableColumnOf(const wxString& saved) const;
    // Removes the selected objects from the pool (and deletes them) once the
    // removal question, if one is set, is answered yes. Returns how many.
    size_t RemoveSelectedObjects();
    // The question asked before a removal, given the number of objects;
    // true goes on.
    using RemovalQuestion = std::function<bool(size_t count)>;
    void SetRemovalQuestion(RemovalQuestion question) { m_RemovalQuestion = std::move(question); }
    // Ctrl+C puts the text this makes of the selected objects (in row
    // order) on the clipboard; returns the text copied.
    using CopyFormatter = std::function<wxString(const std::vector<bxObjectWithProperties*>& objects)>;
    void SetCopyFormatter(CopyFormatter formatter) { m_CopyFormatter = std::move(formatter); }
    wxString CopySelectedObjects();

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnPropertyChanged(wxCommandEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);
    void OnFilterChanged(wxCommandEvent& event);
    void OnPoolChanged(wxCommandEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnListKeyDown(wxListEvent& event);
    void OnKindRule(wxCommandEvent& event);
    void DispatchColumnRightClick(wxListEvent& event) { OnColumnRightClick(event); }
    void ClearRows();
    // Whether the list's rows are every object of the pool, in its order.
    bool ShowsWholePool() const;
    // After a pool change the list followed: whether it still shows it whole.
    void KeepWholePoolMark();
    // Loops over a million objects ask for the one this far ahead, so
    // that it is in the cache by its turn.
    static constexpr size_t ObjectsAhead = 16;
    static constexpr size_t ParallelReferenceFrom = 100000;
    // Makes this list a referrer of every row's object; returns those whose
    // own selection it took over.
    std::vector<bxObjectWithProperties*> ReferenceRows(const std::vector<bxObjectWithProperties*>& rows);
    void LetGoOfHidden(const std::vector<bxObjectWithProperties*>& rows,
                       const std::vector<bxObjectWithProperties*>& passing);
    void SelectRowsOf(std::vector<bxObjectWithProperties*> selected,
                      const std::vector<bxObjectWithProperties*>& ownSelection);
    int MeasureText(const wxString& text);

    bxFilterComboCtrl* m_FilterCombo = nullptr;
    bxBaseListPropertyGrid* m_List = nullptr;
    bxPool* m_ObjectPool;
    wxArrayString m_AvailableLabels;
    wxArrayString m_AvailableNames;
    wxArrayString m_ColumnLabels;
    wxArrayString m_ColumnNames;
    wxImageList m_ImageList;
    // Pool batches: changes inside one only mark the list stale, and its end
    // rebuilds the list once.
    int m_BatchDepth = 0;
    bool m_Stale = false;
    int m_RefreshCount = 0;
    RemovalQuestion m_RemovalQuestion;
    CopyFormatter m_CopyFormatter;
    // Measuring a text costs more than the rest of adding a row: the first
    // column is measured again only for a text longer than any before.
    size_t m_LongestMeasured = 0;
    // While the rows hold every object of the pool, the pool's change count
    // they were known to match at (see bxObjectSequence::Changes). A filter
    // then passes objects in the rows' order, already sorted by the column.
    std::optional<uint64_t> m_WholePoolAt;

    wxDECLARE_EVENT_TABLE();
};

#endif
