// How an item line reads its response element and writes itself into add,
// modify and record bodies. One parser serves every transaction kind; the
// writer has four forms by owner type: purchase orders, the sales forms
// (invoice, sales receipt, credit memo, sales order), estimates, and the
// plain form of bills, checks, vendor credits, card charges and credits and
// item receipts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/engine/ObjLib.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/DataExtension.h"
#include "library/records/ItemLine.h"
#include "library/records/ItemLines.h"
#include "library/records/LineAccess.h"
#include "library/records/LineTaxCodes.h"
#include "platform/error/Error.h"

namespace quadrel {
namespace {

// The runtime's reading of a number text; blanks (and with `percent`, the
// percent sign) are passed over.
double NumberText(std::string_view text, bool percent = false) {
    // Declared outside the block below because `text` may go on to view it. The copy is made only
    // when there is something to drop, so a clean number is parsed where it lies.
    std::string digits;
    const auto passed_over = [percent](char c) { return c == ' ' || (percent && c == '%'); };
    // With `percent`, "1 250.5 %" is read as "1250.5". Without it a percent sign stays in the text
    // and ends in the type mismatch below.
    if (std::any_of(text.begin(), text.end(), passed_over)) {
        digits.assign(text);
        std::erase(digits, ' ');
        if (percent) std::erase(digits, '%');
        text = digits;
    }
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a leading minus but no leading plus, so "+5" would be refused without
    // this step.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be one number. An empty text, one of blanks only, a number out of
    // double's range and "12abc", where parsing stops early, all raise the type mismatch instead
    // of giving 0 or a partial value.
    if (first == last || ec != std::errc() || end != last) {
        throw Error(platform_errors::kTypeMismatch, "txnItemLine", "Type mismatch");
    }
    return value;
}

// A cost in the plain form: up to 15 significant digits, a blank where a
// non-negative number's sign would be, no zero before the point of a number
// strictly between -1 and 1.
std::string PlainNumber(double value) {
    // A sign, 15 digits, the point, leading zeros and an exponent come to well under 40
    // characters, so the text is never cut.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer);
    // 0.5 prints as "0.5" and becomes ".5", then " .5" with the sign's blank; -0.25 becomes "-.25"
    // and gets no blank. A plain 0 prints as "0", matches neither prefix and ends as " 0".
    if (text.starts_with("0.")) text.erase(0, 1);
    else if (text.starts_with("-0.")) text.erase(1, 1);
    if (!text.starts_with("-")) text.insert(0, " ");
    return text;
}

// The line's element: the owner's line name ("InvoiceLine"), "Group" after
// it for a group line ("ItemGroupLine" where the owner's lines are plain
// item lines), then the mode.
std::string ElementName(std::int32_t owner_type, bool group, bool as_ret, bool as_mod) {
    // The name comes from the owner's row. An invoice's group line in a record gives "InvoiceLine"
    // + "Group" + "Ret"; a bill's group line in an add request gives "ItemGroupLine" + "Add".
    const std::string_view line = LineOwnerOf(owner_type).line;
    std::string name;
    // An owner whose row names no line is treated as one with plain item lines, so the result is
    // never a bare "Ret" or "Add".
    if (line.empty() || line == "ItemLine") {
        name = group ? "ItemGroupLine" : "ItemLine";
    } else {
        name = line;
        if (group) name += "Group";
    }
    name += as_ret ? "Ret" : (as_mod ? "Mod" : "Add");
    return name;
}

// Whether this company and version send a line's sales tax code as a matter of course. The
// comparison is strict: version 5 itself does not count.
bool LineSalesTaxCodesSent(const LineAccess::ItemLineWriteContext& context) {
    return Session().Country != "US" && context.version > Amount::FromWhole(5);
}

// The line's TaxCodeRef, where its tax code is not its sales tax code
// (LineTaxCodeIsSalesTaxCode), and in the library's own records.
bool TaxCodeRefWritten(const LineAccess::ItemLineWriteContext& context, bool as_ret) {
    // A record carries the reference in every non-US edition; a request carries it only where the
    // tax code is a value of its own, since otherwise SalesTaxCodeRef already stands for it.
    return Session().IsNonUS && (as_ret || !LineTaxCodeIsSalesTaxCode(context.version));
}
// The other side of TaxCodeRefWritten: in a request where the two codes are one, the forms below
// write SalesTaxCodeRef even if their other conditions fail. It is false for records.
bool TaxCodeAsSalesTaxCode(const LineAccess::ItemLineWriteContext& context, bool as_ret) {
    return !as_ret && LineTaxCodeIsSalesTaxCode(context.version);
}

// Serves both kinds of slot, shared pointers and HeldRef. An empty slot writes no element at all,
// so callers need no check of their own.
template <typename Held>
void WriteRef(xmlBldr& b, const Held& ref, std::string_view tag) {
    if (ref) WriteListRef(*ref, b, tag, false, {});
}

// The two overloads let ReadLineRef fill either kind of slot. A shared pointer keeps its reference
// alive by itself and has no use for the pool; a HeldRef is given the pool that owns the load's
// references.
void HoldRef(std::shared_ptr<yxListObjectRef>& slot, std::shared_ptr<yxListObjectRef> ref,
             const std::shared_ptr<const void>&) {
    slot = std::move(ref);
}
void HoldRef(HeldRef& slot, std::shared_ptr<yxListObjectRef> ref, const std::shared_ptr<const void>& pool) {
    slot.Hold(std::move(ref), pool);
}

// A line reference from its element: the one the load shares (`pool`
// the line's, RefPool). A second element of the same reference reads into
// a copy of the first.
template <typename Held>
void ReadLineRef(Held& slot, std::int32_t list_type, platform::XmlNode node, const std::shared_ptr<const void>& pool) {
    if (!slot) {
        HoldRef(slot, ReadSharedRef(list_type, node), pool);
        return;
    }
    // The reference in the slot may be shared with other lines of the load. Reading into it
    // directly would change those lines too, so the line first takes a copy of its own.
    auto copy = std::make_shared<yxListObjectRef>(*slot);
    ListRefAccess::FromRefNode(*copy, node);
    slot = std::move(copy);
}

// The line as a custom-field owner, for the DataExtRet children of its
// element. A line keeps only the public values; an application's values
// are read into a list that is dropped.
class LineFieldOwner : public yxDataExtOwner {
public:
    // `values` is the line's own list, shared with it, so what is read through this short-lived
    // owner stays with the line after the owner is gone.
    LineFieldOwner(std::int32_t owner_type, std::shared_ptr<DataExtensions> values)
        : owner_type_(owner_type), values_(std::move(values)) {}
    std::int32_t ObjectType() const override { return owner_type_; }
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return values_; }
    // The list is made at the first application value and reused for later ones, so an element
    // with public values only costs no extra list. It goes when this owner does.
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override {
        if (!dropped_) dropped_ = std::make_shared<DataExtensions>();
        return dropped_;
    }

private:
    std::int32_t owner_type_;
    std::shared_ptr<DataExtensions> values_;
    std::shared_ptr<DataExtensions> dropped_;
};

// What an element of a line's record is to the parser.
enum class LineElement : std::uint8_t {
    // There are fewer kinds than element names: Rate and Cost share one, as do Amount and
    // TotalAmount, and ItemRef and ItemGroupRef. A new kind needs a row in kLineElements and a
    // case in ReadItemLine.
    Unknown, TxnLineID, ItemRef, Desc, Quantity, UnitOfMeasure, Rate, RatePercent, ClassRef, Amount,
    InventorySiteRef, ServiceDate, SalesTaxCodeRef, Other1, Other2, DataExtRet, ManufacturerPartNumber,
    CustomerRef, ReceivedQuantity, IsManuallyClosed, IsPrintItemsInGroup, MemberLine, MarkupRate,
    MarkupRatePercent, BillableStatus, Invoiced, TaxCodeRef,
};

// The elements of every form of line record, in the order an invoice line
// lists them, then the other forms' own: a record's elements are found by
// comparing each with the rows after the last one found.
constexpr struct {
    // Compared whole and with regard to case against the child's base name.
    std::string_view element;
    LineElement kind;
} kLineElements[] = {
    {"TxnLineID", LineElement::TxnLineID},
    {"ItemRef", LineElement::ItemRef},
    {"ItemGroupRef", LineElement::ItemRef},
    {"ManufacturerPartNumber", LineElement::ManufacturerPartNumber},
    {"Desc", LineElement::Desc},
    {"Quantity", LineElement::Quantity},
    {"UnitOfMeasure", LineElement::UnitOfMeasure},
    {"IsPrintItemsInGroup", LineElement::IsPrintItemsInGroup},
    {"Rate", LineElement::Rate},
    {"Cost", LineElement::Rate},
    {"RatePercent", LineElement::RatePercent},
    {"ClassRef", LineElement::ClassRef},
    {"Amount", LineElement::Amount},
    {"TotalAmount", LineElement::Amount},
    {"CustomerRef", LineElement::CustomerRef},
    {"InventorySiteRef", LineElement::InventorySiteRef},
    {"ServiceDate", LineElement::ServiceDate},
    {"SalesTaxCodeRef", LineElement::SalesTaxCodeRef},
    {"TaxCodeRef", LineElement::TaxCodeRef},
    {"MarkupRate", LineElement::MarkupRate},
    {"MarkupRatePercent", LineElement::MarkupRatePercent},
    {"BillableStatus", LineElement::BillableStatus},
    {"ReceivedQuantity", LineElement::ReceivedQuantity},
    {"Invoiced", LineElement::Invoiced},
    {"IsManuallyClosed", LineElement::IsManuallyClosed},
    {"Other1", LineElement::Other1},
    {"Other2", LineElement::Other2},
    {"ItemLineRet", LineElement::MemberLine},
    {"PurchaseOrderLineRet", LineElement::MemberLine},
    {"InvoiceLineRet", LineElement::MemberLine},
    {"SalesReceiptLineRet", LineElement::MemberLine},
    {"CreditMemoLineRet", LineElement::MemberLine},
    {"EstimateLineRet", LineElement::MemberLine},
    {"SalesOrderLineRet", LineElement::MemberLine},
    {"DataExtRet", LineElement::DataExtRet},
};
// Also serves as the "not found" answer of the row search, being one past the last valid row.
constexpr std::size_t kLineElementCount = std::size(kLineElements);

// The kind of the element `name`; `next` is the row after the last found.
LineElement LineElementOf(std::string_view name, std::size_t& next) {
    // Looks through rows `from` up to but not including `to`. An empty range is allowed, which
    // happens once the last row has been found and `next` equals the count.
    const auto found = [&](std::size_t from, std::size_t to) {
        for (std::size_t row = from; row < to; ++row) {
            if (kLineElements[row].element == name) return row;
        }
        return kLineElementCount;
    };
    // After Quantity (row 5) `next` is 6, so Rate is found at row 8 in three comparisons and
    // `next` becomes 9. The order of the table affects speed only, never the result.
    std::size_t row = found(next, kLineElementCount);
    // Starts over for an element that comes out of order or repeats. A second InvoiceLineRet sits
    // at `next` - 1 and is found here. An unknown name leaves `next` where it was, so the search
    // goes on from the same place.
    if (row == kLineElementCount) row = found(0, next);
    if (row == kLineElementCount) return LineElement::Unknown;
    next = row + 1;
    return kLineElements[row].kind;
}

}  // namespace

