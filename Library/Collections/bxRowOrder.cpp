#include "Library/Collections/bxRowOrder.h"

#include <algorithm>
#include <atomic>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "Library/Object/bxInParts.h"
#include "Library/Object/bxLargeBuffer.h"
#include "Library/Collections/bxObjectSequence.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxTextCompare.h"

namespace {

// What a row sorts by, read once per sort: the property and its text, and
// a digest of the text's first bytes that decides most comparisons.
struct RowValue {
    const bxProperty* Property = nullptr;
    std::string_view Text;
    bxSortDigest Digest;
};

// What is moved while sorting: small, so that a million of them sort in
// the cache's favour. Texts that agree in their first eight bytes (notes
// often begin alike) are told apart by the next eight; the full value is
// looked up only when both digests tie.
struct SortKey {
    bxSortDigest Digest;
    bxTextDigest Next;
    uint32_t Row;
};

bxTextDigest NextDigest(const RowValue& value)
{
    return value.Digest.Kind == bxSortDigest::Text && value.Digest.TextDigest.PlainBytes == 8
               ? bxMakeTextDigestFrom(value.Text, 8)
               : bxTextDigest{};
}

// <0 or >0 when the keys decide the order; 0 when the values must be compared.
int CompareKeys(const SortKey& a, const SortKey& b)
{
    if (!a.Digest.IsTextual() || !b.Digest.IsTextual())
        return 0;
    if (const int order = bxCompareSortDigests(a.Digest, b.Digest))
        return order;
    return bxCompareTextDigests(a.Next, b.Next); // no plain bytes unless the first eight were equal
}

RowValue ReadRowValue(const bxPropertyLocator& locator, bxObjectWithProperties* object)
{
    RowValue value;
    value.Property = object ? locator.Find(*object) : nullptr;
    if (value.Property)
        value.Digest = bxMakeSortDigest(*value.Property, &value.Text);
    return value;
}

// Whether two texts are the same; short ones, as in most columns, without
// a call.
bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    if (a.size() > 16)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

int CompareValues(const RowValue& a, const RowValue& b)
{
    if (!a.Property || !b.Property)
        return 0;
    if (!a.Digest.IsTextual() || !b.Digest.IsTextual())
        return a.Property->Compare(*b.Property);
    if (const int byDigest = bxCompareSortDigests(a.Digest, b.Digest))
        return byDigest;
    if (a.Digest.Kind != bxSortDigest::Text || b.Digest.Kind != bxSortDigest::Text)
        return 0; // equal numbers
    return SameText(a.Text, b.Text) ? 0 : bxCompareNonNumericText(a.Text, b.Text);
}

// Below this many rows a sort is not worth a second thread.
constexpr size_t ParallelSortThreshold = 50000;

// Where a sort's rows are cut for two threads.
size_t HalfwayPoint(size_t count)
{
    return bxHalfwayPoint(count, ParallelSortThreshold);
}

// The rows in sorted order, each named by its place in values: a stable
// sort of small keys, each half on its own core, then the halves merged (a
// merge takes the first half's row on a tie, so the sort stays stable).
bxLargeVector<uint32_t> OrderByKeys(const bxLargeVector<RowValue>& values, bool ascending)
{
    const size_t count = values.size();
    const size_t middle = HalfwayPoint(count);
    bxLargeVector<SortKey> keys(count);
    bxInParts(count, middle, [&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row)
            keys[row] = SortKey{values[row].Digest, NextDigest(values[row]), static_cast<uint32_t>(row)};
    });
    const auto before = [&](const SortKey& a, const SortKey& b) {
        int order = CompareKeys(a, b);
        if (order == 0)
            order = CompareValues(values[a.Row], values[b.Row]);
        return ascending ? order < 0 : order > 0;
    };
    if (!std::is_sorted(keys.begin(), keys.end(), before)) {
        bxInParts(count, middle, [&](size_t begin, size_t end) {
            std::stable_sort(keys.begin() + static_cast<std::ptrdiff_t>(begin),
                             keys.begin() + static_cast<std::ptrdiff_t>(end), before);
        });
        if (middle < count) {
            bxLargeVector<SortKey> merged(count);
            const auto cut = keys.begin() + static_cast<std::ptrdiff_t>(middle);
            std::merge(keys.begin(), cut, cut, keys.end(), merged.begin(), before);
            keys.swap(merged);
        }
    }
    bxLargeVector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = keys[i].Row;
    return order;
}

