#ifndef BX_OBJECT_H
#define BX_OBJECT_H

#include <wx/object.h>

// Common root of every model object of the library; creatable by class name.
class bxObject : public wxObject
{
public:
    bxObject() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(bxObject);
};

#endif
