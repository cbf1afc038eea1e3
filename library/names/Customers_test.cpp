// The customer list against a scripted QuickBooks: what its queries, field
// list and iterator send, Add and the commit that files the new customer
// under its name, the setter guards by version, and the request bodies.
#include "library/names/Customers.h"

#include <gtest/gtest.h>

#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;

// The name fills both Name and FullName, so the record reads as a top-level customer. EditSequence
// is 7 throughout, which the modify body test expects back. Nothing is escaped, so id and name
// must not hold markup characters.
std::string CustomerRet(std::string_view id, std::string_view name, std::string_view more = {}) {
    return "<CustomerRet><ListID>" + std::string(id) + "</ListID><EditSequence>7</EditSequence><Name>" +
           std::string(name) + "</Name><FullName>" + std::string(name) + "</FullName><IsActive>true</IsActive>" +
           std::string(more) + "</CustomerRet>";
}

// The children a body writer puts into an opened aggregate.
template <class Write>
std::string Body(Write write) {
    xmlBldr b;
    write(b);
    return b.GetXML();
}

class CustomersTest : public ::testing::Test {
protected:
    CustomersTest() { testing::MakeMaster(*customers); }

    // One customer loaded through `host` (the fixture's QuickBooks unless a
    // test answers from one of another version).
    std::shared_ptr<Customer> LoadOne(std::string_view more = {}, ScriptedQuickBooks* host = nullptr) {
        (host ? *host : qb)
            .Answer(Response(Rs("CustomerQueryRs", CustomerRet("80-1", "Acme", more), 0, "Status OK", "")));
        // The answer has to be queued before GetAll asks for it. Member positions count from 1. A
        // second LoadOne yields a Clean customer even when the first one was left Dirty, which the
        // setter test uses.
        customers->GetAll();
        return customers->Member(1);
    }

    // When a test builds its own ScriptedQuickBooks after this one, the requests go there instead,
    // as the checks on v4.LastBody() and v5.LastBody() show. qb is declared before customers, so
    // it is destroyed after it.
    ScriptedQuickBooks qb;
    std::shared_ptr<Customers> customers = std::make_shared<Customers>();
};

TEST_F(CustomersTest, StatusQueriesWriteMaxReturnedTheBalanceFilterAndTheFieldList) {
    struct Case {
        const char* name;
        std::function<void(Customers&)> query;
        const char* body;
    };
    // The arguments after the limit are an operator code and an amount. Code 4 is written as
    // GreaterThan and 1 as LessThan, while 0 drops the filter even with an amount of 100. A limit
    // of 0 leaves out MaxReturned, and the empty end of the date span writes no element.
    const Case cases[] = {
        {"GetAll(5)", [](Customers& c) { c.GetAll(5); },
         "<CustomerQueryRq><MaxReturned>5</MaxReturned><ActiveStatus>All</ActiveStatus></CustomerQueryRq>"},
        {"GetActive over 100", [](Customers& c) { c.GetActive(0, 4, Amount::FromWhole(100)); },
         "<CustomerQueryRq><ActiveStatus>ActiveOnly</ActiveStatus><TotalBalanceFilter><Operator>GreaterThan"
         "</Operator><Amount>100.00</Amount></TotalBalanceFilter></CustomerQueryRq>"},
        {"no operator, no filter", [](Customers& c) { c.GetAll(0, 0, Amount::FromWhole(100)); },
         "<CustomerQueryRq><ActiveStatus>All</ActiveStatus></CustomerQueryRq>"},
        {"a span and a balance",
         [](Customers& c) { c.GetByDateSpan(OleDate::FromParts(2024, 1, 2), {}, 0, 1, Amount::FromWhole(5)); },
         "<CustomerQueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>2024-01-02T00:00:00</FromModifiedDate>"
         "<TotalBalanceFilter><Operator>LessThan</Operator><Amount>5.00</Amount></TotalBalanceFilter>"
         "</CustomerQueryRq>"},
    };
    for (const Case& c : cases) {
        // Status 1 is the answer for no matching record. The error check below shows that it
        // counts as an empty result, not as a failure.
        qb.Answer(Response(Rs("CustomerQueryRs", "", 1, "no match", "")));
        c.query(*customers);
        EXPECT_EQ(qb.LastBody(), c.body) << c.name;
        EXPECT_EQ(customers->Errors()->Count(), 0) << c.name;
    }
    EXPECT_THROW(customers->GetAll(0, 6, Amount{}), Error);
}

