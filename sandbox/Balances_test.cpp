// A customer's and a vendor's balances following their transactions: a
// job's invoice moves the job's balance and its parent's total, a payment
// applied and one left unapplied lower them, a delete and a void give back,
// a bill moves its vendor's balance; and a refused change moves nothing;
// a delete in the sample moves a customer from what its books hold.
#include <gtest/gtest.h>

#include <string>

#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::Answer;
using testing::CompanyFixture;

class sandbox_Balances : public ::testing::Test {
protected:
    // "Balance TotalBalance" of a name as a query answers it.
    std::string BalancesOf(const char* kind, const char* name) {
        auto answer = tiny.Send(std::string("<") + kind + "QueryRq><FullName>" + name + "</FullName></" + kind +
                                "QueryRq>");
        pugi::xml_node record = answer->Response().first_child();
        return std::string(record.child_value("Balance")) + " " + record.child_value("TotalBalance");
    }
    std::string Job() { return BalancesOf("Customer", "Birch &amp; Sons:Porch"); }
    std::string Parent() { return BalancesOf("Customer", "Birch &amp; Sons"); }
    std::string Send(const std::string& request) {
        auto answer = tiny.Send(request);
        EXPECT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        return answer->Response().first_child().child_value("TxnID");
    }
    static std::string Payment(const std::string& total, const std::string& applications) {
        return "<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><FullName>Birch &amp; Sons:Porch</FullName>"
               "</CustomerRef><TxnDate>2024-04-01</TxnDate><TotalAmount>" + total + "</TotalAmount>" +
               (applications.empty() ? "<IsAutoApply>false</IsAutoApply>" : applications) +
               "</ReceivePaymentAdd></ReceivePaymentAddRq>";
    }
    static std::string Delete(const char* type, const std::string& id) {
        return std::string("<TxnDelRq><TxnDelType>") + type + "</TxnDelType><TxnID>" + id + "</TxnID></TxnDelRq>";
    }

    CompanyFixture tiny{testing::TestData("us-13.xml")};
};

TEST_F(sandbox_Balances, ACustomersAndItsParentsBalancesFollowItsTransactions) {
    const std::string invoice = Send(
        "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Birch &amp; Sons:Porch</FullName></CustomerRef>"
        "<TxnDate>2024-03-20</TxnDate><InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef>"
        "<Amount>80.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
    EXPECT_EQ(Job(), "80.00 80.00");
    EXPECT_EQ(Parent(), "100.00 180.00");  // the parent owes its own invoice 2002 besides

    const std::string paid = Send(Payment("30.00", "<AppliedToTxnAdd><TxnID>" + invoice +
                                                        "</TxnID><PaymentAmount>30.00</PaymentAmount></AppliedToTxnAdd>"));
    EXPECT_EQ(Job(), "50.00 50.00");
    const std::string unapplied = Send(Payment("10.00", ""));
    EXPECT_EQ(Job(), "40.00 40.00");
    EXPECT_EQ(Parent(), "100.00 140.00");

    // A refused payment (more than is open) moves nothing.
    auto refused = tiny.Send(Payment("90.00", "<AppliedToTxnAdd><TxnID>" + invoice +
                                                  "</TxnID><PaymentAmount>90.00</PaymentAmount></AppliedToTxnAdd>"));
    EXPECT_NE(refused->Status(), 0);
    EXPECT_EQ(Job(), "40.00 40.00");

    // Deleting the applied payment gives its 30.00 back; voiding the
    // invoice leaves the unapplied 10.00 and what the invoice's payment
    // left unused (none now) owed to the customer.
    Send(Delete("ReceivePayment", paid));
    EXPECT_EQ(Job(), "70.00 70.00");
    Send("<TxnVoidRq><TxnVoidType>Invoice</TxnVoidType><TxnID>" + invoice + "</TxnID></TxnVoidRq>");
    EXPECT_EQ(Job(), "-10.00 -10.00");
    Send(Delete("ReceivePayment", unapplied));
    EXPECT_EQ(Job(), "0.00 0.00");
    EXPECT_EQ(Parent(), "100.00 100.00");

    // The company file keeps them for the next session.
    Send(Payment("5.00", ""));
    tiny.company().Save();
    CompanyFixture reopened(tiny.path());
    auto answer = reopened.Send("<CustomerQueryRq><FullName>Birch &amp; Sons</FullName></CustomerQueryRq>");
    EXPECT_STREQ(answer->Response().first_child().child_value("TotalBalance"), "95.00");
}

TEST_F(sandbox_Balances, AVendorsBalanceFollowsItsBills) {
    Send("<VendorAddRq><VendorAdd><Name>Fir Supplies</Name></VendorAdd></VendorAddRq>");
    EXPECT_EQ(BalancesOf("Vendor", "Fir Supplies"), "0.00 ");
    const auto bill = [&](const char* amount) {
        return Send("<BillAddRq><BillAdd><VendorRef><FullName>Fir Supplies</FullName></VendorRef>"
                    "<TxnDate>2024-04-02</TxnDate><ExpenseLineAdd><AccountRef><FullName>Sales</FullName></AccountRef>"
                    "<Amount>" + std::string(amount) + "</Amount></ExpenseLineAdd></BillAdd></BillAddRq>");
    };
    const std::string first = bill("80.00");
    bill("15.50");
    EXPECT_EQ(BalancesOf("Vendor", "Fir Supplies"), "95.50 ");
    Send(Delete("Bill", first));
    EXPECT_EQ(BalancesOf("Vendor", "Fir Supplies"), "15.50 ");
}

// The sample's customers hold what their open invoices make: deleting a
// customer's only open invoice leaves it owing nothing.
TEST(sandbox_BalancesSample, DeletingTheOnlyOpenInvoiceLeavesTheCustomerOwingNothing) {
    CompanyFixture sample{testing::SampleCompany()};
    const auto delta = [&] {
        auto answer = sample.Send("<CustomerQueryRq><FullName>Delta &lt;West&gt;</FullName></CustomerQueryRq>");
        pugi::xml_node record = answer->Response().first_child();
        return std::string(record.child_value("Balance")) + " " + record.child_value("TotalBalance");
    };
    EXPECT_EQ(delta(), "250.00 250.00");
    auto deleted = sample.Send("<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>10D-1698938100</TxnID></TxnDelRq>");
    ASSERT_EQ(deleted->Status(), 0) << deleted->Response().attribute("statusMessage").value();
    EXPECT_EQ(delta(), "0.00 0.00");
}

}  // namespace
}  // namespace qbsandbox
