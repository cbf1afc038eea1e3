// The company root: the collection table, the company record and the
// company-wide requests.
#include "library/session/Company.h"
#include "library/session/SessionAccess.h"

#include <gtest/gtest.h>

#include "library/framework/Catalogue.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"
#include "library/session/testing/SessionTestSupport.h"

namespace quadrel {
namespace {

using testing::QbxmlResponse;
using testing::StatusResponse;

// A list collection that only counts and answers what it is told.
class FakeList final : public yxList {
public:
    // Each row of kFakeTable makes this same class and so reports the same type. The tests tell
    // the rows apart by getter and Lists key, not by this value.
    std::int32_t ListType() const override { return 9; }
    std::shared_ptr<yxListObject> Item(long) override { return nullptr; }
    std::shared_ptr<yxListObject> Item(std::string_view) override { return nullptr; }
    std::shared_ptr<yxErrors> Errors() override { return errors_; }
    bool ItemExists(long) const override { return false; }
    bool ItemExists(std::string_view) const override { return false; }
    long Count() const override { return 0; }
    void Remove(long) override {}
    void Remove(std::string_view) override {}
    void Clear() override {}
    std::int32_t Commit() override { return 0; }
    // Counts the call before answering, so a test can tell a collection that was skipped (0) from
    // one that was asked and passed.
    bool Validate() override {
        ++validated;
        return valid;
    }
    long GetActive(long, std::string_view) override { return 0; }
    long GetAll(long, std::string_view) override { return 0; }
    std::shared_ptr<yxListObject> GetByFullName(std::string_view) override { return nullptr; }
    std::shared_ptr<yxListObject> GetByListID(std::string_view) override { return nullptr; }
    // Starts out false and changes only through SetMasterCollection, so a true answer shows that
    // the company root passed on the row's master flag.
    bool IsMasterCollection() const override { return master_; }

