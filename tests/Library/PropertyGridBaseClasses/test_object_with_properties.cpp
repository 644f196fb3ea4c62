/*
 * Builds small objects out of category, text and number properties and checks how they behave
 * together: naming, lookup, notification, copying and XML. A property is first given its owner,
 * label and flags by Init and then handed to AddProperty, which files it under the category added
 * last. Much of the code guards shared storage: objects made alike use common descriptions, grids
 * and shapes, while owner, index and state belong to one instance. These tests therefore change
 * one object and read another. Two cases go to extremes of distance and count, where a property
 * can no longer keep its data in itself.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <new>
#include <thread>
#include <memory>
#include <vector>

#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "Library/PropertyGridBaseClasses/bxObjectWithProperties.h"
#include "Library/PropertyGridBaseClasses/bxScalarProperties.h"

namespace {

// Two categories with a few fields, like a fixture description.
class Fixture : public bxObjectWithProperties
{
public:
    // The order of the AddProperty calls decides the groups. Id and User follow Generic and become
    // "GenericFixture ID" and "GenericUser", while Level and Secret follow the second category, so
    // Level is named "Light_(main)Level". Moving a line here changes the names the tests look up.
    Fixture()
    {
        m_Generic.Init(this, "Generic");
        m_Id.Init(this, "Fixture ID", wxPG_LABEL, bxPROP_LIST_COLUMN, "");
        m_User.Init(this, "User", wxPG_LABEL, bxPROP_LIST_COLUMN, "");
        m_Light.Init(this, "Light (main)");
        m_Level.Init(this, "Level", wxPG_LABEL, 0);
        m_Secret.Init(this, "Secret", wxPG_LABEL, bxPROP_NO_XML, "");
        AddProperty(&m_Generic);
        AddProperty(&m_Id);
        AddProperty(&m_User);
        AddProperty(&m_Light);
        AddProperty(&m_Level);
        AddProperty(&m_Secret);
        SetXmlName("My Fixture");
    }
    bxCategoryProperty m_Generic;
    bxStringProperty m_Id;
    bxStringProperty m_User;
    bxCategoryProperty m_Light;
    bxIntProperty m_Level;
    bxStringProperty m_Secret;
};

// Counts the two selection events it receives. The handlers capture this, so the counts are those
// of the very object that was registered as a reference.
class SelectionCounter : public wxEvtHandler
{
public:
    SelectionCounter()
    {
        Bind(bxEVT_OBJECT_SELECTED, [this](wxCommandEvent&) { ++Selected; });
        Bind(bxEVT_OBJECT_DESELECTED, [this](wxCommandEvent&) { ++Deselected; });
    }
    int Selected = 0;
    int Deselected = 0;
};

TEST(ObjectWithProperties, NamesGroupsAndXmlNamesFromLabels)
{
    // A group name turns the space of the label into an underscore and keeps the parentheses,
    // giving "Light_(main)"; the XML name of the same label drops them as well, giving
    // "Light_main".
    Fixture f;
    EXPECT_EQ(f.m_Id.GetName(), "GenericFixture ID");
    EXPECT_EQ(f.m_Id.GetXmlName(), "Fixture_ID");
    EXPECT_EQ(f.m_Id.GetGroup(), "Generic");
    EXPECT_EQ(f.m_Light.GetGroup(), "Light_(main)");
    EXPECT_EQ(f.m_Light.GetXmlName(), "Light_main");
    EXPECT_EQ(f.m_Level.GetName(), "Light_(main)Level");
    EXPECT_EQ(f.GetXmlName(), "My_Fixture");
}

TEST(ObjectWithProperties, DescriptiveTextsAreSharedBetweenObjects)
{
    Fixture a;
    // Counted after the first object has made its descriptions, so a second object with the same
    // labels and flags must add none.
    const size_t records = bxPropertyDescriptor::Count();
    Fixture b;
    EXPECT_EQ(bxPropertyDescriptor::Count(), records);
    EXPECT_EQ(a.m_User.GetDescriptor(), b.m_User.GetDescriptor());
}

// Shared facts must not leak from one object to another, and the facts each
// instance keeps (owner, object index, changed and expanded state) must
// survive whatever the others do.
TEST(ObjectWithProperties, PerInstanceStateStaysWithItsProperty)
{
    Fixture a, b;
    // Changing the flags moves a away from the description it had in common with b. b must still
    // read its list flag, and the name, which did not change, must stay equal.
    a.m_User.SetFlags(bxPROP_DISABLED | bxPROP_HIDDEN);
    EXPECT_EQ(b.m_User.GetFlags(), static_cast<unsigned>(bxPROP_LIST_COLUMN));
    EXPECT_TRUE(a.m_User.HasFlag(bxPROP_HIDDEN));
    EXPECT_EQ(a.m_User.GetName(), b.m_User.GetName());

    // 70000 does not fit in 16 bits, where it would come back as 4464, and -3 needs a sign. Going
    // back to 0 in b must not clear the index kept for a.
    a.m_Level.SetObjectIndex(70000);
    b.m_Level.SetObjectIndex(-3);
    EXPECT_EQ(a.m_Level.GetObjectIndex(), 70000);
    EXPECT_EQ(b.m_Level.GetObjectIndex(), -3);
    b.m_Level.SetObjectIndex(0);
    EXPECT_EQ(b.m_Level.GetObjectIndex(), 0);
    EXPECT_EQ(a.m_Level.GetObjectIndex(), 70000);

    // b is never set here, so its two expectations also show that a new property starts as changed
    // and a new category as expanded.
    a.m_Id.SetChanged(false);
    a.m_Light.SetExpanded(false);
    EXPECT_FALSE(a.m_Id.IsChanged());
    EXPECT_TRUE(b.m_Id.IsChanged());
    EXPECT_FALSE(a.m_Light.IsCategoryExpanded());
    EXPECT_TRUE(b.m_Light.IsCategoryExpanded());
    EXPECT_EQ(a.m_Id.GetOwner(), &a);
    EXPECT_EQ(b.m_Id.GetOwner(), &b);
}

TEST(ObjectWithProperties, APropertyFindsAnOwnerHeldFarAway)
{
    // Just beyond the distance a property keeps itself, and 6 GB apart,
    // beyond what a 32-bit distance reaches.
    for (const size_t distance : {size_t(8192), size_t(6) << 30}) {
        // The extra page gives the property room behind the distance. For 8192 the mapping is
        // 12288 bytes, with the owner at its start and the property at byte 8192, so a Fixture has
        // to fit in the bytes before that.
        const size_t span = distance + 4096;
        // MAP_NORESERVE asks for address space without setting swap aside. Just the pages that are
        // touched get memory, so the 6 GB round costs little.
        void* region =
            mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // The skip returns from the whole test. If the large mapping fails, the 8192 round has
        // already run and released its own region.
        if (region == MAP_FAILED)
            GTEST_SKIP() << "no room for a mapping of " << span << " bytes";
        char* base = static_cast<char*>(region);
        auto* owner = new (base) Fixture();
        auto* property = new (base + distance) bxStringProperty();
        property->Init(owner, "Far", wxPG_LABEL, 0, "x");
        EXPECT_EQ(property->GetOwner(), owner) << distance;
        // Clearing the owner and setting it again goes through dropping and renewing the link at
        // this distance, and null must read back as null, not as some address computed from a
        // distance.
        property->SetOwner(nullptr);
        EXPECT_EQ(property->GetOwner(), nullptr);
        property->SetOwner(owner);
        EXPECT_EQ(property->GetOwner(), owner) << distance;
        // Moved next to its owner, it no longer needs the far record.
        owner->m_Secret.SetOwner(owner);
        EXPECT_EQ(owner->m_Secret.GetOwner(), owner);
        // Placement new leaves destruction to the test. Both destructors must run before munmap
        // takes their memory away, and the property goes first, while its owner still exists.
        property->~bxStringProperty();
        owner->~Fixture();
        munmap(region, span);
    }
}

// Descriptions are numbered as they are made; past the numbers a property
// keeps in itself, each must still read back its own.
TEST(ObjectWithProperties, ManyDistinctDescriptionsStayApart)
{
    Fixture a, b;
    std::vector<const bxPropertyDescriptor*> seen;
    // Each new label makes one more description, which is what ends the loop. The count covers the
    // whole process, so the number of rounds depends on what earlier tests made, and the checks
    // below use seen.size() instead of a fixed number.
    for (int i = 0; bxPropertyDescriptor::Count() < (size_t(1) << 15); ++i) {
        a.m_Id.SetLabel(wxString::Format("Label %d", i));
        seen.push_back(a.m_Id.GetDescriptor());
    }
    EXPECT_EQ(a.m_Id.GetLabel(), wxString::Format("Label %zu", seen.size() - 1));
    EXPECT_EQ(a.m_Id.GetDescriptor(), seen.back());
    // The count has reached 32768, so the description made last must carry a number of at least
    // 16384. Its flags have to come through all the label changes too.
    EXPECT_GE(a.m_Id.GetDescriptor()->Index(), 1u << 14);
    EXPECT_EQ(a.m_Id.GetFlags(), static_cast<unsigned>(bxPROP_LIST_COLUMN));
    EXPECT_EQ(b.m_Id.GetLabel(), "Fixture ID") << "the other object keeps its own";

    // Takes over label and description from the other property, but the owner is passed separately
    // and stays b.
    b.m_Id.CopyShapeFrom(a.m_Id, &b);
    EXPECT_EQ(b.m_Id.GetLabel(), a.m_Id.GetLabel());
    // Takes a back from a high description number to an early one. b still has to read the high
    // one until it copies again, which then tests the same step back through CopyShapeFrom.
    a.m_Id.SetLabel("Fixture ID");
    EXPECT_EQ(a.m_Id.GetLabel(), "Fixture ID");
    EXPECT_EQ(b.m_Id.GetDescriptor(), seen.back());
    b.m_Id.CopyShapeFrom(a.m_Id, &b);
    EXPECT_EQ(b.m_Id.GetLabel(), "Fixture ID");
    EXPECT_EQ(b.m_Id.GetOwner(), &b);
}

// Objects made alike share what they have in common; changing one object's
// grid, shape or XML name must leave the others as they were, on whichever
// thread they were made.
TEST(ObjectWithProperties, ObjectsMadeAlikeKeepTheirOwnGridAndShape)
{
    // Declared before the objects that adopt its shape, so it is destroyed after them; they hand
    // out its address from GetShape.
    const Fixture prototype;
    // Two made-up addresses. The test just compares the pointers, so no grid has to exist.
    auto* gridA = reinterpret_cast<bxObjectDisplay*>(uintptr_t(0x1000));
    auto* gridB = reinterpret_cast<bxObjectDisplay*>(uintptr_t(0x2000));
    // Neighbouring objects get different grids, and the two threads use the opposite order, so
    // sharing has to be looked up again for each object instead of repeating the last answer. The
    // objects are held by pointer and keep their addresses when the vector grows.
    auto makeHalf = [&](bxObjectDisplay* first, bxObjectDisplay* second) {
        std::vector<std::unique_ptr<Fixture>> made;
        for (int i = 0; i < 2000; ++i) {
            made.push_back(std::make_unique<Fixture>());
            made.back()->SetGrid(i % 2 ? second : first);
            made.back()->AdoptShapeFrom(prototype);
        }
        return made;
    };
    std::vector<std::unique_ptr<Fixture>> other;
    std::thread maker([&] { other = makeHalf(gridB, gridA); });
    std::vector<std::unique_ptr<Fixture>> mine = makeHalf(gridA, gridB);
    // The other vector is filled by the thread, so it may be read from here on and not earlier.
    maker.join();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(mine[i]->GetGrid(), i % 2 ? gridB : gridA) << i;
        ASSERT_EQ(other[i]->GetGrid(), i % 2 ? gridA : gridB) << i;
        ASSERT_EQ(mine[i]->GetShape(), &prototype);
        ASSERT_EQ(other[i]->GetShape(), &prototype);
    }

    // Both indices are even, so these two objects have the same grid, shape and XML name. Whatever
    // is changed in a below would show in b if the common data were edited in place.
    Fixture& a = *mine[0];
    Fixture& b = *mine[2];
    a.SetGrid(nullptr);
    a.m_User.SetName("Renamed"); // the shape no longer holds for a
    a.SetXmlName("Other");
    EXPECT_EQ(a.GetGrid(), nullptr);
    EXPECT_EQ(a.GetShape(), nullptr);
    EXPECT_EQ(a.GetXmlName(), "Other");
    EXPECT_EQ(b.GetGrid(), gridA);
    EXPECT_EQ(b.GetShape(), &prototype);
    EXPECT_EQ(b.GetXmlName(), "My_Fixture");
    EXPECT_EQ(b.GetProperties().size(), a.GetProperties().size());
    EXPECT_EQ(b.m_User.GetOwner(), &b);
}

TEST(ObjectWithProperties, AddingUnderAnExistingNameReplacesTheEarlierOne)
{
    Fixture f;
    bxStringProperty replacement;
    replacement.Init(&f, "User", wxPG_LABEL, 0, "new");
    f.AddProperty(&replacement); // current group is still "Light_(main)"
    bxStringProperty sameName;
    sameName.Init(&f, "Level", wxPG_LABEL, 0, "x");
    f.AddProperty(&sameName);
    EXPECT_EQ(f.FindProperty("Light_(main)Level"), &sameName);
    // The fixture starts with six properties. The added User is filed as "Light_(main)User", which
    // differs from "GenericUser", and makes seven; the second Level has the full name of the
    // existing one and takes its place, so the count stays at seven.
    EXPECT_EQ(f.GetProperties().size(), 7u);
}

TEST(ObjectWithProperties, LookupsByNameLabelAndColumn)
{
    Fixture f;
    f.m_User.SetText("ann");
    f.m_Id.SetText("12");
    // Names are matched with case. A name with a dot and a further part still finds the value of
    // "GenericUser", and an unknown name gives empty text.
    EXPECT_EQ(f.FindProperty("GenericUser"), &f.m_User);
    EXPECT_EQ(f.FindProperty("genericuser"), nullptr);
    EXPECT_EQ(f.FindPropertyByLabel("User"), &f.m_User);
    EXPECT_EQ(f.GetPropertyValueString("GenericUser.part"), "ann");
    EXPECT_EQ(f.GetPropertyValueString("Nothing"), "");
    // Columns number just the properties with the list flag, in the order they were added: Fixture
    // ID is 0 and User is 1. An index outside that range gives empty text, not an error.
    EXPECT_EQ(f.GetColumnValue(0), "12");
    EXPECT_EQ(f.GetColumnValue(1), "ann");
    EXPECT_EQ(f.GetColumnValue(-1), "");
    EXPECT_EQ(f.GetColumnValue(2), "");
    const wxArrayString labels = f.GetColumnLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], "Fixture ID");
}

TEST(ObjectWithProperties, ChangeQuestionIsJoinedFromTranslatedPieces)
{
    Fixture f;
    f.m_User.SetText("a");
    // The grid's own property carries the new value, while the fixture's property still holds the
    // old one; the question needs both.
    wxStringProperty grid("User", "GenericUser", "b");
    EXPECT_EQ(f.m_User.GetConfirmText(&grid).ToStdString(),
              "Are you sure you want to change the User from 'a' to 'b'?");
    f.m_User.SetChangeQuestion("Really?");
    EXPECT_EQ(f.m_User.GetConfirmText(&grid), "Really?");
}

TEST(ObjectWithProperties, SelectionNotifiesOncePerChange)
{
    Fixture f;
    SelectionCounter counter;
    f.AddReference(&counter);
    // The repeated call changes nothing and must send nothing. No event loop runs here, so the
    // event has to be delivered within the call for the count to be 1.
    f.SetSelected(true, true, 0);
    f.SetSelected(true, true, 0);
    EXPECT_EQ(counter.Selected, 1);
    EXPECT_TRUE(f.IsSelected());
    // With the second argument false the state still changes, but no event goes out.
    f.SetSelected(false, false, 0);
    EXPECT_EQ(counter.Deselected, 0);
    EXPECT_FALSE(f.IsSelected());
    // The counter is declared after the object and is destroyed first, so it is taken off the list
    // while both exist.
    f.RemoveReference(&counter);
}

TEST(ObjectWithProperties, PropertyChangeNotificationMarksTheObject)
{
    Fixture f;
    // The sender serves as an identity: its address is stored and compared, its value does not
    // matter.
    int sender = 0;
    f.NotifyReferences(bxEVT_PROPERTY_CHANGED, &sender, -1, wxString());
    EXPECT_TRUE(f.IsChanged());
    EXPECT_EQ(f.GetChangedBy(), &sender);
}

TEST(ObjectWithProperties, CopiesValuesAndFlagsByName)
{
    Fixture a, b;
    a.m_User.SetText("ann");
    a.m_Level.SetValue(wxVariant(5L));
    a.m_User.SetFlags(bxPROP_DISABLED);
    b.CopyValuesFrom(a);
    EXPECT_EQ(b.m_User.GetValueAsString(), "ann");
    EXPECT_EQ(b.m_Level.GetInt(), 5);
    // The flags are replaced, not merged: b started with the list flag and ends with the disabled
    // flag alone.
    EXPECT_EQ(b.m_User.GetFlags(), static_cast<unsigned>(bxPROP_DISABLED));
}

TEST(ObjectWithProperties, XmlElementsRoundTrip)
{
    Fixture a;
    a.m_Id.SetText("12");
    a.m_User.SetText("ann");
    a.m_Level.SetValue(wxVariant(7L));
    a.m_Secret.SetText("hidden");
    wxXmlNode root(wxXML_ELEMENT_NODE, "root");
    a.SaveToXml(&root);

    // The element belongs to root and is valid as long as root lives.
    wxXmlNode* element = root.GetChildren();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetName(), "My_Fixture");
    // Category elements in reverse order of the categories.
    wxXmlNode* first = element->GetChildren();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Light_(main)");
    ASSERT_NE(first->GetNext(), nullptr);
    EXPECT_EQ(first->GetNext()->GetName(), "Generic");
    EXPECT_EQ(first->GetAttribute("Level"), "7");
    EXPECT_EQ(first->GetNext()->GetAttribute("Fixture_ID"), "12");
    // Secret lies in the same category as Level, so this is where it would appear if its flag did
    // not keep it out of XML.
    EXPECT_FALSE(first->HasAttribute("Secret"));

    Fixture b;
    // A property kept out of XML must also be passed over on loading. Its group's element is there
    // without such an attribute, which would empty an ordinary property.
    b.m_Secret.SetText("kept");
    b.LoadFromXml(element);
    EXPECT_EQ(b.m_Id.GetValueAsString(), "12");
    EXPECT_EQ(b.m_User.GetValueAsString(), "ann");
    EXPECT_EQ(b.m_Level.GetInt(), 7);
    EXPECT_EQ(b.m_Secret.GetValueAsString(), "kept");
}

TEST(ObjectWithProperties, XmlWithMissingPartsLeavesOrEmptiesValues)
{
    Fixture f;
    f.m_User.SetText("ann");
    f.m_Level.SetValue(wxVariant(3L));
    wxXmlNode element(wxXML_ELEMENT_NODE, "My_Fixture");
    // Made with new because AddChild hands the node to its parent, which deletes it.
    auto* generic = new wxXmlNode(wxXML_ELEMENT_NODE, "Generic");
    element.AddChild(generic);
    generic->AddAttribute("Fixture_ID", "9");
    f.LoadFromXml(&element);
    EXPECT_EQ(f.m_Id.GetValueAsString(), "9");
    EXPECT_EQ(f.m_User.GetValueAsString(), ""); // its group is there, its attribute is not
    EXPECT_EQ(f.m_Level.GetInt(), 3);           // no element for its group
    EXPECT_FALSE(f.m_User.LoadValueFromXml(generic));
}

} // namespace
