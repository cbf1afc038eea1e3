// Subscriptions through the subscription message set.
#include <gtest/gtest.h>

#include "sandbox/Dispatcher.h"
#include "sandbox/sandbox_test_support.h"

namespace qbsandbox {
namespace {

std::string Subscription(const std::string& requests) {
    return "<?xml version=\"1.0\"?><QBXML><QBXMLSubscriptionMsgsRq>" + requests + "</QBXMLSubscriptionMsgsRq></QBXML>";
}

TEST(sandbox_Subscriptions, AddQueryAndDeleteBySubscriber) {
    auto company = Company::Load(testing::TestData("us-13.xml"));
    SessionState session;
    const std::string add =
        "<DataEventSubscriptionAddRq requestID=\"1\"><DataEventSubscriptionAdd><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID>"
        "<COMCallbackInfo><AppName>App</AppName><ProgID>App.Callback</ProgID></COMCallbackInfo>"
        "<DeliveryPolicy>DeliverAlways</DeliveryPolicy><TrackLostEvents>All</TrackLostEvents>"
        "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Add</ListEventOperation></ListEventSubscription>"
        "</DataEventSubscriptionAdd></DataEventSubscriptionAddRq>";
    auto added = testing::ParseAnswer(ProcessSubscriptionSet(*company, session, Subscription(add)));
    EXPECT_STREQ(added->Set().name(), "QBXMLSubscriptionMsgsRs");
    EXPECT_EQ(added->Status(), 0);
    EXPECT_STREQ(added->Response().child("DataEventSubscriptionRet").child_value("SubscriberID"), "{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}");
    EXPECT_EQ(testing::ParseAnswer(ProcessSubscriptionSet(*company, session, Subscription(add)))->Status(), 3100);

    auto listed = testing::ParseAnswer(ProcessSubscriptionSet(
        *company, session, Subscription("<DataEventSubscriptionQueryRq><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID></DataEventSubscriptionQueryRq>")));
    EXPECT_EQ(listed->Count(), 1u);
    auto removed = testing::ParseAnswer(ProcessSubscriptionSet(
        *company, session,
        Subscription("<SubscriptionDelRq><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID><SubscriptionType>Data</SubscriptionType></SubscriptionDelRq>")));
    EXPECT_EQ(removed->Status(), 0);
    listed = testing::ParseAnswer(ProcessSubscriptionSet(
        *company, session, Subscription("<DataEventSubscriptionQueryRq><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID></DataEventSubscriptionQueryRq>")));
    EXPECT_EQ(listed->Status(), 1);
}

}  // namespace
}  // namespace qbsandbox
