/*
 * Fills a property grid with the properties of a set of objects and writes the user's edits back
 * into each of them. The set is the followed source's selection plus objects that add themselves;
 * changes to it mostly just set flags, and the lists are put in order when Objects or OwnObjects
 * next reads them. Tick, driven by the timer, either rebuilds all rows or, when only values
 * changed elsewhere, refreshes them in place. An edit goes through OnChanged, which holds Tick
 * off, records undo values, stores the new value object by object and notifies those who refer to
 * them.
 */
#include "Library/Controls/bxPropertyGrid.h"

#include <algorithm>
#include <vector>
#include <wx/msgdlg.h>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxUndoStack.h"

namespace {

// The event table and both constructors use this id, so that the timer's events reach OnTimer.
constexpr int GridTimerId = 6000;

// One hook serves all grids. As a local static it is constructed at its first use, so it can be
// set before any grid exists.
bxPropertyGrid::Confirmation& ConfirmationHook()
{
    static bxPropertyGrid::Confirmation hook;
    return hook;
}

// The caller goes on only when the answer is wxID_OK; any other value counts as a refusal.
int AskForConfirmation(wxWindow* parent, const wxString& question)
{
    if (ConfirmationHook())
        return ConfirmationHook()(parent, question);
    wxMessageDialog dialog(parent, question, _("Warning"), wxOK | wxCANCEL | wxICON_EXCLAMATION);
    return dialog.ShowModal();
}

} // namespace

wxBEGIN_EVENT_TABLE(bxPropertyGrid, wxPropertyGrid)
    EVT_PG_CHANGED(wxID_ANY, bxPropertyGrid::OnChanged)
    EVT_PG_RIGHT_CLICK(wxID_ANY, bxPropertyGrid::OnRightClick)
    EVT_PG_ITEM_EXPANDED(wxID_ANY, bxPropertyGrid::OnExpanded)
    EVT_PG_ITEM_COLLAPSED(wxID_ANY, bxPropertyGrid::OnCollapsed)
    EVT_COMMAND(wxID_ANY, bxEVT_OBJECT_DELETED, bxPropertyGrid::OnObjectDeleted)
    EVT_COMMAND(wxID_ANY, bxEVT_PROPERTY_CHANGED, bxPropertyGrid::OnPropertyChanged)
    EVT_TIMER(GridTimerId, bxPropertyGrid::OnTimer)
wxEND_EVENT_TABLE()

void bxPropertyGrid::SetConfirmation(Confirmation confirmation)
{
    // An empty function brings the message dialog back.
    ConfirmationHook() = std::move(confirmation);
}

bxPropertyGrid::bxPropertyGrid() : m_Timer(this, GridTimerId)
{
}

bxPropertyGrid::bxPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxPropertyGrid(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name), m_Timer(this, GridTimerId)
{
    // m_RebuildNeeded starts out true, so the first tick builds the grid without waiting for a
    // change.
    m_Timer.Start(100);
    // Shown in a row whose value is unspecified, as it becomes when the selected objects disagree.
    SetUnspecifiedValueAppearance(wxPGCell("<..>"));
    SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    SetWindowStyleFlag(wxPG_NO_INTERNAL_BORDER);
}

// Both directions are untied, so that neither the source nor an object keeps a pointer to a grid
// that is gone. Only the grid's own objects need this: those from the source's selection were
// never marked or referenced here.
bxPropertyGrid::~bxPropertyGrid()
{
    m_Timer.Stop();
    if (m_Source)
        m_Source->RemoveSelectionFollower(this);
    for (bxObjectWithProperties* object : OwnObjects()) {
        if (IsBound(object))
            object->SetGridEntry(bxObjectWithProperties::GridEntry::None);
        else
            object->RemoveReference(this);
    }
}

// Objects bound to this grid (the usual case) keep their place in the list
// themselves; others are looked up in m_Shown and followed as a referrer.
bool bxPropertyGrid::IsBound(const bxObjectWithProperties* object) const
{
    // The grid has several base classes; the cast takes the address of its bxObjectDisplay part
    // for the comparison.
    return object->GetGrid() == static_cast<const bxObjectDisplay*>(this);
}

bool bxPropertyGrid::IsShown(const bxObjectWithProperties* object) const
{
    return IsBound(object) ? object->GetGridEntry() == bxObjectWithProperties::GridEntry::Shown
                           : m_Unbound.count(object) > 0;
}

