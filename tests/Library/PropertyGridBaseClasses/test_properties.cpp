/*
 * Checks single properties, mostly without an owning object: how each kind takes a wxVariant,
 * turns it into its own value and gives it back as text, number, colour or XML attribute. Setting
 * a value is the common path, and range, length limit, uniqueness and the changed flag all act on
 * it, so ranges and limits are set before the values they apply to. Uniqueness needs more around
 * it, a pool of objects whose numbers are compared. Bad input is expected to end in a defined
 * value, never in an exception.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <wx/xml/xml.h>

#include "Library/Collections/bxPool.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"

namespace {

// An object with one integer property, for uniqueness over a pool.
class Numbered : public bxObjectWithProperties
{
public:
    // The value is set last, when the flag, the pool and the owner are in place, so that even the
    // first value passes the uniqueness check.
    explicit Numbered(int value, bxPool* pool = nullptr, bool unique = false)
    {
        m_Number.Init(this, "Number", wxPG_LABEL, unique ? static_cast<unsigned>(bxPROP_UNIQUE) : 0u);
        m_Number.SetPool(pool);
        AddProperty(&m_Number);
        m_Number.SetValue(wxVariant(static_cast<long>(value)));
    }
    bxIntProperty m_Number;
};

// Past either end the value jumps to the opposite end; the excess is not carried over. With the
// range 1 to 10, a request for 11 gives 1, and both 0 and -5 give 10.
TEST(IntProperty, WrapsAtTheEndsOfItsRange)
{
    struct Case {
        int Start, Requested, Expected;
    };
    const Case cases[] = {{10, 11, 1}, {1, 0, 10}, {5, 7, 7}, {5, 3, 3}, {10, 10, 10}, {1, -5, 10}};
    for (const Case& c : cases) {
        bxIntProperty property;
        property.SetRange(1, 10);
        property.SetValue(wxVariant(static_cast<long>(c.Start)));
        property.SetValue(wxVariant(static_cast<long>(c.Requested)));
        EXPECT_EQ(property.GetInt(), c.Expected) << c.Start << " -> " << c.Requested;
    }
}

TEST(IntProperty, TextThatIsNoNumberGivesZero)
{
    bxIntProperty property;
    property.SetValue(wxVariant("12"));
    EXPECT_EQ(property.GetInt(), 12);
    // Text without a number replaces the earlier 12 with 0 instead of leaving it.
    property.SetValue(wxVariant("twelve"));
    EXPECT_EQ(property.GetInt(), 0);
    EXPECT_EQ(property.GetValueAsString(), "0");
}

TEST(IntProperty, UniqueValuesMoveToTheNextFreeOne)
{
    bxPool pool;
    std::vector<std::unique_ptr<Numbered>> objects;
    for (int v : {1, 2, 3}) {
        objects.push_back(std::make_unique<Numbered>(v));
        pool.Add(objects.back().get(), false);
    }
    Numbered fourth(0, &pool, true);
    pool.Add(&fourth, false);
    // The search goes in the direction of the change. From 0 to 2 is upwards, 2 and 3 are taken,
    // so 4 is the next free number.
    fourth.m_Number.SetValue(wxVariant(2L));
    EXPECT_EQ(fourth.m_Number.GetInt(), 4);
    // Downwards from 3 over the taken 3, 2 and 1.
    fourth.m_Number.SetValue(wxVariant(3L));
    EXPECT_EQ(fourth.m_Number.GetInt(), 0);
    // A number nobody has comes back as it is.
    EXPECT_EQ(fourth.m_Number.UniqueCheck(7, true), 7);
    // The objects belong to the test, so the pool must let go of them without deleting them, and
    // before they are destroyed.
    pool.Clear(false, false, false);
}

TEST(IntProperty, ChangedFlagFollowsRealChanges)
{
    bxIntProperty property;
    // A new property counts as changed, so the flag is cleared first. Setting 0 over the initial 0
    // must then leave it clear.
    property.SetChanged(false);
    property.SetValue(wxVariant(0L));
    EXPECT_FALSE(property.IsChanged());
    property.SetValue(wxVariant(3L));
    EXPECT_TRUE(property.IsChanged());
}

TEST(UIntProperty, PrintsAsSignedAndWraps)
{
    bxUIntProperty property;
    // Needs a long of 64 bits. The number is above the largest signed 32-bit value, so its text
    // shows the same bits as signed: 3000000000 - 4294967296 = -1294967296.
    property.SetValue(wxVariant(static_cast<long>(3000000000LL)));
    EXPECT_EQ(property.GetUInt(), 3000000000u);
    EXPECT_EQ(property.GetValueAsString(), "-1294967296");
    property.SetRange(2, 8);
    property.SetValue(wxVariant(8L)); // downwards, within the range
    property.SetValue(wxVariant(9L)); // upwards past the top
    EXPECT_EQ(property.GetUInt(), 2u);
}

TEST(BoolProperty, TextForms)
{
    struct Case {
        wxVariant Value;
        bool Expected;
    };
    const Case cases[] = {{wxVariant("True"), true},   {wxVariant("yes"), true}, {wxVariant("1"), true},
                          {wxVariant("False"), false}, {wxVariant("no"), false}, {wxVariant("abc"), false},
                          {wxVariant(2L), true},       {wxVariant(true), true},  {wxVariant(0L), false}};
    for (const Case& c : cases) {
        bxBoolProperty property;
        // Starts from true, so a false result must come from the value under test and not from the
        // initial state.
        property.SetValue(wxVariant(true));
        property.SetValue(c.Value);
        EXPECT_EQ(property.GetBool(), c.Expected) << c.Value.MakeString();
    }
    bxBoolProperty property;
    property.SetValue(wxVariant("yes"));
    // The same value has three text forms: lower case as a value, capitalised for display, and
    // "True" in XML.
    EXPECT_EQ(property.GetValueAsString(), "yes");
    EXPECT_EQ(property.GetDisplayString(), "Yes");
    wxXmlNode element(wxXML_ELEMENT_NODE, "e");
    // The attribute takes its name from this label. Init comes after the value here and must not
    // reset it.
    property.Init(nullptr, "On", wxPG_LABEL, 0);
    property.SaveToXml(&element);
    EXPECT_EQ(element.GetAttribute("On"), "True");
}

TEST(FloatProperty, TextAndXmlForms)
{
    bxFloatProperty property;
    property.Init(nullptr, "Level", wxPG_LABEL, 0);
    property.SetValue(wxVariant(1.5));
    // Two decimals are for reading; XML gets six, so that less is lost when it is saved.
    EXPECT_EQ(property.GetValueAsString(), "1.50");
    wxXmlNode element(wxXML_ELEMENT_NODE, "e");
    property.SaveToXml(&element);
    EXPECT_EQ(element.GetAttribute("Level"), "1.500000");
    property.SetValue(wxVariant("2.25"));
    EXPECT_FLOAT_EQ(property.GetFloat(), 2.25f);
    EXPECT_EQ(property.GetValueAsInt(), 2);
}

TEST(StringProperty, MaximumLengthCutsAndChangeIsTracked)
{
    bxStringProperty property;
    property.SetMaxLength(3);
    property.SetChanged(false);
    property.SetText("abcdef");
    EXPECT_EQ(property.GetValueAsString(), "abc");
    EXPECT_TRUE(property.IsChanged());
    property.SetChanged(false);
    // The same text again is no change, so the cleared flag stays clear.
    property.SetText("abc");
    EXPECT_FALSE(property.IsChanged());
    // Characters, not bytes, are counted.
    property.SetText(wxString::FromUTF8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"));
    // The text is four characters of two bytes each. A cut after three bytes would split the
    // second character and leave broken UTF-8.
    EXPECT_EQ(property.GetValueAsString().length(), 3u);
}

TEST(StringProperty, KeepsInvalidUtf8BytesThroughTheToolkitString)
{
    bxStringProperty property;
    // Neither \xe9 before a space nor \xff is valid UTF-8. A plain conversion to wxString would
    // give an empty string, so the property has to carry such bytes across in a form it can turn
    // back.
    const std::string bytes("caf\xe9 \xff ok");
    property.SetTextUtf8(bytes);
    const wxString shown = property.GetValueAsString();
    EXPECT_FALSE(shown.empty());
    bxStringProperty copy;
    copy.SetText(shown);
    EXPECT_EQ(std::string(copy.GetUtf8()), bytes);
}

TEST(StringProperty, LongTextsAndCopies)
{
    bxStringProperty property;
    const wxString text = "a message long enough to need its own block of memory";
    property.SetText(text);
    // The clone is independent of the property: it survives the change to "short". RestoreValue
    // copies from it without taking it over, so the caller still has to free it with DeleteValue,
    // and the restored text must stay intact after that.
    void* copy = property.CloneValue();
    property.SetText("short");
    property.RestoreValue(copy);
    property.DeleteValue(copy);
    EXPECT_EQ(property.GetValueAsString(), text);
}

struct AddressCase {
    const char* Text;
    bool Valid;
    uint32_t Address;
};

TEST(IpAddressProperty, ParsesFromTheRight)
{
    // Validity depends on having four parts, none above 255. A part without digits counts as 0, so
    // "a.b.c.d" is valid with address 0, while three parts or a 300 are invalid and also give 0.
    // The typed text is kept in each case.
    const AddressCase cases[] = {{"10.0.0.1", true, (10u << 24) + 1},
                                 {"192.168.1.20", true, (192u << 24) | (168u << 16) | (1u << 8) | 20u},
                                 {"192.168.1.300", false, 0},
                                 {"192.168.1", false, 0},
                                 {"", false, 0},
                                 {"a.b.c.d", true, 0}};
    for (const AddressCase& c : cases) {
        bxIpAddressProperty property;
        property.SetValue(wxVariant(c.Text));
        EXPECT_EQ(property.IsValid(), c.Valid) << c.Text;
        EXPECT_EQ(property.GetAddress(), c.Address) << c.Text;
        EXPECT_EQ(property.GetValueAsString(), c.Text);
    }
    bxIpAddressProperty fromNumber;
    fromNumber.SetValue(wxVariant(static_cast<long>((10u << 24) + 1)));
    EXPECT_EQ(fromNumber.GetValueAsString(), "10.0.0.1");
}

TEST(ColorProperty, TextFormsReadBack)
{
    struct Case {
        wxColour Colour;
        const char* Text;
    };
    const Case cases[] = {{wxColour(255, 0, 0), "(255,0,0)"}, {wxColour(255, 0, 0, 128), "(255,0,0)Alpha: 128"}};
    for (const Case& c : cases) {
        bxColorProperty property;
        property.SetValue(wxVariant(c.Text));
        EXPECT_EQ(property.GetValueAsString(), c.Text);
        EXPECT_EQ(property.GetColour(), c.Colour);
    }
    bxColorProperty property;
    property.SetValue(wxVariant("(300,20,-1,50)"));
    // A component outside 0 to 255 becomes 0 and is not clamped, so 300 turns into 0 and not 255.
    // With red and blue at 0 the integer form is green times 256, here 5120, and the alpha of 50
    // does not show in it.
    EXPECT_EQ(property.GetColour(), wxColour(0, 20, 0, 50));
    EXPECT_EQ(property.GetValueAsInt(), 20 * 256);
}

TEST(CategoryProperty, HoldsNoValue)
{
    bxCategoryProperty category;
    // Works without an owner; the XML name comes from the label alone.
    category.Init(nullptr, "Light (main)");
    EXPECT_TRUE(category.IsCategory());
    EXPECT_EQ(category.GetValueAsString(), "");
    EXPECT_EQ(category.GetXmlName(), "Light_main");
    EXPECT_TRUE(category.IsCategoryExpanded());
    category.SetExpanded(false);
    EXPECT_FALSE(category.IsCategoryExpanded());
}

TEST(Properties, NumericKindsCompareByValue)
{
    bxIntProperty a, b;
    a.SetValue(wxVariant(9L));
    b.SetValue(wxVariant(10L));
    // As text "10" would sort before "9", so this fails if the numbers are compared by their
    // characters. Strings reach the same order through their trailing digits.
    EXPECT_LT(a.Compare(b), 0);
    EXPECT_GT(b.Compare(a), 0);
    bxStringProperty x, y;
    x.SetText("x9");
    y.SetText("x10");
    EXPECT_LT(x.Compare(y), 0);
}

} // namespace
