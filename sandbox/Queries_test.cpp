// Queries as QuickBooks answers them: host record, names, ranges, active
// status, transaction dates, lines, paid status, iterators, direct lookups,
// entity and account filters, chosen elements and custom fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/CaseFold.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

// GoogleTest builds a new object of this class for each test, so both members are constructed
// again every time. Some tests here add or rename records, while others compare exact counts and
// name lists, so a test must set up what it needs itself and not count on an earlier one having
// run.
class sandbox_Queries : public ::testing::Test {
protected:
    CompanyFixture sample{testing::SampleCompany()};
    // Many expected values in the tests are literals that depend on this data: six customers of
    // which one is inactive, and five invoices numbered 2001 to 2005. A record added to the file
    // shifts counts, ranges and iterator pages across several tests at once.
    CompanyFixture tiny{testing::TestData("us-13.xml")};
};

// The list of versions is checked by its length and its two ends, which pins the order as oldest
// first. The versions in between are collected but not compared.
TEST_F(sandbox_Queries, HostQueryGivesProductVersionCountryAndEverySupportedVersion) {
    auto answer = sample.Send("<HostQueryRq requestID=\"1\"></HostQueryRq>");
    pugi::xml_node host = answer->Response().child("HostRet");
    EXPECT_STREQ(host.child_value("ProductName"), "QuickBooks Pro 2014");
    EXPECT_STREQ(host.child_value("MajorVersion"), "24");
    EXPECT_STREQ(host.child_value("MinorVersion"), "0");
    EXPECT_STREQ(host.child_value("Country"), "US");
    std::vector<std::string> versions;
    for (pugi::xml_node version : host.children("SupportedQBXMLVersion")) versions.emplace_back(version.text().get());
    EXPECT_EQ(versions.size(), 16u);
    EXPECT_EQ(versions.front(), "1.0");
    EXPECT_EQ(versions.back(), "13.0");
}

// A colon joins parent and job in a full name. The name goes through the direct lookup in Collect,
// which takes one record per name, so the parent customer does not come along. The ampersand is
// escaped in the request and plain again once the answer is parsed.
TEST_F(sandbox_Queries, FullNameOfAJobReturnsThatJobAlone) {
    auto answer = sample.Send("<CustomerQueryRq requestID=\"1\"><FullName>Abercrombie &amp; Kent:Kitchen Remodel</FullName></CustomerQueryRq>");
    EXPECT_EQ(answer->Status(), 0);
    ASSERT_EQ(answer->Count(), 1u);
    pugi::xml_node job = answer->Response().child("CustomerRet");
    EXPECT_STREQ(job.child_value("Name"), "Kitchen Remodel");
    EXPECT_STREQ(job.child("ParentRef").child_value("FullName"), "Abercrombie & Kent");
    EXPECT_STREQ(job.child_value("Sublevel"), "1");
}

// A name that is not found does not stop the lookup: Collect remembers the first missing one, goes
// on, and returns what it found with status 500. An unknown ListID differs, since it empties the
// answer. The first name is written in mixed case with letters outside ASCII, so folding A to Z
// alone would not find it.
TEST_F(sandbox_Queries, NamesAreMatchedWithoutRegardToCaseAndAnUnknownOneIsReported) {
    auto answer = sample.Send("<CustomerQueryRq><FullName>bjØRN ødegård</FullName><FullName>Nobody</FullName></CustomerQueryRq>");
    EXPECT_EQ(answer->Status(), 500);
    EXPECT_EQ(answer->Texts(0, "FullName"), std::vector<std::string>{"Bjørn Ødegård"});
}

// Both ends belong to the range. The upper bound is itself a customer's name and is returned; the
// lower bound is only the beginning of a name, and the longer name sorts after it. The job follows
// its parent because the walk runs in list order.
TEST_F(sandbox_Queries, NameRangeReturnsExactlyTheNamesInRangeInNameOrder) {
    auto answer = tiny.Send("<CustomerQueryRq><NameRangeFilter><FromName>Birch</FromName><ToName>Cedar Ltd</ToName></NameRangeFilter></CustomerQueryRq>");
    EXPECT_EQ(answer->Texts(0, "FullName"),
              (std::vector<std::string>{"Birch & Sons", "Birch & Sons:Porch", "Cedar Ltd"}));
}

