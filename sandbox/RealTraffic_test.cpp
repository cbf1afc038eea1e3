// Requests real clients sent to QuickBooks, replayed to the sample company
// through the processor: each message set QuickBooks answered is answered,
// one response per request, named after it and carrying its requestID;
// the one QuickBooks refused is refused and leaves the company file as it
// was. Records of QuickBooks' own answers are answered as QuickBooks
// answered them, and adds answer the values QuickBooks filled in. The
// folder comes from QUADREL_REALDATA_DIR (scripts/test and CTest set it).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <sstream>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/text/Cp1252.h"
#include "sandbox/MessageCheck.h"
#include "sandbox/SandboxProcessor.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

namespace fs = std::filesystem;
using testing::RealData;

#define REQUIRE_REAL_DATA()                                                                              \
    QBSANDBOX_REQUIRE_DEFINITIONS();                                                                    \
    if (RealData().empty() || !fs::is_directory(RealData() / "requests"))                               \
    GTEST_SKIP() << "QUADREL_REALDATA_DIR does not name the folder of real qbXML traffic "               \
                    "(requests/, requests-refused/); scripts/test and CTest point it at ../shared/realdata"

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A request file as a client hands it to the processor: Unicode text. A
// file in a single-byte code page is read in it (its declaration is then
// not acted on, as the processor never acts on it).
std::string RequestText(const fs::path& file) {
    const std::string bytes = platform::ReadFileBytes(file);
    return platform::IsValidUtf8(bytes) ? bytes : platform::Cp1252ToUtf8(bytes);
}

// One session of the sandbox processor on a copy of the sample company.
class SampleCopy {
public:
    SampleCopy() : path_(folder_ / "sample-company.xml") {
        platform::WriteFileAtomically(path_, platform::ReadFileBytes(testing::SampleCompany()));
        processor_.OpenConnection("", "Real traffic");
        ticket_ = processor_.BeginSession(path_.string(), 0);
    }
    ~SampleCopy() { processor_.CloseConnection(); }
    std::string Process(const std::string& request) { return processor_.ProcessRequest(ticket_, request); }
    void End() { processor_.EndSession(ticket_); }
    const fs::path& path() const { return path_; }

private:
    platform::TemporaryFolder folder_;
    fs::path path_;
    SandboxProcessor processor_;
    std::string ticket_;
};

TEST(sandbox_RealTraffic, EveryRequestQuickBooksAnsweredIsAnswered) {
    REQUIRE_REAL_DATA();
    const std::vector<fs::path> files = FilesIn(RealData() / "requests");
    EXPECT_GE(files.size(), 40u);
    const MessageDefinitions& host = *DefinitionsFor("13.0", "US");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string request = RequestText(file);
        pugi::xml_document sent;
        ASSERT_TRUE(sent.load_string(request.c_str()));
        const pugi::xml_node requests = sent.child("QBXML").child("QBXMLMsgsRq");
        const bool stopOnError = std::string_view(requests.attribute("onError").value()) == "stopOnError";

        SampleCopy company;
        std::string response;
        try {
            response = company.Process(request);
        } catch (const quadrel::Error& error) {
            ADD_FAILURE() << error.Description();
            continue;
        }
        pugi::xml_document answer;
        ASSERT_TRUE(answer.load_string(response.c_str())) << response;
        pugi::xml_node rs = answer.child("QBXML").child("QBXMLMsgsRs").first_child();
        for (pugi::xml_node rq = requests.first_child(); rq; rq = rq.next_sibling()) {
            std::string name = rq.name();
            name.replace(name.size() - 2, 2, "Rs");
            ASSERT_TRUE(rs) << "no answer to " << rq.name();
            EXPECT_EQ(rs.name(), name);
            EXPECT_STREQ(rs.attribute("requestID").value(), rq.attribute("requestID").value());
            // An iterator continued from another session is unknown to this one.
            if (std::string_view(rq.attribute("iterator").value()) != "Continue") {
                EXPECT_LT(rs.attribute("statusCode").as_int(), 1000) << rs.attribute("statusMessage").value();
            }
            if (stopOnError && rs.attribute("statusCode").as_int() >= 1000) break;
            // Records come back in the host's form (the sample company is a
            // qbXML 13.0 host).
            for (pugi::xml_node record : rs.children()) {
                const ElementDefinition* definition = host.Record(record.name());
                if (definition == nullptr) continue;
                const CheckResult form = CheckElement(*definition, record, 13.0, CheckOf::Record);
                EXPECT_EQ(form.fault, "");
                if (form.status) ADD_FAILURE() << record.name() << ": " << form.status->message;
            }
            rs = rs.next_sibling();
        }
    }
}

