/*
 * Stores each distinct set of five property texts once and hands out shared pointers to it. A With
 * function gives the same record back when the text is unchanged; otherwise Derive looks through
 * the changes remembered in the record and then asks Intern, which searches the table and adds a
 * record only if no equal one exists.
 */
#include "Library/PropertyGridBaseClasses/bxPropertyTexts.h"

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

size_t HashOf(const wxString& s)
{
    return std::hash<std::wstring_view>{}(std::wstring_view(s.wc_str(), s.length()));
}

size_t Combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

struct TextsTable {
    std::unordered_map<size_t, std::vector<std::unique_ptr<bxPropertyTexts>>> Buckets;
    size_t Count = 0;
};

TextsTable& Table()
{
    static TextsTable table;
    return table;
}

// The hash only picks the bucket; the five comparisons decide. The order in which texts are mixed
// in matters, so a text moved from label to group normally changes the hash.
const bxPropertyTexts* Intern(const wxString& name, const wxString& label, const wxString& group,
                              const wxString& xmlName, const wxString& question)
{
    size_t hash = HashOf(name);
    hash = Combine(hash, HashOf(label));
    hash = Combine(hash, HashOf(group));
    hash = Combine(hash, HashOf(xmlName));
    hash = Combine(hash, HashOf(question));
    auto& bucket = Table().Buckets[hash];
    for (const auto& texts : bucket) {
        if (texts->Name() == name && texts->Label() == label && texts->Group() == group &&
            texts->XmlName() == xmlName && texts->ChangeQuestion() == question)
            return texts.get();
    }
    // The record sits behind a unique_ptr, so pointers already handed out stay good when the
    // bucket grows.
    bucket.push_back(std::make_unique<bxPropertyTexts>(name, label, group, xmlName, question));
    ++Table().Count;
    return bucket.back().get();
}

} // namespace

const bxPropertyTexts* bxPropertyTexts::Empty()
{
    static const bxPropertyTexts* empty = Intern(wxString(), wxString(), wxString(), wxString(), wxString());
    return empty;
}

size_t bxPropertyTexts::Count()
{
    return Table().Count;
}

// Each change is remembered with its kind and argument, because the same text used as a name and
// as a label leads to different records.
const bxPropertyTexts* bxPropertyTexts::Derive(Change what, const wxString& argument) const
{
    for (const Transition& t : m_Transitions)
        if (t.What == what && t.Argument == argument)
            return t.Result;
    const bxPropertyTexts* result = nullptr;
    switch (what) {
    case Change::Name:
        result = Intern(argument, m_Label, m_Group, m_XmlName, m_ChangeQuestion);
        break;
    case Change::Label:
        result = Intern(m_Name, argument, m_Group, m_XmlName, m_ChangeQuestion);
        break;
    case Change::Group:
        result = Intern(m_Name, m_Label, argument, m_XmlName, m_ChangeQuestion);
        break;
    case Change::XmlName:
        result = Intern(m_Name, m_Label, m_Group, argument, m_ChangeQuestion);
        break;
    case Change::Question:
        result = Intern(m_Name, m_Label, m_Group, m_XmlName, argument);
        break;
    case Change::GroupPrefix:
        // With the group "Size" and the label "Width" the name becomes "SizeWidth" and the group
        // "Size". The old name and group are dropped.
        result = Intern(argument + m_Label, m_Label, argument, m_XmlName, m_ChangeQuestion);
        break;
    }
    m_Transitions.push_back({what, argument, result});
    return result;
}

const bxPropertyTexts* bxPropertyTexts::WithName(const wxString& name) const
{
    return name == m_Name ? this : Derive(Change::Name, name);
}

const bxPropertyTexts* bxPropertyTexts::WithLabel(const wxString& label) const
{
    return label == m_Label ? this : Derive(Change::Label, label);
}

const bxPropertyTexts* bxPropertyTexts::WithGroup(const wxString& group) const
{
    return group == m_Group ? this : Derive(Change::Group, group);
}

const bxPropertyTexts* bxPropertyTexts::WithXmlName(const wxString& xmlName) const
{
    return xmlName == m_XmlName ? this : Derive(Change::XmlName, xmlName);
}

const bxPropertyTexts* bxPropertyTexts::WithChangeQuestion(const wxString& question) const
{
    return question == m_ChangeQuestion ? this : Derive(Change::Question, question);
}

// There is no shortcut for an equal group here, because the name may still have to change. A
// repeated call is answered from the remembered changes.
const bxPropertyTexts* bxPropertyTexts::WithGroupPrefix(const wxString& group) const
{
    return Derive(Change::GroupPrefix, group);
}

// Returns the one stored copy of text, so equal texts can be recognised by address.
const wxString* bxInternString(const wxString& text)
{
    static std::unordered_map<size_t, std::vector<std::unique_ptr<wxString>>> strings;
    auto& bucket = strings[HashOf(text)];
    for (const auto& s : bucket)
        if (*s == text)
            return s.get();
    bucket.push_back(std::make_unique<wxString>(text));
    return bucket.back().get();
}