    bool valid = true;
    int validated = 0;

protected:
    void SetMasterCollection(bool master) override { master_ = master; }
    std::int32_t AddObject(std::shared_ptr<yxListObject>) override { return 0; }
    bool AddRequests(xmlBldr&, bool) override { return false; }
    bool AddRequest(std::shared_ptr<yxListObject>, xmlBldr&, bool, std::int16_t) override { return false; }

private:
    bool master_ = false;
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
};

using detail::CollectionRow;
// Five rows over one class, differing in what the company root must act on: three filed, one
// owned, one made on first read; "Methods" and "Owned" are masters, and only "TaxCodes" has an
// edition guard. In "Methods" the getter and the key "ShipMethod" differ on purpose, so that a
// lookup by the wrong one of the two shows up. The row order matters too, because the tests read
// the keys by position.
const CompanyCollectionRow kFakeTable[] = {
    CollectionRow<FakeList>("Methods", CollectionMade::Filed, true, "ShipMethod", true, CollectionGuard::AnyEdition,
                            CollectionRole::Plain),
    CollectionRow<FakeList>("Templates", CollectionMade::Filed, false, "Template", true,
                            CollectionGuard::AnyEdition, CollectionRole::Plain),
    CollectionRow<FakeList>("TaxCodes", CollectionMade::Filed, false, "TaxCodes", true, CollectionGuard::NonUSOnly,
                            CollectionRole::Plain),
    CollectionRow<FakeList>("Owned", CollectionMade::Owned, true, "", true, CollectionGuard::AnyEdition,
                            CollectionRole::Plain),
    CollectionRow<FakeList>("Lazy", CollectionMade::OnFirstRead, false, "", true, CollectionGuard::AnyEdition,
                            CollectionRole::Plain),
};

class CompanyTest : public testing::SessionTest {
protected:
    // The cast from void is unchecked. It holds only for a company built over kFakeTable, where
    // each row makes a FakeList; over the library table it would be undefined behaviour. The read
    // goes through CollectionNamed, so the row's guard runs here as well.
    std::shared_ptr<FakeList> Fake(Company& c, std::string_view getter) {
        return std::static_pointer_cast<FakeList>(c.CollectionNamed(getter));
    }
};

TEST_F(CompanyTest, TheTableDecidesFilingMasterFlagsAndWhenCollectionsAreMade) {
    Company c(kFakeTable);
    // Three of the five rows are Filed. "TaxCodes" counts among them although this session may not
    // read it: filing happens in the constructor, the guard only runs on a read by getter.
    ASSERT_EQ(c.Lists()->Count(), 3);
    EXPECT_EQ(c.Lists()->KeyAt(1), "ShipMethod");
    // Positions start at 1 and follow the table, so the third filed row is the third key.
    EXPECT_EQ(c.Lists()->KeyAt(3), "TaxCodes");
    // The key is matched without regard to case, and both routes must lead to the same instance,
    // or objects added through one would be missing from the other.
    EXPECT_EQ(c.Lists()->Item("shipmethod"), c.ListCollectionNamed("Methods"));
    // An unknown key throws here, while an unknown getter name below gives null; callers have to
    // handle the two differently.
    EXPECT_THROW(c.Lists()->Item("Bill"), Error);
    EXPECT_TRUE(Fake(c, "Methods")->IsMasterCollection());
    EXPECT_FALSE(Fake(c, "Templates")->IsMasterCollection());
    // Being a master does not depend on being filed: this row has no Lists key and still gets the
    // flag.
    EXPECT_TRUE(Fake(c, "Owned")->IsMasterCollection());
    const auto lazy = c.CollectionNamed("Lazy");
    ASSERT_NE(lazy, nullptr);
    // The first read keeps what it made. A second instance would lose whatever a caller had put in
    // the first.
    EXPECT_EQ(c.CollectionNamed("Lazy"), lazy);
    EXPECT_EQ(c.CollectionNamed("Nothing"), nullptr);

    Company other(kFakeTable);
    // Collections belong to one company root; two roots over the same table share the rows but no
    // instances.
    EXPECT_NE(other.CollectionNamed("Methods"), c.CollectionNamed("Methods"));
}

TEST_F(CompanyTest, TheEditionGuardRunsOnEveryRead) {
    Company c(kFakeTable);
    try {
        c.CollectionNamed("TaxCodes");
        FAIL() << "tax codes are for non-US editions";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040408u);
        EXPECT_EQ(e.Source(), "quadrel");
    }
    // The same company object now hands the collection out, so the edition is looked up at the
    // read and not remembered from construction.
    Session().IsNonUS = true;
    EXPECT_NE(c.CollectionNamed("TaxCodes"), nullptr);
}

TEST_F(CompanyTest, ValidateAllRecordsEachFailingMasterListUnderItsKey) {
    Company c(kFakeTable);
    Fake(c, "Methods")->valid = false;
    // Made invalid as well, to show that a list that is no master cannot fail the run: only one
    // error is expected below.
    Fake(c, "Templates")->valid = false;
    EXPECT_FALSE(c.ValidateAll());
    ASSERT_EQ(c.Errors()->Count(), 1);
    EXPECT_EQ(c.Errors()->Item(1)->Number(), 0x800403F3u);
    // The error carries the Lists key, not the getter name "Methods".
    EXPECT_EQ(c.Errors()->Item(1)->Field(), "ShipMethod");
    EXPECT_EQ(c.Errors()->Item(1)->Description(),
              "Indicated object failed validation.  Check object's errors for details.");
    EXPECT_EQ(Fake(c, "Templates")->validated, 0);  // read-only lists hold nothing to commit
    Fake(c, "Methods")->valid = true;
    EXPECT_TRUE(c.ValidateAll());
    // Each run starts with an empty error list; otherwise the failure of the first run would still
    // be counted after a run that passed.
    EXPECT_EQ(c.Errors()->Count(), 0);
}

TEST_F(CompanyTest, TheLibraryTableFilesEveryFiledRowUnderItsKey) {
    Company c;
    long filed = 0;
    for (const CompanyCollectionRow& row : CompanyCollectionTable()) {
        // Reading a guarded row would throw in this session. Such rows are left out here and added
        // to the expected count further down.
        if (row.guard == CollectionGuard::NonUSOnly) continue;
        // The custom-field lists load from QuickBooks on their first read.
        if (row.role != CollectionRole::Plain) continue;
        const auto collection = c.CollectionNamed(row.getter);
        ASSERT_NE(collection, nullptr) << row.getter;
        if (row.made == CollectionMade::Filed) {
            ++filed;
            EXPECT_EQ(c.Lists()->Item(row.lists_key), c.ListCollectionNamed(row.getter)) << row.getter;
        }
        // Null for a class that does not implement the collection interface; such a row has no
        // master flag to compare.
        if (const auto as_collection = row.as_collection(collection)) {
            EXPECT_EQ(as_collection->IsMasterCollection(), row.master) << row.getter;
        }
    }
    long non_us = 0;
    for (const CompanyCollectionRow& row : CompanyCollectionTable()) {
        // The condition adds 0 or 1. It ignores the role, so a filed row for any edition with a
        // custom-field role would be in neither count, and the comparison below would fail.
        non_us += row.made == CollectionMade::Filed && row.guard == CollectionGuard::NonUSOnly;
    }
    EXPECT_EQ(c.Lists()->Count(), filed + non_us);
}

TEST_F(CompanyTest, TheCompanyRecordFillsTheFields) {
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml(
        "<CompanyQueryRs><CompanyRet><IsSampleCompany>true</IsSampleCompany><CompanyName>Hollin &amp; Rowe"
        "</CompanyName><LegalCompanyName>Hollin and Rowe Ltd</LegalCompanyName><Phone>503</Phone><Fax>504</Fax>"
        "<Email>a@b</Email><CompanyEmailForCustomer>c@d</CompanyEmailForCustomer><CompanyWebSite>w</CompanyWebSite>"
        "<TaxForm>Form1120</TaxForm><CompanyType>Retail</CompanyType><EIN>12-3</EIN>"
        "<FirstMonthFiscalYear>October</FirstMonthFiscalYear><FirstMonthIncomeTaxYear>December"
        "</FirstMonthIncomeTaxYear><Address><Addr1>14 Quay Street</Addr1><City>Portland</City></Address>"
        "<CompanyAddressForCustomer><Addr1>PO Box 9</Addr1></CompanyAddressForCustomer>"
        "<SomethingNewer>x</SomethingNewer></CompanyRet></CompanyQueryRs>"));
    Company c(kFakeTable);
    EXPECT_EQ(c.FirstMonthFiscalYear(), "0");
    // The loader is private to Company; SessionAccess is its friend and passes the call on. The
    // element SomethingNewer in the record is unknown to the loader and must not make it fail.
    EXPECT_EQ(SessionAccess::LoadFromQueryRs(c, d.RootElement()), 0);
    EXPECT_TRUE(c.IsSampleCompany());
    EXPECT_EQ(c.Name(), "Hollin & Rowe");
    EXPECT_EQ(c.LegalName(), "Hollin and Rowe Ltd");
    EXPECT_EQ(c.EmailForCustomers(), "c@d");
    EXPECT_EQ(c.WebSite(), "w");
    EXPECT_EQ(c.qbEnumTaxForm(), "Form1120");
    EXPECT_EQ(c.EIN(), "12-3");
    // The record names the month, the getter gives its number as text: October becomes 10,
    // December 12.
    EXPECT_EQ(c.FirstMonthFiscalYear(), "10");
    EXPECT_EQ(c.FirstMonthIncomeTaxYear(), "12");
    EXPECT_EQ(c.ObjectType(), 56);
    EXPECT_EQ(c.Address()->Line1(), "14 Quay Street");
    EXPECT_EQ(c.Address()->City(), "Portland");
    EXPECT_EQ(c.AddressForCustomers()->Line1(), "PO Box 9");
    EXPECT_EQ(c.LegalAddress()->ObjectState(), ywObjectStateNew);  // no LegalAddress element
    EXPECT_TRUE(c.LegalAddress()->IsEmpty());
    // No request changes the company record: a change of its addresses is
    // refused, not kept where no commit sends it.
    for (const auto& address : {c.Address(), c.AddressForCustomers(), c.LegalAddress()}) {
        try {
            address->SetLine1("1 Elsewhere");
            // ADD_FAILURE notes the failure and goes on, so the remaining addresses are still
            // tried; FAIL would leave the test at the first one.
            ADD_FAILURE() << "the change was taken";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EAu);
        }
    }
    EXPECT_EQ(c.Address()->Line1(), "14 Quay Street");
}

