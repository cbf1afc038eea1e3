// What a payment pays: an invoice's balance, applied amount, paid flag and
// links following the adds, modifies and deletes of the received payments
// applied to it, within a message set and across sessions; a bill paid by a bill payment and
// open again when it is voided; a credit and a discount that pay with a
// payment, and a refund of what is left of a credit; automatic
// application; a paid transaction or a credit that goes, which the payment
// lets go of; and applications QuickBooks refuses, which change nothing.
#include <gtest/gtest.h>

#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::Answer;
using testing::CompanyFixture;

// The tiny US company's invoice 2005 of Cedar Ltd: 100.00, nothing paid.
constexpr const char* kInvoice = "10A-1698938100";

// The text is read from an attribute of the response at `index`, and pugixml gives an empty string
// when it is absent. Most checks stream it only as failure output; the refusal tests also compare
// it.
std::string Message(const Answer& answer, int index = 0) {
    return answer.Response(index).attribute("statusMessage").value();
}

// GoogleTest builds a new fixture object for each TEST_F, so each test has its own `tiny` and
// `held`, and no test may count on a payment another one made. Within a test the steps do build on
// one another, and the expected amounts follow from the order of the calls.
class sandbox_Payments : public ::testing::Test {
protected:
    // A received payment of Cedar Ltd: its total and what it applies.
    static std::string PayRq(const std::string& total, const std::string& applications, const char* ref = "123") {
        // `applications` is pasted in as raw XML after the total, so a caller can pass one or more
        // AppliedToTxnAdd elements or an IsAutoApply flag. Nothing is escaped here: the arguments
        // must already be valid XML text.
        return "<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><FullName>Cedar Ltd</FullName>"
               "</CustomerRef><TxnDate>2024-04-01</TxnDate><RefNumber>" + std::string(ref) +
               "</RefNumber><TotalAmount>" + total + "</TotalAmount>" + applications +
               "</ReceivePaymentAdd></ReceivePaymentAddRq>";
    }
    // The caller has to keep the returned answer in a variable for as long as it uses nodes taken
    // from it, since a pugi::xml_node is a handle and owns nothing.
    std::unique_ptr<Answer> Pay(const std::string& total, const std::string& applications, const char* ref = "123") {
        return tiny.Send(PayRq(total, applications, ref));
    }
    // `more` lands behind PaymentAmount, which is where the tests put SetCredit and
    // DiscountAmount. `id` need not be a real id yet: the table of payment kinds passes the
    // placeholder {paid} and fills it in later.
    static std::string Applied(const char* id, const std::string& amount, const std::string& more = {}) {
        return std::string("<AppliedToTxnAdd><TxnID>") + id + "</TxnID><PaymentAmount>" + amount + "</PaymentAmount>" +
               more + "</AppliedToTxnAdd>";
    }
    // A transaction as a query with its links answers it.
    // (The payment queries have no IncludeLinkedTxns: they show the links
    // of their applications always.)
    pugi::xml_node Read(CompanyFixture& company, const char* kind, const std::string& id) {
        // The test is on the name alone: ReceivePayment and BillPaymentCheck contain "Payment" and
        // leave the element out, while Invoice, Bill, Charge, CreditMemo and VendorCredit ask for
        // their links.
        const bool payment = std::string_view(kind).find("Payment") != std::string_view::npos;
        // The new answer replaces the one in `held`, so a node returned by an earlier Read must
        // not be used after this. Tests therefore finish with one record before reading the next,
        // and copy ids they need later into strings.
        held = company.Send(std::string("<") + kind + "QueryRq><TxnID>" + id + "</TxnID>" +
                            (payment ? "" : "<IncludeLinkedTxns>true</IncludeLinkedTxns>") + "</" + kind + "QueryRq>");
        // When the query finds nothing this is a null node. Its child values are then empty
        // strings, so the comparisons of a caller fail instead of crashing.
        return held->Response().first_child();
    }
    pugi::xml_node Invoice() { return Read(tiny, "Invoice", kInvoice); }
    // The invoice's links: "type amount" each.
    static std::vector<std::string> Links(pugi::xml_node record) {
        // The links come in document order, and the tests compare whole vectors, so an expectation
        // covers the order and the number of links as well as their amounts. A record without
        // links gives an empty vector.
        std::vector<std::string> links;
        for (pugi::xml_node link : record.children("LinkedTxn")) {
            links.push_back(std::string(link.child_value("TxnType")) + " " + link.child_value("Amount"));
        }
        return links;
    }
    // What is applied is written as a negative amount and the balance as what remains: on the
    // invoice of 100.00, a payment of 55.00 gives -55.00 and 45.00. This fits an invoice; a bill
    // is checked by its OpenAmount instead.
    static void ExpectOpen(pugi::xml_node invoice, const char* applied, const char* balance, const char* paid) {
        // These compare text, not numbers, so the two decimals count: "0.00" matches, "0" would
        // not.
        EXPECT_STREQ(invoice.child_value("AppliedAmount"), applied);
        EXPECT_STREQ(invoice.child_value("BalanceRemaining"), balance);
        EXPECT_STREQ(invoice.child_value("IsPaid"), paid);
    }

    CompanyFixture tiny{testing::TestData("us-13.xml")};
    // Owns the answer behind the node that Read returned last.
    std::unique_ptr<Answer> held;
};