txnItemLine::WriteContext txnItemLine::WriteContext::Current(const xmlBldr& builder) {
    WriteContext context;
    // Set before the early return below, so a body written with no company preferences at hand is
    // still gated at the right version, with all three settings off.
    context.version = builder.GateVersion();
    const SessionState& s = Session();
    const auto prefs = s.CompanyRoot ? s.CompanyRoot->CompanyPreferences() : nullptr;
    if (!prefs) return context;
    // The version is tested first, so that older versions never put the units question to
    // QuickBooks.
    context.units_on = context.version >= Amount::FromWhole(7) && prefs->IsUOMEnabled();
    context.sites_on = context.version >= Amount::FromWhole(10) && prefs->IsMultiLocationInventoryEnabled();
    context.default_item_sales_tax = !prefs->DefaultItemSalesTax().empty();
    return context;
}

// Fills the line from the children of its element, writing the fields directly instead of through
// the setters, so nothing is refused, recalculated or reported to the owner. The owner type must
// be set beforehand, because the custom fields are read under it. Apart from the quantity and the
// two held flags nothing is reset: a field whose element is missing keeps what the line had.
void txnItemLine::ReadItemLine(platform::XmlNode node) {
    // A record without a Quantity element reads as quantity 1 with HasQuantity false. The flags
    // turn true only when the matching element is met.
    v_.quantity = 1;
    v_.quantity_held = false;
    v_.cost_held = false;
    // One buffer serves all the children, so a view from text() must be used up before text() is
    // called again.
    std::string buffer;
    std::size_t next = 0;
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        // The text is fetched only in the cases that call this; references, member lines and
        // custom fields work on the node itself.
        const auto text = [&] { return child.TextView(buffer); };
        switch (LineElementOf(name, next)) {
            case LineElement::Amount: v_.amount = ParseQbAmount(text()); break;
            case LineElement::RatePercent:
                v_.cost = NumberText(text());
                v_.cost_is_percent = true;
                v_.cost_held = true;
                break;
            case LineElement::Rate: {
                // A rate may bring its own percent sign: "7.5%" gives cost 7.5 and CostIsPercent
                // true. A rate without the sign leaves the flag as it is.
                const std::string_view rate = text();
                const bool percent = rate.find('%') != std::string_view::npos;
                v_.cost = NumberText(rate, percent);
                if (percent) v_.cost_is_percent = true;
                v_.cost_held = true;
                break;
            }
            case LineElement::Desc: v_.description = InternText(text()); break;
            case LineElement::Quantity:
                v_.quantity = NumberText(text());
                v_.quantity_held = true;
                break;
            case LineElement::TxnLineID: txn_line_id_.Assign(text()); break;
            case LineElement::ItemRef: ReadLineRef(v_.item_ref, ywListItems, child, RefPool()); break;
            case LineElement::CustomerRef:
                ReadLineRef(extras_.Edit().rare.customer_ref, ywListCustomers, child, RefPool());
                break;
            case LineElement::ClassRef: ReadLineRef(v_.class_ref, ywListClasses, child, RefPool()); break;
            case LineElement::InventorySiteRef:
                // No reference is made here. A line that holds none, as without multi-location
                // inventory, passes the element over.
                if (const auto& site = extras_.Get().rare.inventory_site) ListRefAccess::FromRefNode(*site, child);
                break;
            case LineElement::UnitOfMeasure: AssignKeptText(extras_.Edit().rare.unit_of_measure, text()); break;
            case LineElement::ManufacturerPartNumber:
                AssignKeptText(extras_.Edit().rare.manufacturer_part_number, text());
                break;
            // A member's quantity arrives as the total for the whole group, not for one group; the
            // division after the loop depends on that.
            case LineElement::MemberLine: Members().AddParsedLine(child, true); break;
            case LineElement::IsPrintItemsInGroup: v_.print_items_in_group = ReadQbFlag(text()); break;
            case LineElement::ReceivedQuantity: extras_.Edit().rare.received_quantity = ParseQbPercent(text()); break;
            case LineElement::ServiceDate:
                extras_.Edit().rare.service_date = ParseQbDateTime(text());
                break;
            case LineElement::SalesTaxCodeRef:
                // The line's own code, never the header's reference; its tax
                // code too where the two are one.
                v_.sales_tax_code_ref.Hold(ReadSharedRef(ywListSalesTaxCodes, child), RefPool());
                // A parse has no builder to ask, so the session's version decides here, where the
                // writer goes by the version of its builder.
                if (LineTaxCodeIsSalesTaxCode(Session().SessionVersion)) {
                    // The same element is read a second time, now as a reference to the tax code
                    // list.
                    ReadLineRef(extras_.Edit().rare.tax_code_ref, ywListTaxCodes, child, RefPool());
                }
                break;
            case LineElement::MarkupRate:
            case LineElement::MarkupRatePercent:
                extras_.Edit().rare.markup = ParseQbPercent(text());
                // Both elements fill the same value, and only the name tells a percentage from a
                // money markup.
                v_.markup_is_percent = name == "MarkupRatePercent";
                break;
            case LineElement::BillableStatus:
                v_.billable_status = EnumStringToCode(child.Text(), yweBillableStatus);
                break;
            case LineElement::IsManuallyClosed: v_.is_manually_closed = ReadQbFlag(text()); break;
            case LineElement::Invoiced: extras_.Edit().rare.invoiced = ParseQbNumber(text()); break;
            case LineElement::TaxCodeRef:
                ReadLineRef(extras_.Edit().rare.tax_code_ref, ywListTaxCodes, child, RefPool());
                break;
            case LineElement::Other1: AssignKeptText(extras_.Edit().rare.other1, text()); break;
            case LineElement::Other2: AssignKeptText(extras_.Edit().rare.other2, text()); break;
            case LineElement::DataExtRet: {
                // CustomFields() is asked for only when a DataExtRet turns up, so a line without
                // custom fields makes no list for them.
                LineFieldOwner owner(v_.owner_type, CustomFields());
                ReadDataExtRet(owner, child);
                break;
            }
            case LineElement::Unknown: IgnoreUnknownElement(kClassName, name); break;
        }
    }
    // A parsed group follows a change of its quantity as an expanded one
    // does: each member keeps its share of one group.
    if (const std::shared_ptr<txnItemLines>& members = extras_.Get().group_lines; members && v_.quantity != 0.0) {
        // A group of quantity 4 with a member of quantity 12 gives the member a base of 3;
        // changing the group to 5 then scales the member to 15. This waits until all children are
        // read, since the result needs both the group's quantity and its members. A group quantity
        // of 0 is skipped because it has no share to divide out.
        for (const auto& member : *members) member->SetGroupBaseQuantity(member->Quantity() / v_.quantity);
    }
    // Set last, so a line whose parse threw on a bad value is not marked clean.
    v_.state = ywObjectStateClean;
}

