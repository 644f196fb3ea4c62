#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"

#include <algorithm>

#include <wx/listctrl.h>
#include <wx/xml/xml.h>

#include "Library/PropertyGridBaseClasses/bxMultiProperties.h"
#include "Library/PropertyGridBaseClasses/bxObjectDisplay.h"
#include "Library/PropertyGridBaseClasses/bxSideTable.h"
#include "Library/PropertyGridBaseClasses/bxUndoStack.h"

wxIMPLEMENT_DYNAMIC_CLASS(bxObjectWithProperties, bxObjectWithReference);

namespace {

// "Size.X" gives "Size"; a name without a dot comes back whole.
wxString BeforeFirstDot(const wxString& name)
{
    const int dot = name.Find('.');
    return dot == wxNOT_FOUND ? name : name.Left(static_cast<size_t>(dot));
}

// SaveToXml uses the group as an element name, and XML names can't hold spaces: "Main data"
// becomes "Main_data".
wxString GroupFromLabel(const wxString& label)
{
    wxString group(label);
    group.Replace(" ", "_");
    return group;
}

} // namespace

namespace {

// Never destroyed, as objects may outlive the end of main.
bxSideTable<bxObjectWithProperties, void*>& ChangedByTable()
{
    static auto* table = new bxSideTable<bxObjectWithProperties, void*>;
    return *table;
}

bxSideTable<bxObjectWithProperties, bxUndoStack*>& UndoHolders()
{
    static auto* table = new bxSideTable<bxObjectWithProperties, bxUndoStack*>;
    return *table;
}

} // namespace

bxObjectWithProperties::bxObjectWithProperties(bxObjectDisplay* grid)
    : m_Frame(bxObjectFrame::Of(bxPropertyLayout::Empty(), nullptr, grid)), m_HasChangedBy(false),
      m_HasUndoHolder(false)
{
}

bxObjectWithProperties::~bxObjectWithProperties()
{
    // The side tables go by the object's address, so entries left behind would pass to a later
    // object created at the same place.
    if (bxUndoStack* holder = GetUndoHolder()) {
        holder->ForgetObject(this);
        UndoHolders().Set(this, nullptr);
    }
    if (m_HasChangedBy)
        ChangedByTable().Set(this, nullptr);
    // The derived parts of the object, with any properties that are members there, are already
    // destroyed at this point. The display may drop its pointer but must not walk the properties.
    if (GetGrid() && m_GridEntry != GridEntry::None)
        GetGrid()->ForgetDestroyedObject(this);
}

bxUndoStack* bxObjectWithProperties::StoredUndoHolder() const
{
    return UndoHolders().Get(this);
}

void bxObjectWithProperties::SetUndoHolder(bxUndoStack* holder)
{
    // Clearing a holder that was never set needs no visit to the table. The flag takes its new
    // state from what Set returns.
    if (holder || m_HasUndoHolder)
        m_HasUndoHolder = UndoHolders().Set(this, holder);
}

void* bxObjectWithProperties::GetChangedBy() const
{
    return m_HasChangedBy ? ChangedByTable().Get(this) : nullptr;
}

void bxObjectWithProperties::NotifyReferences(wxEventType eventType, void* clientData, int code,
                                              wxString text)
{
    // The changer is recorded before the listeners are told, so a listener can already ask
    // GetChangedBy.
    if (eventType == bxEVT_PROPERTY_CHANGED)
        SetChangedBy(clientData, true);
    bxObjectWithReference::NotifyReferences(eventType, clientData, code, text);
}

void bxObjectWithProperties::AddProperty(bxProperty* property)
{
    ForgetShape();
    // Names come from the untranslated text a property was made with (its
    // name before it joined a group), never from its shown label.
    const wxString& group = property->GetGroup();
    const wxString ownName = !group.empty() && property->GetName().StartsWith(group)
                                 ? property->GetName().Mid(group.length())
                                 : property->GetName();
    if (property->IsCategory())
        SetLayout(Layout()->WithGroup(bxInternString(GroupFromLabel(ownName))));
    else
        property->SetName(Layout()->Group() + ownName);
    property->SetGroup(Layout()->Group());
    const bxPropertyRange properties = GetProperties();
    for (size_t i = 0; i < properties.size(); ++i) {
        if (properties[i]->GetName() == property->GetName()) {
            SetLayout(Layout()->WithoutIndex(i));
            break;
        }
    }
    const std::ptrdiff_t offset = reinterpret_cast<const char*>(property) - reinterpret_cast<const char*>(this);
    SetLayout(Layout()->WithAppended(offset));
}

