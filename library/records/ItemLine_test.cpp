// Tests of the item lines: the amount arithmetic, filling a line from its
// item (group expansion, refused items), the request forms and the parser,
// and the line total by item type.
#include "library/records/ItemLine.h"
#include "library/records/ItemLines.h"
#include "library/records/LineAccess.h"
#include "library/records/testing/RecordsTestLists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "library/engine/ListRefs.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

using testing::FakeCompanyLists;
using testing::FakeItem;
using testing::FakeSalesTaxCode;

// Owner types given to LineAccess::SetOwnerType. The type chooses the line form: lines of kInvoice
// are written as InvoiceLineAdd, those of kBill as ItemLineAdd.
constexpr std::int32_t kInvoice = 36;
constexpr std::int32_t kBill = 23;

// Copies the thrown Error into the caller's slot and returns its address, so a test can assert on
// the pointer and then read number and description. It returns nullptr when f throws nothing; an
// exception of another type passes through.
const Error* Caught(const std::function<void()>& f, Error& slot) {
    try {
        f();
    } catch (const Error& e) {
        slot = e;
        return &slot;
    }
    return nullptr;
}

// Gives 0 when f throws no Error, so a test can compare with an exact number or, where only the
// refusal matters, with 0.
std::uint32_t ErrorOf(const std::function<void()>& f) {
    Error e(0, "", "");
    return Caught(f, e) ? e.Number() : 0;
}

// Gives each test a fresh session, a small company with items and tax codes, and an invoice whose
// events are recorded. The other owners a test makes, such as bills and estimates, start without
// an event sink.
class ItemLineTest : public ::testing::Test {
protected:
    ItemLineTest() {
        session.Version(7.0);
        Session().Country = "US";
        widget = AddItem("Widget", 1);
        widget->sales_description = "A widget";
        widget->sales_cost = 10.5;
        AddItem("Bolt", 3)->sales_cost = 2;
        AddItem("Nut", 3)->sales_cost = 1;
        kit = AddItem("Kit", 6);
        kit->sales_description = "Kit of parts";
        // One kit is two Bolts and three Nuts, so the member quantities in the tests are these
        // times the kit's quantity: 4 kits give 8 and 12.
        kit->components = {{"Bolt", 2}, {"Nut", 3}};
        AddItem("Sub", 5);
        auto discount = AddItem("Off10", 7);
        // Ten percent off; the line made from it shows its cost as "10.00%".
        discount->discount_amount = 10;
        discount->discount_is_percent = true;
        auto tax = AddItem("StateTax", 9);
        tax->tax_rate = Amount::FromWhole(5);
        lists.sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("Tax", true));
        lists.sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("Non", false));
        LineAccess::SetOwnerType(invoice, kInvoice);
        // The sink records every event id. Clearing `param` is how an owner answers a tax item
        // query with a refusal, and the flag lets a test switch that on midway.
        LineAccess::SetEventSink(invoice, testing::ConnectedSink([this](std::int32_t id, std::string& param) {
            events.push_back(id);
            if (id == ywEventItemTaxCodeQuery && refuse_tax_items) param.clear();
        }));
    }
    // The list and the caller share the item, so a test can still set costs or components on the
    // returned pointer before a line uses it.
    std::shared_ptr<FakeItem> AddItem(std::string name, std::int32_t type) {
        auto item = std::make_shared<FakeItem>(std::move(name), type);
        lists.items->Put(item);
        return item;
    }
    // Both flags false give the Add body, as_ret the Ret record and as_mod the Mod body.
    static std::string Write(txnItemLines& lines, bool as_ret, bool as_mod) {
        xmlBldr b;
        LineAccess::WriteLines(lines, b, as_ret, as_mod);
        return b.Text();
    }
    // Replaces the list's content with the one line at the root of `xml`. Clear is subject to the
    // session's version rules, so on a session older than 2.1 it can raise. A failed ASSERT leaves
    // only this helper, not the calling test.
    static void Parse(txnItemLines& lines, const std::string& xml) {
        platform::XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(xml));
        lines.Clear();
        LineAccess::AddParsedLine(lines, doc.RootElement());
    }

    // Members are built in this order and destroyed in reverse, so the session is in place before
    // the lists and the invoice and outlives them.
    ScopedSessionForTesting session;
    FakeCompanyLists lists;
    std::shared_ptr<FakeItem> widget, kit;
    txnItemLines invoice;
    std::vector<std::int32_t> events;
    bool refuse_tax_items = false;
};

// Covers both directions of the arithmetic: cost times quantity gives the amount, 10.5 x 3 = 31.5,
// and an amount gives the cost. Edits to a new line leave it New.
TEST_F(ItemLineTest, NewLineDefaultsAndAmountArithmetic) {
    auto line = invoice.Add();
    EXPECT_EQ(line->Quantity(), 1.0);
    EXPECT_TRUE(line->GetAmount().IsZero());
    EXPECT_EQ(line->ObjectState(), ywObjectStateNew);

    line->SetCost(10.5);
    line->SetQuantity(3);
    EXPECT_EQ(line->GetAmount(), Amount::FromDouble(31.5));
    EXPECT_EQ(line->ObjectState(), ywObjectStateNew);

    // An amount on a line of quantity 4 keeps the rate until the next
    // reckoning derives it.
    auto other = invoice.Add();
    other->SetQuantity(4);
    other->SetAmount(Amount::FromWhole(100));
    EXPECT_EQ(other->Cost(), 0.0);
    // Setting the same quantity again is enough to start the reckoning: 100 / 4 = 25, with the
    // amount kept.
    other->SetQuantity(4);
    EXPECT_DOUBLE_EQ(other->Cost(), 25.0);
    EXPECT_EQ(other->GetAmount(), Amount::FromWhole(100));

    auto single = invoice.Add();
    // At the default quantity of 1 the cost follows the amount at once, without a second setter.
    single->SetAmount(Amount::FromWhole(40));
    EXPECT_DOUBLE_EQ(single->Cost(), 40.0);
    EXPECT_FALSE(single->CostIsPercent());
}

