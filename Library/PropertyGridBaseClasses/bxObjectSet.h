#ifndef BX_OBJECT_SET_H
#define BX_OBJECT_SET_H

#include <functional>

class bxObjectWithProperties;

// Objects a property looks among, such as the pool its object belongs to
// (a number property keeps its value unique there).
class bxObjectSet
{
public:
    // Calls visit for each object until it returns false.
    virtual void VisitObjects(const std::function<bool(const bxObjectWithProperties&)>& visit) const = 0;

protected:
    ~bxObjectSet() = default;
};

#endif
