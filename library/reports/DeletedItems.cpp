// The deleted-entry queries and the records they answer with.
#include "library/reports/DeletedItems.h"

#include <algorithm>
#include <array>

#include "library/engine/ListEngine.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/qbxml/xmlBldr.h"
#include "library/reports/QueryRefusal.h"

namespace quadrel {
namespace {

// A delete type as QuickBooks names it, and its object type.
struct DeleteType {
    std::string_view text;
    std::int32_t object_type;
};

// Every list delete type, in the order a query for all of them writes them.
constexpr DeleteType kListDeleteTypes[] = {
    {"Account", 1},          {"Customer", 14},          {"Employee", 26},       {"OtherName", 21},
    {"Vendor", 20},          {"StandardTerms", 24},     {"DateDrivenTerms", 25}, {"Class", 13},
    {"SalesRep", 28},        {"CustomerType", 16},      {"VendorType", 18},     {"JobType", 17},
    {"CustomerMsg", 30},     {"PaymentMethod", 15},     {"ShipMethod", 19},     {"SalesTaxCode", 2},
    {"ToDo", 31},            {"ItemService", 3},        {"ItemNonInventory", 5}, {"ItemOtherCharge", 6},
    {"ItemInventory", 4},    {"ItemInventoryAssembly", 49}, {"ItemSubtotal", 7}, {"ItemDiscount", 9},
    {"ItemPayment", 10},     {"ItemSalesTax", 11},      {"ItemSalesTaxGroup", 12}, {"ItemGroup", 8},
};

// Every transaction delete type, in the order a query for all writes them.
constexpr DeleteType kTxnDeleteTypes[] = {
    {"Bill", 23},           {"BillPaymentCheck", 42}, {"BillPaymentCreditCard", 42}, {"Charge", 48},
    {"Check", 27},          {"CreditCardCharge", 33}, {"CreditCardCredit", 34},      {"CreditMemo", 39},
    {"Deposit", 44},        {"Estimate", 40},         {"Invoice", 36},               {"InventoryAdjustment", 50},
    {"JournalEntry", 22},   {"PurchaseOrder", 29},    {"ReceivePayment", 41},        {"SalesReceipt", 38},
    {"TimeTracking", 35},   {"VendorCredit", 32},
};

// The object types above 21 asked for as deleted list entries: terms,
// employees, sales reps, customer messages, to-dos, wage and non-wage
// payroll items, currencies, tax codes, assemblies, templates, fixed-asset
// items, price levels and inventory sites (QuickBooks reports every one of
// them among its deleted list entries and refuses them as transactions).
// Every other type is asked for as a transaction.
constexpr std::array<std::int32_t, 15> kListObjectTypesAbove21 = {
    ywObjectTypeStandardTerms, ywObjectTypeDateDrivenTerms, ywObjectTypeEmployee, ywObjectTypeSalesRep,
    ywObjectTypeCustomerMsg, ywObjectTypeToDo, ywObjectTypePayrollItemWage, ywObjectTypeItemInventoryAssembly,
    ywObjectTypeCurrency, ywObjectTypeTaxCodes, ywObjectTypeTemplate, ywObjectTypePayrollItemNonWage,
    ywObjectTypeItemFixedAsset, ywObjectTypePriceLevel, ywObjectTypeInventorySite,
};

// The delete types QuickBooks names otherwise than the catalogue's text of
// their object type.
constexpr DeleteType kRenamedDeleteTypes[] = {{"TaxCode", ywObjectTypeTaxCodes}};

constexpr std::int32_t kBillPayment = ywObjectTypeBillPayment;

// The delete type of one object type: the catalogue's text of it, or the
// name QuickBooks gives it where that differs.
std::string DeleteTypeText(std::int32_t object_type) {
    for (const DeleteType& row : kRenamedDeleteTypes) {
        if (row.object_type == object_type) return std::string(row.text);
    }
    return EnumCodeToXmlTag(object_type, yweObjectType);
}

// The delete-type elements of one request: every row for object type 0,
// both bill-payment kinds for 42, else the type's delete type.
void WriteDeleteTypes(xmlBldr& builder, std::string_view element, std::span<const DeleteType> all,
                      std::int32_t object_type) {
    if (object_type == 0) {
        for (const DeleteType& row : all) builder.CreateElement(element, row.text);
    } else if (object_type == kBillPayment && element == "TxnDelType") {
        for (const DeleteType& row : all) {
            if (row.object_type == kBillPayment) builder.CreateElement(element, row.text);
        }
    } else {
        builder.CreateElement(element, DeleteTypeText(object_type));
    }
}

// The object type of a delete type as QuickBooks names it; a text the
// catalogue does not know raises 0x800403F0.
std::int32_t ObjectTypeOfDeleteType(std::string_view text) {
    if (text == "BillPaymentCreditCard" || text == "BillPaymentCheck") return kBillPayment;
    for (const DeleteType& row : kRenamedDeleteTypes) {
        if (row.text == text) return row.object_type;
    }
    return EnumStringToCode(text, yweObjectType);
}

void WriteDeletedDateFilter(xmlBldr& builder, OleDate from_date, OleDate to_date) {
    if (from_date.IsNone() && to_date.IsNone()) return;
    builder.OpenAggregateOnly("DeletedDateRangeFilter");
    if (!from_date.IsNone()) builder.CreateElement("FromDeletedDate", FormatQbDate(from_date));
    if (!to_date.IsNone()) builder.CreateElement("ToDeletedDate", FormatQbDate(to_date));
    builder.EndAggregate("DeletedDateRangeFilter");
}

}  // namespace

// --- one record ------------------------------------------------------------------------

void DeletedItem::ParseRet(platform::XmlNode record) {
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        const std::string text = child.Text();
        if (name == "ListDelType" || name == "TxnDelType") {
            object_type_ = ObjectTypeOfDeleteType(text);
        } else if (name == "ListID" || name == "TxnID") {
            id_ = text;
        } else if (name == "TimeCreated") {
            time_created_ = ParseQbDateTime(text);
        } else if (name == "TimeDeleted") {
            time_deleted_ = ParseQbDateTime(text);
        } else if (name == "FullName" || name == "RefNumber") {
            name_ = text;
        } else {
            IgnoreUnknownField("DeletedItem", std::string("Unknown Field: ").append(name));
        }
    }
}