void txnItemLine::WriteItemLine(xmlBldr& b, bool as_ret, bool as_mod, const WriteContext& context) {
    // A record wins over a modify request, so asking for both writes no TxnLineID here and the
    // element name ends in "Ret".
    if (as_ret) as_mod = false;
    const std::string tag = ElementName(v_.owner_type, IsGroupHead(), as_ret, as_mod);
    b.OpenAggregateOnly(tag);
    if (as_mod) {
        // In a qbXML modify request a TxnLineID of -1 marks a line to be added. The line keeps
        // "-1" as its id afterwards.
        if (txn_line_id_.empty()) txn_line_id_.Assign("-1");
        b.CreateElement("TxnLineID", txn_line_id_.View());
    }
    if (v_.is_group) {
        WriteGroupContent(b, as_ret, context);
    } else {
        WriteLineContent(b, as_ret, context);
    }
    b.EndAggregate(tag);
}

// Member lines go into records only. In a request the group's reference and quantity are enough,
// because QuickBooks expands the group itself.
void txnItemLine::WriteGroupContent(xmlBldr& b, bool as_ret, const WriteContext& context) {
    WriteRef(b, v_.item_ref, "ItemGroupRef");
    // Sales forms and estimates leave out a quantity of exactly 1; purchase orders and the plain
    // form write it regardless.
    const bool quantity_not_one = v_.quantity != 1.0;
    switch (LineOwnerOf(v_.owner_type).form) {
        case LineForm::PurchaseOrder:
            b.CreateElement("Desc", Description());
            b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (!ServiceDate().IsNone()) b.CreateElement("ServiceDate", FormatQbDate(ServiceDate()));
            if (as_ret) Members().WriteLines(b, true, false, context);
            break;
        case LineForm::Sales:
            if (quantity_not_one) b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (as_ret) Members().WriteLines(b, true, false, context);
            break;
        case LineForm::Estimate:
            if (quantity_not_one) {
                b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                // The unit accompanies a written quantity only, so a group of quantity 1 sends
                // neither.
                if (context.units_on) b.CreateElement("UnitOfMeasure", UnitOfMeasure());
            }
            if (as_ret) Members().WriteLines(b, true, false, context);
            break;
        default:
            b.CreateElement("Desc", Description());
            b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (as_ret) Members().WriteLines(b, true, false, context);
            if (v_.billable_status != 0) {
                b.CreateElement("BillableStatus", EnumCodeToXmlTag(v_.billable_status, yweBillableStatus));
            }
            break;
    }
}