// One invoice of 100.00 is carried through all the steps, so inserting or moving one shifts the
// figures after it. The amount applied runs 55.00, 100.00, 55.00 after the delete, 60.00 after the
// modify, and 70.00 with the third payment.
TEST_F(sandbox_Payments, AReceivedPaymentPaysItsInvoiceAndFollowsItsChanges) {
    auto first = Pay("55.00", Applied(kInvoice, "55.00"));
    // ASSERT rather than EXPECT, because the steps below need the id of this payment and would
    // only add misleading failures without it.
    ASSERT_EQ(first->Status(), 0) << Message(*first);
    pugi::xml_node payment = first->Response().child("ReceivePaymentRet");
    const std::string first_id = payment.child_value("TxnID");
    // The payment shows the invoice it pays as it stands after it.
    pugi::xml_node line = payment.child("AppliedToTxnRet");
    EXPECT_STREQ(line.child_value("TxnID"), kInvoice);
    EXPECT_STREQ(line.child_value("TxnType"), "Invoice");
    EXPECT_STREQ(line.child_value("TxnDate"), "2024-03-15");
    EXPECT_STREQ(line.child_value("RefNumber"), "2005");
    // The balance is the one after this payment: 100.00 less 55.00.
    EXPECT_STREQ(line.child_value("BalanceRemaining"), "45.00");
    EXPECT_STREQ(line.child_value("Amount"), "55.00");
    // Unused is the total less what is applied, here 55.00 less 55.00.
    EXPECT_STREQ(payment.child_value("UnusedPayment"), "0.00");

    // As QuickBooks answers the invoice a payment of 55.00 paid.
    pugi::xml_node invoice = Invoice();
    ExpectOpen(invoice, "-55.00", "45.00", "false");
    pugi::xml_node link = invoice.child("LinkedTxn");
    EXPECT_STREQ(link.child_value("TxnID"), first_id.c_str());
    EXPECT_STREQ(link.child_value("TxnType"), "ReceivePayment");
    EXPECT_STREQ(link.child_value("TxnDate"), "2024-04-01");
    EXPECT_STREQ(link.child_value("RefNumber"), "123");
    EXPECT_STREQ(link.child_value("LinkType"), "AMTTYPE");
    // The sign depends on the side: the payment shows 55.00 for its application, the paid invoice
    // shows the same sum as -55.00 in its link.
    EXPECT_STREQ(link.child_value("Amount"), "-55.00");
    // The invoice itself was not edited: its edit sequence stands.
    EXPECT_STREQ(invoice.child_value("EditSequence"), "1698938100");

    // A second payment of the rest pays it; deleting that gives the rest
    // back (a received payment has no void in qbXML: the bill payment's is
    // below).
    auto second = Pay("45.00", Applied(kInvoice, "45.00"), "124");
    ASSERT_EQ(second->Status(), 0) << Message(*second);
    const std::string second_id = second->Response().child("ReceivePaymentRet").child_value("TxnID");
    // Read again, since the node from before still shows the invoice without the second payment,
    // and its answer is replaced by this one.
    invoice = Invoice();
    ExpectOpen(invoice, "-100.00", "0.00", "true");
    // The links stand in the order the payments were made.
    EXPECT_EQ(Links(invoice), (std::vector<std::string>{"ReceivePayment -55.00", "ReceivePayment -45.00"}));
    EXPECT_EQ(tiny.Send("<TxnDelRq><TxnDelType>ReceivePayment</TxnDelType><TxnID>" + second_id +
                        "</TxnID></TxnDelRq>")->Status(), 0);
    invoice = Invoice();
    ExpectOpen(invoice, "-55.00", "45.00", "false");
    // The delete takes away the link of the deleted payment and leaves the other as it was.
    EXPECT_EQ(Links(invoice), std::vector<std::string>{"ReceivePayment -55.00"});

    // A modify's applications replace the payment's: 60.00 now, 5.00 unused.
    payment = Read(tiny, "ReceivePayment", first_id);
    // The edit sequence comes from the record just read, as a modify in qbXML has to name the
    // current one. The total rises with the application: 65.00 less 60.00 leaves the 5.00 expected
    // below.
    auto changed = tiny.Send("<ReceivePaymentModRq><ReceivePaymentMod><TxnID>" + first_id + "</TxnID><EditSequence>" +
                             payment.child_value("EditSequence") + "</EditSequence><TotalAmount>65.00</TotalAmount>"
                             "<AppliedToTxnMod><TxnID>" + kInvoice + "</TxnID><PaymentAmount>60.00</PaymentAmount>"
                             "</AppliedToTxnMod></ReceivePaymentMod></ReceivePaymentModRq>");
    ASSERT_EQ(changed->Status(), 0) << Message(*changed);
    payment = changed->Response().child("ReceivePaymentRet");
    // The 55.00 applied before is given back first, so the new 60.00 is set against 100.00 and
    // leaves 40.00. Measured against the 45.00 that was open before the modify, 60.00 would be
    // refused as too much.
    EXPECT_STREQ(payment.child("AppliedToTxnRet").child_value("BalanceRemaining"), "40.00");
    EXPECT_STREQ(payment.child_value("UnusedPayment"), "5.00");
    invoice = Invoice();
    ExpectOpen(invoice, "-60.00", "40.00", "false");
    // Giving back 55.00 and taking 60.00 nets to one link of -60.00, not to a second link beside
    // the old one.
    EXPECT_EQ(Links(invoice), std::vector<std::string>{"ReceivePayment -60.00"});

    // A modify that gives no applications keeps them; its links show its
    // new number and keep their place.
    ASSERT_EQ(Pay("10.00", Applied(kInvoice, "10.00"), "125")->Status(), 0);
    // `payment` still points into `changed`, which is in scope, so this is the edit sequence the
    // previous modify left. The payment of 10.00 made just before gives the invoice a second link,
    // without which the order of the links could not be checked.
    auto renumbered = tiny.Send("<ReceivePaymentModRq><ReceivePaymentMod><TxnID>" + first_id + "</TxnID><EditSequence>" +
                                payment.child_value("EditSequence") + "</EditSequence><RefNumber>123A</RefNumber>"
                                "</ReceivePaymentMod></ReceivePaymentModRq>");
    ASSERT_EQ(renumbered->Status(), 0) << Message(*renumbered);
    // The request lists no AppliedToTxnMod, and the application of 60.00 is still there.
    EXPECT_STREQ(renumbered->Response().child("ReceivePaymentRet").child("AppliedToTxnRet").child_value("Amount"), "60.00");
    invoice = Invoice();
    // 60.00 and 10.00 are applied, which leaves 30.00 of the 100.00.
    ExpectOpen(invoice, "-70.00", "30.00", "false");
    EXPECT_EQ(Links(invoice), (std::vector<std::string>{"ReceivePayment -60.00", "ReceivePayment -10.00"}));
    EXPECT_STREQ(invoice.child("LinkedTxn").child_value("RefNumber"), "123A");

    // The company file keeps it all for the next session.
    tiny.company().Save();
    // A second fixture loads the saved file, so the checks below look at what was written and not
    // at what `tiny` holds in memory.
    CompanyFixture reopened(tiny.path());
    invoice = Read(reopened, "Invoice", kInvoice);
    ExpectOpen(invoice, "-70.00", "30.00", "false");
    EXPECT_EQ(Links(invoice), (std::vector<std::string>{"ReceivePayment -60.00", "ReceivePayment -10.00"}));
}

