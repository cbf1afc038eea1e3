// Adds, modifies, deletes and voids: new ids and edit sequences, the name
// and edit-sequence checks, reference checks, line rewriting, totals,
// cascading renames, deleted entries and onError.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

class sandbox_Changes : public ::testing::Test {
protected:
    CompanyFixture tiny{testing::TestData("us-13.xml")};

    pugi::xml_node Customer(std::unique_ptr<testing::Answer>& holder, const std::string& name) {
        holder = tiny.Send("<CustomerQueryRq><FullName>" + name + "</FullName></CustomerQueryRq>");
        return holder->Response().child("CustomerRet");
    }
};

TEST_F(sandbox_Changes, AddGivesIdsTimesEditSequenceAndTheJobsFullName) {
    auto answer = tiny.Send("<CustomerAddRq requestID=\"7\"><CustomerAdd><Name>Deck</Name><ParentRef><FullName>cedar ltd</FullName></ParentRef>"
                            "<CompanyName>Cedar</CompanyName></CustomerAdd></CustomerAddRq>");
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    EXPECT_STREQ(answer->Response().attribute("requestID").value(), "7");
    pugi::xml_node added = answer->Response().child("CustomerRet");
    EXPECT_FALSE(std::string_view(added.child_value("ListID")).empty());
    EXPECT_FALSE(std::string_view(added.child_value("EditSequence")).empty());
    EXPECT_FALSE(std::string_view(added.child_value("TimeCreated")).empty());
    EXPECT_STREQ(added.child_value("FullName"), "Cedar Ltd:Deck");
    EXPECT_STREQ(added.child_value("Sublevel"), "1");
    EXPECT_STREQ(added.child_value("IsActive"), "true");
    EXPECT_STREQ(added.child("ParentRef").child_value("FullName"), "Cedar Ltd");
    EXPECT_FALSE(std::string_view(added.child("ParentRef").child_value("ListID")).empty());
    // Its first child is the id, as a record starts.
    EXPECT_STREQ(added.first_child().name(), "ListID");
    auto found = tiny.Send("<CustomerQueryRq><FullName>Cedar Ltd:Deck</FullName></CustomerQueryRq>");
    EXPECT_EQ(found->Count(), 1u);
}

TEST_F(sandbox_Changes, NameInUseGets3100AcrossTheNameSpace) {
    auto customer = tiny.Send("<CustomerAddRq><CustomerAdd><Name>alder works</Name></CustomerAdd></CustomerAddRq>");
    EXPECT_EQ(customer->Status(), 3100);
    EXPECT_STREQ(customer->Response().attribute("statusSeverity").value(), "Error");
    auto vendor = tiny.Send("<VendorAddRq><VendorAdd><Name>Dogwood Inc</Name></VendorAdd></VendorAddRq>");
    EXPECT_EQ(vendor->Status(), 3100);
    auto item = tiny.Send("<ItemNonInventoryAddRq><ItemNonInventoryAdd><Name>Labour</Name><SalesOrPurchase><AccountRef>"
                          "<FullName>Sales</FullName></AccountRef></SalesOrPurchase></ItemNonInventoryAdd></ItemNonInventoryAddRq>");
    EXPECT_EQ(item->Status(), 3180);
}