TEST_F(CustomersTest, TheFieldListNamesFullNameParentRefAndEachCodesElement) {
    ScriptedQuickBooks v4(4.0);
    // Two codes become four elements: FullName and ParentRef are sent though they were not asked
    // for, and the custom field's code is sent as DataExtRet.
    customers->SetFields({ywFldCustPhone, ywFldCustom1});
    v4.Answer(Response(Rs("CustomerQueryRs", "", 1, "no match", "")));
    customers->GetAll();
    EXPECT_EQ(v4.LastBody(),
              "<CustomerQueryRq><ActiveStatus>All</ActiveStatus><IncludeRetElement>FullName</IncludeRetElement>"
              "<IncludeRetElement>ParentRef</IncludeRetElement><IncludeRetElement>Phone</IncludeRetElement>"
              "<IncludeRetElement>DataExtRet</IncludeRetElement></CustomerQueryRq>");
    v4.Answer(Response(Rs("CustomerQueryRs", "", 1, "no match", "")));
    customers->GetByNameRange("A", "B");
    EXPECT_EQ(v4.LastBody().find("IncludeRetElement"), std::string::npos);

    ScriptedQuickBooks v3(3.0);
    Customers older;
    EXPECT_THROW(older.SetFields({ywFldName}), Error);
}

TEST_F(CustomersTest, TheIteratorCountsThenPagesWithTheIdQuickBooksGave) {
    ScriptedQuickBooks v5(5.0);
    // retCount and iteratorRemainingCount differ, so a result of 250 proves that the count comes
    // from retCount; 249 would mean the wrong attribute was read.
    v5.Answer(Response("<CustomerQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\" "
                       "retCount=\"250\" iteratorRemainingCount=\"249\" iteratorID=\"{count}\"></CustomerQueryRs>"));
    EXPECT_EQ(customers->GetCount(), 250);
    // 2147483647 is the largest signed 32-bit number, so no page size cuts the count off.
    EXPECT_EQ(v5.LastBody(), "<CustomerQueryRq metaData=\"MetaDataOnly\" iterator=\"Start\" >"
                             "<MaxReturned>2147483647</MaxReturned></CustomerQueryRq>");

    // The iterator ID holds an ampersand. Read from the attribute it is {page&1}, and the continue
    // request below must escape it again, or the request would not be well-formed XML.
    v5.Answer(Response("<CustomerQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\" "
                       "retCount=\"1\" iteratorRemainingCount=\"1\" iteratorID=\"{page&amp;1}\">" +
                       CustomerRet("1-1", "Able") + "</CustomerQueryRs>"));
    EXPECT_EQ(customers->GetFirst(100), 1);
    EXPECT_EQ(v5.LastBody(), "<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Start\" >"
                             "<MaxReturned>100</MaxReturned></CustomerQueryRq>");
    v5.Answer(Response("<CustomerQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\" "
                       "retCount=\"1\" iteratorRemainingCount=\"0\" iteratorID=\"{page&amp;1}\">" +
                       CustomerRet("2-1", "Baker") + "</CustomerQueryRs>"));
    EXPECT_EQ(customers->GetNext(), 1);
    // GetNext takes no arguments: the page size of 100 and the iterator ID both come from what the
    // GetFirst exchange left in the collection.
    EXPECT_EQ(v5.LastBody(),
              "<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" "
              "iteratorID=\"{page&amp;1}\" ><MaxReturned>100</MaxReturned></CustomerQueryRq>");
    // The first page held Able, so Baker at position 1 shows that a page replaces the members of
    // the one before.
    EXPECT_EQ(customers->Member(1)->Name(), "Baker");

    // A refused count is recorded, not read from attributes it lacks.
    v5.Answer(Response("<CustomerQueryRs statusCode=\"3000\" statusSeverity=\"Error\" statusMessage=\"bad\" />"));
    EXPECT_EQ(customers->GetCount(), 0);
    EXPECT_EQ(customers->Errors()->Item(1)->Number(), 3000u);
    // A success without a readable count is no count of 0.
    v5.Answer(Response("<CustomerQueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\" "
                       "iteratorRemainingCount=\"0\" iteratorID=\"{count}\"></CustomerQueryRs>"));
    EXPECT_EQ(customers->GetCount(), 0);
    // One error, not two: the refused count's 3000 is gone before the new one is recorded. ASSERT
    // stops the test if the count is not 1, so Item(1) is not asked of an empty list.
    ASSERT_EQ(customers->Errors()->Count(), 1);
    EXPECT_EQ(customers->Errors()->Item(1)->Number(), 0x800403EBu);

    ScriptedQuickBooks v4(4.0);
    EXPECT_THROW(customers->GetCount(), Error);
}