// The bill of 80.00 is paid once in full, then the payment is voided. A void differs from a delete
// in that the payment can still be read afterwards, with no amount and no applications.
TEST_F(sandbox_Payments, ABillPaymentCheckPaysItsBillInFull) {
    // The order inside this set matters: the vendor comes before the bill that names it. The bill
    // is the fourth request, so its answer is response 3.
    auto setup = tiny.Send(
        "<VendorAddRq><VendorAdd><Name>Fir Supplies</Name></VendorAdd></VendorAddRq>"
        "<AccountAddRq><AccountAdd><Name>Checking</Name><AccountType>Bank</AccountType></AccountAdd></AccountAddRq>"
        "<AccountAddRq><AccountAdd><Name>Accounts Payable</Name><AccountType>AccountsPayable</AccountType>"
        "</AccountAdd></AccountAddRq>"
        "<BillAddRq><BillAdd><VendorRef><FullName>Fir Supplies</FullName></VendorRef><TxnDate>2024-04-02</TxnDate>"
        "<RefNumber>F-1</RefNumber><ExpenseLineAdd><AccountRef><FullName>Sales</FullName></AccountRef>"
        "<Amount>80.00</Amount></ExpenseLineAdd></BillAdd></BillAddRq>");
    // Each request of a set has its own status, so all four are checked; a failure shows the
    // message of the request that caused it.
    for (int at = 0; at < 4; ++at) ASSERT_EQ(setup->Status(at), 0) << Message(*setup, at);
    const std::string bill = setup->Response(3).child("BillRet").child_value("TxnID");
    // The request gives no total of its own. The Amount of 80.00 checked below comes from its one
    // application.
    auto paid = tiny.Send("<BillPaymentCheckAddRq><BillPaymentCheckAdd><PayeeEntityRef><FullName>Fir Supplies</FullName>"
                          "</PayeeEntityRef><TxnDate>2024-04-10</TxnDate><BankAccountRef><FullName>Checking</FullName>"
                          "</BankAccountRef><RefNumber>5101</RefNumber><AppliedToTxnAdd><TxnID>" + bill +
                          "</TxnID><PaymentAmount>80.00</PaymentAmount></AppliedToTxnAdd></BillPaymentCheckAdd>"
                          "</BillPaymentCheckAddRq>");
    ASSERT_EQ(paid->Status(), 0) << Message(*paid);
    pugi::xml_node payment = paid->Response().child("BillPaymentCheckRet");
    EXPECT_STREQ(payment.child_value("Amount"), "80.00");
    pugi::xml_node line = payment.child("AppliedToTxnRet");
    EXPECT_STREQ(line.child_value("TxnType"), "Bill");
    EXPECT_STREQ(line.child_value("RefNumber"), "F-1");
    EXPECT_STREQ(line.child_value("BalanceRemaining"), "0.00");
    EXPECT_STREQ(line.child_value("Amount"), "80.00");

    pugi::xml_node record = Read(tiny, "Bill", bill);
    // A bill keeps what is left to pay in OpenAmount, where an invoice has BalanceRemaining; the
    // paid flag has the same name on both.
    EXPECT_STREQ(record.child_value("OpenAmount"), "0.00");
    EXPECT_STREQ(record.child_value("IsPaid"), "true");
    pugi::xml_node link = record.child("LinkedTxn");
    EXPECT_STREQ(link.child_value("TxnID"), payment.child_value("TxnID"));
    EXPECT_STREQ(link.child_value("TxnType"), "BillPaymentCheck");
    // As on an invoice, the link on the paid side is negative.
    EXPECT_STREQ(link.child_value("Amount"), "-80.00");
    // Nothing of it is left to pay.
    EXPECT_EQ(tiny.Send("<BillToPayQueryRq><PayeeEntityRef><FullName>Fir Supplies</FullName></PayeeEntityRef>"
                        "</BillToPayQueryRq>")->Status(), 1);

    // Voided, the payment pays nothing and the bill is open again.
    const std::string id = payment.child_value("TxnID");
    ASSERT_EQ(tiny.Send("<TxnVoidRq><TxnVoidType>BillPaymentCheck</TxnVoidType><TxnID>" + id +
                        "</TxnID></TxnVoidRq>")->Status(), 0);
    record = Read(tiny, "Bill", bill);
    // The whole 80.00 is back, the paid flag is cleared and the link is gone, so the bill stands
    // as it did before it was paid.
    EXPECT_STREQ(record.child_value("OpenAmount"), "80.00");
    EXPECT_STREQ(record.child_value("IsPaid"), "false");
    EXPECT_FALSE(record.child("LinkedTxn"));
    // This Read replaces the answer that `record` points into, so the checks on the bill have to
    // come before it.
    pugi::xml_node voided = Read(tiny, "BillPaymentCheck", id);
    EXPECT_STREQ(voided.child_value("Amount"), "0.00");
    // The voided payment has let go of its application, so it no longer names the bill it once
    // paid.
    EXPECT_FALSE(voided.child("AppliedToTxnRet"));
}