TEST_F(sandbox_Changes, StaleEditSequenceGets3200AndChangesNothing) {
    std::unique_ptr<testing::Answer> holder;
    pugi::xml_node before = Customer(holder, "Dogwood Inc");
    const std::string id = before.child_value("ListID");
    const std::string sequence = before.child_value("EditSequence");
    const std::string mod = "<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>%s</EditSequence>"
                            "<Name>Dogwood Group</Name></CustomerMod></CustomerModRq>";
    const std::string snapshot = tiny.company().Serialize();
    auto stale = tiny.Send(std::string(mod).replace(mod.find("%s"), 2, "1"));
    EXPECT_EQ(stale->Status(), 3200);
    EXPECT_STREQ(stale->Response().attribute("statusMessage").value(),
                 "The provided edit sequence \"1\" is out-of-date. ");
    // The answer carries the record as it stands, to try again from.
    EXPECT_STREQ(stale->Response().child("CustomerRet").child_value("EditSequence"), sequence.c_str());
    EXPECT_STREQ(stale->Response().child("CustomerRet").child_value("Name"), "Dogwood Inc");
    EXPECT_EQ(tiny.company().Serialize(), snapshot);
    // So does a stale modify of a transaction.
    auto invoices = tiny.Send("<InvoiceQueryRq><MaxReturned>1</MaxReturned></InvoiceQueryRq>");
    pugi::xml_node invoice = invoices->Response().child("InvoiceRet");
    ASSERT_TRUE(invoice);
    auto staleInvoice = tiny.Send(std::string("<InvoiceModRq><InvoiceMod><TxnID>") + invoice.child_value("TxnID") +
                                  "</TxnID><EditSequence>1</EditSequence><Memo>Late</Memo></InvoiceMod></InvoiceModRq>");
    EXPECT_EQ(staleInvoice->Status(), 3200);
    EXPECT_STREQ(staleInvoice->Response().child("InvoiceRet").child_value("TxnID"), invoice.child_value("TxnID"));
    EXPECT_STREQ(staleInvoice->Response().child("InvoiceRet").child_value("EditSequence"),
                 invoice.child_value("EditSequence"));

    auto fresh = tiny.Send(std::string(mod).replace(mod.find("%s"), 2, sequence));
    ASSERT_EQ(fresh->Status(), 0);
    pugi::xml_node after = fresh->Response().child("CustomerRet");
    EXPECT_STREQ(after.child_value("Name"), "Dogwood Group");
    EXPECT_STREQ(after.child_value("FullName"), "Dogwood Group");
    EXPECT_NE(sequence, after.child_value("EditSequence"));
    // The old edit sequence is now stale too.
    EXPECT_EQ(tiny.Send(std::string(mod).replace(mod.find("%s"), 2, sequence))->Status(), 3200);
}

// A new invoice's due date follows its terms: standard terms so many days
// on, date-driven terms a day of the month (of the next month when the
// invoice is dated within so many days before it, or after it).
TEST_F(sandbox_Changes, ANewFormIsDueByItsTerms) {
    auto terms = tiny.Send(
        "<StandardTermsAddRq><StandardTermsAdd><Name>Net 30</Name><StdDueDays>30</StdDueDays></StandardTermsAdd></StandardTermsAddRq>"
        "<DateDrivenTermsAddRq><DateDrivenTermsAdd><Name>15th</Name><DayOfMonthDue>15</DayOfMonthDue>"
        "<DueNextMonthDays>10</DueNextMonthDays></DateDrivenTermsAdd></DateDrivenTermsAddRq>"
        "<DateDrivenTermsAddRq><DateDrivenTermsAdd><Name>Month End</Name><DayOfMonthDue>31</DayOfMonthDue>"
        "</DateDrivenTermsAdd></DateDrivenTermsAddRq>");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(terms->Status(i), 0) << terms->Response(i).attribute("statusMessage").value();
    struct Case {
        const char* terms;
        const char* date;
        const char* due;
    };
    for (const Case& c : {Case{"", "2024-05-01", "2024-05-01"}, Case{"Net 30", "2024-05-01", "2024-05-31"},
                          Case{"15th", "2024-05-01", "2024-05-15"}, Case{"15th", "2024-05-10", "2024-06-15"},
                          Case{"15th", "2024-05-20", "2024-06-15"}, Case{"Month End", "2024-02-01", "2024-02-29"}}) {
        SCOPED_TRACE(std::string(c.terms) + " " + c.date);
        const std::string termsRef =
            *c.terms == '\0' ? "" : std::string("<TermsRef><FullName>") + c.terms + "</FullName></TermsRef>";
        auto added = tiny.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Alder Works</FullName></CustomerRef>"
                               "<TxnDate>" + std::string(c.date) + "</TxnDate>" + termsRef +
                               "<InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef><Quantity>1</Quantity>"
                               "<Rate>10.00</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
        ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
        pugi::xml_node invoice = added->Response().child("InvoiceRet");
        EXPECT_STREQ(invoice.child_value("DueDate"), c.due);
        EXPECT_STREQ(invoice.child_value("ShipDate"), c.date);
        EXPECT_STREQ(invoice.child("ARAccountRef").child_value("FullName"), "Accounts Receivable");
        EXPECT_STREQ(invoice.child_value("IsPending"), "false");
        EXPECT_STREQ(invoice.child_value("IsToBePrinted"), "true");
        EXPECT_STREQ(invoice.child_value("IsToBeEmailed"), "false");
        EXPECT_FALSE(invoice.child("TemplateRef"));  // the company has no invoice template
    }
}

TEST_F(sandbox_Changes, ModifyOfAnUnknownIdGets3120) {
    auto answer = tiny.Send("<CustomerModRq><CustomerMod><ListID>NOPE-1</ListID><EditSequence>1</EditSequence></CustomerMod></CustomerModRq>");
    EXPECT_EQ(answer->Status(), 3120);
}

