/*
 * Builds compact sort digests from properties and compares them, and keeps an ordered list of
 * objects, each with its digest, in blocks of at most BlockLimit items. Inserting or erasing
 * shifts the items of one block rather than the whole list. Emptied blocks are dropped, and the
 * edits here raise m_Changes.
 */
#include "Library/Object/bxObjectSequence.h"

#include "Library/PropertyGridBaseClasses/bxProperty.h"

// A text that parses as a number is digested by value, so "10" sorts after "9". *text is written
// only when GetTextView succeeds on a non-numeric property.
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

// Negative puts a first; 0 means equal or undecided by the digests alone, as when a Kind is None.
int bxCompareSortDigests(const bxSortDigest& a, const bxSortDigest& b)
{
    if (a.Kind == bxSortDigest::None || b.Kind == bxSortDigest::None || a.KeyIndex != b.KeyIndex)
        return 0;
    if ((a.Kind == bxSortDigest::NumericProperty) != (b.Kind == bxSortDigest::NumericProperty))
        return 0; // a number property against a text: compared as texts
    // Past the check above both are number properties or neither is, so TextNumber can count as a
    // number here.
    const bool aNumber = a.Kind != bxSortDigest::Text, bNumber = b.Kind != bxSortDigest::Text;
    if (aNumber && bNumber)
        return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1; // a number sorts before a text
    return bxCompareTextDigests(a.TextDigest, b.TextDigest);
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
    std::vector<Item>& block = m_Blocks[position.Block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(position.Offset), Item{object, digest});
    ++m_Size;
    ++m_Changes;
    // Runs last: a split may move the storage of m_Blocks and leave block dangling.
    SplitIfFull(position.Block);
}

void bxObjectSequence::SplitIfFull(size_t index)
{
    std::vector<Item>& block = m_Blocks[index];
    if (block.size() <= BlockLimit)
        return;
    // Of five items, two stay and three move to a new block right after, which keeps the order.
    std::vector<Item> upper(block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2), block.end());
    block.resize(block.size() / 2);
    upper.reserve(BlockLimit);
    m_Blocks.insert(m_Blocks.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(upper));
}

void bxObjectSequence::erase(Position position)
{
    std::vector<Item>& block = m_Blocks[position.Block];
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(position.Offset));
    --m_Size;
    ++m_Changes;
    // Dropping the emptied block shifts later ones down, so positions held from before no longer
    // fit.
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

// Linear scan over the blocks in order; the first match wins, and EndPosition() means not found.
bxObjectSequence::Position bxObjectSequence::Find(const bxObjectWithProperties* object) const
{
    for (size_t b = 0; b < m_Blocks.size(); ++b)
        for (size_t i = 0; i < m_Blocks[b].size(); ++i)
            if (m_Blocks[b][i].Object == object)
                return Position{b, i};
    return EndPosition();
}