// Each criterion is given in a different case from the stored name, so a comparison that minded
// case would fail. The StartsWith row also expects a job, whose full name begins with its parent's
// name.
TEST_F(sandbox_Queries, NameFilterMatchesByCriterion) {
    struct Case {
        const char* criterion;
        const char* name;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"StartsWith", "birch", {"Birch & Sons", "Birch & Sons:Porch"}},
        {"Contains", "WOOD", {"Dogwood Inc"}},
        {"EndsWith", "ltd", {"Cedar Ltd"}},
    };
    for (const Case& c : cases) {
        auto answer = tiny.Send(std::string("<CustomerQueryRq><NameFilter><MatchCriterion>") + c.criterion +
                                "</MatchCriterion><Name>" + c.name + "</Name></NameFilter></CustomerQueryRq>");
        // The criterion is printed on failure, since the line number is the same for every row of
        // the table.
        EXPECT_EQ(answer->Texts(0, "FullName"), c.expected) << c.criterion;
    }
}

// The three requests divide the same list: 5 active and 1 inactive make the 6 of All. Leaving out
// ActiveStatus therefore filters, and a caller who wants every customer has to ask for All.
TEST_F(sandbox_Queries, ActiveStatusDefaultsToActiveOnly) {
    auto active = tiny.Send("<CustomerQueryRq></CustomerQueryRq>");
    auto all = tiny.Send("<CustomerQueryRq><ActiveStatus>All</ActiveStatus></CustomerQueryRq>");
    auto inactive = tiny.Send("<CustomerQueryRq><ActiveStatus>InactiveOnly</ActiveStatus></CustomerQueryRq>");
    EXPECT_EQ(active->Count(), 5u);
    EXPECT_EQ(all->Count(), 6u);
    EXPECT_EQ(inactive->Texts(0, "FullName"), std::vector<std::string>{"Elm Closed"});
}

// Invoices dated exactly on the first and the last day are included. Collect starts at lower_bound
// of the from date and stops at the first record whose date, the first ten characters of its order
// key, is greater than the to date. Dates written year first compare correctly as text, and the
// result comes in date order.
TEST_F(sandbox_Queries, TxnDateRangeReturnsExactlyTheInvoicesInRange) {
    auto answer = tiny.Send("<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2024-01-20</FromTxnDate>"
                            "<ToTxnDate>2024-02-28</ToTxnDate></TxnDateRangeFilter></InvoiceQueryRq>");
    EXPECT_EQ(answer->Texts(0, "TxnDate"), (std::vector<std::string>{"2024-01-20", "2024-02-03", "2024-02-28"}));
}

