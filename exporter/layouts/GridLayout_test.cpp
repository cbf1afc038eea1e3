// The layout engine: variants, appended columns, custom-field and
// user-defined columns, filter controls, column types and nesting.
#include "exporter/layouts/GridLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error/Error.h"

namespace tessaly {
namespace {

// Version 13.0 passes both version gates (7.0 and 8.0), and the country keeps it out of the non-US
// rows.
LayoutEdition UsEdition() { return {"13.0", 13.0, "US"}; }
// Non-US by its "CA" prefix, while 3.0 stays below both version gates. Tests use it to separate
// the two kinds of condition.
LayoutEdition CanadianEdition() { return {"CA3.0", 3.0, "CA"}; }

// All optional features and switches keep their defaults, which are off, so a test sees the bare
// layout plus whatever it turns on itself.
LayoutContext Context(std::string type, bool suppress = false) {
    LayoutContext context;
    context.exportType = std::move(type);
    context.suppressLines = suppress;
    context.edition = UsEdition();
    return context;
}

// Leaves the edition, the custom fields and the user-defined fields alone; tests that need those
// set them separately.
void AllOptionsOn(LayoutContext& context) {
    context.multiCurrency = true;
    context.unitsOfMeasure = true;
    context.inventorySites = true;
    context.showEmail = true;
    context.showTemplate = true;
    context.showCustomerMessage = true;
}

std::vector<std::string> Titles(const GridLayout& layout) {
    std::vector<std::string> titles;
    for (const LayoutColumn& column : layout.columns) titles.push_back(column.title);
    return titles;
}

std::string TitleAt(const GridLayout& layout, std::size_t position) {
    return position < layout.columns.size() ? layout.columns[position].title : "<none>";
}

// The empty lookup leaves all data types unset, which suits tests that look only at columns and
// filters.
GridLayout Lay(const LayoutContext& context) { return LayOutGrid(context, {}); }

TEST(LayoutColumns, InvoiceSuppressedWithEveryOption) {
    LayoutContext context = Context("Invoice", true);
    AllOptionsOn(context);
    const GridLayout layout = Lay(context);
    // The suppressed invoice has 39 columns of its own. Two for currency and one each for email,
    // template and message make 44.
    ASSERT_EQ(layout.columns.size(), 44u);
    EXPECT_EQ(TitleAt(layout, 37), "Other");
    EXPECT_EQ(TitleAt(layout, 38), "SubTotal");
    EXPECT_EQ(TitleAt(layout, 39), "Currency");
    EXPECT_EQ(TitleAt(layout, 40), "Exchange Rate");
    EXPECT_EQ(TitleAt(layout, 41), "Customer Email");
    EXPECT_EQ(TitleAt(layout, 42), "Template Name");
    EXPECT_EQ(TitleAt(layout, 43), "Customer Message");
    // Both features are switched on in the context, so their absence shows that the rows also need
    // transaction lines.
    EXPECT_FALSE(layout.FindColumn("Unit of Measure"));
    EXPECT_FALSE(layout.FindColumn("Inventory Site"));
}

TEST(LayoutColumns, InvoiceWithLinesAndEveryOption) {
    LayoutContext context = Context("Invoice");
    AllOptionsOn(context);
    const GridLayout layout = Lay(context);
    // Here 51 own columns end with "SubTotal" at position 50. Unit and site add two, currency two,
    // and the email, template and message columns three, giving 58.
    ASSERT_EQ(layout.columns.size(), 58u);
    EXPECT_EQ(TitleAt(layout, 38), "TxnLine Service Date");
    EXPECT_EQ(TitleAt(layout, 50), "SubTotal");
    EXPECT_EQ(TitleAt(layout, 51), "Unit of Measure");
    EXPECT_EQ(TitleAt(layout, 52), "Inventory Site");
    EXPECT_EQ(TitleAt(layout, 53), "Currency");
    EXPECT_EQ(TitleAt(layout, 54), "Exchange Rate");
    EXPECT_EQ(TitleAt(layout, 57), "Customer Message");
}

TEST(LayoutColumns, SalesOrderCustomFieldsOfItsOwnersInTableOrder) {
    LayoutContext context = Context("Sales Order");
    AllOptionsOn(context);
    context.customFieldsEnabled = true;
    // One entry per case of interest: two customer fields to show that order is kept, a vendor
    // field that a sales order must skip, and an item field that appears only with lines.
    context.customFields = {{"Customer", "A"}, {"Customer", "B"}, {"Vendor", "C"}, {"Item", "D"}};
    context.userFieldsOn = true;
    context.userFieldCount = 2;
    const GridLayout layout = Lay(context);
    const std::vector<std::string> titles = Titles(layout);
    // The first 49 columns are the fixed ones, so the tail holds the 12 optional ones and the
    // total is 61. Custom fields stand between the site and currency columns, not at the end,
    // because their place is set by a row of the table.
    const std::vector<std::string> tail(titles.begin() + 49, titles.end());
    EXPECT_EQ(layout.columns.size(), 61u);
    EXPECT_EQ(tail, (std::vector<std::string>{"Unit of Measure", "Inventory Site", "A", "B", "D",
                                              "Currency", "Exchange Rate", "Customer Email",
                                              "Template Name", "Customer Message",
                                              "User Defined 1", "User Defined 2"}));

    // The same context is reused with only the variant changed. The item field "D" goes because
    // the owner mask for suppressed lines is a different one.
    context.suppressLines = true;  // the customer fields only, no units or sites
    const GridLayout suppressed = Lay(context);
    EXPECT_EQ(TitleAt(suppressed, 35), "SubTotal");
    EXPECT_EQ(TitleAt(suppressed, 36), "Customer Account Number");
    EXPECT_EQ(TitleAt(suppressed, 37), "A");
    EXPECT_EQ(TitleAt(suppressed, 38), "B");
    EXPECT_EQ(TitleAt(suppressed, 39), "Currency");
    // Positions 0 to 38 end with field "B". Two currency columns, email, template, message and two
    // user-defined columns bring the total to 46.
    EXPECT_EQ(suppressed.columns.size(), 46u);
}

// Appended columns of one option at a time, counted where the Parts count them.
TEST(LayoutColumns, OptionalColumnsByType) {
    // `count` is the size of the whole layout, while `titles` lists only the positions worth
    // checking. An unwanted extra column is caught by the count even when the listed titles still
    // fit.
    struct Case {
        const char* type;
        bool suppress;
        // A plain function pointer is enough because the lambdas below capture nothing. A lambda
        // with a capture would not convert to it.
        void (*options)(LayoutContext&);
        std::size_t count;
        std::vector<std::pair<std::size_t, const char*>> titles;
    };
    const auto allButCustomAndUser = [](LayoutContext& c) { AllOptionsOn(c); };
    const auto currencyOnly = [](LayoutContext& c) { c.multiCurrency = true; };
    const auto unitsOnly = [](LayoutContext& c) { c.unitsOfMeasure = true; };
    const auto emailAndCurrency = [](LayoutContext& c) { c.showEmail = c.multiCurrency = true; };
    const auto twoUserFields = [](LayoutContext& c) {
        c.userFieldsOn = true;
        c.userFieldCount = 2;
    };
    // Pairs of rows show one option under both variants: units add nothing to a suppressed
    // Estimate (33 columns, ending with "SubTotal") but a column at 47 with lines. Other rows show
    // options a type ignores: with every option on, Time Tracking still ends with "IsBilled" at
    // 13. Customer List gets "Currency" as its last column, with no exchange rate after it.
    const Case cases[] = {
        {"Credit Memo", false, allButCustomAndUser, 53,
         {{49, "Currency"}, {50, "Exchange Rate"}, {51, "Customer Email"}, {52, "Template Name"}}},
        {"Estimate", true, unitsOnly, 33, {{32, "SubTotal"}}},
        {"Estimate", false, unitsOnly, 48, {{47, "Unit of Measure"}}},
        {"Sales Receipt", true, currencyOnly, 38, {{36, "Currency"}, {37, "Exchange Rate"}}},
        {"Receive Payment", true, emailAndCurrency, 13,
         {{9, "Customer Email"}, {10, "Customer Account Number"}, {11, "Currency"}}},
        {"Receive Payment", false, allButCustomAndUser, 17, {{12, "Applied to Invoice Disc Amount"}}},
        {"Invoice w/ Payments", false, allButCustomAndUser, 41, {{40, "Payment Amount"}}},
        {"Customer List", false, currencyOnly, 51, {{50, "Currency"}}},
        {"Item List", false, allButCustomAndUser, 20, {{19, "Unit of Measure"}}},
        {"Deposit ABA", false, twoUserFields, 6, {{4, "User Defined 1"}, {5, "User Defined 2"}}},
        {"Purchase Order", true, allButCustomAndUser, 36,
         {{33, "Currency"}, {34, "Exchange Rate"}, {35, "Template Name"}}},
        {"Bill", true, allButCustomAndUser, 20, {{18, "Currency"}}},
        {"Bill Payment", false, allButCustomAndUser, 18, {{16, "Currency"}}},
        {"Time Tracking", false, allButCustomAndUser, 14, {{13, "IsBilled"}}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh context, so options set by one row cannot leak into the
        // next.
        LayoutContext context = Context(c.type, c.suppress);
        c.options(context);
        const GridLayout layout = Lay(context);
        EXPECT_EQ(layout.columns.size(), c.count) << c.type;
        for (const auto& [position, title] : c.titles) {
            EXPECT_EQ(TitleAt(layout, position), title) << c.type << " " << position;
        }
    }
}

TEST(LayoutColumns, CheckByEditionAndVariant) {
    LayoutContext context = Context("Check");
    context.edition = CanadianEdition();
    GridLayout layout = Lay(context);
    // The Canadian layout has two tax-code columns, at 22 and 31, that the US one lacks, hence 32
    // columns here against 30 below.
    ASSERT_EQ(layout.columns.size(), 32u);
    EXPECT_EQ(TitleAt(layout, 22), "TxnExpLine Sales Tax Code");
    EXPECT_EQ(TitleAt(layout, 31), "TxnItemLine Sales Tax Code");

    context.edition = {"7.0", 7.0, "US"};
    layout = Lay(context);
    ASSERT_EQ(layout.columns.size(), 30u);
    // With the expense tax code gone, the first item column moves up from 23 to 22.
    EXPECT_EQ(TitleAt(layout, 22), "TxnItemLine Item");

    context.suppressLines = true;
    context.multiCurrency = true;
    context.edition = CanadianEdition();  // no tax-code columns without lines
    layout = Lay(context);
    // The suppressed check has 16 columns of its own, ending with "Memo", and multicurrency adds
    // two. The edition is non-US again, so a tax-code row that did not also need lines would raise
    // the count.
    ASSERT_EQ(layout.columns.size(), 18u);
    EXPECT_EQ(TitleAt(layout, 15), "Memo");
    EXPECT_EQ(TitleAt(layout, 16), "Currency");
    EXPECT_EQ(TitleAt(layout, 17), "Exchange Rate");
}

TEST(LayoutColumns, NonUsEditionTest) {
    struct Case {
        LayoutEdition edition;
        bool nonUs;
    };
    // The cases go through both halves of the test. "OZ" is not a listed prefix, so OZ3.0 is
    // US-like until the number reaches 6.0. "5.0" with country CA fails both halves, while "7.0"
    // with CA passes by number and country. The lower-case "ca3.0" shows that the prefix is
    // compared with case.
    const Case cases[] = {
        {{"CA3.0", 3.0, "CA"}, true},  {{"UK3.0", 3.0, "UK"}, true},
        {{"AU2.0", 2.0, "US"}, true},  // the prefix decides whatever the country
        {{"OZ3.0", 3.0, "OZ"}, false}, {{"OZ6.0", 6.0, "OZ"}, true},
        {{"7.0", 7.0, "US"}, false},   {{"7.0", 7.0, "CA"}, true},
        {{"5.0", 5.0, "CA"}, false},   {{"6.0", 6.0, ""}, true},  // a failed country read
        {{"ca3.0", 3.0, "ca"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNonUsLayoutEdition(c.edition), c.nonUs) << c.edition.versionText << " "
                                                            << c.edition.country;
    }
}

TEST(LayoutColumns, VersionGates) {
    LayoutContext order = Context("Purchase Order");
    order.unitsOfMeasure = true;
    // Exactly 7.0 is used because the gate is inclusive: the part-number column must already be
    // there.
    order.edition = {"7.0", 7.0, "US"};
    GridLayout layout = Lay(order);
    EXPECT_EQ(TitleAt(layout, 51), "TxnLine Service Date");
    EXPECT_EQ(TitleAt(layout, 52), "TxnLine Manuf Part Number");
    EXPECT_EQ(TitleAt(layout, 53), "Unit of Measure");
    // Below the gate the part-number row is dropped and the unit column closes the gap, moving
    // from 53 to 52.
    order.edition = {"6.1", 6.1, "US"};
    layout = Lay(order);
    EXPECT_EQ(TitleAt(layout, 52), "Unit of Measure");
    EXPECT_FALSE(layout.FindColumn("TxnLine Manuf Part Number"));

    LayoutContext journal = Context("Journal Entry");
    journal.multiCurrency = true;
    journal.edition = CanadianEdition();
    // Multicurrency is on, yet version 3.0 misses a gate on the journal's currency rows, leaving
    // 11 columns.
    EXPECT_EQ(Lay(journal).columns.size(), 11u);
    LayoutContext deposit = journal;
    deposit.exportType = "Deposit";
    EXPECT_EQ(Lay(deposit).columns.size(), 13u);
    // At 8.0 the currency and exchange-rate columns join the same journal, so 11 becomes 13.
    journal.edition = {"8.0", 8.0, "US"};
    EXPECT_EQ(Titles(Lay(journal)).back(), "Exchange Rate");
    EXPECT_EQ(Lay(journal).columns.size(), 13u);
}

TEST(LayoutColumns, ListCurrencyAndCustomFields) {
    LayoutContext context = Context("Vendor List");
    context.multiCurrency = true;
    context.customFieldsEnabled = true;
    // Only the two vendor entries belong to this list. They take positions 33 and 34, after the
    // currency column, and the customer and item fields are passed over.
    context.customFields = {{"Customer", "Region"}, {"Vendor", "Rating"}, {"Vendor", "Notes"},
                            {"Item", "Colour"}};
    const GridLayout layout = Lay(context);
    ASSERT_EQ(layout.columns.size(), 35u);
    EXPECT_EQ(TitleAt(layout, 32), "Currency");
    EXPECT_EQ(TitleAt(layout, 33), "Rating");
    EXPECT_EQ(TitleAt(layout, 34), "Notes");  // a second "Notes": titles are not made unique

    context.exportType = "Account List";  // never a currency or custom-field column
    EXPECT_EQ(Lay(context).columns.size(), 8u);
    context.exportType = "Employee List";
    EXPECT_EQ(Lay(context).columns.size(), 33u);
}

TEST(LayoutColumns, CustomFieldTableWalk) {
    LayoutContext context = Context("Customer List");
    context.customFieldsEnabled = true;
    // The owner word is matched with case, so "customer" adds nothing but does not end the walk.
    // The empty owner word does end it, and the valid entry behind it is never reached. One column
    // joins the 50 fixed ones.
    context.customFields = {{"Customer", " Padded "}, {"customer", "Wrong case"}, {"", ""},
                            {"Customer", "After the end"}};
    GridLayout layout = Lay(context);
    ASSERT_EQ(layout.columns.size(), 51u);
    EXPECT_EQ(layout.columns[50].title, " Padded ");  // the title as stored, the key trimmed
    EXPECT_EQ(layout.columns[50].key, "Padded");

    context.customFields.assign(60, {"Customer", "Field"});  // only 51 entries are read
    EXPECT_EQ(Lay(context).columns.size(), 50u + 51u);

    // The 60 entries are still in the context; the switch alone keeps them out.
    context.customFieldsEnabled = false;
    EXPECT_EQ(Lay(context).columns.size(), 50u);
}

TEST(LayoutColumns, UserDefinedColumnsEndEveryLayout) {
    LayoutContext context = Context("Statement Charge");
    context.userFieldsOn = true;
    context.userFieldCount = 3;
    GridLayout layout = Lay(context);
    // Statement Charge has 12 columns of its own, so the user-defined ones take positions 12 to 14
    // and are numbered from 1.
    ASSERT_EQ(layout.columns.size(), 15u);
    EXPECT_EQ(TitleAt(layout, 12), "User Defined 1");
    EXPECT_EQ(TitleAt(layout, 14), "User Defined 3");

    context.userFieldCount = 250;
    // The count of 250 is cut to 100, and 12 + 100 makes 112.
    EXPECT_EQ(Lay(context).columns.size(), 112u);
    // The count stays at 250 here, which shows that it has no effect while the switch is off.
    context.userFieldsOn = false;
    EXPECT_EQ(Lay(context).columns.size(), 12u);
}

TEST(LayoutColumns, UnknownTypeKeepsOneEmptyColumn) {
    // One letter more than the known type "Invoice"; names are compared whole, so this finds no
    // layout.
    LayoutContext context = Context("Invoices");
    context.userFieldsOn = true;
    context.userFieldCount = 1;
    const GridLayout layout = Lay(context);
    // User-defined columns are appended even to an unknown type, after the single untitled column.
    EXPECT_EQ(Titles(layout), (std::vector<std::string>{"", "User Defined 1"}));
    EXPECT_EQ(layout.option0Caption, "Ref No");
    // In these conditions an optional counts as true when it is set, whatever its value. A field
    // set to false would therefore fail the check too, as it should: an unknown type must touch no
    // control.
    EXPECT_FALSE(layout.filter.select || layout.filter.option0Enabled ||
                 layout.filter.option1Enabled || layout.filter.suppressEnabled ||
                 layout.filter.suppressTicked);
}

TEST(LayoutFilterControls, ReportsDateOnlyWithTheBoxTicked) {
    const GridLayout layout = Lay(Context("Journal Report"));
    EXPECT_EQ(layout.filter.select, 1);
    EXPECT_EQ(layout.option0Caption, "Name");
    // Comparing with false demands a field that is set and false. The EXPECT_FALSE on the next
    // line demands an unset field instead; the two checks are not interchangeable.
    EXPECT_EQ(layout.filter.option0Enabled, false);
    EXPECT_FALSE(layout.filter.option1Enabled);  // left as it is
    EXPECT_EQ(layout.filter.suppressTicked, true);
    EXPECT_EQ(layout.filter.suppressEnabled, false);
    ASSERT_EQ(layout.columns.size(), 13u);
    // The blank first column belongs to the report's own table and is not the fallback for unknown
    // types, which would give one column and not 13.
    EXPECT_EQ(layout.columns[0].title, "");
    EXPECT_EQ(layout.columns[0].key, "");
}

TEST(LayoutFilterControls, CaptionsAndSettingsByType) {
    struct Case {
        // Caption, account-number option and filter are listed separately because they do not
        // always go together. "Other Name List" has the same filter settings as the other lists
        // but the caption "Ref No".
        const char* type;
        const char* caption;
        bool includeAcctNo;
        std::optional<int> select;
        std::optional<bool> option0, option1, suppressEnabled;
    };
    // All cases run with option 0 selected and lines shown, the defaults of the context. An
    // expected nullopt means the control is left as it is: Time Tracking disables option 0 but
    // says nothing about option 1.
    const Case cases[] = {
        {"Other Name List", "Ref No", false, 0, true, false, false},
        {"Customer List", "Name", false, 0, true, false, false},
        {"Account List", "Name", false, 0, true, false, false},
        {"Invoice", "Ref No", true, std::nullopt, true, true, true},
        {"Sales Order", "Ref No", true, std::nullopt, true, true, true},
        {"Sales Receipt", "Ref No", false, std::nullopt, true, true, true},
        {"Invoice w/ Payments", "Ref No", true, std::nullopt, true, true, false},
        {"Deposit", "Ref No", false, 1, false, true, false},
        {"Time Tracking", "Ref No", false, 1, false, std::nullopt, false},
        {"Deposit ABA", "Ref No", false, 1, false, std::nullopt, false},
        {"Journal Entry", "Ref No", false, std::nullopt, true, true, false},
        {"Payroll Detail Report", "Name", false, std::nullopt, true, true, false},
        {"Bill", "Ref No", false, std::nullopt, true, true, true},
    };
    for (const Case& c : cases) {
        const GridLayout layout = Lay(Context(c.type));
        EXPECT_EQ(layout.option0Caption, c.caption) << c.type;
        EXPECT_EQ(layout.showIncludeAcctNo, c.includeAcctNo) << c.type;
        EXPECT_EQ(layout.filter.select, c.select) << c.type;
        EXPECT_EQ(layout.filter.option0Enabled, c.option0) << c.type;
        EXPECT_EQ(layout.filter.option1Enabled, c.option1) << c.type;
        EXPECT_EQ(layout.filter.suppressEnabled, c.suppressEnabled) << c.type;
        // None of these types ticks the box, though several disable it; a disabled box is not
        // necessarily a ticked one.
        EXPECT_FALSE(layout.filter.suppressTicked) << c.type;
        // The range captions and the tab shown are the same for each type, so they are checked
        // here without a column in the table.
        EXPECT_EQ(layout.fromCaption, "From");
        EXPECT_EQ(layout.toCaption, "To");
        EXPECT_EQ(layout.filterTab, 0);
    }
}

TEST(LayoutFilterControls, StatementChargeMovesOffRefNoOnly) {
    LayoutContext context = Context("Statement Charge");
    context.selectedOption = 0;
    // Option 0 is about to be disabled for this type, so a selection resting on it has to move to
    // Date.
    EXPECT_EQ(Lay(context).filter.select, 1);
    context.selectedOption = 2;  // "Since Last Export" stays chosen
    EXPECT_FALSE(Lay(context).filter.select);
    // The enabled states do not depend on the current selection; only `select` does.
    EXPECT_EQ(Lay(context).filter.option0Enabled, false);
    EXPECT_EQ(Lay(context).filter.option1Enabled, true);
}

TEST(LayoutFilterControls, SinceLastExportStaysForTheTypesReadSinceTheLastExport) {
    // Every retrieval lays the grid out first: a type whose reader can read
    // since the last export keeps that choice; the others are read by date.
    const struct {
        // Deposit and Time Tracking expect 1 in the test above, where option 0 was selected, and
        // nothing here with option 2. Deposit ABA expects 1 in both, because its rule selects Date
        // unconditionally.
        const char* type;
        std::optional<int> select;
    } cases[] = {{"Deposit", std::nullopt}, {"Time Tracking", std::nullopt}, {"Statement Charge", std::nullopt},
                 {"Deposit ABA", 1}, {"Journal Report", 1}, {"Transaction Detail Report", 1}};
    for (const auto& c : cases) {
        LayoutContext context = Context(c.type);
        context.selectedOption = 2;
        EXPECT_EQ(Lay(context).filter.select, c.select) << c.type;
    }
}

// A column-type table as the file holds it: export type, title, code text.
ColumnTypeLookup TypeTable(std::multimap<std::string, std::pair<std::string, std::string>> rows) {
    // The rows are moved into the closure, so the returned lookup owns them and stays valid after
    // TypeTable returns.
    return [rows = std::move(rows)](std::string_view type,
                                    std::string_view key) -> std::optional<int> {
        // The loop does not stop at a match, so when several rows name the same title the last one
        // decides.
        std::optional<int> found;
        // Only rows filed under exactly this export type are visited; a type without rows gives an
        // empty range and the result stays unset.
        const auto [first, last] = rows.equal_range(std::string(type));
        for (auto it = first; it != last; ++it) {
            if (it->second.first != key) continue;
            try {
                // std::stoi throws when the text does not begin with a number, as with "x5". It
                // would accept trailing text, so "5x" would read as 5.
                found = std::stoi(it->second.second);
            } catch (...) {
                // Raising the platform's error in place of the standard one lets the layout report
                // this number and text; a standard exception would end up with the general
                // internal-error number.
                throw quadrel::Error(quadrel::platform_errors::kTypeMismatch, "FieldTypeTable",
                                     "Type mismatch");
            }
        }
        return found;
    };
}

TEST(LayoutColumnTypes, TypesComeFromTheLookupByExactType) {
    // Each type has a row for a column that the other type has as well. A lookup that matched on
    // part of the type name would type both columns in both layouts.
    const ColumnTypeLookup types =
        TypeTable({{"Bill", {"Amount", "5"}}, {"Orrinth Bill", {"Memo", "8"}}});
    const GridLayout bill = LayOutGrid(Context("Bill"), types);
    EXPECT_EQ(bill.columns[13].dataType, 5);
    // "Memo" exists in the Bill layout, but its row is filed under the other type.
    EXPECT_FALSE(bill.columns[15].dataType);
    const GridLayout orrinth = LayOutGrid(Context("Orrinth Bill"), types);
    EXPECT_FALSE(orrinth.columns[13].dataType);
    EXPECT_EQ(orrinth.columns[15].dataType, 8);
    // Columns without a row are normal: an unset type does not count as a failure.
    EXPECT_TRUE(orrinth.Completed());
}

TEST(LayoutColumnTypes, NonNumericCodeStopsTheLayout) {
    // The bad code sits between two good ones in column order: "TxnId" at 0, "Memo" at 32 and
    // "Other" at 37. This tells what was typed before the failure from what was never tried.
    const ColumnTypeLookup types = TypeTable(
        {{"Invoice", {"TxnId", "8"}}, {"Invoice", {"Memo", "x5"}}, {"Invoice", {"Other", "8"}}});
    const GridLayout layout = LayOutGrid(Context("Invoice", true), types);
    ASSERT_FALSE(layout.Completed());
    EXPECT_EQ(layout.failure->title, "Error in frmMain: Sub lstTxn_Click");
    EXPECT_EQ(layout.failure->number, quadrel::platform_errors::kTypeMismatch);
    // The original exception is kept next to its text and number, so a caller can still rethrow
    // it.
    EXPECT_TRUE(layout.failure->error);
    ASSERT_EQ(layout.columns.size(), 39u);  // every title and key stands
    EXPECT_EQ(layout.columns[32].key, "Memo");
    EXPECT_EQ(layout.columns[38].key, "SubTotal");
    EXPECT_EQ(layout.columns[0].dataType, 8);
    EXPECT_FALSE(layout.columns[32].dataType);
    // This column has a valid row of its own, so only the early return can explain the unset type.
    EXPECT_FALSE(layout.columns[37].dataType);  // after the failing column: not typed
}

// The main window as far as nesting goes: applying a layout sets the grid
// and the controls, and ticking the suppress box lays the grid out again.
struct FakeWindow {
    // A report type is needed here, since its filter asks for the suppress box to be ticked and so
    // sets off the nested request.
    std::string exportType = "Journal Report";
    bool suppress = false;
    std::vector<std::string> grid;
    int applied = 0;
    // Goes up on entering Apply and down on leaving it. `deepest` keeps the peak, so a layout
    // applied inside another would show as 2.
    int depth = 0;
    int deepest = 0;
    // Collects what Run returned when called from within Apply; false means the request was held.
    std::vector<bool> nestedResults;
    std::unique_ptr<LayoutRunner> runner;

    FakeWindow() {
        // The callbacks capture `this`, so the window must stay where it was built; a moved one
        // would leave the runner calling into the old object. The context is made from the current
        // members at each call, which lets the second pass see the ticked box.
        runner = std::make_unique<LayoutRunner>(
            [this] {
                LayoutContext context;
                context.exportType = exportType;
                context.suppressLines = suppress;
                context.userFieldsOn = true;
                context.userFieldCount = 2;
                return context;
            },
            ColumnTypeLookup{}, [this](const GridLayout& layout) { Apply(layout); });
    }

    void Apply(const GridLayout& layout) {
        ++applied;
        deepest = std::max(deepest, ++depth);
        grid = Titles(layout);
        // Like a real check box, it reacts only to a change. Without the second condition each
        // pass would ask for another layout.
        if (layout.filter.suppressTicked.value_or(false) && !suppress) {
            // Set before the nested call, so that the state is already ticked when the held
            // request is served.
            suppress = true;
            nestedResults.push_back(runner->Run());  // the box's click reaction
        }
        --depth;
    }
};

TEST(LayoutRunnerTest, TickingTheSuppressBoxDoesNotNestTheLayout) {
    FakeWindow window;
    // The first pass reads an unticked box, applies, ticks it and gets the nested request refused.
    // The runner then makes a second pass, in which the box is already ticked and nothing more is
    // requested.
    EXPECT_TRUE(window.runner->Run());
    EXPECT_EQ(window.deepest, 1);
    EXPECT_EQ(window.nestedResults, std::vector<bool>{false});
    EXPECT_EQ(window.applied, 2);  // the held request, served after the first
    EXPECT_TRUE(window.suppress);
    // The report's 13 columns and two user-defined ones. Had the layouts nested or added up, "User
    // Defined 1" would be counted twice.
    ASSERT_EQ(window.grid.size(), 15u);
    EXPECT_EQ(std::count(window.grid.begin(), window.grid.end(), "User Defined 1"), 1);
    EXPECT_FALSE(window.runner->Running());

    window.applied = 0;  // once ticked, a layout needs no second pass
    EXPECT_TRUE(window.runner->Run());
    EXPECT_EQ(window.applied, 1);
}

TEST(LayoutRunnerTest, AFailingApplyLeavesTheRunnerUsable) {
    bool fail = true;
    int applied = 0;
    // `fail` is captured by reference, so the same runner can be made to fail first and to succeed
    // later.
    LayoutRunner runner([] { return Context("Invoice"); }, {}, [&](const GridLayout&) {
        ++applied;
        if (fail) throw std::runtime_error("grid failed");
    });
    // The runner does not swallow the exception: it reaches the caller after the running flag has
    // been cleared.
    EXPECT_THROW(runner.Run(), std::runtime_error);
    fail = false;
    // Run would return false here if the flag had stayed set after the throw.
    EXPECT_TRUE(runner.Run());
    // One failed and one successful call. The successful one makes a single pass, since nothing
    // asked for another layout meanwhile.
    EXPECT_EQ(applied, 2);
}

}  // namespace
}  // namespace tessaly