// Both objects must be of the same class, since the offsets are taken over as they are.
void bxObjectWithProperties::AdoptShapeFrom(const bxObjectWithProperties& prototype)
{
    // GetProperties reads the layout, so this has to come before the two ranges are walked side by
    // side.
    SetLayout(prototype.Layout());
    const bxPropertyRange mine = GetProperties();
    const bxPropertyRange theirs = prototype.GetProperties();
    for (size_t i = 0; i < mine.size(); ++i)
        mine[i]->CopyShapeFrom(*theirs[i], this);
    // A prototype that follows a shape itself passes that one on. Objects adopted in a chain thus
    // share one shape pointer, which is what bxPropertyLocator compares.
    m_Frame = m_Frame->WithShape(prototype.GetShape() ? prototype.GetShape() : &prototype);
}

bxProperty* bxObjectWithProperties::FindProperty(const wxString& name) const
{
    // For "Size.X" the whole "Size" property is returned if it has a part "X"; the caller has to
    // work out the part.
    const bool mayNamePart = name.Find('.') != wxNOT_FOUND;
    for (bxProperty* property : GetProperties()) {
        if (mayNamePart && property->IsMultiValue()) {
            const wxString& own = property->GetName();
            if (name.length() > own.length() + 1 && name.StartsWith(own) && name[own.length()] == '.' &&
                property->HasPartName(name.Mid(own.length() + 1)))
                return property;
        }
        if (property->HasName(name))
            return property;
    }
    return nullptr;
}

bxProperty* bxObjectWithProperties::FindPropertyByLabel(const wxString& label) const
{
    for (bxProperty* property : GetProperties())
        if (property->GetLabel() == label)
            return property;
    return nullptr;
}

wxString bxObjectWithProperties::GetPropertyValueString(const wxString& name) const
{
    // The part after the dot is cut off and not checked, so "Size.X" gives the text of all of
    // "Size". An unknown name gives an empty string, the same as an empty value.
    const wxString key = BeforeFirstDot(name);
    for (bxProperty* property : GetProperties())
        if (property->HasName(key))
            return property->GetValueAsString(0);
    return wxString();
}

wxString bxObjectWithProperties::GetPropertyText(const wxString& name) const
{
    const wxString key = BeforeFirstDot(name);
    for (bxProperty* property : GetProperties())
        if (property->HasName(key))
            return property->GetDisplayString();
    return wxString();
}

bxPropertyList* bxObjectWithProperties::GetProperties(bxPropertyList* out) const
{
    out->clear();
    // The list holds pointers into this object, so they are good only while it lives.
    for (bxProperty* property : GetProperties())
        out->push_back(property);
    return out;
}

void bxObjectWithProperties::GetListProperties(bxPropertyList& out) const
{
    out.clear();
    for (bxProperty* property : GetProperties())
        if (property->HasFlag(bxPROP_LIST_COLUMN))
            out.push_back(property);
}

wxArrayString bxObjectWithProperties::GetColumnLabels() const
{
    wxArrayString labels;
    for (bxProperty* property : GetProperties())
        if (property->HasFlag(bxPROP_LIST_COLUMN))
            labels.Add(property->GetLabel());
    return labels;
}

wxArrayString bxObjectWithProperties::GetColumnNames() const
{
    wxArrayString names;
    for (bxProperty* property : GetProperties())
        if (property->HasFlag(bxPROP_LIST_COLUMN))
            names.Add(property->GetName());
    return names;
}

wxString bxObjectWithProperties::GetColumnValue(int column) const
{
    if (column < 0)
        return wxString();
    // Columns count flagged properties only, in the same order as GetColumnLabels and
    // GetColumnNames. If the properties at 0, 2 and 3 are flagged, column 1 is the one at 2.
    int index = 0;
    for (bxProperty* property : GetProperties()) {
        if (!property->HasFlag(bxPROP_LIST_COLUMN))
            continue;
        if (index++ == column)
            return GetPropertyText(property->GetName());
    }
    return wxString();
}

void bxObjectWithProperties::FillListItem(const wxString& name, wxListItem& item) const
{
    item.SetMask(item.GetMask() | wxLIST_MASK_TEXT);
    item.SetText(GetPropertyText(name));
}