TEST_F(sandbox_Changes, UnknownReferenceGets3140AndNothingIsAdded) {
    auto answer = tiny.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Nobody</FullName></CustomerRef><TxnDate>2024-05-01</TxnDate>"
                            "<InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef><Quantity>1</Quantity><Rate>50</Rate></InvoiceLineAdd>"
                            "</InvoiceAdd></InvoiceAddRq>");
    EXPECT_EQ(answer->Status(), 3140);
    EXPECT_NE(std::string(answer->Response().attribute("statusMessage").value()).find("\"Nobody\""), std::string::npos);
    EXPECT_EQ(tiny.Send("<InvoiceQueryRq></InvoiceQueryRq>")->Count(), 5u);
}

TEST_F(sandbox_Changes, InvoiceAddConvertsLinesAndComputesTotals) {
    auto answer = tiny.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Cedar Ltd</FullName></CustomerRef><TxnDate>2024-05-01</TxnDate>"
                            "<RefNumber>3001</RefNumber>"
                            "<InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef><Quantity>3</Quantity><Rate>50.00</Rate></InvoiceLineAdd>"
                            "<InvoiceLineAdd><ItemRef><FullName>Labour</FullName></ItemRef><Amount>12.50</Amount></InvoiceLineAdd>"
                            "</InvoiceAdd></InvoiceAddRq>");
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    pugi::xml_node invoice = answer->Response().child("InvoiceRet");
    EXPECT_FALSE(std::string_view(invoice.child_value("TxnID")).empty());
    EXPECT_STREQ(invoice.child_value("Subtotal"), "162.50");
    EXPECT_STREQ(invoice.child_value("BalanceRemaining"), "162.50");
    EXPECT_STREQ(invoice.child_value("IsPaid"), "false");
    pugi::xml_node line = invoice.child("InvoiceLineRet");
    EXPECT_FALSE(std::string_view(line.child_value("TxnLineID")).empty());
    EXPECT_STREQ(line.child_value("Amount"), "150.00");
    EXPECT_FALSE(std::string_view(line.child("ItemRef").child_value("ListID")).empty());
    auto unpaid = tiny.Send("<InvoiceQueryRq><PaidStatus>NotPaidOnly</PaidStatus></InvoiceQueryRq>");
    EXPECT_EQ(unpaid->Count(), 4u);
}

TEST_F(sandbox_Changes, AnAddAnswersTheBalancesQuickBooksStartsItWith) {
    struct Case {
        const char* add;
        const char* element;
        const char* expected;
    };
    const Case cases[] = {
        {"<VendorAddRq><VendorAdd><Name>Fir Supplies</Name></VendorAdd></VendorAddRq>", "Balance", "0.00"},
        // A new account owes in total what it owes itself.
        {"<AccountAddRq><AccountAdd><Name>Savings</Name><AccountType>Bank</AccountType><OpenBalance>250</OpenBalance>"
         "</AccountAdd></AccountAddRq>",
         "TotalBalance", "250.00"},
        // What a payment does not apply stays unused.
        {"<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><FullName>Birch &amp; Sons</FullName></CustomerRef>"
         "<TotalAmount>100.00</TotalAmount><AppliedToTxnAdd><TxnID>102-1698938100</TxnID><PaymentAmount>60.00</PaymentAmount>"
         "</AppliedToTxnAdd></ReceivePaymentAdd></ReceivePaymentAddRq>",
         "UnusedPayment", "40.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.add);
        auto answer = tiny.Send(c.add);
        ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
        EXPECT_STREQ(answer->Response().first_child().child_value(c.element), c.expected);
    }
}

TEST_F(sandbox_Changes, InvoiceModRewritesTheLinesItLists) {
    auto query = tiny.Send("<InvoiceQueryRq><RefNumber>2002</RefNumber><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
    pugi::xml_node invoice = query->Response().child("InvoiceRet");
    const std::string keep = invoice.child("InvoiceLineRet").child_value("TxnLineID");
    const std::string mod = std::string("<InvoiceModRq><InvoiceMod><TxnID>") + invoice.child_value("TxnID") + "</TxnID><EditSequence>" +
                            invoice.child_value("EditSequence") + "</EditSequence><Memo>Revised</Memo>"
                            "<InvoiceLineMod><TxnLineID>" + keep + "</TxnLineID><Quantity>4</Quantity></InvoiceLineMod>"
                            "<InvoiceLineMod><TxnLineID>-1</TxnLineID><ItemRef><FullName>Labour</FullName></ItemRef><Amount>5.00</Amount></InvoiceLineMod>"
                            "</InvoiceMod></InvoiceModRq>";
    auto answer = tiny.Send(mod);
    ASSERT_EQ(answer->Status(), 0) << answer->Response().attribute("statusMessage").value();
    pugi::xml_node changed = answer->Response().child("InvoiceRet");
    EXPECT_STREQ(changed.child_value("Memo"), "Revised");
    std::vector<std::string> ids;
    for (pugi::xml_node line : changed.children("InvoiceLineRet")) ids.emplace_back(line.child_value("TxnLineID"));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], keep);
    EXPECT_NE(ids[1], "-1");
    EXPECT_FALSE(changed.child("InvoiceLineGroupRet"));  // not listed: dropped
    EXPECT_STREQ(changed.child("InvoiceLineRet").child_value("Quantity"), "4");
    EXPECT_STREQ(changed.child("InvoiceLineRet").child_value("Amount"), "200.00");
    EXPECT_STREQ(changed.child_value("Subtotal"), "205.00");
    // A line id the invoice does not have is refused.
    auto requery = tiny.Send("<InvoiceQueryRq><RefNumber>2002</RefNumber></InvoiceQueryRq>");
    pugi::xml_node current = requery->Response().child("InvoiceRet");
    auto bad = tiny.Send(std::string("<InvoiceModRq><InvoiceMod><TxnID>") + current.child_value("TxnID") + "</TxnID><EditSequence>" +
                         current.child_value("EditSequence") + "</EditSequence><InvoiceLineMod><TxnLineID>X-9</TxnLineID></InvoiceLineMod>"
                         "</InvoiceMod></InvoiceModRq>");
    EXPECT_EQ(bad->Status(), 3120);
}