class CompanyRequestTest : public CompanyTest {
protected:
    // The member `c` is built before SetUp runs, thus before the session has a request processor.
    // That works because constructing a company sends nothing. The version is set both as text and
    // as a number, and the two must agree.
    void SetUp() override {
        CompanyTest::SetUp();
        Session().RequestProcessor = processor;
        Session().SessionTicket = "ticket";
        Session().VersionText = "6.0";
        Session().SessionVersion = Amount::FromWhole(6);
    }
    // Needs at least one recorded request; back() on an empty sequence is undefined.
    const std::string& LastRequest() const { return processor->Requests().back(); }
    std::shared_ptr<platform::testing::RecordingProcessor> processor =
        std::make_shared<platform::testing::RecordingProcessor>();
    Company c{kFakeTable};
};

TEST_F(CompanyRequestTest, SetClearedStatusWritesTheStatusTextAndReportsARefusal) {
    processor->QueueResponse(QbxmlResponse(StatusResponse("ClearedStatusModRs", 0, "Status OK")));
    // Status 3 goes out as the text Pending, and the empty line id leaves the TxnLineID element
    // out altogether, as the expected request shows.
    EXPECT_EQ(c.SetClearedStatus(3, "T-1", ""), 0);
    EXPECT_NE(LastRequest().find("<ClearedStatusModRq requestID = \"1\"><ClearedStatusMod><TxnID>T-1</TxnID>"
                                 "<ClearedStatus>Pending</ClearedStatus></ClearedStatusMod></ClearedStatusModRq>"),
              std::string::npos);

    processor->QueueResponse(QbxmlResponse(StatusResponse("ClearedStatusModRs", 3120, "Invalid TxnID")));
    try {
        c.SetClearedStatus(1, "T-9", "L-1");
        FAIL() << "a refusal must not read as success";
    } catch (const Error& e) {
        // The error number is the response's own status, not one of the library's 0x8004 codes.
        EXPECT_EQ(e.Number(), 3120u);
        EXPECT_EQ(e.Source(), "Company:SetClearedStatus");
    }
    EXPECT_NE(LastRequest().find("<TxnLineID>L-1</TxnLineID>"), std::string::npos);

    const std::size_t sent = processor->Requests().size();
    try {
        // 9 lies outside 1 to 3 and is refused before a request is built, which the unchanged
        // request count confirms.
        c.SetClearedStatus(9, "T-1", "");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EFu);
    }
    EXPECT_EQ(processor->Requests().size(), sent);
}

