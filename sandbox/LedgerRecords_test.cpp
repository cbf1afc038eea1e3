// The ledger's records as QuickBooks builds them: the funds waiting for
// deposit (received payments and an invoice's payment-item lines), the
// deposit lines that take them, and the stock an adjustment or a build
// moves.
#include <gtest/gtest.h>

#include <string>

#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

// Sends qbXML requests to a sample company and checks the answers for deposits, inventory
// adjustments and assembly builds. Each test follows a record's effect beyond its own answer, by
// querying the waiting funds or an item's stock afterwards, or by trying a second deposit. The
// expected figures rest on the sample's opening state, such as 140 widgets and 12 gadgets on hand.
// GoogleTest constructs the fixture anew for each test, so one test's stock movements do not reach
// the next.
class sandbox_Ledger : public ::testing::Test {
protected:
    // The funds the query lists, as "TxnID/TxnLineID amount".
    std::vector<std::string> Funds() {
        // The list is queried afresh on each call, so a test can compare the funds from before and
        // after a deposit.
        auto answer = sample.Send("<ReceivePaymentToDepositQueryRq></ReceivePaymentToDepositQueryRq>");
        std::vector<std::string> funds;
        for (pugi::xml_node fund : answer->Response().children("ReceivePaymentToDepositRet")) {
            // A fund without a TxnLineID leaves nothing after the slash, because pugixml answers
            // an empty string for a missing child. Exact text comparison then tells a whole
            // payment from an invoice's line.
            funds.push_back(std::string(fund.child_value("TxnID")) + "/" + fund.child_value("TxnLineID") + " " +
                            fund.child_value("Amount"));
        }
        return funds;
    }

    CompanyFixture sample{testing::SampleCompany()};
};

TEST_F(sandbox_Ledger, AnInvoicesPaymentLineWaitsForDepositUntilADepositTakesIt) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    // The widget line comes to 2 x 25.00 = 50.00 and the payment item's line takes 30.00 off. Only
    // that second line is expected among the waiting funds.
    auto invoice = sample.Send(
        "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Abercrombie &amp; Kent</FullName></CustomerRef>"
        "<TxnDate>2024-05-01</TxnDate>"
        "<InvoiceLineAdd><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>2</Quantity><Rate>25.00</Rate></InvoiceLineAdd>"
        "<InvoiceLineAdd><ItemRef><FullName>Deposit Payment</FullName></ItemRef><Amount>-30.00</Amount></InvoiceLineAdd>"
        "</InvoiceAdd></InvoiceAddRq>");
    ASSERT_EQ(invoice->Status(), 0) << invoice->Response().attribute("statusMessage").value();
    pugi::xml_node record = invoice->Response().child("InvoiceRet");
    const std::string id = record.child_value("TxnID");
    // The payment line is the second InvoiceLineRet, in the order the request gave them. Were it
    // missing, pugixml's null nodes would yield an empty string, which the next assertion catches
    // before the id is used.
    const std::string line = record.child("InvoiceLineRet").next_sibling("InvoiceLineRet").child_value("TxnLineID");
    ASSERT_FALSE(line.empty());
    // The invoice shows the payment as -30.00, but the fund waits as a positive 30.00.
    const std::string fund = id + "/" + line + " 30.00";
    const std::vector<std::string> waiting = Funds();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), fund), waiting.end());
    // This payment comes with the sample company and has no line id, hence the blank after the
    // slash.
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), "10F-1698938100/ 1000.00"), waiting.end());

    // The deposit line names its fund by transaction and line id alone. The customer, account and
    // amount checked below must therefore come from the invoice.
    auto deposit = sample.Send("<DepositAddRq><DepositAdd><TxnDate>2024-05-02</TxnDate><DepositToAccountRef><FullName>Checking"
                               "</FullName></DepositToAccountRef><DepositLineAdd><PaymentTxnID>" + id +
                               "</PaymentTxnID><PaymentTxnLineID>" + line +
                               "</PaymentTxnLineID></DepositLineAdd></DepositAdd></DepositAddRq>");
    ASSERT_EQ(deposit->Status(), 0) << deposit->Response().attribute("statusMessage").value();
    pugi::xml_node taken = deposit->Response().child("DepositRet").child("DepositLineRet");
    EXPECT_STREQ(taken.child_value("TxnType"), "Invoice");
    EXPECT_STREQ(taken.child_value("PaymentTxnLineID"), line.c_str());
    EXPECT_STREQ(taken.child("EntityRef").child_value("FullName"), "Abercrombie & Kent");
    EXPECT_STREQ(taken.child("AccountRef").child_value("FullName"), "Undeposited Funds");
    EXPECT_STREQ(taken.child_value("Amount"), "30.00");
    EXPECT_STREQ(deposit->Response().child("DepositRet").child_value("DepositTotal"), "30.00");

    const std::vector<std::string> after = Funds();
    EXPECT_EQ(std::find(after.begin(), after.end(), fund), after.end());
    // Exactly one fund has gone, so the deposit left the others waiting.
    EXPECT_EQ(after.size(), waiting.size() - 1);
    // A payment line deposited once cannot be deposited again.
    EXPECT_EQ(sample.Send("<DepositAddRq><DepositAdd><DepositToAccountRef><FullName>Checking</FullName></DepositToAccountRef>"
                          "<DepositLineAdd><PaymentTxnID>" + id + "</PaymentTxnID><PaymentTxnLineID>" + line +
                          "</PaymentTxnLineID></DepositLineAdd></DepositAdd></DepositAddRq>")
                  ->Status(),
              3140);
}