// Texts that are not numbers and do not end in digits (most notes) order
// as their bytes do, a text before a longer one it begins. Such rows are
// sorted eight bytes at a time: all by their first eight, then each run
// that agrees so far by the next eight, so that most steps compare two
// integers instead of two texts.
struct ChunkKey {
    uint64_t Chunk; // eight bytes from the run's offset, top bits flipped, big-endian
    uint32_t Row;
    uint8_t Bytes; // how many of them the text has
};

bool IsPlainText(const RowValue& value)
{
    const std::string_view text = value.Text;
    return value.Property && value.Digest.Kind == bxSortDigest::Text &&
           (text.empty() || text.back() < '0' || text.back() > '9');
}

void ReadChunk(std::string_view text, size_t offset, ChunkKey& key)
{
    const size_t bytes = text.size() > offset ? std::min<size_t>(text.size() - offset, 8) : 0;
    uint64_t chunk = 0;
    for (size_t i = 0; i < 8; ++i)
        chunk = (chunk << 8) | (i < bytes ? static_cast<uint8_t>(text[offset + i]) ^ 0x80u : 0u);
    key.Chunk = chunk;
    key.Bytes = static_cast<uint8_t>(bytes);
}

// A run of keys that agree in their first Offset bytes.
struct PlainRun {
    size_t Begin, End, Offset;
};

// Sorts a run by its next eight bytes (ties keep their row order) and
// calls more with each run inside it that needs the eight after them.
template <typename More>
void SortRunByChunk(bxLargeVector<ChunkKey>& keys, const PlainRun& run, const bxLargeVector<RowValue>& values,
                    bool ascending, More more)
{
    for (size_t i = run.Begin; i < run.End; ++i)
        ReadChunk(values[keys[i].Row].Text, run.Offset, keys[i]);
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(run.Begin), keys.begin() + static_cast<std::ptrdiff_t>(run.End),
              [ascending](const ChunkKey& a, const ChunkKey& b) {
                  if (a.Chunk != b.Chunk)
                      return ascending == (a.Chunk < b.Chunk);
                  if (a.Bytes != b.Bytes)
                      return ascending == (a.Bytes < b.Bytes);
                  return a.Row < b.Row;
              });
    size_t runStart = run.Begin;
    for (size_t i = run.Begin + 1; i <= run.End; ++i) {
        if (i < run.End && keys[i].Chunk == keys[runStart].Chunk && keys[i].Bytes == keys[runStart].Bytes)
            continue;
        if (i - runStart > 1 && keys[runStart].Bytes == 8)
            more(PlainRun{runStart, i, run.Offset + 8});
        runStart = i;
    }
}

void SortRunFully(bxLargeVector<ChunkKey>& keys, const PlainRun& run, const bxLargeVector<RowValue>& values,
                  bool ascending)
{
    bxLargeVector<PlainRun> waiting{run};
    while (!waiting.empty()) {
        const PlainRun next = waiting.back();
        waiting.pop_back();
        SortRunByChunk(keys, next, values, ascending, [&](const PlainRun& inner) { waiting.push_back(inner); });
    }
}

// The rows named by rows (places in values), all plain texts, in order.
// After the first eight bytes the runs are shared out between two threads.
bxLargeVector<uint32_t> OrderPlainTexts(const bxLargeVector<uint32_t>& rows, const bxLargeVector<RowValue>& values,
                                      bool ascending)
{
    bxLargeVector<ChunkKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys[i].Row = rows[i];
    bxLargeVector<PlainRun> runs;
    SortRunByChunk(keys, PlainRun{0, keys.size(), 0}, values, ascending,
                   [&](const PlainRun& run) { runs.push_back(run); });
    size_t rowsInRuns = 0;
    for (const PlainRun& run : runs)
        rowsInRuns += run.End - run.Begin;
    size_t firstOfHelper = 0;
    for (size_t half = 0; firstOfHelper < runs.size() && half < rowsInRuns / 2; ++firstOfHelper)
        half += runs[firstOfHelper].End - runs[firstOfHelper].Begin;
    const auto sortRuns = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            SortRunFully(keys, runs[i], values, ascending);
    };
    bxInParts(runs.size(), HalfwayPoint(rows.size()) == rows.size() ? runs.size() : firstOfHelper, sortRuns);
    bxLargeVector<uint32_t> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].Row;
    return order;
}

