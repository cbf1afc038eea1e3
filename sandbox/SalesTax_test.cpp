// Sales tax of US sales forms: the tax item a form takes (its own, its
// customer's, the company's default), a group's rate, taxable lines by the
// line's or the item's code and by the customer's code, group lines, the
// totals and balances that include the tax, a group's tax member by member
// (held to real estimates), lines that compute from the lines above them
// (subtotals, discounts, percentage charges), a modify that taxes again,
// and a Canadian company left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/testing/RealRecords.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

// A tiny US company with taxable and non-taxable codes, three tax items
// (the company's default "State Tax" at 5 % among them), a group of two,
// a taxable item of 50.00 and a non-taxable one of 95.00, a group item of
// both, a subtotal item, a taxable discount of 10 % and a flat one, a
// taxable charge of 5 %, and a taxed and a tax-exempt customer (both at
// the city's 8 %).
class sandbox_SalesTax : public ::testing::Test {
protected:
    // Everything goes in one message set, ordered so that a request refers only to codes, tax
    // items and items added before it; the Sales account has to be in the company data already.
    // Moving a group or a customer ahead of what it names would break that order. The rates are
    // chosen to be told apart in the results: 8.0 and 1.5 make 9.5 as Metro Tax, and 5 belongs to
    // State Tax alone.
    void SetUp() override {
        auto setup = tiny.Send(
            "<SalesTaxCodeAddRq><SalesTaxCodeAdd><Name>Tax</Name><IsTaxable>true</IsTaxable></SalesTaxCodeAdd></SalesTaxCodeAddRq>"
            "<SalesTaxCodeAddRq><SalesTaxCodeAdd><Name>Non</Name><IsTaxable>false</IsTaxable></SalesTaxCodeAdd></SalesTaxCodeAddRq>"
            "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>City Tax</Name><TaxRate>8.0</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
            "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>County Tax</Name><TaxRate>1.5</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
            "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>State Tax</Name><TaxRate>5</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
            "<ItemSalesTaxGroupAddRq><ItemSalesTaxGroupAdd><Name>Metro Tax</Name><ItemSalesTaxRef><FullName>City Tax</FullName>"
            "</ItemSalesTaxRef><ItemSalesTaxRef><FullName>County Tax</FullName></ItemSalesTaxRef></ItemSalesTaxGroupAdd>"
            "</ItemSalesTaxGroupAddRq>" +
            Item("Parts", "Tax", "50.00") + Item("Fitting", "Non", "95.00") +
            "<ItemGroupAddRq><ItemGroupAdd><Name>Kit</Name><ItemGroupLine><ItemRef><FullName>Parts</FullName></ItemRef>"
            "<Quantity>2</Quantity></ItemGroupLine><ItemGroupLine><ItemRef><FullName>Fitting</FullName></ItemRef>"
            "</ItemGroupLine></ItemGroupAdd></ItemGroupAddRq>" +
            "<ItemSubtotalAddRq><ItemSubtotalAdd><Name>Subtotal</Name></ItemSubtotalAdd></ItemSubtotalAddRq>"
            "<ItemDiscountAddRq><ItemDiscountAdd><Name>Ten Off</Name><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
            "<DiscountRatePercent>10</DiscountRatePercent><AccountRef><FullName>Sales</FullName></AccountRef>"
            "</ItemDiscountAdd></ItemDiscountAddRq>"
            "<ItemDiscountAddRq><ItemDiscountAdd><Name>Flat Off</Name><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
            "<AccountRef><FullName>Sales</FullName></AccountRef></ItemDiscountAdd></ItemDiscountAddRq>"
            "<ItemOtherChargeAddRq><ItemOtherChargeAdd><Name>Handling</Name><SalesTaxCodeRef><FullName>Tax</FullName>"
            "</SalesTaxCodeRef><SalesOrPurchase><PricePercent>5</PricePercent><AccountRef><FullName>Sales</FullName>"
            "</AccountRef></SalesOrPurchase></ItemOtherChargeAdd></ItemOtherChargeAddRq>" +
            Customer("Taxed Customer", "Tax") + Customer("Exempt Customer", "Non"));
        // A failed add would show up later as a puzzling amount, so each response is checked here.
        // A response with no statusCode reads as -1 and fails too. A fatal failure in SetUp keeps
        // the test body from running.
        for (pugi::xml_node added : setup->Set().children()) {
            ASSERT_EQ(added.attribute("statusCode").as_int(-1), 0) << added.name() << ": " << added.attribute("statusMessage").value();
        }
    }