// The first record of a real answer (the response file's first response).
pugi::xml_node RealRecord(pugi::xml_document& holder, std::string_view file) {
    const fs::path path = RealData() / "responses" / file;
    EXPECT_TRUE(holder.load_file(path.c_str())) << path;
    return holder.child("QBXML").child("QBXMLMsgsRs").first_child().first_child();
}

// A node's elements and texts, without the blanks between them.
std::string Raw(pugi::xml_node node) {
    std::ostringstream text;
    node.print(text, "", pugi::format_raw);
    return text.str();
}

TEST(sandbox_RealTraffic, AReceivedPaymentIsAnsweredWithItsApplicationsUnasked) {
    REQUIRE_REAL_DATA();
    pugi::xml_document real;
    const pugi::xml_node payment = RealRecord(real, "qbxmlgem-receive_payment_query_rs.xml");
    ASSERT_TRUE(payment.child("AppliedToTxnRet"));
    // A company holding QuickBooks' payment.
    pugi::xml_document file;
    ASSERT_TRUE(file.load_file(testing::TestData("us-13.xml").c_str()));
    file.child("QBSandboxCompany").child("Transactions").append_copy(payment);
    platform::TemporaryFolder folder;
    ASSERT_TRUE(file.save_file((folder / "payment.xml").c_str()));
    testing::CompanyFixture company(folder / "payment.xml");

    // The request QuickBooks answered (by the payment's id, which its
    // requestID names), and the real request for every payment: neither
    // asks for line items.
    const std::string by_id = std::string("<ReceivePaymentQueryRq requestID=\"") +
                              real.child("QBXML").child("QBXMLMsgsRs").first_child().attribute("requestID").value() +
                              "\"><TxnID>" + payment.child_value("TxnID") + "</TxnID></ReceivePaymentQueryRq>";
    for (const std::string& message :
         {testing::Envelope(by_id, "stopOnError", "8.0"), RequestText(RealData() / "requests" / "sdk-ReceivePaymentQueryRq.xml")}) {
        auto answer = testing::ParseAnswer(company.SendRaw(message));
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        EXPECT_EQ(Raw(answer->Response().child("ReceivePaymentRet")), Raw(payment));
    }
}

