// DBInterface and the collectors of the recursive update.
#include "library/mirror/DBInterface.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "library/engine/TxnCollection.h"
#include "library/framework/Errors.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/items/Items.h"
#include "library/mirror/GenMakeDBRecs.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/names/Customers.h"
#include "library/names/Entities.h"
#include "library/names/Vendors.h"
#include "library/qbxml/Editions.h"
#include "library/qbxml/ResponseNav.h"

namespace quadrel {
namespace {

bool Collecting() {
    const std::int32_t mode = Mirror().DatabaseMode;
    const bool update = mode == ywDBUpdate || (mode == ywDBOverwrite && MirrorRun().update_written_whole);
    return !Session().DBNoRecursiveUpdates && update && MirrorRun().lists_made;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// The transactions fetched again by a pass: the list, and the company
// root's getter of the kind's collections. A kind whose collection the
// company root does not hold yet is passed over.
struct TransactionFetch {
    UniqueKeys ReferenceLists::*list;
    std::string_view getter;
};
constexpr std::array<TransactionFetch, 4> kTransactionFetches = {{
    {&ReferenceLists::invoices, "Invoices"},
    {&ReferenceLists::bills, "Bills"},
    {&ReferenceLists::sales_orders, "SalesOrders"},
    {&ReferenceLists::purchase_orders, "PurchaseOrders"},
}};

// A new collection of the company root's row `getter` (one that only
// queries), as its class; none when the company root has no such row.
template <class C>
std::shared_ptr<C> NewCollection(yxCompanyServices& company, std::string_view getter) {
    return std::dynamic_pointer_cast<C>(company.NewCollectionNamed(getter));
}

// From qbXML 2.0, on an edition that keeps them (Editions.h).
bool TakesCustomFields() {
    const Amount version = Session().SessionVersion;
    return version >= Amount::FromWhole(2) && EditionTakesCustomFields(version);
}

// The Errors of the company root's collection of the row `getter`; none
// when the company root holds no such collection.
std::shared_ptr<yxErrors> CollectionErrors(yxCompanyServices& company, std::string_view getter) {
    const std::shared_ptr<yxCollection> collection = company.CollectionInterfaceNamed(getter);
    if (const auto list = std::dynamic_pointer_cast<yxList>(collection)) return list->Errors();
    if (const auto txns = std::dynamic_pointer_cast<TxnCollectionBase>(collection)) return txns->Errors();
    return nullptr;
}

// What a fetch of the pass recorded (a query QuickBooks refused) outlives
// the fetch's own collection: each entry goes to the database log and to
// the Errors of the company root's collection of the kind, where the
// client finds it after DynProcessUpdates. The pass goes on.
void KeepRefusals(yxCompanyServices& company, std::string_view getter, const yxErrors& fetched) {
    if (fetched.Count() == 0) return;
    const std::shared_ptr<yxErrors> kept = CollectionErrors(company, getter);
    for (const auto& refusal : fetched) {
        DatabaseLog().LogEntry(static_cast<std::int32_t>(refusal->Number()),
                               "ERROR: " + refusal->Description() + " (DynProcessUpdates: the " + std::string(getter) +
                                   " query of the recursive update)");
        if (kept) kept->Add(refusal->Number(), refusal->Field(), refusal->Description());
    }
}

// The customers and vendors referred to ("ListID:FullName" keys): the
// entities of their ids are identified first, with one entity query that
// writes nothing (each id asked for once), then each customer is fetched
// by its ListID and its parent customers by their full names, outermost
// first, so that a job's customers reach the database too, and each
// vendor by its ListID.
void FetchReferencedNames(yxCompanyServices& company, const UniqueKeys& keys, const std::string& path) {
    const auto entities = NewCollection<Entities>(company, "Entities");
    const auto customers = NewCollection<Customers>(company, "Customers");
    const auto vendors = NewCollection<Vendors>(company, "Vendors");
    if (!entities || !customers || !vendors) return;
    if (TakesCustomFields()) {
        customers->SetIncludeDataExtensions(true);
        vendors->SetIncludeDataExtensions(true);
    }
    std::vector<std::string> ids;
    for (const std::string& key : keys.Keys()) {
        std::string id = key.substr(0, key.find(':'));
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    entities->Clear();
    entities->GetByListIDs(ids, {});
    KeepRefusals(company, "Entities", *entities->Errors());
    for (const ListCollectionBase::MemberPtr& entity : entities->MemberStore()) {
        if (entity->ObjectType() == Customer::kDescriptor.object_type) {
            customers->Clear();
            customers->GetByListID(entity->ListID(), path);
            KeepRefusals(company, "Customers", *customers->Errors());
            const std::string full_name = entity->FullName();
            for (std::size_t colon = full_name.find(':'); colon != std::string::npos;
                 colon = full_name.find(':', colon + 1)) {
                customers->GetByFullName(std::string_view(full_name).substr(0, colon), path);
                KeepRefusals(company, "Customers", *customers->Errors());
            }
        } else if (entity->ObjectType() == Vendor::kDescriptor.object_type) {
            vendors->GetByListID(entity->ListID(), path);
            KeepRefusals(company, "Vendors", *vendors->Errors());
        }
    }
}

// The items referred to, with one item query of all their ids; each item
// goes to the table of its kind.
void FetchReferencedItems(yxCompanyServices& company, const UniqueKeys& ids, const std::string& path) {
    const auto items = NewCollection<Items>(company, "Items");
    if (!items) return;
    if (TakesCustomFields()) items->SetIncludeDataExtensions(true);
    items->GetByListIDs(ids.Keys(), path);
    KeepRefusals(company, "Items", *items->Errors());
}

// The recursive pass's flag and mode, put back on every exit.
class PassScope {
public:
    PassScope() {
        MirrorRun().recursive_pass = true;
        Mirror().DatabaseMode = ywDBReSynch;
    }
    ~PassScope() {
        Mirror().DatabaseMode = ywDBUpdate;
        MirrorRun().recursive_pass = false;
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
};

// The progress total of one SendOutputToDB, cleared on every exit.
class ProgressScope {
public:
    ProgressScope(std::int32_t total, std::int32_t offset) {
        MirrorRun().progress_total = total;
        MirrorRun().progress_offset = offset;
    }
    ~ProgressScope() { MirrorRun().progress_total = 0; }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

}  // namespace

void CollectPaymentTargets(std::string_view table, platform::XmlNode applied_to) {
    if (!Collecting()) return;
    const std::string txn_id = applied_to.Child("TxnID").Text();
    const std::string txn_type = applied_to.Child("TxnType").Text();
    ReferenceLists& lists = MirrorRun().lists;
    if (table == "receivepayment" && txn_type == "Invoice") lists.invoices.Add(txn_id);
    if ((table == "billpaymentcheck" || table == "billpaymentcreditcard") && txn_type == "Bill") lists.bills.Add(txn_id);
}

void CollectLinkedOrders(std::string_view txn_id, std::string_view txn_type) {
    if (!Collecting()) return;
    ReferenceLists& lists = MirrorRun().lists;
    if (txn_type == "SalesOrder") lists.sales_orders.Add(txn_id);
    if (txn_type == "PurchaseOrder") lists.purchase_orders.Add(txn_id);
}

bool CollectsReferences() { return Collecting() && !MirrorRun().recursive_pass; }

void CollectReferencedEntities(std::string_view table, std::string_view element, platform::XmlNode reference) {
    if (!CollectsReferences()) return;
    ReferenceLists& lists = MirrorRun().lists;
    if (element == "CustomerRef" || element == "VendorRef") {
        static constexpr std::array<std::string_view, 5> kPassedOver = {
            "PURCHASEORDER", "PURCHASEORDERLINE", "ITEMRECEIPT", "TXNITEMLINE", "SALESRECEIPT"};
        const std::string upper = Upper(table);
        for (std::string_view passed : kPassedOver) {
            if (upper == passed) return;
        }
        lists.entities.Add(reference.Child("ListID").Text() + ":" + reference.Child("FullName").Text());
    } else if (element == "ItemRef") {
        lists.items.Add(reference.Child("ListID").Text());
    }
}

bool DBInterface::DatabaseRecursiveUpdates() const { return !Session().DBNoRecursiveUpdates; }
void DBInterface::SetDatabaseRecursiveUpdates(bool on) { Session().DBNoRecursiveUpdates = !on; }

void DBInterface::DynUpdateInit() {
    MirrorRunState& state = MirrorRun();
    if (Session().DBNoRecursiveUpdates || state.recursive_pass) return;
    state.lists = ReferenceLists{};
    state.lists_made = true;
}

void DBInterface::DynProcessUpdates() {
    MirrorRunState& state = MirrorRun();
    if (Session().DBNoRecursiveUpdates || Mirror().DatabaseMode != ywDBUpdate || state.recursive_pass ||
        !state.lists_made) {
        return;
    }
    const PassScope pass;
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    if (!company) return;
    if (!state.lists.entities.Empty()) FetchReferencedNames(*company, state.lists.entities, state.saved_path);
    if (!state.lists.items.Empty()) FetchReferencedItems(*company, state.lists.items, state.saved_path);
    for (const TransactionFetch& fetch : kTransactionFetches) {
        const UniqueKeys& ids = state.lists.*fetch.list;
        if (ids.Empty()) continue;
        const auto collection = NewCollection<TxnCollectionBase>(*company, fetch.getter);
        if (!collection) continue;
        if (TakesCustomFields()) collection->SetIncludeDataExtensions(true);
        collection->SetIncludeLinkedTxns(true);
        collection->GetMultiple(ids.Keys(), true, state.saved_path);
        KeepRefusals(*company, fetch.getter, *collection->Errors());
    }
}

void DBInterface::SendOutputToDB(const platform::XmlDocument& document, std::string_view mdb_path,
                                 std::string_view table_name, std::int32_t total_records,
                                 std::int32_t current_record, bool& cancel_ret) {
    const platform::XmlNode response = FirstResponse(document);
    if (response.Empty()) {
        RaiseLibraryError("DBInterface", "The document holds no qbXML response to write");
    }
    const ProgressScope progress(total_records, current_record);
    MirrorRun().cancel = false;
    try {
        GenMakeDBRecs(response, mdb_path, table_name);
    } catch (...) {
        cancel_ret = MirrorRun().cancel;
        throw;
    }
    cancel_ret = MirrorRun().cancel;
}

}  // namespace quadrel