TEST_F(sandbox_Queries, LineItemsOnlyWhenAskedFor) {
    // The same day at both ends selects a single day, because the walk breaks only on a date
    // greater than the upper bound. The two requests then differ in IncludeLineItems alone.
    const char* range = "<TxnDateRangeFilter><FromTxnDate>2024-01-20</FromTxnDate><ToTxnDate>2024-01-20</ToTxnDate></TxnDateRangeFilter>";
    auto with = tiny.Send(std::string("<InvoiceQueryRq>") + range + "<IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
    auto without = tiny.Send(std::string("<InvoiceQueryRq>") + range + "</InvoiceQueryRq>");
    pugi::xml_node lined = with->Response().child("InvoiceRet");
    EXPECT_TRUE(lined.child("InvoiceLineRet"));
    // A group keeps its own lines nested inside it, so they are looked for one level deeper than
    // plain lines.
    EXPECT_TRUE(lined.child("InvoiceLineGroupRet").child("InvoiceLineRet"));
    pugi::xml_node bare = without->Response().child("InvoiceRet");
    EXPECT_FALSE(bare.child("InvoiceLineRet"));
    EXPECT_FALSE(bare.child("InvoiceLineGroupRet"));
    // Leaving out the lines must not remove the header fields; a total is still shown without the
    // lines it sums.
    EXPECT_TRUE(bare.child("Subtotal"));
}

// The two answers share no invoice and together give all five, so each invoice falls on exactly
// one side of the filter.
TEST_F(sandbox_Queries, PaidStatusFiltersOnIsPaid) {
    auto unpaid = tiny.Send("<InvoiceQueryRq><PaidStatus>NotPaidOnly</PaidStatus></InvoiceQueryRq>");
    auto paid = tiny.Send("<InvoiceQueryRq><PaidStatus>PaidOnly</PaidStatus></InvoiceQueryRq>");
    EXPECT_EQ(unpaid->Texts(0, "RefNumber"), (std::vector<std::string>{"2002", "2003", "2005"}));
    EXPECT_EQ(paid->Texts(0, "RefNumber"), (std::vector<std::string>{"2001", "2004"}));
}

// A finished to-do is added first, so that the company holds one of each state and every filter
// value has something to keep and something to leave out.
TEST_F(sandbox_Queries, DoneStatusFiltersToDosAndDefaultsToTheOpenOnes) {
    auto added = sample.Send("<ToDoAddRq><ToDoAdd><Notes>Ring the bank</Notes><IsDone>1</IsDone></ToDoAdd></ToDoAddRq>");
    ASSERT_EQ(added->Status(), 0);
    const std::string open = "Call Bjørn about the export order";
    struct Case {
        const char* filter;
        std::vector<std::string> notes;
    };
    // The empty filter and NotDoneOnly expect the same answer, which fixes the default. All lists
    // the existing to-do before the one just added.
    const Case cases[] = {
        {"", {open}},
        {"<DoneStatus>NotDoneOnly</DoneStatus>", {open}},
        {"<DoneStatus>DoneOnly</DoneStatus>", {"Ring the bank"}},
        {"<DoneStatus>All</DoneStatus>", {open, "Ring the bank"}},
    };
    for (const Case& c : cases) {
        auto answer = sample.Send(std::string("<ToDoQueryRq>") + c.filter + "</ToDoQueryRq>");
        EXPECT_EQ(answer->Texts(0, "Notes"), c.notes) << c.filter;
    }
    // A lookup by id sets the filters aside.
    const std::string id = added->Response().child("ToDoRet").child_value("ListID");
    // Collect answers a direct lookup and returns before it reaches MatchesFilters, so the
    // finished to-do is found here although the default filter would hide it.
    EXPECT_EQ(sample.Send("<ToDoQueryRq><ListID>" + id + "</ListID></ToDoQueryRq>")->Count(), 1u);
}

// Five active customers are read in pages of two. Start returns 2 and queues the sequence numbers
// of the other 3; the first Continue returns 2 and leaves 1; the second returns 1 and leaves 0,
// which erases the iterator. A further Continue with the same id then finds no state and gets
// 3000.
TEST_F(sandbox_Queries, IteratorHandsOutTwoTwoOne) {
    auto first = tiny.Send("<CustomerQueryRq requestID=\"1\" metaData=\"MetaDataAndResponseData\" iterator=\"Start\" ><MaxReturned>2</MaxReturned></CustomerQueryRq>");
    pugi::xml_node response = first->Response();
    EXPECT_EQ(first->Count(), 2u);
    EXPECT_STREQ(response.attribute("iteratorRemainingCount").value(), "3");
    const std::string id = response.attribute("iteratorID").value();
    // This one is an ASSERT because the later requests are built from the id and would mean
    // nothing without it.
    ASSERT_FALSE(id.empty());
    // The iterator id stands at position 6 (after requestID), as callers read it.
    EXPECT_STREQ(response.attribute("requestID").next_attribute().name(), "statusCode");
    // The position counts from 0. With requestID at 0 and statusCode at 1, QueryRecords' own
    // attributes come last, in the order it adds them: retCount at 4, iteratorRemainingCount at 5
    // and iteratorID at 6. Adding another attribute ahead of them would move the id.
    int position = 0;
    for (pugi::xml_attribute attribute = response.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (std::string_view(attribute.name()) == "iteratorID") break;
        ++position;
    }
    EXPECT_EQ(position, 6);

    // One text serves for each later page, since the place reached is kept in the session and not
    // in the request. The page size is read from each Continue anew, while its filters play no
    // part: the records were chosen at Start.
    const std::string next = "<CustomerQueryRq requestID=\"1\" metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" iteratorID=\"" + id +
                             "\" ><MaxReturned>2</MaxReturned></CustomerQueryRq>";
    auto second = tiny.Send(next);
    EXPECT_EQ(second->Count(), 2u);
    EXPECT_STREQ(second->Response().attribute("iteratorRemainingCount").value(), "1");
    auto third = tiny.Send(next);
    EXPECT_EQ(third->Count(), 1u);
    EXPECT_STREQ(third->Response().attribute("iteratorRemainingCount").value(), "0");
    EXPECT_STREQ(third->Response().attribute("retCount").value(), "1");
    auto after = tiny.Send(next);
    EXPECT_EQ(after->Status(), 3000);
}

// FullName takes only invoices made out to the customer itself, here 2002. FullNameWithChildren
// also takes those of its jobs, which adds 2004.
TEST_F(sandbox_Queries, EntityFilterWithChildrenTakesTheJobsInvoices) {
    auto only = tiny.Send("<InvoiceQueryRq><EntityFilter><FullName>Birch &amp; Sons</FullName></EntityFilter></InvoiceQueryRq>");
    auto withChildren = tiny.Send("<InvoiceQueryRq><EntityFilter><FullNameWithChildren>Birch &amp; Sons</FullNameWithChildren></EntityFilter></InvoiceQueryRq>");
    EXPECT_EQ(only->Texts(0, "RefNumber"), std::vector<std::string>{"2002"});
    EXPECT_EQ(withChildren->Texts(0, "RefNumber"), (std::vector<std::string>{"2002", "2004"}));
}

TEST_F(sandbox_Queries, TimeTrackingEntityFilterMatchesWhoDidTheWorkOnly) {
    auto worker = sample.Send("<TimeTrackingQueryRq><TimeTrackingEntityFilter><FullName>Jane Doe</FullName>"
                              "</TimeTrackingEntityFilter></TimeTrackingQueryRq>");
    EXPECT_EQ(worker->Texts(0, "TxnID"), (std::vector<std::string>{"12B-1698938100", "366-1698938100",
                                                                   "367-1698938100", "368-1698938100",
                                                                   "369-1698938100"}));
    // The same filter given a customer's job must match no entry. That is reported as status 1, as
    // for any query without results, and not as a failed lookup.
    auto customer = sample.Send("<TimeTrackingQueryRq><TimeTrackingEntityFilter><FullName>Abercrombie &amp; Kent:"
                                "Kitchen Remodel</FullName></TimeTrackingEntityFilter></TimeTrackingQueryRq>");
    EXPECT_EQ(customer->Status(), 1);
}

// The account is one the bills carry in their lines, so the filter has to look below the header.
// The second query shows that finding nothing has severity Info, so callers should not treat
// status 1 as an error.
TEST_F(sandbox_Queries, AccountFilterLooksIntoLines) {
    auto answer = sample.Send("<BillQueryRq><AccountFilter><FullName>Rent Expense</FullName></AccountFilter></BillQueryRq>");
    EXPECT_EQ(answer->Count(), 2u);
    auto none = sample.Send("<CheckQueryRq><AccountFilter><FullName>Visa Card</FullName></AccountFilter></CheckQueryRq>");
    EXPECT_EQ(none->Status(), 1);
    EXPECT_STREQ(none->Response().attribute("statusSeverity").value(), "Info");
}

// Three ways to select by number: a range that includes both its ends, a text match on the last
// character, and a plain RefNumber. The last is a direct lookup through FindByRefNumber and does
// not walk the invoices.
TEST_F(sandbox_Queries, RefNumberRangeAndMatch) {
    auto range = tiny.Send("<InvoiceQueryRq><RefNumberRangeFilter><FromRefNumber>2002</FromRefNumber><ToRefNumber>2004</ToRefNumber></RefNumberRangeFilter></InvoiceQueryRq>");
    EXPECT_EQ(range->Texts(0, "RefNumber"), (std::vector<std::string>{"2002", "2003", "2004"}));
    auto match = tiny.Send("<InvoiceQueryRq><RefNumberFilter><MatchCriterion>EndsWith</MatchCriterion><RefNumber>5</RefNumber></RefNumberFilter></InvoiceQueryRq>");
    EXPECT_EQ(match->Texts(0, "RefNumber"), std::vector<std::string>{"2005"});
    auto direct = tiny.Send("<InvoiceQueryRq><RefNumber>2003</RefNumber></InvoiceQueryRq>");
    EXPECT_EQ(direct->Texts(0, "RefNumber"), std::vector<std::string>{"2003"});
}

// Without an iterator, records beyond MaxReturned are simply cut off and no state is kept for
// them. IncludeRetElement works as a list of what to keep: once it names anything, even FullName
// and EditSequence disappear unless they are named too.
TEST_F(sandbox_Queries, MaxReturnedAndChosenElements) {
    auto answer = tiny.Send("<CustomerQueryRq><MaxReturned>3</MaxReturned><IncludeRetElement>ListID</IncludeRetElement>"
                            "<IncludeRetElement>Name</IncludeRetElement></CustomerQueryRq>");
    ASSERT_EQ(answer->Count(), 3u);
    pugi::xml_node first = answer->Response().first_child();
    EXPECT_TRUE(first.child("ListID"));
    EXPECT_TRUE(first.child("Name"));
    EXPECT_FALSE(first.child("FullName"));
    EXPECT_FALSE(first.child("EditSequence"));
}

TEST_F(sandbox_Queries, CustomFieldsOnlyForTheOwnersAsked) {
    // The placeholder takes the optional OwnerID element, so the two requests are otherwise
    // identical and a difference in the answers comes from it alone.
    const char* query = "<CustomerQueryRq><FullName>Abercrombie &amp; Kent</FullName>%s</CustomerQueryRq>";
    char plain[512], owned[512];
    std::snprintf(plain, sizeof plain, query, "");
    std::snprintf(owned, sizeof owned, query, "<OwnerID>0</OwnerID>");
    EXPECT_FALSE(sample.Send(plain)->Response().child("CustomerRet").child("DataExtRet"));
    // The answer is held in a variable because a pugi node is only a handle and does not own the
    // document it points into.
    const auto answer = sample.Send(owned);
    pugi::xml_node field = answer->Response().child("CustomerRet").child("DataExtRet");
    EXPECT_STREQ(field.child_value("DataExtName"), "Region Code");
    EXPECT_STREQ(field.child_value("DataExtValue"), "NW-1");
}

TEST_F(sandbox_Queries, MixedItemAndEntityQueries) {
    auto items = sample.Send("<ItemQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Consulting</Name></NameFilter></ItemQueryRq>");
    EXPECT_EQ(items->Texts(0, "FullName"), (std::vector<std::string>{"Consulting", "Consulting:Senior"}));
    auto kinds = sample.Send("<ItemQueryRq></ItemQueryRq>");
    // A set, because a kind usually has several records and only its presence matters here.
    std::set<std::string> names;
    for (pugi::xml_node record : kinds->Response().children()) names.insert(record.name());
    for (const char* kind : {"ItemServiceRet", "ItemInventoryRet", "ItemNonInventoryRet", "ItemGroupRet",
                             "ItemInventoryAssemblyRet", "ItemOtherChargeRet", "ItemDiscountRet"}) {
        EXPECT_TRUE(names.contains(kind)) << kind;
    }
    // Kind by kind in the order of the ItemQueryRs definition, by name
    // within a kind (a sub-item right after its parent).
    std::vector<std::pair<int, std::string>> order;
    // The sort key is rebuilt from each record. Replacing the colon with a character lower than a
    // space keeps a sub-item next to its parent: with the colon left in, "A B" would sort before
    // "A:C", as a space is lower than a colon, and would come between A and its sub-item.
    for (pugi::xml_node record : kinds->Response().children()) {
        std::string name = platform::FoldCase(record.child_value("FullName"));
        std::replace(name.begin(), name.end(), ':', '\x01');
        order.emplace_back(KindByRet(record.name())->list_rank, name);
    }
    // Pairs compare by rank first and by name only within equal ranks, which is the order wanted:
    // kinds one after another, each sorted by name.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_STREQ(kinds->Response().first_child().name(), "ItemServiceRet");
    EXPECT_STREQ(kinds->Response().last_child().name(), "ItemGroupRet");
    // The two names belong to records of different kinds, yet both are found by one lookup in the
    // name space of the first kind. A direct lookup answers in the order the names were asked for,
    // so the employee comes first.
    auto entities = sample.Send("<EntityQueryRq><FullName>Jane Doe</FullName><FullName>Hardware &amp; Co</FullName></EntityQueryRq>");
    EXPECT_STREQ(entities->Response().first_child().name(), "EmployeeRet");
    EXPECT_STREQ(entities->Response().last_child().name(), "VendorRet");
}

// The matching is done in full and counted, then QueryRecords returns before it sets up the body.
// The 5 is thus the number of active customers, the same as an ordinary query would return.
TEST_F(sandbox_Queries, MetaDataOnlyCountsWithoutRecords) {
    auto answer = tiny.Send("<CustomerQueryRq metaData=\"MetaDataOnly\"></CustomerQueryRq>");
    EXPECT_EQ(answer->Count(), 0u);
    EXPECT_STREQ(answer->Response().attribute("retCount").value(), "5");
}

TEST_F(sandbox_Queries, ModifiedDateRangeAndDateMacro) {
    // Both ends are the same date without a time, and the range still finds all five active
    // customers, so it must cover that day and not just one instant.
    auto modified = tiny.Send("<CustomerQueryRq><FromModifiedDate>2023-11-02</FromModifiedDate><ToModifiedDate>2023-11-02</ToModifiedDate></CustomerQueryRq>");
    EXPECT_EQ(modified->Count(), 5u);
    // Customers take the modified dates directly in the query, while invoices need them wrapped in
    // a ModifiedDateRangeFilter.
    auto later = tiny.Send("<InvoiceQueryRq><ModifiedDateRangeFilter><FromModifiedDate>2023-11-03T00:00:00</FromModifiedDate></ModifiedDateRangeFilter></InvoiceQueryRq>");
    EXPECT_EQ(later->Status(), 1);
    // A date that cannot be read fails in ReadQuerySpec, so the query is refused with 3020 before
    // any record is looked at.
    auto bad = tiny.Send("<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>someday</FromTxnDate></TxnDateRangeFilter></InvoiceQueryRq>");
    EXPECT_EQ(bad->Status(), 3020);
    auto macro = tiny.Send("<InvoiceQueryRq><TxnDateRangeFilter><DateMacro>All</DateMacro></TxnDateRangeFilter></InvoiceQueryRq>");
    EXPECT_EQ(macro->Count(), 5u);
}

TEST_F(sandbox_Queries, ReferencesShowTheirCurrentNames) {
    // Renaming a customer shows in the invoices that refer to it.
    auto customer = tiny.Send("<CustomerQueryRq><FullName>Alder Works</FullName></CustomerQueryRq>");
    pugi::xml_node record = customer->Response().child("CustomerRet");
    // The modify refers to the customer by ListID and sends back the EditSequence just read. The
    // ListID stays the same through the renaming, and it is what lets the invoice find the new
    // name.
    tiny.Send(std::string("<CustomerModRq><CustomerMod><ListID>") + record.child_value("ListID") + "</ListID><EditSequence>" +
              record.child_value("EditSequence") + "</EditSequence><Name>Alder Workshop</Name></CustomerMod></CustomerModRq>");
    // The invoice itself is not modified. Its reference is resolved by id through CurrentListNames
    // when the answer is written, so a name stored in the invoice does not decide what is shown.
    auto invoices = tiny.Send("<InvoiceQueryRq><RefNumber>2001</RefNumber></InvoiceQueryRq>");
    EXPECT_STREQ(invoices->Response().child("InvoiceRet").child("CustomerRef").child_value("FullName"), "Alder Workshop");
}

TEST_F(sandbox_Queries, TheBalanceFilterComparesCustomersTotalAndVendorsBalance) {
    // All three adds travel in one message. Responses are numbered from 0, so Status(2) is that of
    // the vendor add.
    ASSERT_EQ(tiny.Send("<CustomerAddRq><CustomerAdd><Name>Owes Fifty</Name><OpenBalance>50</OpenBalance>"
                        "</CustomerAdd></CustomerAddRq>"
                        "<CustomerAddRq><CustomerAdd><Name>Owes More</Name><OpenBalance>150.00</OpenBalance>"
                        "</CustomerAdd></CustomerAddRq>"
                        "<VendorAddRq><VendorAdd><Name>Owed More</Name><OpenBalance>200</OpenBalance>"
                        "</VendorAdd></VendorAddRq>")
                  ->Status(2),
              0);
    struct Case {
        const char* request;
        std::vector<std::string> names;
    };
    // The amounts must be compared as numbers: as text, 50 would be greater than 100.00 and the
    // first case would return too much. GreaterThanEqual includes a balance of exactly 50, and a
    // vendor opened with 200 equals 200.00. The name range in the third case limits it to the
    // customers added here.
    const Case cases[] = {
        {"<CustomerQueryRq><TotalBalanceFilter><Operator>GreaterThan</Operator><Amount>100.00</Amount>"
         "</TotalBalanceFilter></CustomerQueryRq>",
         {"Owes More"}},
        {"<CustomerQueryRq><TotalBalanceFilter><Operator>GreaterThanEqual</Operator><Amount>50</Amount>"
         "</TotalBalanceFilter></CustomerQueryRq>",
         {"Alder Works", "Birch & Sons", "Cedar Ltd", "Owes Fifty", "Owes More"}},
        {"<CustomerQueryRq><NameRangeFilter><FromName>O</FromName><ToName>P</ToName></NameRangeFilter>"
         "<TotalBalanceFilter><Operator>LessThan</Operator><Amount>100.00</Amount></TotalBalanceFilter>"
         "</CustomerQueryRq>",
         {"Owes Fifty"}},
        {"<VendorQueryRq><TotalBalanceFilter><Operator>Equal</Operator><Amount>200.00</Amount>"
         "</TotalBalanceFilter></VendorQueryRq>",
         {"Owed More"}},
    };
    for (const Case& c : cases) {
        auto answer = tiny.Send(c.request);
        EXPECT_EQ(answer->Texts(0, "Name"), c.names) << c.request;
    }
}

// One modify empties three sorts of field: plain text, a reference by way of its empty FullName,
// and an amount.
TEST_F(sandbox_Queries, AnEmptyValueInAModifyClearsTheField) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    auto added = sample.Send("<VendorAddRq><VendorAdd><Name>Clears</Name><Phone>555-0100</Phone>"
                           "<TermsRef><FullName>Net 30</FullName></TermsRef><CreditLimit>500</CreditLimit>"
                           "</VendorAdd></VendorAddRq>");
    ASSERT_EQ(added->Status(), 0);
    pugi::xml_node vendor = added->Response().child("VendorRet");
    // The limit has to be there beforehand, or its absence after the modify would prove nothing.
    ASSERT_TRUE(vendor.child("CreditLimit"));
    auto cleared = sample.Send(std::string("<VendorModRq><VendorMod><ListID>") + vendor.child_value("ListID") +
                             "</ListID><EditSequence>" + vendor.child_value("EditSequence") +
                             "</EditSequence><Phone></Phone><TermsRef><FullName></FullName></TermsRef>"
                             "<CreditLimit></CreditLimit></VendorMod></VendorModRq>");
    ASSERT_EQ(cleared->Status(), 0) << cleared->Response().attribute("statusMessage").value();
    pugi::xml_node after = cleared->Response().child("VendorRet");
    // A cleared field is left out of the record altogether, not returned as an empty element.
    EXPECT_FALSE(after.child("Phone"));
    EXPECT_FALSE(after.child("TermsRef"));
    EXPECT_FALSE(after.child("CreditLimit"));
    // An empty amount is no amount anywhere else.
    EXPECT_EQ(sample.Send("<VendorAddRq><VendorAdd><Name>No Limit</Name><CreditLimit></CreditLimit></VendorAdd>"
                        "</VendorAddRq>")
                  ->Status(),
              3040);
}

}  // namespace
}  // namespace qbsandbox
