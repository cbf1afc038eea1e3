// How an item line reads its response element and writes itself into add,
// modify and record bodies. One parser serves every transaction kind; the
// writer has four forms by owner type: purchase orders, the sales forms
// (invoice, sales receipt, credit memo, sales order), estimates, and the
// plain form of bills, checks, vendor credits, card charges and credits and
// item receipts.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "library/engine/ListEngine.h"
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
#include "platform/error/Error.h"

namespace quadrel {
namespace {

constexpr std::int32_t kPurchaseOrder = 29;
constexpr std::int32_t kEstimate = 40;
constexpr std::int32_t kSalesOrder = 52;
constexpr std::int32_t kBill = 23;
constexpr std::int32_t kItemReceipt = 59;

// The runtime's reading of a number text.
double NumberText(std::string_view text) {
    std::string digits(text);
    std::erase(digits, ' ');
    double value = 0;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last) {
        throw Error(platform_errors::kTypeMismatch, "txnItemLine", "Type mismatch");
    }
    return value;
}

// A cost in the plain form: up to 15 significant digits, a blank where a
// non-negative number's sign would be, no zero before the point of a number
// strictly between -1 and 1.
std::string PlainNumber(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer);
    if (text.starts_with("0.")) text.erase(0, 1);
    else if (text.starts_with("-0.")) text.erase(1, 1);
    if (!text.starts_with("-")) text.insert(0, " ");
    return text;
}

// The line's element: the owner's prefix, "Line" or "LineGroup", the mode.
std::string ElementName(std::int32_t owner_type, bool group, bool as_ret, bool as_mod) {
    std::string name;
    switch (owner_type) {
        case kPurchaseOrder: name = "PurchaseOrderLine"; break;
        case 36: name = "InvoiceLine"; break;
        case 38: name = "SalesReceiptLine"; break;
        case 39: name = "CreditMemoLine"; break;
        case kSalesOrder: name = "SalesOrderLine"; break;
        case kEstimate: name = "EstimateLine"; break;
        default: name = group ? "ItemGroupLine" : "ItemLine"; break;
    }
    if (group && name.ends_with("Line") && name != "ItemGroupLine") name += "Group";
    name += as_ret ? "Ret" : (as_mod ? "Mod" : "Add");
    return name;
}

bool LineSalesTaxCodesSent(const txnItemLine::WriteContext& context) {
    return Session().Country != "US" && context.version > Amount::FromWhole(5);
}

void WriteRef(xmlBldr& b, const std::shared_ptr<yxListObjectRef>& ref, std::string_view tag) {
    if (ref) WriteListRef(*ref, b, tag, false, {});
}

// The line as a custom-field owner, for the DataExtRet children of its
// element. A line keeps only the public values; an application's values
// are read into a list that is dropped.
class LineFieldOwner : public yxDataExtOwner {
public:
    LineFieldOwner(std::int32_t owner_type, std::shared_ptr<DataExtensions> values)
        : owner_type_(owner_type), values_(std::move(values)) {}
    std::int32_t ObjectType() const override { return owner_type_; }
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return values_; }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override {
        if (!dropped_) dropped_ = std::make_shared<DataExtensions>();
        return dropped_;
    }

private:
    std::int32_t owner_type_;
    std::shared_ptr<DataExtensions> values_;
    std::shared_ptr<DataExtensions> dropped_;
};

}  // namespace

txnItemLine::WriteContext txnItemLine::WriteContext::Current(const xmlBldr& builder) {
    WriteContext context;
    context.version = builder.GateVersion();
    const SessionState& s = Session();
    const auto prefs = s.CompanyRoot ? s.CompanyRoot->CompanyPreferences() : nullptr;
    if (!prefs) return context;
    context.units_on = context.version >= Amount::FromWhole(7) && prefs->IsUOMEnabled();
    context.sites_on = context.version >= Amount::FromWhole(10) && prefs->IsMultiLocationInventoryEnabled();
    context.default_item_sales_tax = !prefs->DefaultItemSalesTax().empty();
    return context;
}

