#ifndef BX_UNDO_STACK_H
#define BX_UNDO_STACK_H

#include <deque>
#include <memory>
#include <vector>

class bxProperty;
class bxObjectWithProperties;

// One change in the grid: each changed property with a copy of its value
// from before the change, in the order they were recorded.
class bxUndoProperyList
{
public:
    struct Record {
        bxProperty* Property;
        void* Copy; // owned; freed through the property's DeleteValue
    };
    std::vector<Record> Records;
};

// The undo list: steps of recorded values, newest first, at most 30.
class bxUndoStack
{
public:
    using StepList = std::deque<std::unique_ptr<bxUndoProperyList>>;
    static constexpr size_t MaxSteps = 30;

    bxUndoStack() = default;
    bxUndoStack(const bxUndoStack&) = delete;
    bxUndoStack& operator=(const bxUndoStack&) = delete;
    ~bxUndoStack();

    void BeginStep();
    // Records property's value copy in the newest step; without a step, or
    // for a property that keeps no undo, the copy is freed at once.
    void RecordValue(bxProperty* property, void* copy);
    void DiscardNewestStep() { DiscardNewestStep(m_Steps); }
    void DiscardOldestStep() { DiscardOldestStep(m_Steps); }
    static void DiscardNewestStep(StepList& steps);
    static void DiscardOldestStep(StepList& steps);
    // Restores the values of the newest step, the last recorded first, and
    // drops the step. False when there is none.
    bool ApplyNewestStep();
    // Frees and drops the records of one object or one property (called as
    // they are destroyed).
    void ForgetObject(const bxObjectWithProperties* object);
    void ForgetProperty(const bxProperty* property);

    const StepList& GetSteps() const { return m_Steps; }
    StepList& GetRedoSteps() { return m_Redo; }

private:
    static void FreeRecords(bxUndoProperyList& step);
    template <typename Drop>
    void Forget(Drop drop);

    StepList m_Steps;
    StepList m_Redo; // kept clean by the forgetting operations; nothing fills it yet
};

#endif