// qbXML expects the children of a request element in a fixed sequence, so the order of the calls
// in each form is part of the format: moving one can get the request refused. The lambdas hold the
// pieces that several forms place at different points.
void txnItemLine::WriteLineContent(xmlBldr& b, bool as_ret, const WriteContext& context) {
    const SessionState& s = Session();
    const auto FromVersion = [&](std::int64_t version) { return context.version >= Amount::FromWhole(version); };
    const bool units = context.units_on;
    // Both ids are needed. With only one of them the line counts as unlinked: it names its item
    // and writes no LinkToTxn.
    const bool linked = !LinkedTxnId().empty() && !LinkedTxnLineId().empty();
    // Null when the item cannot be looked up, even if the line holds its name. The type is then 0,
    // and the tests below tell apart "no item named" and "item not found".
    const std::shared_ptr<yxItem> item = ItemObject();
    const std::int32_t item_type = item ? item->ItemType() : 0;
    const LineOwner owner = LineOwnerOf(v_.owner_type);
    const auto write_link = [&] {
        if (!linked) return;
        b.OpenAggregateOnly("LinkToTxn");
        b.CreateElement("TxnID", LinkedTxnId());
        b.CreateElement("TxnLineID", LinkedTxnLineId());
        b.EndAggregate("LinkToTxn");
    };
    const auto write_others = [&] {
        if (!FromVersion(6)) return;
        b.CreateElement("Other1", Other1());
        b.CreateElement("Other2", Other2());
    };
    const bool code_as_sales = TaxCodeAsSalesTaxCode(context, as_ret);
    const HeldRef& sales_code = v_.sales_tax_code_ref;
    const auto write_tax_code = [&] {
        if (TaxCodeRefWritten(context, as_ret)) WriteRef(b, extras_.Get().rare.tax_code_ref, "TaxCodeRef");
    };
    // Only the sales forms and estimates pass true. Elsewhere a percentage cost still goes out
    // under "Rate", as the bare number.
    const auto write_rate = [&](bool percent_element) {
        b.CreateElement(percent_element && v_.cost_is_percent ? "RatePercent" : "Rate", FormatQbFixed5(v_.cost));
    };
    switch (owner.form) {
        case LineForm::PurchaseOrder:
            WriteRef(b, v_.item_ref, "ItemRef");
            if (FromVersion(7)) b.CreateElement("ManufacturerPartNumber", ManufacturerPartNumber());
            b.CreateElement("Desc", Description());
            // Goes by quantity_set, not by HasQuantity's flag. The parser turns on only the
            // latter, so the default of 1, or a quantity merely read from a record, does not go
            // out on that account.
            if (v_.quantity_set) b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (units) b.CreateElement("UnitOfMeasure", UnitOfMeasure());
            write_rate(false);
            WriteRef(b, v_.class_ref, "ClassRef");
            b.CreateElement("Amount", FormatQbAmount(v_.amount));
            WriteRef(b, extras_.Get().rare.customer_ref, "CustomerRef");
            if (!ServiceDate().IsNone()) b.CreateElement("ServiceDate", FormatQbDate(ServiceDate()));
            if (LineSalesTaxCodesSent(context) || code_as_sales) WriteRef(b, sales_code, "SalesTaxCodeRef");
            write_tax_code();
            write_others();
            // Records only, as it is QuickBooks' own count. A line whose answer carried none
            // writes 0.
            if (as_ret) b.CreateElement("ReceivedQuantity", FormatQbFixed5(ReceivedQuantity()));
            break;
        case LineForm::Sales: {
            // A linked line takes its item from the transaction line it links to, so it does not
            // name one.
            if (!linked) WriteRef(b, v_.item_ref, "ItemRef");
            b.CreateElement("Desc", Description());
            // Three cases: an item that was found writes the fields its type allows; no item but
            // an override account writes the full set; an item that is named but not found writes
            // no quantity, rate, class or amount.
            if (!Item().empty() && item) {
                const bool subtotal = item_type == qbItemSubtotal;
                const bool tax = item_type == qbItemSalesTax || item_type == qbItemSalesTaxGroup;
                const bool no_quantity = subtotal || tax || item_type == qbItemDiscount ||
                                         item_type == qbItemPayment || item_type == qbItemFixedAsset;
                // A discount of 10 percent writes RatePercent and ClassRef but no quantity or
                // amount; a sales tax item writes class and amount without a rate; a subtotal
                // writes none of these.
                if (v_.quantity_set && !no_quantity) {
                    b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                    if (units) b.CreateElement("UnitOfMeasure", UnitOfMeasure());
                }
                if (!subtotal && !tax) write_rate(true);
                if (!subtotal) WriteRef(b, v_.class_ref, "ClassRef");
                // With a percentage rate the amount is left for QuickBooks to work out.
                if (!subtotal && !v_.cost_is_percent) b.CreateElement("Amount", FormatQbAmount(v_.amount));
                const bool stocked = item_type == qbItemInventory || item_type == qbItemAssembly;
                if (context.sites_on && stocked && !InventorySiteRef().empty()) {
                    WriteRef(b, extras_.Get().rare.inventory_site, "InventorySiteRef");
                }
            } else if (Item().empty() && extras_.Get().rare.override_account &&
                       !extras_.Get().rare.override_account->FullName().empty()) {
                if (v_.quantity_set) b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                if (units) b.CreateElement("UnitOfMeasure", UnitOfMeasure());
                // Without an item there is nothing to take a percentage of by item type, so the
                // rate is written as a plain Rate whatever CostIsPercent says.
                write_rate(false);
                WriteRef(b, v_.class_ref, "ClassRef");
                b.CreateElement("Amount", FormatQbAmount(v_.amount));
            }
            if (!ServiceDate().IsNone()) b.CreateElement("ServiceDate", FormatQbDate(ServiceDate()));
            const bool default_tax = context.default_item_sales_tax;
            // Overrides every reason to send the code in the test below, a code set on the line
            // included. Version 5 itself counts as old here.
            const bool old_non_us = s.IsNonUS && context.version <= Amount::FromWhole(5);
            // A code set on the line is sent too: left out, QuickBooks would
            // keep the item's code and the change would be lost.
            if ((LineSalesTaxCodesSent(context) || default_tax || v_.sales_tax_code_set || code_as_sales) &&
                !old_non_us) {
                WriteRef(b, sales_code, "SalesTaxCodeRef");
            }
            write_tax_code();
            if (const auto& account = extras_.Get().rare.override_account) {
                WriteRef(b, account, "OverrideItemAccountRef");
            }
            if (owner.sales_order) {
                // Written for every sales order line, also when false, so a line can be opened
                // again as well as closed.
                b.CreateElement("IsManuallyClosed", FormatBoolFlag(v_.is_manually_closed));
            }
            write_others();
            write_link();
            break;
        }
        case LineForm::Estimate:
            WriteRef(b, v_.item_ref, "ItemRef");
            b.CreateElement("Desc", Description());
            // The item's name is enough for quantity and rate, while amount, tax codes and markup
            // further down need the item itself to be found.
            if (!Item().empty()) {
                if (v_.quantity_set) {
                    b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                    if (units) b.CreateElement("UnitOfMeasure", UnitOfMeasure());
                }
                write_rate(true);
            }
            WriteRef(b, v_.class_ref, "ClassRef");
            if (item) {
                if (item_type != qbItemSubtotal) b.CreateElement("Amount", FormatQbAmount(v_.amount));
                // US companies always send the code; others send it only in a request where it
                // doubles as the line's tax code.
                if (!s.IsNonUS || code_as_sales) WriteRef(b, sales_code, "SalesTaxCodeRef");
                write_tax_code();
                // A line of quantity 0 sends no markup. For any other quantity it is written even
                // when it is 0.
                if (v_.quantity != 0.0) {
                    b.CreateElement(v_.markup_is_percent ? "MarkupRatePercent" : "MarkupRate",
                                    FormatQbFixed5(Markup()));
                }
            }
            write_others();
            break;
        default:
            if (!linked) WriteRef(b, v_.item_ref, "ItemRef");
            // Whether the form has a site at all comes from the owner's row. Unlike the sales
            // forms, this one does not look at the item's type.
            if (owner.inventory_site && context.sites_on && !InventorySiteRef().empty()) {
                WriteRef(b, extras_.Get().rare.inventory_site, "InventorySiteRef");
            }
            b.CreateElement("Desc", Description());
            // Needs an item that was found. The quantity is then written even if it was never set,
            // so an untouched line sends 1.
            if (item && item_type != qbItemSubtotal) {
                b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                if (units) b.CreateElement("UnitOfMeasure", UnitOfMeasure());
                // The one number here that does not go through FormatQbFixed5: a cost of 12.5 is
                // written as " 12.5", with the leading blank.
                b.CreateElement("Cost", PlainNumber(v_.cost));
                b.CreateElement("Amount", FormatQbAmount(v_.amount));
            }
            WriteRef(b, extras_.Get().rare.customer_ref, "CustomerRef");
            WriteRef(b, v_.class_ref, "ClassRef");
            if (LineSalesTaxCodesSent(context) || code_as_sales) WriteRef(b, sales_code, "SalesTaxCodeRef");
            // 0 means that no status was read or set, and the element is left out.
            if (v_.billable_status != 0) {
                b.CreateElement("BillableStatus", EnumCodeToXmlTag(v_.billable_status, yweBillableStatus));
            }
            write_tax_code();
            write_link();
            break;
    }
}

}  // namespace quadrel
