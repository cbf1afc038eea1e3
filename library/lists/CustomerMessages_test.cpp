// Where the customer message list departs from the ship method list.
#include "library/lists/CustomerMessages.h"

#include <gtest/gtest.h>

#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

class CustomerMessagesTest : public ::testing::Test {
protected:
    CustomerMessagesTest() { testing::MakeMaster(*messages); }

    ScriptedQuickBooks qb;
    std::shared_ptr<CustomerMessages> messages = std::make_shared<CustomerMessages>();
};

TEST_F(CustomerMessagesTest, RequestsAreNamedCustomerMsg) {
    qb.Answer(Response(Rs("CustomerMsgQueryRs", Ret("CustomerMsg", "1-1", "Thank you for your business."))));
    EXPECT_EQ(messages->GetAll(), 1);
    EXPECT_EQ(qb.LastBody(),
              "<CustomerMsgQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></CustomerMsgQueryRq>");
    messages->Add("See you soon");
    qb.Answer(Response(Rs("CustomerMsgAddRs", Ret("CustomerMsg", "2-1", "See you soon"), 0, "Status OK", "2")));
    EXPECT_EQ(messages->Commit(), 0);
    EXPECT_EQ(qb.LastBody(), "<CustomerMsgAddRq requestID = \"2\"><CustomerMsgAdd><Name>See you soon</Name>"
                             "<IsActive>1</IsActive></CustomerMsgAdd></CustomerMsgAddRq>");
}

TEST_F(CustomerMessagesTest, NamesUpTo101Characters) {
    EXPECT_TRUE(messages->Add(std::string(101, 'm'))->Validate());
    auto long_one = messages->Add(std::string(102, 'm'));
    EXPECT_FALSE(long_one->Validate());
    ASSERT_EQ(long_one->Errors()->Count(), 1);
    EXPECT_EQ(long_one->Errors()->Item(1)->Number(), 0x80040960u);
    EXPECT_EQ(long_one->Errors()->Item(1)->Field(), "Name");
    EXPECT_EQ(long_one->Errors()->Item(1)->Description(), "Message cannot exceed 101 characters");
}

TEST_F(CustomerMessagesTest, AnEmptyNameIsLeftOutOfTheAddBody) {
    auto m = messages->Add("Hello", false);
    xmlBldr b;
    m->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<Name>Hello</Name><IsActive>0</IsActive>");
    m->SetName("");
    b.Clear();
    m->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<IsActive>0</IsActive>");
}

TEST_F(CustomerMessagesTest, ANewMessageTakesANameAStoredOneRefusesIt) {
    auto fresh = messages->Add("Hello");
    fresh->SetName("Hello again");
    EXPECT_EQ(fresh->Name(), "Hello again");

    qb.Answer(Response(Rs("CustomerMsgQueryRs", Ret("CustomerMsg", "1-1", "Old"))));
    messages->GetAll();
    auto stored = messages->Member(1);
    try {
        stored->SetName("New");
        FAIL() << "a stored message took a new name";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "CustomerMessage");
    }
    EXPECT_EQ(stored->Name(), "Old");
    EXPECT_EQ(stored->ObjectState(), ywObjectStateClean);
    const auto sent = qb.Requests().size();
    EXPECT_EQ(messages->Commit(), 0);
    EXPECT_EQ(qb.Requests().size(), sent);
}

TEST_F(CustomerMessagesTest, AddEmptiesTheErrorsFirst) {
    qb.Answer(Response(Rs("CustomerMsgQueryRs", "", 500, "refused")));
    messages->GetAll();
    ASSERT_EQ(messages->Errors()->Count(), 1);
    messages->Add("Hi");
    EXPECT_EQ(messages->Errors()->Count(), 0);

    CustomerMessages client_made;
    qb.Answer(Response(Rs("CustomerMsgQueryRs", "", 500, "refused")));
    client_made.GetAll();
    EXPECT_THROW(client_made.Add("Hi"), Error);
    EXPECT_EQ(client_made.Errors()->Count(), 0);
}

TEST_F(CustomerMessagesTest, AFetchedMessageKeepsQuickBooksSpelling) {
    qb.Answer(Response(Rs("CustomerMsgQueryRs", Ret("CustomerMsg", "1-1", "Thank You"))));
    auto m = messages->GetByFullName("thank you", {});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), "Thank You");
    EXPECT_EQ(messages->MemberStore().KeyAt(1), "Thank You");
    EXPECT_EQ(m->ObjectState(), ywObjectStateClean);
    const auto sent = qb.Requests().size();
    EXPECT_EQ(messages->GetByFullName("THANK YOU", {}), m);
    EXPECT_EQ(qb.Requests().size(), sent);
}

TEST_F(CustomerMessagesTest, ModifyIsRefusedThroughBothInterfaces) {
    auto m = messages->Add("Hi");
    xmlBldr b;
    for (int through_list_object = 0; through_list_object < 2; ++through_list_object) {
        try {
            if (through_list_object) {
                FrameworkAccess::ListObjectXMLModify(*m, b);
            } else {
                m->XMLModify(b);
            }
            FAIL() << "modified";
        } catch (const Error& e) {
            EXPECT_EQ(e.Source(), "Quadrel: CustomerMessage");
            EXPECT_EQ(e.Description(), "Modify not allowed");
        }
    }
}

}  // namespace
}  // namespace quadrel