TEST_F(CustomersTest, ANewCustomerWaitsUnderItsPendingKeyAndIsFiledUnderItsNameOnceStored) {
    ScriptedQuickBooks v3(3.0);
    auto acme = customers->Add({.Name = "Acme"});
    EXPECT_EQ(acme->ObjectState(), ywObjectStateNew);
    // rfind with position 0 can only match at the very start, so a result of 0 means the text
    // begins with the prefix. The add and modify checks use the same form.
    EXPECT_EQ(acme->CollectionKey().rfind("Pending", 0), 0u);
    EXPECT_FALSE(customers->ItemExists("Acme"));
    EXPECT_EQ(Body([&](xmlBldr& b) { acme->XMLInsert(b); }),
              "<Name>Acme</Name><IsActive>1</IsActive>"
              "<BillAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><City></City><State></State>"
              "<PostalCode></PostalCode><Country></Country></BillAddress>"
              "<ShipAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><City></City><State></State>"
              "<PostalCode></PostalCode><Country></Country></ShipAddress>");

    int reported = 0;
    long reported_count = 0;
    // The handler notes the count while it runs, so the test checks what a listener sees during
    // the event and not only the state after Commit. It refers to this test's locals, so nothing
    // may raise the event once the body has ended.
    customers->CustomersChanged.Connect([&](Customers& stored) {
        ++reported;
        reported_count = stored.Count();
    });
    v3.Answer(Response(Rs("CustomerAddRs", CustomerRet("80-9", "Acme"))));
    EXPECT_EQ(customers->Commit(), 0);
    EXPECT_EQ(v3.LastBody().rfind("<CustomerAddRq requestID = \"1\"><CustomerAdd><Name>Acme</Name>", 0), 0u);
    EXPECT_EQ(acme->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(acme->CollectionKey(), "Acme");
    EXPECT_EQ(customers->Member("Acme"), acme);
    EXPECT_EQ(customers->Member(customers->Count()), acme);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(reported_count, 1);
}

TEST_F(CustomersTest, TwoFullNamesDifferingInCaseAreADuplicate) {
    qb.Answer(Response(Rs("CustomerQueryRs", CustomerRet("1-1", "ACME") + CustomerRet("2-1", "Acme"), 0,
                          "Status OK", "")));
    try {
        customers->GetAll();
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403F9u);
        EXPECT_EQ(e.Source(), "Customers:Getxxx");
        // The message names the second record, the one that collided with ACME; the first stays
        // loaded, as the count of 1 shows.
        EXPECT_EQ(e.Description(), "The Customer:Job: Acme is duplicated in the QuickBooks file.");
    }
    EXPECT_EQ(customers->Count(), 1);
}

TEST_F(CustomersTest, SettersFollowTheVersionOfTheirField) {
    ScriptedQuickBooks v2(2.0);
    auto acme = LoadOne({}, &v2);
    acme->SetCompanyName("Acme Ltd");
    EXPECT_EQ(acme->ObjectState(), ywObjectStateDirty);
    auto fresh = LoadOne({}, &v2);
    try {
        fresh->SetIsActive(false);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "Customer");
    }
    EXPECT_TRUE(fresh->IsActive());
    EXPECT_EQ(fresh->ObjectState(), ywObjectStateClean);
    EXPECT_THROW(fresh->SetOpeningBalance(Amount::FromWhole(1)), Error);
    fresh->SetAltContact("");  // the same text changes nothing
    EXPECT_EQ(fresh->ObjectState(), ywObjectStateClean);
    fresh->BillTo()->SetLine1("1 Main St");
    EXPECT_EQ(fresh->ObjectState(), ywObjectStateDirty);
}

