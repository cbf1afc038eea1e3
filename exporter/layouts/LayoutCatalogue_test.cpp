// The layout catalogue as a whole: list order, the fixed column counts of
// every type and variant, and a walk of every type under every combination
// of lines, edition and options.
#include "exporter/layouts/LayoutCatalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "exporter/layouts/GridLayout.h"

#if __has_include("exporter/options/ExportType.h")
#include "exporter/options/ExportType.h"
// Set only when the export type list can be included. It switches on the comparison with
// kExportTypes in the first test; without that header the other checks still compile and run.
#define TESSALY_HAS_EXPORT_TYPE_LIST 1
#endif

namespace tessaly {
namespace {

// Written out by hand rather than read from the catalogue, so that a moved, renamed or dropped
// entry there fails the first test. The variant walk also takes its types from here, so a new
// export type needs a line in this list too.
const std::vector<std::string> kListOrder = {
    "Account List",  "Orrinth Bill",       "Assembly Item List",  "Bill",
    "Bill Payment",  "Check",              "Credit Card Charge",  "Credit Card Credit",
    "Credit Memo",   "Customer List",      "Deposit",             "Deposit ABA",
    "Employee List", "Estimate",           "Group Item List",     "Journal Entry",
    "Journal Report", "Invoice",           "Invoice w/ Payments", "Item List",
    "Item Receipt",  "Other Name List",    "Payroll Detail Report", "Price Level List",
    "Purchase Order", "Receive Payment",   "Sales Order",         "Sales Receipt",
    "Statement Charge", "Time Tracking",   "Transaction Detail Report", "Vendor Credit",
    "Vendor List",
};

TEST(LayoutCatalogueTest, OneLayoutPerExportTypeInListOrder) {
    std::vector<std::string> names;
    for (const layouts::ExportLayout& entry : layouts::Catalogue()) {
        names.emplace_back(entry.exportType);
        // Comparing addresses rather than names also rules out duplicates: FindLayout returns the
        // first match, so a second entry with the same name would get the address of the earlier
        // one and fail.
        EXPECT_EQ(layouts::FindLayout(entry.exportType), &entry);
    }
    EXPECT_EQ(names, kListOrder);
    EXPECT_EQ(layouts::FindLayout("invoice"), nullptr);   // case counts
    EXPECT_EQ(layouts::FindLayout("Invoice "), nullptr);  // and blanks
#ifdef TESSALY_HAS_EXPORT_TYPE_LIST
    // Fatal on purpose: the loop below indexes both lists with one counter, so their sizes must
    // agree before it runs.
    ASSERT_EQ(kExportTypes.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(kExportTypes[i].name, names[i]);
#endif
}

// Every field not set here keeps its default. The fixed counts and positions below rely on those
// defaults adding no optional column such as "Currency" or "Template Name".
LayoutContext Plain(std::string type, bool suppress, LayoutEdition edition) {
    LayoutContext context;
    context.exportType = std::move(type);
    context.suppressLines = suppress;
    context.edition = std::move(edition);
    return context;
}

// Version 5.0 lies below the 7.0 and 8.0 thresholds of the version-dependent rows. "Purchase
// Order" with lines therefore counts 33 header and 19 line columns, 52 in all, without "TxnLine
// Manuf Part Number".
const LayoutEdition kUs{"5.0", 5.0, "US"};
const LayoutEdition kCanada{"CA3.0", 3.0, "CA"};
const LayoutEdition kBritain{"UK3.0", 3.0, "UK"};

TEST(LayoutCatalogueTest, FixedColumnCountsOfEveryVariant) {
    // Suppressed layouts have a single count, checked for both the US and the Canadian edition,
    // because the edition may only add columns when lines are shown.
    struct Counts {
        std::size_t suppressed, linesUs, linesNonUs;
    };
    // "Bill" shows how the three numbers relate: 18 header columns, 14 expense and item line
    // columns for 32, then one sales-tax-code column after each of the two line parts for 34
    // outside the US. Types with three equal numbers have no line variant.
    const std::map<std::string, Counts> expected = {
        {"Account List", {8, 8, 8}},
        {"Orrinth Bill", {18, 32, 34}},
        {"Assembly Item List", {14, 14, 14}},
        {"Bill", {18, 32, 34}},
        {"Bill Payment", {10, 16, 16}},
        {"Check", {16, 30, 32}},
        {"Credit Card Charge", {15, 29, 31}},
        {"Credit Card Credit", {15, 29, 31}},
        {"Credit Memo", {37, 49, 49}},
        {"Customer List", {50, 50, 50}},
        {"Deposit", {11, 11, 11}},
        {"Deposit ABA", {4, 4, 4}},
        {"Employee List", {33, 33, 33}},
        {"Estimate", {33, 47, 47}},
        {"Group Item List", {6, 6, 6}},
        {"Journal Entry", {11, 11, 11}},
        {"Journal Report", {13, 13, 13}},
        {"Invoice", {39, 51, 51}},
        {"Invoice w/ Payments", {41, 41, 41}},
        {"Item List", {20, 20, 20}},
        {"Item Receipt", {14, 28, 28}},
        {"Other Name List", {24, 24, 24}},
        {"Payroll Detail Report", {11, 11, 11}},
        {"Price Level List", {7, 7, 7}},
        {"Purchase Order", {33, 52, 52}},
        {"Receive Payment", {9, 13, 13}},
        {"Sales Order", {37, 49, 49}},
        {"Sales Receipt", {36, 48, 48}},
        {"Statement Charge", {12, 12, 12}},
        {"Time Tracking", {14, 14, 14}},
        {"Transaction Detail Report", {13, 13, 13}},
        {"Vendor Credit", {16, 30, 30}},
        {"Vendor List", {32, 32, 32}},
    };
    // A map silently drops a repeated key, so a type entered twice above, in place of another,
    // leaves 32 entries and stops the test here.
    ASSERT_EQ(expected.size(), kListOrder.size());
    for (const auto& [type, counts] : expected) {
        EXPECT_EQ(LayOutGrid(Plain(type, true, kUs), {}).columns.size(), counts.suppressed) << type;
        EXPECT_EQ(LayOutGrid(Plain(type, true, kCanada), {}).columns.size(), counts.suppressed)
            << type;
        EXPECT_EQ(LayOutGrid(Plain(type, false, kUs), {}).columns.size(), counts.linesUs) << type;
        EXPECT_EQ(LayOutGrid(Plain(type, false, kCanada), {}).columns.size(), counts.linesNonUs)
            << type;
    }
}

// Keeps the grid order, so comparing two results checks the positions as well as the names.
std::vector<std::string> Titles(const GridLayout& layout) {
    std::vector<std::string> titles;
    for (const LayoutColumn& column : layout.columns) titles.push_back(column.title);
    return titles;
}

// Each pair names one column table in the catalogue today. Should one type of a pair get a table
// of its own, this holds it to the same titles in the same order, with and without lines and in
// both editions.
TEST(LayoutCatalogueTest, SharedLayoutsAreIdentical) {
    for (bool suppress : {false, true}) {
        for (const LayoutEdition& edition : {kUs, kCanada}) {
            EXPECT_EQ(Titles(LayOutGrid(Plain("Bill", suppress, edition), {})),
                      Titles(LayOutGrid(Plain("Orrinth Bill", suppress, edition), {})));
            EXPECT_EQ(Titles(LayOutGrid(Plain("Credit Card Charge", suppress, edition), {})),
                      Titles(LayOutGrid(Plain("Credit Card Credit", suppress, edition), {})));
        }
    }
}

TEST(LayoutCatalogueTest, TitlesAsTheExportFilesCarryThem) {
    struct Case {
        const char* type;
        std::size_t position;
        const char* title;
    };
    // Positions count from 0 in the with-lines US layout. In "Bill Payment" the ten header columns
    // take 0 to 9 and the line columns start at 10, which puts "Balance Remaining" at 13. Titles
    // are compared letter for letter, odd spellings included, so correcting one in a table fails
    // here.
    const Case cases[] = {
        {"Customer List", 29, "Saluation"},   {"Employee List", 24, "Saluation"},
        {"Check", 5, "Address Line 1"},       {"Check", 6, "Address Line2"},
        {"Check", 14, "To be printed"},       {"Credit Card Charge", 2, "Ref Number"},
        {"Credit Card Charge", 15, "ExpLine Account"}, {"Deposit", 0, "TxnID"},
        {"Deposit", 7, "Chk No."},            {"Deposit", 8, "Pmt Meth."},
        {"Journal Entry", 0, "TxnId"},        {"Time Tracking", 0, "TxnID"},
        {"Statement Charge", 11, "AR Account"}, {"Statement Charge", 9, "DueDate"},
        {"Invoice w/ Payments", 2, "Customer Acct Number"},
        {"Sales Receipt", 47, "Deposit to Account"},
        {"Receive Payment", 7, "Deposit To Account"},
        {"Receive Payment", 11, "Applied to Invoice Disc Account"},
        {"Bill Payment", 13, "Balance Remaining"}, {"Item List", 10, "Account/Income Account"},
        {"Item List", 19, "Unit of Measure"},  {"Journal Report", 1, "Trans #"},
        {"Journal Report", 12, "2"},           {"Vendor List", 31, "Eligible for 1099"},
        {"Purchase Order", 32, "Vendor Message"}, {"Estimate", 46, "Markup Is Percent"},
    };
    for (const Case& c : cases) {
        const GridLayout layout = LayOutGrid(Plain(c.type, false, kUs), {});
        // Guards the index on the next line; a layout that is too short ends the test instead of
        // reading past its columns.
        ASSERT_LT(c.position, layout.columns.size()) << c.type;
        EXPECT_EQ(layout.columns[c.position].title, c.title) << c.type << " " << c.position;
    }
}

TEST(LayoutCatalogueTest, AKeyFindsTheFirstOfTwoColumns) {
    // The first five types carry "Class" twice, and a lookup by key must give the earlier
    // position. "Statement Charge" has it once and serves as the plain case.
    const std::map<std::string, std::size_t> classAt = {
        {"Invoice", 5}, {"Invoice w/ Payments", 5}, {"Credit Memo", 5},
        {"Estimate", 4}, {"Sales Order", 4},       {"Statement Charge", 10},
    };
    for (const auto& [type, position] : classAt) {
        EXPECT_EQ(LayOutGrid(Plain(type, false, kUs), {}).FindColumn("Class"), position) << type;
    }
}

// Every type, lines or not, three editions and every option: keys are the
// trimmed titles, and only the layouts that carry "Class" twice repeat a title.
TEST(LayoutCatalogueTest, EveryVariantKeysItsColumnsAndRepeatsNoTitle) {
    // These types must show "Class" twice in every variant, suppressed ones included, so the
    // second column cannot depend on lines being shown.
    const std::set<std::string> twoClasses = {"Invoice", "Invoice w/ Payments", "Credit Memo",
                                              "Estimate", "Sales Order"};
    // Uses US 13.0 instead of kUs so that the rows needing version 7.0 or 8.0 take part; the two
    // 3.0 editions cover the layouts without them.
    const LayoutEdition editions[] = {{"13.0", 13.0, "US"}, kCanada, kBritain};
    // Covers all four owner words, with two entries for "Customer" so that one insertion point has
    // to yield several columns. The names differ from each other, so a repeated one means that an
    // entry was inserted twice.
    const std::vector<LayoutCustomField> customFields = {
        {"Customer", "Cust Region"}, {"Customer", "Cust Rank"}, {"Vendor", "Vend Rating"},
        {"Employee", "Emp Badge"},   {"Item", "Item Colour"},
    };
    // One bit of the mask per option, giving 256 combinations; mask 5, for example, turns on
    // multicurrency and inventory sites. A further option needs its own bit, a higher number here
    // and a new factor in the final count.
    constexpr unsigned kOptions = 8;
    std::size_t layoutsWalked = 0;
    for (const std::string& type : kListOrder) {
        for (bool suppress : {false, true}) {
            for (const LayoutEdition& edition : editions) {
                for (unsigned mask = 0; mask < (1u << kOptions); ++mask) {
                    LayoutContext context = Plain(type, suppress, edition);
                    context.multiCurrency = mask & 1u;
                    context.unitsOfMeasure = mask & 2u;
                    context.inventorySites = mask & 4u;
                    context.showEmail = mask & 8u;
                    context.showTemplate = mask & 16u;
                    context.showCustomerMessage = mask & 32u;
                    context.customFieldsEnabled = mask & 64u;
                    // Filled in whether or not the switch above is on, so the walk also covers a
                    // company that has custom fields while they are turned off. The user field
                    // count below is handled the same way.
                    context.customFields = customFields;
                    context.userFieldsOn = mask & 128u;
                    context.userFieldCount = 3;
                    const GridLayout layout = LayOutGrid(context, {});
                    ++layoutsWalked;
                    ASSERT_TRUE(layout.Completed());
                    std::map<std::string, int> seen;
                    for (const LayoutColumn& column : layout.columns) {
                        ASSERT_EQ(column.key, column.title) << type;  // no title has blanks around
                        ASSERT_EQ(column.title.find(','), std::string::npos) << type;
                        ++seen[column.title];
                    }
                    for (const auto& [title, count] : seen) {
                        // The && binds before the ?:, so 2 is allowed only for "Class" in one of
                        // the five types; "Class" in "Purchase Order", for example, may appear
                        // once.
                        const int allowed = title == "Class" && twoClasses.count(type) ? 2 : 1;
                        ASSERT_LE(count, allowed) << type << ": \"" << title << "\"";
                    }
                    // The limit above would also accept one "Class" or none, so the exact number
                    // is checked separately. A missing title reads as 0 from the map and fails.
                    if (twoClasses.count(type)) {
                        ASSERT_EQ(seen["Class"], 2) << type;
                    }
                }
            }
        }
    }
    // 33 types by 2 line settings by 3 editions by 256 masks make 50688 layouts. A failed ASSERT
    // leaves the test early, so this line is reached only after every layout has passed; it
    // catches a loop that was cut short.
    EXPECT_EQ(layoutsWalked, kListOrder.size() * 2 * 3 * 256);
}

}  // namespace
}  // namespace tessaly