// The base is 2 x 10 = 20. Fifteen percent makes it 23. A flat 15 is added once to the line and
// not per unit, which makes it 35.
TEST_F(ItemLineTest, EstimateMarkup) {
    txnItemLines estimate;
    LineAccess::SetOwnerType(estimate, 40);
    auto line = estimate.Add();
    line->SetQuantity(2);
    line->SetCost(10);
    line->SetMarkupIsPercent(true);
    line->SetMarkup(15);
    EXPECT_EQ(line->GetAmount(), Amount::FromWhole(23));
    line->SetMarkupIsPercent(false);
    line->SetMarkup(15);
    EXPECT_EQ(line->GetAmount(), Amount::FromWhole(35));
    Error e(0, "", "");
    // The invoice is an owner without markup, so the setter itself raises and nothing waits for
    // the commit.
    ASSERT_TRUE(Caught([&] { invoice.Add()->SetMarkupIsPercent(true); }, e));
    EXPECT_EQ(e.Number(), 0x800407E7u);
    EXPECT_EQ(e.Description(), "Markup property is only valid for estimates");
}

TEST_F(ItemLineTest, ItemFillsTheLineAndTellsTheOwnerOnce) {
    auto line = invoice.Add();
    // Adding a line may record events of its own, so the list is emptied to leave just those of
    // SetItem.
    events.clear();
    line->SetItem("Widget");
    EXPECT_EQ(line->Description(), "A widget");
    EXPECT_DOUBLE_EQ(line->Cost(), 10.5);
    EXPECT_EQ(line->GetAmount(), Amount::FromDouble(10.5));
    // Description, cost and amount all change, yet the owner hears of one amount change.
    EXPECT_EQ(events, std::vector<std::int32_t>{ywEventAmountChange});
    // An unknown name and an empty one are refused with the same number, and the line keeps
    // "Widget".
    EXPECT_EQ(ErrorOf([&] { line->SetItem("Nothing"); }), 0x800407D1u);
    EXPECT_EQ(ErrorOf([&] { line->SetItem(""); }), 0x800407D1u);
    EXPECT_EQ(line->Item(), "Widget");
}

// Follows a group line from its expansion through a change of quantity to the owner's total, and
// checks that its member list cannot be edited directly.
TEST_F(ItemLineTest, GroupItemExpandsIntoLockedMemberLines) {
    auto line = invoice.Add();
    events.clear();
    line->SetItem("Kit");
    EXPECT_TRUE(line->IsGroup());
    EXPECT_FALSE(line->IsGroupMemberLine());
    // A reference into the group line, so the later checks see the same members after they are
    // rescaled.
    auto& members = *line->GroupLines();
    ASSERT_EQ(members.Count(), 2);
    EXPECT_EQ(members.Item(1)->Item(), "Bolt");
    EXPECT_EQ(members.Item(1)->Quantity(), 2.0);
    EXPECT_EQ(members.Item(2)->Quantity(), 3.0);
    EXPECT_TRUE(members.Item(2)->IsGroupMemberLine());
    EXPECT_EQ(line->Description(), "Kit of parts");
    EXPECT_EQ(events, std::vector<std::int32_t>{ywEventAmountChange});

    // Members scale with the kits: 2 x 4 = 8 Bolts and 3 x 4 = 12 Nuts.
    line->SetQuantity(4);
    EXPECT_EQ(members.Item(1)->Quantity(), 8.0);
    EXPECT_EQ(members.Item(2)->Quantity(), 12.0);

    Error e(0, "", "");
    ASSERT_TRUE(Caught([&] { members.Add("Bolt"); }, e));
    EXPECT_EQ(e.Number(), 0x800407D0u);
    EXPECT_EQ(e.Description(), "Line items within item groups cannot be changed");
    // Remove is refused with the same number as Add, and the count shows that neither had an
    // effect.
    EXPECT_EQ(ErrorOf([&] { members.Remove(1); }), 0x800407D0u);
    EXPECT_EQ(members.Count(), 2);

    // The owner's total reckons the members: 8 x 2 + 12 x 1.
    EXPECT_EQ(invoice.Total(), Amount::FromWhole(28));
    EXPECT_EQ(line->GetAmount(), Amount::FromWhole(28));
}

// A refused item leaves the line as it was: fields, members, state, and
// the relay to the owner still open.
TEST_F(ItemLineTest, RefusedItemLeavesTheLineAsItWas) {
    txnItemLines bill;
    LineAccess::SetOwnerType(bill, kBill);
    // The fixture connects only the invoice, so this bill needs its own sink for the event checks
    // further down.
    LineAccess::SetEventSink(
        bill, testing::ConnectedSink([this](std::int32_t id, std::string&) { events.push_back(id); }));
    AddItem("Percent", 4)->purchase_cost_is_percent = true;
    auto line = bill.Add("Kit", 2);
    ASSERT_EQ(line->GroupLines()->Count(), 2);
    // Three items that a bill line does not take: a sales tax item, a discount, and an item whose
    // purchase cost is a percentage. After each one the line must still be the expanded Kit of
    // quantity 2.
    for (const char* refused : {"StateTax", "Off10", "Percent"}) {
        EXPECT_NE(ErrorOf([&] { line->SetItem(refused); }), 0u) << refused;
        EXPECT_EQ(line->Item(), "Kit") << refused;
        EXPECT_TRUE(line->IsGroup()) << refused;
        EXPECT_EQ(line->Quantity(), 2.0) << refused;
        EXPECT_EQ(line->GroupLines()->Count(), 2) << refused;
        EXPECT_EQ(line->ObjectState(), ywObjectStateNew) << refused;
    }
    events.clear();
    // Exactly one event shows that the relay was neither left shut nor doubled by the refusals.
    // Three kits of three Nuts make 9.
    line->SetQuantity(3);
    EXPECT_EQ(events, std::vector<std::int32_t>{ywEventAmountChange});
    EXPECT_EQ(line->GroupLines()->Item(2)->Quantity(), 9.0);

    // A group refused while it expands (a member the item list lacks) puts
    // back what the expansion cleared: the customer and the unit of measure.
    lists.customers->Put(std::make_shared<testing::FakeListObject>("Ann", 14));
    // The group itself is found and only its component is not, so the refusal comes after the
    // expansion has begun.
    AddItem("Broken", 6)->components = {{"Missing", 1}};
    auto plain = bill.Add("Widget", 2);
    plain->SetCustomer("Ann");
    plain->SetUnitOfMeasure("Box");
    EXPECT_NE(ErrorOf([&] { plain->SetItem("Broken"); }), 0u);
    EXPECT_EQ(plain->Item(), "Widget");
    EXPECT_EQ(plain->Customer(), "Ann");
    EXPECT_EQ(plain->UnitOfMeasure(), "Box");
    EXPECT_FALSE(plain->IsGroup());

    // The header refuses a tax item it already holds; the sink is open again.
    auto taxed = invoice.Add("Widget");
    // From here the sink clears the parameter of the tax item query, so the owner and not the item
    // list turns StateTax down.
    refuse_tax_items = true;
    EXPECT_EQ(ErrorOf([&] { taxed->SetItem("StateTax"); }), 0x800407E0u);
    EXPECT_EQ(taxed->Item(), "Widget");
    events.clear();
    taxed->SetQuantity(2);
    EXPECT_EQ(events, std::vector<std::int32_t>{ywEventAmountChange});
}