// --- the collection --------------------------------------------------------------------

DeletedItems::DeletedItems() = default;
DeletedItems::~DeletedItems() = default;

std::shared_ptr<yxErrors> DeletedItems::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

xmlBldr& DeletedItems::Builder() {
    if (!builder_) builder_ = std::make_unique<xmlBldr>();
    return *builder_;
}

bool DeletedItems::IsListObjectType(std::int32_t object_type) noexcept {
    if (object_type >= ywObjectTypeAccount && object_type <= ywObjectTypeOtherName) return true;
    return std::find(kListObjectTypesAbove21.begin(), kListObjectTypesAbove21.end(), object_type) !=
           kListObjectTypesAbove21.end();
}

std::int32_t DeletedItems::GetByDateSpan(OleDate from_date, OleDate to_date, std::int32_t object_type) {
    Errors()->Clear();
    xmlBldr& builder = Builder();
    builder.NewClear();
    members_.Clear();

    const bool lists = object_type == 0 || IsListObjectType(object_type);
    const bool transactions = object_type == 0 || !IsListObjectType(object_type);
    if (lists) {
        builder.OpenAggregateOnly("ListDeletedQueryRq");
        WriteDeleteTypes(builder, "ListDelType", kListDeleteTypes, object_type);
        WriteDeletedDateFilter(builder, from_date, to_date);
        builder.EndAggregate("ListDeletedQueryRq");
    }
    if (transactions) {
        builder.OpenAggregateOnly("TxnDeletedQueryRq");
        WriteDeleteTypes(builder, "TxnDelType", kTxnDeleteTypes, object_type);
        WriteDeletedDateFilter(builder, from_date, to_date);
        builder.EndAggregate("TxnDeletedQueryRq");
    }
    const XmlDom document = builder.NewSendRequest();
    const platform::XmlNode set = document->RootElement().Child(0);
    LoadFromQueryRs(set.Child(0));
    LoadFromQueryRs(set.Child(1));
    return static_cast<std::int32_t>(Count());
}

void DeletedItems::LoadFromQueryRs(platform::XmlNode response) {
    if (response.Empty()) return;
    detail::RecordRefusal(*Errors(), response);
    for (platform::XmlNode child : response.ChildNodes()) {
        auto item = std::make_shared<DeletedItem>();
        item->ParseRet(child);
        members_.Add(std::move(item));
    }
}

}  // namespace quadrel