// Three sources pay one invoice of 100.00: 50.00 of money, 30.00 of credit and 20.00 of discount.
// Deleting the payment has to bring back all three, which also frees the credit for the refunds in
// the second half.
TEST_F(sandbox_Payments, ACreditAndADiscountPayWithThePaymentAndComeBackWithItAndARefundTakesTheCredit) {
    auto credit = tiny.Send("<CreditMemoAddRq><CreditMemoAdd><CustomerRef><FullName>Cedar Ltd</FullName></CustomerRef>"
                            "<TxnDate>2024-03-20</TxnDate><RefNumber>C-1</RefNumber><CreditMemoLineAdd><ItemRef><FullName>"
                            "Labour</FullName></ItemRef><Amount>30.00</Amount></CreditMemoLineAdd></CreditMemoAdd>"
                            "</CreditMemoAddRq>");
    ASSERT_EQ(credit->Status(), 0) << Message(*credit);
    const std::string memo = credit->Response().child("CreditMemoRet").child_value("TxnID");
    // The amounts further down rest on a credit of exactly 30.00 with nothing used.
    ASSERT_STREQ(credit->Response().child("CreditMemoRet").child_value("CreditRemaining"), "30.00");

    // The payment total is 50.00, the money alone; the credit and the discount come on top of it
    // and are not counted in PaymentAmount.
    auto paid = Pay("50.00", Applied(kInvoice, "50.00", "<SetCredit><CreditTxnID>" + memo + "</CreditTxnID>"
                                     "<AppliedAmount>30.00</AppliedAmount></SetCredit><DiscountAmount>20.00</DiscountAmount>"));
    ASSERT_EQ(paid->Status(), 0) << Message(*paid);
    const std::string payment = paid->Response().child("ReceivePaymentRet").child_value("TxnID");
    // The payment is queried instead of taken from the answer to the add, so this checks the
    // application as it was stored.
    pugi::xml_node line = Read(tiny, "ReceivePayment", payment).child("AppliedToTxnRet");
    EXPECT_STREQ(line.child_value("BalanceRemaining"), "0.00");
    // Amount is the money alone; the discount stands beside it in its own element.
    EXPECT_STREQ(line.child_value("Amount"), "50.00");
    EXPECT_STREQ(line.child_value("DiscountAmount"), "20.00");
    // SetCredit belongs to the request. In the stored payment the credit appears as a link of the
    // application, with a positive amount.
    EXPECT_FALSE(line.child("SetCredit"));
    EXPECT_STREQ(line.child("LinkedTxn").child_value("TxnID"), memo.c_str());
    EXPECT_STREQ(line.child("LinkedTxn").child_value("TxnType"), "CreditMemo");
    EXPECT_STREQ(line.child("LinkedTxn").child_value("Amount"), "30.00");

    pugi::xml_node invoice = Invoice();
    ExpectOpen(invoice, "-100.00", "0.00", "true");
    // The link of the payment carries money and discount together, 50.00 plus 20.00, and the
    // credit has a link of its own. The two add up to the -100.00 applied.
    EXPECT_EQ(Links(invoice), (std::vector<std::string>{"ReceivePayment -70.00", "CreditMemo -30.00"}));
    pugi::xml_node memo_record = Read(tiny, "CreditMemo", memo);
    EXPECT_STREQ(memo_record.child_value("CreditRemaining"), "0.00");
    // The link on the credit names the invoice it pays, not the payment that set it.
    EXPECT_EQ(Links(memo_record), std::vector<std::string>{"Invoice -30.00"});

    ASSERT_EQ(tiny.Send("<TxnDelRq><TxnDelType>ReceivePayment</TxnDelType><TxnID>" + payment +
                        "</TxnID></TxnDelRq>")->Status(), 0);
    invoice = Invoice();
    // 70.00 from the payment and 30.00 from the credit are both given back, although only the
    // payment was deleted.
    ExpectOpen(invoice, "0.00", "100.00", "false");
    EXPECT_FALSE(invoice.child("LinkedTxn"));
    memo_record = Read(tiny, "CreditMemo", memo);
    EXPECT_STREQ(memo_record.child_value("CreditRemaining"), "30.00");
    EXPECT_FALSE(memo_record.child("LinkedTxn"));

    // A refund pays out of what is left of the credit, and no more.
    const auto refund = [&](const char* amount) {
        // Like the bill payment, the refund states no total: the TotalAmount of 10.00 checked
        // below comes from its application. It needs the credit to be free again, so it has to run
        // after the delete above.
        return tiny.Send("<ARRefundCreditCardAddRq><ARRefundCreditCardAdd><CustomerRef><FullName>Cedar Ltd</FullName>"
                         "</CustomerRef><TxnDate>2024-04-05</TxnDate><RefundAppliedToTxnAdd><TxnID>" + memo +
                         "</TxnID><RefundAmount>" + amount + "</RefundAmount></RefundAppliedToTxnAdd>"
                         "</ARRefundCreditCardAdd></ARRefundCreditCardAddRq>");
    };
    auto refunded = refund("10.00");
    ASSERT_EQ(refunded->Status(), 0) << Message(*refunded);
    pugi::xml_node record = refunded->Response().child("ARRefundCreditCardRet");
    EXPECT_STREQ(record.child_value("TotalAmount"), "10.00");
    EXPECT_STREQ(record.child("RefundAppliedToTxnRet").child_value("TxnType"), "CreditMemo");
    // The credit had 30.00 left before the refund of 10.00, so 20.00 is left after it.
    EXPECT_STREQ(record.child("RefundAppliedToTxnRet").child_value("CreditRemaining"), "20.00");
    memo_record = Read(tiny, "CreditMemo", memo);
    EXPECT_STREQ(memo_record.child_value("CreditRemaining"), "20.00");
    EXPECT_EQ(Links(memo_record), std::vector<std::string>{"ARRefundCreditCard -10.00"});
    // 25.00 would fit the original credit of 30.00 but not the 20.00 the first refund left, so
    // this also shows that the first refund counts.
    auto too_much = refund("25.00");
    EXPECT_EQ(too_much->Status(), 3210);
    // The message names the field of the refund, not that of a payment application, so the wording
    // depends on the kind of payment.
    EXPECT_NE(Message(*too_much).find("\"RefundAppliedToTxnAdd refund amount\""), std::string::npos) << Message(*too_much);
}