// Pins the exact text of an invoice line: quantity and rate padded to seven digits with five
// decimals, the amount with two decimals and no padding, and Other1 and Other2 written even when
// empty.
TEST_F(ItemLineTest, InvoiceAddBody) {
    auto line = invoice.Add("Widget", 3);
    line->SetAmount(Amount::FromDouble(31.5));
    EXPECT_EQ(Write(invoice, false, false),
              "<InvoiceLineAdd><ItemRef><FullName>Widget</FullName></ItemRef><Desc>A widget</Desc>"
              "<Quantity>0000003.00000</Quantity><Rate>0000010.50000</Rate><Amount>31.50</Amount>"
              "<Other1></Other1><Other2></Other2></InvoiceLineAdd>");
}

// A line read without a quantity or rate (a description-only line) says
// so, while its getters stand in with 1 and 0; a setter gives it one.
TEST_F(ItemLineTest, ALineReadWithoutQuantityOrRateHoldsNeitherUntilSet) {
    Parse(invoice, "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><Desc>Thank you</Desc></InvoiceLineRet>");
    const auto bare = invoice.Item(1);
    EXPECT_EQ(std::pair(bare->HasQuantity(), bare->HasCost()), std::pair(false, false));
    EXPECT_EQ(std::pair(bare->Quantity(), bare->Cost()), std::pair(1.0, 0.0));
    // Setting the cost gives the line a quantity as well, so both flags turn true although only
    // one setter ran.
    bare->SetCost(2.5);
    EXPECT_EQ(std::pair(bare->HasQuantity(), bare->HasCost()), std::pair(true, true));

    // The smallest quantity that five decimals can hold must survive the reading and count as
    // present, while the missing rate stays absent.
    Parse(invoice, "<InvoiceLineRet><TxnLineID>L-2</TxnLineID><Quantity>0.00001</Quantity></InvoiceLineRet>");
    EXPECT_EQ(std::pair(invoice.Item(1)->HasQuantity(), invoice.Item(1)->HasCost()), std::pair(true, false));
    EXPECT_EQ(invoice.Item(1)->Quantity(), 0.00001);
    EXPECT_TRUE(invoice.Add("Widget")->HasQuantity()) << "a new line holds its values";
}

// A parsed list starts Clean, and the element the parser does not know is passed over. In the
// modify body the item goes by FullName without its ListID, and the quantity is not written.
TEST_F(ItemLineTest, ParsedLineInAModifyBody) {
    Parse(invoice,
          "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><ListID>I-1</ListID><FullName>Widget</FullName>"
          "</ItemRef><Desc>A widget</Desc><Quantity>3</Quantity><Rate>10.5</Rate><Amount>31.50</Amount>"
          "<Unknown/></InvoiceLineRet>");
    EXPECT_EQ(invoice.ObjectState(), ywObjectStateClean);
    auto parsed = invoice.Item(1);
    EXPECT_EQ(parsed->Quantity(), 3.0);
    std::string mod = Write(invoice, false, true);
    EXPECT_EQ(mod,
              "<InvoiceLineMod><TxnLineID>L-1</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef>"
              "<Desc>A widget</Desc><Rate>0000010.50000</Rate><Amount>31.50</Amount>"
              "<Other1></Other1><Other2></Other2></InvoiceLineMod>");

    // One added line turns the list Dirty. In the modify body that line carries TxnLineID -1,
    // where the parsed line keeps the id it was read with.
    auto added = invoice.Add("Widget");
    EXPECT_EQ(invoice.ObjectState(), ywObjectStateDirty);
    mod = Write(invoice, false, true);
    EXPECT_NE(mod.find("<InvoiceLineMod><TxnLineID>-1</TxnLineID>"), std::string::npos);
    EXPECT_EQ(added->TxnLineId(), "-1");
}

// The lines of one load share their equal references; a change to one
// line's reference never reaches another line.
TEST_F(ItemLineTest, LinesOfOneLoadShareReferencesButNotTheirChanges) {
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(
        "<R><InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef>"
        "<ClassRef><FullName>Remodel</FullName></ClassRef><SalesTaxCodeRef><FullName>Non</FullName>"
        "</SalesTaxCodeRef></InvoiceLineRet>"
        "<InvoiceLineRet><TxnLineID>L-2</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef>"
        "<ItemRef><FullName>Kit</FullName></ItemRef><ClassRef><FullName>Remodel</FullName></ClassRef>"
        "<SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef></InvoiceLineRet></R>"));
    invoice.Clear();
    {
        // The load ends with this block, so the checks and changes below work on lines that have
        // outlived it.
        const ScopedLoad load;
        for (platform::XmlNode line : doc.RootElement().ChildNodes()) LineAccess::AddParsedLine(invoice, line);
    }
    const auto first = invoice.Item(1);
    const auto second = invoice.Item(2);
    EXPECT_EQ(first->Item(), "Widget");
    EXPECT_EQ(second->Item(), "Kit");  // a second ItemRef reads into a copy, not the shared one
    EXPECT_EQ(second->Class(), "Remodel");
    // Both lines read an equal ClassRef, so a write through a shared reference would show up in
    // the first line too.
    second->SetClass("Other");
    EXPECT_EQ(first->Class(), "Remodel");
    EXPECT_EQ(second->Class(), "Other");
    second->SetSalesTaxCode("");
    EXPECT_EQ(first->SalesTaxCode(), "Non");
    EXPECT_EQ(second->SalesTaxCode(), "");
}

