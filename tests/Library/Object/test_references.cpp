/*
 * Checks the object that keeps a list of referrers and sends them events. A recorder binds two
 * event types, one used for ordinary notifications and one for the object's destruction, and
 * stores what arrives for the test to compare. Notifications are delivered before the call
 * returns, posted ones wait in the referrer's own queue. The object holds plain pointers, so a
 * referrer must outlive it or be removed first, and the tests order their declarations and
 * clean-up by that.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Library/Object/bxObjectWithReference.h"

namespace {

// A referrer that records what reaches it and can run an action on delivery.
class Recorder : public wxEvtHandler
{
public:
    // The log is shared by several recorders to show the order between them; without one, just the
    // recorder's own fields are filled.
    explicit Recorder(std::vector<std::pair<Recorder*, int>>* log = nullptr) : m_Log(log)
    {
        Bind(bxEVT_POOL_CHANGED, &Recorder::OnEvent, this);
        Bind(bxEVT_OBJECT_DELETED, &Recorder::OnDeleted, this);
    }
    // Runs inside the delivery, which lets a test change the referrer list while the object is
    // still going through it.
    std::function<void()> OnDelivery;
    int Received = 0;
    int Deleted = 0;
    int LastCode = 0;
    void* LastClientData = nullptr;
    wxObject* LastSender = nullptr;

private:
    // Everything is recorded before OnDelivery runs, so the fields are complete whatever the
    // action does.
    void OnEvent(wxCommandEvent& event)
    {
        ++Received;
        LastCode = event.GetInt();
        LastClientData = event.GetClientData();
        LastSender = event.GetEventObject();
        if (m_Log)
            m_Log->push_back({this, event.GetInt()});
        if (OnDelivery)
            OnDelivery();
    }
    // Writes the same LastCode and LastClientData as OnEvent, so those show the latest event of
    // either kind. The sender and the log are left alone.
    void OnDeleted(wxCommandEvent& event)
    {
        ++Deleted;
        LastCode = event.GetInt();
        LastClientData = event.GetClientData();
    }
    std::vector<std::pair<Recorder*, int>>* m_Log;
};

TEST(References, AddingTwiceRegistersOnceAndNullIsRefused)
{
    bxObjectWithReference object;
    Recorder a;
    object.AddReference(&a);
    // The second call adds no entry, so one RemoveReference is enough to take the referrer out,
    // and another one returns false.
    object.AddReference(&a);
    object.AddReference(nullptr);
    EXPECT_EQ(object.GetReferenceCount(), 1u);
    EXPECT_TRUE(object.RemoveReference(&a));
    EXPECT_EQ(object.GetReferenceCount(), 0u);
    EXPECT_FALSE(object.RemoveReference(&a));
    EXPECT_FALSE(object.RemoveReference(nullptr));
}

TEST(References, SynchronousDeliveryInRegistrationOrderWithEventFields)
{
    std::vector<std::pair<Recorder*, int>> log;
    Recorder a(&log), b(&log), c(&log);
    bxObjectWithReference object;
    // Registered as b, a, c, unlike the order of declaration, so the log can tell the two orders
    // apart.
    object.AddReference(&b);
    object.AddReference(&a);
    object.AddReference(&c);
    int payload = 0;
    object.NotifyReferences(bxEVT_POOL_CHANGED, &payload, 6002, wxString());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, &b);
    EXPECT_EQ(log[1].first, &a);
    EXPECT_EQ(log[2].first, &c);
    EXPECT_EQ(a.LastCode, 6002);
    // The payload travels as a pointer, so what it points to has to live until delivery is done.
    EXPECT_EQ(a.LastClientData, &payload);
    EXPECT_EQ(a.LastSender, &object);
}

TEST(References, ChangesDuringDeliveryDisturbNothing)
{
    Recorder first, second, third, late;
    bxObjectWithReference object;
    object.AddReference(&first);
    object.AddReference(&second);
    object.AddReference(&third);
    // The first removes itself and the second, and adds a latecomer.
    first.OnDelivery = [&] {
        object.RemoveReference(&first);
        object.RemoveReference(&second);
        object.AddReference(&late);
    };
    // Delivery goes by the referrers registered when it began: the second still gets this event
    // though already removed, and the latecomer gets nothing until the next one.
    object.NotifyReferences(bxEVT_POOL_CHANGED, nullptr, 1, wxString());
    EXPECT_EQ(first.Received, 1);
    EXPECT_EQ(second.Received, 1);
    EXPECT_EQ(third.Received, 1);
    EXPECT_EQ(late.Received, 0);

    first.OnDelivery = nullptr;
    object.NotifyReferences(bxEVT_POOL_CHANGED, nullptr, 2, wxString());
    EXPECT_EQ(first.Received, 1);
    EXPECT_EQ(second.Received, 1);
    EXPECT_EQ(third.Received, 2);
    EXPECT_EQ(late.Received, 1);
}

TEST(References, DestructionTellsEachReferrerOnce)
{
    // Declared outside the block, so both are still alive when the object's destructor sends its
    // event.
    Recorder a, b;
    {
        bxObjectWithReference object;
        object.AddReference(&a);
        object.AddReference(&b);
    }
    EXPECT_EQ(a.Deleted, 1);
    EXPECT_EQ(b.Deleted, 1);
    // The deletion event carries -1 and no client data, so a handler gets no pointer to work with.
    EXPECT_EQ(a.LastCode, -1);
    EXPECT_EQ(a.LastClientData, nullptr);
}

TEST(References, PostedNotificationsWaitForTheQueue)
{
    Recorder a;
    bxObjectWithReference object;
    object.AddReference(&a);
    object.PostToReferences(bxEVT_POOL_CHANGED, nullptr, 7, wxString());
    EXPECT_EQ(a.Received, 0);
    // Drains this recorder's own queue, so no running event loop is needed.
    a.ProcessPendingEvents();
    EXPECT_EQ(a.Received, 1);
    EXPECT_EQ(a.LastCode, 7);
}

TEST(References, ManyReferrersGrowAndShrink)
{
    bxObjectWithReference object;
    // Held by pointer because the object stores their addresses, which must not move when the
    // vector grows. Declared after the object, they are destroyed before it, so it must have let
    // go of them by the end of the test.
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < 9; ++i) {
        recorders.push_back(std::make_unique<Recorder>());
        object.AddReference(recorders.back().get());
    }
    // Taken from the middle, to show that the entries on both sides stay registered.
    EXPECT_TRUE(object.RemoveReference(recorders[4].get()));
    object.NotifyReferences(bxEVT_POOL_CHANGED, nullptr, 0, wxString());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(recorders[i]->Received, i == 4 ? 0 : 1) << i;
    object.RemoveAllReferences();
    EXPECT_EQ(object.GetReferenceCount(), 0u);

    // Down to none one by one, then one again.
    for (int i = 0; i < 3; ++i)
        object.AddReference(recorders[i].get());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(object.RemoveReference(recorders[i].get()));
        // Leaves 2, 1 and then 0 referrers; the count is unsigned, hence the cast.
        EXPECT_EQ(object.GetReferenceCount(), size_t(2 - i));
        EXPECT_FALSE(object.HasReference(recorders[i].get()));
    }
    object.AddReference(recorders[8].get());
    EXPECT_TRUE(object.HasReference(recorders[8].get()));
    object.NotifyReferences(bxEVT_POOL_CHANGED, nullptr, 0, wxString());
    // Recorder 8 got the first round and this one. Recorder 0 was removed in between and stays at
    // one.
    EXPECT_EQ(recorders[8]->Received, 2);
    EXPECT_EQ(recorders[0]->Received, 1);
    object.RemoveAllReferences(); // the recorders go first
}

TEST(References, ObjectWithoutReferrersCanNotify)
{
    bxObjectWithReference object;
    // An empty list is valid for both ways of sending; reaching the end without a crash is the
    // whole check.
    object.NotifyReferences(bxEVT_POOL_CHANGED, nullptr, 0, wxString());
    object.PostToReferences(bxEVT_POOL_CHANGED, nullptr, 0, wxString());
    SUCCEED();
}

TEST(References, ClassesAreCreatableByName)
{
    for (const char* name : {"bxObject", "bxObjectWithReference", "bxObjectWithProperties", "bxBoolProperty",
                             "bxIntProperty", "bxUIntProperty", "bxFloatProperty", "bxStringProperty",
                             "bxFileProperty", "bxIpAddressProperty", "bxColorProperty", "bxCategoryProperty"}) {
        // Looks the class up by name in the wxWidgets class table, which works for classes
        // registered there as dynamic. An unknown name gives null, and the caller owns the result.
        wxObject* created = wxCreateDynamicObject(name);
        ASSERT_NE(created, nullptr) << name;
        EXPECT_TRUE(created->IsKindOf(wxClassInfo::FindClass("bxObject"))) << name;
        delete created;
    }
}

} // namespace
