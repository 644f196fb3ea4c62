/*
 * Keeps a list of followers and calls them when the selection changes or the source is destroyed.
 */
#include "Library/PropertyGridBaseClasses/bxSelectionSource.h"

#include <algorithm>

// The derived view is already destroyed here, so SelectionSourceGone must not call
// GetSelectedObjects, which is pure virtual in this class.
bxSelectionSource::~bxSelectionSource()
{
    const std::vector<bxSelectionFollower*> followers = m_Followers;
    for (bxSelectionFollower* follower : followers)
        follower->SelectionSourceGone(*this);
}

void bxSelectionSource::AddSelectionFollower(bxSelectionFollower* follower)
{
    if (std::find(m_Followers.begin(), m_Followers.end(), follower) == m_Followers.end())
        m_Followers.push_back(follower);
}

void bxSelectionSource::RemoveSelectionFollower(bxSelectionFollower* follower)
{
    m_Followers.erase(std::remove(m_Followers.begin(), m_Followers.end(), follower), m_Followers.end());
}

void bxSelectionSource::TellSelectionFollowers()
{
    // A copy, because a follower may add or remove followers while being told.
    const std::vector<bxSelectionFollower*> followers = m_Followers;
    for (bxSelectionFollower* follower : followers)
        follower->SelectionChanged(*this);
}
