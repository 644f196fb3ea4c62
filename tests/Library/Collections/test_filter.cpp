#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <memory>
#include <vector>

#include "Library/Collections/bxFilter.h"
#include "Library/Collections/bxPool.h"
#include "log/qvEntry.h"

namespace {

struct NoteFields {
    const char* Message;
    const char* User;
    const char* FixtureID;
};

// A pool of four notes with a filter over the message, user and fixture columns.
class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const NoteFields notes[] = {{"LAMP flickers", "ann", "100"},
                                    {"lamp", "bob", "250"},
                                    {"gobo stuck", "ann", "x"},
                                    {"fan, bulb noisy", "cy", ""}};
        for (const NoteFields& n : notes) {
            auto* entry = new qvEntry();
            entry->Message().SetText(n.Message);
            entry->User().SetText(n.User);
            entry->FixtureID().SetText(n.FixtureID);
            m_Pool.Add(entry, false);
        }
        m_Filter.AddColumn("Message", "GenericMessage");
        m_Filter.AddColumn("User", "GenericUser");
        m_Filter.AddColumn("Fixture ID", "GenericFixture ID");
    }
    void TearDown() override { m_Pool.Clear(false, true, false); }

    // Which of the four notes pass, as a string like "0101".
    std::string Passing(const wxString& text)
    {
        std::vector<bxObjectWithProperties*> list;
        m_Filter.Apply(list, text);
        std::string result;
        for (bxObjectWithProperties* object : m_Pool.GetObjects()) {
            const bool listed = std::find(list.begin(), list.end(), object) != list.end();
            result += listed ? '1' : '0';
            // A single object gives the same answer as the full pass.
            EXPECT_EQ(m_Filter.Matches(*object, text), listed) << text;
        }
        return result;
    }

    bxPool m_Pool;
    bxFilter m_Filter{&m_Pool.GetObjects()};
};

struct FilterCase {
    const char* Text;
    const char* Expected;
};

