// Sales tax of US sales forms: the tax item a form takes (its own, its
// customer's, the company's default), a group's rate, taxable lines by the
// line's or the item's code and by the customer's code, group lines, the
// totals and balances that include the tax, a modify that taxes again, and
// a Canadian company left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

// A tiny US company with taxable and non-taxable codes, three tax items
// (the company's default "State Tax" at 5 % among them), a group of two,
// a taxable item of 50.00 and a non-taxable one of 95.00, a group item of
// both, and a taxed and a tax-exempt customer (both at the city's 8 %).
class sandbox_SalesTax : public ::testing::Test {
protected:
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
            Customer("Taxed Customer", "Tax") + Customer("Exempt Customer", "Non"));
        for (pugi::xml_node added : setup->Set().children()) {
            ASSERT_EQ(added.attribute("statusCode").as_int(-1), 0) << added.name() << ": " << added.attribute("statusMessage").value();
        }
    }

    static std::string Item(const char* name, const char* code, const char* price) {
        return std::string("<ItemServiceAddRq><ItemServiceAdd><Name>") + name + "</Name><SalesTaxCodeRef><FullName>" + code +
               "</FullName></SalesTaxCodeRef><SalesOrPurchase><Price>" + price +
               "</Price><AccountRef><FullName>Sales</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>";
    }
    static std::string Customer(const char* name, const char* code) {
        return std::string("<CustomerAddRq><CustomerAdd><Name>") + name + "</Name><SalesTaxCodeRef><FullName>" + code +
               "</FullName></SalesTaxCodeRef><ItemSalesTaxRef><FullName>City Tax</FullName></ItemSalesTaxRef>"
               "</CustomerAdd></CustomerAddRq>";
    }
    // An item line of a form of `kind`, with its own tax code when given.
    static std::string Line(const std::string& kind, const char* item, const char* rate, const char* code = "") {
        std::string line = "<" + kind + "LineAdd><ItemRef><FullName>" + item + "</FullName></ItemRef><Quantity>1</Quantity>"
                           "<Rate>" + rate + "</Rate>";
        if (*code != '\0') line += std::string("<SalesTaxCodeRef><FullName>") + code + "</FullName></SalesTaxCodeRef>";
        return line + "</" + kind + "LineAdd>";
    }
    // The taxable 50.00 and the non-taxable 95.00.
    static std::string TwoLines(const std::string& kind) {
        return Line(kind, "Parts", "50.00") + Line(kind, "Fitting", "95.00");
    }
    // Adds a form of `kind`; `header` holds the elements after its date.
    std::unique_ptr<testing::Answer> AddForm(const std::string& kind, const char* customer, const std::string& header,
                                             const std::string& lines) {
        return tiny.Send("<" + kind + "AddRq><" + kind + "Add><CustomerRef><FullName>" + customer +
                         "</FullName></CustomerRef><TxnDate>2024-05-01</TxnDate>" + header + lines + "</" + kind + "Add></" +
                         kind + "AddRq>");
    }

    CompanyFixture tiny{testing::TestData("us-13.xml")};
};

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
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        const std::string id = answer->Response().child("InvoiceRet").child_value("TxnID");
        // What is stored, as a later query answers it.
        auto stored = tiny.Send("<InvoiceQueryRq><TxnID>" + id + "</TxnID></InvoiceQueryRq>");
        pugi::xml_node invoice = stored->Response().child("InvoiceRet");
        EXPECT_STREQ(invoice.child("ItemSalesTaxRef").child_value("FullName"), c.tax_item);
        EXPECT_STREQ(invoice.child_value("SalesTaxPercentage"), c.percentage);
        EXPECT_STREQ(invoice.child_value("SalesTaxTotal"), c.tax);
        EXPECT_STREQ(invoice.child_value("BalanceRemaining"), c.balance);
        EXPECT_STREQ(invoice.child_value("IsPaid"), "false");
    }
}