TEST_F(sandbox_Changes, RenamingAParentRenamesItsJobs) {
    std::unique_ptr<testing::Answer> holder;
    pugi::xml_node parent = Customer(holder, "Birch &amp; Sons");
    auto answer = tiny.Send(std::string("<CustomerModRq><CustomerMod><ListID>") + parent.child_value("ListID") + "</ListID><EditSequence>" +
                            parent.child_value("EditSequence") + "</EditSequence><Name>Birchwood</Name></CustomerMod></CustomerModRq>");
    ASSERT_EQ(answer->Status(), 0);
    auto job = tiny.Send("<CustomerQueryRq><FullName>Birchwood:Porch</FullName></CustomerQueryRq>");
    ASSERT_EQ(job->Count(), 1u);
    EXPECT_STREQ(job->Response().child("CustomerRet").child("ParentRef").child_value("FullName"), "Birchwood");
    EXPECT_EQ(tiny.Send("<CustomerQueryRq><FullName>Birch &amp; Sons:Porch</FullName></CustomerQueryRq>")->Count(), 0u);
}

TEST_F(sandbox_Changes, StopOnErrorStopsAfterTheFirstFailure) {
    const std::string requests =
        "<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>First New</Name></CustomerAdd></CustomerAddRq>"
        "<CustomerAddRq requestID=\"2\"><CustomerAdd><Name>Alder Works</Name></CustomerAdd></CustomerAddRq>"
        "<CustomerAddRq requestID=\"3\"><CustomerAdd><Name>Third New</Name></CustomerAdd></CustomerAddRq>";
    auto stopped = tiny.Send(requests, "stopOnError");
    EXPECT_EQ(stopped->Count(0), 1u);
    EXPECT_EQ(stopped->Status(1), 3100);
    EXPECT_FALSE(stopped->Response(2));
    EXPECT_EQ(tiny.Send("<CustomerQueryRq><FullName>Third New</FullName></CustomerQueryRq>")->Count(), 0u);

    auto continued = tiny.Send(
        "<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>Alder Works</Name></CustomerAdd></CustomerAddRq>"
        "<CustomerAddRq requestID=\"2\"><CustomerAdd><Name>Fourth New</Name></CustomerAdd></CustomerAddRq>");
    EXPECT_EQ(continued->Status(0), 3100);
    EXPECT_EQ(continued->Status(1), 0);
}