// A paid transaction that goes is paid by nothing: the payment drops its
// application and keeps its amount unused; a credit that goes leaves what
// it paid owed again.
TEST_F(sandbox_Payments, APaymentKeepsItsAmountWhenWhatItPaysGoes) {
    auto credit = tiny.Send("<CreditMemoAddRq><CreditMemoAdd><CustomerRef><FullName>Cedar Ltd</FullName></CustomerRef>"
                            "<TxnDate>2024-03-20</TxnDate><CreditMemoLineAdd><ItemRef><FullName>Labour</FullName>"
                            "</ItemRef><Amount>30.00</Amount></CreditMemoLineAdd></CreditMemoAdd></CreditMemoAddRq>");
    ASSERT_EQ(credit->Status(), 0) << Message(*credit);
    const std::string memo = credit->Response().child("CreditMemoRet").child_value("TxnID");
    // 50.00 of money and 30.00 of credit make the 80.00 applied below, leaving 20.00 open.
    auto paid = Pay("50.00", Applied(kInvoice, "50.00", "<SetCredit><CreditTxnID>" + memo + "</CreditTxnID>"
                                     "<AppliedAmount>30.00</AppliedAmount></SetCredit>"));
    ASSERT_EQ(paid->Status(), 0) << Message(*paid);
    const std::string payment = paid->Response().child("ReceivePaymentRet").child_value("TxnID");
    // Copied into a string, to be compared after the payment has been changed from outside.
    const std::string sequence = paid->Response().child("ReceivePaymentRet").child_value("EditSequence");
    ExpectOpen(Invoice(), "-80.00", "20.00", "false");

    // The credit goes: the invoice owes its 30.00 again.
    ASSERT_EQ(tiny.Send("<TxnDelRq><TxnDelType>CreditMemo</TxnDelType><TxnID>" + memo + "</TxnID></TxnDelRq>")->Status(), 0);
    ExpectOpen(Invoice(), "-50.00", "50.00", "false");
    // The link of the credit is gone from the invoice, and that of the payment keeps its 50.00.
    EXPECT_EQ(Links(Invoice()), std::vector<std::string>{"ReceivePayment -50.00"});
    pugi::xml_node record = Read(tiny, "ReceivePayment", payment);
    // The application stays, since its own money still pays the invoice; just the link to the
    // credit is dropped from it.
    EXPECT_FALSE(record.child("AppliedToTxnRet").child("LinkedTxn"));
    EXPECT_STREQ(record.child("AppliedToTxnRet").child_value("Amount"), "50.00");
    // The stored payment itself was changed when its credit went, so its edit sequence moves on,
    // unlike that of an invoice that is merely paid.
    EXPECT_STRNE(record.child_value("EditSequence"), sequence.c_str());

    // The invoice goes: the payment applies to nothing, all of it unused.
    ASSERT_EQ(tiny.Send("<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + std::string(kInvoice) +
                        "</TxnID></TxnDelRq>")->Status(), 0);
    record = Read(tiny, "ReceivePayment", payment);
    EXPECT_FALSE(record.child("AppliedToTxnRet"));
    EXPECT_STREQ(record.child_value("TotalAmount"), "50.00");
    // With no application left, unused is the total less nothing.
    EXPECT_STREQ(record.child_value("UnusedPayment"), "50.00");
    // And the payment can go in turn.
    EXPECT_EQ(tiny.Send("<TxnDelRq><TxnDelType>ReceivePayment</TxnDelType><TxnID>" + payment +
                        "</TxnID></TxnDelRq>")->Status(), 0);
}

