#ifndef BX_PROPERTY_GRID_H
#define BX_PROPERTY_GRID_H

#include <vector>
#include <wx/propgrid/propgrid.h>

class bxObjectWithProperties;

using bxObjectList = std::vector<bxObjectWithProperties*>;

// The editor of the object library: shows the properties of the objects
// that are selected. Objects add and remove themselves as their selection
// changes; the grid follows them as a referrer.
class bxPropertyGrid : public wxPropertyGrid
{
public:
    bxPropertyGrid() = default;
    bxPropertyGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name);
    ~bxPropertyGrid() override;

    virtual void AddObject(bxObjectWithProperties* object);
    virtual bool RemoveObject(bxObjectWithProperties* object, bool dropReference);

    const bxObjectList& GetObjects() const { return m_Objects; }
    bool IsRebuildNeeded() const { return m_RebuildNeeded; }

private:
    bxObjectList m_Objects;
    bool m_RebuildNeeded = true;
};

#endif
