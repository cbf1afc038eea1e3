// Estimates, sales orders, received payments, statement charges and time
// entries against a recording processor and the test company's lists: what
// each kind writes at which qbXML version, the changes a stored one
// refuses, the payment's applications, the charge's pricing and the time
// entry's duration and billable flags.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/testing/RequestTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/sales/testing/SalesTestSupport.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {
namespace {

using testing::Body;
using testing::ElementsOf;
using testing::Has;
using testing::Raised;
using testing::RaisedBy;

// An object of class T read from a record of `kind` with the given children.
template <class T>
std::shared_ptr<T> Parsed(std::string_view kind, std::string_view children,
                          std::vector<std::shared_ptr<platform::XmlDocument>>& keep) {
    // The caller's list owns the document, so it outlives this call along with the object read
    // from its nodes.
    keep.push_back(std::make_shared<platform::XmlDocument>());
    const std::string k(kind);
    // The kind is the qbXML name, not always the class name: "Charge" gives a ChargeRet record for
    // a StatementCharge.
    keep.back()->LoadXml("<" + k + "Ret>" + std::string(children) + "</" + k + "Ret>");
    auto object = std::make_shared<T>();
    object->FromDom(keep.back()->RootElement());
    return object;
}

// Starts each test at qbXML 3.0 with the test company's lists and a processor that records
// requests; tests that need another version set it themselves, before the load or write it
// affects.
class CustomerTxnsTest : public testing::AnsweredSessionTest {
protected:
    CustomerTxnsTest() : AnsweredSessionTest("Quadrel customer transaction tests") {
        session.Version(3.0);
        processor->SetResponder([this](const std::string& request) -> std::string {
            // Account queries get a fixed receivables answer here, so they do not draw on the
            // answers that NextAnswer hands out.
            if (Has(request, "<AccountQueryRq")) return testing::QbxmlResponse(testing::kReceivablesAnswer);
            return NextAnswer();
        });
        // The statement charge test needs an item that exists but whose type a charge refuses.
        company.AddItem("Discount", 7, 10, {});
    }