TEST_F(sandbox_Changes, DeleteKeepsADeletedEntryAndRefusesEntriesInUse) {
    std::unique_ptr<testing::Answer> holder;
    const std::string inUse = Customer(holder, "Cedar Ltd").child_value("ListID");
    auto refused = tiny.Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + inUse + "</ListID></ListDelRq>");
    EXPECT_EQ(refused->Status(), 3170);

    auto added = tiny.Send("<CustomerAddRq><CustomerAdd><Name>Short Lived</Name></CustomerAdd></CustomerAddRq>");
    const std::string id = added->Response().child("CustomerRet").child_value("ListID");
    auto deleted = tiny.Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + id + "</ListID></ListDelRq>");
    ASSERT_EQ(deleted->Status(), 0);
    EXPECT_STREQ(deleted->Response().child_value("FullName"), "Short Lived");
    // QuickBooks refuses a query for the ListID of a record that is gone.
    EXPECT_EQ(tiny.Send("<CustomerQueryRq><ListID>" + id + "</ListID></CustomerQueryRq>")->Status(), 3120);
    auto entries = tiny.Send("<ListDeletedQueryRq><ListDelType>Customer</ListDelType></ListDeletedQueryRq>");
    EXPECT_EQ(entries->Texts(0, "ListID"), std::vector<std::string>{id});
    // Deleting twice: the entry is gone.
    EXPECT_EQ(tiny.Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + id + "</ListID></ListDelRq>")->Status(), 3120);
}

TEST_F(sandbox_Changes, TransactionDeleteAndVoid) {
    auto query = tiny.Send("<InvoiceQueryRq><RefNumber>2003</RefNumber><RefNumber>2005</RefNumber></InvoiceQueryRq>");
    const std::vector<std::string> ids = query->Texts(0, "TxnID");
    ASSERT_EQ(ids.size(), 2u);
    auto wrongType = tiny.Send("<TxnDelRq><TxnDelType>Bill</TxnDelType><TxnID>" + ids[0] + "</TxnID></TxnDelRq>");
    EXPECT_EQ(wrongType->Status(), 3120);
    auto deleted = tiny.Send("<TxnDelRq requestID=\"1\"><TxnDelType>Invoice</TxnDelType><TxnID>" + ids[0] + "</TxnID></TxnDelRq>");
    ASSERT_EQ(deleted->Status(), 0);
    EXPECT_STREQ(deleted->Response().child_value("RefNumber"), "2003");
    auto entries = tiny.Send("<TxnDeletedQueryRq><TxnDelType>Invoice</TxnDelType></TxnDeletedQueryRq>");
    EXPECT_EQ(entries->Texts(0, "RefNumber"), std::vector<std::string>{"2003"});

    auto voided = tiny.Send("<TxnVoidRq><TxnVoidType>Invoice</TxnVoidType><TxnID>" + ids[1] + "</TxnID></TxnVoidRq>");
    ASSERT_EQ(voided->Status(), 0);
    auto after = tiny.Send("<InvoiceQueryRq><TxnID>" + ids[1] + "</TxnID><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>");
    pugi::xml_node invoice = after->Response().child("InvoiceRet");
    EXPECT_STREQ(invoice.child_value("Subtotal"), "0.00");
    EXPECT_STREQ(invoice.child("InvoiceLineRet").child_value("Amount"), "0.00");
    EXPECT_TRUE(std::string_view(invoice.child_value("Memo")).starts_with("VOID:"));
}

TEST_F(sandbox_Changes, AnAddsLinkToTxnIDBecomesALinkedTransaction) {
    ASSERT_EQ(tiny.Send("<VendorAddRq><VendorAdd><Name>Elm Supply</Name></VendorAdd></VendorAddRq>")->Status(), 0);
    auto order = tiny.Send("<PurchaseOrderAddRq><PurchaseOrderAdd><VendorRef><FullName>Elm Supply</FullName>"
                           "</VendorRef><TxnDate>2024-03-01</TxnDate><RefNumber>PO-5</RefNumber><PurchaseOrderLineAdd>"
                           "<ItemRef><FullName>Labour</FullName></ItemRef><Quantity>2</Quantity>"
                           "</PurchaseOrderLineAdd></PurchaseOrderAdd>"
                           "</PurchaseOrderAddRq>");
    ASSERT_EQ(order->Status(), 0) << order->Response().attribute("statusMessage").value();
    const std::string order_id = order->Response().child("PurchaseOrderRet").child_value("TxnID");

    auto receipt = tiny.Send("<ItemReceiptAddRq><ItemReceiptAdd><VendorRef><FullName>Elm Supply</FullName></VendorRef>"
                             "<Memo>dock</Memo><LinkToTxnID>" + order_id + "</LinkToTxnID></ItemReceiptAdd>"
                             "</ItemReceiptAddRq>");
    ASSERT_EQ(receipt->Status(), 0) << receipt->Response().attribute("statusMessage").value();
    const std::string receipt_id = receipt->Response().child("ItemReceiptRet").child_value("TxnID");
    auto read = tiny.Send("<ItemReceiptQueryRq><TxnID>" + receipt_id + "</TxnID><IncludeLinkedTxns>true"
                          "</IncludeLinkedTxns></ItemReceiptQueryRq>");
    pugi::xml_node record = read->Response().child("ItemReceiptRet");
    EXPECT_FALSE(record.child("LinkToTxnID"));
    pugi::xml_node link = record.child("LinkedTxn");
    EXPECT_STREQ(link.child_value("TxnID"), order_id.c_str());
    EXPECT_STREQ(link.child_value("TxnType"), "PurchaseOrder");
    EXPECT_STREQ(link.child_value("TxnDate"), "2024-03-01");
    EXPECT_STREQ(link.child_value("RefNumber"), "PO-5");
    EXPECT_STREQ(link.child_value("LinkType"), "QUANTYPE");
    // The link follows the record's own order: after the memo.
    EXPECT_STREQ(record.child("Memo").next_sibling().name(), "LinkedTxn");

    auto unknown = tiny.Send("<ItemReceiptAddRq><ItemReceiptAdd><VendorRef><FullName>Elm Supply</FullName>"
                             "</VendorRef><LinkToTxnID>999-1</LinkToTxnID></ItemReceiptAdd></ItemReceiptAddRq>");
    EXPECT_EQ(unknown->Status(), 3120);
}