// The old source is left before the new one is joined, so following the same source again does not
// register the grid twice. With null, the objects that came by themselves remain.
void bxPropertyGrid::FollowSelectionOf(bxSelectionSource* source)
{
    if (m_Source)
        m_Source->RemoveSelectionFollower(this);
    m_Source = source;
    if (m_Source)
        m_Source->AddSelectionFollower(this);
    m_SourceChanged = true;
    m_RebuildNeeded = true;
}

void bxPropertyGrid::SelectionChanged(bxSelectionSource&)
{
    m_SourceChanged = true;
    m_RebuildNeeded = true;
}

// A source the grid has already left is ignored. The copied selection is emptied at once, so that
// no pointers from the lost source linger in it.
void bxPropertyGrid::SelectionSourceGone(bxSelectionSource& source)
{
    if (m_Source != &source)
        return;
    m_Source = nullptr;
    m_Shown.clear();
    m_RebuildNeeded = true;
}

void bxPropertyGrid::AddObject(bxObjectWithProperties* object)
{
    using Entry = bxObjectWithProperties::GridEntry;
    // With the list [A, B] and A just forgotten, A's entry is still there but stale. Marking A as
    // shown now would revive it, and the append below would give [A, B, A]; compacting first gives
    // [B], then [B, A].
    if (IsBound(object)) {
        if (object->GetGridEntry() == Entry::Shown)
            return;
        // A stale entry of this object must not come back beside the new one.
        if (object->GetGridEntry() == Entry::Stale)
            OwnObjects();
        object->SetGridEntry(Entry::Shown);
    } else {
        // The insertion is also the test for a duplicate: it fails when the object is already
        // shown.
        if (!m_Unbound.insert(object).second)
            return;
        if (m_StaleEntries > 0)
            OwnObjects();
        object->AddReference(this);
    }
    m_Objects.push_back(object);
    m_SourceChanged = true;
    m_RebuildNeeded = true;
}

bool bxPropertyGrid::RemoveObject(bxObjectWithProperties* object, bool dropReference)
{
    // A bound object was added without a reference, so there is none to drop.
    if (dropReference && !IsBound(object))
        object->RemoveReference(this);
    return Forget(object);
}

// Removing one of many shown objects costs O(1): its entry in the list goes
// stale and the list is compacted once, when it is next read.
bool bxPropertyGrid::Forget(bxObjectWithProperties* object)
{
    using Entry = bxObjectWithProperties::GridEntry;
    // Setting a bound object's entry to stale and erasing an unbound one from the set have the
    // same effect: IsShown turns false, which is what the compaction in OwnObjects goes by.
    if (IsBound(object)) {
        if (object->GetGridEntry() != Entry::Shown)
            return false;
        object->SetGridEntry(Entry::Stale);
    } else if (!m_Unbound.erase(object)) {
        return false;
    }
    ++m_StaleEntries;
    m_SourceChanged = true;
    m_RebuildNeeded = true;
    return true;
}

void bxPropertyGrid::ForgetDestroyedObject(bxObjectWithProperties* object)
{
    // The compaction that follows calls IsShown, which reads the object. It therefore has to
    // happen now, while the object can still be read, and not at some later read of the list.
    Forget(object);
    // The list must not keep the address of an object that is gone.
    OwnObjects();
}

// The joined list is cached until m_SourceChanged is set, which AddObject and Forget do too
// because their objects form its tail. The reference returned is to that cache: a call after a
// change refills the same vector, so a loop during which the set may change needs a copy.
const bxObjectList& bxPropertyGrid::Objects() const
{
    if (!m_Source)
        return OwnObjects();
    if (m_SourceChanged) {
        m_SourceChanged = false;
        m_Shown = m_Source->GetSelectedObjects();
        const bxObjectList& own = OwnObjects();
        m_Shown.insert(m_Shown.end(), own.begin(), own.end());
    }
    return m_Shown;
}

const bxObjectList& bxPropertyGrid::OwnObjects() const
{
    using Entry = bxObjectWithProperties::GridEntry;
    if (m_StaleEntries > 0) {
        // Keeps the order of the rest: [A, B, C] with B stale becomes [A, C]. A bound object that
        // is dropped goes back to None, so that adding it later is not taken for the stale case.
        auto kept = std::remove_if(m_Objects.begin(), m_Objects.end(), [this](bxObjectWithProperties* o) {
            if (IsShown(o))
                return false;
            if (IsBound(o))
                o->SetGridEntry(Entry::None);
            return true;
        });
        m_Objects.erase(kept, m_Objects.end());
        m_StaleEntries = 0;
    }
    return m_Objects;
}