// A line holds its load's references by address while its block keeps
// their pool: past the load and its list it still reads and writes them,
// a refused item puts them back, and the pool goes with the last line.
TEST_F(ItemLineTest, ALineKeepsItsLoadsReferencesWhileHeld) {
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(
        "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><FullName>Widget</FullName></ItemRef>"
        "<ClassRef><FullName>Remodel</FullName></ClassRef><SalesTaxCodeRef><FullName>Non</FullName>"
        "</SalesTaxCodeRef></InvoiceLineRet>"));
    // A weak pointer watches the pool without keeping it alive, so its expiry tells when the last
    // real holder has gone.
    std::weak_ptr<const void> pool;
    std::shared_ptr<txnItemLine> held;
    {
        // The list lives on the heap inside this block, so after the brace the line in `held` is
        // all that remains of it.
        auto lines = std::make_shared<txnItemLines>();
        LineAccess::SetOwnerType(*lines, kInvoice);
        LineAccess::SetEventSink(*lines, testing::ConnectedSink([this](std::int32_t id, std::string& param) {
            if (id == ywEventItemTaxCodeQuery && refuse_tax_items) param.clear();
        }));
        const ScopedLoad load;
        // CurrentRefPool has to be asked while the load is active, before the parsed line takes
        // its references from it.
        pool = CurrentRefPool();
        LineAccess::AddParsedLine(*lines, doc.RootElement());
        held = lines->Item(1);
    }
    EXPECT_FALSE(pool.expired());
    const auto names = [&] { return held->Item() + "/" + held->Class() + "/" + held->SalesTaxCode(); };
    EXPECT_EQ(names(), "Widget/Remodel/Non");
    refuse_tax_items = true;
    // The refusal still comes from the sink set on the list, although the list itself is gone. The
    // three names afterwards show that the old references were put back.
    EXPECT_EQ(ErrorOf([&] { held->SetItem("StateTax"); }), 0x800407E0u);
    EXPECT_EQ(names(), "Widget/Remodel/Non");
    xmlBldr b;
    LineAccess::WriteItemLine(*held, b, false, true);
    EXPECT_NE(b.Text().find("<ItemRef><FullName>Widget</FullName></ItemRef>"), std::string::npos) << b.Text();
    EXPECT_NE(b.Text().find("<ClassRef><FullName>Remodel</FullName></ClassRef>"), std::string::npos) << b.Text();
    // A write past the load replaces just the class; the item and the tax code still come from the
    // pool.
    held->SetClass("Other");
    EXPECT_EQ(names(), "Widget/Other/Non");
    held.reset();
    EXPECT_TRUE(pool.expired());
}

// The lines of one record are made together, also past a block's largest
// count and around other elements; each stays whole on its own: read,
// changed, removed or held after its list is gone, and a parse that starts
// again mid-record leaves none of the lines read before.
TEST_F(ItemLineTest, LinesOfARecordStayWholeOnTheirOwn) {
    // Builds a record of the given number of lines with ids L-1, L-2 and so on. From two lines up,
    // a Memo stands after the second, so the lines are not all neighbours.
    const auto record = [](int lines) {
        std::string xml = "<R>";
        for (int i = 1; i <= lines; ++i) {
            xml += "<InvoiceLineRet><TxnLineID>L-" + std::to_string(i) + "</TxnLineID><Desc>Line " +
                   std::to_string(i) + "</Desc></InvoiceLineRet>";
            if (i == 2) xml += "<Memo>between</Memo>";
        }
        return xml + "</R>";
    };
    for (const int count : {1, 3, 16, 17, 40}) {
        SCOPED_TRACE(count);
        platform::XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(record(count)));
        std::shared_ptr<txnItemLine> held;
        // Declared outside the block because the sink holds it by reference and is still called
        // after the list is gone.
        int amount_changes = 0;
        {
            auto lines = std::make_shared<txnItemLines>();
            LineAccess::SetOwnerType(*lines, kInvoice);
            LineAccess::SetEventSink(*lines, testing::ConnectedSink([&](std::int32_t id, std::string&) {
                if (id == ywEventAmountChange) ++amount_changes;
            }));
            for (platform::XmlNode node : doc.RootElement().ChildNodes()) {
                // The caller picks out the line elements, so the Memo never reaches AddParsedLine.
                if (node.BaseName() == "InvoiceLineRet") LineAccess::AddParsedLine(*lines, node);
            }
            ASSERT_EQ(lines->Count(), count);
            for (int i = 1; i <= count; ++i) EXPECT_EQ(lines->Item(i)->TxnLineId(), "L-" + std::to_string(i));
            // Every line, wherever it stands in the blocks the parse made,
            // reports through the list's relay.
            for (int i = 1; i <= count; ++i) lines->Item(i)->SetQuantity(2);
            EXPECT_EQ(amount_changes, count);
            // The last line is held on to. When the count is 1 it is also the line changed and
            // removed below, and it must still be usable afterwards.
            held = lines->Item(count);
            lines->Item(1)->SetDescription("changed");
            EXPECT_EQ(lines->Item(1)->Description(), "changed");
            // A record of one line has no neighbour to compare with.
            if (count > 1) {
                EXPECT_EQ(lines->Item(2)->Description(), "Line 2");
            }
            lines->Remove(1);
            EXPECT_EQ(lines->Count(), count - 1);
        }
        EXPECT_EQ(held->TxnLineId(), "L-" + std::to_string(count));
        held->SetDescription("kept");
        EXPECT_EQ(held->Description(), "kept");
        // The relay lives as long as a line held from the list.
        const int before = amount_changes;
        // Nothing but `held` is left of the record, and its change must still reach the counter
        // once.
        held->SetQuantity(3);
        EXPECT_EQ(amount_changes, before + 1);
    }

    // A parse begun again after two lines of a record of five.
    platform::XmlDocument five;
    ASSERT_TRUE(five.LoadXml(record(5)));
    LineAccess::ClearForParse(invoice);
    // Children 0 and 1 are the lines L-1 and L-2; the Memo comes after them.
    LineAccess::AddParsedLine(invoice, five.RootElement().Child(0));
    LineAccess::AddParsedLine(invoice, five.RootElement().Child(1));
    LineAccess::ClearForParse(invoice);
    for (platform::XmlNode node : five.RootElement().ChildNodes()) {
        if (node.BaseName() == "InvoiceLineRet") LineAccess::AddParsedLine(invoice, node);
    }
    // Had the second ClearForParse left the earlier lines in place, the count would be 7.
    ASSERT_EQ(invoice.Count(), 5);
    EXPECT_EQ(invoice.Item(1)->TxnLineId(), "L-1");
    EXPECT_EQ(invoice.Item(5)->Description(), "Line 5");
}

