// The enumeration and report catalogues as the start-up routine builds them,
// and the conversions that the writers and parsers call.
#include "library/framework/Catalogue.h"

#include <gtest/gtest.h>

#include "library/framework/ReportDescriptor.h"
#include "library/framework/Startup.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel {
namespace {

using testing::RaisedBy;

// The tests read the catalogue the start-up routine has built and compare it with literal counts,
// codes and texts, so a change to a table shows up here. They go from the catalogue's shape,
// through the conversions in both directions, to the lookups of a single enumeration and the
// report descriptors. Failing calls are run inside a lambda, and the error they raise is checked
// by number and, in places, by source and text. The helper makes an enumeration code from a plain
// number, which also allows numbers outside the catalogue such as 0 and 57.
ywEnumerationType Enum(int n) { return static_cast<ywEnumerationType>(n); }

TEST(Catalogue, HoldsTheFiftySixEnumerationsByPosition) {
    const Enumerations& c = Catalogue();
    ASSERT_EQ(c.Count(), 56);
    long values = 0, filled = 0;
    for (long p = 1; p <= 56; ++p) {
        // The reports are left out here and counted below; the total is that of the value rows in
        // the enumeration table.
        if (p == yweReport) continue;
        values += c.Item(p)->Count();
        filled += c.Item(p)->Count() > 0;
    }
    // Of the 55 enumerations visited, 52 have values; the other three are 9, 12 and 13, checked
    // below.
    EXPECT_EQ(filled, 52);
    EXPECT_EQ(values, 674);
    EXPECT_EQ(c.Item(1)->Count(), 3);
    EXPECT_EQ(c.Item(yweObjectType)->Count(), 70);
    EXPECT_EQ(c.Item(yweReport)->Count(), 89);
    EXPECT_EQ(c.Item(yweReportField)->Count(), 114);
    for (int empty : {9, 12, 13}) EXPECT_EQ(c.Item(empty)->Count(), 0);
    EXPECT_EQ(c.NameAt(38), "Report Row/Col Returns");
    EXPECT_EQ(c.Item(yweFieldNames).get(), &CatalogueEnum(yweFieldNames));
    EXPECT_EQ(DoneStatusEnum().ItemByCode(3)->Description(), "NotDoneOnly");
}

TEST(Catalogue, CodesToTexts) {
    // Code 42 has a tag of its own, while 41 and 3 fall back to the key, the description without
    // spaces.
    EXPECT_EQ(EnumCodeToXmlTag(42, yweObjectType), "BillPaymentCheck");
    EXPECT_EQ(EnumCodeToXmlTag(41, yweObjectType), "ReceivePayment");
    EXPECT_EQ(EnumCodeToXmlTag(3, yweObjectType), "ItemService");
    EXPECT_EQ(EnumCodeToDescription(3, yweObjectType), "Item Service");
    EXPECT_EQ(EnumCodeToXmlTag(2, yweReportPostingStatusFilter), "NonPosting");
    EXPECT_EQ(EnumCodeToXmlTag(64, yweDataBaseTableName), "DataExtDef");
    EXPECT_EQ(EnumCodeToXmlTag(3, yweFieldNames), "SalesDesc");
    EXPECT_EQ(EnumCodeToXmlTag(1, yweReport), "1099Detail");

    const Error e = RaisedBy([] { EnumCodeToXmlTag(70000, yweObjectType); });
    EXPECT_EQ(e.Number(), 0x800403EFu);
    EXPECT_EQ(e.Source(), "Quadrel");
    EXPECT_EQ(e.Description(), "An invalid enumeration value was supplied.");
    // Codes the interface enumerations define but the catalogue lacks, empty
    // enumerations and enumerations outside the catalogue.
    for (const auto& bad : {std::pair{70, 2}, {72, 2}, {25, 3}, {99, 6}, {66, 53}, {120, 56}, {1, 9},
                            {1, 0}, {1, 57}}) {
        const int code = bad.first, which = bad.second;  // clang 14 lambdas capture no structured binding
        EXPECT_EQ(RaisedBy([&] { EnumCodeToDescription(code, Enum(which)); }).Number(), 0x800403EFu)
            << code << " in " << which;
    }
}

TEST(Catalogue, TextsToCodes) {
    EXPECT_EQ(EnumStringToCode("not paid only", ywePaidStatus), 3);
    EXPECT_EQ(EnumStringToCode("PaidOnly", ywePaidStatus), 2);
    // The key of code 42 is BillPayment and its element text BillPaymentCheck; this lookup knows
    // the key alone, so the tag fails further down.
    EXPECT_EQ(EnumStringToCode("billpayment", yweObjectType), 42);
    // Both texts strip to nothing and find the value filed under the empty key.
    EXPECT_EQ(EnumStringToCode("", yweDeliveryMethod), 0);
    EXPECT_EQ(EnumStringToCode("   ", yweDeliveryMethod), 0);
    const Error e = RaisedBy([] { EnumStringToCode("BillPaymentCheck", yweObjectType); });  // keys only
    EXPECT_EQ(e.Number(), 0x800403F0u);
    EXPECT_EQ(e.Source(), "Quadrel");
    EXPECT_EQ(e.Description(), "An invalid enumeration string was supplied.");

    EXPECT_EQ(EnumXmlTagToCode("OpenPOs", yweReport), 17);
    EXPECT_EQ(EnumXmlTagToCode("CustomTxnDetail", yweReport), 88);
    EXPECT_EQ(EnumStringToCode("Open Purchase Orders", yweReport), 17);
    // Element texts match exactly: the first differs from OpenPOs in case, the second is the key,
    // which the report's own tag replaces.
    for (const char* bad : {"openpos", "OpenPurchaseOrders"}) {
        EXPECT_EQ(RaisedBy([&] { EnumXmlTagToCode(bad, yweReport); }).Number(), 0x800403F0u) << bad;
    }
    EXPECT_EQ(RaisedBy([] { EnumStringToCode("OpenPOs", yweReport); }).Number(), 0x800403F0u);
    // Enumeration 12 exists but is empty, while 57 is not there at all; both misses end in the
    // same error.
    EXPECT_EQ(RaisedBy([] { EnumStringToCode("x", Enum(12)); }).Number(), 0x800403F0u);
    EXPECT_EQ(RaisedBy([] { EnumXmlTagToCode("x", Enum(57)); }).Number(), 0x800403F0u);
}

TEST(Catalogue, PositionsDifferFromCodesWhereTheTableSaysSo) {
    const YXEnum& jobs = CatalogueEnum(yweJobStatus);
    // Code 0 takes position 1, so Item(1) gives None while ItemByCode(1) gives Pending.
    EXPECT_EQ(jobs.Item(1)->Code(), 0);
    EXPECT_EQ(jobs.Item(1)->Description(), "None");
    EXPECT_EQ(jobs.ItemByCode(1)->Description(), "Pending");

    const YXEnum& types = CatalogueEnum(yweObjectType);
    // Codes 13 and 14 stand in swapped positions, so a position mistaken for a code names the
    // other value.
    EXPECT_EQ(types.Item(13)->Code(), 14);
    EXPECT_EQ(types.Item(14)->Code(), 13);
    const YXEnum& lists = CatalogueEnum(yweListType);
    EXPECT_EQ(lists.Item(24)->Description(), "Tax Codes");
    EXPECT_EQ(lists.Item(24)->Code(), 54);
    // Price-level references find their list under this key.
    EXPECT_EQ(lists.ItemByCode(55)->CollectionKey(), "PriceLevels");
    EXPECT_EQ(CatalogueEnum(yweFieldNames).Item(15)->Code(), 100);

    const Error e = RaisedBy([&] { jobs.ItemByCode(9); });
    EXPECT_EQ(e.Number(), 0x800403EBu);
    EXPECT_EQ(e.Source(), "Quadrel: TypeCodes");
    EXPECT_EQ(e.Description(), "Unknown Code");
}

TEST(YXEnum, KeysIgnoreSpacesAndCase) {
    const YXEnum& paid = CatalogueEnum(ywePaidStatus);
    EXPECT_TRUE(paid.ItemExists("  Paid Only  "));
    EXPECT_TRUE(paid.ItemExists(3));
    EXPECT_FALSE(paid.ItemExists(4));
    EXPECT_FALSE(paid.ItemExists("2"));  // a text is a key, never a position
    EXPECT_EQ(RaisedBy([&] { paid.Item("2"); }).Number(), platform_errors::kInvalidProcedureCall);
    // The position overload raises a different error from the key overload; the literal 0 picks it
    // because an integer conversion ranks above one to string_view.
    EXPECT_EQ(RaisedBy([&] { paid.Item(0); }).Number(), platform_errors::kSubscriptOutOfRange);
    EXPECT_EQ(paid.Item("paidonly")->Code(), 2);

    YXEnum copy;
    copy.Add(1, "All");
    copy.Add(2, "Paid Only");
    EXPECT_EQ(RaisedBy([&] { copy.Add(4, "paid only"); }).Number(), platform_errors::kDuplicateKey);
    EXPECT_EQ(RaisedBy([&] { copy.Add(5, "PaidOnly"); }).Number(), platform_errors::kDuplicateKey);
    // Each refused Add threw before the value was stored, so the count still stands at two.
    EXPECT_EQ(copy.Count(), 2);
    copy.Add(0, "");
    // A blank strips to the empty key, which the value with code 0 already holds.
    EXPECT_EQ(RaisedBy([&] { copy.Add(6, " "); }).Number(), platform_errors::kDuplicateKey);
    EXPECT_EQ(copy.Item("")->Code(), 0);
}

TEST(ReportCatalogue, DescribesEveryReport) {
    const YXEnum& reports = CatalogueEnum(yweReport);
    auto report = [&](long code) { return std::dynamic_pointer_cast<rptDescriptor>(reports.Item(code)); };

    const auto detail = report(88);
    // The cast gives null if the value is no descriptor, so the test stops here before using it.
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->Description(), "Transaction Detail");
    EXPECT_EQ(detail->ReportType(), ReportTypeCustomDetail);
    EXPECT_EQ(detail->ReportGroup(), 13);
    EXPECT_EQ(detail->ReportTypeXml(), "CustomTxnDetail");
    EXPECT_EQ(report(89)->ReportTypeXml(), "CustomSummary");
    EXPECT_EQ(report(89)->ReportType(), ReportTypeCustomSummary);
    EXPECT_EQ(ReportRequestFamily(report(33)->ReportType()), "Aging");

    int with_txns = 0;
    for (long code = 1; code <= reports.Count(); ++code) {
        EXPECT_EQ(report(code)->Code(), code);
        // Shared pointers compare by address: position and code must lead to the same object,
        // which is why a position from EnumXmlTagToCode can serve as a report code.
        EXPECT_EQ(reports.ItemByCode(static_cast<std::int16_t>(code)), reports.Item(code));
        with_txns += report(code)->HasTxns();
        EXPECT_EQ(report(code)->NoDateAllowed(), code == 48) << code;
    }
    EXPECT_EQ(with_txns, 40);
    EXPECT_TRUE(report(15)->NeedAccount());
    EXPECT_TRUE(report(63)->NeedEntity());
    EXPECT_EQ(reports.Item("profit and loss standard")->Code(), 52);

    const rptDescriptor blank;
    EXPECT_EQ(blank.Code(), 0);
    EXPECT_EQ(blank.Description(), "");
    EXPECT_EQ(blank.ReportType(), 0);
    EXPECT_FALSE(blank.HasTxns());
}

}  // namespace
}  // namespace quadrel
