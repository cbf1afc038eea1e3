// The add body of a data-event subscription: the event types of QuickBooks
// each object type stands for, and one event block per tracked operation.
#include "library/reports/DataEventSubscription.h"

#include <array>
#include <string>

#include "library/framework/Errors.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

enum class EventFamily { List, Txn };

// What QuickBooks calls the events of one object type; both kinds of bill
// payment stand behind 42. Object types without a row (payroll items,
// currencies, templates, the library's own records, vehicles and their
// mileage, assembly builds) have no event type. These are the event types
// of QuickBooks' request, not the catalogue's descriptions of the object
// types ("Item Service", "BillPayment"), and vendor credits, time entries,
// item receipts and card refunds are transaction events there: a request
// naming them otherwise is refused whole.
struct DataEventType {
    std::int32_t object_type;
    EventFamily family;
    std::array<std::string_view, 2> names;
};

constexpr DataEventType kDataEventTypes[] = {
    {1, EventFamily::List, {"Account"}},
    {2, EventFamily::List, {"SalesTaxCode"}},
    {3, EventFamily::List, {"ItemService"}},
    {4, EventFamily::List, {"ItemInventory"}},
    {5, EventFamily::List, {"ItemNonInventory"}},
    {6, EventFamily::List, {"ItemOtherCharge"}},
    {7, EventFamily::List, {"ItemSubtotal"}},
    {8, EventFamily::List, {"ItemGroup"}},
    {9, EventFamily::List, {"ItemDiscount"}},
    {10, EventFamily::List, {"ItemPayment"}},
    {11, EventFamily::List, {"ItemSalesTax"}},
    {12, EventFamily::List, {"ItemSalesTaxGroup"}},
    {13, EventFamily::List, {"Class"}},
    {14, EventFamily::List, {"Customer"}},
    {15, EventFamily::List, {"PaymentMethod"}},
    {16, EventFamily::List, {"CustomerType"}},
    {17, EventFamily::List, {"JobType"}},
    {18, EventFamily::List, {"VendorType"}},
    {19, EventFamily::List, {"ShipMethod"}},
    {20, EventFamily::List, {"Vendor"}},
    {21, EventFamily::List, {"OtherName"}},
    {22, EventFamily::Txn, {"JournalEntry"}},
    {23, EventFamily::Txn, {"Bill"}},
    {24, EventFamily::List, {"StandardTerms"}},
    {25, EventFamily::List, {"DateDrivenTerms"}},
    {26, EventFamily::List, {"Employee"}},
    {27, EventFamily::Txn, {"Check"}},
    {28, EventFamily::List, {"SalesRep"}},
    {29, EventFamily::Txn, {"PurchaseOrder"}},
    {30, EventFamily::List, {"CustomerMsg"}},
    {31, EventFamily::List, {"ToDo"}},
    {32, EventFamily::Txn, {"VendorCredit"}},
    {33, EventFamily::Txn, {"CreditCardCharge"}},
    {34, EventFamily::Txn, {"CreditCardCredit"}},
    {35, EventFamily::Txn, {"TimeTracking"}},
    {36, EventFamily::Txn, {"Invoice"}},
    {38, EventFamily::Txn, {"SalesReceipt"}},
    {39, EventFamily::Txn, {"CreditMemo"}},
    {40, EventFamily::Txn, {"Estimate"}},
    {41, EventFamily::Txn, {"ReceivePayment"}},
    {42, EventFamily::Txn, {"BillPaymentCheck", "BillPaymentCreditCard"}},
    {44, EventFamily::Txn, {"Deposit"}},
    {48, EventFamily::Txn, {"Charge"}},
    {49, EventFamily::List, {"ItemInventoryAssembly"}},
    {50, EventFamily::Txn, {"InventoryAdjustment"}},
    {51, EventFamily::Txn, {"SalesTaxPaymentCheck"}},
    {52, EventFamily::Txn, {"SalesOrder"}},
    {59, EventFamily::Txn, {"ItemReceipt"}},
    {61, EventFamily::List, {"ItemFixedAsset"}},
    {64, EventFamily::List, {"PriceLevel"}},
    {66, EventFamily::Txn, {"ARRefundCreditCard"}},
};

const DataEventType& EventTypeOf(std::int32_t object_type) {
    for (const DataEventType& row : kDataEventTypes) {
        if (row.object_type == object_type) return row;
    }
    Raise(ErrorId::InvalidEnumValue);
}

[[noreturn]] void RaiseSubscript() {
    throw Error(platform_errors::kSubscriptOutOfRange, "dataEventDescriptors", "Subscript out of range");
}

}  // namespace

std::shared_ptr<dataEventDescriptor> dataEventDescriptors::Add(std::int32_t object_type, bool track_add,
                                                               bool track_modify, bool track_delete,
                                                               bool track_merge) {
    auto d = std::make_shared<dataEventDescriptor>();
    d->SetObjectType(object_type);
    d->SetTrackAdd(track_add);
    d->SetTrackModify(track_modify);
    d->SetTrackDelete(track_delete);
    d->SetTrackMerge(track_merge);
    return descriptors_.emplace_back(std::move(d));
}

const std::shared_ptr<dataEventDescriptor>& dataEventDescriptors::Item(long position) const {
    if (position < 1 || position > Count()) RaiseSubscript();
    return descriptors_[static_cast<std::size_t>(position - 1)];
}

void dataEventDescriptors::Remove(long position) {
    Item(position);
    descriptors_.erase(descriptors_.begin() + (position - 1));
}

std::shared_ptr<dataEventDescriptors> DataEventSubcription::EventDescriptors() {
    if (!descriptors_) descriptors_ = std::make_shared<dataEventDescriptors>();
    return descriptors_;
}

void DataEventSubcription::WriteAddBody(xmlBldr& builder) {
    WriteSubscriberAndCallback(builder);
    WriteDeliveryPolicy(builder, delivery_always_);
    // Every descriptor's event type first: a type without one fails before
    // anything of the events is written.
    const std::shared_ptr<dataEventDescriptors> descriptors = EventDescriptors();
    for (const auto& d : *descriptors) {
        if (d->TrackAdd() || d->TrackDelete() || d->TrackModify()) EventTypeOf(d->ObjectType());
    }
    // List events come before transaction events, as QuickBooks' request
    // orders them, rather than descriptor by descriptor; each tracked
    // operation is one block, in the order Add, Delete, Modify.
    for (const EventFamily family : {EventFamily::List, EventFamily::Txn}) {
        const std::string prefix = family == EventFamily::List ? "List" : "Txn";
        const std::string block = prefix + "EventSubscription";
        for (const auto& d : *descriptors) {
            if (!d->TrackAdd() && !d->TrackDelete() && !d->TrackModify()) continue;
            const DataEventType& type = EventTypeOf(d->ObjectType());
            if (type.family != family) continue;
            const std::pair<bool, std::string_view> operations[] = {
                {d->TrackAdd(), "Add"}, {d->TrackDelete(), "Delete"}, {d->TrackModify(), "Modify"}};
            for (const auto& [tracked, operation] : operations) {
                if (!tracked) continue;
                builder.OpenAggregateOnly(block);
                for (std::string_view name : type.names) {
                    if (!name.empty()) builder.CreateElement(prefix + "EventType", name);
                }
                builder.CreateElement(prefix + "EventOperation", operation);
                builder.EndAggregate(block);
            }
        }
    }
}

}  // namespace quadrel