TEST_F(FilterTest, SyntaxRules)
{
    const FilterCase cases[] = {
        {"", "1111"},
        {"lamp", "1100"},
        {"GenericMessage=lamp", "1100"},
        {"GenericMessage==lamp", "0100"},
        {"GenericMessage==LAMP flickers", "1000"},
        {"GenericUser!=ann", "0101"},
        {"Message=LAMP", "1100"},         // heading, any case of the value
        {"message=lamp", "1100"},         // heading in another case
        {"genericmessage==lamp", "0000"}, // property names are exact
        {"GenericMessage=lamp,GenericUser=ann", "1000"},
        {"GenericMessage=lamp+GenericMessage=gobo", "1110"},
        {",lamp", "0000"},
        {"lamp,", "1100"},
        {"fan\\, bulb", "0001"},
        {"abc\\,", "1111"},
        {"GenericFixture ID>100", "0100"},
        {"GenericFixture ID<200", "1000"},
        {"GenericFixture ID>-1", "1100"},
        {"x<=5", "0000"},
        {"GenericFixture ID>=250", "0100"},
        {"GenericFixture ID<=100", "1000"},
        {"Fixture ID>=100", "1100"},
        {"Fixture ID <= 99", "0000"},
        {"\"fan, bulb\"", "0001"},        // quotes keep a comma
        {"Message=\"fan, bulb\"", "0001"},
        {"\"lamp+gobo\"", "0000"},         // and a plus
        {"ann", "1010"},
        {"flickersann", "1000"}, // texts are joined without separators
        {"FLICKERSANN1", "1000"},
        {"stuckannx", "0010"},   // across a column shorter than the value
        {"noisycy", "0001"},
        {"nothing=here", "0000"},
        {"GenericUser==", "0000"},
        {"GenericUser=", "1111"},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(Passing(c.Text), c.Expected) << c.Text;
}

// A value is found wherever it begins in a text and in any case, and a
// text that differs from it in one character anywhere is not taken for
// it; ASCII case folds letters only, never punctuation such as @ and `.
TEST_F(FilterTest, AValueIsFoundAtEveryPlaceInAnyCase)
{
    auto* note = new qvEntry();
    m_Pool.Add(note, false);
    const std::string filler = "0123456789-=;'/.!#$%^&*()_0123456789";
    struct Case {
        const char* Value;   // as typed into the filter
        const char* Written; // as it stands in the note
        bool Found;
    };
    const Case cases[] = {
        {"lamp", "LaMp", true},        {"lamp", "lamq", false},      {"lamp", "xamp", false},
        {"l", "L", true},              {"gobo wheel", "GOBO WHEEL", true}, {"gobo wheel", "gobo wheeL", true},
        {"gobo wheel", "gobo_wheel", false}, {"[x", "{x", false},    {"@a", "`a", false},
        {"a@", "A@", true},            {"zz", "ZZ", true},           {"zz", "zZz", true},
    };
    for (const Case& c : cases)
        for (size_t before = 0; before <= 17; ++before)
            for (size_t after : {size_t{0}, size_t{1}, size_t{9}}) {
                const std::string text = filler.substr(0, before) + c.Written + filler.substr(0, after);
                note->Message().SetText(wxString::FromUTF8(text));
                EXPECT_EQ(m_Filter.Matches(*note, c.Value), c.Found) << c.Value << " in " << text;
            }
}

// A list showing all objects in its own order hands that order over.
TEST_F(FilterTest, ObjectsPassInTheOrderTheyAreGivenIn)
{
    std::vector<bxObjectWithProperties*> reversed(m_Pool.GetObjects().begin(), m_Pool.GetObjects().end());
    std::reverse(reversed.begin(), reversed.end());
    for (const char* text : {"ann", ""}) {
        std::vector<bxObjectWithProperties*> list, expected;
        m_Filter.Apply(list, text, &reversed);
        for (bxObjectWithProperties* object : reversed)
            if (m_Filter.Matches(*object, text))
                expected.push_back(object);
        EXPECT_EQ(list, expected) << text;
        EXPECT_EQ(list.size(), *text ? 2u : 4u) << text;
    }
}

TEST_F(FilterTest, AnExactTermMatchesItsValueWhateverSeparatorsItHolds)
{
    auto* odd = new qvEntry();
    odd->Message().SetText("fan, bulb+lamp");
    m_Pool.Add(odd, false);
    const std::pair<const char*, const char*> cases[] = {
        {"fan, bulb+lamp", "00001"}, {"fan, bulb noisy", "00010"}, {"lamp", "01000"}, {"fan", "00000"}};
    for (const auto& c : cases) {
        const wxString term = bxFilter::ExactTerm("Message", c.first);
        EXPECT_EQ(Passing(term), c.second) << term;
    }
}

TEST_F(FilterTest, OnlyTheFirstTenTermsOfAGroupCount)
{
    wxString text;
    for (int i = 0; i < 10; ++i)
        text += "zzz" + wxString::Format("%d", i) + "+";
    EXPECT_EQ(Passing(text + "gobo"), "0000");          // the eleventh term is ignored
    EXPECT_EQ(Passing("gobo+" + text.BeforeLast('+')), "0010");
}

TEST_F(FilterTest, WhatCannotBeReadIsToldWithItsReason)
{
    struct Case {
        const char* Text;
        size_t Problems;
        const char* Says;
    } cases[] = {
        {"lamp", 0, ""},
        {"Message==lamp,User=ann", 0, ""},
        {"GenericTimestamp>5", 0, ""}, // a property that is no column
        {"Datum>=2026-12-01", 1, "no column \"Datum\""},
        {"Fixture ID>=twelve", 1, "neither a number nor a date"},
        {"Fixture ID>=12+Datum==x", 1, "Datum"},
    };
    for (const Case& c : cases) {
        const std::vector<wxString> problems = m_Filter.Problems(c.Text);
        ASSERT_EQ(problems.size(), c.Problems) << c.Text;
        if (c.Problems > 0) {
            EXPECT_NE(problems[0].Find(c.Says), wxNOT_FOUND) << problems[0];
        }
    }
}

TEST(FilterSplit, EscapesAndEmptyPieces)
{
    struct Case {
        const char* Text;
        std::vector<wxString> Pieces;
    };
    const Case cases[] = {{"a,b", {"a", "b"}},   {"a\\,b", {"a,b"}},     {" a , b ", {"a", "b"}},
                          {",a", {"", "a"}},     {"a,", {"a"}},          {"a\\,", {}},
                          {"a,,b", {"a", "", "b"}}, {"a\\+b", {"a\\+b"}}, {"\"a,b\",c", {"\"a,b\"", "c"}}};
    for (const Case& c : cases)
        EXPECT_EQ(bxFilter::Split(c.Text, ','), c.Pieces) << c.Text;
    EXPECT_EQ(bxFilter::Split("a\\+b+c", '+'), (std::vector<wxString>{"a+b", "c"}));
}

// A page of text pasted into the filter is parsed in time linear in its
// length: ten times the text takes about ten times as long, not a hundred.
TEST_F(FilterTest, ParsingAPastedPageIsLinear)
{
    auto secondsToParse = [this](size_t length, const wxString& start) {
        wxString text = start; // a new text each time: a parsed one is kept
        const wxString chunk = "lamp\\,x+GenericUser=ann,";
        while (text.length() < length)
            text += chunk;
        const auto begin = std::chrono::steady_clock::now();
        m_Filter.Matches(**m_Pool.GetObjects().begin(), text);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    };
    // The fastest of three runs each, so that another process taking the
    // processor for a moment does not decide the outcome.
    auto fastestOfThree = [&](size_t length, const char* starts) {
        double fastest = 1e9;
        for (int i = 0; i < 3; ++i)
            fastest = std::min(fastest, secondsToParse(length, wxString(starts[i])));
        return fastest;
    };
    secondsToParse(32'000, "a");
    const double small = fastestOfThree(32'000, "bcd");
    const double large = fastestOfThree(320'000, "efg");
    EXPECT_LT(large, 25 * small + 0.02) << "32,000 characters: " << small << " s";
}

// A large pool is read by two threads at once: the passing notes still come
// out complete and in pool order, across the point where the halves meet.
TEST(FilterLargePool, PassingNotesComeOutInPoolOrder)
{
    const char* messages[] = {"LAMP flickers", "gobo stuck", "L\u00e4mp dim"};
    bxPool pool;
    std::vector<bxObjectWithProperties*> byMessage[3];
    const size_t count = 60001;
    for (size_t i = 0; i < count; ++i) {
        auto* entry = new qvEntry();
        entry->Message().SetText(wxString::FromUTF8(messages[i % 3]));
        pool.Add(entry, false);
        byMessage[i % 3].push_back(entry);
    }
    bxFilter filter(&pool.GetObjects());
    filter.AddColumn("Message", "GenericMessage");
    const std::pair<const char*, int> cases[] = {{"lamp", 0}, {"Message==gobo stuck", 1}, {"\u00e4mp d", 2}};
    for (const auto& c : cases) {
        std::vector<bxObjectWithProperties*> list;
        filter.Apply(list, wxString::FromUTF8(c.first));
        EXPECT_TRUE(list == byMessage[c.second]) << c.first << ": " << list.size() << " passed";
    }
    std::vector<bxObjectWithProperties*> all;
    filter.Apply(all, "");
    EXPECT_EQ(all.size(), count);
    pool.Clear(false, true, false);
}

TEST(FilterColumns, NamesAreUniqueAndRemovable)
{
    bxFilter filter;
    filter.AddColumn("User", "GenericUser");
    filter.AddColumn("Other", "GenericUser");
    EXPECT_EQ(filter.GetColumnNames().size(), 1u);
    filter.RemoveColumn("User", "GenericUser");
    EXPECT_TRUE(filter.GetColumnNames().empty());
    EXPECT_TRUE(filter.GetColumnLabels().empty());
    std::vector<bxObjectWithProperties*> list;
    filter.Apply(list, "x"); // no source: nothing
    EXPECT_TRUE(list.empty());
}

} // namespace
