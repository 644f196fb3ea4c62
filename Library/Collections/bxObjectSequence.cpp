#include "Library/Collections/bxObjectSequence.h"

#include "Library/Object/bxBlockAllocator.h"
#include "Library/PropertyGridBaseClasses/bxProperty.h"

bxSortDigest bxMakeSortDigest(const bxProperty& property, std::string_view* text)
{
    bxSortDigest digest;
    std::string_view view;
    if (property.IsNumeric()) {
        digest.Kind = bxSortDigest::NumericProperty;
        digest.Number = property.GetValueAsDouble();
    } else if (property.GetTextView(view)) {
        double number = 0;
        if (bxParseNumber(view, number)) {
            digest.Kind = bxSortDigest::TextNumber;
            digest.Number = number;
        } else {
            digest.Kind = bxSortDigest::Text;
            digest.TextDigest = bxMakeTextDigest(view);
        }
        if (text)
            *text = view;
    }
    return digest;
}

int bxCompareSortDigests(const bxSortDigest& a, const bxSortDigest& b)
{
    if (a.Kind == bxSortDigest::None || b.Kind == bxSortDigest::None || a.KeyIndex != b.KeyIndex)
        return 0;
    if ((a.Kind == bxSortDigest::NumericProperty) != (b.Kind == bxSortDigest::NumericProperty))
        return 0; // a number property against a text: compared as texts
    const bool aNumber = a.Kind != bxSortDigest::Text, bNumber = b.Kind != bxSortDigest::Text;
    if (aNumber && bNumber)
        return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1; // a number sorts before a text
    return bxCompareTextDigests(a.TextDigest, b.TextDigest);
}

namespace {

// Sanitizer builds give every block its own heap allocation, so that misuse
// is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t FullBlockBytes = 0;
#else
constexpr size_t FullBlockBytes = bxObjectSequence::BlockLimit * sizeof(bxObjectSequence::Item);
#endif

bxBlockAllocator& FullBlocks()
{
    // Lives as long as the program: pools may be emptied in static destructors.
    static bxBlockAllocator* blocks = new bxBlockAllocator(FullBlockBytes, 64);
    return *blocks;
}

} // namespace

void* bxObjectSequence::AllocateBlock(size_t bytes)
{
    return bytes == FullBlockBytes ? FullBlocks().Allocate() : ::operator new(bytes);
}

void bxObjectSequence::FreeBlock(void* memory, size_t bytes)
{
    if (bytes == FullBlockBytes)
        FullBlocks().Free(memory);
    else
        ::operator delete(memory);
}

void bxObjectSequence::push_back(value_type object, const bxSortDigest& digest)
{
    if (m_Blocks.empty() || m_Blocks.back().size() >= BlockLimit) {
        m_Blocks.emplace_back();
        m_Blocks.back().reserve(BlockLimit);
    }
    m_Blocks.back().push_back(Item{object, digest});
    ++m_Size;
    ++m_Changes;
}

void bxObjectSequence::insert(Position position, value_type object, const bxSortDigest& digest)
{
    if (IsEnd(position)) {
        push_back(object, digest);
        return;
    }
    if (m_Blocks[position.Block].size() >= BlockLimit)
        position = MakeRoom(position);
    Block& block = m_Blocks[position.Block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(position.Offset), Item{object, digest});
    ++m_Size;
    ++m_Changes;
}

// A log comes in nearly sorted: what is not appended goes a few places
// before the end, and halving the blocks there would leave every block
// behind half empty. So the objects after the place move to the front of
// the next block when it has room for them; otherwise the last block is
// cut at the place, and any other block in halves. No block grows past its
// limit.
bxObjectSequence::Position bxObjectSequence::MakeRoom(Position position)
{
    Block& block = m_Blocks[position.Block];
    const auto place = block.begin() + static_cast<std::ptrdiff_t>(position.Offset);
    const size_t next = position.Block + 1;
    if (next < m_Blocks.size() && m_Blocks[next].size() + (block.size() - position.Offset) <= BlockLimit) {
        m_Blocks[next].insert(m_Blocks[next].begin(), place, block.end());
        block.erase(place, block.end());
        return position;
    }
    const size_t cut = next == m_Blocks.size() ? position.Offset : block.size() / 2;
    Block upper;
    upper.reserve(BlockLimit);
    upper.assign(block.begin() + static_cast<std::ptrdiff_t>(cut), block.end());
    block.resize(cut);
    m_Blocks.insert(m_Blocks.begin() + static_cast<std::ptrdiff_t>(next), std::move(upper));
    if (position.Offset > cut)
        return Position{next, position.Offset - cut};
    return position;
}

void bxObjectSequence::erase(Position position)
{
    Block& block = m_Blocks[position.Block];
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(position.Offset));
    --m_Size;
    ++m_Changes;
    if (block.empty())
        m_Blocks.erase(m_Blocks.begin() + static_cast<std::ptrdiff_t>(position.Block));
}

void bxObjectSequence::clear()
{
    m_Blocks.clear();
    m_Size = 0;
    ++m_Changes;
}

std::vector<bxObjectSequence::value_type> bxObjectSequence::ToVector() const
{
    std::vector<value_type> out;
    out.reserve(m_Size);
    for (const auto& block : m_Blocks)
        for (const Item& item : block)
            out.push_back(item.Object);
    return out;
}

bxObjectSequence::Position bxObjectSequence::Find(const bxObjectWithProperties* object) const
{
    for (size_t b = 0; b < m_Blocks.size(); ++b)
        for (size_t i = 0; i < m_Blocks[b].size(); ++i)
            if (m_Blocks[b][i].Object == object)
                return Position{b, i};
    return EndPosition();
}
