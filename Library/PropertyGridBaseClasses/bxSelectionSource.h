#ifndef BX_SELECTION_SOURCE_H
#define BX_SELECTION_SOURCE_H

#include <vector>

class bxObjectWithProperties;
class bxSelectionSource;

// Told when the selection of a source changes, or when the source goes.
class bxSelectionFollower
{
public:
    virtual void SelectionChanged(bxSelectionSource& source) = 0;
    virtual void SelectionSourceGone(bxSelectionSource& source) = 0;

protected:
    ~bxSelectionFollower() = default;
};

// A view that owns a selection of objects, such as a list: followers (the
// property grid) ask it for the selected objects when told of a change.
class bxSelectionSource
{
public:
    virtual std::vector<bxObjectWithProperties*> GetSelectedObjects() const = 0;
    void AddSelectionFollower(bxSelectionFollower* follower);
    void RemoveSelectionFollower(bxSelectionFollower* follower);

protected:
    ~bxSelectionSource();
    void TellSelectionFollowers();

private:
    std::vector<bxSelectionFollower*> m_Followers;
};

#endif