    // Builds a service item whose code is the fallback for lines that give none. The text is put
    // into the XML unescaped, so names must not contain markup characters.
    static std::string Item(const char* name, const char* code, const char* price) {
        return std::string("<ItemServiceAddRq><ItemServiceAdd><Name>") + name + "</Name><SalesTaxCodeRef><FullName>" + code +
               "</FullName></SalesTaxCodeRef><SalesOrPurchase><Price>" + price +
               "</Price><AccountRef><FullName>Sales</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>";
    }
    // Both customers carry City Tax, so they differ only in name and code. That is what lets a
    // test expect 8.00 as the percentage for each of them, with tax for one and 0.00 for the
    // other.
    static std::string Customer(const char* name, const char* code) {
        return std::string("<CustomerAddRq><CustomerAdd><Name>") + name + "</Name><SalesTaxCodeRef><FullName>" + code +
               "</FullName></SalesTaxCodeRef><ItemSalesTaxRef><FullName>City Tax</FullName></ItemSalesTaxRef>"
               "</CustomerAdd></CustomerAddRq>";
    }
    // An item line of a form of `kind`, with its own tax code when given.
    static std::string Line(const std::string& kind, const char* item, const char* rate, const char* code = "") {
        // The quantity is fixed at 1, so the line's amount is its rate. Tests that need another
        // quantity build the line with Computed.
        std::string line = "<" + kind + "LineAdd><ItemRef><FullName>" + item + "</FullName></ItemRef><Quantity>1</Quantity>"
                           "<Rate>" + rate + "</Rate>";
        // Without a code the element is left out altogether, which is what sends the line to its
        // item's code; an empty element would count as a code of its own.
        if (*code != '\0') line += std::string("<SalesTaxCodeRef><FullName>") + code + "</FullName></SalesTaxCodeRef>";
        return line + "</" + kind + "LineAdd>";
    }
    // A line of an item that computes from the lines above it: the
    // elements after its item reference (none, a percentage, an amount).
    static std::string Computed(const std::string& kind, const char* item, const std::string& rest = "") {
        // `rest` is put in as it stands, so it can also carry a quantity and rate or an explicit
        // amount for an ordinary item.
        return "<" + kind + "LineAdd><ItemRef><FullName>" + item + "</FullName></ItemRef>" + rest + "</" + kind + "LineAdd>";
    }
    // The taxable 50.00 and the non-taxable 95.00.
    static std::string TwoLines(const std::string& kind) {
        // The lines sum to 145.00, of which 50.00 is taxable by the items' codes. At 8 % that is
        // 4.00 of tax and 149.00 with it, the figures many expectations below start from.
        return Line(kind, "Parts", "50.00") + Line(kind, "Fitting", "95.00");
    }
    // Adds a form of `kind`; `header` holds the elements after its date.
    std::unique_ptr<testing::Answer> AddForm(const std::string& kind, const char* customer, const std::string& header,
                                             const std::string& lines) {
        // The kind builds the request, add and, through the callers, line tags, so lines must be
        // made for the same kind. `header` comes before the lines and may name a tax item or a
        // customer tax code that wins over the customer's own.
        return tiny.Send("<" + kind + "AddRq><" + kind + "Add><CustomerRef><FullName>" + customer +
                         "</FullName></CustomerRef><TxnDate>2024-05-01</TxnDate>" + header + lines + "</" + kind + "Add></" +
                         kind + "AddRq>");
    }

    // GoogleTest makes a new fixture object for each test, so this company is constructed again
    // and filled by SetUp each time. Within one test its records and balances add up.
    CompanyFixture tiny{testing::TestData("us-13.xml")};
};

