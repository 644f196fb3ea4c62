#ifndef BX_OBJECT_SEQUENCE_H
#define BX_OBJECT_SEQUENCE_H

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "Library/Object/bxLargeBuffer.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

class bxObjectWithProperties;
class bxProperty;

// What a sorted pool knows of an object's first sort key, kept beside the
// object's pointer so that most comparisons while inserting need not read
// the object itself (a million objects do not fit in the cache).
struct bxSortDigest {
    enum : uint8_t { None, NumericProperty, TextNumber, Text } Kind = None;
    uint16_t KeyIndex = 0; // the first sort key the object has
    union {
        double Number;
        bxTextDigest TextDigest;
    };
    bxSortDigest() : Number(0) {}
    bool IsTextual() const { return Kind == TextNumber || Kind == Text; }
};

// The digest of one property's value; text receives the value's text when
// the property has one.
bxSortDigest bxMakeSortDigest(const bxProperty& property, std::string_view* text = nullptr);
// <0 or >0 when two digests of the same key decide the order of their
// values; 0 when they do not (the values must then be compared).
int bxCompareSortDigests(const bxSortDigest& a, const bxSortDigest& b);

// The ordered contents of a pool: a sequence of object pointers kept in
// blocks, so that inserting in the middle of a million objects moves at
// most one block, while appending stays amortised constant time.
class bxObjectSequence
{
public:
    using value_type = bxObjectWithProperties*;

    struct Item {
        bxObjectWithProperties* Object;
        bxSortDigest Digest;
    };

    struct Position {
        size_t Block = 0;
        size_t Offset = 0;
    };

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = bxObjectWithProperties*;
        using difference_type = std::ptrdiff_t;
        using pointer = value_type*;
        using reference = value_type;

        const_iterator(const bxObjectSequence* sequence, Position position)
            : m_Sequence(sequence), m_Position(position)
        {
        }
        value_type operator*() const { return m_Sequence->m_Blocks[m_Position.Block][m_Position.Offset].Object; }
        const_iterator& operator++()
        {
            if (++m_Position.Offset == m_Sequence->m_Blocks[m_Position.Block].size()) {
                ++m_Position.Block;
                m_Position.Offset = 0;
            }
            return *this;
        }
        bool operator==(const const_iterator& o) const
        {
            return m_Position.Block == o.m_Position.Block && m_Position.Offset == o.m_Position.Offset;
        }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }
        Position GetPosition() const { return m_Position; }

    private:
        const bxObjectSequence* m_Sequence;
        Position m_Position;
    };

    const_iterator begin() const { return const_iterator(this, Position{0, 0}); }
    const_iterator end() const { return const_iterator(this, Position{m_Blocks.size(), 0}); }
    size_t size() const { return m_Size; }
    // How many blocks hold the objects: what they take in memory.
    size_t BlockCount() const { return m_Blocks.size(); }
    bool empty() const { return m_Size == 0; }
    // Counts every change of what the sequence holds (not of its order): a
    // copy of its objects made at one count holds exactly them while the
    // count stays the same.
    uint64_t Changes() const { return m_Changes; }
    value_type front() const { return m_Blocks.front().front().Object; }
    value_type back() const { return m_Blocks.back().back().Object; }
    value_type at(Position position) const { return m_Blocks[position.Block][position.Offset].Object; }
    Position EndPosition() const { return Position{m_Blocks.size(), 0}; }
    bool IsEnd(Position position) const { return position.Block >= m_Blocks.size(); }

    void push_back(value_type object, const bxSortDigest& digest = bxSortDigest());
    void insert(Position position, value_type object, const bxSortDigest& digest = bxSortDigest());
    void erase(Position position);
    void clear();
    std::vector<value_type> ToVector() const;

    // Takes out every object for which remove says so, in one pass; returns
    // them in order.
    template <typename Remove>
    std::vector<value_type> RemoveIf(Remove remove)
    {
        std::vector<value_type> removed;
        for (auto& block : m_Blocks) {
            auto kept = block.begin();
            for (auto it = block.begin(); it != block.end(); ++it) {
                if (remove(it->Object))
                    removed.push_back(it->Object);
                else
                    *kept++ = *it;
            }
            block.erase(kept, block.end());
        }
        m_Blocks.erase(std::remove_if(m_Blocks.begin(), m_Blocks.end(), [](const auto& b) { return b.empty(); }),
                       m_Blocks.end());
        m_Size -= removed.size();
        m_Changes += !removed.empty();
        return removed;
    }

    // The first position holding object, or the end position.
    Position Find(const bxObjectWithProperties* object) const;

    // The first position whose item satisfies newGoesBefore, for a
    // predicate that is false for a leading run and true after it; the end
    // position when it holds nowhere. The search first gallops a few steps
    // back from the end, so a place near the end (the usual case: notes
    // arrive about in time order) costs a few comparisons with recent,
    // cache-warm objects; any place costs O(log n) comparisons.
    template <typename Predicate>
    Position UpperBound(Predicate newGoesBefore) const
    {
        if (m_Blocks.empty() || !newGoesBefore(m_Blocks.back().back()))
            return EndPosition();
        // Blocks: find the first block whose last object satisfies the predicate.
        size_t high = m_Blocks.size() - 1; // satisfies
        size_t step = 1;
        size_t low = 0;                      // candidates are in [low, high]
        while (step <= high && step <= GallopLimit) {
            const size_t probe = high - step;
            if (!newGoesBefore(m_Blocks[probe].back())) {
                low = probe + 1;
                break;
            }
            high = probe;
            step *= 2;
        }
        const size_t block = FirstSatisfying(low, high, [&](size_t b) { return newGoesBefore(m_Blocks[b].back()); });
        const Block& objects = m_Blocks[block];
        // Within the block, gallop back from its last object likewise.
        size_t last = objects.size() - 1; // satisfies
        size_t first = 0;
        step = 1;
        while (step <= last && step <= GallopLimit) {
            const size_t probe = last - step;
            if (!newGoesBefore(objects[probe])) {
                first = probe + 1;
                break;
            }
            last = probe;
            step *= 2;
        }
        return Position{block, FirstSatisfying(first, last, [&](size_t i) { return newGoesBefore(objects[i]); })};
    }

    // The most objects a block holds.
    static constexpr size_t BlockLimit = 2048;

private:
    static constexpr size_t GallopLimit = 8;

    // Where full-sized blocks take their memory: large slabs in huge pages,
    // since a million objects fill hundreds of blocks, which would otherwise
    // cost a page fault every 4 KB as they fill. Blocks of other sizes (a
    // copy holds just its objects) come from the heap.
    static void* AllocateBlock(size_t bytes);
    static void FreeBlock(void* memory, size_t bytes);
    using Block = std::vector<Item, bxAllocatorFrom<Item, AllocateBlock, FreeBlock>>;

    // The first index in [low, high] where holds is true; it is true at high.
    template <typename Holds>
    static size_t FirstSatisfying(size_t low, size_t high, Holds holds)
    {
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (holds(mid))
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    }

    // Makes room in the full block of position; returns where the object
    // goes then.
    Position MakeRoom(Position position);

    std::vector<Block> m_Blocks;
    size_t m_Size = 0;
    uint64_t m_Changes = 0;
};

#endif
