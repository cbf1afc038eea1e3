// Event subscriptions: the add bodies of the three kinds, and the
// collections' adds, keys, commits, queries and deletes, refusals included.
#include "library/reports/SubscriptionCollections.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/reports/testing/ReportsTestSupport.h"
#include "library/session/QBConnection.h"

namespace quadrel {
namespace {

using testing::ExpectRaises;
using testing::Rs;
using testing::ScriptedQuickBooks;
using testing::SubscriptionBody;
using testing::SubscriptionResponse;

// Drives the three kinds of record and their collections against a scripted QuickBooks. A
// collection test queues a reply with qb.Answer, calls Commit, Delete or GetAll, then checks the
// request text, the record states and the collected errors. The body tests need no exchange and
// compare what XMLInsert writes into a new builder. Session() supplies the subscriber id and
// ErrorMode, so both are set before the calls that depend on them; with ErrorMode false a refusal
// comes back as a return value instead of an exception.
constexpr std::string_view kGuid = "{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}";

// Goes through XMLInsert because WriteAddBody is protected in the base class. The new builder for
// each call keeps a second body from being appended to the first.
std::string BodyOf(SubscriptionRecord& record) {
    xmlBldr builder;
    record.XMLInsert(builder);
    return builder.Text();
}

// --- bodies ------------------------------------------------------------------------------

TEST(SubscriptionBodies, CompanyFileEventsCloseBeforeOpenAndProgIdWins) {
    UISubscription record;
    record.SetSubscriberId(std::string(kGuid));
    record.SetAppName("Ledger Sync");
    record.SetProgId("Ledger.Callback");
    record.SetCLSID("{00000000-1111-2222-3333-444444444444}");
    record.SetCompanyFileOpenEvent(true);
    record.SetCompanyFileCloseEvent(true);
    // Both ids are set, so the absence of CLSID shows that ProgID wins. Close comes before Open
    // although Open was switched on first.
    EXPECT_EQ(BodyOf(record),
              "<SubscriberID>" + std::string(kGuid) +
                  "</SubscriberID><COMCallbackInfo><AppName>Ledger Sync</AppName><ProgID>Ledger.Callback</ProgID>"
                  "</COMCallbackInfo><DeliveryPolicy>DeliverOnlyIfRunning</DeliveryPolicy>"
                  "<CompanyFileEventSubscription><CompanyFileEventOperation>Close</CompanyFileEventOperation>"
                  "<CompanyFileEventOperation>Open</CompanyFileEventOperation></CompanyFileEventSubscription>");

    // Emptying the program id is enough to bring the CLSID set earlier into the body.
    record.SetProgId("");
    record.SetDeliveryAlways(true);
    record.SetCompanyFileCloseEvent(false);
    const std::string body = BodyOf(record);
    EXPECT_NE(body.find("<CLSID>{00000000-1111-2222-3333-444444444444}</CLSID>"), std::string::npos);
    EXPECT_NE(body.find("<DeliveryPolicy>DeliverAlways</DeliveryPolicy>"), std::string::npos);
    // The bare word will do, as no other element or value in this body contains it.
    EXPECT_EQ(body.find("Close"), std::string::npos);

    xmlBldr builder;
    // XMLModify raises before it writes and XMLQueryRs writes nothing, so the one builder is still
    // empty after both calls.
    ExpectRaises([&] { record.XMLModify(builder); }, 0x800403EB, "Quadrel: UIEventSubscription",
                 "XMLModify not supported");
    EXPECT_EQ(record.XMLQueryRs(builder), 0);
    EXPECT_TRUE(builder.Text().empty());
}

TEST(SubscriptionBodies, TwoMenuEntriesFormASubmenuUnderItsConditions) {
    ScriptedQuickBooks qb(13.0);
    // This kind of record keeps no subscriber id of its own but returns the session's, so the id
    // has to be in place before the body is written.
    Session().EventSubscriberID = std::string(kGuid);
    UIExtensionSubscription record;
    record.SetAppName("Ledger Sync");
    record.SetProgId("Ledger.Callback");
    record.SetAddToMenu(qbMnuCustomers);
    // The enabling condition is added before the visible one, yet the body has VisibleIf first,
    // because the order comes from the table in ToXML and not from the calls.
    record.DisplayConditions()->EnabledIfs()->Add(12);
    record.DisplayConditions()->VisibleIfs()->Add(2);
    auto first = record.MenuItems()->Add();
    first->SetText("Sync now");
    first->SetEventTag("SYNC");
    first->DisplayConditions()->VisibleIfNots()->Add(1);
    auto second = record.MenuItems()->Add();
    second->SetText("Settings");
    second->SetEventTag("SETTINGS");
    // The second entry has no conditions and still gets an empty DisplayCondition, since that
    // aggregate is opened before the lists are looked at.
    EXPECT_EQ(BodyOf(record),
              "<SubscriberID>" + std::string(kGuid) +
                  "</SubscriberID><COMCallbackInfo><AppName>Ledger Sync</AppName><ProgID>Ledger.Callback</ProgID>"
                  "</COMCallbackInfo><MenuExtensionSubscription><AddToMenu>Customers</AddToMenu><Submenu>"
                  "<DisplayCondition><VisibleIf>HasCustomers</VisibleIf><EnabledIf>SalesTaxEnabled</EnabledIf>"
                  "</DisplayCondition><MenuItem><MenuText>Sync now</MenuText><EventTag>SYNC</EventTag>"
                  "<DisplayCondition><VisibleIfNot>MultiUserMode</VisibleIfNot></DisplayCondition></MenuItem>"
                  "<MenuItem><MenuText>Settings</MenuText><EventTag>SETTINGS</EventTag><DisplayCondition>"
                  "</DisplayCondition></MenuItem></Submenu></MenuExtensionSubscription>");

    // One entry goes straight into the menu, without the submenu's conditions.
    record.MenuItems()->Remove(2);
    // Positions count from 1, so Remove(2) took out Settings and left Sync now. The count of 1 is
    // below 2, which selects the branch without a Submenu.
    const std::string one = BodyOf(record);
    EXPECT_EQ(one.find("Submenu"), std::string::npos);
    EXPECT_EQ(one.find("HasCustomers"), std::string::npos);
    EXPECT_NE(one.find("<AddToMenu>Customers</AddToMenu><MenuItem><MenuText>Sync now"), std::string::npos);

    // The subscriber id is read when the body is written.
    Session().EventSubscriberID = "{11111111-2222-3333-4444-555555555555}";
    EXPECT_EQ(record.SubscriberId(), "{11111111-2222-3333-4444-555555555555}");

    // Code 0 has no menu name, so the body is refused while AddToMenu is being written.
    record.SetAddToMenu(0);
    ExpectRaises([&] { BodyOf(record); }, 0x800403EF);
    // A valid menu is put back first, so that the next refusal can only come from condition code
    // 15.
    record.SetAddToMenu(qbMnuFile);
    record.MenuItems()->Item(1)->DisplayConditions()->EnabledIfNots()->Add(15);
    ExpectRaises([&] { BodyOf(record); }, 0x800403EF);
    record.MenuItems()->Clear();
    // After Clear the count is 0, which is also below 2, so the body asks for Item(1) and gets the
    // subscript error instead of an empty menu.
    ExpectRaises([&] { BodyOf(record); }, platform_errors::kSubscriptOutOfRange);
}

TEST(SubscriptionBodies, DataEventsNameQuickBooksEventTypesListsFirst) {
    DataEventSubcription record;
    record.SetSubscriberId(std::string(kGuid));
    record.SetAppName("Ledger Sync");
    record.SetProgId("Ledger.Callback");
    record.SetTrackLostEvents(true);
    // The invoice goes in before the customer, so the expected text proves that list events are
    // written first whatever the order of adding.
    record.EventDescriptors()->Add(36, false, true, false);        // invoices, modify
    record.EventDescriptors()->Add(14, true, true, true, true);    // customers, everything
    // Each operation gets a subscription block of its own, so the customer appears three times, as
    // Add, Delete and Modify; the invoice has one flag set and appears once.
    EXPECT_EQ(BodyOf(record),
              "<SubscriberID>" + std::string(kGuid) +
                  "</SubscriberID><COMCallbackInfo><AppName>Ledger Sync</AppName><ProgID>Ledger.Callback</ProgID>"
                  "</COMCallbackInfo><DeliveryPolicy>DeliverOnlyIfRunning</DeliveryPolicy>"
                  "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Add"
                  "</ListEventOperation></ListEventSubscription><ListEventSubscription><ListEventType>Customer"
                  "</ListEventType><ListEventOperation>Delete</ListEventOperation></ListEventSubscription>"
                  "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Modify"
                  "</ListEventOperation></ListEventSubscription><TxnEventSubscription><TxnEventType>Invoice"
                  "</TxnEventType><TxnEventOperation>Modify</TxnEventOperation></TxnEventSubscription>");

    const struct {
        std::int32_t object_type;
        std::string_view block;
    } named[] = {
        {3, "<ListEventSubscription><ListEventType>ItemService</ListEventType>"},
        {42, "<TxnEventSubscription><TxnEventType>BillPaymentCheck</TxnEventType>"
             "<TxnEventType>BillPaymentCreditCard</TxnEventType>"},
        {32, "<TxnEventSubscription><TxnEventType>VendorCredit</TxnEventType>"},
        {35, "<TxnEventSubscription><TxnEventType>TimeTracking</TxnEventType>"},
        {59, "<TxnEventSubscription><TxnEventType>ItemReceipt</TxnEventType>"},
        {66, "<TxnEventSubscription><TxnEventType>ARRefundCreditCard</TxnEventType>"},
    };
    // A new record for each code means that the block found can only come from that code. Code 42
    // is the special case: one object type gives two TxnEventType elements inside the same block.
    for (const auto& n : named) {
        DataEventSubcription one;
        one.EventDescriptors()->Add(n.object_type, true, false, false);
        EXPECT_NE(BodyOf(one).find(n.block), std::string::npos) << n.object_type;
    }

    // No event type: refused when tracked, passed over when not.
    for (std::int32_t object_type : {68, 69, 37, 70, 0}) {
        // The first descriptor has no operation set and is passed over. The second sets the third
        // flag alone, and that is enough to have the whole body refused.
        DataEventSubcription none;
        none.EventDescriptors()->Add(object_type, false, false, false);
        EXPECT_EQ(BodyOf(none).find("EventSubscription"), std::string::npos);
        none.EventDescriptors()->Add(object_type, false, false, true);
        ExpectRaises([&] { BodyOf(none); }, 0x800403EF, "Quadrel");
    }
}

// --- collections -------------------------------------------------------------------------

std::string AddAnswer(std::string_view kind, std::string_view request_id, int status = 0,
                      std::string_view message = "Status OK") {
    // Only status 0 carries a Ret element, so a refusal gives the collection no record to parse.
    // The Other element is a field ParseRet does not know; it takes the unknown-field branch, and
    // the record must still end up Clean. For "UIEventSubscription" the elements are
    // UIEventSubscriptionRet inside UIEventSubscriptionAddRs.
    const std::string ret = status == 0 ? "<" + std::string(kind) + "Ret><SubscriberID>" + std::string(kGuid) +
                                              "</SubscriberID><Other>x</Other></" + std::string(kind) + "Ret>"
                                        : std::string();
    return Rs(std::string(kind) + "AddRs", ret, status, message, request_id);
}

// Google Test builds a new fixture for each TEST_F, so a test starts with its own scripted
// QuickBooks and with a registered subscriber id. A test about a missing id has to clear it
// itself.
class SubscriptionCollectionsTest : public ::testing::Test {
protected:
    // The member qb is constructed before this body runs, so the id is set after the scripted
    // session exists.
    SubscriptionCollectionsTest() { Session().EventSubscriberID = std::string(kGuid); }

