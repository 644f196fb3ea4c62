/*
 * Runs the adapter selection dialog against a made-up machine. The fixture installs an enumerator
 * that reads its adapter list afresh on each call, so a test changes that list and shows the
 * dialog again to make adapters come, go or get new addresses. Create has to come before any press
 * or close, because those send their events straight to the dialog. Changes the dialog reports
 * arrive at the parent frame, where they are counted.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "Library/Controls/bxNICSelectionDialog.h"
#include "tests/gui_support.h"

namespace {

// One adapter as the enumerator reports it, with address and mask as 32-bit numbers, first octet
// highest: 0xC0A80114 is 192.168.1.20.
struct FakeAdapter {
    const char* Name;
    uint32_t Address;
    uint32_t Mask;
};

// Feeds the dialog the adapters the test sets and counts notifications.
class NicDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda holds this fixture's pointer, so it must be taken out again before the
        // fixture goes.
        bxNICSelectionDialog::SetEnumerator([this](std::vector<uint32_t>& addresses, unsigned capacity,
                                                   std::vector<uint32_t>* masks) {
            wxArrayString names;
            // Both vectors get the full capacity, with zeros behind the last adapter, and the
            // returned names alone give the count. The masks pointer must not be null here.
            addresses.assign(capacity, 0);
            masks->assign(capacity, 0);
            for (const FakeAdapter& a : m_Adapters) {
                // The size of the names doubles as the next free index, so stopping here keeps the
                // writes below inside the vectors.
                if (names.size() == capacity)
                    break;
                addresses[names.size()] = a.Address;
                (*masks)[names.size()] = a.Mask;
                names.Add(a.Name);
            }
            return names;
        });
        m_Parent = new wxFrame(nullptr, wxID_ANY, "parent");
        // The event is caught on the parent, so the count covers what the dialog sends to its
        // owner.
        m_Parent->Bind(bxEVT_NIC_SELECTION_CHANGED, [this](wxCommandEvent&) { ++m_Changes; });
    }
    void TearDown() override
    {
        // The dialog goes before its parent, which would otherwise delete its child itself and
        // leave this pointer dangling. A test that made no dialog deletes null, which does
        // nothing.
        delete m_Dialog;
        // A frame's Destroy puts off the deletion until pending events are handled, hence the Pump
        // at the end.
        m_Parent->Destroy();
        bxNICSelectionDialog::SetEnumerator(nullptr);
        Pump();
    }
    void Create() { m_Dialog = new bxNICSelectionDialog(m_Parent, "Select Network Interface"); }
    void Press(int id)
    {
        // The event is handled before ProcessEvent returns, so a test can check the result on the
        // next line without an event loop.
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(m_Dialog->FindWindow(id));
        m_Dialog->GetEventHandler()->ProcessEvent(press);
    }
    void CloseDialog()
    {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, m_Dialog->GetId());
        close.SetEventObject(m_Dialog);
        m_Dialog->GetEventHandler()->ProcessEvent(close);
    }

    std::vector<FakeAdapter> m_Adapters = {{"eth0", 0xC0A80114, 0xFFFFFF00}, {"wlan0", 0x0A000005, 0xFF000000}};
    wxFrame* m_Parent = nullptr;
    bxNICSelectionDialog* m_Dialog = nullptr;
    int m_Changes = 0;
};

TEST_F(NicDialogTest, ListsTheAdaptersWithTheFirstChosen)
{
    Create();
    ASSERT_NE(m_Dialog->GetRadioBox(), nullptr);
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetCount(), 2u);
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetString(0), "eth0 (IP: 192.168.1.20, Broadcast Addr.: 192.168.1.255)");
    EXPECT_EQ(m_Dialog->GetChosenAddress(), 0xC0A80114u);
    // The broadcast address is the address with all host bits set: 0xC0A80114 | ~0xFFFFFF00 =
    // 0xC0A801FF.
    EXPECT_EQ(m_Dialog->GetChosenBroadcast(), 0xC0A801FFu);
    EXPECT_FALSE(m_Dialog->IsShown());
    EXPECT_EQ(m_Dialog->GetSize(), wxSize(600, 500));
}

TEST_F(NicDialogTest, OkRecordsAndReportsTheChoiceCancelKeepsTheOldOne)
{
    Create();
    m_Dialog->Show(true);
    // SetSelection sends no event, so the dialog learns of the new row when a button is pressed.
    m_Dialog->GetRadioBox()->SetSelection(1);
    Press(wxID_CANCEL);
    EXPECT_FALSE(m_Dialog->IsShown());
    EXPECT_EQ(m_Changes, 0);
    EXPECT_EQ(m_Dialog->GetChosenDescription(), "eth0");
    m_Dialog->Show(true);
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetSelection(), 0) << "the list shows the choice in force";

    m_Dialog->GetRadioBox()->SetSelection(1);
    Press(wxID_OK);
    EXPECT_FALSE(m_Dialog->IsShown());
    EXPECT_EQ(m_Changes, 1);
    EXPECT_EQ(m_Dialog->GetChosenDescription(), "wlan0");
    EXPECT_EQ(m_Dialog->GetChosenBroadcast(), 0x0AFFFFFFu);

    // The choice is the adapter, whatever comes before it or whatever
    // address it gets.
    m_Adapters.insert(m_Adapters.begin(), FakeAdapter{"usb0", 0xAC100001, 0xFFFF0000});
    // With usb0 put in front, wlan0 has moved from index 1 to 2. Its address changes as well, so
    // the name is all that is left to recognise it by.
    m_Adapters[2].Address = 0x0A000006;
    m_Dialog->Show(true);
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetCount(), 3u);
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetSelection(), 2);
    Press(wxID_OK);
    EXPECT_EQ(m_Dialog->GetChosenAddress(), 0x0A000006u);
}

TEST_F(NicDialogTest, AnAdapterWithAnAddressIsProposedAndChoosableByName)
{
    m_Adapters = {{"eth1", 0, 0}, {"eth0", 0xC0A80114, 0xFFFFFF00}};
    Create();
    // The first adapter has address 0, so the preselection skips it for the next one that has an
    // address.
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetSelection(), 1);
    EXPECT_EQ(m_Dialog->GetChosenDescription(), "eth0");
    EXPECT_TRUE(m_Dialog->ChooseAdapter("eth1"));
    // An adapter without an address can still be chosen by name; its zero mask gives a broadcast
    // address of all ones.
    EXPECT_EQ(m_Dialog->GetChosenBroadcast(), 0xFFFFFFFFu);
    EXPECT_FALSE(m_Dialog->ChooseAdapter("wlan9"));
    EXPECT_EQ(m_Dialog->GetChosenDescription(), "eth1");
    EXPECT_EQ(m_Changes, 0) << "choosing by name is not the user's change";
}

TEST_F(NicDialogTest, WithoutAdaptersATextIsShownAndClosingTellsNothing)
{
    // The loopback adapter is no choice, so a machine with nothing else counts as having none.
    m_Adapters = {{"lo", 0x7F000001, 0xFF000000}};
    Create();
    EXPECT_EQ(m_Dialog->GetRadioBox(), nullptr);
    m_Dialog->Show(true);
    EXPECT_TRUE(m_Dialog->GetNoAdapterText()->IsShown());
    EXPECT_EQ(m_Dialog->GetNoAdapterText()->GetLabel(), "No network adapters connected.");
    CloseDialog();
    EXPECT_EQ(m_Changes, 0);
    // An adapter appears: the list takes the text's place.
    m_Adapters.push_back({"eth0", 0xC0A80114, 0xFFFFFF00});
    m_Dialog->Show(true);
    ASSERT_NE(m_Dialog->GetRadioBox(), nullptr);
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetSelection(), 0);
    EXPECT_FALSE(m_Dialog->GetNoAdapterText()->IsShown());
    // And goes again.
    m_Adapters.pop_back();
    m_Dialog->Show(true);
    // The radio box is gone, not just hidden, so a pointer to it must not be kept across a Show.
    EXPECT_EQ(m_Dialog->GetRadioBox(), nullptr);
    EXPECT_TRUE(m_Dialog->GetNoAdapterText()->IsShown());
}

TEST_F(NicDialogTest, OnlyTenAdaptersAreConsidered)
{
    m_Adapters.clear();
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11"};
    // Twelve adapters are offered, two more than the dialog takes.
    for (int i = 0; i < 12; ++i)
        m_Adapters.push_back({names[i], 0x0A000001u + static_cast<uint32_t>(i), 0xFF000000});
    Create();
    EXPECT_EQ(m_Dialog->GetRadioBox()->GetCount(), 10u);
}

} // namespace