// Meant for a row just made, which starts enabled and visible, so only flags that are set need any
// action.
void bxPropertyGrid::ApplyFlags(wxPGProperty* gridProperty, const bxProperty& property)
{
    if (property.HasFlag(bxPROP_DISABLED))
        EnableProperty(gridProperty, false);
    if (property.HasFlag(bxPROP_HIDDEN))
        gridProperty->Hide(true, wxPG_RECURSE);
    if (property.HasFlag(bxPROP_PASSWORD))
        gridProperty->SetAttribute("Password", true);
}

// Only a value nobody edits here: an edit would start from the shown text.
void bxPropertyGrid::ShowFormatted(wxPGProperty* gridProperty, const bxProperty& property)
{
    // A category has no value to format. Setting the value from code sends no change event, so the
    // formatted text is not written back to the object.
    if (!m_ValueFormatter || !property.HasFlag(bxPROP_DISABLED) || gridProperty->IsCategory())
        return;
    const wxString stored = property.GetDisplayString();
    const wxString shown = m_ValueFormatter(property, stored);
    if (shown != stored)
        gridProperty->SetValue(shown);
}

// Asks for no rebuild: the rows appear when the grid is next built.
void bxPropertyGrid::SetInfoRows(const wxString& category, InfoRows rows)
{
    m_InfoCategory = category;
    m_InfoRows = std::move(rows);
}

// Their names start with a character no property name has, so that no
// refresh takes them for a property.
void bxPropertyGrid::AddInfoRows()
{
    if (!m_InfoRows || Objects().empty())
        return;
    const std::vector<InfoRow> rows = m_InfoRows(Objects());
    if (rows.empty())
        return;
    // Rows appended after a category go into it, so it has to come first. Each row's name is made
    // from its label, so the labels should differ from one another.
    Append(new wxPropertyCategory(m_InfoCategory, "\x01info"));
    for (const InfoRow& row : rows) {
        wxPGProperty* shown = Append(new wxStringProperty(row.Label, "\x01info:" + row.Label, row.Value));
        shown->ChangeFlag(wxPG_PROP_READONLY, true);
    }
}

void bxPropertyGrid::ShowObject(bxObjectWithProperties* object)
{
    // Only the scroll position is saved, and it must be taken before Clear. Which rows are open is
    // kept by the properties themselves and applied again below. The grid stays hidden meanwhile,
    // so the half-built state is not painted.
    m_SavedState = SaveEditableState(wxPropertyGridInterface::ScrollPosState);
    Show(false);
    Clear();
    for (bxProperty* property : object->GetProperties()) {
        wxPGProperty* gridProperty = property->AddPropertyToPropertyGrid(this);
        if (!gridProperty)
            continue;
        ApplyFlags(gridProperty, *property);
        ShowFormatted(gridProperty, *property);
        if (property->IsExpanded())
            Expand(gridProperty);
    }
    AddInfoRows();
    RestoreEditableState(m_SavedState);
    Show(true);
}

void bxPropertyGrid::ShowObjects()
{
    m_SavedState = SaveEditableState(wxPropertyGridInterface::ScrollPosState);
    Show(false);
    Clear();
    const bxObjectList& objects = Objects();
    // With nothing selected the grid simply stays empty after Clear.
    if (!objects.empty())
        ShowPropertiesOf(objects);
    AddInfoRows();
    RestoreEditableState(m_SavedState);
    Show(true);
}

