#ifndef BX_VALUE_PROPERTY_H
#define BX_VALUE_PROPERTY_H

#include "Library/PropertyGridBaseClasses/bxProperty.h"

// A property kind that keeps its value in one copyable member: the copies
// the undo list takes are copies of it, and storing a different value
// marks the property changed.
template <typename T, typename Base = bxProperty>
class bxValueProperty : public Base
{
public:
    ~bxValueProperty() override { this->ForgetUndoRecords(); }

    void* CloneValue() override { return new T(m_Value); }
    void RestoreValue(void* copy) override { m_Value = *static_cast<const T*>(copy); }
    void DeleteValue(void* copy) override { delete static_cast<T*>(copy); }

protected:
    void Store(const T& value)
    {
        if (!(value == m_Value))
            this->SetChanged(true);
        m_Value = value;
    }

    T m_Value{};
};

#endif