// A percent sign in a read Rate sets the percentage flag and leaves the number, 15, as the cost. A
// Rate that is no number raises an Error instead of being read as 0.
TEST_F(ItemLineTest, RateTextsAndPercentForms) {
    Parse(invoice, "<InvoiceLineRet><ItemRef><FullName>Widget</FullName></ItemRef><Rate>15%</Rate></InvoiceLineRet>");
    EXPECT_DOUBLE_EQ(invoice.Item(1)->Cost(), 15.0);
    EXPECT_TRUE(invoice.Item(1)->CostIsPercent());
    EXPECT_EQ(ErrorOf([&] { Parse(invoice, "<InvoiceLineRet><Rate>ten</Rate></InvoiceLineRet>"); }), 0x800A000Du);

    // A percentage line of an invoice sends RatePercent and no amount.
    invoice.Clear();
    auto line = invoice.Add("Widget");
    // The cost filled in from the item, 10.5, stays and only its meaning changes, so it goes out
    // as RatePercent.
    line->SetCostIsPercent(true);
    const std::string add = Write(invoice, false, false);
    EXPECT_NE(add.find("<RatePercent>0000010.50000</RatePercent>"), std::string::npos);
    EXPECT_EQ(add.find("<Amount>"), std::string::npos);
}

TEST_F(ItemLineTest, BillLinesUseThePlainForm) {
    txnItemLines bill;
    LineAccess::SetOwnerType(bill, kBill);
    // The item is fetched back from the list as a fake to give it purchase values. The bill must
    // use these, 12.5 and "Bolt", and not the sales cost of 2.
    auto bolt = std::dynamic_pointer_cast<FakeItem>(lists.items->Item("Bolt"));
    bolt->purchase_cost = 12.5;
    bolt->purchase_description = "Bolt";
    bill.Add("Bolt");
    auto cheap = bill.Add("Bolt");
    cheap->SetCost(0.25);
    // A bill's cost is written with a leading blank, no padding and no zero before the point: "
    // 12.5" and " .25". The quantity keeps the padded form.
    EXPECT_EQ(Write(bill, false, false),
              "<ItemLineAdd><ItemRef><FullName>Bolt</FullName></ItemRef><Desc>Bolt</Desc>"
              "<Quantity>0000001.00000</Quantity><Cost> 12.5</Cost><Amount>12.50</Amount></ItemLineAdd>"
              "<ItemLineAdd><ItemRef><FullName>Bolt</FullName></ItemRef><Desc>Bolt</Desc>"
              "<Quantity>0000001.00000</Quantity><Cost> .25</Cost><Amount>0.25</Amount></ItemLineAdd>");
    EXPECT_EQ(ErrorOf([&] { bill.Add("Off10"); }), 0x800407D2u);
    // The refused discount leaves no half-made line behind, so the two Bolts are all there is.
    EXPECT_EQ(bill.Count(), 2);
}

// Writes a group as a Ret record and reads that text into another list, so writer and parser are
// checked against each other.
TEST_F(ItemLineTest, GroupRecordCarriesItsMembersAndReadsBack) {
    auto line = invoice.Add("Kit", 2);
    const std::string ret = Write(invoice, true, false);
    // A position of 0 means that the record starts with this text: the group's reference, its own
    // quantity, then the members nested inside it.
    EXPECT_EQ(ret.find("<InvoiceLineGroupRet><ItemGroupRef><FullName>Kit</FullName></ItemGroupRef>"
                       "<Quantity>0000002.00000</Quantity><InvoiceLineRet><ItemGroupRef><FullName>Bolt"),
              0u);
    txnItemLines copy;
    LineAccess::SetOwnerType(copy, kInvoice);
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml(ret));
    // The last argument marks the element as a group record, so its nested lines are read as
    // members.
    LineAccess::AddParsedLine(copy, doc.RootElement(), true);
    auto read = copy.Item(1);
    ASSERT_EQ(read->GroupLines()->Count(), 2);
    EXPECT_EQ(read->GroupLines()->Item(2)->Item(), "Nut");
    // The quantity as written for two kits: 2 x 3 Nuts = 6, read back without being scaled again.
    EXPECT_EQ(read->GroupLines()->Item(2)->Quantity(), 6.0);
    // An add body carries the group alone; quantity 1 writes none.
    line->SetQuantity(1);
    EXPECT_EQ(Write(invoice, false, false),
              "<InvoiceLineGroupAdd><ItemGroupRef><FullName>Kit</FullName></ItemGroupRef></InvoiceLineGroupAdd>");
}