    // Without MakeMaster the collection would refuse Add and Commit with 0x800403FD.
    std::shared_ptr<DataEventSubcriptions> MasterDataEvents() {
        auto c = std::make_shared<DataEventSubcriptions>();
        testing::MakeMaster(*c);
        return c;
    }

    ScriptedQuickBooks qb{13.0};
};

TEST_F(SubscriptionCollectionsTest, ACommitGoesThroughTheSubscriptionCall) {
    UISubscriptions subscriptions;
    auto record = subscriptions.Add("Ledger Sync", "Ledger.Callback");
    // Add was given no subscriber id, so the record's id comes from the session value set by the
    // fixture.
    EXPECT_EQ(record->SubscriberId(), kGuid);
    record->SetCompanyFileOpenEvent(true);
    // Request id "1" is the position of the only record, which is how the answer finds its way
    // back to it.
    qb.Answer(SubscriptionResponse(AddAnswer("UIEventSubscription", "1")));
    EXPECT_EQ(subscriptions.Commit(), 0);
    ASSERT_EQ(qb.Requests().size(), 1u);
    const std::string& request = qb.Requests()[0];
    EXPECT_NE(request.find("<QBXML><QBXMLSubscriptionMsgsRq><UIEventSubscriptionAddRq requestID = \"1\">"
                           "<UIEventSubscriptionAdd><SubscriberID>"),
              std::string::npos);
    EXPECT_EQ(request.find("onError"), std::string::npos);
    const auto processor = std::static_pointer_cast<platform::testing::RecordingProcessor>(Session().RequestProcessor);
    // The processor records the operations it is asked for; the last one shows that the commit
    // went through the subscription call.
    EXPECT_EQ(processor->Operations().back(), "ProcessSubscription");
    EXPECT_EQ(record->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(record->CollectionKey(), "1");

    // A Clean record is not sent again, and an earlier status is not raised.
    EXPECT_EQ(subscriptions.Commit(), 0);
    EXPECT_EQ(qb.Requests().size(), 1u);
}

TEST_F(SubscriptionCollectionsTest, RequestIdsBeyondSixteenBitsAreWrittenWhole) {
    UISubscriptions subscriptions;
    constexpr long kMany = 32770;
    // In a signed 16-bit integer 32769 would turn into -32767, so the test needs more than 32767
    // members to reach such an id. The search for a minus sign further down would catch the
    // wrapped form.
    for (long i = 0; i < kMany; ++i) subscriptions.Add("Ledger Sync", "Ledger.Callback")->SetCompanyFileOpenEvent(true);
    // Only position 32769 is answered. That record turns Clean, the unanswered first one stays
    // New, and the commit still returns 0.
    qb.Answer(SubscriptionResponse(AddAnswer("UIEventSubscription", "32769")));
    EXPECT_EQ(subscriptions.Commit(), 0);
    const std::string& request = qb.Requests().back();
    EXPECT_NE(request.find("<UIEventSubscriptionAddRq requestID = \"32769\">"), std::string::npos);
    EXPECT_EQ(request.find("requestID = \"-"), std::string::npos);
    EXPECT_EQ(subscriptions.Item(32769)->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(subscriptions.Item(1)->ObjectState(), ywObjectStateNew);
}

TEST_F(SubscriptionCollectionsTest, DeleteRemovesTheSubscribersSubscriptionsOfTheKind) {
    auto data = MasterDataEvents();
    qb.Answer(SubscriptionResponse(Rs("SubscriptionDelRs", "", 0, "Status OK", "")));
    // The collection is empty here: the request names a subscriber and a type, not single records,
    // so it needs no members.
    EXPECT_EQ(data->Delete(), 0);
    EXPECT_EQ(SubscriptionBody(qb.Requests().back()),
              "<SubscriptionDelRq><SubscriberID>" + std::string(kGuid) +
                  "</SubscriberID><SubscriptionType>Data</SubscriptionType></SubscriptionDelRq>");

    UIExtensionSubscriptions menus;
    qb.Answer(SubscriptionResponse(Rs("SubscriptionDelRs", "", 3120, "Object not found", "")));
    // The refusal is raised under the status number from the answer, 3120, and the same number is
    // kept in Errors().
    ExpectRaises([&] { menus.Delete(std::int16_t{4}); }, 3120, "UIExtensionSubscription", "Object not found");
    EXPECT_NE(qb.Requests().back().find("<SubscriptionType>UIExtension</SubscriptionType>"), std::string::npos);
    ASSERT_EQ(menus.Errors()->Count(), 1);
    EXPECT_EQ(menus.Errors()->Item(1)->Number(), 3120u);

    Session().ErrorMode = false;
    UISubscriptions ui;
    qb.Answer(SubscriptionResponse(Rs("SubscriptionDelRs", "", 3120, "Object not found", "")));
    // With ErrorMode off the same refusal is returned as 1 and nothing is thrown.
    EXPECT_EQ(ui.Delete(), 1);
    // A commit that sends nothing raises no status of an earlier request.
    Session().ErrorMode = true;
    EXPECT_EQ(ui.Commit(), 0);
}

TEST_F(SubscriptionCollectionsTest, MenuQueriesNeedARegisteredSubscriber) {
    Session().EventSubscriberID.clear();
    UIExtensionSubscriptions menus;
    // This entry stands for errors of an earlier call. It is still there afterwards and no request
    // was sent, so the check for the subscriber id comes before the list is cleared.
    menus.Errors()->Add(1, "kept", "kept");
    ExpectRaises([&] { menus.GetAll(); }, 0x80040B36, "UIExtensionSubscription",
                 "QBConnection.RegisterEventGUID has not been called");
    EXPECT_EQ(menus.Errors()->Count(), 1);
    EXPECT_TRUE(qb.Requests().empty());

    // The other kinds ask with an empty id, and keep the refusal.
    UISubscriptions ui;
    qb.Answer(SubscriptionResponse(Rs("UIEventSubscriptionQueryRs", "", 3210, "The SubscriberID is empty", "")));
    // Status 3210 does not raise in a query: GetAll reports 0 records and the caller finds the
    // refusal in Errors().
    EXPECT_EQ(ui.GetAll(), 0);
    EXPECT_EQ(SubscriptionBody(qb.Requests().back()),
              "<UIEventSubscriptionQueryRq><SubscriberID></SubscriberID></UIEventSubscriptionQueryRq>");
    ASSERT_EQ(ui.Errors()->Count(), 1);
    EXPECT_EQ(ui.Errors()->Item(1)->Number(), 3210u);
    EXPECT_EQ(ui.Errors()->Item(1)->Field(), "");
}

TEST_F(SubscriptionCollectionsTest, OnlyTheMasterDataEventCollectionAddsAndCommits) {
    // A collection made directly is not the master. Both calls are refused, and the refused Add
    // leaves no member behind.
    DataEventSubcriptions own;
    ExpectRaises([&] { own.Add("Ledger Sync"); }, 0x800403FD, "DataEventSubscription",
                 "This operation is only permitted on the master collection");
    ExpectRaises([&] { own.Commit(); }, 0x800403FD);
    EXPECT_EQ(own.Count(), 0);
    // Querying is open to a collection that is not the master. Status 1 counts as an empty result
    // and leaves no error, unlike the 3210 in the menu query test.
    qb.Answer(SubscriptionResponse(Rs("DataEventSubscriptionQueryRs", "", 1, "No match", "")));
    EXPECT_EQ(own.GetAll(), 0);
    EXPECT_EQ(own.Errors()->Count(), 0);
}

TEST_F(SubscriptionCollectionsTest, DataEventKeysCountOnAcrossClearAndLoads) {
    auto data = MasterDataEvents();
    auto first = data->Add("Ledger Sync", "Ledger.Callback");
    auto second = data->Add("Ledger Sync");
    EXPECT_TRUE(first->DeliveryAlways());
    // Generated keys begin with a space, so the text " 2" finds the second record and "2" does
    // not, while the number 2 is taken as a position.
    EXPECT_EQ(first->CollectionKey(), " 1");
    EXPECT_EQ(second->CollectionKey(), " 2");
    EXPECT_EQ(data->Item(" 2"), second);
    EXPECT_EQ(data->Item(2), second);
    EXPECT_FALSE(data->ItemExists("2"));
    EXPECT_TRUE(data->ItemExists(" 2"));
    data->Clear();
    // Clear drops the members but not the counter, which stood at 2, so the next key is " 3" and a
    // key handed out earlier is not used again.
    EXPECT_EQ(data->Add("Ledger Sync")->CollectionKey(), " 3");

    const std::string ret = "<DataEventSubscriptionRet><SubscriberID>" + std::string(kGuid) +
                            "</SubscriberID></DataEventSubscriptionRet>";
    qb.Answer(SubscriptionResponse(Rs("DataEventSubscriptionQueryRs", ret + ret + ret, 0, "Status OK", "")));
    EXPECT_EQ(data->GetAll(), 3);
    // Loaded records are keyed by position without the leading space, so a loaded "3" and a
    // generated " 3" are different keys.
    EXPECT_EQ(data->Item("3")->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(data->Item(1)->SubscriberId(), kGuid);
    // Without the load the next key would be " 4". After three loaded records it is " 5", so a
    // load moves the counter on by one and not once for each record.
    EXPECT_EQ(data->Add("Ledger Sync")->CollectionKey(), " 5");
}

TEST_F(SubscriptionCollectionsTest, TheKeyCounterGoesBeyondSixteenBits) {
    auto data = MasterDataEvents();
    // The loop adds 32767 members, the largest signed 16-bit value, so the next Add is the first
    // one past that range.
    for (int i = 1; i < 32768; ++i) data->Add("Ledger Sync");
    EXPECT_EQ(data->Add("Ledger Sync")->CollectionKey(), " 32768");
    EXPECT_EQ(data->Count(), 32768);
}

TEST_F(SubscriptionCollectionsTest, ARefusedDataEventAddNamesTheMemberAndTheCause) {
    auto data = MasterDataEvents();
    data->Add("Ledger Sync")->EventDescriptors()->Add(14, true, false, false);
    data->Add("Ledger Sync")->EventDescriptors()->Add(36, true, false, false);
    // Two different statuses are queued because they are explained differently: 3100 as a problem
    // with the name, 3170 with the text QuickBooks sent.
    qb.Answer(SubscriptionResponse(AddAnswer("DataEventSubscription", "1", 3100, "The name is in use") +
                                   AddAnswer("DataEventSubscription", "2", 3170, "Refused for now")));
    ExpectRaises([&] { data->Commit(); }, 0x800403FF, "DataEventSubscription");
    const auto errors = data->Errors();
    // Each refusal leaves two entries, the member's position and then the cause, which makes 4 for
    // two records. Entries for both also show that the second answer was read before the
    // exception.
    ASSERT_EQ(errors->Count(), 4);
    EXPECT_EQ(errors->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(errors->Item(1)->Field(), "1");
    EXPECT_EQ(errors->Item(2)->Number(), 0x800403F9u);
    EXPECT_EQ(errors->Item(2)->Field(), "Name");
    EXPECT_EQ(errors->Item(3)->Field(), "2");
    EXPECT_EQ(errors->Item(4)->Number(), 0x800403E9u);
    EXPECT_EQ(errors->Item(4)->Field(), "QuickBooks: ");
    EXPECT_EQ(errors->Item(4)->Description(), "Refused for now");
    EXPECT_EQ(data->Item(1)->ObjectState(), ywObjectStateNew);

    Session().ErrorMode = false;
    qb.Answer(SubscriptionResponse(AddAnswer("DataEventSubscription", "1") +
                                   AddAnswer("DataEventSubscription", "2", 3100, "In use")));
    // The result is 2 although only the second record is refused this time, so it must not be read
    // as the number of refused records. The first record is saved all the same.
    EXPECT_EQ(data->Commit(), 2);
    EXPECT_EQ(data->Item(1)->ObjectState(), ywObjectStateClean);
}

TEST_F(SubscriptionCollectionsTest, ACompanyFileCommitReadsEveryAnswerBeforeRaising) {
    UISubscriptions ui;
    ui.Add("A")->SetCompanyFileOpenEvent(true);
    ui.Add("B")->SetCompanyFileOpenEvent(true);
    // The refusal comes first on purpose: if the commit raised on reading it, the second record
    // would stay New.
    qb.Answer(SubscriptionResponse(AddAnswer("UIEventSubscription", "1", 3170, "Busy") +
                                   AddAnswer("UIEventSubscription", "2")));
    // Status 3170 is raised under its own number with the QuickBooks message, while the 3100
    // further down is raised as the general 0x800403FF. The single entry has an empty Field, where
    // data events name the position.
    ExpectRaises([&] { ui.Commit(); }, 3170, "Quadrel", "QuickBooks: Busy");
    ASSERT_EQ(ui.Errors()->Count(), 1);
    EXPECT_EQ(ui.Errors()->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(ui.Errors()->Item(1)->Field(), "");
    // The second was saved: it is Clean and a new commit sends only the first.
    EXPECT_EQ(ui.Item(2)->ObjectState(), ywObjectStateClean);
    qb.Answer(SubscriptionResponse(AddAnswer("UIEventSubscription", "1", 3100, "In use")));
    ExpectRaises([&] { ui.Commit(); }, 0x800403FF, "UISubscription");
    const std::string body = SubscriptionBody(qb.Requests().back());
    EXPECT_NE(body.find("requestID = \"1\""), std::string::npos);
    EXPECT_EQ(body.find("requestID = \"2\""), std::string::npos);
}

TEST_F(SubscriptionCollectionsTest, ARefusedMenuAddLeavesOneEntry) {
    UIExtensionSubscriptions menus;
    auto record = menus.Add("Ledger Sync", qbMnuFile, "Ledger.Callback");
    EXPECT_EQ(record->AddToMenu(), qbMnuFile);
    // One entry is the least a menu subscription can have, as its body asks for Item(1) even when
    // the list is empty.
    record->MenuItems()->Add()->SetText("Sync");
    qb.Answer(SubscriptionResponse(AddAnswer("UIExtensionSubscription", "1", 3170, "Refused")));
    Session().ErrorMode = false;
    EXPECT_EQ(menus.Commit(), 1);
    // As with company file events, the refusal leaves one entry with an empty Field, and no second
    // entry for the cause.
    EXPECT_EQ(menus.Errors()->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(menus.Errors()->Item(1)->Field(), "");
}

TEST_F(SubscriptionCollectionsTest, CommittingANonMemberSendsNothing) {
    UISubscriptions ui;
    UISubscriptions other;
    // The record is valid but belongs to another collection, which is what Commit has to notice
    // before it sends anything.
    auto stranger = other.Add("Other");
    Session().ErrorMode = false;
    EXPECT_EQ(ui.Commit(stranger), 1);
    EXPECT_EQ(ui.Errors()->Item(1)->Number(), 0x800403FEu);
    EXPECT_EQ(ui.Errors()->Item(1)->Field(), "UISubscription");
    EXPECT_TRUE(qb.Requests().empty());

    auto mine = ui.Add("Mine");
    mine->SetCompanyFileCloseEvent(true);
    qb.Answer(SubscriptionResponse(AddAnswer("UIEventSubscription", "1")));
    EXPECT_EQ(ui.Commit(mine), 0);
    EXPECT_EQ(mine->ObjectState(), ywObjectStateClean);
}

TEST_F(SubscriptionCollectionsTest, TheConnectionHandsOutOneOfEachTheDataEventsAsMaster) {
    QBConnection connection;
    // The shared pointers are compared, not their contents: repeated calls must return the same
    // object, or records added through one call would be missing from the next.
    EXPECT_EQ(connection.UISubscriptions(), connection.UISubscriptions());
    EXPECT_EQ(connection.UIExtensionSubscriptions(), connection.UIExtensionSubscriptions());
    const auto data = connection.DataEventSubscriptions();
    EXPECT_EQ(data, connection.DataEventSubscriptions());
    EXPECT_TRUE(data->IsMasterCollection());
    EXPECT_FALSE(connection.UISubscriptions()->IsMasterCollection());
    // Add works without MakeMaster here, because the connection hands out this collection as the
    // master already. The key " 1" shows a counter that has not been used.
    EXPECT_EQ(data->Add("Ledger Sync")->CollectionKey(), " 1");
    QBConnection another;
    // The collections belong to their connection, so a second connection has a master of its own.
    EXPECT_NE(another.DataEventSubscriptions(), data);
}

}  // namespace
}  // namespace quadrel
