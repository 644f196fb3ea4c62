#ifndef BX_FILTER_H
#define BX_FILTER_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Library/Collections/bxObjectSequence.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"

// One term of a filter group: key OP value.
struct bxFilterTerm {
    enum { Contains = 0, Equals = 1, Differs = 2, Less = 3, Greater = 4, LessOrEqual = 5, GreaterOrEqual = 6 };
    wxString value;
    wxString key;
    int op = Contains;
};

// The filter expression engine: "," separates groups that must all pass,
// "+" separates terms of which one must pass, a backslash before a
// separator keeps it as text, and so do double quotes around a value
// ("Tosca, Act 2"). Terms are key==value, key!=value, key=value (contains,
// any case), key<value, key<=value, key>value, key>=value or a bare value
// searched in all columns.
class bxFilter
{
public:
    static constexpr size_t MaxTerms = 10;

    explicit bxFilter(const bxObjectSequence* source = nullptr);

    void AddColumn(const wxString& label, const wxString& name);
    void RemoveColumn(const wxString& label, const wxString& name);
    const wxArrayString& GetColumnNames() const { return m_Names; }
    const wxArrayString& GetColumnLabels() const { return m_Labels; }

    // Appends the source's objects that pass text to list, in source order,
    // or in the order of inOrder when given: it must hold exactly the
    // source's objects (a list showing all of them, sorted its own way).
    void Apply(std::vector<bxObjectWithProperties*>& list, const wxString& text,
               const std::vector<bxObjectWithProperties*>* inOrder = nullptr);
    // Parses text (remembered until another text is parsed) and tells
    // whether one object passes all of its groups, as Apply would say.
    bool Matches(const bxObjectWithProperties& object, const wxString& text);
    // Whether one object passes all groups of the text parsed last.
    bool Matches(const bxObjectWithProperties& object) const;

    static std::vector<wxString> Split(const wxString& text, wxUniChar separator);
    // Why text cannot be read as the user meant it (a key that is no
    // column, a comparison with something that is neither a number nor a
    // date or time), one reason per term; empty when it reads well.
    std::vector<wxString> Problems(const wxString& text) const;
    // A term matching exactly key's value: "key==value", the value's
    // separators escaped.
    static wxString ExactTerm(const wxString& key, const wxString& value);

    // Lets the program put a term's value into its own form (an RDM UID in
    // another notation, say); returning true makes == and != ignore case.
    using ValueNormalizer = std::function<bool(const wxString& key, wxString& value)>;
    static void SetValueNormalizer(ValueNormalizer normalizer);

    // Lets the program answer a key that is no property of the objects
    // filtered, from what it knows of them elsewhere (a fixture's model, for
    // a note's UID): read gives the object's text for it, empty when none.
    // Called from the threads of a pass at once: it must only read. An
    // empty read takes the key away.
    using DerivedKey = std::function<std::string(const bxObjectWithProperties& object)>;
    static void SetDerivedKey(const wxString& key, DerivedKey read);

private:
    bool IsKnownKey(const wxString& key) const;
    wxString PropertyNameOf(const wxString& key) const;
    struct CompiledTerm {
        bxFilterTerm Term;
        std::string ValueUtf8;
        std::string LowerAsciiValue; // for contains-terms with an ASCII value
        bool AsciiValue = false;
        double Number = 0;
        bool ValueIsNumber = false;
        bool ValueIsIsoMoment = false; // 2026-12-01, 22:10, 2026-12-01 22:10:05
        bool IgnoreCase = false;
        bxPropertyLocator KeyLocator;     // the key as a property name
        std::vector<size_t> HeadingColumns; // columns whose heading is the key, any case
        const DerivedKey* Derived = nullptr;  // for an object without the key's property
    };
    using Group = std::vector<CompiledTerm>;

    // Reads objects against the parsed groups. Its locators remember where
    // they found a property last, so each thread of a pass has its own.
    class Evaluator
    {
    public:
        Evaluator(std::vector<bxPropertyLocator> columns, std::vector<Group> groups)
            : m_Columns(std::move(columns)), m_Groups(std::move(groups)), m_Located(m_Columns.size()),
              m_PlaceInShape(m_Columns.size())
        {
        }
        bool Passes(const bxObjectWithProperties& object);
        // Appends the objects of [begin, end) that pass to out, in order.
        template <typename Out>
        void Collect(bxObjectWithProperties* const* begin, bxObjectWithProperties* const* end, Out& out);

    private:
        bool PassesGroup(const bxObjectWithProperties& object, const Group& group);
        bool Holds(const bxObjectWithProperties& object, const CompiledTerm& term);
        // The object's text for the term's key (all columns joined when it
        // has none), as UTF-8 bytes; valid until the next read.
        std::string_view ReadText(const bxObjectWithProperties& object, const CompiledTerm& term);
        bool ViewText(const bxProperty* property, std::string_view& text);
        // A pass through a million objects would wait on memory at each
        // one: objects a few places ahead are asked for early, in two steps
        // (their start, then their column properties), so that each is in
        // the cache when its turn comes.
        static constexpr std::ptrdiff_t StartAhead = 20, PropertiesAhead = 10;
        void PrefetchColumns(const bxObjectWithProperties& object);
        // The columns' properties of object, into m_Located. Objects of
        // one shape hold them at the same places, learnt once per shape.
        void LocateColumns(const bxObjectWithProperties& object);
        void LearnPlaces(const bxObjectWithProperties* shape, const bxPropertyRange& properties);
        bool KnowsPlacesOf(const bxObjectWithProperties& object) const
        {
            return object.GetShape() && object.GetShape() == m_PlacesShape;
        }

        std::vector<bxPropertyLocator> m_Columns;
        std::vector<Group> m_Groups;
        std::string m_DerivedText;
        std::string m_Scratch;
        std::string m_Joined;
        std::vector<const bxProperty*> m_Located;
        // Per column: the index of its property in objects of
        // m_PlacesShape, Missing, or AskEachTime when it has no fixed place.
        static constexpr size_t Missing = static_cast<size_t>(-1), AskEachTime = static_cast<size_t>(-2);
        std::vector<size_t> m_PlaceInShape;
        const bxObjectWithProperties* m_PlacesShape = nullptr;
    };

    void Parse(const wxString& text);
    Group ParseGroup(const wxString& group) const;
    Evaluator& CurrentEvaluator() const;

    const bxObjectSequence* m_Source;
    wxArrayString m_Names;
    wxArrayString m_Labels;
    std::vector<bxPropertyLocator> m_ColumnLocators;
    wxString m_ParsedText;
    bool m_HasParsed = false;
    std::vector<Group> m_Groups;
    // For single objects, made again when the columns or the text change.
    mutable std::unique_ptr<Evaluator> m_Evaluator;
};

#endif