TEST_F(ItemLineTest, AGroupWhoseItemIsNotInTheItemListStaysAGroup) {
    // Read from QuickBooks; the company's item list does not hold "Old Kit".
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<InvoiceLineGroupRet><ItemGroupRef><FullName>Old Kit</FullName></ItemGroupRef>"
                            "<InvoiceLineRet><ItemRef><FullName>Bolt</FullName></ItemRef></InvoiceLineRet>"
                            "</InvoiceLineGroupRet>"));
    LineAccess::AddParsedLine(invoice, doc.RootElement(), true);
    // Whether a line is a group or a member is taken from the record's structure, since no item
    // object can be looked up for "Old Kit".
    EXPECT_FALSE(invoice.Item(1)->IsGroupMemberLine());
    EXPECT_TRUE(invoice.Item(1)->GroupLines()->Item(1)->IsGroupMemberLine());
    // The record gave no quantity, so none is written between the group's reference and its first
    // member.
    const std::string ret = Write(invoice, true, false);
    EXPECT_EQ(ret.find("<InvoiceLineGroupRet><ItemGroupRef><FullName>Old Kit</FullName></ItemGroupRef><InvoiceLineRet>"),
              0u)
        << ret;
    EXPECT_EQ(Write(invoice, false, true).find("<InvoiceLineGroupMod>"), 0u);
}

// The order of the lines matters here: the subtotal gathers the Widget line, the discount applies
// to that subtotal, and the tax line comes last. The total is 99.225.
TEST_F(ItemLineTest, TotalBySubtotalDiscountAndTax) {
    auto first = invoice.Add("Widget", 10);  // 105.00
    first->SetSalesTaxCode("Tax");
    invoice.Add("Sub");
    auto off = invoice.Add("Off10");
    off->SetSalesTaxCode("Tax");
    invoice.Add("StateTax");
    // 105 - 10.50 = 94.50 taxable; tax 5 % of 94.50 = 4.725
    EXPECT_EQ(invoice.Total(), Amount::FromDouble(105 - 10.5 + 4.725));
    EXPECT_EQ(invoice.TaxableTotal(), Amount::FromDouble(94.5));
    // The subtotal line receives its amount from the reckoning; the next check shows that setting
    // it by hand is refused.
    EXPECT_EQ(invoice.Item(2)->GetAmount(), Amount::FromWhole(105));
    EXPECT_EQ(ErrorOf([&] { invoice.Item(2)->SetAmount(Amount::FromWhole(1)); }), 0x800407D6u);
    txnItemLines empty;
    EXPECT_TRUE(empty.Total().IsZero());
}

// A subtotal adds up the lines since the last one; a percentage discount
// takes the taxable part of the line above off the taxable total, a flat
// one the taxable part of every line above, in proportion.
TEST_F(ItemLineTest, SubtotalsAndDiscountsFollowTheLinesTheyApplyTo) {
    auto flat = AddItem("Off5", 7);
    flat->discount_amount = 5;
    // A quantity of 0 means that the line is added without one, and an empty code leaves its tax
    // code as the item gave it.
    const auto add = [&](const char* item, std::int32_t quantity, const char* code) {
        auto line = quantity > 0 ? invoice.Add(item, quantity) : invoice.Add(item);
        if (*code != '\0') line->SetSalesTaxCode(code);
        return line;
    };
    add("Widget", 10, "Tax");  // 105.00
    add("Sub", 0, "");
    add("Bolt", 10, "Non");  // 20.00
    add("Sub", 0, "");
    add("Off10", 0, "Tax");  // 10 % of the 20.00 above, none of it taxable
    // 105 + 20 - 2 = 123. The second subtotal counts only the Bolts, so the discount under it is
    // 2.00 and not 10 % of 125.
    EXPECT_EQ(invoice.Total(), Amount::FromWhole(123));
    EXPECT_EQ(invoice.Item(2)->GetAmount(), Amount::FromWhole(105));
    EXPECT_EQ(invoice.Item(4)->GetAmount(), Amount::FromWhole(20));
    EXPECT_EQ(invoice.Item(5)->GetAmount(), Amount::FromWhole(-2));
    // Asking again must give the same total: the subtotal and discount amounts filled in the first
    // time may not be counted twice.
    EXPECT_EQ(invoice.Total(), Amount::FromWhole(123));
    EXPECT_EQ(invoice.TaxableTotal(), Amount::FromWhole(105));

    // 5.00 off 105.00 taxed and 20.00 untaxed (and the 2.00 off): 4.25 of
    // it off the taxable 105.00.
    add("Off5", 0, "Tax");
    EXPECT_EQ(invoice.Total(), Amount::FromWhole(118));
    // The share is taken of the 123 reached before this discount: 5 x 105 / 123 is about 4.27,
    // which leaves about 100.73 taxable.
    EXPECT_EQ(invoice.TaxableTotal(), Amount::FromDouble(105 - 5 * 105.0 / 123));
}

// A group counts every kind of member by the rule of its kind: assemblies
// and fixed assets at quantity times cost as parts are, a discount off the
// member before it.
TEST_F(ItemLineTest, AGroupTotalsEveryKindOfMember) {
    AddItem("Motor", 11)->sales_cost = 20;
    AddItem("Van", 12)->sales_cost = 100;
    // The discount stands last in the set, directly after the Bolts, and so it takes 10 % of their
    // 4.00 alone.
    AddItem("Set", 6)->components = {{"Motor", 2}, {"Van", 1}, {"Bolt", 2}, {"Off10", 1}};
    auto line = invoice.Add("Set");
    // 2 x 20 + 100 + 2 x 2, less 10 % of the 4 the discount follows.
    EXPECT_EQ(invoice.Total(), Amount::FromDouble(143.6));
    EXPECT_EQ(line->GetAmount(), Amount::FromDouble(143.6));
    const auto& members = *line->GroupLines();
    EXPECT_EQ(members.Item(1)->GetAmount(), Amount::FromWhole(40));
    EXPECT_EQ(members.Item(2)->GetAmount(), Amount::FromWhole(100));
    EXPECT_EQ(members.Item(4)->GetAmount(), Amount::FromDouble(-0.4));
    // Everything doubles: 80 + 200 + 8, less 10 % of the 8, which is 0.80, makes 287.20.
    line->SetQuantity(2);
    EXPECT_EQ(invoice.Total(), Amount::FromDouble(287.2));
}