// The first object's properties, each shown as "differs" once another object
// holds another value, and only where every object has it. The objects are
// walked once, all properties at a time: with a million of them, one walk
// per property spent most of its time waiting for memory.
void bxPropertyGrid::ShowPropertiesOf(const bxObjectList& objects)
{
    // What is known of one row during the walk. Once gone is set the row may have been deleted, so
    // gridProperty must not be touched again.
    struct Shown
    {
        const bxProperty* property;
        wxPGProperty* gridProperty;
        bxPropertyLocator locator;
        bool differs;
        bool gone;
    };
    const bxObjectWithProperties* first = objects.front();
    std::vector<Shown> shown;
    for (bxProperty* property : first->GetProperties()) {
        wxPGProperty* gridProperty = property->AddPropertyToPropertyGrid(this);
        if (!gridProperty)
            continue;
        ApplyFlags(gridProperty, *property);
        ShowFormatted(gridProperty, *property);
        shown.push_back({property, gridProperty, bxPropertyLocator(property->GetName()), false, false});
    }
    // The first object supplies the values to compare with, so the walk starts at the second. With
    // values 5, 5 and 7, the second object changes nothing and the third marks the row as
    // differing, once.
    for (size_t i = 1; i < objects.size(); ++i) {
        const bxObjectWithProperties* object = objects[i];
        // Objects of the first one's shape have its properties; once a
        // value differs only other shapes need a look for it.
        const bool sameShape = first->GetShape() && object->GetShape() == first->GetShape();
        for (Shown& each : shown) {
            if (each.gone || (each.differs && sameShape))
                continue;
            bxProperty* own = each.locator.Find(*object);
            if (!own) {
                // Deleting a category would delete the rows inside it too, while other entries of
                // shown still point to them; so it is hidden instead.
                if (each.gridProperty->IsCategory())
                    HideProperty(each.gridProperty, true, wxPG_RECURSE);
                else
                    DeleteProperty(each.gridProperty);
                each.gone = true;
            } else if (!each.differs && own->Compare(*each.property) != 0) {
                each.differs = true;
                own->UpdateGridProperty(each.gridProperty);
            }
        }
    }
}

void bxPropertyGrid::RefreshValues()
{
    // For each row, the first object having the property becomes the reference. With two objects,
    // if the first changed to 5 and the second holds 6, the row is set to 5 and then made
    // unspecified; if the second holds 5 as well, the 5 stays.
    for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        wxPGProperty* gridProperty = *it;
        const bxProperty* reference = nullptr;
        for (bxObjectWithProperties* object : Objects()) {
            bxProperty* property = object->FindProperty(gridProperty->GetName());
            if (!property)
                continue;
            if (!reference) {
                reference = property;
            } else if (property->Compare(*reference) != 0 || property->GetFlags() != reference->GetFlags()) {
                if (!gridProperty->IsValueUnspecified())
                    gridProperty->SetValueToUnspecified();
                continue;
            }
            if (object->IsChanged() && property->IsChanged()) {
                const wxVariant value = property->GetValue();
                if (!value.IsNull()) {
                    gridProperty->SetValue(value);
                    if (!property->HasFlag(bxPROP_DISABLED))
                        EnableProperty(gridProperty, true);
                    const bool hidden = property->HasFlag(bxPROP_HIDDEN);
                    // Equal here means that row and flag disagree: hidden but still visible, or
                    // not hidden but out of sight.
                    if (hidden == gridProperty->IsVisible())
                        gridProperty->Hide(hidden, wxPG_RECURSE);
                    RefreshProperty(gridProperty);
                }
            }
            property->SetChanged(false);
        }
    }
    // The objects' marks are cleared only after all rows are done, because each row tests
    // IsChanged again; clearing them earlier would leave later rows with old values.
    for (bxObjectWithProperties* object : Objects())
        object->SetChangedBy(nullptr, false);
}

bool bxPropertyGrid::AnyForeignChange()
{
    // The count is compared before any object is looked at, so an idle tick costs one comparison
    // however many objects are shown. It is remembered only when the walk found no foreign change.
    const uint64_t marks = bxObjectWithProperties::ChangeMarks();
    if (m_UnchangedAtMarks == marks)
        return false;
    for (const bxObjectWithProperties* object : Objects())
        if (object->IsChanged() && object->GetChangedBy() != this)
            return true;
    m_UnchangedAtMarks = marks;
    return false;
}

void bxPropertyGrid::Tick()
{
    // A confirmation dialog runs its own event loop, so ticks arrive in the middle of OnChanged. A
    // rebuild then would delete the row whose value is being stored.
    if (m_InChange)
        return;
    if (m_RebuildNeeded) {
        // Cleared before building, so that a change reported during the build leads to another
        // one. A rebuild reads all values anew, which is why it goes before a refresh.
        m_RebuildNeeded = false;
        m_UnchangedAtMarks.reset(); // objects shown now may have changed before
        if (Objects().size() == 1)
            ShowObject(Objects().front());
        else
            ShowObjects();
    } else if (AnyForeignChange()) {
        RefreshValues();
    }
}

void bxPropertyGrid::OnTimer(wxTimerEvent&)
{
    Tick();
}