TEST_F(sandbox_Changes, AnItemsModAggregatesChangeTheirRecordParts) {
    std::unique_ptr<testing::Answer> holder = tiny.Send("<ItemServiceQueryRq><FullName>Labour</FullName></ItemServiceQueryRq>");
    pugi::xml_node labour = holder->Response().child("ItemServiceRet");
    const std::string head = std::string("<ItemServiceModRq><ItemServiceMod><ListID>") + labour.child_value("ListID") +
                             "</ListID><EditSequence>%s</EditSequence>";
    const auto mod = [&](const std::string& sequence, const std::string& body) {
        return tiny.Send(std::string(head).replace(head.find("%s"), 2, sequence) + body +
                         "</ItemServiceMod></ItemServiceModRq>");
    };
    auto priced = mod(labour.child_value("EditSequence"),
                      "<SalesOrPurchaseMod><Desc>Hourly</Desc><Price>55.00</Price></SalesOrPurchaseMod>");
    ASSERT_EQ(priced->Status(), 0) << priced->Response().attribute("statusMessage").value();
    pugi::xml_node part = priced->Response().child("ItemServiceRet").child("SalesOrPurchase");
    EXPECT_STREQ(part.child_value("Desc"), "Hourly");
    EXPECT_STREQ(part.child_value("Price"), "55.00");
    EXPECT_STREQ(part.child("AccountRef").child_value("FullName"), "Sales");

    // The other form replaces the one held.
    auto both = mod(priced->Response().child("ItemServiceRet").child_value("EditSequence"),
                    "<SalesAndPurchaseMod><SalesPrice>60.00</SalesPrice><PurchaseCost>30.00</PurchaseCost>"
                    "</SalesAndPurchaseMod>");
    ASSERT_EQ(both->Status(), 0) << both->Response().attribute("statusMessage").value();
    pugi::xml_node record = both->Response().child("ItemServiceRet");
    EXPECT_FALSE(record.child("SalesOrPurchase"));
    EXPECT_STREQ(record.child("SalesAndPurchase").child_value("PurchaseCost"), "30.00");
}