// A parsed line, a group's too, tells the owner of a change as a new one
// does, and a parsed group scales its members as an expanded one.
TEST_F(ItemLineTest, ParsedLinesTellTheOwnerOfTheirChanges) {
    platform::XmlDocument group, plain;
    ASSERT_TRUE(group.LoadXml("<InvoiceLineGroupRet><TxnLineID>G-1</TxnLineID><ItemGroupRef><FullName>Kit</FullName>"
                              "</ItemGroupRef><Quantity>2</Quantity><InvoiceLineRet><ItemRef><FullName>Bolt"
                              "</FullName></ItemRef><Quantity>4</Quantity><Rate>2</Rate><Amount>8.00</Amount>"
                              "</InvoiceLineRet><InvoiceLineRet><ItemRef><FullName>Nut</FullName></ItemRef>"
                              "<Quantity>6</Quantity><Rate>1</Rate><Amount>6.00</Amount></InvoiceLineRet>"
                              "</InvoiceLineGroupRet>"));
    ASSERT_TRUE(plain.LoadXml("<InvoiceLineRet><TxnLineID>L-1</TxnLineID><ItemRef><FullName>Widget</FullName>"
                              "</ItemRef><Quantity>1</Quantity><Rate>10.5</Rate><Amount>10.50</Amount>"
                              "</InvoiceLineRet>"));
    LineAccess::AddParsedLine(invoice, group.RootElement(), true);
    LineAccess::AddParsedLine(invoice, plain.RootElement());
    EXPECT_EQ(invoice.Total(), Amount::FromDouble(8 + 6 + 10.5));
    events.clear();
    // Going from 2 kits to 3 scales the members by one and a half: 4 Bolts become 6 and 6 Nuts
    // become 9.
    invoice.Item(1)->SetQuantity(3);
    invoice.Item(2)->SetAmount(Amount::FromWhole(12));
    // One event for the group and one for the plain line; the rescaled members add none of their
    // own.
    EXPECT_EQ(events, (std::vector<std::int32_t>{ywEventAmountChange, ywEventAmountChange}));
    EXPECT_EQ(invoice.Item(1)->GroupLines()->Item(1)->Quantity(), 6.0);
    EXPECT_EQ(invoice.Total(), Amount::FromWhole(6 * 2 + 9 * 1 + 12));
}

TEST_F(ItemLineTest, ParsedCollectionRulesOnOldSessions) {
    Parse(invoice, "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><Desc>x</Desc></InvoiceLineRet>");
    // The version is lowered only after the parse, because Parse clears the list and the setup is
    // meant to run under the newer rules.
    session.Version(2.0);
    EXPECT_EQ(ErrorOf([&] { invoice.Item(1)->SetDescription("y"); }), 0x800403EAu);
    EXPECT_EQ(ErrorOf([&] { invoice.Clear(); }), 0x800403EAu);
    // 2.1 is the first version that allows a parsed line to be changed, so the setter refused
    // above now passes and turns the list Dirty.
    session.Version(2.1);
    // A line whose item is refused is not added and leaves the list Clean.
    EXPECT_NE(ErrorOf([&] { invoice.Add("Nowhere"); }), 0u);
    EXPECT_EQ(invoice.Count(), 1);
    EXPECT_EQ(invoice.ObjectState(), ywObjectStateClean);
    invoice.Item(1)->SetDescription("y");
    EXPECT_EQ(invoice.ObjectState(), ywObjectStateDirty);
}

// Values the owner's line form cannot carry are refused at once rather than
// dropped at the commit.
TEST_F(ItemLineTest, ValuesTheFormCannotCarryAreRefused) {
    txnItemLines bill, estimate, order;
    LineAccess::SetOwnerType(bill, kBill);
    LineAccess::SetOwnerType(estimate, 40);
    LineAccess::SetOwnerType(order, 52);
    auto bill_line = bill.Add();
    auto estimate_line = estimate.Add();
    auto invoice_line = invoice.Add();
    // Each function sets a single value on an owner whose line form has no place for it, and all
    // of them must fail with the same number.
    for (auto refused : std::vector<std::function<void()>>{
             [&] { bill_line->SetOther1("x"); }, [&] { bill_line->SetOther2("x"); },
             [&] { invoice_line->SetManufacturerPartNumber("M-1"); }, [&] { estimate_line->SetLinkedTxnId("T-1"); },
             [&] { order.Add()->SetInvoiced(Amount::FromWhole(1)); }}) {
        EXPECT_EQ(ErrorOf(refused), 0x800403EAu);
    }
    // The setter refused on the bill is accepted here, so the refusal depends on the owner and not
    // on the field.
    invoice_line->SetOther1("note");
    EXPECT_EQ(invoice_line->Other1(), "note");
}

// A line linked by one id only still sends its item; a line's own tax code
// is sent on a US company too.
TEST_F(ItemLineTest, ItemAndOwnTaxCodeAreNeverDropped) {
    auto line = invoice.Add("Widget");
    line->SetLinkedTxnId("T-1");
    line->SetSalesTaxCode("Non");
    const std::string add = Write(invoice, false, false);
    EXPECT_NE(add.find("<ItemRef><FullName>Widget</FullName></ItemRef>"), std::string::npos);
    EXPECT_NE(add.find("<SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef>"), std::string::npos);
    EXPECT_EQ(add.find("LinkToTxn"), std::string::npos);
    line->SetLinkedTxnLineId("TL-1");
    const std::string linked = Write(invoice, false, false);
    EXPECT_EQ(linked.find("<ItemRef>"), std::string::npos);
    EXPECT_NE(linked.find("<LinkToTxn><TxnID>T-1</TxnID><TxnLineID>TL-1</TxnLineID></LinkToTxn>"), std::string::npos);
}

