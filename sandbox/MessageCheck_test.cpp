// Requests checked as QuickBooks' parser checks them: what refuses a whole
// message set, what a request is answered with when a value does not
// convert, and records written in QuickBooks' form.
#include <gtest/gtest.h>

#include "platform/error/Error.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "sandbox/Dispatcher.h"
#include "sandbox/MessageCheck.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;
using testing::Envelope;

class sandbox_MessageCheck : public ::testing::Test {
protected:
    void SetUp() override { QBSANDBOX_REQUIRE_DEFINITIONS(); }

    // The processor error a message fails with; 0 when it is answered.
    std::uint32_t FailureOf(const std::string& message) {
        try {
            tiny.SendRaw(message);
        } catch (const quadrel::Error& error) {
            return error.Number();
        }
        return 0;
    }

    CompanyFixture tiny{testing::TestData("us-13.xml")};
};

constexpr const char* kNameOf41 = "Forty-one characters long, accented: ééé.";  // 41 characters, 44 bytes

TEST_F(sandbox_MessageCheck, StructureFaultsRefuseTheWholeMessageSet) {
    struct Case {
        const char* why;
        const char* requests;
        const char* version;
    };
    const Case cases[] = {
        {"out of order", "<ClassQueryRq><ActiveStatus>All</ActiveStatus><MaxReturned>5</MaxReturned></ClassQueryRq>", "13.0"},
        {"required element missing", "<CustomerAddRq><CustomerAdd><CompanyName>No Name</CompanyName></CustomerAdd></CustomerAddRq>", "13.0"},
        {"two alternatives", "<ClassQueryRq><ListID>80000001-1</ListID><FullName>Retail</FullName></ClassQueryRq>", "13.0"},
        {"value not listed", "<ClassQueryRq><ActiveStatus>Some</ActiveStatus></ClassQueryRq>", "13.0"},
        {"newer than the message", "<ClassQueryRq><IncludeRetElement>Name</IncludeRetElement></ClassQueryRq>", "3.0"},
        {"unknown element", "<ClassQueryRq><Colour>Red</Colour></ClassQueryRq>", "13.0"},
        {"repeated element", "<CustomerAddRq><CustomerAdd><Name>A</Name><Name>B</Name></CustomerAdd></CustomerAddRq>", "13.0"},
        {"text among elements", "<CustomerAddRq><CustomerAdd>loose<Name>A</Name></CustomerAdd></CustomerAddRq>", "13.0"},
        {"elements in a value", "<CustomerAddRq><CustomerAdd><Name><First>A</First></Name></CustomerAdd></CustomerAddRq>", "13.0"},
        {"unknown attribute", "<ClassQueryRq colour=\"red\"/>", "13.0"},
        {"attribute value not listed", "<ClassQueryRq metaData=\"Everything\"/>", "13.0"},
        {"request of a later version", "<PriceLevelQueryRq/>", "3.0"},
    };
    const std::string snapshot = tiny.company().Serialize();
    for (const Case& c : cases) {
        EXPECT_EQ(FailureOf(Envelope(c.requests, "continueOnError", c.version)), platform::processor_errors::kParseError)
            << c.why;
    }
    EXPECT_EQ(tiny.company().Serialize(), snapshot);
    EXPECT_FALSE(tiny.company().IsDirty());
}

TEST_F(sandbox_MessageCheck, TheRightFormIsAnswered) {
    for (const char* version : {"4.0", "13.0"}) {
        auto answer = testing::ParseAnswer(tiny.SendRaw(Envelope(
            "<ClassQueryRq><MaxReturned>5</MaxReturned><ActiveStatus>All</ActiveStatus></ClassQueryRq>"
            "<ClassQueryRq><IncludeRetElement>Name</IncludeRetElement></ClassQueryRq>"
            "<CustomerQueryRq><FromModifiedDate>2001-01-01</FromModifiedDate><IncludeRetElement>Name</IncludeRetElement>"
            "</CustomerQueryRq>",
            "continueOnError", version)));
        EXPECT_LE(answer->Status(0), 1) << version;
        EXPECT_LE(answer->Status(1), 1) << version;
        EXPECT_EQ(answer->Status(2), 0) << version;  // a date alone stands for a date-time
    }
}