TEST(sandbox_RealTraffic, AddsAnswerTheValuesQuickBooksFilledIn) {
    REQUIRE_REAL_DATA();
    pugi::xml_document inventoryAnswer;
    const pugi::xml_node part = RealRecord(inventoryAnswer, "qbxmlgem-item_inventory_add_rs.xml");
    // The inventory part's add: a name, a description, a price and three accounts.
    std::string inventoryAdd = std::string("<ItemInventoryAddRq><ItemInventoryAdd><Name>") + part.child_value("Name") +
                               "</Name><SalesDesc>" + part.child_value("SalesDesc") + "</SalesDesc><SalesPrice>" +
                               part.child_value("SalesPrice") + "</SalesPrice>";
    for (const char* account : {"IncomeAccountRef", "COGSAccountRef", "AssetAccountRef"}) {
        inventoryAdd += std::string("<") + account + "><FullName>" + part.child(account).child_value("FullName") + "</FullName></" +
                        account + ">";
    }
    inventoryAdd += "</ItemInventoryAdd></ItemInventoryAddRq>";
    struct Case {
        std::string message;       // the add
        const char* answer;        // QuickBooks' answer to it
        std::vector<const char*> filled;
    };
    const Case cases[] = {
        {testing::Envelope(inventoryAdd, "stopOnError", "13.0"), "qbxmlgem-item_inventory_add_rs.xml",
         {"PurchaseCost", "QuantityOnHand", "AverageCost", "QuantityOnOrder", "QuantityOnSalesOrder"}},
        {RequestText(RealData() / "requests" / "qbxmlgem-customer_add_rq.xml"), "qbxmlgem-customer_add_rs.xml",
         {"Balance", "TotalBalance", "JobStatus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        pugi::xml_document holder;
        const pugi::xml_node expected = RealRecord(holder, c.answer);
        testing::CompanyFixture sample(testing::SampleCompany());
        auto answer = testing::ParseAnswer(sample.SendRaw(c.message));
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        const pugi::xml_node added = answer->Response().first_child();
        for (const char* element : c.filled) {
            ASSERT_TRUE(expected.child(element)) << element;
            EXPECT_STREQ(added.child_value(element), expected.child_value(element)) << element;
        }
    }
}

TEST(sandbox_RealTraffic, ASalesReceiptOfNonTaxableLinesIsTaxedAtNothing) {
    REQUIRE_REAL_DATA();
    pugi::xml_document real;
    const pugi::xml_node receipt = RealRecord(real, "qbxmlgem-sales_receipt_add_rs.xml");
    // The sample's customer of the real add, taxed as QuickBooks' customer
    // was: the sales tax item of the answer, at 5 %, and the taxable code.
    testing::CompanyFixture sample(testing::SampleCompany());
    const std::string customer = receipt.child("CustomerRef").child_value("ListID");
    auto found = sample.Send("<CustomerQueryRq><ListID>" + customer + "</ListID></CustomerQueryRq>");
    auto taxed = sample.Send(std::string("<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>") +
                             receipt.child("ItemSalesTaxRef").child_value("FullName") +
                             "</Name><TaxRate>5.0</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
                             "<CustomerModRq><CustomerMod><ListID>" + customer + "</ListID><EditSequence>" +
                             found->Response().child("CustomerRet").child_value("EditSequence") +
                             "</EditSequence><SalesTaxCodeRef><FullName>" +
                             receipt.child("CustomerSalesTaxCodeRef").child_value("FullName") +
                             "</FullName></SalesTaxCodeRef><ItemSalesTaxRef><FullName>" +
                             receipt.child("ItemSalesTaxRef").child_value("FullName") +
                             "</FullName></ItemSalesTaxRef></CustomerMod></CustomerModRq>");
    ASSERT_EQ(taxed->Status(0), 0) << taxed->Response(0).attribute("statusMessage").value();
    ASSERT_EQ(taxed->Status(1), 0) << taxed->Response(1).attribute("statusMessage").value();

    auto answer = testing::ParseAnswer(sample.SendRaw(RequestText(RealData() / "requests" / "qbxmlgem-sales_receipt_add_rq.xml")));
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    const pugi::xml_node added = answer->Response().child("SalesReceiptRet");
    for (const char* element : {"Subtotal", "SalesTaxPercentage", "SalesTaxTotal", "TotalAmount"}) {
        EXPECT_STREQ(added.child_value(element), receipt.child_value(element)) << element;
    }
    for (const char* reference : {"ItemSalesTaxRef", "CustomerSalesTaxCodeRef"}) {
        EXPECT_STREQ(added.child(reference).child_value("FullName"), receipt.child(reference).child_value("FullName")) << reference;
    }
}

TEST(sandbox_RealTraffic, TheRequestQuickBooksRefusedIsRefusedAndChangesNothing) {
    REQUIRE_REAL_DATA();
    const std::vector<fs::path> files = FilesIn(RealData() / "requests-refused");
    EXPECT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        SampleCopy company;
        const std::string before = platform::ReadFileBytes(company.path());
        try {
            company.Process(RequestText(file));
            ADD_FAILURE() << "answered";
        } catch (const quadrel::Error& error) {
            EXPECT_EQ(error.Number(), platform::processor_errors::kParseError);
        }
        company.End();
        EXPECT_EQ(platform::ReadFileBytes(company.path()), before);
    }
}

}  // namespace
}  // namespace qbsandbox