// The payroll part of an employee modify changes the record's payroll
// part: the earnings it gives replace those held, ClearEarnings empties
// them, the accruals change field by field.
TEST_F(sandbox_Changes, AnEmployeesPayrollModChangesItsPayrollInfo) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    CompanyFixture sample{testing::SampleCompany()};
    auto added = sample.Send(
        "<EmployeeAddRq><EmployeeAdd><FirstName>Pat</FirstName><LastName>Rowe</LastName><EmployeePayrollInfo>"
        "<PayPeriod>Monthly</PayPeriod><Earnings><PayrollItemWageRef><FullName>Salary</FullName></PayrollItemWageRef>"
        "<Rate>4000.00</Rate></Earnings><Earnings><PayrollItemWageRef><FullName>Hourly</FullName>"
        "</PayrollItemWageRef><Rate>25.00</Rate></Earnings><SickHours><HoursAvailable>PT8H0M0S</HoursAvailable>"
        "<AccrualPeriod>EveryPaycheck</AccrualPeriod></SickHours></EmployeePayrollInfo></EmployeeAdd></EmployeeAddRq>");
    ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
    pugi::xml_node pat = added->Response().child("EmployeeRet");
    const auto mod = [&](pugi::xml_node held, const std::string& payroll) {
        return sample.Send(std::string("<EmployeeModRq><EmployeeMod><ListID>") + held.child_value("ListID") +
                           "</ListID><EditSequence>" + held.child_value("EditSequence") +
                           "</EditSequence><EmployeePayrollInfoMod>" + payroll +
                           "</EmployeePayrollInfoMod></EmployeeMod></EmployeeModRq>");
    };
    auto changed = mod(pat, "<PayPeriod>Weekly</PayPeriod><Earnings><PayrollItemWageRef><FullName>Hourly</FullName>"
                            "</PayrollItemWageRef><Rate>30.00</Rate></Earnings><SickHours><IsResettingHoursEachNewYear>"
                            "true</IsResettingHoursEachNewYear></SickHours>");
    ASSERT_EQ(changed->Status(), 0) << changed->Response().attribute("statusMessage").value();
    pugi::xml_node payroll = changed->Response().child("EmployeeRet").child("EmployeePayrollInfo");
    EXPECT_STREQ(payroll.child_value("PayPeriod"), "Weekly");
    ASSERT_EQ(std::distance(payroll.children("Earnings").begin(), payroll.children("Earnings").end()), 1);
    EXPECT_STREQ(payroll.child("Earnings").child("PayrollItemWageRef").child_value("FullName"), "Hourly");
    EXPECT_STREQ(payroll.child("Earnings").child_value("Rate"), "30.00");
    EXPECT_STREQ(payroll.child("SickHours").child_value("HoursAvailable"), "PT8H0M0S");
    EXPECT_STREQ(payroll.child("SickHours").child_value("AccrualPeriod"), "EveryPaycheck");
    EXPECT_STREQ(payroll.child("SickHours").child_value("IsResettingHoursEachNewYear"), "true");
    EXPECT_FALSE(changed->Response().child("EmployeeRet").child("EmployeePayrollInfoMod"));

    // Read back as stored.
    auto read = sample.Send(std::string("<EmployeeQueryRq><ListID>") + pat.child_value("ListID") +
                            "</ListID></EmployeeQueryRq>");
    EXPECT_STREQ(read->Response().child("EmployeeRet").child("EmployeePayrollInfo").child_value("PayPeriod"),
                 "Weekly");

    auto cleared = mod(changed->Response().child("EmployeeRet"), "<ClearEarnings>true</ClearEarnings>");
    ASSERT_EQ(cleared->Status(), 0) << cleared->Response().attribute("statusMessage").value();
    payroll = cleared->Response().child("EmployeeRet").child("EmployeePayrollInfo");
    EXPECT_FALSE(payroll.child("Earnings"));
    EXPECT_FALSE(payroll.child("ClearEarnings"));
    EXPECT_STREQ(payroll.child_value("PayPeriod"), "Weekly");
}

TEST_F(sandbox_Changes, ClearItemsInGroupEmptiesAGroup) {
    auto added = tiny.Send("<ItemGroupAddRq><ItemGroupAdd><Name>Pack</Name><ItemGroupLine><ItemRef><FullName>Labour"
                           "</FullName></ItemRef><Quantity>2</Quantity></ItemGroupLine></ItemGroupAdd></ItemGroupAddRq>");
    ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
    pugi::xml_node group = added->Response().child("ItemGroupRet");
    ASSERT_TRUE(group.child("ItemGroupLine"));
    auto cleared = tiny.Send(std::string("<ItemGroupModRq><ItemGroupMod><ListID>") + group.child_value("ListID") +
                             "</ListID><EditSequence>" + group.child_value("EditSequence") +
                             "</EditSequence><ClearItemsInGroup>true</ClearItemsInGroup></ItemGroupMod></ItemGroupModRq>");
    ASSERT_EQ(cleared->Status(), 0) << cleared->Response().attribute("statusMessage").value();
    EXPECT_FALSE(cleared->Response().child("ItemGroupRet").child("ItemGroupLine"));
    EXPECT_FALSE(cleared->Response().child("ItemGroupRet").child("ClearItemsInGroup"));
}

TEST_F(sandbox_Changes, ClearedStatusIsKeptOutsideTheRecord) {
    auto query = tiny.Send("<InvoiceQueryRq><RefNumber>2001</RefNumber></InvoiceQueryRq>");
    const std::string id = query->Response().child("InvoiceRet").child_value("TxnID");
    auto answer = tiny.Send("<ClearedStatusModRq><ClearedStatusMod><TxnID>" + id + "</TxnID><ClearedStatus>Cleared</ClearedStatus></ClearedStatusMod></ClearedStatusModRq>");
    EXPECT_EQ(answer->Status(), 0);
    EXPECT_STREQ(answer->Response().child_value("ClearedStatus"), "Cleared");
    // A status QuickBooks does not know: its parser refuses the message;
    // checking well-formedness only, the sandbox answers it with 3210.
    const std::string maybe = "<ClearedStatusModRq><ClearedStatusMod><TxnID>" + id +
                              "</TxnID><ClearedStatus>Maybe</ClearedStatus></ClearedStatusMod></ClearedStatusModRq>";
    if (!DefinitionsProblem().empty()) {
        EXPECT_EQ(tiny.Send(maybe)->Status(), 3210);
    } else {
        EXPECT_THROW(tiny.Send(maybe), quadrel::Error);
    }
}

}  // namespace
}  // namespace qbsandbox