// Each case is sent to the same company and must leave it untouched, so no case affects the next
// one.
TEST_F(sandbox_Payments, AnApplicationQuickBooksRefusesChangesNothing) {
    // This credit of another customer serves two cases: as a transaction of a kind that a received
    // payment cannot pay, and as a credit that Cedar Ltd may not use.
    auto credit = tiny.Send("<CreditMemoAddRq><CreditMemoAdd><CustomerRef><FullName>Dogwood Inc</FullName></CustomerRef>"
                            "<CreditMemoLineAdd><ItemRef><FullName>Labour</FullName></ItemRef><Amount>30.00</Amount>"
                            "</CreditMemoLineAdd></CreditMemoAdd></CreditMemoAddRq>");
    ASSERT_EQ(credit->Status(), 0) << Message(*credit);
    const std::string other_credit = credit->Response().child("CreditMemoRet").child_value("TxnID");
    // An empty `message` means the text is not compared, just the status and severity.
    struct Case {
        const char* what;
        std::string total, applications;
        int status;
        const char* message = "";
        const char* severity = "Error";
    };
    // The total equals the sum of the payment amounts in each case, so the application is what
    // gets refused, not a mismatch with the total. In the discount case, 90.00 and 11.00 are each
    // below the 100.00 due, but their 101.00 is not.
    const Case cases[] = {
        {"no such transaction", "10.00", Applied("999-1", "10.00"), 3120},
        {"another customer's invoice", "10.00", Applied("106-1698938100", "10.00"), 3140},
        {"a kind a received payment does not pay", "10.00", Applied(other_credit.c_str(), "10.00"), 3140},
        {"more than is due", "129.43", Applied(kInvoice, "129.43"), 3210,
         "The \"AppliedToTxnAdd payment amount\" field has an invalid value \"129.43\".  QuickBooks error message: "
         "You cannot pay more than the amount due.", "Info"},
        {"a discount with it more than is due", "90.00", Applied(kInvoice, "90.00", "<DiscountAmount>11.00</DiscountAmount>"),
         3210, "", "Info"},
        {"another customer's credit", "10.00",
         Applied(kInvoice, "10.00", "<SetCredit><CreditTxnID>" + other_credit + "</CreditTxnID><AppliedAmount>5.00"
                 "</AppliedAmount></SetCredit>"),
         3140},
        // The first application was good: it is not made either.
        {"the second of two", "20.00", Applied(kInvoice, "10.00") + Applied("106-1698938100", "10.00"), 3140},
    };
    // Taken after the credit is added, so the credit is part of the state that has to survive.
    // Comparing the whole serialized company catches a change to any record in it, not just to the
    // invoice.
    const std::string before = tiny.company().Serialize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto refused = Pay(c.total, c.applications);
        EXPECT_EQ(refused->Status(), c.status) << Message(*refused);
        // Skipped for the cases that give no text.
        if (*c.message != '\0') {
            EXPECT_EQ(Message(*refused), c.message);
        }
        // Refused whatever its severity: no record comes back, none is stored.
        EXPECT_STREQ(refused->Response().attribute("statusSeverity").value(), c.severity);
        EXPECT_FALSE(refused->Response().first_child());
        EXPECT_EQ(tiny.company().Serialize(), before);
    }
}

