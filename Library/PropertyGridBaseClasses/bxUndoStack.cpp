/*
 * Keeps property values from before each change and puts them back on undo. BeginStep opens a step
 * at the front, RecordValue fills it, and ApplyNewestStep restores and frees it. Only the property
 * knows the type behind a copy, so every copy is freed through its DeleteValue, and a property's
 * records must be dropped while it still exists.
 */
#include "Library/PropertyGridBaseClasses/bxUndoStack.h"

#include <algorithm>
#include <set>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"

bxUndoStack::~bxUndoStack()
{
    while (!m_Steps.empty())
        DiscardOldestStep(m_Steps);
    while (!m_Redo.empty())
        DiscardOldestStep(m_Redo);
}

void bxUndoStack::BeginStep()
{
    m_Steps.push_front(std::make_unique<bxUndoProperyList>());
    while (m_Steps.size() > MaxSteps)
        DiscardOldestStep(m_Steps);
}

// Takes ownership of copy on every path; a null copy is ignored.
void bxUndoStack::RecordValue(bxProperty* property, void* copy)
{
    if (!copy)
        return;
    if (m_Steps.empty() || property->HasFlag(bxPROP_NO_UNDO)) {
        property->DeleteValue(copy);
        return;
    }
    m_Steps.front()->Records.push_back({property, copy});
}

void bxUndoStack::FreeRecords(bxUndoProperyList& step)
{
    for (const bxUndoProperyList::Record& record : step.Records)
        record.Property->DeleteValue(record.Copy);
    step.Records.clear();
}

void bxUndoStack::DiscardNewestStep(StepList& steps)
{
    if (steps.empty())
        return;
    FreeRecords(*steps.front());
    steps.pop_front();
}

void bxUndoStack::DiscardOldestStep(StepList& steps)
{
    if (steps.empty())
        return;
    FreeRecords(*steps.back());
    steps.pop_back();
}

bool bxUndoStack::ApplyNewestStep()
{
    if (m_Steps.empty())
        return false;
    // Taken out of the deque first, so that a step begun during the restoring cannot discard this
    // one.
    std::unique_ptr<bxUndoProperyList> step = std::move(m_Steps.front());
    m_Steps.pop_front();
    // A set, so that an owner with several restored properties is told once, after all values are
    // back.
    std::set<bxObjectWithProperties*> owners;
    // Backwards, so that a property recorded twice in a step, with A and then B, ends at A.
    for (auto it = step->Records.rbegin(); it != step->Records.rend(); ++it) {
        it->Property->RestoreValue(it->Copy);
        it->Property->SetChanged(true);
        if (it->Property->GetOwner())
            owners.insert(it->Property->GetOwner());
    }
    FreeRecords(*step);
    // The views show the restored values.
    for (bxObjectWithProperties* owner : owners)
        owner->NotifyReferences(bxEVT_PROPERTY_CHANGED, this, -1, wxString());
    return true;
}

// drop runs twice on each record, to free and then to erase, so it must answer the same both
// times. Emptied steps stay in the list.
template <typename Drop>
void bxUndoStack::Forget(Drop drop)
{
    for (StepList* steps : {&m_Steps, &m_Redo}) {
        for (auto& step : *steps) {
            auto& records = step->Records;
            for (const bxUndoProperyList::Record& record : records)
                if (drop(record))
                    record.Property->DeleteValue(record.Copy);
            records.erase(std::remove_if(records.begin(), records.end(), drop), records.end());
        }
    }
}

void bxUndoStack::ForgetObject(const bxObjectWithProperties* object)
{
    Forget([object](const bxUndoProperyList::Record& r) { return r.Property->GetOwner() == object; });
}

void bxUndoStack::ForgetProperty(const bxProperty* property)
{
    Forget([property](const bxUndoProperyList::Record& r) { return r.Property == property; });
}
