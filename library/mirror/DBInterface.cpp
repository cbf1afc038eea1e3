// DBInterface and the collectors of the recursive update.
#include "library/mirror/DBInterface.h"

#include <array>
#include <memory>
#include <vector>

#include "library/engine/TxnCollection.h"
#include "library/framework/Errors.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/mirror/GenMakeDBRecs.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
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

void CollectReferencedEntities(std::string_view table, std::string_view element, platform::XmlNode reference) {
    if (!Collecting() || MirrorRun().recursive_pass) return;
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
    // The customers, vendors and items referred to are fetched through the
    // name and item collections, which the company root does not hold yet;
    // their lists are kept for them.
    for (const TransactionFetch& fetch : kTransactionFetches) {
        const UniqueKeys& ids = state.lists.*fetch.list;
        if (ids.Empty()) continue;
        auto collection = std::dynamic_pointer_cast<TxnCollectionBase>(company->NewCollectionNamed(fetch.getter));
        if (!collection) continue;
        if (Session().SessionVersion >= Amount::FromWhole(2)) collection->SetIncludeDataExtensions(true);
        collection->SetIncludeLinkedTxns(true);
        collection->GetMultiple(ids.Keys(), true, state.saved_path);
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
