#ifndef BX_PROPERTY_TEXTS_H
#define BX_PROPERTY_TEXTS_H

#include <vector>
#include <wx/string.h>

// The descriptive texts of a property: name, label, group, XML name and the
// custom change question. They are the same for a property of every object
// of a class, so each distinct combination is stored once and shared; a
// property holds a pointer to its combination. Records live until the
// program ends and are never changed.
class bxPropertyTexts
{
public:
    const wxString& Name() const { return m_Name; }
    const wxString& Label() const { return m_Label; }
    const wxString& Group() const { return m_Group; }
    const wxString& XmlName() const { return m_XmlName; }
    const wxString& ChangeQuestion() const { return m_ChangeQuestion; }

    static const bxPropertyTexts* Empty();
    const bxPropertyTexts* WithName(const wxString& name) const;
    const bxPropertyTexts* WithLabel(const wxString& label) const;
    const bxPropertyTexts* WithGroup(const wxString& group) const;
    const bxPropertyTexts* WithXmlName(const wxString& xmlName) const;
    const bxPropertyTexts* WithChangeQuestion(const wxString& question) const;
    // The group set and the name made of the group followed by the label, as
    // adding a property to an object does.
    const bxPropertyTexts* WithGroupPrefix(const wxString& group) const;

    // Number of distinct records made so far (for tests and benchmarks).
    static size_t Count();

    bxPropertyTexts(const wxString& name, const wxString& label, const wxString& group,
                    const wxString& xmlName, const wxString& question)
        : m_Name(name), m_Label(label), m_Group(group), m_XmlName(xmlName), m_ChangeQuestion(question)
    {
    }

private:
    enum class Change { Name, Label, Group, XmlName, Question, GroupPrefix };
    struct Transition {
        Change What;
        wxString Argument;
        const bxPropertyTexts* Result;
    };
    // Derived records are remembered per record, so that building the same
    // kind of object again costs a few short string comparisons.
    const bxPropertyTexts* Derive(Change what, const wxString& argument) const;

    mutable std::vector<Transition> m_Transitions;
    wxString m_Name, m_Label, m_Group, m_XmlName, m_ChangeQuestion;
};

// Interned strings: one shared copy per distinct text.
const wxString* bxInternString(const wxString& text);

#endif