void txnItemLine::ReadItemLine(platform::XmlNode node) {
    v_.quantity = 1;
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "Amount" || name == "TotalAmount") {
            v_.amount = ParseQbAmount(child.Text());
        } else if (name == "RatePercent") {
            v_.cost = NumberText(child.Text());
            v_.cost_is_percent = true;
        } else if (name == "Cost" || name == "Rate") {
            std::string text = child.Text();
            if (text.find('%') != std::string::npos) {
                std::erase(text, '%');
                v_.cost = NumberText(text);
                v_.cost_is_percent = true;
            } else {
                v_.cost = NumberText(text);
            }
        } else if (name == "Desc") {
            v_.description = child.Text();
        } else if (name == "Quantity") {
            v_.quantity = NumberText(child.Text());
        } else if (name == "TxnLineID") {
            txn_line_id_ = child.Text();
        } else if (name == "ItemRef" || name == "ItemGroupRef") {
            v_.item_ref->FromRefNode(child);
        } else if (name == "CustomerRef") {
            v_.customer_ref->FromRefNode(child);
        } else if (name == "ClassRef") {
            v_.class_ref->FromRefNode(child);
        } else if (name == "InventorySiteRef") {
            if (v_.inventory_site) v_.inventory_site->FromRefNode(child);
        } else if (name == "UnitOfMeasure") {
            v_.unit_of_measure = child.Text();
        } else if (name == "ManufacturerPartNumber") {
            v_.manufacturer_part_number = child.Text();
        } else if (name == "ItemLineRet" || name == "PurchaseOrderLineRet" || name == "InvoiceLineRet" ||
                   name == "SalesReceiptLineRet" || name == "CreditMemoLineRet" || name == "EstimateLineRet" ||
                   name == "SalesOrderLineRet") {
            Members().AddParsedLine(child, true);
        } else if (name == "IsPrintItemsInGroup") {
            v_.print_items_in_group = ReadQbFlag(child.Text());
        } else if (name == "ReceivedQuantity") {
            v_.received_quantity = ParseQbPercent(child.Text());
        } else if (name == "ServiceDate") {
            v_.service_date = ParseQbDateTime(child.Text());
        } else if (name == "SalesTaxCodeRef") {
            // The line's own code, never the header's reference.
            v_.sales_tax_code_ref = yxListObjectRef::Make(2);
            v_.sales_tax_code_ref->FromRefNode(child);
        } else if (name == "MarkupRate" || name == "MarkupRatePercent") {
            v_.markup = ParseQbPercent(child.Text());
            v_.markup_is_percent = name == "MarkupRatePercent";
        } else if (name == "BillableStatus") {
            v_.billable_status = EnumStringToCode(child.Text(), yweBillableStatus);
        } else if (name == "IsManuallyClosed") {
            v_.is_manually_closed = ReadQbFlag(child.Text());
        } else if (name == "Invoiced") {
            v_.invoiced = ParseQbAmount(child.Text());
        } else if (name == "TaxCodeRef") {
            v_.tax_code_ref->FromRefNode(child);
        } else if (name == "Other1") {
            v_.other1 = child.Text();
        } else if (name == "Other2") {
            v_.other2 = child.Text();
        } else if (name == "DataExtRet") {
            LineFieldOwner owner(owner_type_, CustomFields());
            ReadDataExtRet(owner, child);
        } else {
            IgnoreUnknownField(kClassName, std::string("Unknown Field: ").append(name));
        }
    }
    v_.state = ywObjectStateClean;
}

void txnItemLine::WriteItemLine(xmlBldr& b, bool as_ret, bool as_mod, const WriteContext& context) {
    if (as_ret) as_mod = false;
    const std::string tag = ElementName(owner_type_, IsGroupHead(), as_ret, as_mod);
    b.OpenAggregateOnly(tag);
    if (as_mod) {
        if (txn_line_id_.empty()) txn_line_id_ = "-1";
        b.CreateElement("TxnLineID", txn_line_id_);
    }
    if (v_.is_group) {
        WriteGroupContent(b, as_ret, context);
    } else {
        WriteLineContent(b, as_ret, context);
    }
    b.EndAggregate(tag);
}