    testing::SalesTestCompany company;
    // Holds the documents given to Parsed until the test ends.
    std::vector<std::shared_ptr<platform::XmlDocument>> documents;
};

// --- estimates and sales orders ---------------------------------------------------------------

TEST_F(CustomerTxnsTest, AStoredEstimateOrOrderRefusesRestrictedChangesBelow3) {
    session.Version(2.0);
    const auto estimate = Parsed<Estimate>("Estimate", "<TxnID>1-1</TxnID><Memo>old</Memo>", documents);
    const Raised refused = RaisedBy([&] { estimate->SetMemo("new"); });
    EXPECT_EQ(refused.number, 0x800403EAu);
    EXPECT_EQ(refused.source, "Estimate");
    EXPECT_EQ(refused.description, "Field cannot be modified");

    const auto order = Parsed<SalesOrder>("SalesOrder", "<TxnID>2-1</TxnID>", documents);
    // The reference number is still accepted below 3.0 and makes the order Dirty, so the refusals
    // that follow depend on the field and not on the order as a whole.
    order->SetRefNumber("SO-9");
    EXPECT_EQ(order->ObjectState(), ywObjectStateDirty);
    // Each change runs in its own call, as the first one to raise would otherwise hide whether the
    // others do.
    for (const auto& change : std::vector<std::function<void()>>{
             [&] { order->SetMemo("new"); }, [&] { order->SetTemplate("Custom"); },
             [&] { order->SetIsManuallyClosed(true); }}) {
        const Raised r = RaisedBy(change);
        EXPECT_EQ(r.number, 0x800403EAu);
        EXPECT_EQ(r.source, "SalesOrder");
    }
}

TEST_F(CustomerTxnsTest, AnEstimateAt3WritesEveryReferenceInQbxmlOrder) {
    // The class has to be in the company's list before the estimate can name it.
    company.classes->Put(std::make_shared<testing::FakeListObject>("Region", 0));
    const auto estimate = company.Master<Estimates>("Estimates")->Add({.Customer = "Acme", .Memo = "quote"});
    estimate->SetClass("Region");
    estimate->SetTemplate("Custom Estimate");
    estimate->SetSalesRep("JD");
    estimate->SetFOB("Origin");
    estimate->SetCustomerMessage("Thanks");
    estimate->SetPONumber("PO-1");
    estimate->ItemLines()->Add("Consulting", 1);
    const std::string body = Body(*estimate);
    // Compares the whole sequence, so a missing, extra or misplaced element fails. BillAddress,
    // TermsRef and DueDate are among those expected although no setter above names them.
    EXPECT_EQ(ElementsOf(body),
              (std::vector<std::string>{"CustomerRef", "ClassRef", "TemplateRef", "TxnDate", "BillAddress",
                                        "IsActive", "PONumber", "TermsRef", "DueDate", "SalesRepRef", "FOB",
                                        "ItemSalesTaxRef", "Memo", "CustomerMsgRef", "CustomerSalesTaxCodeRef",
                                        "EstimateLineAdd"}))
        << body;
    // An estimate's flag goes out as a digit, unlike the words true and false that a sales order
    // writes.
    EXPECT_TRUE(Has(body, "<IsActive>0</IsActive>")) << body;
    // qbXML has the estimate's ship-to address from 7.0.
    session.Version(7.0);
    // The same estimate is written again without a reload: the version in force at the time of
    // writing decides whether the ship-to address appears, right after the bill-to address.
    EXPECT_TRUE(Has(Body(*estimate), "</BillAddress><ShipAddress>"));
}

TEST_F(CustomerTxnsTest, AStoredEstimateCountsItsTemplateAndShipToAndWritesTheTemplateOnlyWhenSet) {
    session.Version(7.0);
    const std::string children = "<TxnID>1-1</TxnID><EditSequence>3</EditSequence><CustomerRef><FullName>Acme"
                                 "</FullName></CustomerRef>";
    // Each part of this test loads its own copy from the same children, so a Dirty state can come
    // only from the one change made to that copy.
    const auto untouched = Parsed<Estimate>("Estimate", children, documents);
    ASSERT_EQ(untouched->ObjectState(), ywObjectStateClean);
    EXPECT_FALSE(Has(Body(*untouched, true), "TemplateRef"));

    const auto templated = Parsed<Estimate>("Estimate", children, documents);
    templated->SetTemplate("Custom Estimate");
    EXPECT_EQ(templated->ObjectState(), ywObjectStateDirty);
    EXPECT_TRUE(Has(Body(*templated, true), "<TemplateRef><FullName>Custom Estimate</FullName></TemplateRef>"));

    const auto shipped = Parsed<Estimate>("Estimate", children, documents);
    // The change is made on the address object, not on the estimate, and must still mark the
    // estimate Dirty, or a commit could miss it.
    shipped->ShipTo()->SetLine1("Gate 9");
    EXPECT_EQ(shipped->ObjectState(), ywObjectStateDirty);
    EXPECT_TRUE(Has(Body(*shipped, true), "<ShipAddress><Addr1>Gate 9</Addr1>"));
}

TEST_F(CustomerTxnsTest, ASalesOrderTakesTheCompanyDefaultsInAddAndWritesASetTaxItem) {
    // The default tax code names an entry that the company's lists do not have, so applying the
    // defaults has to fail.
    company.SetPreferences("<SalesTaxPreferences><DefaultTaxableSalesTaxCodeRef><FullName>Nowhere</FullName>"
                           "</DefaultTaxableSalesTaxCodeRef></SalesTaxPreferences>");
    // A load never applies the defaults, so a stale one fails nothing.
    const auto loaded = Parsed<SalesOrder>("SalesOrder", "<TxnID>2-1</TxnID><EditSequence>1</EditSequence>"
                                                         "<ItemSalesTaxRef><FullName>State Tax</FullName>"
                                                         "</ItemSalesTaxRef>", documents);
    // Empty values show that loading did not touch the company defaults.
    EXPECT_EQ(loaded->FOB(), "");
    EXPECT_EQ(loaded->SalesTaxCode(), "");
    EXPECT_TRUE(Has(Body(*loaded, true), "<ItemSalesTaxRef><FullName>State Tax</FullName></ItemSalesTaxRef>"));
    const auto orders = company.Master<SalesOrders>("SalesOrders");
    // Add does apply the defaults, so the unknown tax code raises here.
    EXPECT_EQ(RaisedBy([&] { orders->Add(); }).number, 0x800407DFu);
    // The order that failed halfway must not stay behind in the collection.
    EXPECT_EQ(orders->Count(), 0);

    // With usable preferences the same collection adds an order and fills its FOB and shipping
    // method from them.
    company.SetPreferences(testing::kSalesPreferences);
    const auto order = orders->Add();
    EXPECT_EQ(order->FOB(), "Origin");
    EXPECT_EQ(order->ShipMethod(), "UPS");
    // A new order leaves the tax item out until the caller sets one; the loaded order above wrote
    // back the one it was read with.
    EXPECT_FALSE(Has(Body(*order), "ItemSalesTaxRef"));
    order->SetSalesTaxItem("County Tax");
    EXPECT_TRUE(Has(Body(*order), "<ItemSalesTaxRef><FullName>County Tax</FullName></ItemSalesTaxRef>"));
}

TEST_F(CustomerTxnsTest, ASalesOrderWritesItsFlagsAsWordsAndFourAddressLines) {
    const auto order = company.Master<SalesOrders>("SalesOrders")->Add({.Customer = "Acme"});
    order->ItemLines()->Add("Consulting", 1);
    const std::string add = Body(*order);
    EXPECT_TRUE(Has(add, "<IsManuallyClosed>false</IsManuallyClosed>")) << add;
    EXPECT_TRUE(Has(add, "<IsToBePrinted>false</IsToBePrinted>")) << add;
    // No fifth address line may appear, not even as an empty element; the modify request below
    // keeps to the same limit.
    EXPECT_FALSE(Has(add, "Addr5"));
    EXPECT_TRUE(Has(add, "<SalesOrderLineAdd>"));

    // The record carries IsToBePrinted but no IsManuallyClosed. The modify must return the first
    // as loaded and still write the second, as false.
    const auto stored = Parsed<SalesOrder>("SalesOrder", "<TxnID>2-1</TxnID><EditSequence>7</EditSequence>"
                                                         "<IsToBePrinted>true</IsToBePrinted>", documents);
    const std::string mod = Body(*stored, true);
    EXPECT_TRUE(Has(mod, "<IsManuallyClosed>false</IsManuallyClosed>")) << mod;
    EXPECT_TRUE(Has(mod, "<IsToBePrinted>true</IsToBePrinted>")) << mod;
    EXPECT_FALSE(Has(mod, "Addr5"));
}

// --- received payments ----------------------------------------------------------------------

TEST_F(CustomerTxnsTest, APaymentsApplicationsAreCheckedAgainstItsSwitchAndTotal) {
    const auto payments = company.Master<ReceivePayments>("ReceivePayments");
    // One payment to build and what it must give: the end of its body, then the number and field
    // of its first error, where an error of 0 means that validation passes.
    struct Case {
        bool auto_apply;
        std::vector<std::string> applied_to;
        std::string body_end;
        std::uint32_t error;
        std::string field;
    };
    // In the first case the switch is on and an application exists, so the body leaves the
    // application out and validation reports the switch. In the last, three applications of 10
    // make 30, well within the total of 100, so what fails is the repeated 11-1, reported by its
    // position, 3.
    const Case cases[] = {
        {true, {"10-1"}, "<IsAutoApply>true</IsAutoApply>", 0x800407EB, "IsAutoApply"},
        {false, {}, "<IsAutoApply>false</IsAutoApply>", 0, ""},
        {false, {"10-1", "11-1", "11-1"}, "</AppliedToTxnAdd>", 0x800407EE, "3"},
    };
    for (const Case& c : cases) {
        // The total is given at once because applications are measured against it as they are
        // added.
        const auto payment = payments->Add({.Customer = "Acme", .Total = Amount::FromWhole(100)});
        payment->SetIsAutoApply(c.auto_apply);
        for (const std::string& id : c.applied_to) payment->AppliedToTxns()->Add(id, Amount::FromWhole(10));
        // The body is taken before Validate, which shows that writing a payment does not depend on
        // its passing the checks.
        const std::string body = Body(*payment);
        EXPECT_TRUE(body.ends_with(c.body_end)) << body;
        if (c.auto_apply) {
            EXPECT_FALSE(Has(body, "AppliedToTxnAdd")) << body;
        }
        EXPECT_EQ(payment->Validate(), c.error == 0);
        if (c.error != 0) {
            ASSERT_GE(payment->Errors()->Count(), 1);
            EXPECT_EQ(payment->Errors()->Item(1)->Number(), c.error);
            EXPECT_EQ(payment->Errors()->Item(1)->Field(), c.field);
        }
    }

    const auto payment = payments->Add({.Customer = "Acme", .Total = Amount::FromWhole(100)});
    // One cent more than the total of 100 is enough for a refusal, and it comes from Add itself,
    // not later from Validate.
    const Raised beyond = RaisedBy([&] { payment->AppliedToTxns()->Add("10-1", Amount::FromDouble(100.01)); });
    EXPECT_EQ(beyond.number, 0x800407EFu);
    EXPECT_EQ(beyond.description, "Total AppliedTos payment amount cannot exceed ReceivePayment.Total");
    // Starts again from an empty list, whatever the refused application left behind.
    payment->AppliedToTxns()->Clear();
    payment->AppliedToTxns()->Add("10-1", Amount::FromWhole(60), Amount::FromWhole(5));
    // 100 less the 60 applied leaves 40; the further 5 passed with the application does not reduce
    // the unused amount.
    EXPECT_EQ(payment->UnusedPayment(), Amount::FromWhole(40));
}

TEST_F(CustomerTxnsTest, AStoredPaymentRefusesChangesAtEveryVersionButStoresItsTotal) {
    // Unlike estimates and sales orders, a stored payment refuses the change at 3.0 and above as
    // well, so versions on both sides of that limit are tried.
    for (const double version : {2.0, 3.0, 7.0}) {
        session.Version(version);
        const auto payment = Parsed<ReceivePayment>("ReceivePayment", "<TxnID>5-1</TxnID>", documents);
        const Raised refused = RaisedBy([&] { payment->SetMemo("new"); });
        EXPECT_EQ(refused.number, 0x800403EAu) << version;
        EXPECT_EQ(refused.source, "ReceivePayment");
        payment->SetTotal(Amount::FromWhole(12));
        EXPECT_EQ(payment->Total(), Amount::FromWhole(12));
        // The new total is kept but does not count as a change: the payment stays Clean.
        EXPECT_EQ(payment->ObjectState(), ywObjectStateClean);
    }
}

TEST_F(CustomerTxnsTest, APaymentCommittedAloneThatFailsItsChecksIsFiledAtZero) {
    const auto payments = company.Master<ReceivePayments>("ReceivePayments");
    // This payment takes the first position, so the one that fails stands second. That makes the
    // position reported below meaningful.
    payments->Add({.Customer = "Acme"});
    const auto nameless = payments->Add();
    // Taken after both adds, so that just the requests of the commit would show as a difference.
    const std::size_t sent = Sent();
    EXPECT_EQ(payments->Commit(nameless), 1);
    // The payment fails its checks before anything goes to QuickBooks.
    EXPECT_EQ(Sent(), sent);
    EXPECT_EQ(payments->Errors()->Item(1)->Number(), 0x800403F3u);
    // The collection files the error under 0, not under the payment's position of 2, because the
    // payment was committed alone.
    EXPECT_EQ(payments->Errors()->Item(1)->Field(), "0");
    // The reason for the failure is in the payment's own errors; the collection's entry has a
    // different number.
    EXPECT_EQ(nameless->Errors()->Item(1)->Number(), 0x800407E9u);
}

TEST_F(CustomerTxnsTest, ExcludeCCRetFieldsNamesThePaymentsOwnElementsAbove3) {
    // One unbroken string, so the test covers the order of the names and also that nothing stands
    // between them or between them and IncludeLineItems.
    const std::string own =
        "<IncludeLineItems>true</IncludeLineItems><IncludeRetElement>TxnID</IncludeRetElement><IncludeRetElement>"
        "TimeCreated</IncludeRetElement><IncludeRetElement>TimeModified</IncludeRetElement><IncludeRetElement>"
        "EditSequence</IncludeRetElement><IncludeRetElement>CustomerRef</IncludeRetElement><IncludeRetElement>"
        "ARAccountRef</IncludeRetElement><IncludeRetElement>TxnDate</IncludeRetElement><IncludeRetElement>RefNumber"
        "</IncludeRetElement><IncludeRetElement>TotalAmount</IncludeRetElement><IncludeRetElement>PaymentMethodRef"
        "</IncludeRetElement><IncludeRetElement>Memo</IncludeRetElement><IncludeRetElement>DepositToAccountRef"
        "</IncludeRetElement><IncludeRetElement>UnusedPayment</IncludeRetElement><IncludeRetElement>UnusedCredits"
        "</IncludeRetElement><IncludeRetElement>AppliedToTxnRet</IncludeRetElement>";
    ReceivePayments payments;
    payments.SetExcludeCCRetFields(true);
    session.Version(4.0);
    payments.GetAll();
    EXPECT_TRUE(Has(LastBody(), own)) << LastBody();
    const std::string names[] = {"Acme"};
    // The entity query has to carry the same list as the query for all payments.
    payments.GetByEntity(names, false);
    EXPECT_TRUE(Has(LastBody(), own)) << LastBody();
    // The switch is still on, but at 3.0 exactly the names are left out without an error.
    session.Version(3.0);
    payments.GetAll();
    EXPECT_FALSE(Has(LastBody(), "IncludeRetElement")) << LastBody();
}

// --- statement charges ------------------------------------------------------------------------

TEST_F(CustomerTxnsTest, AChargesAddWritesItsFixedOrderAndItsPriceRules) {
    const auto charges = company.Master<StatementCharges>("StatementCharges");
    const auto charge = charges->Add();
    // Read from the charge and not from the clock, so the expected text holds on whatever day the
    // test runs.
    const std::string today = FormatQbDate(charge->TxnDate());
    // An untouched charge still writes its empty number and description and its zero figures.
    // Quantity has seven digits before the point and four after it; rate and amount have two
    // decimals.
    EXPECT_EQ(Body(*charge), "<TxnDate>" + today + "</TxnDate><RefNumber></RefNumber><Quantity>0000000.0000"
                             "</Quantity><Rate>0.00</Rate><Amount>0.00</Amount><Desc></Desc><ARAccountRef><FullName>"
                             "Accounts Receivable</FullName></ARAccountRef>");

    charge->SetQuantity(Amount::FromWhole(3));
    charge->SetAmount(Amount::FromWhole(10));
    // Setting the amount derives the rate: 10 / 3 is held as 3.3333 and written as 3.33, while the
    // amount stays exactly 10.00.
    EXPECT_EQ(charge->Rate(), 3.3333);
    std::string body = Body(*charge);
    EXPECT_TRUE(Has(body, "<Rate>3.33</Rate><Amount>10.00</Amount>")) << body;
    charge->SetRate(Amount::FromWhole(4));
    // Setting the rate works the other way and derives the amount: 3 x 4 = 12.
    EXPECT_EQ(charge->GetAmount(), Amount::FromWhole(12));
    charge->SetQuantity(Amount::FromWhole(1));
    // A quantity of 1 is not written, although the quantity of 0 above was.
    EXPECT_FALSE(Has(Body(*charge), "<Quantity>"));

    charge->SetItem("Consulting");
    charge->SetDescription("advice");
    // The item exists but has an unsupported type. The checks that follow show that the refusal
    // leaves the item, description and figures as they were.
    const Raised refused = RaisedBy([&] { charge->SetItem("Discount"); });
    EXPECT_EQ(refused.number, 0x800407D2u);
    EXPECT_EQ(refused.description, "Unsupported item type for this transaction");
    EXPECT_EQ(charge->Item(), "Consulting");
    EXPECT_EQ(charge->Description(), "advice");
    // The rate of 4 gave way to 100 when Consulting was set; with a quantity of 1 the amount is
    // 100 too.
    EXPECT_EQ(charge->Rate(), 100.0);
    EXPECT_EQ(charge->Quantity(), 1.0);
    EXPECT_EQ(charge->GetAmount(), Amount::FromWhole(100));
}

TEST_F(CustomerTxnsTest, AChargeWritesItsThirteenElementsInOrderAndAlwaysValidates) {
    company.classes->Put(std::make_shared<testing::FakeListObject>("Region", 0));
    const auto charge = company.Master<StatementCharges>("StatementCharges")->Add();
    EXPECT_TRUE(charge->Validate());  // no customer, no item: no rule fails
    charge->SetCustomer("Acme");
    charge->SetRefNumber("C-1");
    charge->SetItem("Consulting");
    // The item set just before brings a rate of 100, so 2.5 gives the amount of 250.00 expected
    // below.
    charge->SetQuantity(Amount::FromDouble(2.5));
    charge->SetClass("Region");
    charge->SetBilledDate(OleDate::FromParts(2024, 5, 1));
    charge->SetDueDate(OleDate::FromParts(2024, 5, 31));
    charge->SetOverrideItemAccount("Checking");
    const std::vector<std::string> thirteen = {"CustomerRef", "TxnDate",    "RefNumber",   "ItemRef",
                                               "Quantity",    "Rate",       "Amount",      "Desc",
                                               "ARAccountRef", "ClassRef",  "BilledDate",  "DueDate",
                                               "OverrideItemAccountRef"};
    const std::string body = Body(*charge);
    // The setters ran in another order than the expected list, so the order comes from the writer
    // and not from the calls.
    EXPECT_EQ(ElementsOf(body), thirteen) << body;
    EXPECT_TRUE(Has(body, "<Quantity>0000002.5000</Quantity><Rate>100.00</Rate><Amount>250.00</Amount>")) << body;
    EXPECT_TRUE(Has(body, "<BilledDate>2024-05-01</BilledDate><DueDate>2024-05-31</DueDate>")) << body;
    EXPECT_TRUE(charge->Validate());

    // A stored charge: the identity first, the number only once assigned.
    const auto stored = Parsed<StatementCharge>("Charge", "<TxnID>6-1</TxnID><EditSequence>4</EditSequence>"
                                                          "<RefNumber>C-9</RefNumber><Quantity>2</Quantity>", documents);
    // RefNumber is missing from this list although the record holds C-9, while the date, rate,
    // amount and description are written without having been in the record.
    const std::vector<std::string> mod = {"TxnID", "EditSequence", "TxnDate", "Quantity", "Rate", "Amount", "Desc"};
    EXPECT_EQ(ElementsOf(Body(*stored, true)), mod) << Body(*stored, true);
    // Even an empty number counts as assigned. It is then written, between the date and the
    // quantity, so the caller can clear it.
    stored->SetRefNumber("");
    EXPECT_TRUE(Has(Body(*stored, true), "</TxnDate><RefNumber></RefNumber><Quantity>"));
}

// A new rate or amount of a stored charge makes it Dirty, so that its
// commit sends them.
TEST_F(CustomerTxnsTest, AStoredChargesRateAndAmountAreModified) {
    // Rate and amount each derive the other, so both directions are tried, each on a freshly
    // loaded charge.
    for (const bool rate : {true, false}) {
        const auto stored = Parsed<StatementCharge>("Charge", "<TxnID>6-1</TxnID><EditSequence>4</EditSequence>"
                                                              "<Quantity>2</Quantity><Rate>5.00</Rate>", documents);
        // The load itself must leave the charge Clean, or the Dirty state checked below would
        // prove nothing.
        ASSERT_EQ(stored->ObjectState(), ywObjectStateClean);
        if (rate) {
            stored->SetRate(Amount::FromWhole(7));
        } else {
            stored->SetAmount(Amount::FromWhole(30));
        }
        EXPECT_EQ(stored->ObjectState(), ywObjectStateDirty) << rate;
        // With the loaded quantity of 2, a rate of 7 gives an amount of 14, and an amount of 30
        // gives a rate of 15.
        EXPECT_TRUE(Has(Body(*stored, true), rate ? "<Rate>7.00</Rate><Amount>14.00</Amount>"
                                                  : "<Rate>15.00</Rate><Amount>30.00</Amount>"))
            << Body(*stored, true);
    }
}

// A modify sends back the quantity and rate QuickBooks holds, every digit of
// them, unless the caller changed them.
TEST_F(CustomerTxnsTest, AStoredChargesQuantityAndRateGoBackAsQuickBooksHoldsThem) {
    // Both figures have five decimals, more than an add writes for either, so any reformatting or
    // rounding would show.
    const auto stored = Parsed<StatementCharge>("Charge", "<TxnID>6-1</TxnID><EditSequence>4</EditSequence>"
                                                          "<Quantity>1234567.12345</Quantity><Rate>12.34567</Rate>"
                                                          "<Amount>15241566.68</Amount>", documents);
    // Changes a field unrelated to the figures, so the modify has something to send while quantity
    // and rate are untouched.
    stored->SetDescription("Hauling");
    EXPECT_TRUE(Has(Body(*stored, true), "<Quantity>1234567.12345</Quantity><Rate>12.34567</Rate>"))
        << Body(*stored, true);
    // Only the changed rate takes the two-decimal form; the quantity keeps the digits it was
    // loaded with.
    stored->SetRate(Amount::FromWhole(7));
    EXPECT_TRUE(Has(Body(*stored, true), "<Quantity>1234567.12345</Quantity><Rate>7.00</Rate>")) << Body(*stored, true);
}

// --- time entries --------------------------------------------------------------------------

TEST_F(CustomerTxnsTest, ADurationIsWrittenAsHoursAndMinutesAndReadInEachForm) {
    TimeTracking entry;
    const struct {
        std::int16_t hours, minutes;
        std::string text;
    } written[] = {{0, 0, "PT0H0M"}, {2, 5, "PT2H5M"}, {1, 75, "PT1H75M"}};
    // Hours and minutes are written just as set: 75 minutes stay PT1H75M and are not carried over
    // to 2 hours 15.
    for (const auto& w : written) {
        entry.SetHours(w.hours);
        entry.SetMinutes(w.minutes);
        EXPECT_EQ(entry.Duration(), w.text);
    }
    const struct {
        std::string text;
        std::int16_t hours, minutes;
    } read[] = {{"PT01H05M", 1, 5}, {"PT1H30M0S", 1, 30}, {"PT45M", 0, 45}};
    // One entry reads all the texts in turn. Leading zeros and the seconds part are accepted, and
    // PT45M must bring the hours back to 0 after the 1 that the text before it left.
    for (const auto& r : read) {
        entry.SetDuration(r.text);
        EXPECT_EQ(entry.Hours(), r.hours) << r.text;
        EXPECT_EQ(entry.Minutes(), r.minutes) << r.text;
    }
    // In turn: no text, no PT prefix, minutes before hours, a letter where a number belongs, and a
    // number without its unit.
    for (const std::string bad : {"", "1H5M", "PT1M2H", "PTxH", "PT1H5"}) {
        // The low 16 bits hold the platform's own error number, 13 for a type mismatch.
        EXPECT_EQ(RaisedBy([&] { entry.SetDuration(bad); }).number & 0xFFFF, 13u) << bad;
        // The entry still holds PT45M from the last good text, so a refused text changes neither
        // the hours nor the minutes.
        EXPECT_EQ(entry.Duration(), "PT0H45M") << bad;
    }
}

TEST_F(CustomerTxnsTest, ATimeEntryWritesItsBillableFlagsByVersion) {
    // The worker has to be in the names list before Add can name her as the entity.
    company.names->Put(std::make_shared<testing::FakeListObject>("Jane Doe", 2));

    session.Version(5.0);
    const auto entries = company.Master<TimeTrackings>("TimeTrackings");
    const auto entry = entries->Add({.Entity = "Jane Doe"});
    const std::string body = Body(*entry);
    // At 5.0 the flag is IsBillable; from the change to 6.0 below, the same entry writes
    // BillableStatus instead.
    EXPECT_EQ(ElementsOf(body), (std::vector<std::string>{"TxnDate", "EntityRef", "Duration", "Notes", "IsBillable"}))
        << body;
    EXPECT_TRUE(Has(body, "<Duration>PT0H0M</Duration><Notes></Notes><IsBillable>false</IsBillable>")) << body;

    session.Version(6.0);
    // Billed but not yet billable: the status stays NotBillable, since the billed flag counts only
    // for a billable entry.
    entry->SetIsBilled(true);
    EXPECT_TRUE(Has(Body(*entry), "<BillableStatus>NotBillable</BillableStatus>"));
    entry->SetIsBillable(true);
    EXPECT_TRUE(Has(Body(*entry), "<BillableStatus>HasBeenBilled</BillableStatus>"));

    // The 10 passed here leaves no trace in the request.
    entries->GetAll(10);
    EXPECT_EQ(LastBody(), "<TimeTrackingQueryRq requestID = \"1\"></TimeTrackingQueryRq>");
}

TEST_F(CustomerTxnsTest, ATimeEntryNamesItsReferencesByListIdFirstAndRefusesAnUnknownWageItem) {
    // Both references come with an id and a name, but a modify sends just the id.
    const auto stored = Parsed<TimeTracking>(
        "TimeTracking", "<TxnID>4-1</TxnID><EditSequence>2</EditSequence><EntityRef><ListID>80-1</ListID><FullName>"
                        "Jane Doe</FullName></EntityRef><CustomerRef><ListID>80-2</ListID><FullName>Acme</FullName>"
                        "</CustomerRef>", documents);
    std::string body = Body(*stored, true);
    EXPECT_TRUE(Has(body, "<EntityRef><ListID>80-1</ListID></EntityRef><CustomerRef><ListID>80-2</ListID>"
                          "</CustomerRef>")) << body;
    // A name set replaces the reference: written by that name.
    stored->SetCustomer("Acme");
    body = Body(*stored, true);
    EXPECT_TRUE(Has(body, "<CustomerRef><FullName>Acme</FullName></CustomerRef>")) << body;
    stored->SetCustomer("Nobody");  // silent: the customer stays
    EXPECT_EQ(stored->Customer(), "Acme");

    // An empty list of wage items is put in place, so the name is looked up and not found.
    company.company->Lists()->AddObject(std::make_shared<testing::FakeList>(22), "PayrollItemWage");
    // An unknown wage item raises, whereas the unknown customer above was passed over in silence.
    const Raised refused = RaisedBy([&] { stored->SetPayrollItemWage("Nowhere"); });
    EXPECT_EQ(refused.number, 0x800407DEu);
    EXPECT_EQ(refused.source, "Quadrel:TimeTracking");
    EXPECT_EQ(refused.description, "Item code does not exist");
    // The refused name was not stored.
    EXPECT_EQ(stored->PayrollItemWage(), "");
}

TEST_F(CustomerTxnsTest, TheQueriesOfEstimatesChargesAndTimeEntriesWriteWhatQbxmlHas) {
    const std::vector<std::string> acme = {"Acme"};
    Estimates estimates;
    estimates.SetIncludeLinkedTxns(true);
    // Asks for line items as well, so both include switches must follow the entity filter, with
    // the limit of 10 first.
    estimates.GetByEntity(acme, false, true, 10);
    EXPECT_EQ(LastBody(), "<EstimateQueryRq><MaxReturned>10</MaxReturned><EntityFilter><FullName>Acme</FullName>"
                          "</EntityFilter><IncludeLineItems>true</IncludeLineItems><IncludeLinkedTxns>true"
                          "</IncludeLinkedTxns></EstimateQueryRq>");
    // Without line items just that element goes; the linked transactions switch set on the
    // collection carries over to this query.
    estimates.GetAll(false, 5);
    EXPECT_EQ(LastBody(), "<EstimateQueryRq><MaxReturned>5</MaxReturned><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                          "</EstimateQueryRq>");
    // Below 3.0 the switch left on is refused, never left out.
    session.Version(2.0);
    const std::size_t sent = Sent();
    EXPECT_EQ(RaisedBy([&] { estimates.GetAll(false, 5); }).number, 0x800403EDu);
    // The refusal comes before sending, so no request is recorded.
    EXPECT_EQ(Sent(), sent);
    // Once the switch is off, the same query goes through at 2.0.
    estimates.SetIncludeLinkedTxns(false);
    estimates.GetAll(false, 5);
    EXPECT_EQ(LastBody(), "<EstimateQueryRq><MaxReturned>5</MaxReturned></EstimateQueryRq>");

    StatementCharges charges;
    // Charges refuse the switch as soon as it is set below 3.0, whereas estimates accept it and
    // refuse the query.
    EXPECT_EQ(RaisedBy([&] { charges.SetIncludeLinkedTxns(true); }).number, 0x800403EDu);
    session.Version(3.0);
    charges.SetIncludeLinkedTxns(true);
    charges.GetAll(5);
    EXPECT_EQ(LastBody(), "<ChargeQueryRq><MaxReturned>5</MaxReturned><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                          "</ChargeQueryRq>");
    charges.GetByEntity(acme, false, 10);
    EXPECT_EQ(LastBody(), "<ChargeQueryRq><MaxReturned>10</MaxReturned><EntityFilter><FullName>Acme</FullName>"
                          "</EntityFilter><IncludeLinkedTxns>true</IncludeLinkedTxns></ChargeQueryRq>");
    // No limit is passed, so no MaxReturned element is written; the date range takes the place of
    // the entity filter.
    charges.GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate::FromParts(2024, 1, 31));
    EXPECT_EQ(LastBody(), "<ChargeQueryRq><TxnDateRangeFilter><FromTxnDate>2024-01-01</FromTxnDate><ToTxnDate>"
                          "2024-01-31</ToTxnDate></TxnDateRangeFilter><IncludeLinkedTxns>true</IncludeLinkedTxns>"
                          "</ChargeQueryRq>");

    TimeTrackings entries;
    const std::vector<std::string> workers = {"Jane Doe", "Joe Bloggs"};
    // Both workers share one filter element, whose name is particular to time entries.
    entries.GetByEntity(workers, false);
    EXPECT_EQ(LastBody(), "<TimeTrackingQueryRq><TimeTrackingEntityFilter><FullName>Jane Doe</FullName><FullName>"
                          "Joe Bloggs</FullName></TimeTrackingEntityFilter></TimeTrackingQueryRq>");
    entries.GetByTxnID("4-1");
    EXPECT_EQ(LastBody(), "<TimeTrackingQueryRq><TxnID>4-1</TxnID></TimeTrackingQueryRq>");
}

TEST_F(CustomerTxnsTest, ATimeEntryValidatesItsEntityAfresh) {
    company.names->Put(std::make_shared<testing::FakeListObject>("Jane Doe", 2));
    const auto entry = company.Master<TimeTrackings>("TimeTrackings")->Add({.Entity = "Jane Doe"});
    // Leaves an old error on a valid entry; Validate must drop it, or the count below would be 1.
    entry->Errors()->Add(ErrorId::ValidateFailed, "stale");
    EXPECT_TRUE(entry->Validate());  // no lines, and no line rule
    EXPECT_EQ(entry->Errors()->Count(), 0);

    // This name is not in the company's lists, so the loaded entry cannot pass.
    const auto gone = Parsed<TimeTracking>("TimeTracking", "<TxnID>4-1</TxnID><EntityRef><FullName>Gone</FullName>"
                                                           "</EntityRef>", documents);
    // Validating twice must still leave one error: each run replaces the errors of the run before
    // instead of adding to them.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(gone->Validate());
        ASSERT_EQ(gone->Errors()->Count(), 1);
        EXPECT_NE(gone->Errors()->Item(1)->Number(), 0x800407E6u);
    }
}

}  // namespace
}  // namespace quadrel
