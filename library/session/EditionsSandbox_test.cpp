// The editions outside the US end to end, against the sandbox host of their
// companies, whose request checker refuses what the edition's definitions
// lack. The Australian qbXML 6.0 (sandbox/testdata/au-6.xml): every query
// of every list and transaction collection of the company root is
// answered, or refused by the library before anything is sent; the active
// customers are asked for without ActiveStatus and answered; the other
// statuses, a delete and the custom-field definitions are refused with
// nothing sent; customers and vendors are added and modified, and
// invoices, sales receipts and credit memos added and read back, with what
// the edition takes, and a value it has no place for is refused unsent. A
// British host speaking qbXML 13.0, whose version names no edition
// (sandbox/testdata/uk-13.xml): a customer's change is taken, and an
// invoice line's tax code travels as the line's sales tax code.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/TxnCollection.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/items/Items.h"
#include "library/names/Customers.h"
#include "library/names/Vendors.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/records/ItemLine.h"
#include "library/sales/CreditMemos.h"
#include "library/sales/Invoices.h"
#include "library/sales/SalesReceipts.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// The company root's collections of the plain role, by getter.
constexpr std::string_view kPlainCollections[] = {
#define QUADREL_COMPANY_COLLECTION(Getter, Class, Made, Master, ListsKey, Global, Guard, Role) \
    CollectionRole::Role == CollectionRole::Plain ? std::string_view(#Getter) : std::string_view(),
#include "library/session/CompanyCollections.def"
};

constexpr std::int32_t kItemTypes[] = {
#define QUADREL_ITEM_KIND(type, cls, object_type, prefix, ret, del) type,
#include "library/items/ItemKinds.def"
};

// A connection to a copy of one company of sandbox/testdata.
class EditionCompanyTest : public testing::SessionTest {
protected:
    explicit EditionCompanyTest(std::string file) : file_(std::move(file)) {}
    void SetUp() override {
        SessionTest::SetUp();
        qbsandbox::RegisterSandboxProcessors();
        const auto copy = folder_.Path() / file_;
        std::filesystem::copy_file(std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / file_, copy);
        ASSERT_EQ(connection_.Connect("quadrel-test", "Quadrel tests", 0, copy.string()), 0);
        company_ = connection_.Company();
        // From here every request is noted on its way to the host.
        host_ = Session().RequestProcessor;
        recorder_->SetResponder([host = host_, ticket = Session().SessionTicket](const std::string& request) {
            return host->ProcessRequest(ticket, request);
        });
        Session().RequestProcessor = recorder_;
    }
    void TearDown() override {
        if (host_) Session().RequestProcessor = host_;
        connection_.CloseConnection();
        SessionTest::TearDown();
    }

    // Runs `query` with the requests noted afresh: either the host answers
    // it without a refusal in `errors`, or the library refuses it for the
    // edition (0x800403ED) before anything is sent. False when refused.
    bool Answered(const std::string& what, const std::function<void()>& query,
                  const std::shared_ptr<yxErrors>& errors) {
        recorder_->ClearCalls();
        try {
            query();
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu) << what << ": " << e.Description();
            EXPECT_NE(e.Description().find("AU6.0"), std::string::npos) << what << ": " << e.Description();
            EXPECT_TRUE(recorder_->Requests().empty()) << what << " sent " << recorder_->Requests().front();
            return false;
        }
        EXPECT_EQ(errors->Count(), 0) << what << ": " << errors->Item(1)->Description();
        return true;
    }
    // The last request sent.
    std::string LastRequest() const {
        return recorder_->Requests().empty() ? std::string() : recorder_->Requests().back();
    }

    std::string file_;
    platform::TemporaryFolder folder_;
    QBConnection connection_;
    std::shared_ptr<Company> company_;
    std::shared_ptr<platform::RequestProcessor> host_;
    std::shared_ptr<platform::testing::RecordingProcessor> recorder_ =
        std::make_shared<platform::testing::RecordingProcessor>();
};

class AustralianEditionTest : public EditionCompanyTest {
protected:
    AustralianEditionTest() : EditionCompanyTest("au-6.xml") {}
    void SetUp() override {
        EditionCompanyTest::SetUp();
        ASSERT_EQ(Session().VersionText, "AU6.0");
    }
};

class BritishEditionTest : public EditionCompanyTest {
protected:
    BritishEditionTest() : EditionCompanyTest("uk-13.xml") {}
    void SetUp() override {
        EditionCompanyTest::SetUp();
        ASSERT_EQ(Session().VersionText, "13.0");
        ASSERT_TRUE(Session().IsUK);
    }
};

// The first error of an object, or "" when none.
template <class Object>
std::string FirstError(const Object& object) {
    return object->Errors()->Count() ? object->Errors()->Item(1)->Description() : std::string();
}

