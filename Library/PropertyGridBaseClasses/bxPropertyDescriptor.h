#ifndef BX_PROPERTY_DESCRIPTOR_H
#define BX_PROPERTY_DESCRIPTOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

// What a property of every object of a class has in common: its name,
// label, group, XML name, custom change question, identifier, step, flags,
// whether it holds several values, and the text kinds' maximum length and
// long-text setting. Each distinct combination is stored once and shared; a
// property holds the number of its combination and changing one of these
// settings moves it to another. Records live until the program ends and
// never change.
class bxPropertyDescriptor
{
public:
    const wxString& Name() const { return m_Name; }
    const wxString& Label() const { return m_Label; }
    const wxString& Group() const { return m_Group; }
    const wxString& XmlName() const { return m_XmlName; }
    const wxString& ChangeQuestion() const { return m_ChangeQuestion; }
    int Identifier() const { return m_Identifier; }
    int Step() const { return m_Step; }
    int MaxLength() const { return m_MaxLength; }
    bool LongText() const { return m_LongText; }
    unsigned Flags() const { return m_Flags; }
    bool MultiValue() const { return m_MultiValue; }
    // The record's number, fixed for the life of the program; numbers stay
    // below 2 to the power of IndexBits.
    static constexpr uint32_t IndexBits = 24;
    static constexpr uint32_t IndexChunkBits = 12;
    uint32_t Index() const { return m_Index; }
    static const bxPropertyDescriptor* AtIndex(uint32_t index)
    {
        return s_ByIndex[index >> IndexChunkBits][index & ((1u << IndexChunkBits) - 1)];
    }

    static const bxPropertyDescriptor* Default();
    const bxPropertyDescriptor* WithName(const wxString& name) const;
    const bxPropertyDescriptor* WithLabel(const wxString& label) const;
    const bxPropertyDescriptor* WithGroup(const wxString& group) const;
    const bxPropertyDescriptor* WithXmlName(const wxString& xmlName) const;
    const bxPropertyDescriptor* WithChangeQuestion(const wxString& question) const;
    const bxPropertyDescriptor* WithIdentifier(int identifier) const;
    const bxPropertyDescriptor* WithStep(int step) const;
    const bxPropertyDescriptor* WithMaxLength(int maxLength) const;
    const bxPropertyDescriptor* WithLongText(bool longText) const;
    const bxPropertyDescriptor* WithFlags(unsigned flags) const;
    const bxPropertyDescriptor* WithMultiValue(bool multiValue) const;

    // Number of distinct records made so far (for tests and benchmarks).
    static size_t Count();

    bxPropertyDescriptor() = default;
    bool SameAs(const bxPropertyDescriptor& other) const;
    size_t Hash() const;

private:
    enum class Change { Name, Label, Group, XmlName, Question, Identifier, Step, MaxLength, LongText, Flags, MultiValue };
    struct Transition {
        Change What;
        wxString Text;
        int Number;
        const bxPropertyDescriptor* Result;
    };
    // Derived records are remembered per record, so that building the same
    // kind of object again costs a few short comparisons.
    const bxPropertyDescriptor* Derive(Change what, const wxString& text, int number) const;

    mutable std::vector<Transition> m_Transitions;
    wxString m_Name, m_Label, m_Group, m_XmlName, m_ChangeQuestion;
    int m_Identifier = -1;
    int m_Step = 1;
    int m_MaxLength = -1;
    unsigned m_Flags = 0;
    uint32_t m_Index = 0;
    bool m_LongText = false;
    bool m_MultiValue = false;

    // Records by number, in chunks that never move: numbers are handed out
    // in order and a filled slot never changes, so readers on other threads
    // need no lock (a number reaches them only after its record is stored).
    static const bxPropertyDescriptor** s_ByIndex[(1u << IndexBits) >> IndexChunkBits];

    friend const bxPropertyDescriptor* RegisterDescriptor(std::unique_ptr<bxPropertyDescriptor> record);
};

// What the objects of one class share besides their properties'
// descriptions: the places of their properties, as offsets from the
// object's own address, the group that the next added property joins, and
// the object's XML element name (both interned texts). Each distinct
// combination is stored once.
class bxPropertyLayout
{
public:
    static const bxPropertyLayout* Empty();
    const bxPropertyLayout* WithAppended(std::ptrdiff_t offset) const;
    const bxPropertyLayout* WithoutIndex(size_t index) const;
    const bxPropertyLayout* WithGroup(const wxString* group) const;
    const bxPropertyLayout* WithXmlName(const wxString* xmlName) const;
    const std::vector<std::ptrdiff_t>& Offsets() const { return m_Offsets; }
    const wxString& Group() const { return *m_Group; }
    const wxString& XmlName() const { return *m_XmlName; }

    bxPropertyLayout(std::vector<std::ptrdiff_t> offsets, const wxString* group, const wxString* xmlName)
        : m_Offsets(std::move(offsets)), m_Group(group), m_XmlName(xmlName)
    {
    }

private:
    mutable std::vector<std::pair<std::ptrdiff_t, const bxPropertyLayout*>> m_Appended;
    std::vector<std::ptrdiff_t> m_Offsets;
    const wxString* m_Group;
    const wxString* m_XmlName;
};

class bxObjectWithProperties;
class bxObjectDisplay;

// What an object shares with the objects made like it: its layout, the
// prototype it took its shape from (null when none) and the property grid
// it shows in. Each distinct combination is stored once and never changes;
// objects are made on more than one thread, so finding one is safe on any.
class bxObjectFrame
{
public:
    static const bxObjectFrame* Of(const bxPropertyLayout* layout, const bxObjectWithProperties* shape,
                                   bxObjectDisplay* grid);
    const bxPropertyLayout* Layout() const { return m_Layout; }
    const bxObjectWithProperties* Shape() const { return m_Shape; }
    bxObjectDisplay* Grid() const { return m_Grid; }
    const bxObjectFrame* WithLayout(const bxPropertyLayout* layout) const
    {
        return layout == m_Layout ? this : Of(layout, m_Shape, m_Grid);
    }
    const bxObjectFrame* WithShape(const bxObjectWithProperties* shape) const
    {
        return shape == m_Shape ? this : Of(m_Layout, shape, m_Grid);
    }
    const bxObjectFrame* WithGrid(bxObjectDisplay* grid) const
    {
        return grid == m_Grid ? this : Of(m_Layout, m_Shape, grid);
    }

    bxObjectFrame(const bxPropertyLayout* layout, const bxObjectWithProperties* shape, bxObjectDisplay* grid)
        : m_Layout(layout), m_Shape(shape), m_Grid(grid)
    {
    }

private:
    const bxPropertyLayout* m_Layout;
    const bxObjectWithProperties* m_Shape;
    bxObjectDisplay* m_Grid;
};

// Interned strings: one shared copy per distinct text.
const wxString* bxInternString(const wxString& text);

#endif