TEST_F(sandbox_MessageCheck, ParseErrorSaysWhatBrokeTheDefinition) {
    try {
        tiny.SendRaw(Envelope("<ClassQueryRq><ActiveStatus>All</ActiveStatus><MaxReturned>5</MaxReturned></ClassQueryRq>"));
        FAIL();
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), platform::processor_errors::kParseError);
        EXPECT_TRUE(error.Description().starts_with(
            "QuickBooks found an error when parsing the provided XML text stream. (ClassQueryRq: \"MaxReturned\""))
            << error.Description();
    }
}

TEST_F(sandbox_MessageCheck, ASetWithOneBrokenRequestChangesNothing) {
    const std::string snapshot = tiny.company().Serialize();
    const std::string message = Envelope(
        "<CustomerAddRq><CustomerAdd><Name>Kept Nowhere</Name></CustomerAdd></CustomerAddRq>"
        "<CustomerAddRq><CustomerAdd><CompanyName>Early</CompanyName><Name>Out Of Order</Name></CustomerAdd></CustomerAddRq>"
        "<CustomerQueryRq/>",
        "continueOnError");
    EXPECT_EQ(FailureOf(message), platform::processor_errors::kParseError);
    EXPECT_EQ(tiny.company().Serialize(), snapshot);
    EXPECT_EQ(tiny.Send("<CustomerQueryRq><FullName>Kept Nowhere</FullName></CustomerQueryRq>")->Status(), 500);
}

TEST_F(sandbox_MessageCheck, TooLongTextIsAnsweredWith3070) {
    const std::string name41 = kNameOf41;
    const std::string name42 = name41 + "x";
    auto answer = tiny.Send("<CustomerAddRq><CustomerAdd><Name>" + name42 + "</Name></CustomerAdd></CustomerAddRq>"
                            "<CustomerAddRq><CustomerAdd><Name>" + name41 + "</Name></CustomerAdd></CustomerAddRq>");
    EXPECT_EQ(answer->Status(0), 3070);
    EXPECT_EQ(std::string(answer->Response(0).attribute("statusMessage").value()),
              "The string \"" + name42 + "\" in the field \"Name\" is too long.");
    EXPECT_EQ(answer->Status(1), 0);
    EXPECT_EQ(answer->Response(1).child("CustomerRet").child_value("Name"), name41);
    EXPECT_EQ(tiny.Send("<CustomerQueryRq><FullName>" + name42 + "</FullName></CustomerQueryRq>")->Status(), 500);
}

