/*
 * Keeps the list of objects shown in the grid and the reference each of them holds to it. Adding
 * or removing an object also marks the grid for a rebuild.
 */
#include "Library/PropertyGridBaseClasses/bxPropertyGrid.h"

#include <algorithm>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"

bxPropertyGrid::bxPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxPropertyGrid(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name)
{
    SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    SetWindowStyleFlag(wxPG_NO_INTERNAL_BORDER);
}

// Objects still listed would otherwise keep a reference to a grid that is gone.
bxPropertyGrid::~bxPropertyGrid()
{
    for (bxObjectWithProperties* object : m_Objects)
        object->RemoveReference(this);
}

void bxPropertyGrid::AddObject(bxObjectWithProperties* object)
{
    // An object listed twice would also get a second reference.
    if (std::find(m_Objects.begin(), m_Objects.end(), object) != m_Objects.end())
        return;
    object->AddReference(this);
    m_Objects.push_back(object);
    m_RebuildNeeded = true;
}

// With dropReference false the object keeps its reference, which is then the caller's to deal
// with. Returns whether the object was listed.
bool bxPropertyGrid::RemoveObject(bxObjectWithProperties* object, bool dropReference)
{
    if (dropReference)
        object->RemoveReference(this);
    auto it = std::find(m_Objects.begin(), m_Objects.end(), object);
    if (it == m_Objects.end())
        return false;
    m_Objects.erase(it);
    m_RebuildNeeded = true;
    return true;
}
