// The entry readers: their requests by version, the values cut out of the
// response text, the special fields of items, refusals, and the page of
// entries walked as objects.
#include "library/reports/EntryReaders.h"

#include <gtest/gtest.h>

#include "library/names/Customers.h"
#include "library/qbxml/SessionErrors.h"
#include "library/reports/testing/ReportsTestSupport.h"

namespace quadrel {
namespace {

using testing::ExpectRaises;
using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;

// The texts go in unescaped, so callers write references such as &amp; themselves. Name is always
// "x", different from the full name, so a reader that took the wrong element would show it. The
// function's name hides the class Customer inside this namespace.
std::string Customer(std::string_view id, std::string_view full_name, std::string_view more = {}) {
    return "<CustomerRet><ListID>" + std::string(id) + "</ListID><Name>x</Name><FullName>" + std::string(full_name) +
           "</FullName>" + std::string(more) + "</CustomerRet>";
}

TEST(ListEntries, CustomersAskForTheChosenFieldsAndReadThemByEntry) {
    ScriptedQuickBooks qb(5.0);
    // Only the second customer has a CustomerTypeRef, which the reference check further down
    // depends on. Both names hold references that must come back decoded.
    const std::string customers =
        Customer("80000001-1", "Abercrombie &amp; Kent") +
        Customer("80000002-1", "Delta &lt;West&gt;",
                 "<CustomerTypeRef><ListID>9</ListID><FullName>Retail</FullName></CustomerTypeRef>");
    qb.Answer(Response(Rs("CustomerQueryRs", customers)));
    ListEntries reader;
    reader.SetListType(5);
    reader.SetFields({1, 2});
    EXPECT_EQ(reader.GetByActiveStatus(1), 0);
    // The whole body is compared, so this also fixes the order: the status first, then one
    // IncludeRetElement per field in the order of Fields.
    EXPECT_EQ(qb.LastBody(),
              "<CustomerQueryRq><ActiveStatus>ActiveOnly</ActiveStatus><IncludeRetElement>FullName</IncludeRetElement>"
              "<IncludeRetElement>ListID</IncludeRetElement></CustomerQueryRq>");
    ASSERT_EQ(reader.Count(), 2);
    const FieldValueTable& values = reader.FieldValueStrings();
    EXPECT_EQ(values.Fields(), 2);
    EXPECT_EQ(values.Entries(), 2);
    EXPECT_EQ(values.Value(1, 1), "Abercrombie & Kent");
    EXPECT_EQ(values.Value(2, 1), "80000001-1");
    EXPECT_EQ(values.Value(1, 2), "Delta <West>");
    EXPECT_EQ(values.Value(2, 2), "80000002-1");
    // The table has two entries, so entry 3 is the first position past its end.
    ExpectRaises([&] { values.Value(1, 3); }, platform_errors::kSubscriptOutOfRange);
    EXPECT_EQ(reader.Errors()->Count(), 0);

    // A reference gives the FullName inside it; an entry without one, nothing.
    qb.Answer(Response(Rs("CustomerQueryRs", customers)));
    // The reader is used again with a single field, so the reference is now column 1 and the two
    // columns of the earlier read are gone.
    reader.SetFields({111});
    reader.GetByActiveStatus(1);
    EXPECT_NE(qb.LastBody().find("<IncludeRetElement>CustomerTypeRef</IncludeRetElement>"), std::string::npos);
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 1), "");
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 2), "Retail");
}