// The order of rows that are all texts or numbers: plain texts by their
// bytes, the others by their keys, the two then merged.
bxLargeVector<uint32_t> OrderTextual(const bxLargeVector<RowValue>& values, bool ascending)
{
    bxLargeVector<uint32_t> plain, other;
    for (size_t row = 0; row < values.size(); ++row)
        (IsPlainText(values[row]) ? plain : other).push_back(static_cast<uint32_t>(row));
    if (plain.size() < ParallelSortThreshold)
        return OrderByKeys(values, ascending);
    bxLargeVector<uint32_t> plainOrder, otherOrder;
    std::thread helper([&] {
        bxLargeVector<RowValue> others(other.size());
        for (size_t i = 0; i < other.size(); ++i)
            others[i] = values[other[i]];
        for (uint32_t& place : otherOrder = OrderByKeys(others, ascending))
            place = other[place];
    });
    plainOrder = OrderPlainTexts(plain, values, ascending);
    helper.join();
    bxLargeVector<uint32_t> order(values.size());
    std::merge(plainOrder.begin(), plainOrder.end(), otherOrder.begin(), otherOrder.end(), order.begin(),
               [&](uint32_t a, uint32_t b) {
                   const int byValue = CompareValues(values[a], values[b]);
                   return byValue != 0 ? (ascending ? byValue < 0 : byValue > 0) : a < b;
               });
    return order;
}

bool AllTextual(const bxLargeVector<RowValue>& values)
{
    return std::all_of(values.begin(), values.end(), [](const RowValue& v) { return v.Digest.IsTextual(); });
}

// Whether the first rows hold each text at least twice on average: then
// sorting the distinct texts pays for finding them.
bool TextsRepeat(const bxLargeVector<RowValue>& values)
{
    const size_t sample = std::min<size_t>(values.size(), 4096);
    std::unordered_set<std::string_view> seen;
    for (size_t row = 0; row < sample; ++row)
        seen.insert(values[row].Text);
    return seen.size() * 2 <= sample;
}

// The same order for rows whose values are all texts. A column holds the
// same few texts many times over (UIDs, dates, users, shows): only the
// distinct texts are sorted, and the rows are then placed by the rank of
// their text in one stable counting pass.
bxLargeVector<uint32_t> OrderByTextRank(const bxLargeVector<RowValue>& values, bool ascending)
{
    const size_t count = values.size();
    std::unordered_map<std::string_view, uint32_t> distinctIndex;
    bxLargeVector<RowValue> distinct;
    bxLargeVector<uint32_t> textOfRow(count);
    for (size_t row = 0; row < count; ++row) {
        const auto found = distinctIndex.try_emplace(values[row].Text, static_cast<uint32_t>(distinct.size()));
        if (found.second)
            distinct.push_back(values[row]);
        textOfRow[row] = found.first->second;
    }
    const bxLargeVector<uint32_t> sortedTexts = OrderByKeys(distinct, true);
    // Texts that compare equal without being the same bytes ("07" and "7")
    // share a rank, so that their rows keep their order.
    bxLargeVector<uint32_t> rank(distinct.size());
    uint32_t ranks = 0;
    for (size_t i = 0; i < sortedTexts.size(); ++i) {
        if (i == 0 || CompareValues(distinct[sortedTexts[i - 1]], distinct[sortedTexts[i]]) != 0)
            ++ranks;
        rank[sortedTexts[i]] = ranks - 1;
    }
    const auto placeOf = [&](size_t row) {
        const uint32_t r = rank[textOfRow[row]];
        return ascending ? r : ranks - 1 - r;
    };
    bxLargeVector<uint32_t> next(ranks + 1, 0);
    for (size_t row = 0; row < count; ++row)
        ++next[placeOf(row) + 1];
    for (size_t r = 1; r <= ranks; ++r)
        next[r] += next[r - 1];
    bxLargeVector<uint32_t> order(count);
    for (size_t row = 0; row < count; ++row)
        order[next[placeOf(row)]++] = static_cast<uint32_t>(row);
    return order;
}