TEST_F(sandbox_SalesTax, AModifyTaxesTheInvoiceAgain) {
    auto added = AddForm("Invoice", "Taxed Customer", "", TwoLines("Invoice"));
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
    EXPECT_EQ(codes, (std::vector<std::string>{"Tax", "Non"}));
    const std::string id = invoice.child_value("TxnID");
    const auto modify = [&](const std::string& change) {
        auto current = tiny.Send("<InvoiceQueryRq><TxnID>" + id + "</TxnID><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
        pugi::xml_node record = current->Response().child("InvoiceRet");
        std::string lines;
        for (pugi::xml_node line : record.children("InvoiceLineRet")) {
            lines += std::string("<InvoiceLineMod><TxnLineID>") + line.child_value("TxnLineID") + "</TxnLineID>";
            if (std::string_view(line.child("ItemRef").child_value("FullName")) == "Parts") lines += "<Quantity>2</Quantity>";
            lines += "</InvoiceLineMod>";
        }
        const std::string text = change == "lines" ? lines : change;
        return tiny.Send("<InvoiceModRq><InvoiceMod><TxnID>" + id + "</TxnID><EditSequence>" + record.child_value("EditSequence") +
                         "</EditSequence>" + text + "</InvoiceMod></InvoiceModRq>");
    };

    // The taxable line doubled: 8.00 of tax on 100.00, 203.00 owed.
    auto doubled = modify("lines");
    ASSERT_EQ(doubled->Status(), 0) << doubled->Response().attribute("statusMessage").value();
    EXPECT_STREQ(doubled->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "8.00");
    EXPECT_STREQ(doubled->Response().child("InvoiceRet").child_value("BalanceRemaining"), "203.00");
    // Another tax item: the group's 9.5 % of 100.00.
    auto regrouped = modify("<ItemSalesTaxRef><FullName>Metro Tax</FullName></ItemSalesTaxRef>");
    ASSERT_EQ(regrouped->Status(), 0) << regrouped->Response().attribute("statusMessage").value();
    EXPECT_STREQ(regrouped->Response().child("InvoiceRet").child_value("SalesTaxPercentage"), "9.50");
    EXPECT_STREQ(regrouped->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "9.50");
    EXPECT_STREQ(regrouped->Response().child("InvoiceRet").child_value("BalanceRemaining"), "204.50");
    // A change that leaves the tax's basis alone keeps what was stored.
    auto memo = modify("<Memo>Checked</Memo>");
    EXPECT_STREQ(memo->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "9.50");
    EXPECT_STREQ(memo->Response().child("InvoiceRet").child_value("BalanceRemaining"), "204.50");
    // Voided, it owes no tax either.
    ASSERT_EQ(tiny.Send("<TxnVoidRq><TxnVoidType>Invoice</TxnVoidType><TxnID>" + id + "</TxnID></TxnVoidRq>")->Status(), 0);
    auto voided = tiny.Send("<InvoiceQueryRq><TxnID>" + id + "</TxnID></InvoiceQueryRq>");
    EXPECT_STREQ(voided->Response().child("InvoiceRet").child_value("SalesTaxTotal"), "0.00");
}

TEST_F(sandbox_SalesTax, EveryOtherSalesFormTotalsItsLinesWithTheTax) {
    struct Case {
        const char* kind;
        const char* remaining;  // the element holding what is left of it, if any
    };
    for (const Case& c : {Case{"SalesReceipt", ""}, Case{"CreditMemo", "CreditRemaining"}, Case{"Estimate", ""},
                          Case{"SalesOrder", ""}}) {
        SCOPED_TRACE(c.kind);
        auto answer = AddForm(c.kind, "Taxed Customer", "", TwoLines(c.kind));
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        pugi::xml_node form = answer->Response().first_child();
        EXPECT_STREQ(form.child_value("Subtotal"), "145.00");
        EXPECT_STREQ(form.child_value("SalesTaxPercentage"), "8.00");
        EXPECT_STREQ(form.child_value("SalesTaxTotal"), "4.00");
        EXPECT_STREQ(form.child_value("TotalAmount"), "149.00");
        if (*c.remaining != '\0') {
            EXPECT_STREQ(form.child_value(c.remaining), "149.00");
        }
    }
}

TEST(sandbox_SalesTaxElsewhere, ACanadianInvoiceKeepsItsOwnTaxes) {
    CompanyFixture canadian(testing::TestData("ca-3.xml"));
    auto answer = testing::ParseAnswer(canadian.SendRaw(testing::Envelope(
        "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Cèdre</FullName></CustomerRef><TxnDate>2024-05-01</TxnDate>"
        "<InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef><Quantity>1</Quantity><Rate>50.00</Rate></InvoiceLineAdd>"
        "</InvoiceAdd></InvoiceAddRq>",
        "continueOnError", "CA3.0")));
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    pugi::xml_node invoice = answer->Response().child("InvoiceRet");
    EXPECT_FALSE(invoice.child("SalesTaxTotal"));
    EXPECT_FALSE(invoice.child("ItemSalesTaxRef"));
    EXPECT_STREQ(invoice.child_value("BalanceRemaining"), "50.00");
}

}  // namespace
}  // namespace qbsandbox
