// Event subscriptions: company-file (UI) events, menu extensions and data
// events, added, listed and removed by subscriber.
//
// QuickBooks keeps them outside any session; the sandbox keeps them in the
// Subscriptions section of the company open in QuickBooks. Each kind
// stores its records as <Kind>Ret copies of the add bodies, with the time
// they were made. A request with an empty SubscriberID, or with a value
// QuickBooks does not take (event types and operations, menus, menu
// conditions, delivery policies, subscription types), is refused with 3210.
#include <algorithm>
#include <optional>
#include <span>

#include "platform/text/CaseFold.h"
#include "sandbox/Dates.h"
#include "sandbox/Handlers.h"
#include "sandbox/Records.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

struct SubscriptionKind {
    std::string_view type;    // SubscriptionType of SubscriptionDelRq
    std::string_view add_rq;  // add request
    std::string_view add;     // its body
    std::string_view query_rq;
    std::string_view ret;
};

constexpr SubscriptionKind kSubscriptionKinds[] = {
    {"UI", "UIEventSubscriptionAddRq", "UIEventSubscriptionAdd", "UIEventSubscriptionQueryRq", "UIEventSubscriptionRet"},
    {"UIExtension", "UIExtensionSubscriptionAddRq", "UIExtensionSubscriptionAdd", "UIExtensionSubscriptionQueryRq",
     "UIExtensionSubscriptionRet"},
    {"Data", "DataEventSubscriptionAddRq", "DataEventSubscriptionAdd", "DataEventSubscriptionQueryRq",
     "DataEventSubscriptionRet"},
};

// The values QuickBooks takes in a subscription, by element.
constexpr std::string_view kListEventTypes[] = {
    "Account", "Class", "Customer", "CustomerMsg", "CustomerType", "DateDrivenTerms", "Employee", "ItemDiscount",
    "ItemFixedAsset", "ItemGroup", "ItemInventory", "ItemInventoryAssembly", "ItemNonInventory", "ItemOtherCharge",
    "ItemPayment", "ItemSalesTax", "ItemSalesTaxGroup", "ItemService", "ItemSubtotal", "JobType", "OtherName",
    "PaymentMethod", "PriceLevel", "SalesRep", "SalesTaxCode", "ShipMethod", "StandardTerms", "ToDo", "Vendor",
    "VendorType"};
constexpr std::string_view kTxnEventTypes[] = {
    "ARRefundCreditCard", "Bill", "BillPaymentCheck", "BillPaymentCreditCard", "Charge", "Check",
    "CreditCardCharge", "CreditCardCredit", "CreditMemo", "Deposit", "Estimate", "InventoryAdjustment", "Invoice",
    "ItemReceipt", "JournalEntry", "PurchaseOrder", "ReceivePayment", "SalesOrder", "SalesReceipt",
    "SalesTaxPaymentCheck", "TimeTracking", "VendorCredit"};
constexpr std::string_view kListEventOperations[] = {"Add", "Modify", "Delete", "Merge"};
constexpr std::string_view kTxnEventOperations[] = {"Add", "Modify", "Delete"};
constexpr std::string_view kCompanyFileEventOperations[] = {"Close", "Open"};
constexpr std::string_view kMenus[] = {"File", "Company", "Customers", "Vendors", "Employees", "Banking"};
constexpr std::string_view kMenuConditions[] = {
    "AccountantCopyExists", "AssemblyItemsEnabled", "ClassesEnabled", "EstimatesEnabled", "HasCustomers",
    "HasVendors", "InventoryEnabled", "IsAccountantCopy", "MultiUserMode", "PayrollEnabled", "PriceLevelsEnabled",
    "SalesOrdersEnabled", "SalesTaxEnabled", "TimeTrackingEnabled"};
constexpr std::string_view kDeliveryPolicies[] = {"DeliverAlways", "DeliverOnlyIfRunning"};
constexpr std::string_view kTrackLostEvents[] = {"All", "None"};
constexpr std::string_view kSubscriptionTypes[] = {"Data", "UI", "UIExtension"};

struct AllowedValues {
    std::string_view element;
    std::span<const std::string_view> values;
};
constexpr AllowedValues kAllowedValues[] = {
    {"ListEventType", kListEventTypes},
    {"TxnEventType", kTxnEventTypes},
    {"ListEventOperation", kListEventOperations},
    {"TxnEventOperation", kTxnEventOperations},
    {"CompanyFileEventOperation", kCompanyFileEventOperations},
    {"AddToMenu", kMenus},
    {"VisibleIf", kMenuConditions},
    {"VisibleIfNot", kMenuConditions},
    {"EnabledIf", kMenuConditions},
    {"EnabledIfNot", kMenuConditions},
    {"DeliveryPolicy", kDeliveryPolicies},
    {"TrackLostEvents", kTrackLostEvents},
    {"SubscriptionType", kSubscriptionTypes},
};