TEST(ListEntries, ItemsGiveTheirTypeFromTheEntryAndTheirPriceAndDescriptionFromAnyForm) {
    ScriptedQuickBooks qb(13.0);
    // The four items cover the different forms: a percentage inside SalesOrPurchase, price and
    // description directly in the record, both inside SalesAndPurchase, and an empty
    // SalesOrPurchase.
    qb.Answer(Response(Rs(
        "ItemQueryRs",
        "<ItemServiceRet><Name>Hour</Name><FullName>Labour:Hour</FullName><SalesOrPurchase><Desc>Consulting "
        "hour</Desc><PricePercent>10</PricePercent></SalesOrPurchase></ItemServiceRet>"
        "<ItemInventoryAssemblyRet><Name>Gadget</Name><FullName>Gadget</FullName><SalesDesc>Assembled</SalesDesc>"
        "<SalesPrice>85.00</SalesPrice></ItemInventoryAssemblyRet>"
        "<ItemOtherChargeRet><Name>Fee</Name><FullName>Fee</FullName><SalesAndPurchase><SalesDesc>Handling</SalesDesc>"
        "<SalesPrice>5.00</SalesPrice></SalesAndPurchase></ItemOtherChargeRet>"
        "<ItemServiceRet><Name>Free</Name><FullName>Free</FullName><SalesOrPurchase></SalesOrPurchase></ItemServiceRet>")));
    ListEntries reader;
    reader.SetListType(4);
    // The codes are deliberately out of numeric order: columns follow the order of Fields, so the
    // type comes first and the description last.
    reader.SetFields({4, 1, 203, 3});
    reader.GetByActiveStatus(3, 25);
    // The item type, code 4, adds nothing to the request because it is read from the entry's tag.
    // SalesOrPurchase and SalesAndPurchase appear twice, once for the price and once for the
    // description.
    EXPECT_EQ(qb.LastBody(),
              "<ItemQueryRq><MaxReturned>25</MaxReturned><ActiveStatus>All</ActiveStatus>"
              "<IncludeRetElement>FullName</IncludeRetElement><IncludeRetElement>Name</IncludeRetElement>"
              "<IncludeRetElement>SalesPrice</IncludeRetElement><IncludeRetElement>SalesOrPurchase</IncludeRetElement>"
              "<IncludeRetElement>SalesAndPurchase</IncludeRetElement><IncludeRetElement>SalesDesc</IncludeRetElement>"
              "<IncludeRetElement>ItemDesc</IncludeRetElement><IncludeRetElement>SalesOrPurchase</IncludeRetElement>"
              "<IncludeRetElement>SalesAndPurchase</IncludeRetElement></ItemQueryRq>");
    ASSERT_EQ(reader.Count(), 4);
    const FieldValueTable& v = reader.FieldValueStrings();
    // One row per entry, with columns in the order of Fields. The last item has neither Price nor
    // PricePercent, so its price is the bare percent sign.
    const std::vector<std::vector<std::string>> expected = {
        {"Service", "Labour:Hour", "10%", "Consulting hour"},
        {"InventoryAssembly", "Gadget", "85.00", "Assembled"},
        {"OtherCharge", "Fee", "5.00", "Handling"},
        {"Service", "Free", "%", ""},
    };
    for (long entry = 1; entry <= 4; ++entry) {
        for (long field = 1; field <= 4; ++field) {
            // The table counts from 1 and the vectors from 0, hence the shift. The streamed
            // positions tell which cell failed.
            EXPECT_EQ(v.Value(field, entry), expected[entry - 1][field - 1]) << field << "," << entry;
        }
    }
}

TEST(ListEntries, BelowVersion4TheWholeRecordsAreAskedFor) {
    ScriptedQuickBooks qb(3.0);
    qb.Answer(Response(Rs("ClassQueryRs", "<ClassRet><ListID>1</ListID><Name>A</Name><FullName>A</FullName>"
                                          "<IsActive>true</IsActive></ClassRet>")));
    ListEntries reader;
    reader.SetListType(10);
    reader.SetFields({1, 6});
    reader.GetByActiveStatus(2, 5);
    // At version 3.0 the request is built by XMLQuerySingleExecute, which adds a requestID
    // attribute that the hand-built requests of later versions lack.
    EXPECT_NE(qb.LastBody().find("<ClassQueryRq requestID = \"1\"><MaxReturned>5</MaxReturned>"
                                 "<ActiveStatus>InactiveOnly</ActiveStatus></ClassQueryRq>"),
              std::string::npos);
    EXPECT_EQ(qb.LastBody().find("IncludeRetElement"), std::string::npos);
    // IsActive was never requested by name; it is cut out of the whole record and lands in column
    // 2 by its place in Fields.
    EXPECT_EQ(reader.FieldValueStrings().Value(2, 1), "true");
}