TEST_F(CompanyRequestTest, ActivityTimesAreReadByName) {
    // Queued twice below because each of the two getters sends its own query. With only the
    // restore time present, the condense time must come back as no date instead of picking up the
    // other element's value.
    const std::string only_restore = QbxmlResponse(StatusResponse(
        "CompanyActivityQueryRs", 0, "Status OK",
        "<CompanyActivityRet><LastRestoreTime>2011-03-04T10:11:12</LastRestoreTime></CompanyActivityRet>"));
    processor->QueueResponse(only_restore);
    EXPECT_TRUE(c.LastCondenseTime().IsNone());
    processor->QueueResponse(only_restore);
    EXPECT_EQ(c.LastRestoreTime(), OleDate::FromParts(2011, 3, 4, 10, 11, 12));
    EXPECT_NE(LastRequest().find("<CompanyActivityQueryRq></CompanyActivityQueryRq>"), std::string::npos);
}

TEST_F(CompanyRequestTest, RefreshRaisesAnErrorStatusAndRereadsOtherwise) {
    processor->QueueResponse(QbxmlResponse(StatusResponse("CompanyQueryRs", 500, "Busy")));
    try {
        c.Refresh();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 500u);
        EXPECT_EQ(e.Source(), "Company:Refresh");
        EXPECT_EQ(e.Description(), "Busy");
    }
    platform::XmlDocument first;
    // Phone and Addr2 are in this record but not in the next one, so any value that survives the
    // refresh can only come from here.
    ASSERT_TRUE(first.LoadXml("<R><CompanyRet><CompanyName>Old</CompanyName><Phone>503</Phone><Address><Addr1>"
                              "14 Quay Street</Addr1><Addr2>Unit 2</Addr2></Address></CompanyRet></R>"));
    SessionAccess::LoadFromQueryRs(c, first.RootElement());
    Session().DataExtOwnerID = "{owner}";
    processor->QueueResponse(QbxmlResponse(StatusResponse(
        "CompanyQueryRs", 0, "Status OK",
        "<CompanyRet><CompanyName>New</CompanyName><Address><Addr1>14 Quay Street</Addr1></Address></CompanyRet>")));
    c.Refresh();
    EXPECT_EQ(c.Name(), "New");
    EXPECT_NE(LastRequest().find("<CompanyQueryRq><OwnerID>{owner}</OwnerID></CompanyQueryRq>"), std::string::npos);
    // The record read again leaves nothing of the first it lacks.
    EXPECT_EQ(c.Phone(), "");
    EXPECT_EQ(c.Address()->Line1(), "14 Quay Street");
    EXPECT_EQ(c.Address()->Line2(), "");
}