void bxObjectWithProperties::CopyValuesFrom(const bxObjectWithProperties& other)
{
    for (bxProperty* property : GetProperties()) {
        // Properties are matched by name, so the two objects may have different layouts; a
        // property without a counterpart keeps its value.
        bxProperty* source = other.FindProperty(property->GetName());
        if (!source)
            continue;
        // Setting a multi-value property from text would reach part 0 alone, as that is SetValue's
        // default part.
        if (property->IsMultiValue() && source->IsMultiValue())
            static_cast<bxMultiProperty*>(property)->CopyParts(*static_cast<bxMultiProperty*>(source));
        else
            property->SetValue(wxVariant(source->GetValueAsString(0)));
        // Copied last, so the flags end up as the source's whatever setting the value did to them.
        property->SetFlags(source->GetFlags());
    }
}

bxObjectWithProperties* bxObjectWithProperties::CreateNew()
{
    return new bxObjectWithProperties(nullptr);
}

namespace {

std::vector<bxSelectionKeeper*>& Keepers()
{
    // Built on first use, so a keeper registering during static initialisation finds it ready. The
    // pointers aren't owned: a keeper must unregister before it is destroyed.
    static std::vector<bxSelectionKeeper*> keepers;
    return keepers;
}

bool AnyKeeperHasSelection()
{
    for (const bxSelectionKeeper* keeper : Keepers())
        if (keeper->HasSelection())
            return true;
    return false;
}

} // namespace

void bxSelectionKeeper::Register(bxSelectionKeeper* keeper)
{
    // The order of registration is the order in which keepers are asked, and the first one that
    // knows an object decides.
    Keepers().push_back(keeper);
}

void bxSelectionKeeper::Unregister(bxSelectionKeeper* keeper)
{
    Keepers().erase(std::remove(Keepers().begin(), Keepers().end(), keeper), Keepers().end());
}

bool bxObjectWithProperties::IsSelected() const
{
    if (!AnyKeeperHasSelection())
        return m_Selected;
    // An empty optional means that the keeper doesn't know the object, and the next one is asked.
    // A false is an answer and ends the search.
    for (const bxSelectionKeeper* keeper : Keepers())
        if (const std::optional<bool> selected = keeper->SelectionOf(*this))
            return *selected;
    return m_Selected;
}

bool bxObjectWithProperties::TakeOwnSelection()
{
    if (!m_Selected)
        return false;
    // Cleared before the display is called, so the mark is already off if the display asks for it.
    // No selection event is sent from here.
    m_Selected = false;
    if (bxObjectDisplay* grid = GetGrid())
        grid->RemoveObject(this, true);
    return true;
}

void bxObjectWithProperties::SetSelected(bool selected, bool notify, int)
{
    // Setting the state the object already has ends here, without hook or event. On a real change
    // the hook runs before the listeners, and also when notify is false.
    if (!ChangeSelection(selected))
        return;
    OnSelectionChanged(selected);
    if (notify)
        NotifyReferences(selected ? bxEVT_OBJECT_SELECTED : bxEVT_OBJECT_DESELECTED, nullptr, -1, wxString());
}

// The view showing the object keeps its selection; without one the object
// keeps its own mark and shows itself in its grid.
bool bxObjectWithProperties::ChangeSelection(bool selected)
{
    // Nothing is selected anywhere, so a deselection can skip asking the keepers.
    if (!selected && !m_Selected && !AnyKeeperHasSelection())
        return false;
    for (bxSelectionKeeper* keeper : Keepers()) {
        if (const std::optional<bool> now = keeper->SelectionOf(*this)) {
            if (*now == selected)
                return false;
            // The keeper holds the state from here on; the object's own mark and its grid are left
            // untouched.
            keeper->SetSelectionOf(*this, selected);
            return true;
        }
    }
    if (selected == m_Selected)
        return false;
    m_Selected = selected;
    if (bxObjectDisplay* grid = GetGrid()) {
        if (selected)
            grid->AddObject(this);
        else
            grid->RemoveObject(this, true);
    }
    return true;
}

// Counts the changes marked on all objects together, so two differing readings show that something
// was marked in between. Relaxed order is enough for a bare count, but it doesn't make other data
// visible to a thread that reads it.
std::atomic<uint64_t> bxObjectWithProperties::s_ChangeMarks{0};

void bxObjectWithProperties::SetChangedBy(void* changedBy, bool changed)
{
    // A null changer removes an existing entry. Clearing the changed state doesn't move the
    // counter below.
    if (changedBy || m_HasChangedBy)
        m_HasChangedBy = ChangedByTable().Set(this, changedBy);
    m_Changed = changed;
    if (changed)
        s_ChangeMarks.fetch_add(1, std::memory_order_relaxed);
}