TEST_F(sandbox_MessageCheck, ValuesThatDoNotConvertFailTheirOwnRequest) {
    struct Case {
        const char* request;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"<CustomerAddRq><CustomerAdd><Name>Yes Man</Name><IsActive>yes</IsActive></CustomerAdd></CustomerAddRq>", 3010,
         "There was an error when converting the boolean value \"yes\" in the field \"IsActive\"."},
        {"<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2023-02-30</FromTxnDate></TxnDateRangeFilter></InvoiceQueryRq>", 3020,
         "There was an error when converting the date value \"2023-02-30\" in the field \"FromTxnDate\"."},
        {"<CustomerQueryRq><FromModifiedDate>yesterday</FromModifiedDate></CustomerQueryRq>", 3020,
         "There was an error when converting the date value \"yesterday\" in the field \"FromModifiedDate\"."},
        {"<CustomerAddRq><CustomerAdd><Name>Owes</Name><OpenBalance>12,50</OpenBalance></CustomerAdd></CustomerAddRq>", 3040,
         "There was an error when converting the amount \"12,50\" in the field \"OpenBalance\". "},
        {"<ClassQueryRq><MaxReturned>ten</MaxReturned></ClassQueryRq>", 3050,
         "There was an error when converting the number \"ten\" in the field \"MaxReturned\"."},
        {"<ClassQueryRq><ListID></ListID></ClassQueryRq>", 3000, "The given object ID \"\" in the field \"ListID\" is invalid."},
    };
    for (const Case& c : cases) {
        const std::string snapshot = tiny.company().Serialize();
        auto answer = tiny.Send(std::string(c.request) + "<CustomerQueryRq/>");
        EXPECT_EQ(answer->Status(0), c.status) << c.request;
        EXPECT_STREQ(answer->Response(0).attribute("statusMessage").value(), c.message);
        EXPECT_EQ(answer->Status(1), 0) << "the next request is still answered";
        EXPECT_EQ(tiny.company().Serialize(), snapshot) << c.request;
    }
    // stopOnError ends the set at such a request.
    auto stopped = tiny.Send("<ClassQueryRq><MaxReturned>ten</MaxReturned></ClassQueryRq><CustomerQueryRq/>", "stopOnError");
    EXPECT_EQ(stopped->Status(0), 3050);
    EXPECT_FALSE(stopped->Response(1));
}

TEST_F(sandbox_MessageCheck, BooleansComeBackAsTrueOrFalse) {
    auto added = tiny.Send("<CustomerAddRq><CustomerAdd><Name>One Active</Name><IsActive>1</IsActive></CustomerAdd></CustomerAddRq>"
                           "<CustomerAddRq><CustomerAdd><Name>Zero Active</Name><IsActive>0</IsActive></CustomerAdd></CustomerAddRq>");
    ASSERT_EQ(added->Status(0), 0);
    EXPECT_STREQ(added->Response(0).child("CustomerRet").child_value("IsActive"), "true");
    EXPECT_STREQ(added->Response(1).child("CustomerRet").child_value("IsActive"), "false");
    auto queried = tiny.Send("<CustomerQueryRq><FullName>One Active</FullName></CustomerQueryRq>");
    EXPECT_STREQ(queried->Response().child("CustomerRet").child_value("IsActive"), "true");
}

TEST_F(sandbox_MessageCheck, SubscriptionSetsAreCheckedToo) {
    const std::string request =
        "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLSubscriptionMsgsRq>"
        "<SubscriptionDelRq><SubscriberID>{5A3B2C1D-0000-4E5F-8A9B-0C1D2E3F4A5B}</SubscriberID>"
        "<SubscriptionType>Everything</SubscriptionType></SubscriptionDelRq></QBXMLSubscriptionMsgsRq></QBXML>";
    SessionState session;
    try {
        ProcessSubscriptionSet(tiny.company(), session, request);
        FAIL();
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), platform::processor_errors::kParseError);
    }
}

TEST(sandbox_MessageCheckOff, WithoutDefinitionsOnlyWellFormednessCounts) {
    platform::ScopedEnvironment environment;
    environment.Set("QBSANDBOX_QBXML_DIR", "");
    CompanyFixture tiny(testing::TestData("us-13.xml"));
    auto answer = tiny.Send("<CustomerQueryRq><ActiveStatus>All</ActiveStatus><MaxReturned>5</MaxReturned></CustomerQueryRq>");
    EXPECT_EQ(answer->Status(), 0);
}

TEST(sandbox_TwoDecimals, AmountsAreRoundedHalfAwayFromZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"750", "750.00"},   {"1.0049", "1.00"}, {"1.005", "1.01"},   {"-1.005", "-1.01"}, {"2.675", "2.68"},
        {"9.995", "10.00"}, {"-0.001", "0.00"}, {".5", "0.50"},      {"+3.1", "3.10"},    {"0012.30", "12.30"},
        {"abc", "abc"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(TwoDecimals(text), expected) << text;
}

}  // namespace
}  // namespace qbsandbox