// The status of the first element under `node` whose value QuickBooks does
// not take; none when every value is taken.
std::optional<Status> RefusedValueBelow(pugi::xml_node node) {
    for (pugi::xml_node element : node.children()) {
        if (element.type() != pugi::node_element) continue;
        for (const AllowedValues& allowed : kAllowedValues) {
            if (allowed.element != element.name()) continue;
            const std::string_view value = element.text().get();
            if (std::find(allowed.values.begin(), allowed.values.end(), value) == allowed.values.end()) {
                return status::InvalidValue(allowed.element, value);
            }
        }
        if (std::optional<Status> refused = RefusedValueBelow(element)) return refused;
    }
    return std::nullopt;
}

// The same, and an empty SubscriberID.
std::optional<Status> RefusedValue(pugi::xml_node node) {
    if (node.child("SubscriberID") && ChildText(node, "SubscriberID").empty()) {
        return status::InvalidValue("SubscriberID", "");
    }
    return RefusedValueBelow(node);
}

}  // namespace

Response HandleSubscription(Context& context, std::string_view requestName) {
    Response response;
    // The body of an add, or the request itself for a query or a delete.
    pugi::xml_node checked = context.request;
    for (const SubscriptionKind& kind : kSubscriptionKinds) {
        if (requestName == kind.add_rq) checked = context.request.child(std::string(kind.add).c_str());
    }
    if (std::optional<Status> refused = RefusedValue(checked)) {
        response.status = *refused;
        return response;
    }
    pugi::xml_node section = context.company.Section("Subscriptions");
    for (const SubscriptionKind& kind : kSubscriptionKinds) {
        const std::string ret(kind.ret);
        if (requestName == kind.add_rq) {
            pugi::xml_node body = context.request.child(std::string(kind.add).c_str());
            const std::string_view subscriber = ChildText(body, "SubscriberID");
            for (pugi::xml_node existing : section.children(ret.c_str())) {
                if (platform::EqualsNoCase(ChildText(existing, "SubscriberID"), subscriber)) {
                    response.status = status::NameInUse(subscriber);
                    return response;
                }
            }
            pugi::xml_node stored = section.append_child(ret.c_str());
            for (pugi::xml_node child : body.children()) stored.append_copy(child);
            SetChildText(stored, "TimeCreated", NowDateTime());
            if (kind.type == "Data" && !stored.child("TrackLostEvents")) SetChildText(stored, "TrackLostEvents", "None");
            WriteInHostForm(context.form, stored);
            context.company.MarkDirty();
            AppendRecord(response.body, stored, RecordView{}, 3);
            return response;
        }
        if (requestName == kind.query_rq ||
            (requestName == "SubscriptionQueryRq" && ChildText(context.request, "SubscriptionType") == kind.type)) {
            const std::string_view subscriber = ChildText(context.request, "SubscriberID");
            for (pugi::xml_node existing : section.children(ret.c_str())) {
                if (platform::EqualsNoCase(ChildText(existing, "SubscriberID"), subscriber)) {
                    AppendRecord(response.body, existing, RecordView{}, 3);
                }
            }
            if (response.body.empty()) response.status = status::NoMatch();
            return response;
        }
    }
    if (requestName == "SubscriptionDelRq") {
        const std::string_view subscriber = ChildText(context.request, "SubscriberID");
        const std::string_view type = ChildText(context.request, "SubscriptionType");
        int removed = 0;
        for (const SubscriptionKind& kind : kSubscriptionKinds) {
            if (kind.type != type) continue;
            const std::string ret(kind.ret);
            for (pugi::xml_node existing = section.child(ret.c_str()); existing;) {
                pugi::xml_node next = existing.next_sibling(ret.c_str());
                if (platform::EqualsNoCase(ChildText(existing, "SubscriberID"), subscriber)) {
                    section.remove_child(existing);
                    ++removed;
                }
                existing = next;
            }
        }
        if (removed == 0) {
            response.status = status::ObjectNotFound(subscriber);
            return response;
        }
        context.company.MarkDirty();
        response.body += "\n   ";
        AppendElement(response.body, "SubscriberID", subscriber);
        response.body += "\n   ";
        AppendElement(response.body, "SubscriptionType", type);
        return response;
    }
    response.status = status::InvalidValue("request", requestName);
    return response;
}

}  // namespace qbsandbox