void txnItemLine::WriteGroupContent(xmlBldr& b, bool as_ret, const WriteContext& context) {
    WriteRef(b, v_.item_ref, "ItemGroupRef");
    const bool quantity_not_one = v_.quantity != 1.0;
    switch (owner_type_) {
        case kPurchaseOrder:
            b.CreateElement("Desc", v_.description);
            b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (!v_.service_date.IsNone()) b.CreateElement("ServiceDate", FormatQbDate(v_.service_date));
            if (as_ret) Members().WriteLines(b, true, false, context);
            break;
        case 36: case 38: case 39: case kSalesOrder:
            if (quantity_not_one) b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (as_ret) Members().WriteLines(b, true, false, context);
            break;
        case kEstimate:
            if (quantity_not_one) {
                b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                if (context.units_on) b.CreateElement("UnitOfMeasure", v_.unit_of_measure);
            }
            if (as_ret) Members().WriteLines(b, true, false, context);
            break;
        default:
            b.CreateElement("Desc", v_.description);
            b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (as_ret) Members().WriteLines(b, true, false, context);
            if (v_.billable_status != 0) {
                b.CreateElement("BillableStatus", EnumCodeToXmlTag(v_.billable_status, yweBillableStatus));
            }
            break;
    }
}

void txnItemLine::WriteLineContent(xmlBldr& b, bool as_ret, const WriteContext& context) {
    const SessionState& s = Session();
    const auto FromVersion = [&](std::int64_t version) { return context.version >= Amount::FromWhole(version); };
    const bool units = context.units_on;
    const bool linked = !linked_txn_id_.empty() && !linked_txn_line_id_.empty();
    const std::shared_ptr<yxItem> item = ItemObject();
    const std::int32_t type = item ? item->ItemType() : 0;
    const auto write_link = [&] {
        if (!linked) return;
        b.OpenAggregateOnly("LinkToTxn");
        b.CreateElement("TxnID", linked_txn_id_);
        b.CreateElement("TxnLineID", linked_txn_line_id_);
        b.EndAggregate("LinkToTxn");
    };
    const auto write_others = [&] {
        if (!FromVersion(6)) return;
        b.CreateElement("Other1", v_.other1);
        b.CreateElement("Other2", v_.other2);
    };
    const auto write_rate = [&](bool percent_element) {
        b.CreateElement(percent_element && v_.cost_is_percent ? "RatePercent" : "Rate", FormatQbFixed5(v_.cost));
    };
    switch (owner_type_) {
        case kPurchaseOrder:
            WriteRef(b, v_.item_ref, "ItemRef");
            if (FromVersion(7)) b.CreateElement("ManufacturerPartNumber", v_.manufacturer_part_number);
            b.CreateElement("Desc", v_.description);
            if (v_.quantity_set) b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
            if (units) b.CreateElement("UnitOfMeasure", v_.unit_of_measure);
            write_rate(false);
            WriteRef(b, v_.class_ref, "ClassRef");
            b.CreateElement("Amount", FormatQbAmount(v_.amount));
            WriteRef(b, v_.customer_ref, "CustomerRef");
            if (!v_.service_date.IsNone()) b.CreateElement("ServiceDate", FormatQbDate(v_.service_date));
            if (LineSalesTaxCodesSent(context)) WriteRef(b, v_.sales_tax_code_ref, "SalesTaxCodeRef");
            if (s.IsNonUS) WriteRef(b, v_.tax_code_ref, "TaxCodeRef");
            write_others();
            if (as_ret) b.CreateElement("ReceivedQuantity", FormatQbFixed5(v_.received_quantity));
            break;
        case 36: case 38: case 39: case kSalesOrder: {
            if (!linked) WriteRef(b, v_.item_ref, "ItemRef");
            b.CreateElement("Desc", v_.description);
            if (!v_.item_ref->FullName().empty() && item) {
                const bool no_quantity = type == 5 || type == 7 || type == 8 || type == 9 || type == 10 || type == 12;
                if (v_.quantity_set && !no_quantity) {
                    b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                    if (units) b.CreateElement("UnitOfMeasure", v_.unit_of_measure);
                }
                if (type != 5 && type != 9 && type != 10) write_rate(true);
                if (type != 5) WriteRef(b, v_.class_ref, "ClassRef");
                if (type != 5 && !v_.cost_is_percent) b.CreateElement("Amount", FormatQbAmount(v_.amount));
                if (context.sites_on && (type == 2 || type == 11) && !InventorySiteRef().empty()) {
                    WriteRef(b, v_.inventory_site, "InventorySiteRef");
                }
            } else if (v_.item_ref->FullName().empty() && v_.override_account &&
                       !v_.override_account->FullName().empty()) {
                if (v_.quantity_set) b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                if (units) b.CreateElement("UnitOfMeasure", v_.unit_of_measure);
                write_rate(false);
                WriteRef(b, v_.class_ref, "ClassRef");
                b.CreateElement("Amount", FormatQbAmount(v_.amount));
            }
            if (!v_.service_date.IsNone()) b.CreateElement("ServiceDate", FormatQbDate(v_.service_date));
            const bool default_tax = context.default_item_sales_tax;
            const bool old_non_us = s.IsNonUS && context.version <= Amount::FromWhole(5);
            // A code set on the line is sent too: left out, QuickBooks would
            // keep the item's code and the change would be lost.
            if ((LineSalesTaxCodesSent(context) || default_tax || v_.sales_tax_code_set) && !old_non_us) {
                WriteRef(b, v_.sales_tax_code_ref, "SalesTaxCodeRef");
            }
            if (s.IsNonUS) WriteRef(b, v_.tax_code_ref, "TaxCodeRef");
            if (v_.override_account) WriteRef(b, v_.override_account, "OverrideItemAccountRef");
            if (owner_type_ == kSalesOrder) b.CreateElement("IsManuallyClosed", FormatBoolFlag(v_.is_manually_closed));
            write_others();
            write_link();
            break;
        }
        case kEstimate:
            WriteRef(b, v_.item_ref, "ItemRef");
            b.CreateElement("Desc", v_.description);
            if (!v_.item_ref->FullName().empty()) {
                if (v_.quantity_set) {
                    b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                    if (units) b.CreateElement("UnitOfMeasure", v_.unit_of_measure);
                }
                write_rate(true);
            }
            WriteRef(b, v_.class_ref, "ClassRef");
            if (item) {
                if (type != 5) b.CreateElement("Amount", FormatQbAmount(v_.amount));
                if (!s.IsNonUS) WriteRef(b, v_.sales_tax_code_ref, "SalesTaxCodeRef");
                if (s.IsNonUS) WriteRef(b, v_.tax_code_ref, "TaxCodeRef");
                if (v_.quantity != 0.0) {
                    b.CreateElement(v_.markup_is_percent ? "MarkupRatePercent" : "MarkupRate",
                                    FormatQbFixed5(v_.markup));
                }
            }
            write_others();
            break;
        default:
            if (!linked) WriteRef(b, v_.item_ref, "ItemRef");
            if ((owner_type_ == kBill || owner_type_ == kItemReceipt) && context.sites_on && !InventorySiteRef().empty()) {
                WriteRef(b, v_.inventory_site, "InventorySiteRef");
            }
            b.CreateElement("Desc", v_.description);
            if (item && type != 5) {
                b.CreateElement("Quantity", FormatQbFixed5(v_.quantity));
                if (units) b.CreateElement("UnitOfMeasure", v_.unit_of_measure);
                b.CreateElement("Cost", PlainNumber(v_.cost));
                b.CreateElement("Amount", FormatQbAmount(v_.amount));
            }
            WriteRef(b, v_.customer_ref, "CustomerRef");
            WriteRef(b, v_.class_ref, "ClassRef");
            if (LineSalesTaxCodesSent(context)) WriteRef(b, v_.sales_tax_code_ref, "SalesTaxCodeRef");
            if (v_.billable_status != 0) {
                b.CreateElement("BillableStatus", EnumCodeToXmlTag(v_.billable_status, yweBillableStatus));
            }
            if (s.IsNonUS) WriteRef(b, v_.tax_code_ref, "TaxCodeRef");
            write_link();
            break;
    }
}

}  // namespace quadrel