TEST_F(AustralianEditionTest, EveryQueryIsAnsweredOrRefusedUnsent) {
    long answered = 0;
    long refused = 0;
    const auto count = [&](bool was_answered) { ++(was_answered ? answered : refused); };
    for (const std::string_view getter : kPlainCollections) {
        if (getter.empty()) continue;
        const std::shared_ptr<yxCollection> collection = company_->CollectionInterfaceNamed(getter);
        const std::string name(getter);
        if (const auto list = std::dynamic_pointer_cast<ListCollectionBase>(collection)) {
            const auto errors = list->Errors();
            count(Answered(name + ".GetActive", [&] { list->GetActive(); }, errors));
            count(Answered(name + ".GetAll", [&] { list->GetAll(); }, errors));
            count(Answered(name + ".GetByNameRange", [&] { list->GetByNameRange("A", "ZZZZ"); }, errors));
            count(Answered(name + ".GetByDateSpan", [&] { list->GetByDateSpan({}, {}); }, errors));
        } else if (const auto txns = std::dynamic_pointer_cast<TxnCollectionBase>(collection)) {
            const auto errors = txns->Errors();
            count(Answered(name + ".GetAll without lines", [&] { txns->GetAll(false); }, errors));
            count(Answered(name + ".GetAll with lines", [&] { txns->GetAll(true); }, errors));
            count(Answered(name + ".GetByDateSpan", [&] { txns->GetByDateSpan({}, {}, true, false); }, errors));
        }
    }
    const auto items = company_->Items();
    for (const std::int32_t type : kItemTypes) {
        count(Answered("Items.GetActive of kind " + std::to_string(type), [&] { items->GetActive(type); },
                       items->Errors()));
    }
    // The edition keeps a few lists and kinds of transactions, and asks
    // for none of them in ways it lacks.
    EXPECT_GT(answered, 20);
    EXPECT_GT(refused, 50);
}

TEST_F(AustralianEditionTest, TheActiveCustomersComeWithoutActiveStatus) {
    const auto customers = company_->Customers();
    ASSERT_EQ(customers->GetActive(), 1);
    EXPECT_EQ(customers->Item(1)->FullName(), "Banksia Cafe");
    EXPECT_EQ(customers->Errors()->Count(), 0);
    EXPECT_NE(LastRequest().find("<CustomerQueryRq></CustomerQueryRq>"), std::string::npos)
        << LastRequest();
    ASSERT_EQ(company_->Items()->GetActive(0), 1);
    EXPECT_EQ(company_->Items()->Item(1)->Name(), "Catering");
    ASSERT_EQ(company_->Vendors()->GetByNameRange("A", "ZZZZ"), 1);
    EXPECT_EQ(company_->Vendors()->Item(1)->FullName(), "Waratah Wholesale");
}

TEST_F(AustralianEditionTest, InactiveEntriesADeleteAndTheCustomFieldsAreRefusedUnsent) {
    const auto customers = company_->Customers();
    ASSERT_EQ(customers->GetActive(), 1);
    const struct {
        const char* what;
        std::function<void()> run;
        const char* says;
    } cases[] = {
        {"all customers", [&] { customers->GetAll(); }, "takes no ActiveStatus"},
        {"a balance filter", [&] { customers->GetActive(0, 1, Amount::FromWhole(5)); }, "takes no TotalBalanceFilter"},
        {"custom fields", [&] { customers->SetIncludeDataExtensions(true); }, "takes no OwnerID"},
        {"a delete", [&] { customers->Delete("80000003-1698938100"); }, "has no ListDelRq"},
        {"the definitions", [&] { company_->CustomFields(); }, "has no DataExtDefQueryRq"},
    };
    for (const auto& c : cases) {
        recorder_->ClearCalls();
        try {
            c.run();
            ADD_FAILURE() << c.what << " was not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu) << c.what;
            EXPECT_NE(e.Description().find("Australian edition (qbXML AU6.0)"), std::string::npos) << e.Description();
            EXPECT_NE(e.Description().find(c.says), std::string::npos) << e.Description();
        }
        EXPECT_TRUE(recorder_->Requests().empty()) << c.what << " sent " << LastRequest();
    }
    EXPECT_FALSE(customers->IncludeDataExtensions());
    // The customer is still in QuickBooks and in the collection.
    EXPECT_EQ(customers->GetActive(), 1);
}