namespace qbsandbox {
namespace {

TEST(sandbox_ChangesNumbering, AddsWithoutNumberOrDateGetTheNextNumberAndToday) {
    testing::CompanyFixture tiny(testing::TestData("us-13.xml"));
    auto answer = tiny.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Cedar Ltd</FullName></CustomerRef></InvoiceAdd></InvoiceAddRq>");
    ASSERT_EQ(answer->Status(), 0);
    pugi::xml_node invoice = answer->Response().child("InvoiceRet");
    EXPECT_STREQ(invoice.child_value("RefNumber"), "2006");
    EXPECT_EQ(std::string_view(invoice.child_value("TxnDate")).size(), 10u);
    EXPECT_STREQ(invoice.child_value("TxnNumber"), "6");
}

TEST_F(sandbox_Changes, AnEmployeeAddedWithoutANameIsNamedAfterThePerson) {
    auto answer = tiny.Send("<EmployeeAddRq><EmployeeAdd><FirstName>Ann</FirstName><MiddleName>B</MiddleName>"
                            "<LastName>Lee</LastName></EmployeeAdd></EmployeeAddRq>"
                            "<EmployeeAddRq><EmployeeAdd><FirstName>Ann</FirstName><MiddleName>B</MiddleName>"
                            "<LastName>Lee</LastName></EmployeeAdd></EmployeeAddRq>");
    ASSERT_EQ(answer->Status(0), 0) << answer->Response().attribute("statusMessage").value();
    pugi::xml_node added = answer->Response().child("EmployeeRet");
    EXPECT_STREQ(added.child_value("Name"), "Ann B Lee");
    EXPECT_EQ(answer->Status(1), 3100) << "the name is in use then";
}

}  // namespace
}  // namespace qbsandbox

namespace qbsandbox {
namespace {

// A price level's type follows from what its add or modify gives: a
// percentage makes it "FixedPercentage", per-item prices "PerItem", and the
// other alternative's values go.
TEST(sandbox_ChangesChoiceType, APriceLevelsTypeFollowsItsBody) {
    testing::CompanyFixture tiny(testing::TestData("us-13.xml"));
    auto added = tiny.Send("<PriceLevelAddRq><PriceLevelAdd><Name>Trade</Name><PriceLevelPerItem><ItemRef><FullName>"
                           "Labour</FullName></ItemRef><CustomPrice>42.00</CustomPrice></PriceLevelPerItem>"
                           "</PriceLevelAdd></PriceLevelAddRq>");
    ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
    pugi::xml_node level = added->Response().child("PriceLevelRet");
    EXPECT_STREQ(level.child_value("PriceLevelType"), "PerItem");
    EXPECT_STREQ(level.child("PriceLevelPerItemRet").child("ItemRef").child_value("FullName"), "Labour");

    auto changed = tiny.Send("<PriceLevelModRq><PriceLevelMod><ListID>" + std::string(level.child_value("ListID")) +
                             "</ListID><EditSequence>" + level.child_value("EditSequence") +
                             "</EditSequence><PriceLevelFixedPercentage>-5</PriceLevelFixedPercentage></PriceLevelMod>"
                             "</PriceLevelModRq>");
    ASSERT_EQ(changed->Status(), 0) << changed->Response().attribute("statusMessage").value();
    level = changed->Response().child("PriceLevelRet");
    EXPECT_STREQ(level.child_value("PriceLevelType"), "FixedPercentage");
    EXPECT_FALSE(level.child("PriceLevelPerItemRet"));

    auto bare = tiny.Send("<PriceLevelAddRq><PriceLevelAdd><Name>Bare</Name></PriceLevelAdd></PriceLevelAddRq>");
    ASSERT_EQ(bare->Status(), 0) << bare->Response().attribute("statusMessage").value();
    EXPECT_STREQ(bare->Response().child("PriceLevelRet").child_value("PriceLevelType"), "PerItem");
}

}  // namespace
}  // namespace qbsandbox