TEST_F(CompanyRequestTest, DefaultAccountsAreFoundOnceAndAskedForWhileMissing) {
    // Status 1 means that nothing matched. It is no error to raise: the answer is an empty name,
    // which is not kept, so the next call asks again.
    processor->QueueResponse(QbxmlResponse(StatusResponse("AccountQueryRs", 1, "No match")));
    EXPECT_EQ(c.DefaultBankAccount(), "");
    processor->QueueResponse(QbxmlResponse(StatusResponse(
        "AccountQueryRs", 0, "Status OK", "<AccountRet><ListID>1</ListID><Name>Checking</Name><FullName>Checking</FullName>"
        "<AccountType>Bank</AccountType></AccountRet>")));
    EXPECT_EQ(c.DefaultBankAccount(), "Checking");
    EXPECT_NE(LastRequest().find("<AccountType>Bank</AccountType>"), std::string::npos);
    // No response is queued for this third call; the name comes from the cached one, and the count
    // stays at two requests.
    EXPECT_EQ(c.DefaultBankAccount(), "Checking");
    EXPECT_EQ(processor->Requests().size(), 2u);
}

TEST_F(CompanyRequestTest, TheCompanyAsAVendorRecord) {
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml("<R><CompanyRet><CompanyName>Hollin</CompanyName><Phone>1</Phone>"
                          "<CompanyAddressForCustomer><Addr1>PO Box 9</Addr1></CompanyAddressForCustomer>"
                          "</CompanyRet></R>"));
    SessionAccess::LoadFromQueryRs(c, d.RootElement());
    xmlBldr b;
    c.XMLVendorQueryRs(b, 7);
    const std::string& text = b.GetXML();
    // CompanyName supplies both Name and CompanyName, and the vendor address is the one the
    // customers see, not the company's own.
    EXPECT_TRUE(text.starts_with("<VendorQueryRs requestID = \"7\"><VendorRet><Name>Hollin</Name>"
                                 "<CompanyName>Hollin</CompanyName><VendorAddress><Addr1>PO Box 9</Addr1>"))
        << text;
    EXPECT_NE(text.find("<Addr5></Addr5>"), std::string::npos);  // the fifth line is asked for (qbXML 6.0)
    // Fax and Email, which the record lacks, are written as empty elements and not left out.
    EXPECT_TRUE(text.ends_with("</VendorAddress><Phone>1</Phone><Fax></Fax><Email></Email></VendorRet>"
                               "</VendorQueryRs>"))
        << text;
}

TEST_F(CompanyRequestTest, WithoutCustomFieldClassesThereIsNothingToSave) {
    // No row of kFakeTable has a custom-field role, so there are no values to store: the result is
    // 0 errors, and no request goes out.
    EXPECT_EQ(c.SaveApplicationFields(), 0);
    EXPECT_EQ(c.Commit(), 0);
    EXPECT_FALSE(SessionAccess::HasApplicationFieldsFor(c, 14));
    EXPECT_TRUE(processor->Requests().empty());
}

}  // namespace
}  // namespace quadrel