TEST(ListEntries, AnAddressComesRawUnlessItHoldsAReference) {
    ScriptedQuickBooks qb(13.0);
    qb.Answer(Response(Rs("CustomerQueryRs",
                          Customer("1", "A", "<BillAddress><Addr1>Main St</Addr1><City>Oslo</City></BillAddress>") +
                              Customer("2", "B", "<BillAddress><Addr1>A &amp; K</Addr1><City>Bergen</City></BillAddress>"))));
    ListEntries reader;
    reader.SetListType(5);
    reader.SetFields({120});
    reader.GetByActiveStatus(1);
    // There is no ampersand in this address, so it skips the parser and keeps its child tags.
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 1), "<Addr1>Main St</Addr1><City>Oslo</City>");
    // The one reference sends the whole address through the parser, which joins the texts of Addr1
    // and City with nothing between them.
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 2), "A & KBergen");
}

TEST(ListEntries, ListTypeAndStatusAreCheckedBeforeSending) {
    ScriptedQuickBooks qb(13.0);
    ListEntries reader;
    // A new reader has list type 0, which is refused before the status is looked at.
    ExpectRaises([&] { reader.GetByActiveStatus(1); }, 0x80040B5F, "ListEntries",
                 "The ListType property has not been set or is invalid");
    // A number outside the catalogue gets a different error from a type that was never set.
    reader.SetListType(56);
    ExpectRaises([&] { reader.GetByActiveStatus(1); }, 0x800403EF);
    reader.SetListType(5);
    // Valid statuses run from 1 to 3, so 4 is the first one past the range.
    ExpectRaises([&] { reader.GetByActiveStatus(4); }, 0x800403EF);
    // All three refusals came before a request was sent.
    EXPECT_TRUE(qb.Requests().empty());
}

TEST(ListEntries, ARefusalIsKeptAndNoEntryIsNoError) {
    ScriptedQuickBooks qb(13.0);
    ListEntries reader;
    reader.SetListType(3);
    // Status 1 means that nothing matched. It gives an empty table and adds no error.
    qb.Answer(Response(Rs("VendorQueryRs", "", 1, "A query request did not find a matching object")));
    reader.GetByActiveStatus(1);
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_EQ(reader.FieldValueStrings().Entries(), 0);
    EXPECT_EQ(reader.Errors()->Count(), 0);

    qb.Answer(Response(Rs("VendorQueryRs", "", 3250, "The feature is off &amp; away")));
    reader.GetByActiveStatus(1);
    // The status is kept as an error's number with its message decoded, and the call itself does
    // not raise.
    ASSERT_EQ(reader.Errors()->Count(), 1);
    EXPECT_EQ(reader.Errors()->Item(1)->Number(), 3250u);
    EXPECT_EQ(reader.Errors()->Item(1)->Description(), "The feature is off & away");
}

TEST(ListEntries, APageOfEntriesIsWalkedAsCustomerRecords) {
    ScriptedQuickBooks qb(13.0);
    ListEntries reader;
    reader.SetListType(3);
    // Code 5 has no element in a list entry, so the page can only succeed if GetFirst leaves
    // Fields alone.
    reader.SetFields({5, 2});  // not used by a page
    qb.Answer(Response(Rs("VendorQueryRs", "<VendorRet><ListID>V1</ListID><Name>One</Name><FullName>One</FullName></VendorRet>"
                                           "<VendorRet><ListID>V2</ListID><Name>Two</Name><FullName>Two</FullName></VendorRet>"
                                           "<VendorRet><ListID>V3</ListID><Name>Three</Name><FullName>Three</FullName></VendorRet>")));
    const auto first = reader.GetFirst(3);
    // GetFirst asks for all entries, active or not, and names no elements to return, even at
    // version 13.0.
    EXPECT_NE(qb.LastBody().find("<VendorQueryRq requestID = \"1\"><MaxReturned>3</MaxReturned>"
                                 "<ActiveStatus>All</ActiveStatus></VendorQueryRq>"),
              std::string::npos);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ListID(), "V1");
    EXPECT_EQ(reader.GetNext()->FullName(), "Two");
    EXPECT_EQ(reader.GetNext()->ListID(), "V3");
    // The end of the page is reported by null, not by an exception.
    EXPECT_EQ(reader.GetNext(), nullptr);
    // Count is the size of the page and does not shrink as entries are handed out.
    EXPECT_EQ(reader.Count(), 3);
    // The vendor entries arrive as Customer objects. The class needs its namespace here because
    // the helper function above has the same name.
    EXPECT_NE(std::dynamic_pointer_cast<quadrel::Customer>(first), nullptr);
}