void bxObjectWithProperties::SetXmlName(const wxString& name)
{
    wxString xmlName(name);
    xmlName.Replace(" ", "_");
    SetLayout(Layout()->WithXmlName(bxInternString(xmlName)));
}

void bxObjectWithProperties::SaveToXml(wxXmlNode* parent)
{
    // Without a parent the tree is still built and handed to OnSaveToXml, then deleted at the end.
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, GetXmlName());
    if (parent)
        parent->AddChild(element);
    // Category elements go in front of each other: the last category's
    // element becomes the first child.
    for (bxProperty* property : GetProperties()) {
        if (!property->IsCategory())
            continue;
        auto* category = new wxXmlNode(wxXML_ELEMENT_NODE, property->GetGroup());
        // Categories A, B and C end up as C, B, A. They must all exist before the second pass,
        // which looks for them by group name.
        element->InsertChild(category, element->GetChildren());
    }
    for (bxProperty* property : GetProperties()) {
        if (property->IsCategory() || property->HasFlag(bxPROP_NO_XML))
            continue;
        // A property without a group, or whose group has no element, is written straight into the
        // object's element.
        wxXmlNode* target = element;
        if (!property->GetGroup().empty()) {
            for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
                if (child->GetName() == property->GetGroup()) {
                    target = child;
                    break;
                }
        }
        property->SaveToXml(target);
    }
    // Runs after the properties are written, so an override finds them in the element.
    OnSaveToXml(element);
    if (!parent)
        delete element;
}

void bxObjectWithProperties::LoadFromXml(wxXmlNode* element)
{
    if (!element)
        return;
    for (bxProperty* property : GetProperties()) {
        if (property->IsCategory() || property->HasFlag(bxPROP_NO_XML))
            continue;
        // Each property gets the object's whole element and not that of its group. The hook below
        // runs once all of them have been read.
        property->LoadFromXml(element);
    }
    OnLoadedFromXml(element);
}

void bxObjectWithProperties::OnSaveToXml(wxXmlNode*) {}
void bxObjectWithProperties::OnLoadedFromXml(wxXmlNode*) {}
void bxObjectWithProperties::AddContextMenuItems(wxMenu*) {}
void bxObjectWithProperties::OnContextMenuCommand(wxCommandEvent&, wxWindow*) {}
// Leaves the list alone, so a choice property of an object without its own version keeps the
// choices it was given.
void bxObjectWithProperties::FillChoices(bxProperty*, wxPGChoices&) {}
void bxObjectWithProperties::OnPropertyChanged(const wxString&) {}
void bxObjectWithProperties::Activate() {}
void bxObjectWithProperties::OnSelectionChanged(bool) {}

// A dotted name may be resolved through part names, so it is searched afresh on each call. In a
// label a dot is plain text, as labels are compared whole.
bxPropertyLocator::bxPropertyLocator(const wxString& name, By by)
    : m_Name(name), m_By(by), m_CanCache(by == By::Label || name.Find('.') == wxNOT_FOUND)
{
}

bxProperty* bxPropertyLocator::Find(const bxObjectWithProperties& object) const
{
    constexpr size_t NotFound = static_cast<size_t>(-1);
    const bxPropertyRange properties = object.GetProperties();
    const bxObjectWithProperties* shape = object.GetShape();
    // Objects of one shape have the same properties at the same positions, so a miss can be
    // remembered for them as well as a hit.
    if (m_CanCache && shape && shape == m_Shape)
        return m_ShapeIndex == NotFound ? nullptr : properties[m_ShapeIndex];
    // For another shape, or none, the remembered position counts only if the same descriptor is
    // found there.
    if (m_CanCache && m_Index < properties.size() && properties[m_Index]->GetDescriptor() == m_Descriptor)
        return properties[m_Index];
    bxProperty* found = m_By == By::Label ? object.FindPropertyByLabel(m_Name) : object.FindProperty(m_Name);
    if (!m_CanCache)
        return found;
    size_t index = NotFound;
    for (size_t i = 0; found && i < properties.size(); ++i)
        if (properties[i] == found)
            index = i;
    // A miss isn't kept here, as it says nothing about objects of other shapes; only the shape's
    // own memory below records it.
    if (found) {
        m_Index = index;
        m_Descriptor = found->GetDescriptor();
    }
    if (shape) {
        m_Shape = shape;
        m_ShapeIndex = index;
    }
    return found;
}