// The edition's adds and modifies carry only what its requests take; a
// value it has no place for is refused with nothing sent.
TEST_F(AustralianEditionTest, RecordsAreAddedAndModifiedWithWhatTheEditionTakes) {
    const auto customers = company_->Customers();
    ASSERT_EQ(customers->GetActive(), 1);
    auto added = customers->Add({.Name = "Wattle Bakery", .CompanyName = "Wattle", .BillToLine1 = "2 Bay St"});
    ASSERT_EQ(customers->Commit(), 0) << (added->Errors()->Count() ? added->Errors()->Item(1)->Description() : "");
    added->SetCompanyName("Wattle Pty");
    ASSERT_EQ(customers->Commit(), 0) << (added->Errors()->Count() ? added->Errors()->Item(1)->Description() : "");
    ASSERT_EQ(customers->GetActive(), 2);
    const auto vendors = company_->Vendors();
    ASSERT_EQ(vendors->GetByNameRange("A", "ZZZZ"), 1);
    auto vendor = vendors->Add({.Name = "Gum Tree Supplies"});
    ASSERT_EQ(vendors->Commit(), 0) << (vendor->Errors()->Count() ? vendor->Errors()->Item(1)->Description() : "");

    auto contact = customers->Add({.Name = "Banksia Two", .Contact = "Ann"});
    recorder_->ClearCalls();
    try {
        customers->Commit();
        ADD_FAILURE() << "a contact was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
        EXPECT_NE(e.Description().find("takes no Contact"), std::string::npos) << e.Description();
    }
    EXPECT_TRUE(recorder_->Requests().empty()) << LastRequest();
}

// Each sales form the edition keeps is added with a line and a memo and
// read back: a flag no caller set that the edition's requests lack
// (IsTaxIncluded) is not written.
TEST_F(AustralianEditionTest, SalesFormsAreAddedAndReadBack) {
    const auto check = [&](const char* what, auto collection, auto form) {
        form->SetMemo(std::string(what) + " memo");
        form->ItemLines()->Add("Catering", 2, std::string(what) + " line");
        recorder_->ClearCalls();
        ASSERT_EQ(collection->Commit(), 0) << what << ": " << FirstError(form) << "\n" << LastRequest();
        EXPECT_EQ(LastRequest().find("IsTaxIncluded"), std::string::npos) << LastRequest();
        const std::string id = form->TxnId();
        ASSERT_FALSE(id.empty()) << what;
        collection->Clear();
        const auto back = collection->GetByTxnID(id);
        ASSERT_NE(back, nullptr) << what;
        EXPECT_EQ(back->Memo(), std::string(what) + " memo");
        EXPECT_EQ(back->Customer(), "Banksia Cafe");
        ASSERT_EQ(back->ItemLines()->Count(), 1) << what;
        EXPECT_EQ(back->ItemLines()->Item(1)->Description(), std::string(what) + " line");
    };
    const auto invoices = company_->Invoices();
    check("invoice", invoices, invoices->Add({.Customer = "Banksia Cafe"}));
    const auto receipts = company_->SalesReceipts();
    check("sales receipt", receipts, receipts->Add({.Customer = "Banksia Cafe"}));
    const auto memos = company_->CreditMemos();
    check("credit memo", memos, memos->Add({.Customer = "Banksia Cafe"}));
}

// A customer's phone change is one the British edition takes whole: its
// modify carries nothing that edition lacks (ItemSalesTaxRef).
TEST_F(BritishEditionTest, ACustomersPhoneChangeIsStored) {
    const auto customers = company_->Customers();
    ASSERT_EQ(customers->GetActive(), 1);
    const auto customer = std::dynamic_pointer_cast<Customer>(customers->Item(1));
    ASSERT_NE(customer, nullptr);
    customer->SetPhone("01904 555 099");
    recorder_->ClearCalls();
    ASSERT_EQ(customers->Commit(), 0) << FirstError(customer) << "\n" << LastRequest();
    EXPECT_EQ(LastRequest().find("ItemSalesTaxRef"), std::string::npos) << LastRequest();
    customers->Clear();
    ASSERT_EQ(customers->GetActive(), 1);
    const auto back = std::dynamic_pointer_cast<Customer>(customers->Item(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Phone(), "01904 555 099");
}

// The line's tax code is the British edition's own (no US-only refusal),
// sent as the line's SalesTaxCodeRef, the only tax code a line of qbXML
// 13.0 has, and read back.
TEST_F(BritishEditionTest, AnInvoiceLineTakesItsTaxCode) {
    const auto invoices = company_->Invoices();
    const auto invoice = invoices->Add({.Customer = "Heather Tearooms", .Memo = "tea for ten"});
    const auto line = invoice->ItemLines()->Add("Catering", 10, "cream tea");
    ASSERT_NO_THROW(line->SetTaxCode("Z"));
    EXPECT_EQ(line->TaxCode(), "Z");
    recorder_->ClearCalls();
    ASSERT_EQ(invoices->Commit(), 0) << FirstError(invoice) << "\n" << LastRequest();
    const std::string& add = LastRequest();
    EXPECT_NE(add.find("<SalesTaxCodeRef><FullName>Z</FullName></SalesTaxCodeRef>"), std::string::npos) << add;
    EXPECT_EQ(add.find("<TaxCodeRef>"), std::string::npos) << add;
    invoices->Clear();
    const auto back = invoices->GetByTxnID(invoice->TxnId());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->ItemLines()->Count(), 1);
    EXPECT_EQ(back->ItemLines()->Item(1)->TaxCode(), "Z");
    EXPECT_EQ(back->ItemLines()->Item(1)->SalesTaxCode(), "Z");
}

}  // namespace
}  // namespace quadrel