TEST_F(sandbox_Ledger, AnAdjustmentKeepsItsDifferencesAndMovesTheStock) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    // The refusal is checked first. Were the brochure line accepted, the status below would not be
    // 3140.
    auto refused = sample.Send(
        "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef>"
        "<InventoryAdjustmentLineAdd><ItemRef><FullName>Brochure</FullName></ItemRef><QuantityAdjustment>"
        "<QuantityDifference>1</QuantityDifference></QuantityAdjustment></InventoryAdjustmentLineAdd>"
        "</InventoryAdjustmentAdd></InventoryAdjustmentAddRq>");
    EXPECT_EQ(refused->Status(), 3140);
    // The line gives a quantity difference but a new total value, so the two differences in the
    // answer are reached in different ways.
    auto answer = sample.Send(
        "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd><AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef>"
        "<InventoryAdjustmentLineAdd><ItemRef><FullName>Widget</FullName></ItemRef><ValueAdjustment>"
        "<QuantityDifference>-10</QuantityDifference><NewValue>1400.00</NewValue></ValueAdjustment>"
        "</InventoryAdjustmentLineAdd></InventoryAdjustmentAdd></InventoryAdjustmentAddRq>");
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    pugi::xml_node line = answer->Response().child("InventoryAdjustmentRet").child("InventoryAdjustmentLineRet");
    EXPECT_STREQ(line.child_value("QuantityDifference"), "-10");
    // Ten widgets at 11.00 would account for only -110.00. The expected figure is the new value
    // less the whole old one, 1400.00 - 1540.00.
    EXPECT_STREQ(line.child_value("ValueDifference"), "-140.00");  // 140 at 11.00 was 1540.00
    // The answer holds the differences directly on the line, without the aggregate the request
    // wrapped them in.
    EXPECT_FALSE(line.child("ValueAdjustment"));
    auto widget = sample.Send("<ItemQueryRq><FullName>Widget</FullName></ItemQueryRq>");
    // The item itself must show the change: 140 - 10 = 130.
    EXPECT_STREQ(widget->Response().child("ItemInventoryRet").child_value("QuantityOnHand"), "130");
}

TEST_F(sandbox_Ledger, ABuildTakesItsComponentsAndAddsTheAssembly) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    // Widget is a plain inventory item, answered as ItemInventoryRet below, so it cannot be built.
    EXPECT_EQ(sample.Send("<BuildAssemblyAddRq><BuildAssemblyAdd><ItemInventoryAssemblyRef><FullName>Widget</FullName>"
                          "</ItemInventoryAssemblyRef><QuantityToBuild>1</QuantityToBuild></BuildAssemblyAdd>"
                          "</BuildAssemblyAddRq>")
                  ->Status(),
              3140);
    auto answer = sample.Send("<BuildAssemblyAddRq><BuildAssemblyAdd><ItemInventoryAssemblyRef><FullName>Gadget</FullName>"
                              "</ItemInventoryAssemblyRef><TxnDate>2024-05-01</TxnDate><QuantityToBuild>2</QuantityToBuild>"
                              "</BuildAssemblyAdd></BuildAssemblyAddRq>");
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    pugi::xml_node build = answer->Response().child("BuildAssemblyRet");
    EXPECT_STREQ(build.child_value("IsPending"), "false");
    EXPECT_STREQ(build.child_value("QuantityToBuild"), "2");
    // The 12 gadgets on hand plus the 2 built.
    EXPECT_STREQ(build.child_value("QuantityOnHand"), "14");
    // Two gadgets use 2 x 3 = 6 of the 140 widgets. The remaining 134 divided by 3 is 44.67, and
    // only whole gadgets count.
    EXPECT_STREQ(build.child_value("QuantityCanBuild"), "44");  // 134 widgets left, 3 a gadget
    const std::string id = build.child_value("TxnID");
    // Deleting the build must undo both movements: the 6 widgets return, 134 + 6 = 140, and the 2
    // gadgets go, 14 - 2 = 12.
    ASSERT_EQ(sample.Send("<TxnDelRq><TxnDelType>BuildAssembly</TxnDelType><TxnID>" + id + "</TxnID></TxnDelRq>")->Status(), 0);
    auto items = sample.Send("<ItemQueryRq><FullName>Widget</FullName><FullName>Gadget</FullName></ItemQueryRq>");
    EXPECT_STREQ(items->Response().child("ItemInventoryRet").child_value("QuantityOnHand"), "140");
    EXPECT_STREQ(items->Response().child("ItemInventoryAssemblyRet").child_value("QuantityOnHand"), "12");
}

}  // namespace
}  // namespace qbsandbox
