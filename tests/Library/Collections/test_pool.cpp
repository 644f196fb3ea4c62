/*
 * Tests bxPool and bxSortedPool through their contents, their notifications and the lifetime of
 * their objects. Small cases spell out the expected order; the large ones compare with
 * std::stable_sort using the pool's own comparison, so they check where insertion puts an object
 * and not whether the comparison is right. Where the objects live on the stack or in a unique_ptr,
 * the pool must let go of them without deleting them, which is why those tests end by clearing it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Library/Collections/bxPool.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"

namespace {

// An object with a kind, a UID-like text and a number.
class Item : public bxObjectWithProperties
{
public:
    Item(const wxString& description, const wxString& uid, int number = 0)
    {
        // The sort keys used below are the category's name followed by the property's, such as
        // GenericUID.
        m_Generic.Init(this, "Generic");
        m_Description.Init(this, "Description", wxPG_LABEL, 0, description);
        m_UID.Init(this, "UID", wxPG_LABEL, 0, uid);
        m_Number.Init(this, "Number", wxPG_LABEL, 0);
        m_Number.SetValue(wxVariant(static_cast<long>(number)));
        AddProperty(&m_Generic);
        AddProperty(&m_Description);
        AddProperty(&m_UID);
        AddProperty(&m_Number);
    }
    wxString Key() const { return m_Description.GetValueAsString() + "/" + m_UID.GetValueAsString(); }
    bxCategoryProperty m_Generic;
    bxStringProperty m_Description;
    bxStringProperty m_UID;
    bxIntProperty m_Number;
};

// A plain object that has none of the key properties.
class Bare : public bxObjectWithProperties
{
};

// Values copied out of a pool event, so that they can be checked after the handler has returned.
struct Notice {
    int Code;
    void* ClientData;
};

class PoolListener : public wxEvtHandler
{
public:
    PoolListener() { Bind(bxEVT_POOL_CHANGED, [this](wxCommandEvent& e) { Notices.push_back({e.GetInt(), e.GetClientData()}); }); }
    std::vector<Notice> Notices;
};

// Contents are compared by address, so two Items with equal texts still count as different and a
// swap of equals is noticed.
std::vector<const bxObjectWithProperties*> Contents(const bxPool& pool)
{
    std::vector<const bxObjectWithProperties*> out;
    for (bxObjectWithProperties* o : pool.GetObjects())
        out.push_back(o);
    return out;
}

// The objects in the order a plain stable sort by the pool's comparison
// gives them, from the order they were inserted in.
template <typename Owned>
std::vector<const bxObjectWithProperties*> StablySorted(const bxSortedPool& pool, const std::vector<Owned>& inserted)
{
    std::vector<const bxObjectWithProperties*> sorted;
    for (const auto& object : inserted)
        sorted.push_back(object.get());
    // Stability matters here: where CompareObjects gives 0 the insertion order remains, which is
    // what InsertSorted must reproduce.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const bxObjectWithProperties* a, const bxObjectWithProperties* b) {
        return pool.CompareObjects(*a, *b) < 0;
    });
    return sorted;
}

TEST(Pool, CapacityIsEnforced)
{
    Item a("a", "1"), b("b", "2"), c("c", "3");
    bxPool pool(2);
    EXPECT_TRUE(pool.Add(&a, false));
    EXPECT_TRUE(pool.Add(&b, false));
    EXPECT_FALSE(pool.Add(&c, false));
    // Below the limit this would move the object to the end, leaving the count as it is; at the
    // limit it is refused too.
    EXPECT_FALSE(pool.Add(&a, false)); // even an object already in the pool
    EXPECT_EQ(pool.GetCount(), 2u);
    pool.Clear(false);
}

TEST(Pool, AddMovesAnExistingEntryToTheEndUnlessDuplicatesAreAllowed)
{
    Item a("a", "1"), b("b", "2");
    // Declared before the pool and so destroyed after it: should the ASSERT below return early,
    // past RemoveReference, the pool still never refers to a dead listener.
    PoolListener listener;
    bxPool pool;
    pool.AddReference(&listener);
    pool.Add(&a);
    pool.Add(&b);
    // Moves a behind b. The listener sees one more addition and no removal, hence three notices
    // for two objects.
    pool.Add(&a);
    EXPECT_EQ(Contents(pool), (std::vector<const bxObjectWithProperties*>{&b, &a}));
    ASSERT_EQ(listener.Notices.size(), 3u);
    for (const Notice& n : listener.Notices)
        EXPECT_EQ(n.Code, bxPOOL_OBJECT_ADDED);
    EXPECT_EQ(listener.Notices[2].ClientData, &a);

    // The third argument allows the duplicate, so b now stands on both sides of a.
    pool.Add(&b, false, true);
    EXPECT_EQ(Contents(pool), (std::vector<const bxObjectWithProperties*>{&b, &a, &b}));
    // Takes out the first b only; the one behind a stays until the next call.
    pool.Remove(&b, true, true, false);
    EXPECT_EQ(Contents(pool), (std::vector<const bxObjectWithProperties*>{&a, &b}));
    pool.Remove(&b, true, false, false);
    EXPECT_EQ(Contents(pool), (std::vector<const bxObjectWithProperties*>{&a}));
    pool.RemoveReference(&listener);
    pool.Clear(false);
}

TEST(Pool, NotificationsCarryTheirCodesAndClientData)
{
    Item a("a", "1");
    PoolListener listener;
    bxSortedPool pool;
    pool.AddSortKey("GenericUID");
    pool.AddReference(&listener);
    pool.BeginUpdate();
    // Between the begin and end codes one notice with code -1 and no client data is expected,
    // whereas Add reports bxPOOL_OBJECT_ADDED with the object.
    pool.InsertSorted(&a, true, false);
    pool.EndUpdate();
    pool.Remove(&a);
    Item outsider("x", "9");
    pool.Remove(&outsider); // not in the pool: nothing
    pool.Clear(false);      // sends nothing
    pool.Clear(true);
    const std::vector<std::pair<int, void*>> expected = {{bxPOOL_BEGIN_UPDATE, nullptr}, {-1, nullptr},
                                                         {bxPOOL_END_UPDATE, nullptr},   {bxPOOL_OBJECT_REMOVED, &a},
                                                         {bxPOOL_CLEARED, nullptr}};
    // An ASSERT, because the loop indexes Notices by the expected size and would read past the end
    // if notices were missing.
    ASSERT_EQ(listener.Notices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listener.Notices[i].Code, expected[i].first) << i;
        EXPECT_EQ(listener.Notices[i].ClientData, expected[i].second) << i;
    }
    pool.RemoveReference(&listener);
}

TEST(Pool, ClearAndRemoveDeleteWhenTold)
{
    // Static because a local class cannot use its function's automatic variables.
    static int alive = 0;
    class Counted : public Item
    {
    public:
        Counted() : Item("k", "u") { ++alive; }
        ~Counted() override { --alive; }
    };
    bxPool pool;
    auto* first = new Counted();
    pool.Add(first, false);
    pool.Add(new Counted(), false);
    pool.Add(new Counted(), false);
    // The last argument deletes the object, so alive falls from 3 to 2. The stack object below
    // raises it to 3, and its removal without deletion leaves it there.
    pool.Remove(first, false, false, true);
    EXPECT_EQ(alive, 2);
    Counted kept;
    pool.Add(&kept, false);
    // This object lives on the stack and must be out of the pool before the Clear that deletes.
    // That Clear destroys the two remaining heap objects, leaving alive at 1.
    pool.Remove(&kept, false, false, false);
    EXPECT_EQ(alive, 3);
    pool.Clear(false, true, true);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(pool.GetCount(), 0u);
}

TEST(SortedPool, OrdersByKeysWithEqualObjectsInInsertionOrder)
{
    Item b2("b", "2"), a9("a", "9"), b1("b", "1"), a9again("a", "9");
    bxSortedPool pool;
    pool.AddSortKey("GenericDescription");
    pool.AddSortKey("GenericUID");
    // The result is true for b2, which enters an empty pool, and for a9, which goes to the front.
    // It is false for b1 and a9again, which land between two others.
    EXPECT_TRUE(pool.InsertSorted(&b2));
    EXPECT_TRUE(pool.InsertSorted(&a9));
    EXPECT_FALSE(pool.InsertSorted(&b1));
    EXPECT_FALSE(pool.InsertSorted(&a9again));
    EXPECT_EQ(Contents(pool), (std::vector<const bxObjectWithProperties*>{&a9, &a9again, &b1, &b2}));
    pool.Clear(false);
}

TEST(SortedPool, NumericKeysCompareAsNumbersAndTextsNaturally)
{
    // Ten goes in first, so insertion order alone would fail. Compared character by character x10
    // would precede x9; a natural comparison reads the digits as 10 and 9 and puts x9 first.
    Item ten("", "x10", 10), nine("", "x9", 9);
    bxSortedPool byNumber;
    byNumber.AddSortKey("GenericNumber");
    byNumber.InsertSorted(&ten);
    byNumber.InsertSorted(&nine);
    EXPECT_EQ(Contents(byNumber), (std::vector<const bxObjectWithProperties*>{&nine, &ten}));
    byNumber.Clear(false);

    bxSortedPool byText;
    byText.AddSortKey("GenericUID");
    byText.InsertSorted(&ten);
    byText.InsertSorted(&nine);
    EXPECT_EQ(Contents(byText), (std::vector<const bxObjectWithProperties*>{&nine, &ten}));
    byText.Clear(false);
}

TEST(SortedPool, MissingKeysAreSkipped)
{
    Item b("b", "1"), a("a", "1");
    Bare bare;
    bxSortedPool pool;
    // None of the objects has this property. If a missing key counted as a final tie, b would stay
    // before a.
    pool.AddSortKey("GenericNothing");
    pool.AddSortKey("GenericDescription");
    pool.InsertSorted(&b);
    pool.InsertSorted(&a);
    pool.InsertSorted(&bare);
    // Only the second key orders a and b; an object without any key
    // property goes after all objects already in the pool.
    EXPECT_EQ(Contents(pool), (std::vector<const bxObjectWithProperties*>{&a, &b, &bare}));
    pool.Clear(false);
}

TEST(SortedPool, WithoutKeysKeepsInsertionOrder)
{
    Item b("b", "1"), a("a", "1");
    bxSortedPool pool;
    // With no key to tell them apart, a goes behind b although its description is smaller.
    EXPECT_TRUE(pool.InsertSorted(&b));
    EXPECT_TRUE(pool.InsertSorted(&a));
    EXPECT_EQ(Contents(pool), (std::vector<const bxObjectWithProperties*>{&b, &a}));
    pool.Clear(false);
}

// Random insertions of many objects against a plain stable sort by the same
// comparison, with keys the comparison orders consistently: numbers, UIDs
// and plain words; first keys of each kind, so that every shortcut of the
// insertion is exercised.
class RandomInsertions : public ::testing::TestWithParam<std::vector<const char*>>
{
};

TEST_P(RandomInsertions, MatchAStableSort)
{
    // A fixed seed, so that a failure can be repeated. The 400 possible numbers give about 50
    // items each among 20,000, so ties are frequent and later keys and insertion order get to
    // decide.
    std::mt19937 random(1234);
    // Includes words differing only in case, one that is a prefix of another, and one beginning
    // with a non-ASCII letter in UTF-8.
    const char* words[] = {"fan", "gobo", "lamp", "motor", "pan", "lamps", "Lamp", "\xc3\xa9tat"};
    std::vector<std::unique_ptr<Item>> items;
    for (int i = 0; i < 20000; ++i) {
        const int number = static_cast<int>(random() % 400);
        wxString uid;
        switch (random() % 3) {
        case 0:
            uid = wxString::Format("%04X-%08X", static_cast<unsigned>(random() % 16), static_cast<unsigned>(random() % 50));
            break;
        case 1:
            uid = wxString::Format("%u", static_cast<unsigned>(random() % 1000));
            break;
        default:
            uid = wxString::FromUTF8(words[random() % 8]);
        }
        items.push_back(std::make_unique<Item>(wxString::FromUTF8(words[random() % 8]), uid, number));
    }
    bxSortedPool pool;
    for (const char* key : GetParam())
        pool.AddSortKey(key);
    for (auto& item : items)
        pool.InsertSorted(item.get(), false, false);

    EXPECT_EQ(Contents(pool), StablySorted(pool, items));
    // The unique_ptrs in items own the objects; the pool only forgets them.
    pool.Clear(false);
}

// The third order begins with a key that no item has, so its second key is the first to decide.
INSTANTIATE_TEST_SUITE_P(KeyOrders, RandomInsertions,
                         ::testing::Values(std::vector<const char*>{"GenericNumber", "GenericDescription", "GenericUID"},
                                           std::vector<const char*>{"GenericUID", "GenericDescription"},
                                           std::vector<const char*>{"GenericNothing", "GenericDescription", "GenericNumber"}));

// A log comes in nearly sorted: many notes share a time, in any order of
// their UIDs, so some go a few places before the end. They land in order,
// and the blocks behind stay full.
TEST(SortedPool, ANearlySortedLogIsKeptInOrderInFullBlocks)
{
    std::mt19937 random(99);
    std::vector<std::unique_ptr<Item>> items;
    int time = 0;
    for (int i = 0; i < 30000; ++i) {
        // Adds 1 in about one case of three, so around three notes share each time and the UID
        // decides among them. Time never goes back, so a new note can only belong among the last
        // ones.
        time += random() % 3 == 0;
        const wxString uid = wxString::Format("7A70-%08X", static_cast<unsigned>(random() % 5000));
        items.push_back(std::make_unique<Item>("note", uid, time));
    }
    bxSortedPool pool;
    pool.AddSortKey("GenericNumber");
    pool.AddSortKey("GenericUID");
    for (auto& item : items)
        pool.InsertSorted(item.get(), false, false);

    EXPECT_EQ(Contents(pool), StablySorted(pool, items));
    // Allows an average of about 16 free places per block, plus one block for the remainder. If
    // insertions near the end kept splitting blocks in halves, the count would come near double.
    EXPECT_LE(pool.GetObjects().BlockCount(), items.size() / (bxObjectSequence::BlockLimit - 16) + 1);
    pool.Clear(false);
}

TEST(SortedPool, DeselectAllDeselectsEveryObject)
{
    Item a("a", "1"), b("b", "2");
    bxSortedPool pool;
    pool.Add(&a, false);
    pool.Add(&b, false);
    // Both are selected, so deselecting only the first or the last would be noticed.
    a.SetSelected(true, false);
    b.SetSelected(true, false);
    pool.DeselectAll(false);
    EXPECT_FALSE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    pool.Clear(false);
}

} // namespace
