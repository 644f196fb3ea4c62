#ifndef BX_SIDE_TABLE_H
#define BX_SIDE_TABLE_H

#include <mutex>
#include <unordered_map>

// Rare per-object facts kept beside the objects instead of in each of
// millions of them: one value per object, under a lock, because objects are
// made and destroyed on more than one thread. Value{} is never stored.
template <typename Object, typename Value>
class bxSideTable
{
public:
    Value Get(const Object* object) const
    {
        const std::lock_guard<std::mutex> hold(m_Mutex);
        const auto found = m_Values.find(object);
        return found == m_Values.end() ? Value{} : found->second;
    }
    // Stores value, or forgets the object for Value{}; true when a value is
    // stored for it now.
    bool Set(const Object* object, Value value)
    {
        const std::lock_guard<std::mutex> hold(m_Mutex);
        if (value == Value{}) {
            m_Values.erase(object);
            return false;
        }
        m_Values[object] = value;
        return true;
    }

private:
    mutable std::mutex m_Mutex;
    std::unordered_map<const Object*, Value> m_Values;
};

#endif