// A non-US edition's line tax code: a TaxCodeRef in its own qbXML (UK3.0),
// the line's SalesTaxCodeRef from qbXML 6.0, where no line has a TaxCodeRef
// (a British host at 13.0), and read back from it there.
TEST_F(ItemLineTest, ANonUsTaxCodeTravelsWhereTheVersionHasAPlaceForIt) {
    session.Version(3.0, "UK");
    Session().Country = "UK";
    auto line = invoice.Add("Widget");
    line->SetTaxCode("Z");
    const std::string old_form = Write(invoice, false, false);
    EXPECT_NE(old_form.find("<TaxCodeRef><FullName>Z</FullName></TaxCodeRef>"), std::string::npos) << old_form;
    EXPECT_EQ(old_form.find("SalesTaxCodeRef"), std::string::npos) << old_form;

    session.Version(13.0);
    Session().Country = "UK";
    // The edition flags are set again after the version and country have changed, before any line
    // is made or written under them.
    SetEditionFlags(Session());
    invoice.Clear();
    line = invoice.Add("Widget");
    line->SetTaxCode("Z");
    // At this version the two getters give the same code, whichever of the two setters stored it.
    EXPECT_EQ(line->TaxCode(), "Z");
    EXPECT_EQ(line->SalesTaxCode(), "Z");
    const std::string add = Write(invoice, false, false);
    EXPECT_NE(add.find("<SalesTaxCodeRef><FullName>Z</FullName></SalesTaxCodeRef>"), std::string::npos) << add;
    EXPECT_EQ(add.find("<TaxCodeRef>"), std::string::npos) << add;

    Parse(invoice, "<InvoiceLineRet><TxnLineID>L-1</TxnLineID><SalesTaxCodeRef><FullName>S</FullName>"
                   "</SalesTaxCodeRef></InvoiceLineRet>");
    ASSERT_EQ(invoice.Count(), 1);
    EXPECT_EQ(invoice.Item(1)->TaxCode(), "S");
    EXPECT_EQ(invoice.Item(1)->SalesTaxCode(), "S");
}

// Checks the grid helpers together: which columns may be edited, what they show, and what an edit
// changes in the line and in the text passed in.
TEST_F(ItemLineTest, GridColumnsFollowTheItemRules) {
    auto bare = invoice.Add();
    // A line without an item opens all these columns, markup included although an invoice has
    // none, because the check returns before the field is looked at.
    for (std::int32_t field = ywFldTxnItem; field <= ywFldTxnMarkup; ++field) {
        EXPECT_TRUE(bare->FieldCanBeUpdated(field)) << field;
    }
    auto group = invoice.Add("Kit");
    EXPECT_FALSE(group->FieldCanBeUpdated(ywFldTxnAmount));
    auto member = group->GroupLines()->Item(1);
    for (auto field : {ywFldTxnItem, ywFldTxnDescription, ywFldTxnServiceDate, ywFldTxnClass}) {
        EXPECT_FALSE(member->FieldCanBeUpdated(field)) << field;
    }

    auto discount = invoice.Add("Off10");
    EXPECT_EQ(discount->FieldDisplayString(ywFldTxnCost), "10.00%");
    std::string rate = "15%";
    EXPECT_TRUE(discount->FieldUpdate(ywFldTxnCost, rate));
    // The percent sign is taken off the caller's own string, while the line keeps it as its
    // percentage flag.
    EXPECT_EQ(rate, "15");
    EXPECT_DOUBLE_EQ(discount->Cost(), 15.0);
    EXPECT_TRUE(discount->CostIsPercent());

    auto line = invoice.Add("Widget");
    std::string shown = line->FieldDisplayString(ywFldTxnAmount);
    EXPECT_EQ(shown, "10.50");
    events.clear();
    // Handing back the text just shown is no edit: the call returns false and the owner hears
    // nothing.
    EXPECT_FALSE(line->FieldUpdate(ywFldTxnAmount, shown));
    EXPECT_TRUE(events.empty());
    std::string quantity = "1234.5";
    EXPECT_TRUE(line->FieldUpdate(ywFldTxnQuantity, quantity));
    EXPECT_EQ(line->FieldDisplayString(ywFldTxnQuantity), "1,234.5");
    // 1234.5 x 10.5 = 12962.25. The edit of the quantity alone moved the amount.
    EXPECT_EQ(line->FieldDisplayString(ywFldTxnAmount), "12,962.25");
    quantity.clear();
    EXPECT_TRUE(line->FieldUpdate(ywFldTxnQuantity, quantity));
    // An emptied quantity counts as 1 in the arithmetic and still shows as empty.
    EXPECT_EQ(line->Quantity(), 1.0);
    EXPECT_EQ(line->FieldDisplayString(ywFldTxnQuantity), "");

    std::string date = "03/04/2026";
    line->FieldUpdate(ywFldTxnServiceDate, date);
    EXPECT_EQ(line->FieldDisplayString(ywFldTxnServiceDate), "03/04/2026");
    std::string bad = "soon";
    EXPECT_EQ(ErrorOf([&] { line->FieldUpdate(ywFldTxnServiceDate, bad); }), 0x800403FCu);

    Parse(invoice, "<InvoiceLineRet><ItemRef><FullName>Widget</FullName></ItemRef><Quantity>2</Quantity></InvoiceLineRet>");
    // The record does hold a quantity of 2, but one that was read and not entered leaves this
    // column empty.
    EXPECT_EQ(invoice.Item(1)->FieldDisplayString(ywFldTxnQuantity), "");
    session.Version(2.0);
    // The parsed line is no longer New, so below 2.1 even its item column is closed.
    EXPECT_FALSE(invoice.Item(1)->FieldCanBeUpdated(ywFldTxnItem));
}

// The check records its findings in the line's own error list, naming the field at fault. An
// amount needs an item; a line with neither passes.
TEST_F(ItemLineTest, LineCheckNeedsAnItemForAnAmount) {
    auto line = invoice.Add();
    line->SetAmount(Amount::FromWhole(10));
    EXPECT_FALSE(LineAccess::ValidateLine(*line));
    EXPECT_EQ(line->Errors()->Item(1)->Number(), 0x800407E5u);
    EXPECT_EQ(line->Errors()->Item(1)->Field(), "Item");
    // A check that passes afterwards clears what the failed one recorded.
    line->SetAmount(Amount{});
    EXPECT_TRUE(LineAccess::ValidateLine(*line));
    EXPECT_EQ(line->Errors()->Count(), 0);
    const auto passing = invoice.Add();
    EXPECT_TRUE(LineAccess::ValidateLine(*passing));
    EXPECT_EQ(passing->Errors()->Count(), 0);
}

}  // namespace
}  // namespace quadrel