namespace qbsandbox {
namespace {

// What every kind of change leaves behind is what QuickBooks answers with.
TEST(sandbox_RecordForm, ChangedRecordsStayInTheHostsForm) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    CompanyFixture sample(testing::SampleCompany());
    const MessageDefinitions& host = *DefinitionsFor("13.0", "US");
    const auto inForm = [&](pugi::xml_node record) {
        SCOPED_TRACE(record.name());
        const ElementDefinition* definition = host.Record(record.name());
        ASSERT_NE(definition, nullptr);
        const CheckResult result = CheckElement(*definition, record, 13.0, CheckOf::Record);
        EXPECT_EQ(result.fault, "");
        EXPECT_FALSE(result.status) << result.status->message;
    };

    auto added = sample.Send(
        "<CustomerAddRq><CustomerAdd><Name>Form Check</Name><IsActive>1</IsActive><CompanyName>Form Check Ltd</CompanyName>"
        "<OpenBalance>12.5</OpenBalance><OpenBalanceDate>2024-01-31</OpenBalanceDate></CustomerAdd></CustomerAddRq>");
    pugi::xml_node customer = added->Response().child("CustomerRet");
    inForm(customer);
    EXPECT_STREQ(customer.child_value("Balance"), "12.50");
    const std::string id = customer.child_value("ListID");

    auto modified = sample.Send("<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>" +
                                customer.child_value("EditSequence") +
                                "</EditSequence><IsActive>0</IsActive><Phone>555-0100</Phone></CustomerMod></CustomerModRq>");
    inForm(modified->Response().child("CustomerRet"));
    EXPECT_STREQ(modified->Response().child("CustomerRet").child_value("IsActive"), "false");

    ASSERT_EQ(sample.Send("<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Region Code</DataExtName>"
                          "<ListDataExtType>Customer</ListDataExtType><ListObjRef><ListID>" + id +
                          "</ListID></ListObjRef><DataExtValue>N</DataExtValue></DataExtAdd></DataExtAddRq>")->Status(), 0);
    inForm(sample.Send("<CustomerQueryRq><ListID>" + id + "</ListID><OwnerID>0</OwnerID></CustomerQueryRq>")
               ->Response().child("CustomerRet"));

    auto invoice = sample.Send(
        "<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>" + id + "</ListID></CustomerRef><TxnDate>2024-02-01</TxnDate>"
        "<InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Quantity>2</Quantity><Rate>95</Rate></InvoiceLineAdd>"
        "<InvoiceLineGroupAdd><ItemGroupRef><FullName>Starter Kit</FullName></ItemGroupRef></InvoiceLineGroupAdd>"
        "</InvoiceAdd></InvoiceAddRq>");
    ASSERT_EQ(invoice->Status(), 0);
    inForm(invoice->Response().child("InvoiceRet"));
    const std::string invoiceId = invoice->Response().child("InvoiceRet").child_value("TxnID");

    auto payment = sample.Send(
        "<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>" + id + "</ListID></CustomerRef>"
        "<TotalAmount>50.00</TotalAmount><AppliedToTxnAdd><TxnID>" + invoiceId + "</TxnID><PaymentAmount>50</PaymentAmount>"
        "</AppliedToTxnAdd></ReceivePaymentAdd></ReceivePaymentAddRq>");
    ASSERT_EQ(payment->Status(), 0);
    inForm(payment->Response().child("ReceivePaymentRet"));
    EXPECT_STREQ(payment->Response().child("ReceivePaymentRet").child("AppliedToTxnRet").child_value("TxnType"), "Invoice");

    ASSERT_EQ(sample.Send("<TxnVoidRq><TxnVoidType>Invoice</TxnVoidType><TxnID>" + invoiceId + "</TxnID></TxnVoidRq>")->Status(), 0);
    inForm(sample.Send("<InvoiceQueryRq><TxnID>" + invoiceId + "</TxnID><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>")
               ->Response().child("InvoiceRet"));
}

}  // namespace
}  // namespace qbsandbox
