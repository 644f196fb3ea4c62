/*
 * Covers choice, free-number and multi-part properties, and the undo stack that stores copies of
 * property values. A lamp object carries one property of each kind, and values go in as variants,
 * grid rows or XML and are read back as numbers, text or attributes. The undo tests use an integer
 * property that counts freed copies, which shows who owns a copy at each moment. Refusals that
 * show a message are caught by a handler installed for the length of a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Library/Object/bxMessage.h"
#include "Library/PropertyGridBaseClasses/bxEnumProperties.h"
#include "Library/PropertyGridBaseClasses/bxMultiProperties.h"
#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"
#include "Library/PropertyGridBaseClasses/bxUndoStack.h"

namespace {

// An object whose switch offers Off and On, and whose mode is a choice or
// a free number from 1 to 100.
class Lamp : public bxObjectWithProperties
{
public:
    // The category is added first, so the properties after it fall under it; the lookup of
    // "GenericPosition.X" and the nesting in the XML rely on that.
    Lamp()
    {
        m_Generic.Init(this, "Generic");
        m_Switch.Init(this, "Switch", wxPG_LABEL, 0);
        m_Mode.Init(this, "Mode", wxPG_LABEL, 0);
        m_Mode.SetRange(1, 100);
        // The value lies outside the range of 1 to 100, so no free number can be mistaken for this
        // choice.
        m_Mode.GetChoices().Add("Auto", -5);
        m_Position.Init(this, "Position", wxPG_LABEL, 0);
        wxArrayString parts;
        parts.Add("X");
        parts.Add("Y");
        // Names and starting values are matched by index: X is 1, Y is 2.
        m_Position.SetParts(parts, {1.0f, 2.0f});
        m_Position.SetElementName("Position");
        AddProperty(&m_Generic);
        AddProperty(&m_Switch);
        AddProperty(&m_Mode);
        AddProperty(&m_Position);
    }
    void FillChoices(bxProperty* property, wxPGChoices& choices) override
    {
        // Adds the entries just once; without the check for an empty list a further call would
        // append Off and On again.
        if (property == &m_Switch && choices.GetCount() == 0) {
            choices.Add("Off", 0);
            choices.Add("On", 1);
        }
    }
    bxCategoryProperty m_Generic;
    bxEnumProperty m_Switch;
    bxEditEnumProperty m_Mode;
    bxMultiFloatProperty m_Position;
};

// Collects message texts for as long as it lives. The handler is global and holds a pointer to
// this object, so the destructor must remove it. Texts and captions share their index.
class Messages
{
public:
    Messages()
    {
        bxSetMessageHandler([this](const wxString& text, const wxString& caption) {
            Texts.push_back(text);
            Captions.push_back(caption);
        });
    }
    ~Messages() { bxSetMessageHandler(nullptr); }
    std::vector<wxString> Texts, Captions;
};

TEST(EnumProperty, ChoicesByValueAndByLabel)
{
    Lamp lamp;
    lamp.m_Switch.SetValue(wxVariant(1L));
    EXPECT_EQ(lamp.m_Switch.GetIndex(), 1);
    EXPECT_EQ(lamp.m_Switch.GetDisplayString(), "On");
    EXPECT_EQ(lamp.m_Switch.GetValueAsString(), "1");
    // No choice has the value 7, so the property falls back to its first entry instead of keeping
    // "On".
    lamp.m_Switch.SetValue(wxVariant(7L));
    EXPECT_EQ(lamp.m_Switch.GetIndex(), 0);
    EXPECT_EQ(lamp.m_Switch.GetDisplayString(), "Off");

    // From here on a string is matched against the labels, and the XML stores the label "On"
    // instead of the number 1.
    lamp.m_Switch.SetByLabel(true);
    lamp.m_Switch.SetValue(wxVariant("On"));
    EXPECT_EQ(lamp.m_Switch.GetValueAsInt(), 1);
    wxXmlNode element(wxXML_ELEMENT_NODE, "e");
    lamp.m_Switch.SaveToXml(&element);
    EXPECT_EQ(element.GetAttribute("Switch"), "On");

    // The choices come from the owner through FillChoices, so without one there is nothing to
    // match the 1 against.
    bxEnumProperty ownerless;
    ownerless.SetValue(wxVariant(1L));
    EXPECT_EQ(ownerless.GetValueAsInt(), 0) << "without an owner nothing changes";
}

TEST(EditEnumProperty, FreeNumbersWithinTheRange)
{
    Messages messages;
    Lamp lamp;
    lamp.m_Mode.SetValue(wxVariant("50"));
    EXPECT_EQ(lamp.m_Mode.GetValueAsInt(), 50);
    // An index of -1 marks a free number that belongs to no choice; the text is then the number
    // itself.
    EXPECT_EQ(lamp.m_Mode.GetIndex(), -1);
    EXPECT_EQ(lamp.m_Mode.GetText(), "50");
    lamp.m_Mode.SetValue(wxVariant("500"));
    EXPECT_EQ(lamp.m_Mode.GetValueAsInt(), 50) << "refused, kept";
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], "Please fill in a number between 1 and 100");
    EXPECT_EQ(messages.Captions[0], "Message");
    // Unlike a number out of range, text that is no number is dropped without changing the value.
    lamp.m_Mode.SetValue(wxVariant("fifty"));
    EXPECT_EQ(lamp.m_Mode.GetText(), "50") << "no number: nothing changes";
    wxXmlNode element(wxXML_ELEMENT_NODE, "e");
    lamp.m_Mode.SaveToXml(&element);
    EXPECT_EQ(element.GetAttribute("Mode"), "50");

    // Accepted despite the range, because it is the value of a choice; the text becomes that
    // choice's label.
    lamp.m_Mode.SetValue(wxVariant(-5L));
    EXPECT_EQ(lamp.m_Mode.GetText(), "Auto");
    // Saves into the same element again, so the new value has to take the place of the earlier
    // "50".
    lamp.m_Mode.SaveToXml(&element);
    EXPECT_EQ(element.GetAttribute("Mode"), "-5");
}

TEST(MultiFloatProperty, SummaryStoredTextAndPartNames)
{
    Lamp lamp;
    // No grid is passed, so nothing else owns the row and the test must delete it.
    std::unique_ptr<wxPGProperty> row(lamp.m_Position.AddPropertyToPropertyGrid(nullptr));
    EXPECT_EQ(bxGridValueText(row.get()), "X: 1.00 Y: 2.00 ");
    ASSERT_EQ(row->GetChildCount(), 2u);
    // In the grid the part's name follows the element name directly, while FindProperty expects a
    // dot before the part.
    EXPECT_EQ(row->Item(1)->GetName(), "PositionY");
    // The stored text keeps six decimals, the summary above just two, so the summary is no source
    // for exact values.
    EXPECT_EQ(lamp.m_Position.GetValueAsString(), "X=1.000000,Y=2.000000,");
    EXPECT_EQ(lamp.FindProperty("GenericPosition.X"), &lamp.m_Position);
    EXPECT_EQ(lamp.FindProperty("GenericPosition.Z"), nullptr);
}

TEST(MultiFloatProperty, SummaryRowWithAStarKeepsAPart)
{
    Lamp lamp;
    std::unique_ptr<wxPGProperty> row(lamp.m_Position.AddPropertyToPropertyGrid(nullptr));
    // Typed into the summary row, the parts go by position: 5 replaces X, and the star leaves Y at
    // 2.
    row->SetValue(wxVariant("5,*"));
    lamp.m_Position.SetValueFromGrid(row.get(), nullptr);
    EXPECT_EQ(lamp.m_Position.GetValues(), (std::vector<float>{5.0f, 2.0f}));
    // The child row is refreshed as well, so it agrees with the summary it was set from.
    EXPECT_EQ(bxGridValueText(row->Item(0)), "5.00");
}

TEST(MultiFloatProperty, StartAndStepOverSeveralObjects)
{
    Lamp lamps[3];
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<wxPGProperty> row(lamps[i].m_Position.AddPropertyToPropertyGrid(nullptr));
        // Start and step: object i gets 10 + 5 * i, so the three lamps end at 10, 15 and 20.
        row->Item(0)->SetValue(wxVariant("10/5"));
        // Has to be set before the value is taken from the grid, since the step is multiplied by
        // it.
        lamps[i].m_Position.SetObjectIndex(i);
        lamps[i].m_Position.SetValueFromGrid(row->Item(0), nullptr);
        EXPECT_EQ(bxGridValueText(row.get()), wxString::Format("X: %d.00 Y: 2.00 ", 10 + 5 * i));
    }
    EXPECT_FLOAT_EQ(lamps[0].m_Position.GetValues()[0], 10);
    EXPECT_FLOAT_EQ(lamps[1].m_Position.GetValues()[0], 15);
    EXPECT_FLOAT_EQ(lamps[2].m_Position.GetValues()[0], 20);
    // A step that is no number, a second slash and an empty text are all refused as a whole, so
    // the start value of "10/x" is not used either.
    for (const char* refused : {"10/x", "1/2/3", ""}) {
        std::unique_ptr<wxPGProperty> row(lamps[0].m_Position.AddPropertyToPropertyGrid(nullptr));
        row->Item(0)->SetValue(wxVariant(refused));
        lamps[0].m_Position.SetValueFromGrid(row->Item(0), nullptr);
        EXPECT_FLOAT_EQ(lamps[0].m_Position.GetValues()[0], 10) << refused;
    }
}

TEST(MultiFloatProperty, XmlRoundTrip)
{
    Lamp a;
    // The second argument is the index of the part, 0 for X and 1 for Y.
    a.m_Position.SetValue(wxVariant(3.5), 0);
    a.m_Position.SetValue(wxVariant(-1.25), 1);
    wxXmlNode root(wxXML_ELEMENT_NODE, "root");
    a.SaveToXml(&root);
    // The first level under the root is the lamp, the second its category, and the properties with
    // parts are elements below that.
    wxXmlNode* generic = root.GetChildren()->GetChildren();
    ASSERT_NE(generic, nullptr);
    wxXmlNode* position = generic->GetChildren();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetName(), "Position");
    EXPECT_EQ(position->GetAttribute("X"), "3.500000");
    Lamp b;
    b.LoadFromXml(root.GetChildren());
    // Both numbers are exact in binary, so the trip through six decimals can be compared without a
    // tolerance.
    EXPECT_EQ(b.m_Position.GetValues(), (std::vector<float>{3.5f, -1.25f}));
}

// An integer property that counts the value copies it frees.
class CountedInt : public bxIntProperty
{
public:
    // Shared by all instances, so each test that reads it sets it to 0 first.
    static int Frees;
    // Must happen in this destructor: once it has finished, virtual calls no longer reach the
    // DeleteValue below, and the copies freed would go uncounted.
    ~CountedInt() override { ForgetUndoRecords(); }
    void DeleteValue(void* copy) override
    {
        ++Frees;
        bxIntProperty::DeleteValue(copy);
    }
};
int CountedInt::Frees = 0;

class Counter : public bxObjectWithProperties
{
public:
    // The holder must outlive this object, whose property turns to its undo records on
    // destruction; the tests declare the stack first for that reason.
    explicit Counter(bxUndoStack* holder)
    {
        m_Value.Init(this, "Value", wxPG_LABEL, 0);
        AddProperty(&m_Value);
        SetUndoHolder(holder);
    }
    CountedInt m_Value;
};

TEST(UndoStack, ThirtyStepsAtMostTheOldestFreed)
{
    CountedInt::Frees = 0;
    bxUndoStack undo;
    Counter counter(&undo);
    // The limit is 30 steps, so the 31st pushes out the oldest, and with it the single copy it
    // held.
    for (int i = 0; i < 31; ++i) {
        undo.BeginStep();
        undo.RecordValue(&counter.m_Value, counter.m_Value.CloneValue());
    }
    EXPECT_EQ(undo.GetSteps().size(), 30u);
    EXPECT_EQ(CountedInt::Frees, 1);
    undo.DiscardNewestStep();
    EXPECT_EQ(CountedInt::Frees, 2);
}

TEST(UndoStack, RecordingWithoutAStepFreesAtOnce)
{
    CountedInt::Frees = 0;
    bxUndoStack undo;
    Counter counter(&undo);
    // RecordValue takes over the copy in any case. With no step open there is nowhere to keep it,
    // so it is freed at once.
    undo.RecordValue(&counter.m_Value, counter.m_Value.CloneValue());
    EXPECT_EQ(CountedInt::Frees, 1);
    undo.BeginStep();
    // The flag has the same effect even with a step open: the copy is freed and the step stays
    // empty.
    counter.m_Value.SetFlags(bxPROP_NO_UNDO);
    undo.RecordValue(&counter.m_Value, counter.m_Value.CloneValue());
    EXPECT_EQ(CountedInt::Frees, 2);
    EXPECT_TRUE(undo.GetSteps().front()->Records.empty());
}

TEST(UndoStack, DestroyingAnObjectForgetsExactlyItsRecords)
{
    CountedInt::Frees = 0;
    bxUndoStack undo;
    Counter kept(&undo);
    auto gone = std::make_unique<Counter>(&undo);
    for (int step = 0; step < 2; ++step) {
        undo.BeginStep();
        undo.RecordValue(&kept.m_Value, kept.m_Value.CloneValue());
        undo.RecordValue(&gone->m_Value, gone->m_Value.CloneValue());
    }
    gone.reset();
    // Two steps held one copy each for the destroyed object. The steps themselves remain, with the
    // other object's records untouched.
    EXPECT_EQ(CountedInt::Frees, 2);
    ASSERT_EQ(undo.GetSteps().size(), 2u);
    for (const auto& step : undo.GetSteps()) {
        ASSERT_EQ(step->Records.size(), 1u);
        EXPECT_EQ(step->Records[0].Property, &kept.m_Value);
    }
}

TEST(UndoStack, ApplyingTheNewestStepRestoresInReverseOrder)
{
    bxUndoStack undo;
    Counter counter(&undo);
    counter.m_Value.SetValue(wxVariant(1L));
    undo.BeginStep();
    undo.RecordValue(&counter.m_Value, counter.m_Value.CloneValue()); // 1
    counter.m_Value.SetValue(wxVariant(2L));
    undo.RecordValue(&counter.m_Value, counter.m_Value.CloneValue()); // 2
    counter.m_Value.SetValue(wxVariant(3L));
    // Goes back through the records 2 and then 1, so the value ends as it was when the step began.
    // In forward order it would end at 2. The applied step is removed, so a second call finds none
    // and returns false.
    EXPECT_TRUE(undo.ApplyNewestStep());
    EXPECT_EQ(counter.m_Value.GetInt(), 1) << "the first recorded value is restored last";
    EXPECT_TRUE(undo.GetSteps().empty());
    EXPECT_FALSE(undo.ApplyNewestStep());
}

TEST(MoreKinds, CreatableByName)
{
    for (const char* name : {"bxEnumProperty", "bxEditEnumProperty", "bxMultiFloatProperty", "bxMultiIntProperty",
                             "bxButtonProperty", "bxButtonEnumProperty"}) {
        // The caller owns the created object, hence the delete below.
        wxObject* created = wxCreateDynamicObject(name);
        ASSERT_NE(created, nullptr) << name;
        delete created;
    }
}

} // namespace
