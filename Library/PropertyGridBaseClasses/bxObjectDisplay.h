#ifndef BX_OBJECT_DISPLAY_H
#define BX_OBJECT_DISPLAY_H

class bxObjectWithProperties;

// Where an object shows itself while it is selected and no view keeps its
// selection: the property grid it was made with.
class bxObjectDisplay
{
public:
    virtual void AddObject(bxObjectWithProperties* object) = 0;
    virtual bool RemoveObject(bxObjectWithProperties* object, bool dropReference) = 0;
    // Called by an object's destructor while the display lists it.
    virtual void ForgetDestroyedObject(bxObjectWithProperties* object) = 0;

protected:
    ~bxObjectDisplay() = default;
};

#endif
