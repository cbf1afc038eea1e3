// Subscriptions through the subscription message set.
#include <gtest/gtest.h>

#include "sandbox/Dispatcher.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

// Runs subscription requests through ProcessSubscriptionSet and checks the status and content of
// the parsed answers. Small builders supply the request text: two wrap a request in a message set,
// with or without a declared qbXML version, and two fill in a data event or a menu subscription
// around the values under test. Each test loads its own company and passes it, with one session,
// to every call, so the order of requests matters: a later one meets what the earlier ones left.
std::string Subscription(const std::string& requests) {
    return "<?xml version=\"1.0\"?><QBXML><QBXMLSubscriptionMsgsRq>" + requests + "</QBXMLSubscriptionMsgsRq></QBXML>";
}

// Follows one subscriber through add, repeated add, query, delete and query again. Each step
// relies on the one before, so a step moved or dropped changes the statuses expected after it.
TEST(sandbox_Subscriptions, AddQueryAndDeleteBySubscriber) {
    auto company = Company::Load(testing::TestData("us-13.xml"));
    SessionState session;
    // Kept in a variable because the same text is sent twice: first to be accepted, then to be
    // refused as a repeat.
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
    // The identical request now answers 3100 instead of 0, since the subscription from the first
    // call is still held.
    EXPECT_EQ(testing::ParseAnswer(ProcessSubscriptionSet(*company, session, Subscription(add)))->Status(), 3100);

    auto listed = testing::ParseAnswer(ProcessSubscriptionSet(
        *company, session, Subscription("<DataEventSubscriptionQueryRq><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID></DataEventSubscriptionQueryRq>")));
    // One entry after two adds: the refused repeat left no second subscription beside the first.
    EXPECT_EQ(listed->Count(), 1u);
    // The delete names the kind of subscription as well as the subscriber; Data matches the data
    // event subscription added above.
    auto removed = testing::ParseAnswer(ProcessSubscriptionSet(
        *company, session,
        Subscription("<SubscriptionDelRq><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID><SubscriptionType>Data</SubscriptionType></SubscriptionDelRq>")));
    EXPECT_EQ(removed->Status(), 0);
    listed = testing::ParseAnswer(ProcessSubscriptionSet(
        *company, session, Subscription("<DataEventSubscriptionQueryRq><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID></DataEventSubscriptionQueryRq>")));
    // With the subscription gone, the same query that found one entry before answers status 1
    // instead of 0.
    EXPECT_EQ(listed->Status(), 1);
}

// A subscription set of qbXML 2.0, whose definitions have no subscriptions:
// only the handler looks at the values.
std::string Unchecked(const std::string& requests) {
    return "<?xml version=\"1.0\"?><?qbxml version=\"2.0\"?><QBXML><QBXMLSubscriptionMsgsRq>" + requests +
           "</QBXMLSubscriptionMsgsRq></QBXML>";
}

// Both arguments go into the markup unescaped, so `events` can be whole event subscription
// elements. An empty `subscriber` still writes the SubscriberID element, only without text.
std::string DataAdd(std::string_view subscriber, std::string_view events) {
    return "<DataEventSubscriptionAddRq requestID=\"1\"><DataEventSubscriptionAdd><SubscriberID>" +
           std::string(subscriber) +
           "</SubscriberID><COMCallbackInfo><AppName>App</AppName><ProgID>App.Callback</ProgID></COMCallbackInfo>"
           "<DeliveryPolicy>DeliverAlways</DeliveryPolicy>" +
           std::string(events) + "</DataEventSubscriptionAdd></DataEventSubscriptionAddRq>";
}

// The subscriber and menu item are fixed, so a differing status between two calls comes from the
// menu or the condition, or from what was stored before.
std::string MenuAdd(std::string_view menu, std::string_view condition) {
    return "<UIExtensionSubscriptionAddRq requestID=\"1\"><UIExtensionSubscriptionAdd><SubscriberID>{5A3B2C1D-0000-"
           "4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID><COMCallbackInfo><AppName>App</AppName><ProgID>App.Callback</ProgID>"
           "</COMCallbackInfo><MenuExtensionSubscription><AddToMenu>" +
           std::string(menu) + "</AddToMenu><MenuItem><MenuText>Sync</MenuText><EventTag>SYNC</EventTag>"
                               "<DisplayCondition><VisibleIf>" +
           std::string(condition) +
           "</VisibleIf></DisplayCondition></MenuItem></MenuExtensionSubscription></UIExtensionSubscriptionAdd>"
           "</UIExtensionSubscriptionAddRq>";
}

TEST(sandbox_Subscriptions, EmptySubscribersAndValuesQuickBooksDoesNotTakeAreRefused) {
    auto company = Company::Load(testing::TestData("us-13.xml"));
    SessionState session;
    const std::string guid = "{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}";
    // The same events the first test has accepted, which leaves the empty SubscriberID as the
    // fault in the case that uses them.
    const std::string customers =
        "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Add</ListEventOperation>"
        "</ListEventSubscription>";
    // The cases share one subscriber and run in order. Menu and condition are tested apart: Tools
    // with HasCustomers and Customers with Always are refused, Customers with HasCustomers is
    // taken. That last add answers 0 although the TimeTracking case has already subscribed the
    // same subscriber to data events, so the two kinds do not count as repeats of each other.
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {DataAdd("", customers), 3210},
        {DataAdd(guid, "<ListEventSubscription><ListEventType>Item Service</ListEventType><ListEventOperation>Add"
                       "</ListEventOperation></ListEventSubscription>"), 3210},
        {DataAdd(guid, "<TxnEventSubscription><TxnEventType>Invoice</TxnEventType><TxnEventOperation>Merge"
                       "</TxnEventOperation></TxnEventSubscription>"), 3210},
        {DataAdd(guid, "<TxnEventSubscription><TxnEventType>TimeTracking</TxnEventType><TxnEventOperation>Modify"
                       "</TxnEventOperation></TxnEventSubscription>"), 0},
        {MenuAdd("Tools", "HasCustomers"), 3210},
        {MenuAdd("Customers", "Always"), 3210},
        {MenuAdd("Customers", "HasCustomers"), 0},
        {"<UIEventSubscriptionQueryRq><SubscriberID></SubscriberID></UIEventSubscriptionQueryRq>", 3210},
        {"<SubscriptionDelRq><SubscriberID>" + guid + "</SubscriberID><SubscriptionType>All</SubscriptionType>"
         "</SubscriptionDelRq>", 3210},
        {"<SubscriptionDelRq><SubscriberID></SubscriberID><SubscriptionType>UI</SubscriptionType></SubscriptionDelRq>",
         3210},
    };
    for (const auto& c : cases) {
        auto answer = testing::ParseAnswer(ProcessSubscriptionSet(*company, session, Unchecked(c.request)));
        // The request is printed on failure, as all cases fail at this same line.
        EXPECT_EQ(answer->Status(), c.status) << c.request;
        if (c.status == 3210) {
            EXPECT_STREQ(answer->Response().attribute("statusSeverity").value(), "Error");
        }
    }
}

}  // namespace
}  // namespace qbsandbox
