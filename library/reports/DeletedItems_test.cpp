// Deleted entries: the requests for every type and for one, the date filter,
// the records read back, and refusals kept in Errors.
#include "library/reports/DeletedItems.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/reports/testing/ReportsTestSupport.h"

namespace quadrel {
namespace {

using testing::ExpectRaises;
using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;

// The values of every `element` in `text`, in order.
std::vector<std::string> ValuesOf(const std::string& text, const std::string& element) {
    std::vector<std::string> values;
    const std::string open = "<" + element + ">";
    // The search resumes one character past the last match, so repeated elements come back in
    // document order. The closing ">" in the pattern keeps a longer element name with the same
    // beginning from matching.
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        // The value runs from the end of the opening tag to the next "<". For
        // "<ToDeletedDate>2009-03-02</ToDeletedDate>" at position 0, the tag is 15 long and the
        // next "<" is at 25, so 10 characters are taken.
        const std::size_t from = at + open.size();
        values.push_back(text.substr(from, text.find('<', from) - from));
    }
    return values;
}

// The arguments go in unescaped, so they must not hold markup characters. Both times are fixed and
// carry different UTC offsets, which the readers of these records rely on.
std::string ListDeleted(std::string_view type, std::string_view id, std::string_view name) {
    return "<ListDeletedRet><ListDelType>" + std::string(type) + "</ListDelType><ListID>" + std::string(id) +
           "</ListID><TimeCreated>2023-05-01T08:00:00-07:00</TimeCreated><TimeDeleted>2024-02-03T14:30:15-08:00"
           "</TimeDeleted><FullName>" + std::string(name) + "</FullName></ListDeletedRet>";
}

// Extra is a field ParseRet has no branch for, so every record built here also shows that an
// unknown field does not stop the reading.
std::string TxnDeleted(std::string_view type, std::string_view id, std::string_view ref) {
    return "<TxnDeletedRet><TxnDelType>" + std::string(type) + "</TxnDelType><TxnID>" + std::string(id) +
           "</TxnID><TimeCreated>2024-01-01T00:00:00</TimeCreated><TimeDeleted>2024-03-01T10:00:00</TimeDeleted>"
           "<RefNumber>" + std::string(ref) + "</RefNumber><Extra>ignored</Extra></TxnDeletedRet>";
}

TEST(DeletedItems, GetAllAsksForEveryListTypeThenEveryTransactionType) {
    ScriptedQuickBooks qb(13.0);
    // The answer is queued before the call because GetAll sends and reads in one step. The list
    // response stands first, so its records become the first members.
    qb.Answer(Response(Rs("ListDeletedQueryRs", ListDeleted("Class", "80000009-1", "Region:West")) +
                       Rs("TxnDeletedQueryRs", TxnDeleted("Bill", "1A-1", "B-7") +
                                                   TxnDeleted("BillPaymentCreditCard", "1B-1", ""))));
    DeletedItems deleted;
    EXPECT_EQ(deleted.GetAll(), 3);

    const std::string body = qb.LastBody();
    // The whole vector is compared, so a missing, repeated or moved row of the list table fails
    // here. The order is that of the table, not of the object type numbers.
    EXPECT_EQ(ValuesOf(body, "ListDelType"),
              (std::vector<std::string>{"Account", "Customer", "Employee", "OtherName", "Vendor", "StandardTerms",
                                        "DateDrivenTerms", "Class", "SalesRep", "CustomerType", "VendorType",
                                        "JobType", "CustomerMsg", "PaymentMethod", "ShipMethod", "SalesTaxCode",
                                        "ToDo", "ItemService", "ItemNonInventory", "ItemOtherCharge",
                                        "ItemInventory", "ItemInventoryAssembly", "ItemSubtotal", "ItemDiscount",
                                        "ItemPayment", "ItemSalesTax", "ItemSalesTaxGroup", "ItemGroup"}));
    // Object type 0 writes every row, so the two rows sharing type 42 each give an element of
    // their own.
    EXPECT_EQ(ValuesOf(body, "TxnDelType"),
              (std::vector<std::string>{"Bill", "BillPaymentCheck", "BillPaymentCreditCard", "Charge", "Check",
                                        "CreditCardCharge", "CreditCardCredit", "CreditMemo", "Deposit",
                                        "Estimate", "Invoice", "InventoryAdjustment", "JournalEntry",
                                        "PurchaseOrder", "ReceivePayment", "SalesReceipt", "TimeTracking",
                                        "VendorCredit"}));
    EXPECT_LT(body.find("<ListDeletedQueryRq>"), body.find("<TxnDeletedQueryRq>"));
    // With both dates unset the filter returns before opening its aggregate, so not even an empty
    // one is sent.
    EXPECT_EQ(body.find("DeletedDateRangeFilter"), std::string::npos);

    const auto& first = deleted.Item(1);
    EXPECT_EQ(first->DeletedObjectType(), 13);
    EXPECT_EQ(first->ListOrTxnId(), "80000009-1");
    EXPECT_EQ(first->FullNameOrRefNumber(), "Region:West");
    // The clock time is kept as written: 14:30:15-08:00 reads as 14:30:15, with no shift for the
    // offset.
    EXPECT_EQ(first->TimeDeleted(), OleDate::FromParts(2024, 2, 3, 14, 30, 15));
    EXPECT_EQ(first->TimeCreated(), OleDate::FromParts(2023, 5, 1, 8));
    EXPECT_EQ(deleted.Item(2)->DeletedObjectType(), 23);
    EXPECT_EQ(deleted.Item(2)->FullNameOrRefNumber(), "B-7");
    // Both kinds of bill payment read back as 42, so the record no longer tells which kind was
    // deleted.
    EXPECT_EQ(deleted.Item(3)->DeletedObjectType(), 42);
    EXPECT_EQ(deleted.Errors()->Count(), 0);
    // Position 1 does exist, but the text overload answers false for any key and does not convert
    // "1" to a position.
    EXPECT_FALSE(deleted.ItemExists("1"));
}

TEST(DeletedItems, OneTypeAsksOnlyForIt) {
    // Each row gives an object type, the element expected to carry it and the full list of values,
    // so an extra value fails as well as a wrong one.
    const struct {
        std::int32_t object_type;
        std::string_view request;
        std::vector<std::string> types;
    } cases[] = {
        {42, "TxnDelType", {"BillPaymentCheck", "BillPaymentCreditCard"}},
        {23, "TxnDelType", {"Bill"}},
        {14, "ListDelType", {"Customer"}},
        {3, "ListDelType", {"ItemService"}},
        {55, "ListDelType", {"Template"}},
        // The list kinds QuickBooks reports among its deleted list entries.
        {37, "ListDelType", {"PayrollItemWage"}},
        {60, "ListDelType", {"PayrollItemNonWage"}},
        {61, "ListDelType", {"ItemFixedAsset"}},
        {53, "ListDelType", {"Currency"}},
        {71, "ListDelType", {"InventorySite"}},
        {54, "ListDelType", {"TaxCode"}},  // QuickBooks' name, not the catalogue's "TaxCodes"
    };
    for (const auto& c : cases) {
        // A new script for each case ensures that LastBody belongs to that case's request.
        ScriptedQuickBooks qb(13.0);
        DeletedItems deleted;
        deleted.GetAll(c.object_type);
        const std::string body = qb.LastBody();
        EXPECT_EQ(ValuesOf(body, std::string(c.request)), c.types) << c.object_type;
        const bool list = c.request == "ListDelType";
        // A nonzero type is either a list type or a transaction type, so the opposite request must
        // be absent altogether, not merely empty.
        EXPECT_EQ(body.find(list ? "TxnDeletedQueryRq" : "ListDeletedQueryRq"), std::string::npos) << c.object_type;
    }
}

TEST(DeletedItems, ADeletedTaxCodeReadsAsItsObjectType) {
    ScriptedQuickBooks qb(13.0);
    qb.Answer(Response(Rs("ListDeletedQueryRs", ListDeleted("TaxCode", "8-54", "GST"))));
    DeletedItems deleted;
    // The renamed row works both ways: 54 goes out as TaxCode, and TaxCode is matched to 54 before
    // the catalogue is asked. The assertion stops the test here because Item(1) raises on an empty
    // collection.
    ASSERT_EQ(deleted.GetAll(54), 1);
    EXPECT_EQ(deleted.Item(1)->DeletedObjectType(), 54);
}

TEST(DeletedItems, ATypeOutsideTheCatalogueSendsNothing) {
    ScriptedQuickBooks qb(13.0);
    DeletedItems deleted;
    // Neither 70 nor -4 counts as a list type, so both take the transaction branch. The name
    // lookup raises there while the body is still being built, ahead of the send.
    ExpectRaises([&] { deleted.GetAll(70); }, 0x800403EF, "Quadrel", "An invalid enumeration value was supplied.");
    ExpectRaises([&] { deleted.GetAll(-4); }, 0x800403EF);
    EXPECT_TRUE(qb.Requests().empty());
    EXPECT_EQ(deleted.Count(), 0);
}

TEST(DeletedItems, TheDateFilterSendsDaysOnly) {
    ScriptedQuickBooks qb(13.0);
    DeletedItems deleted;
    deleted.GetByDateSpan(OleDate(), OleDate::FromParts(2009, 3, 2, 14, 30), 0);
    const std::string body = qb.LastBody();
    // The date appears twice because type 0 writes two requests, each with its own filter. The
    // 14:30 of the argument is dropped.
    EXPECT_EQ(ValuesOf(body, "ToDeletedDate"), (std::vector<std::string>{"2009-03-02", "2009-03-02"}));
    EXPECT_EQ(body.find("FromDeletedDate"), std::string::npos);
    // The same object is used again: the builder is cleared at the start of each query, so nothing
    // of the earlier request remains. Type 23 gives a single request with both bounds, the from
    // date first.
    deleted.GetByDateSpan(OleDate::FromParts(2009, 3, 1, 8), OleDate::FromParts(2009, 3, 2), 23);
    EXPECT_NE(qb.LastBody().find("<DeletedDateRangeFilter><FromDeletedDate>2009-03-01</FromDeletedDate>"
                                 "<ToDeletedDate>2009-03-02</ToDeletedDate></DeletedDateRangeFilter>"),
              std::string::npos);
}

TEST(DeletedItems, AnUnknownDeleteTypeIsRefusedAndKeepsTheEarlierRecords) {
    ScriptedQuickBooks qb(13.0);
    // Names are compared with case, so the lower-case text misses the bill-payment match and falls
    // through to the catalogue lookup, which raises.
    qb.Answer(Response(Rs("TxnDeletedQueryRs", TxnDeleted("Bill", "1A-1", "B-7") +
                                                   TxnDeleted("billpaymentcheck", "1B-1", "") +
                                                   TxnDeleted("Check", "1C-1", ""))));
    DeletedItems deleted;
    ExpectRaises([&] { deleted.GetAll(23); }, 0x800403F0, "Quadrel", "An invalid enumeration string was supplied.");
    // Records are added one at a time after parsing. The Bill is already held when the second
    // record raises, and the Check is never reached.
    EXPECT_EQ(deleted.Count(), 1);
}

TEST(DeletedItems, ARefusalIsKeptAndNoMatchIsNot) {
    ScriptedQuickBooks qb(13.0);
    // Status 1 means nothing was found and leaves no error, while 3250 is a refusal and is
    // recorded. Having both in one answer shows that each response is judged separately.
    qb.Answer(Response(Rs("ListDeletedQueryRs", "", 1, "A query request did not find a matching object") +
                       Rs("TxnDeletedQueryRs", "", 3250, "This feature is not enabled")));
    DeletedItems deleted;
    // A refusal does not raise; the caller sees a count of 0 and has to look in Errors to tell it
    // from an empty result.
    EXPECT_EQ(deleted.GetAll(), 0);
    ASSERT_EQ(deleted.Errors()->Count(), 1);
    EXPECT_EQ(deleted.Errors()->Item(1)->Number(), 3250u);
    EXPECT_EQ(deleted.Errors()->Item(1)->Field(), "");
    EXPECT_EQ(deleted.Errors()->Item(1)->Description(), "This feature is not enabled");
    // Item raises on the empty collection, whereas ItemExists only compares the position with
    // Count.
    ExpectRaises([&] { deleted.Item(1); }, platform_errors::kSubscriptOutOfRange);
    EXPECT_FALSE(deleted.ItemExists(1));

    // The next query starts afresh.
    qb.Answer(Response(Rs("ListDeletedQueryRs", ListDeleted("Customer", "8-1", "Gone"))));
    // Errors and members are both cleared before the request is built, so the 3250 is gone. The
    // answer holds one response only; the absent second one is skipped as an empty node.
    EXPECT_EQ(deleted.GetAll(14), 1);
    EXPECT_EQ(deleted.Errors()->Count(), 0);
}

}  // namespace
}  // namespace quadrel