// Runs each way of choosing the item, the code and the lines through an add and a query. The cases
// share one company but each adds an invoice of its own, and the checks look only at that invoice,
// so their order does not matter.
TEST_F(sandbox_SalesTax, AnInvoiceTaxesItsTaxableLinesAtItsTaxItemsRate) {
    struct Case {
        const char* what;
        const char* customer;
        std::string header, lines;
        const char* tax_item;
        const char* percentage;
        const char* tax;
        const char* balance;
    };
    const std::string code_non = "<CustomerSalesTaxCodeRef><FullName>Non</FullName></CustomerSalesTaxCodeRef>";
    const std::string metro = "<ItemSalesTaxRef><FullName>Metro Tax</FullName></ItemSalesTaxRef>";
    // The expected figures follow from the taxable part: Metro Tax puts 4.00 and 0.75 on 50.00;
    // with both lines taxable, 8 % of 145.00 is 11.60; the Kit holds two Parts and one Fitting,
    // 100.00 taxable of 195.00, so 8.00 and 203.00; State Tax puts 5 % on 50.00, 2.50. "Alder
    // Works" is not added by SetUp, so it has to be in the company data, without a tax item of its
    // own for the default to be reached.
    const Case cases[] = {
        {"the customer's tax item", "Taxed Customer", "", TwoLines("Invoice"), "City Tax", "8.00", "4.00", "149.00"},
        {"a group's rates summed", "Taxed Customer", metro, TwoLines("Invoice"), "Metro Tax", "9.50", "4.75", "149.75"},
        {"a non-taxable customer", "Exempt Customer", "", TwoLines("Invoice"), "City Tax", "8.00", "0.00", "145.00"},
        {"the form's non-taxable code", "Taxed Customer", code_non, TwoLines("Invoice"), "City Tax", "8.00", "0.00", "145.00"},
        {"a line's own code over its item's", "Taxed Customer", "",
         Line("Invoice", "Parts", "50.00") + Line("Invoice", "Fitting", "95.00", "Tax"), "City Tax", "8.00", "11.60", "156.60"},
        {"a group's lines one by one", "Taxed Customer", "",
         "<InvoiceLineGroupAdd><ItemGroupRef><FullName>Kit</FullName></ItemGroupRef></InvoiceLineGroupAdd>", "City Tax", "8.00",
         "8.00", "203.00"},
        {"the company's default tax item", "Alder Works", "", TwoLines("Invoice"), "State Tax", "5.00", "2.50", "147.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = AddForm("Invoice", c.customer, c.header, c.lines);
        // A fatal check, since without an invoice there is no TxnID to query by.
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        const std::string id = answer->Response().child("InvoiceRet").child_value("TxnID");
        // What is stored, as a later query answers it.
        auto stored = tiny.Send("<InvoiceQueryRq><TxnID>" + id + "</TxnID></InvoiceQueryRq>");
        pugi::xml_node invoice = stored->Response().child("InvoiceRet");
        EXPECT_STREQ(invoice.child("ItemSalesTaxRef").child_value("FullName"), c.tax_item);
        // For the two non-taxable cases the percentage stays at 8.00 while the tax is 0.00: the
        // rate follows the tax item, the tax also follows the customer's code.
        EXPECT_STREQ(invoice.child_value("SalesTaxPercentage"), c.percentage);
        EXPECT_STREQ(invoice.child_value("SalesTaxTotal"), c.tax);
        EXPECT_STREQ(invoice.child_value("BalanceRemaining"), c.balance);
        EXPECT_STREQ(invoice.child_value("IsPaid"), "false");
    }
}

// Takes one invoice through an add, three modifies and a void. Each step starts from what the one
// before stored, so the steps cannot be reordered without changing the expected amounts.
TEST_F(sandbox_SalesTax, AModifyTaxesTheInvoiceAgain) {
    auto added = AddForm("Invoice", "Taxed Customer", "", TwoLines("Invoice"));
    // The node only points into the document that `added` holds, so `added` has to stay alive
    // while `invoice` is used.
    pugi::xml_node invoice = added->Response().child("InvoiceRet");
    EXPECT_STREQ(invoice.child("CustomerSalesTaxCodeRef").child_value("FullName"), "Tax");  // the customer's
    EXPECT_STREQ(invoice.child_value("Subtotal"), "145.00");
    EXPECT_STREQ(invoice.child_value("SalesTaxTotal"), "4.00");
    EXPECT_STREQ(invoice.child_value("AppliedAmount"), "0.00");
    EXPECT_STREQ(invoice.child_value("BalanceRemaining"), "149.00");
    // Each line answers its item's tax code, which the add did not give.
    std::vector<std::string> codes;
    for (pugi::xml_node line : invoice.children("InvoiceLineRet")) {
        codes.emplace_back(line.child("SalesTaxCodeRef").child_value("FullName"));
    }
    // The vector compares order as well as content: Parts comes first with Tax, Fitting second
    // with Non.
    EXPECT_EQ(codes, (std::vector<std::string>{"Tax", "Non"}));
    const std::string id = invoice.child_value("TxnID");
    // Builds a modify from the invoice as it is now. It is queried anew on each call because the
    // request must carry the current EditSequence, which an earlier modify may have moved on; line
    // items are asked for to learn their TxnLineIDs.
    const auto modify = [&](const std::string& change) {
        auto current = tiny.Send("<InvoiceQueryRq><TxnID>" + id + "</TxnID><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
        pugi::xml_node record = current->Response().child("InvoiceRet");
        std::string lines;
        for (pugi::xml_node line : record.children("InvoiceLineRet")) {
            // Each line is listed by its id, also the one that does not change. Only Parts gets a
            // new quantity, and the Fitting line sends nothing but its id.
            lines += std::string("<InvoiceLineMod><TxnLineID>") + line.child_value("TxnLineID") + "</TxnLineID>";
            if (std::string_view(line.child("ItemRef").child_value("FullName")) == "Parts") lines += "<Quantity>2</Quantity>";
            lines += "</InvoiceLineMod>";
        }
        // The word "lines" is a marker for the line changes built above; any other argument is
        // sent as the XML of the change itself.
        const std::string text = change == "lines" ? lines : change;
        return tiny.Send("<InvoiceModRq><InvoiceMod><TxnID>" + id + "</TxnID><EditSequence>" + record.child_value("EditSequence") +
                         "</EditSequence>" + text + "</InvoiceMod></InvoiceModRq>");
    };

    // The taxable line doubled: 8.00 of tax on 100.00, 203.00 owed.
    auto doubled = modify("lines");
    // Two Parts at 50.00 and one Fitting at 95.00 make a subtotal of 195.00, to which the 8.00 of
    // tax is added.
    ASSERT_EQ(doubled->Status(), 0) << doubled->Response().attribute("statusMessage").value();
    EXPECT_STREQ(doubled->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "8.00");
    EXPECT_STREQ(doubled->Response().child("InvoiceRet").child_value("BalanceRemaining"), "203.00");
    // Another tax item: the group's 9.5 % of 100.00.
    auto regrouped = modify("<ItemSalesTaxRef><FullName>Metro Tax</FullName></ItemSalesTaxRef>");
    ASSERT_EQ(regrouped->Status(), 0) << regrouped->Response().attribute("statusMessage").value();
    // Percentage and tax read the same here only because the taxable amount is 100.00: 8.00 from
    // City Tax and 1.50 from County Tax. The balance is 195.00 and 9.50. No line is sent, so it is
    // the tax item in the body that asks for new tax, as ChangesTaxBasis tells.
    EXPECT_STREQ(regrouped->Response().child("InvoiceRet").child_value("SalesTaxPercentage"), "9.50");
    EXPECT_STREQ(regrouped->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "9.50");
    EXPECT_STREQ(regrouped->Response().child("InvoiceRet").child_value("BalanceRemaining"), "204.50");
    // A change that leaves the tax's basis alone keeps what was stored.
    auto memo = modify("<Memo>Checked</Memo>");
    // A memo is none of the elements ChangesTaxBasis looks for and no line is sent, so the group's
    // 9.50 has to survive and not fall back to the 8.00 of the customer's item.
    EXPECT_STREQ(memo->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "9.50");
    EXPECT_STREQ(memo->Response().child("InvoiceRet").child_value("BalanceRemaining"), "204.50");
    // Voided, it owes no tax either.
    ASSERT_EQ(tiny.Send("<TxnVoidRq><TxnVoidType>Invoice</TxnVoidType><TxnID>" + id + "</TxnID></TxnVoidRq>")->Status(), 0);
    // The invoice is queried again, so the check is on the stored record and not on the answer to
    // the void.
    auto voided = tiny.Send("<InvoiceQueryRq><TxnID>" + id + "</TxnID></InvoiceQueryRq>");
    EXPECT_STREQ(voided->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "0.00");
}

// Uses amounts where rounding member by member and rounding the summed rate once differ by a cent,
// in both directions: the first case comes out higher by member, the second lower. An
// implementation that taxes by SalesTaxPercentage fails both.
TEST_F(sandbox_SalesTax, AGroupsTaxIsEachMembersTaxRoundedAndSummed) {
    auto setup = tiny.Send(
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>One</Name><TaxRate>1.00</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>Half</Name><TaxRate>0.50</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxGroupAddRq><ItemSalesTaxGroupAdd><Name>Low Group</Name><ItemSalesTaxRef><FullName>One</FullName>"
        "</ItemSalesTaxRef><ItemSalesTaxRef><FullName>Half</FullName></ItemSalesTaxRef></ItemSalesTaxGroupAdd>"
        "</ItemSalesTaxGroupAddRq>"
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>CA State</Name><TaxRate>6.25</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>CA County</Name><TaxRate>1.25</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>CA District</Name><TaxRate>1.25</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxGroupAddRq><ItemSalesTaxGroupAdd><Name>SF/CA</Name><ItemSalesTaxRef><FullName>CA State</FullName>"
        "</ItemSalesTaxRef><ItemSalesTaxRef><FullName>CA County</FullName></ItemSalesTaxRef><ItemSalesTaxRef>"
        "<FullName>CA District</FullName></ItemSalesTaxRef></ItemSalesTaxGroupAdd></ItemSalesTaxGroupAddRq>");
    // The groups refer to items added earlier in the same message set, so a failure of one item
    // would also spoil its group; the status of each response is checked before a form uses them.
    for (pugi::xml_node added : setup->Set().children()) {
        ASSERT_EQ(added.attribute("statusCode").as_int(-1), 0) << added.attribute("statusMessage").value();
    }
    // 1.00 % and 0.50 % of 35.50: 0.36 and 0.18, where the summed rate
    // rounded once gives 0.53.
    auto invoice = AddForm("Invoice", "Taxed Customer", "<ItemSalesTaxRef><FullName>Low Group</FullName></ItemSalesTaxRef>",
                           Line("Invoice", "Parts", "35.50"));
    ASSERT_EQ(invoice->Status(), 0) << invoice->Response().attribute("statusMessage").value();
    EXPECT_STREQ(invoice->Response().first_child().child_value("SalesTaxPercentage"), "1.50");
    // 1.00 % of 35.50 is 0.355, rounded to 0.36, and 0.50 % is 0.1775, rounded to 0.18. Together
    // they are 0.54, and 36.04 with the 35.50.
    EXPECT_STREQ(invoice->Response().first_child().child_value("SalesTaxTotal"), "0.54");
    EXPECT_STREQ(invoice->Response().first_child().child_value("BalanceRemaining"), "36.04");
    // A real estimate at 8.75 % (6.25, 1.25, 1.25): 7,800.00 and 4,800.00,
    // a subtotal and 125.00; QuickBooks' tax 1113.43 (the summed rate: 1113.44).
    auto estimate = AddForm("Estimate", "Taxed Customer", "<ItemSalesTaxRef><FullName>SF/CA</FullName></ItemSalesTaxRef>",
                            Line("Estimate", "Parts", "7800.00") + Line("Estimate", "Parts", "4800.00") +
                                Computed("Estimate", "Subtotal") + Line("Estimate", "Parts", "125.00"));
    ASSERT_EQ(estimate->Status(), 0) << estimate->Response().attribute("statusMessage").value();
    EXPECT_STREQ(estimate->Response().first_child().child_value("SalesTaxPercentage"), "8.75");
    // The Subtotal line shows a sum but is not counted again: 7,800.00, 4,800.00 and 125.00 are
    // 12,725.00.
    EXPECT_STREQ(estimate->Response().first_child().child_value("Subtotal"), "12725.00");
    // On 12,725.00 the members give 795.3125, 159.0625 and 159.0625, rounded to 795.31, 159.06 and
    // 159.06, which sum to 1113.43. The full 8.75 % would be 1113.4375 and round up to 1113.44.
    EXPECT_STREQ(estimate->Response().first_child().child_value("SalesTaxTotal"), "1113.43");
    EXPECT_STREQ(estimate->Response().first_child().child_value("TotalAmount"), "13838.43");
}

// The real estimates of a company taxed by an 8.75 % group of three items
// (6.25, 1.25, 1.25), added again line by line (amounts, tax codes,
// subtotal lines): each comes to QuickBooks' subtotal lines, Subtotal,
// SalesTaxTotal and TotalAmount.
TEST_F(sandbox_SalesTax, RealEstimatesUnderAGroupComeToQuickBooksTotals) {
    // The file's estimates serve twice: as input, line by line, and as the expected totals.
    constexpr std::string_view kEstimates = "thresher-EstimateQueryRs-74-estimates-salestax.xml";
    QBSANDBOX_REQUIRE_REAL_ANSWERS(kEstimates);
    auto setup = tiny.Send(
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>CA State</Name><TaxRate>6.25</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>CA County</Name><TaxRate>1.25</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxAddRq><ItemSalesTaxAdd><Name>CA District</Name><TaxRate>1.25</TaxRate></ItemSalesTaxAdd></ItemSalesTaxAddRq>"
        "<ItemSalesTaxGroupAddRq><ItemSalesTaxGroupAdd><Name>Bay Area</Name><ItemSalesTaxRef><FullName>CA State</FullName>"
        "</ItemSalesTaxRef><ItemSalesTaxRef><FullName>CA County</FullName></ItemSalesTaxRef><ItemSalesTaxRef>"
        "<FullName>CA District</FullName></ItemSalesTaxRef></ItemSalesTaxGroupAdd></ItemSalesTaxGroupAddRq>");
    // Checked before the loop, because each estimate below names the Bay Area group and would fail
    // for the same cause.
    for (pugi::xml_node added : setup->Set().children()) {
        ASSERT_EQ(added.attribute("statusCode").as_int(-1), 0) << added.attribute("statusMessage").value();
    }
    pugi::xml_document real;
    // The parse result converts to false for a missing or malformed file, which stops the test
    // here and not in an empty loop.
    ASSERT_TRUE(real.load_file(testing::RealAnswer(kEstimates).c_str()));
    int checked = 0;
    for (pugi::xml_node estimate : real.child("QBXML").child("QBXMLMsgsRs").child("EstimateQueryRs").children("EstimateRet")) {
        // The rate is compared as text, so only estimates that show exactly "8.75" are taken;
        // those under another rate could not be reproduced with the group added above.
        if (std::string_view(estimate.child_value("SalesTaxPercentage")) != "8.75") continue;
        SCOPED_TRACE(estimate.child_value("RefNumber"));
        std::string lines;
        std::vector<std::string> subtotals;
        for (pugi::xml_node line : estimate.children("EstimateLineRet")) {
            // The view points into the text held by `real`, which outlives the loop.
            const std::string_view item = line.child("ItemRef").child_value("FullName");
            // A subtotal line is sent without its amount, so the sandbox has to work it out. The
            // real amount is set aside and compared with the answer further down.
            if (item == "Subtotal") {
                lines += Computed("Estimate", "Subtotal");
                subtotals.emplace_back(line.child_value("Amount"));
            } else if (line.child("Amount")) {
                // Whatever item the real line had, Parts stands in for it. The line brings its own
                // amount and tax code, so neither the price nor the code of Parts decides the
                // result. A line without an Amount element adds nothing and is left out.
                lines += Computed("Estimate", "Parts",
                                  std::string("<Amount>") + line.child_value("Amount") + "</Amount><SalesTaxCodeRef><FullName>" +
                                      line.child("SalesTaxCodeRef").child_value("FullName") + "</FullName></SalesTaxCodeRef>");
            }
        }
        // The form names both the tax item and the customer's code, because Taxed Customer's own,
        // City Tax and Tax, would otherwise be taken for it.
        const std::string header = "<ItemSalesTaxRef><FullName>Bay Area</FullName></ItemSalesTaxRef>"
                                   "<CustomerSalesTaxCodeRef><FullName>" +
                                   std::string(estimate.child("CustomerSalesTaxCodeRef").child_value("FullName")) +
                                   "</FullName></CustomerSalesTaxCodeRef>";
        auto added = AddForm("Estimate", "Taxed Customer", header, lines);
        ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
        pugi::xml_node stored = added->Response().first_child();
        for (const char* total : {"Subtotal", "SalesTaxPercentage", "SalesTaxTotal", "TotalAmount"}) {
            // The values are compared as text, so the number of decimals has to match as well as
            // the amount.
            EXPECT_STREQ(stored.child_value(total), estimate.child_value(total)) << total;
        }
        std::vector<std::string> answered;
        for (pugi::xml_node line : stored.children("EstimateLineRet")) {
            if (std::string_view(line.child("ItemRef").child_value("FullName")) == "Subtotal") {
                answered.emplace_back(line.child_value("Amount"));
            }
        }
        // Compares count, order and amounts of the subtotal lines: a subtotal that reaches too far
        // up shows here even when the form's totals are right.
        EXPECT_EQ(answered, subtotals);
        ++checked;
    }
    // The exact count keeps the test from passing on nothing: if the filter or the path to the
    // estimates stopped matching, the loop would check none and report no failure.
    EXPECT_EQ(checked, 60);
}

// Lines that compute from the lines above them, in the form's subtotal,
// its tax, its balance, the customer's balance and each line's answer: the
// discounts and the charge are taxable, at the city's 8 %.
TEST_F(sandbox_SalesTax, LinesComputeFromTheLinesAboveThem) {
    // `balance` is used twice, for the invoice's own balance and for the amount by which the
    // customer's balance grows.
    struct Case {
        const char* what;
        std::string lines;
        std::vector<std::string> amounts;  // each line's, as answered
        const char* subtotal;
        const char* tax;
        const char* balance;
    };
    // Both lines are 100.00 and differ only in their item's code, so the taxable share of a
    // discount over the two is one half.
    const std::string taxed = Line("Invoice", "Parts", "100.00");
    const std::string untaxed = Line("Invoice", "Fitting", "100.00");
    // In the flat discount half of the 20.00 off falls on the taxable line, leaving 90.00 to tax:
    // 7.20. With two subtotals, the second sums only 100.00 and 20.00, and 10 % off it is 12.00,
    // of which a sixth, 2.00, is taxable: 8 % of 118.00 is 9.44 and the subtotal is 208.00.
    // Handling is taxable itself, so 105.00 is taxed. The County Tax line adds 1.50 to the
    // subtotal but is not taxed in turn: 8.00, not 8.12.
    const Case cases[] = {
        {"10 % off the line above", taxed + Computed("Invoice", "Ten Off", "<RatePercent>10</RatePercent>"),
         {"100.00", "-10.00"}, "90.00", "7.20", "97.20"},
        {"the item's 10 % when the line gives none", taxed + Computed("Invoice", "Ten Off"), {"100.00", "-10.00"}, "90.00",
         "7.20", "97.20"},
        {"a flat discount over every line above, its taxable part by theirs",
         untaxed + taxed + Computed("Invoice", "Flat Off", "<Amount>-20.00</Amount>"), {"100.00", "100.00", "-20.00"},
         "180.00", "7.20", "187.20"},
        {"a subtotal, then 10 % off it",
         taxed + Line("Invoice", "Parts", "50.00") + Computed("Invoice", "Subtotal") + Computed("Invoice", "Ten Off"),
         {"100.00", "50.00", "150.00", "-15.00"}, "135.00", "10.80", "145.80"},
        // Taxable: 100.00 and 20.00, less the taxable sixth of the 12.00 off.
        {"subtotals since the last one",
         taxed + Computed("Invoice", "Subtotal") + untaxed + Line("Invoice", "Parts", "20.00") + Computed("Invoice", "Subtotal") +
             Computed("Invoice", "Ten Off"),
         {"100.00", "100.00", "100.00", "20.00", "120.00", "-12.00"}, "208.00", "9.44", "217.44"},
        {"a percentage charge", taxed + Computed("Invoice", "Handling"), {"100.00", "5.00"}, "105.00", "8.40", "113.40"},
        {"a tax item's line, its tax on the line above", taxed + Computed("Invoice", "County Tax"), {"100.00", "1.50"},
         "101.50", "8.00", "109.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = tiny.Send("<CustomerQueryRq><FullName>Taxed Customer</FullName></CustomerQueryRq>");
        // The invoices of all cases go to the same customer, so the balance grows from case to
        // case. It is read before each add, and only the difference is checked.
        const double owed = std::stod(before->Response().child("CustomerRet").child_value("Balance"));
        auto answer = AddForm("Invoice", "Taxed Customer", "", c.lines);
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        // Queried with line items, since the line amounts are part of what is checked and are to
        // be those stored.
        auto stored = tiny.Send("<InvoiceQueryRq><TxnID>" +
                                std::string(answer->Response().first_child().child_value("TxnID")) +
                                "</TxnID><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
        pugi::xml_node invoice = stored->Response().child("InvoiceRet");
        std::vector<std::string> amounts;
        for (pugi::xml_node line : invoice.children("InvoiceLineRet")) amounts.emplace_back(line.child_value("Amount"));
        // Subtotal lines are in this list as well, though they do not count in the form's
        // subtotal: 100.00, 50.00, 150.00 and -15.00 make 135.00.
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_STREQ(invoice.child_value("Subtotal"), c.subtotal);
        EXPECT_STREQ(invoice.child_value("SalesTaxTotal"), c.tax);
        EXPECT_STREQ(invoice.child_value("BalanceRemaining"), c.balance);
        auto after = tiny.Send("<CustomerQueryRq><FullName>Taxed Customer</FullName></CustomerQueryRq>");
        // The tolerance is for the subtraction of two doubles read from text, which may miss the
        // exact cents. It is a tenth of a cent, so an error of one cent still fails.
        EXPECT_NEAR(std::stod(after->Response().child("CustomerRet").child_value("Balance")) - owed, std::stod(c.balance),
                    0.001);
    }
}

// The add gives 100.00, 50.00, a subtotal of 150.00 and 15.00 off. Doubling the first line has to
// carry through the subtotal line to the discount below it, and from there to the tax and both
// balances.
TEST_F(sandbox_SalesTax, AModifyOfALineWorksOutTheLinesBelowItAgain) {
    auto added = AddForm("Invoice", "Taxed Customer", "",
                         Line("Invoice", "Parts", "100.00") + Line("Invoice", "Parts", "50.00") +
                             Computed("Invoice", "Subtotal") + Computed("Invoice", "Ten Off"));
    ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
    pugi::xml_node invoice = added->Response().first_child();
    std::string lines;
    bool first = true;
    for (pugi::xml_node line : invoice.children("InvoiceLineRet")) {
        // The lines are sent back by id in their order. Only the first has anything to change, so
        // new amounts on the subtotal and the discount can come only from working them out again.
        lines += std::string("<InvoiceLineMod><TxnLineID>") + line.child_value("TxnLineID") + "</TxnLineID>";
        if (first) lines += "<Quantity>2</Quantity>";
        first = false;
        lines += "</InvoiceLineMod>";
    }
    auto changed = tiny.Send(std::string("<InvoiceModRq><InvoiceMod><TxnID>") + invoice.child_value("TxnID") +
                             "</TxnID><EditSequence>" + invoice.child_value("EditSequence") + "</EditSequence>" + lines +
                             "</InvoiceMod></InvoiceModRq>");
    ASSERT_EQ(changed->Status(), 0) << changed->Response().attribute("statusMessage").value();
    pugi::xml_node modified = changed->Response().first_child();
    std::vector<std::string> amounts;
    for (pugi::xml_node line : modified.children("InvoiceLineRet")) amounts.emplace_back(line.child_value("Amount"));
    // The first line is 2 times 100.00, the subtotal 250.00 and 10 % off it 25.00. The form's
    // subtotal is 200.00 and 50.00 less 25.00, so 225.00; all of it is taxable, and 8 % is 18.00.
    EXPECT_EQ(amounts, (std::vector<std::string>{"200.00", "50.00", "250.00", "-25.00"}));
    EXPECT_STREQ(modified.child_value("Subtotal"), "225.00");
    EXPECT_STREQ(modified.child_value("SalesTaxTotal"), "18.00");
    EXPECT_STREQ(modified.child_value("BalanceRemaining"), "243.00");
    auto customer = tiny.Send("<CustomerQueryRq><FullName>Taxed Customer</FullName></CustomerQueryRq>");
    // The customer has no other invoice in this test, so the balance must equal the new 243.00. If
    // the modify added to the 145.80 owed after the add, and did not replace it, the sum would
    // show here.
    EXPECT_STREQ(customer->Response().child("CustomerRet").child_value("Balance"), "243.00");
}

// Amounts are exact decimals: each line is its quantity times its rate (or
// its percentage) rounded once, half a cent away from zero, and the
// subtotal, the tax and the balance are sums of what the lines show, on an
// add and on a modify alike; a double rounds each of these cases the other
// way, or loses the cents near 10^9.
TEST_F(sandbox_SalesTax, LineAmountsAreExactDecimalsRoundedOnceOnAddAndModify) {
    // `amount` is expected both as the line's amount and as the form's subtotal, since each
    // invoice has a single line.
    struct Case {
        const char *quantity, *rate, *amount, *tax, *balance;
    };
    // The tax is taken on the rounded amount: 0.285 times 10 is 2.85, its 8 % is 0.228, so 0.23
    // and 3.08. 7 times 0.145 is 1.015, rounded to 1.02, with 0.0816 of tax, so 0.08. Half of 0.01
    // is 0.005 and becomes 0.01, whose tax rounds to 0.00. The last pair has a half cent at a
    // thousand million: 3 times 333333333.335 is 1000000000.005, so the amount ends in .01.
    const Case cases[] = {
        {"1", "1.005", "1.01", "0.08", "1.09"},          {"3", "0.335", "1.01", "0.08", "1.09"},
        {"1", "2.675", "2.68", "0.21", "2.89"},          {"0.285", "10", "2.85", "0.23", "3.08"},
        {"10", "0.285", "2.85", "0.23", "3.08"},         {"7", "0.145", "1.02", "0.08", "1.10"},
        {"1", "1.015", "1.02", "0.08", "1.10"},          {"0.5", "0.01", "0.01", "0.00", "0.01"},
        {"1", "999999999.995", "1000000000.00", "80000000.00", "1080000000.00"},
        {"3", "333333333.335", "1000000000.01", "80000000.00", "1080000000.01"},
    };
    // The same quantity and rate elements go into the add and the modify, so the two can differ
    // only in how the sandbox works them out.
    const auto line = [](const char* quantity, const char* rate) {
        return std::string("<Quantity>") + quantity + "</Quantity><Rate>" + rate + "</Rate>";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " at " + c.rate);
        // Computed is used for an ordinary item here because Line would fix the quantity at 1.
        auto added = AddForm("Invoice", "Taxed Customer", "", Computed("Invoice", "Parts", line(c.quantity, c.rate)));
        ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
        pugi::xml_node invoice = added->Response().first_child();
        EXPECT_STREQ(invoice.child("InvoiceLineRet").child_value("Amount"), c.amount);
        EXPECT_STREQ(invoice.child_value("Subtotal"), c.amount);
        EXPECT_STREQ(invoice.child_value("SalesTaxTotal"), c.tax);
        EXPECT_STREQ(invoice.child_value("BalanceRemaining"), c.balance);
        // The same line made by a modify of a line of 1.00.
        auto plain = AddForm("Invoice", "Taxed Customer", "", Line("Invoice", "Parts", "1.00"));
        // This invoice starts at 1.00 with 0.08 of tax. Its id, EditSequence and line id are taken
        // straight from the answer to the add, as nothing changes it before the modify.
        pugi::xml_node before = plain->Response().first_child();
        auto changed = tiny.Send(std::string("<InvoiceModRq><InvoiceMod><TxnID>") + before.child_value("TxnID") +
                                 "</TxnID><EditSequence>" + before.child_value("EditSequence") +
                                 "</EditSequence><InvoiceLineMod><TxnLineID>" +
                                 before.child("InvoiceLineRet").child_value("TxnLineID") + "</TxnLineID>" +
                                 line(c.quantity, c.rate) + "</InvoiceLineMod></InvoiceMod></InvoiceModRq>");
        ASSERT_EQ(changed->Status(), 0) << changed->Response().attribute("statusMessage").value();
        pugi::xml_node modified = changed->Response().first_child();
        // The expectations are those of the add, so a modify that rounds differently, or that
        // keeps the old tax, fails on the same case.
        EXPECT_STREQ(modified.child("InvoiceLineRet").child_value("Amount"), c.amount);
        EXPECT_STREQ(modified.child_value("Subtotal"), c.amount);
        EXPECT_STREQ(modified.child_value("SalesTaxTotal"), c.tax);
        EXPECT_STREQ(modified.child_value("BalanceRemaining"), c.balance);
    }
}

// Three lines a double rounds two ways (the first and third are exactly
// 2.675 and 1.005), and a percentage of 10.05: the subtotal is the sum of
// the amounts the lines show.
TEST_F(sandbox_SalesTax, ASubtotalIsTheSumOfWhatItsLinesShow) {
    // There is no field for tax: the customer is exempt, so the balance is expected to equal
    // `subtotal`.
    struct Case {
        const char* what;
        std::string lines;
        std::vector<std::string> amounts;
        const char* subtotal;
    };
    // Fitting is used with its price overridden by the rate, so the amounts depend only on the
    // quantity and rate given.
    const auto at = [](const char* quantity, const char* rate) {
        return Computed("Invoice", "Fitting",
                        std::string("<Quantity>") + quantity + "</Quantity><Rate>" + rate + "</Rate>");
    };
    // Summing before rounding would show: 2.675, 1.005 and 1.005 are 4.685, which rounds to 4.69,
    // while the lines show 2.68, 1.01 and 1.01, so 4.70. Likewise two lines of 1.005 would make
    // 2.01 and not 2.02. Ten percent of 10.05 is 1.005, rounded away from zero to -1.01, which
    // leaves 9.04.
    const Case cases[] = {
        {"three lines", at("1", "2.675") + at("3", "0.335") + at("1", "1.005"), {"2.68", "1.01", "1.01"}, "4.70"},
        {"ten percent off 10.05", at("1", "10.05") + Computed("Invoice", "Ten Off"), {"10.05", "-1.01"}, "9.04"},
        {"a subtotal of them", at("1", "1.005") + at("1", "1.005") + Computed("Invoice", "Subtotal"),
         {"1.01", "1.01", "2.02"}, "2.02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exempt customer matters for the second case: Ten Off has a taxable code, yet no tax
        // may enter the balance.
        auto added = AddForm("Invoice", "Exempt Customer", "", c.lines);
        ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
        std::vector<std::string> amounts;
        pugi::xml_node invoice = added->Response().first_child();
        for (pugi::xml_node line : invoice.children("InvoiceLineRet")) amounts.emplace_back(line.child_value("Amount"));
        EXPECT_EQ(amounts, c.amounts);
        EXPECT_STREQ(invoice.child_value("Subtotal"), c.subtotal);
        EXPECT_STREQ(invoice.child_value("BalanceRemaining"), c.subtotal);
    }
}

// Covers the entries of kTaxedForms that have a total element. An invoice has none and is checked
// by its balance in the tests above.
TEST_F(sandbox_SalesTax, EveryOtherSalesFormTotalsItsLinesWithTheTax) {
    struct Case {
        const char* kind;
        const char* remaining;  // the element holding what is left of it, if any
    };
    // An empty `remaining` marks a form for which no such element is checked; only the credit memo
    // has one here.
    for (const Case& c : {Case{"SalesReceipt", ""}, Case{"CreditMemo", "CreditRemaining"}, Case{"Estimate", ""},
                          Case{"SalesOrder", ""}}) {
        SCOPED_TRACE(c.kind);
        auto answer = AddForm(c.kind, "Taxed Customer", "", TwoLines(c.kind));
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        // The answer's element is named after the kind, so it is taken as the first child and not
        // by name.
        pugi::xml_node form = answer->Response().first_child();
        EXPECT_STREQ(form.child_value("Subtotal"), "145.00");
        EXPECT_STREQ(form.child_value("SalesTaxPercentage"), "8.00");
        EXPECT_STREQ(form.child_value("SalesTaxTotal"), "4.00");
        // The total is the 145.00 of the lines with the 4.00 of tax, written by ComputeSalesTax
        // after the tax itself.
        EXPECT_STREQ(form.child_value("TotalAmount"), "149.00");
        if (*c.remaining != '\0') {
            // What is left of the credit has to include the tax: 149.00, the same as the total, as
            // nothing of it has been used.
            EXPECT_STREQ(form.child_value(c.remaining), "149.00");
        }
    }
}

// A plain TEST, since the US company and its SetUp are of no use here. TaxedFormOf gives null for
// a company whose country is not "US", so no sales tax elements are expected.
TEST(sandbox_SalesTaxElsewhere, ACanadianInvoiceKeepsItsOwnTaxes) {
    CompanyFixture canadian(testing::TestData("ca-3.xml"));
    // The request is wrapped by hand because it has to state the Canadian version; the raw answer
    // is then parsed into the same form the other tests use.
    auto answer = testing::ParseAnswer(canadian.SendRaw(testing::Envelope(
        "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Cèdre</FullName></CustomerRef><TxnDate>2024-05-01</TxnDate>"
        "<InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef><Quantity>1</Quantity><Rate>50.00</Rate></InvoiceLineAdd>"
        "</InvoiceAdd></InvoiceAddRq>",
        "continueOnError", "CA3.0")));
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    pugi::xml_node invoice = answer->Response().child("InvoiceRet");
    // The elements must be absent, not merely zero: a SalesTaxTotal of 0.00 would fail.
    EXPECT_FALSE(invoice.child("SalesTaxTotal"));
    EXPECT_FALSE(invoice.child("ItemSalesTaxRef"));
    // One unit at 50.00 with nothing added to it.
    EXPECT_STREQ(invoice.child_value("BalanceRemaining"), "50.00");
}

}  // namespace
}  // namespace qbsandbox
