#ifndef BX_PROPERTY_GRID_H
#define BX_PROPERTY_GRID_H

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>
#include <wx/propgrid/propgrid.h>
#include <wx/timer.h>

#include "Library/PropertyGridBaseClasses/bxObjectDisplay.h"
#include "Library/PropertyGridBaseClasses/bxSelectionSource.h"

class bxObjectWithProperties;
class bxUndoStack;
class bxProperty;

using bxObjectList = std::vector<bxObjectWithProperties*>;

// The editor of the object library: shows the properties of the objects
// that are selected and writes edits back into them. It follows the
// selection of a view (a list), asking it for the selected objects once told
// of a change; objects that no view shows add and remove themselves as their
// selection changes. It rebuilds itself on a 100 ms timer when something
// changed.
class bxPropertyGrid : public wxPropertyGrid, public bxSelectionFollower, public bxObjectDisplay
{
public:
    bxPropertyGrid();
    bxPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name);
    ~bxPropertyGrid() override;

    // Shows the objects selected in source from now on (null: none).
    void FollowSelectionOf(bxSelectionSource* source);
    void SelectionChanged(bxSelectionSource& source) override;
    void SelectionSourceGone(bxSelectionSource& source) override;

    void AddObject(bxObjectWithProperties* object) override;
    bool RemoveObject(bxObjectWithProperties* object, bool dropReference) override;
    void ForgetDestroyedObject(bxObjectWithProperties* object) override;

    const bxObjectList& GetObjects() const { return Objects(); }
    bool IsRebuildNeeded() const { return m_RebuildNeeded; }
    void ShowObject(bxObjectWithProperties* object);
    void ShowObjects();
    void RefreshValues();
    // Does what one timer tick does (tests call it instead of waiting).
    void Tick();

    // The question asked before a change of a property that wants
    // confirmation; returns wxID_OK or wxID_CANCEL. Tests answer it here.
    using Confirmation = std::function<int(wxWindow* parent, const wxString& question)>;
    static void SetConfirmation(Confirmation confirmation);
    // The undo list the grid opens and discards steps in (none by default).
    void SetUndoHolder(bxUndoStack* holder) { m_UndoHolder = holder; }

    // Read-only rows about the objects shown that are none of their
    // properties (what the program knows of them from elsewhere), under a
    // category of their own after the properties; asked whenever the grid
    // is built. No rows, no category.
    struct InfoRow {
        wxString Label;
        wxString Value;
    };
    using InfoRows = std::function<std::vector<InfoRow>(const bxObjectList& objects)>;
    void SetInfoRows(const wxString& category, InfoRows rows);
    // Lets the program show a read-only value otherwise than it is stored
    // (a date as the user's locale writes it).
    using ValueFormatter = std::function<wxString(const bxProperty& property, const wxString& text)>;
    void SetValueFormatter(ValueFormatter formatter) { m_ValueFormatter = std::move(formatter); }

private:
    void SetUp();
    void AddInfoRows();
    void ShowFormatted(wxPGProperty* gridProperty, const bxProperty& property);
    void ApplyFlags(wxPGProperty* gridProperty, const class bxProperty& property);
    void ShowPropertiesOf(const bxObjectList& objects);
    void OnChanged(wxPropertyGridEvent& event);
    void OnRightClick(wxPropertyGridEvent& event);
    void OnExpanded(wxPropertyGridEvent& event);
    void OnCollapsed(wxPropertyGridEvent& event);
    void OnObjectDeleted(wxCommandEvent& event);
    void OnPropertyChanged(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // Whether a shown object was changed by someone else than this grid.
    bool AnyForeignChange();
    bool Forget(bxObjectWithProperties* object);
    bool IsBound(const bxObjectWithProperties* object) const;
    using wxPropertyGrid::IsShown; // the window's own, next to the one for objects
    bool IsShown(const bxObjectWithProperties* object) const;
    // The shown objects: the source's selection, then those that came by
    // themselves.
    const bxObjectList& Objects() const;
    // Those that came by themselves, in the order they came (compacted on
    // demand).
    const bxObjectList& OwnObjects() const;

    bxSelectionSource* m_Source = nullptr;
    mutable bool m_SourceChanged = false;
    mutable bxObjectList m_Shown;
    mutable bxObjectList m_Objects;
    mutable size_t m_StaleEntries = 0;
    std::unordered_set<const bxObjectWithProperties*> m_Unbound;
    int m_ViewStartX = 0;
    int m_ViewStartY = 0;
    wxPGProperty* m_LastProperty = nullptr;
    wxTimer m_Timer;
    bool m_RebuildNeeded = true;
    bool m_InChange = false;
    // The count of change marks when the shown objects were last all found
    // unchanged by others: until it moves they need no look.
    std::optional<uint64_t> m_UnchangedAtMarks;
    wxString m_SavedState;
    bxUndoStack* m_UndoHolder = nullptr;
    wxString m_InfoCategory;
    InfoRows m_InfoRows;
    ValueFormatter m_ValueFormatter;

    wxDECLARE_EVENT_TABLE();
};

#endif