TEST_F(CustomersTest, ModifyAndRecordBodies) {
    ScriptedQuickBooks v3(3.0);
    auto acme = LoadOne("<CreditLimit>500.00</CreditLimit><JobStatus>InProgress</JobStatus>", &v3);
    EXPECT_TRUE(acme->CreditLimitEnabled());
    EXPECT_EQ(acme->JobStatus(), qbJobStatusInProgress);
    // Switching the limit off must send an empty CreditLimit. If the element were left out, the
    // stored 500.00 would stay in force.
    acme->SetCreditLimitEnabled(false);
    acme->SetJobStatus(qbJobStatusNone);
    const std::string mod = Body([&](xmlBldr& b) { acme->XMLModify(b); });
    EXPECT_NE(mod.find("<CreditLimit></CreditLimit>"), std::string::npos) << mod;
    EXPECT_NE(mod.find("<JobStatus>None</JobStatus>"), std::string::npos) << mod;
    EXPECT_NE(mod.find("<TermsRef><FullName></FullName></TermsRef>"), std::string::npos) << mod;
    EXPECT_EQ(mod.find("BillAddress"), std::string::npos) << "an unchanged address is not sent";
    EXPECT_EQ(mod.rfind("<ListID>80-1</ListID><EditSequence>7</EditSequence><Name>Acme</Name>", 0), 0u);

    // The record body spells the status In Progress, with a space, while the loaded record had
    // InProgress; reading must give the same code from either spelling.
    acme->SetJobStatus(qbJobStatusInProgress);
    const std::string record = Body([&](xmlBldr& b) { acme->XMLQueryRs(b); });
    EXPECT_NE(record.find("<JobStatus>In Progress</JobStatus>"), std::string::npos) << record;
    platform::XmlDocument document;
    // XMLQueryRs writes only the children, so they need a root before they can be parsed. ASSERT
    // ends the test before RootElement is used on a document that failed to load.
    ASSERT_TRUE(document.LoadXml("<CustomerRet>" + record + "</CustomerRet>"));
    Customer back;
    back.FromDom(document.RootElement());
    EXPECT_EQ(back.JobStatus(), qbJobStatusInProgress);
    EXPECT_EQ(back.Name(), "Acme");
}

TEST_F(CustomersTest, AJobIsLinkedToItsParentAndRenamedWithinIt) {
    auto smith = LoadOne();
    auto job = customers->Add({.Name = "Job 1", .Parent = "Acme"});
    EXPECT_EQ(job->FullName(), "Acme:Job 1");
    EXPECT_EQ(job->Sublevel(), 1);
    EXPECT_TRUE(smith->Jobs()->ItemExists("Acme:Job 1"));

    // The name check asks for the job's new FullName under its parent.
    qb.Answer(Response(Rs("CustomerQueryRs", "", 1, "no match", "")));
    EXPECT_TRUE(customers->Rename(job, "Job 2"));
    EXPECT_EQ(qb.LastBody(), "<CustomerQueryRq><FullName>Acme:Job 2</FullName></CustomerQueryRq>");
    EXPECT_EQ(job->FullName(), "Acme:Job 2");

    // QuickBooks now reports a record under another ListID, so the name is taken: Rename returns
    // false, raises nothing, and the old name stays.
    qb.Answer(Response(Rs("CustomerQueryRs", CustomerRet("99-1", "Other"), 0, "Status OK", "")));
    EXPECT_FALSE(customers->Rename(smith, "Other"));
    EXPECT_EQ(smith->Name(), "Acme");
}

TEST_F(CustomersTest, OnlyTheMasterAddsAndCommitsAndOnlyOthersTakeExistingCustomers) {
    auto acme = LoadOne();
    Customers other;
    // Returns the number of the Error the call raised, or 0 when it raised none, so a call that
    // wrongly succeeds fails the comparison. The stated return type gives both returns one type.
    const auto number_of = [](const std::function<void()>& call) -> std::uint32_t {
        try {
            call();
        } catch (const Error& e) {
            EXPECT_EQ(e.Source(), "Customer");
            return e.Number();
        }
        return 0;
    };
    EXPECT_EQ(number_of([&] { other.Add({.Name = "Nope"}); }), 0x800403FDu);
    EXPECT_EQ(number_of([&] { other.Commit(); }), 0x800403FDu);
    EXPECT_EQ(number_of([&] { customers->AddExisting(acme); }), 0x80040401u);
    EXPECT_EQ(other.AddExisting(acme), 1);
    // Keys ignore case, and the customer is shared, not copied: both collections hold the same
    // object.
    EXPECT_EQ(other.Member("ACME"), acme);
}

}  // namespace
}  // namespace quadrel