TEST(TxnEntries, InvoiceIdsAreReadFromTheResponseText) {
    ScriptedQuickBooks qb(5.0);
    // The second id is escaped twice. Decoding it once gives "2-&lt;"; decoding it again would
    // wrongly give "2-<".
    qb.Answer(Response(Rs("InvoiceQueryRs", "<InvoiceRet><TxnID>1-A</TxnID></InvoiceRet>"
                                            "<InvoiceRet><TxnID>2-&amp;lt;</TxnID></InvoiceRet>"
                                            "<InvoiceRet><TxnID>3-&lt;&gt;</TxnID></InvoiceRet>")));
    TxnEntries reader;
    reader.SetTxnType(13);
    EXPECT_EQ(reader.GetAll(), 0);
    EXPECT_EQ(qb.LastBody(), "<InvoiceQueryRq><IncludeRetElement>TxnID</IncludeRetElement></InvoiceQueryRq>");
    ASSERT_EQ(reader.Count(), 3);
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 1), "1-A");
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 2), "2-&lt;");
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 3), "3-<>");

    // No invoices: nothing of the earlier read stays.
    qb.Answer(Response(Rs("InvoiceQueryRs", "", 1, "A query request did not find a matching object")));
    // The same field twice is allowed and makes two columns, so TxnID is requested twice.
    reader.SetFields({5, 5});
    reader.GetAll(10);
    EXPECT_EQ(qb.LastBody(), "<InvoiceQueryRq><MaxReturned>10</MaxReturned><IncludeRetElement>TxnID</IncludeRetElement>"
                             "<IncludeRetElement>TxnID</IncludeRetElement></InvoiceQueryRq>");
    // The three ids of the first read must be gone once the second finds nothing.
    EXPECT_EQ(reader.Count(), 0);
    EXPECT_EQ(reader.FieldValueStrings().Entries(), 0);
    EXPECT_EQ(reader.Errors()->Count(), 0);
}

TEST(TxnEntries, BelowVersion4WholeBillsAreReadForTheirIds) {
    ScriptedQuickBooks qb(3.0);
    // The linked transaction has a TxnID of its own, so the test shows that the bill's id, B-1, is
    // taken and not P-9.
    qb.Answer(Response(Rs("BillQueryRs", "<BillRet><TxnID>B-1</TxnID><LinkedTxn><TxnID>P-9</TxnID></LinkedTxn>"
                                         "</BillRet>")));
    TxnEntries reader;
    reader.SetTxnType(2);
    // A negative limit counts as no limit, so no MaxReturned is written.
    reader.GetAll(-3);
    // Below 4.0 no elements are named either, which leaves an empty query that returns whole
    // bills.
    EXPECT_EQ(qb.LastBody(), "<BillQueryRq></BillQueryRq>");
    EXPECT_EQ(reader.FieldValueStrings().Value(1, 1), "B-1");
}

TEST(TxnEntries, OnlyBillsInvoicesAndIdsAreSupported) {
    ScriptedQuickBooks qb(13.0);
    TxnEntries reader;
    // The missing type is reported first; the default Fields would have been accepted.
    ExpectRaises([&] { reader.GetAll(); }, 0x800407F2, "TxnEntries", "The TxnType property has not been set");
    ExpectRaises([&] { reader.SetTxnType(5); }, 0x80040B5E, "TxnEntries",
                 "This version of quadrel does not support this feature.");
    reader.SetTxnType(2);
    // A refused type must not disturb the one already set, which the next line checks.
    ExpectRaises([&] { reader.SetTxnType(1); }, 0x80040B5E);
    EXPECT_EQ(reader.TxnType(), 2);
    // One unsupported code is enough to refuse the call, even next to the valid id.
    reader.SetFields({5, 2});
    ExpectRaises([&] { reader.GetAll(); }, 0x80040B5E, "TxnEntries:FieldTag");
    EXPECT_TRUE(qb.Requests().empty());
}

}  // namespace
}  // namespace quadrel