// Each payment kind pays the kinds it pays, with the credits it sets: the
// open amount, paid flag and links of each follow by the table of its kind.
TEST_F(sandbox_Payments, EachPaymentKindPaysItsKindsAndTheCreditsItSets) {
    auto setup = tiny.Send(
        "<VendorAddRq><VendorAdd><Name>Fir Supplies</Name></VendorAdd></VendorAddRq>"
        "<AccountAddRq><AccountAdd><Name>Checking</Name><AccountType>Bank</AccountType></AccountAdd></AccountAddRq>"
        "<AccountAddRq><AccountAdd><Name>Card</Name><AccountType>CreditCard</AccountType></AccountAdd></AccountAddRq>"
        "<AccountAddRq><AccountAdd><Name>Accounts Payable</Name><AccountType>AccountsPayable</AccountType>"
        "</AccountAdd></AccountAddRq>");
    for (int at = 0; at < 4; ++at) ASSERT_EQ(setup->Status(at), 0) << Message(*setup, at);
    // Used as `paid_add` by two cases. Each case sends it anew, so each has its own bill with
    // 80.00 open.
    const std::string bill = "<BillAddRq><BillAdd><VendorRef><FullName>Fir Supplies</FullName></VendorRef>"
                             "<TxnDate>2024-04-02</TxnDate><ExpenseLineAdd><AccountRef><FullName>Sales</FullName>"
                             "</AccountRef><Amount>80.00</Amount></ExpenseLineAdd></BillAdd></BillAddRq>";
    const std::string to_fir = "<PayeeEntityRef><FullName>Fir Supplies</FullName></PayeeEntityRef><TxnDate>2024-04-10"
                               "</TxnDate>";
    // A row holds requests as text, with {paid} and {credit} where ids belong, because the ids are
    // not known until the transactions have been added. `links` is what the paid transaction must
    // show, in that order.
    struct Case {
        const char* what;
        std::string paid_add;    // the transaction paid
        std::string credit_add;  // a credit the payment sets, if any
        std::string payment;     // naming them as {paid} and {credit}
        const char* open_element;
        const char* open, *paid_flag;
        std::vector<std::string> links;
        const char* credit_open = "";
    };
    // The open amounts follow from the rows: 40.00 less 40.00 is 0.00; 80.00 less 30.00 is 50.00,
    // so that bill is not paid; and 80.00 less 60.00 by check and 20.00 of credit is 0.00.
    const Case cases[] = {
        {"a statement charge paid in full",
         "<ChargeAddRq><ChargeAdd><CustomerRef><FullName>Cedar Ltd</FullName></CustomerRef><TxnDate>2024-03-25</TxnDate>"
         "<ItemRef><FullName>Labour</FullName></ItemRef><Amount>40.00</Amount></ChargeAdd></ChargeAddRq>",
         "", PayRq("40.00", Applied("{paid}", "40.00")), "BalanceRemaining", "0.00", "true",
         {"ReceivePayment -40.00"}},
        {"a bill paid in part by card", bill, "",
         "<BillPaymentCreditCardAddRq><BillPaymentCreditCardAdd>" + to_fir + "<CreditCardAccountRef><FullName>Card"
         "</FullName></CreditCardAccountRef>" + Applied("{paid}", "30.00") + "</BillPaymentCreditCardAdd>"
         "</BillPaymentCreditCardAddRq>",
         "OpenAmount", "50.00", "false", {"BillPaymentCreditCard -30.00"}},
        {"a bill paid by check and a vendor credit", bill,
         "<VendorCreditAddRq><VendorCreditAdd><VendorRef><FullName>Fir Supplies</FullName></VendorRef><TxnDate>2024-04-03"
         "</TxnDate><ExpenseLineAdd><AccountRef><FullName>Sales</FullName></AccountRef><Amount>20.00</Amount>"
         "</ExpenseLineAdd></VendorCreditAdd></VendorCreditAddRq>",
         "<BillPaymentCheckAddRq><BillPaymentCheckAdd>" + to_fir + "<BankAccountRef><FullName>Checking</FullName>"
         "</BankAccountRef><RefNumber>5102</RefNumber>" + Applied("{paid}", "60.00", "<SetCredit><CreditTxnID>{credit}</CreditTxnID><AppliedAmount>"
         "20.00</AppliedAmount></SetCredit>") + "</BillPaymentCheckAdd></BillPaymentCheckAddRq>",
         "OpenAmount", "0.00", "true", {"BillPaymentCheck -60.00", "VendorCredit -20.00"}, "0.00"},
    };
    // Gives the new id and the name of the answered element, such as BillRet. EXPECT is used
    // because the ASSERT macros of GoogleTest return without a value and so cannot stand in a
    // lambda that returns one.
    const auto added = [&](const std::string& request) {
        auto answer = tiny.Send(request);
        EXPECT_EQ(answer->Status(), 0) << Message(*answer);
        pugi::xml_node record = answer->Response().first_child();
        return std::pair<std::string, std::string>(record.child_value("TxnID"), record.name());
    };
    const auto named = [](std::string text, const std::string& paid, const std::string& credit) {
        // The pairs hold references to the parameters `paid` and `credit`, which outlive the loop,
        // so the ids are not copied.
        for (const auto& [field, value] : {std::pair<std::string, const std::string&>{"{paid}", paid}, {"{credit}", credit}}) {
            // Searches from the start after each replacement until the placeholder is gone. It
            // ends because an id does not contain the placeholder; a value that did would be
            // replaced forever.
            for (std::size_t at; (at = text.find(field)) != std::string::npos;) text.replace(at, field.size(), value);
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [paid, paid_ret] = added(c.paid_add);
        // Without a credit both strings are empty. The payment text then has no {credit} to fill,
        // and the check of the credit at the end is skipped.
        const auto [credit, credit_ret] = c.credit_add.empty() ? std::pair<std::string, std::string>() : added(c.credit_add);
        auto payment = tiny.Send(named(c.payment, paid, credit));
        ASSERT_EQ(payment->Status(), 0) << Message(*payment);
        // Cuts the "Ret" from the element name, so BillRet gives Bill, from which Read builds
        // BillQueryRq.
        const std::string paid_kind = paid_ret.substr(0, paid_ret.size() - 3);
        pugi::xml_node record = Read(tiny, paid_kind.c_str(), paid);
        EXPECT_STREQ(record.child_value(c.open_element), c.open);
        EXPECT_STREQ(record.child_value("IsPaid"), c.paid_flag);
        EXPECT_EQ(Links(record), c.links);
        if (!credit.empty()) {
            // The credit is read by the same element as the paid transaction. That fits the vendor
            // credit, which has an OpenAmount like the bill; a credit memo keeps its rest in
            // CreditRemaining and would need a field of its own here.
            EXPECT_STREQ(Read(tiny, credit_ret.substr(0, credit_ret.size() - 3).c_str(), credit).child_value(c.open_element),
                         c.credit_open);
        }
    }
}

// Each payment of a message set finds the invoice as the ones before it
// left it; a set stopped on a refused payment changes nothing.
TEST_F(sandbox_Payments, InAMessageSetEachPaymentFindsWhatTheOnesBeforeItLeft) {
    // Both ask for 55.00 of the same 100.00. The first leaves 45.00, so the second is too much,
    // though it would fit the invoice as it was before the set.
    auto both = tiny.Send(PayRq("55.00", Applied(kInvoice, "55.00")) + PayRq("55.00", Applied(kInvoice, "55.00"), "124"));
    EXPECT_EQ(both->Status(0), 0) << Message(*both, 0);
    EXPECT_EQ(both->Status(1), 3210) << Message(*both, 1);
    // The refusal of the second payment does not undo the first.
    ExpectOpen(Invoice(), "-55.00", "45.00", "false");

    const std::string before = tiny.company().Serialize();
    // 45.00 is open: the 50.00 is refused, while the 45.00 behind it would fit exactly. That makes
    // the unchanged company below proof that the set stopped, and not that both were refused.
    auto stopped = tiny.Send(PayRq("50.00", Applied(kInvoice, "50.00")) + PayRq("45.00", Applied(kInvoice, "45.00")),
                             "stopOnError");
    EXPECT_EQ(stopped->Status(0), 3210) << Message(*stopped, 0);
    // The second request has no response at all, so the node is null.
    EXPECT_FALSE(stopped->Response(1));
    EXPECT_EQ(tiny.company().Serialize(), before);
}

TEST_F(sandbox_Payments, AnAutomaticPaymentPaysTheInvoiceOwingItElseTheOldestFirst) {
    // Cedar Ltd now has two open invoices: this one of 70.00 from February and the one of 100.00
    // from March. The order by date decides the second half of the test.
    auto older = tiny.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Cedar Ltd</FullName></CustomerRef>"
                           "<TxnDate>2024-02-01</TxnDate><InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef>"
                           "<Amount>70.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
    ASSERT_EQ(older->Status(), 0) << Message(*older);
    const std::string older_id = older->Response().child("InvoiceRet").child_value("TxnID");
    const auto applied = [](const Answer& answer) {
        std::vector<std::string> lines;
        for (pugi::xml_node line : answer.Response().child("ReceivePaymentRet").children("AppliedToTxnRet")) {
            lines.push_back(std::string(line.child_value("TxnID")) + " " + line.child_value("Amount"));
        }
        return lines;
    };
    // 100.00 is exactly what the later invoice owes, so that one is paid although the other is
    // older. Going by date alone would give 70.00 and 30.00.
    auto exact = Pay("100.00", "<IsAutoApply>true</IsAutoApply>");
    ASSERT_EQ(exact->Status(), 0) << Message(*exact);
    EXPECT_EQ(applied(*exact), std::vector<std::string>{std::string(kInvoice) + " 100.00"});
    // Opens the later invoice again, so the next payment finds 70.00 and 100.00 owed.
    ASSERT_EQ(tiny.Send("<TxnDelRq><TxnDelType>ReceivePayment</TxnDelType><TxnID>" +
                        std::string(exact->Response().child("ReceivePaymentRet").child_value("TxnID")) +
                        "</TxnID></TxnDelRq>")->Status(), 0);

    // No invoice owes exactly 120.00, so the oldest takes its full 70.00 and the next takes the
    // remaining 50.00, which leaves half of it open.
    auto oldest = Pay("120.00", "<IsAutoApply>true</IsAutoApply>");
    ASSERT_EQ(oldest->Status(), 0) << Message(*oldest);
    EXPECT_EQ(applied(*oldest), (std::vector<std::string>{older_id + " 70.00", std::string(kInvoice) + " 50.00"}));
    ExpectOpen(Invoice(), "-50.00", "50.00", "false");
}

// The real payment add of the sample's real traffic pays the invoice it names.
TEST(sandbox_PaymentsSample, TheRealPaymentPaysTheSamplesInvoice) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    CompanyFixture sample{testing::SampleCompany()};
    // The invoice query travels in the same set behind the payment, so response 1 shows the
    // invoice as the payment left it. It does not ask for linked transactions, and the links are
    // not checked here.
    auto paid = sample.Send("<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>F230000-1196864585</ListID>"
                            "</CustomerRef><TxnDate>2007-12-14</TxnDate><RefNumber>00612361</RefNumber><TotalAmount>195.00"
                            "</TotalAmount><PaymentMethodRef><FullName>Check</FullName></PaymentMethodRef><AppliedToTxnAdd>"
                            "<TxnID>12006-1196864828</TxnID><PaymentAmount>195.00</PaymentAmount></AppliedToTxnAdd>"
                            "</ReceivePaymentAdd></ReceivePaymentAddRq>"
                            "<InvoiceQueryRq><TxnID>12006-1196864828</TxnID></InvoiceQueryRq>");
    ASSERT_EQ(paid->Status(), 0) << Message(*paid);
    pugi::xml_node invoice = paid->Response(1).child("InvoiceRet");
    EXPECT_STREQ(invoice.child_value("AppliedAmount"), "-195.00");
    // Applied -195.00 with nothing left means that this one payment covers the invoice in full.
    EXPECT_STREQ(invoice.child_value("BalanceRemaining"), "0.00");
    EXPECT_STREQ(invoice.child_value("IsPaid"), "true");
}

}  // namespace
}  // namespace qbsandbox