void bxPropertyGrid::OnChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* gridProperty = event.GetProperty();
    if (Objects().empty() || !gridProperty)
        return;
    // OnPropertyChanged goes back to this position and row when the notification arrives.
    GetViewStart(&m_ViewStartX, &m_ViewStartY);
    m_LastProperty = gridProperty;
    bool confirmed = false;
    bxProperty* previous = nullptr;
    int index = 0;
    // Objects may leave the list while a question is open: walk a copy.
    const bxObjectList objects = Objects();
    // The step is opened before the loop, so that the edit of many objects is undone as one.
    if (m_UndoHolder && objects.front()->GetUndoHolder())
        m_UndoHolder->BeginStep();
    for (bxObjectWithProperties* object : objects) {
        m_InChange = true;
        bxProperty* property = object->FindProperty(gridProperty->GetName());
        if (!property) {
            m_InChange = false;
            continue;
        }
        // One answer covers all the objects: the first property that wants confirmation asks, the
        // rest go ahead.
        if (property->HasFlag(bxPROP_CONFIRM) && !confirmed) {
            if (AskForConfirmation(this, property->GetConfirmText(gridProperty)) != wxID_OK) {
                if (m_UndoHolder)
                    m_UndoHolder->DiscardNewestStep();
                // The row already shows what the user typed; building the grid again shows the
                // values the objects hold. m_InChange stays set until that is done.
                ShowObjects();
                m_InChange = false;
                return;
            }
            confirmed = true;
        }
        // The old value has to be cloned before SetValueFromGrid overwrites it.
        if (bxUndoStack* holder = object->GetUndoHolder())
            holder->RecordValue(property, property->CloneValue());
        // Counts only objects that have the property: of three objects where the second lacks it,
        // the first gets 0 and the third gets 1. Likewise, previous is the property last written,
        // not that of the neighbouring object.
        property->SetObjectIndex(index);
        if (property->SetValueFromGrid(gridProperty, previous))
            gridProperty->SetValueFromString(property->GetValueAsString(0), wxPG_PROGRAMMATIC_VALUE);
        object->PostToReferences(bxEVT_PROPERTY_CHANGED, this, property->GetIdentifier(), wxString());
        // Queued, so it is handled later and not inside this loop. It carries neither client data
        // nor a string, so OnPropertyChanged takes it as a reason to rebuild.
        if (IsBound(object))
            AddPendingEvent(wxCommandEvent(bxEVT_PROPERTY_CHANGED)); // bound objects do not tell their grid
        if (property->HasFlag(bxPROP_NOTIFY_OBJECT))
            object->OnPropertyChanged(property->GetName());
        ++index;
        previous = property;
        m_InChange = false;
    }
}

void bxPropertyGrid::OnRightClick(wxPropertyGridEvent& event)
{
    if (Objects().empty() || !event.GetProperty())
        return;
    const wxString name = event.GetProperty()->GetName();
    for (bxObjectWithProperties* object : Objects())
        if (bxProperty* property = object->FindProperty(name))
            property->OnRightClick(this, name);
}

void bxPropertyGrid::OnExpanded(wxPropertyGridEvent& event)
{
    if (Objects().empty() || !event.GetProperty())
        return;
    const wxString name = event.GetProperty()->GetName();
    // Stored in every shown object, because Clear throws the rows away and ShowObject reads the
    // state back from the property.
    for (bxObjectWithProperties* object : Objects())
        if (bxProperty* property = object->FindProperty(name))
            property->SetExpanded(true, name);
}

void bxPropertyGrid::OnCollapsed(wxPropertyGridEvent& event)
{
    if (Objects().empty() || !event.GetProperty())
        return;
    const wxString name = event.GetProperty()->GetName();
    for (bxObjectWithProperties* object : Objects())
        if (bxProperty* property = object->FindProperty(name))
            property->SetExpanded(false, wxString());
}

void bxPropertyGrid::OnObjectDeleted(wxCommandEvent& event)
{
    // An object followed as a referrer is being destroyed: drop it.
    auto* object = static_cast<bxObjectWithProperties*>(event.GetEventObject());
    if (m_Unbound.erase(object)) {
            m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
        m_RebuildNeeded = true;
    }
}

void bxPropertyGrid::OnPropertyChanged(wxCommandEvent& event)
{
    Scroll(m_ViewStartX, m_ViewStartY);
    // A rebuild since the edit may have deleted that row. The pointer is therefore only compared
    // with the rows that exist, and used once it is found among them.
    if (m_LastProperty) {
        for (wxPropertyGridIterator it = GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            if (*it == m_LastProperty) {
                SelectProperty(m_LastProperty, false);
                break;
            }
    }
    // An event that has this grid as its client data, or that carries a string, causes no rebuild.
    if (event.GetClientData() != this && event.GetString().empty())
        m_RebuildNeeded = true;
}