bxLargeVector<uint32_t> Unchanged(size_t count)
{
    bxLargeVector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint32_t>(i);
    return order;
}

// Rows are read a few places ahead of their turn (their object, then the
// property), so that a pass over a million of them need not wait on memory
// at each.
constexpr size_t StartAhead = 12, PropertyAhead = 6;

void ReadAhead(const std::vector<bxObjectWithProperties*>& rows, size_t row, size_t end,
               const bxPropertyLocator& locator)
{
    if (row + StartAhead < end)
        __builtin_prefetch(rows[row + StartAhead]);
    if (row + PropertyAhead < end && rows[row + PropertyAhead])
        __builtin_prefetch(locator.Find(*rows[row + PropertyAhead]));
}

// Whether the rows are in order already (a list filtered out of one in
// order, a log read in time order): then they keep it without a sort. Each
// half is checked on its own core, the pair across the cut included, and
// the values are not kept: rows out of order are mostly found early.
bool RowsInOrder(const std::vector<bxObjectWithProperties*>& rows, const wxString& heading, bool ascending)
{
    const size_t count = rows.size();
    if (count < 2)
        return true;
    std::atomic<bool> outOfOrder{false};
    bxInParts(count, HalfwayPoint(count), [&](size_t begin, size_t end) {
        const bxPropertyLocator byLabel(heading, bxPropertyLocator::By::Label);
        const size_t first = begin == 0 ? 0 : begin - 1;
        RowValue previous = ReadRowValue(byLabel, rows[first]);
        for (size_t row = first + 1; row < end && !outOfOrder.load(std::memory_order_relaxed); ++row) {
            ReadAhead(rows, row, end, byLabel);
            const RowValue value = ReadRowValue(byLabel, rows[row]);
            const int order = CompareValues(previous, value);
            if (ascending ? order > 0 : order < 0)
                outOfOrder.store(true, std::memory_order_relaxed);
            previous = value;
        }
    });
    return !outOfOrder.load();
}

} // namespace

bxLargeVector<uint32_t> bxSortRows(std::vector<bxObjectWithProperties*>& rows, const wxString& heading, bool ascending)
{
    const size_t count = rows.size();
    if (RowsInOrder(rows, heading, ascending))
        return Unchanged(count);
    bxLargeVector<RowValue> values(count);
    bxInParts(count, HalfwayPoint(count), [&](size_t begin, size_t end) {
        const bxPropertyLocator byLabel(heading, bxPropertyLocator::By::Label);
        for (size_t row = begin; row < end; ++row) {
            ReadAhead(rows, row, end, byLabel);
            values[row] = ReadRowValue(byLabel, rows[row]);
        }
    });
    const bxLargeVector<uint32_t> order =
        !AllTextual(values) ? OrderByKeys(values, ascending)
        : TextsRepeat(values) ? OrderByTextRank(values, ascending)
                              : OrderTextual(values, ascending);
    bxLargeVector<bxObjectWithProperties*> sorted(count);
    for (size_t i = 0; i < count; ++i)
        sorted[i] = rows[order[i]];
    std::copy(sorted.begin(), sorted.end(), rows.begin());
    return order;
}

size_t bxSortedPlace(const std::vector<bxObjectWithProperties*>& rows, bxObjectWithProperties* object,
                     const wxString& heading, bool ascending)
{
    const bxPropertyLocator byLabel(heading, bxPropertyLocator::By::Label);
    const RowValue added = ReadRowValue(byLabel, object);
    const auto place = std::upper_bound(rows.begin(), rows.end(), added,
                                        [&](const RowValue& a, bxObjectWithProperties* row) {
                                            const int order = CompareValues(a, ReadRowValue(byLabel, row));
                                            return ascending ? order < 0 : order > 0;
                                        });
    return static_cast<size_t>(place - rows.begin());
}
