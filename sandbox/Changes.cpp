// Adds, modifies, deletes and voids of list and transaction records, the
// deleted-entry queries and cleared-status changes.
//
// Each change is worked out on a scratch copy and only handed to the
// company when every check passed: names unique in their name space,
// references that name something, an edit sequence that is current, a
// payment's applications open for it. What a payment pays follows it on
// the transactions it pays (Payments.h).
#include <algorithm>
#include <functional>

#include "platform/text/CaseFold.h"
#include "sandbox/Balances.h"
#include "sandbox/Dates.h"
#include "sandbox/Handlers.h"
#include "sandbox/Payments.h"
#include "sandbox/QueryFilters.h"
#include "sandbox/Records.h"
#include "sandbox/SalesTax.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

RecordView FullView(const Company& company, const KindInfo& kind) {
    RecordView view;
    view.owner_ids = {};
    view.current_names = CurrentListNames(company, &kind);
    return view;
}

// Checks that a list record's name is given and free in its name space.
std::optional<Status> CheckName(const Company& company, const KindInfo& kind, pugi::xml_node record,
                                const Record* self) {
    if (kind.naming == Naming::None) return std::nullopt;
    const std::string_view element = kind.NameElement();
    const std::string_view name = ChildText(record, std::string(element).c_str());
    if (name.empty()) return status::InvalidValue(element, name);
    const std::string full = Company::FullNameOf(record, kind);
    const Record* holder = company.FindByName(kind.name_space, full);
    if (holder == nullptr || holder == self) return std::nullopt;
    if (kind.name_space == "Item" && holder->kind != &kind) {
        return status::SaveFailed("Items", full, "The name of the list element is already in use.");
    }
    return status::NameInUse(full);
}

// The kinds whose list name QuickBooks makes from the person's names when
// an add gives none (from qbXML 3.0 an employee add carries no name).
constexpr std::string_view kNamedFromPerson[] = {"Employee"};

// Gives such a record the name "First Middle Last" (the parts it has).
void NameFromPerson(const KindInfo& kind, pugi::xml_node record) {
    if (std::find(std::begin(kNamedFromPerson), std::end(kNamedFromPerson), kind.name) == std::end(kNamedFromPerson)) {
        return;
    }
    if (!ChildText(record, "Name").empty()) return;
    std::string name;
    for (const char* part : {"FirstName", "MiddleName", "LastName"}) {
        const std::string_view text = ChildText(record, part);
        if (text.empty()) continue;
        if (!name.empty()) name += ' ';
        name += text;
    }
    if (name.empty()) return;
    if (pugi::xml_node existing = record.child("Name")) {
        existing.text().set(name.c_str());
    } else {
        record.prepend_child("Name").text().set(name.c_str());
    }
}

// Inserts the id, times and edit sequence at the front of a new record.
void WriteHeader(Company& company, const KindInfo& kind, pugi::xml_node record) {
    const std::string now = NowDateTime();
    pugi::xml_node last = InsertLeafAfter(record, {}, kind.id_element.c_str(),
                                          kind.IsList() ? company.NewListId() : company.NewTxnId());
    last = InsertLeafAfter(record, last, "TimeCreated", now);
    last = InsertLeafAfter(record, last, "TimeModified", now);
    last = InsertLeafAfter(record, last, "EditSequence", company.NewEditSequence());
    if (kind.IsList()) return;
    last = InsertLeafAfter(record, last, "TxnNumber", std::to_string(company.TxnOrder(kind).size() + 1));
    if (!record.child("TxnDate")) InsertLeafAfter(record, last, "TxnDate", Today());
    // QuickBooks numbers these forms itself when the add gives no number.
    static constexpr std::string_view kNumbered[] = {"Invoice", "SalesReceipt", "CreditMemo",
                                                     "Estimate", "SalesOrder", "PurchaseOrder"};
    if (kind.ref_number && !record.child("RefNumber") &&
        std::find(std::begin(kNumbered), std::end(kNumbered), kind.name) != std::end(kNumbered)) {
        InsertLeafAfter(record, record.child("TxnDate"), "RefNumber",
                        std::to_string(company.HighestRefNumber(kind) + 1));
    }
}

void Touch(Company& company, pugi::xml_node record) {
    SetChildText(record, "TimeModified", NowDateTime());
    SetChildText(record, "EditSequence", company.NewEditSequence());
}

// After a hierarchical record's full name changed, its descendants follow.
void RenameDescendants(Company& company, const KindInfo& kind, const std::string& oldKey,
                       const std::string& newFull) {
    const std::vector<Record*> descendants = company.Descendants(kind, oldKey);
    const std::size_t oldLength = oldKey.size();
    for (Record* record : descendants) {
        const std::string full = newFull + record->full_name.substr(oldLength);
        SetChildText(record->node, "FullName", full);
        const auto level = std::count(full.begin(), full.end(), ':');
        SetChildText(record->node, "Sublevel", std::to_string(level));
        const std::size_t cut = full.rfind(':');
        if (pugi::xml_node parent = record->node.child("ParentRef"); parent && cut != std::string::npos) {
            SetChildText(parent, "FullName", full.substr(0, cut));
        }
        company.Reindex(*record);
    }
}

// Whether any record refers to `self` (the entry is "in use"): a
// reference holding its ListID whose element points into its list (a
// vendor's ListID in an item reference names an item, not the vendor).
bool IsReferenced(const Company& company, const Record& self) {
    bool used = false;
    const Record* holder = nullptr;
    const auto namesSelf = [&](std::string_view name) {
        const RefTarget* target = RefTargets(name, *holder->kind);
        return target != nullptr && target->Names(self.kind);
    };
    const std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
        for (pugi::xml_node child : node.children()) {
            if (used || child.type() != pugi::node_element) continue;
            const std::string_view name = child.name();
            if (name.ends_with("Ref") && ChildText(child, "ListID") == self.id && namesSelf(name)) {
                used = true;
                return;
            }
            if (child.first_child() && child.first_child().type() == pugi::node_element) walk(child);
        }
    };
    company.ForEachRecord([&](const Record& record) {
        if (used || &record == &self) return;
        holder = &record;
        walk(record.node);
    });
    return used;
}

// The kinds a delete or void type names ("BillPayment" stands for both
// bill payment kinds; "Item Service" is read without its blank).
std::vector<const KindInfo*> KindsOfType(std::string_view type) {
    std::string name;
    for (char c : type) {
        if (c != ' ') name += c;
    }
    if (platform::EqualsNoCase(name, "BillPayment")) {
        return {KindByName("BillPaymentCheck"), KindByName("BillPaymentCreditCard")};
    }
    if (const KindInfo* kind = KindByName(name)) return {kind};
    return {};
}

// The record of a kind the type names with that id (in the kind's list).
Record* FindOfType(Company& company, std::string_view type, std::string_view id, bool lists) {
    for (const KindInfo* kind : KindsOfType(type)) {
        if (kind->IsList() != lists) continue;
        if (Record* record = company.FindById(*kind, id); record != nullptr && record->kind == kind) return record;
    }
    return nullptr;
}

}  // namespace

Response AddRecord(Context& context, const KindInfo& kind) {
    Response response;
    Company& company = context.company;
    pugi::xml_node body = context.request.child(kind.add_body.c_str());

    pugi::xml_document scratch;
    pugi::xml_node record = scratch.append_child(kind.ret.c_str());
    AppendAddBody(company, kind, body, record);
    NameFromPerson(kind, record);
    if (kind.IsList()) {
        if (kind.naming == Naming::Hierarchical) ComputeHierarchy(record);
        if (!record.child("IsActive")) {
            pugi::xml_node after = record.child("FullName");
            if (!after) after = record.child(std::string(kind.NameElement()).c_str());
            InsertLeafAfter(record, after, "IsActive", "true");
        }
    }
    if (auto failure = FillDepositedPayments(company, kind, record)) {
        response.status = *failure;
        return response;
    }
    if (auto failure = ResolveReferences(company, kind, record)) {
        response.status = *failure;
        return response;
    }
    if (auto failure = LinkAddedTransactions(company, record)) {
        response.status = *failure;
        return response;
    }
    TakeCustomerAddresses(company, kind, record);
    ComposeAddressBlocks(kind, record, {});
    if (kind.naming == Naming::Hierarchical) ComputeHierarchy(record);  // with the resolved parent name
    ComputeChoiceType(kind, body, record, true);
    if (kind.IsList()) {
        if (auto failure = CheckName(company, kind, record, nullptr)) {
            response.status = *failure;
            return response;
        }
    }
    PaymentChange paid;
    if (!kind.IsList()) {
        if (TaxedFormOf(company, kind) != nullptr) TakeCustomerSalesTax(company, kind, record);
        ComputeTotals(company, kind, record, false);
        SubtractCashBack(kind, record);
        if (auto failure = paid.Work(company, kind, nullptr, record, true)) {
            response.status = *failure;
            return response;
        }
        // The last check: the quantities move only for a record that is stored.
        if (auto failure = ApplyStockMoves(company, kind, record)) {
            response.status = *failure;
            return response;
        }
    }
    WriteHeader(company, kind, record);
    FillStartingValues(company, kind, record);
    WriteInHostForm(context.form, record);
    Record& stored = company.Insert(kind, record);
    BalanceChange balances(company);
    for (const Record* moved : paid.Moved()) balances.Before(*moved);
    paid.Make(company, context.form, stored.node);
    balances.Added(stored);
    balances.Settle(company, context.form);
    AppendRecord(response.body, stored.node, FullView(company, kind), 3);
    return response;
}

Response ModifyRecord(Context& context, const KindInfo& kind) {
    Response response;
    Company& company = context.company;
    pugi::xml_node body = context.request.child(kind.mod_body.c_str());
    const std::string_view id = ChildText(body, kind.id_element.c_str());
    Record* target = company.FindById(kind, id);
    if (target == nullptr || target->kind != &kind) {
        response.status = status::ObjectNotFound(id);
        return response;
    }
    const std::string_view sequence = ChildText(body, "EditSequence");
    if (sequence != ChildText(target->node, "EditSequence")) {
        // The answer carries the record as it now stands, so that the client
        // can try again from its current edit sequence.
        response.status = status::EditSequenceOutOfDate(sequence);
        AppendRecord(response.body, target->node, FullView(company, kind), 3);
        return response;
    }

    pugi::xml_document scratch;
    pugi::xml_node record = scratch.append_copy(target->node);
    if (auto failure = MergeModBody(company, kind, body, record)) {
        response.status = *failure;
        return response;
    }
    if (auto failure = ResolveReferences(company, kind, record)) {
        response.status = *failure;
        return response;
    }
    ComposeAddressBlocks(kind, record, body);
    ComputeChoiceType(kind, body, record, false);
    const std::string oldKey = target->name_key;
    if (kind.IsList()) {
        if (kind.naming == Naming::Hierarchical) {
            ComputeHierarchy(record);
            const std::string newKey = platform::FoldCase(ChildText(record, "FullName"));
            if (newKey.starts_with(oldKey + ":")) {
                response.status = status::ModifyFailed(kind.name, target->full_name,
                                                       "A list element cannot be made a sub-element of itself.");
                return response;
            }
        }
        if (auto failure = CheckName(company, kind, record, target)) {
            response.status = *failure;
            return response;
        }
    }
    PaymentChange paid;
    if (!kind.IsList()) {
        bool linesChanged = false;
        for (pugi::xml_node child : body.children()) {
            if (!kind.LinesByMod(child.name()).empty()) linesChanged = true;
        }
        // A form's tax follows its tax item and its customer's tax code too;
        // a line it gives without a tax code takes its item's.
        const bool taxed = TaxedFormOf(company, kind) != nullptr;
        const bool taxChanged = taxed && ChangesTaxBasis(body);
        if (taxed && linesChanged) FillLineTaxCodes(company, kind, record);
        ComputeTotals(company, kind, record, (linesChanged || taxChanged) && !body.child(kind.total.c_str()));
        ComputeUnusedAmounts(kind, record);
        // The applications a modify gives replace the payment's; without
        // them it keeps what it paid, its links showing it as it now is.
        if (auto failure = paid.Work(company, kind, target, record, GivesApplications(kind, body))) {
            response.status = *failure;
            return response;
        }
    }
    Touch(company, record);
    WriteInHostForm(context.form, record);
    const std::string newFull = Company::FullNameOf(record, kind);
    BalanceChange balances(company);
    balances.Before(*target);
    for (const Record* moved : paid.Moved()) balances.Before(*moved);
    company.Replace(*target, record);
    paid.Make(company, context.form, target->node);
    balances.Settle(company, context.form);
    if (kind.naming == Naming::Hierarchical && platform::FoldCase(newFull) != oldKey) {
        RenameDescendants(company, kind, oldKey, newFull);
    }
    AppendRecord(response.body, target->node, FullView(company, kind), 3);
    return response;
}

Response DeleteList(Context& context) {
    Response response;
    Company& company = context.company;
    const std::string_view type = ChildText(context.request, "ListDelType");
    const std::string id(ChildText(context.request, "ListID"));
    Record* record = FindOfType(company, type, id, true);
    if (record == nullptr) {
        response.status = status::ObjectNotFound(id);
        return response;
    }
    const std::string full = record->full_name;
    if (record->kind->naming == Naming::Hierarchical) {
        if (!company.Descendants(*record->kind, record->name_key).empty()) {
            response.status = status::ModifyFailed(record->kind->name, full,
                                                   "This list element has sub-elements and cannot be deleted.");
            return response;
        }
    }
    if (IsReferenced(company, *record)) {
        response.status = status::ModifyFailed(record->kind->name, full,
                                               "This list element is in use and cannot be deleted.");
        return response;
    }
    const std::string now = NowDateTime();
    pugi::xml_node deleted = company.Section("Deleted").append_child("ListDeletedRet");
    SetChildText(deleted, "ListDelType", record->kind->name);
    SetChildText(deleted, "ListID", id);
    SetChildText(deleted, "TimeCreated", ChildText(record->node, "TimeCreated"));
    SetChildText(deleted, "TimeDeleted", now);
    SetChildText(deleted, "FullName", full);
    company.Remove(*record);
    for (const char* name : {"ListDelType", "ListID", "TimeDeleted", "FullName"}) {
        response.body += "\n   ";
        AppendElement(response.body, name, ChildText(deleted, name));
    }
    return response;
}

namespace {

// A transaction that goes (deleted or voided) is paid or used as a credit
// by no payment any more: each payment applied to it drops that
// application, keeping its amount, so that what it leaves unused grows and
// what it paid with the credit is owed again.
void ReleaseFromPayments(Context& context, const Record& going, BalanceChange& balances) {
    Company& company = context.company;
    for (Record* payment : PaymentsApplyingTo(company, going)) {
        balances.Before(*payment);
        const KindInfo& kind = *payment->kind;
        pugi::xml_document scratch;
        pugi::xml_node record = scratch.append_copy(payment->node);
        DropApplicationsTo(kind, record, going.id);
        ComputeUnusedAmounts(kind, record);
        // Its applications are taken as they stand: nothing is refused.
        PaymentChange change;
        static_cast<void>(change.Work(company, kind, payment, record, false));
        for (const Record* moved : change.Moved()) balances.Before(*moved);
        Touch(company, record);
        WriteInHostForm(context.form, record);
        company.Replace(*payment, record);
        change.Make(company, context.form, payment->node);
    }
}

}  // namespace

Response DeleteTxn(Context& context) {
    Response response;
    Company& company = context.company;
    const std::string_view type = ChildText(context.request, "TxnDelType");
    const std::string id(ChildText(context.request, "TxnID"));
    Record* record = FindOfType(company, type, id, false);
    if (record == nullptr) {
        response.status = status::ObjectNotFound(id);
        return response;
    }
    // What the payment paid is given back and its links go.
    PaymentChange paid;
    if (auto failure = paid.Work(company, *record->kind, record, {}, false)) {
        response.status = *failure;
        return response;
    }
    pugi::xml_node deleted = company.Section("Deleted").append_child("TxnDeletedRet");
    SetChildText(deleted, "TxnDelType", record->kind->name);
    SetChildText(deleted, "TxnID", id);
    SetChildText(deleted, "TimeCreated", ChildText(record->node, "TimeCreated"));
    SetChildText(deleted, "TimeDeleted", NowDateTime());
    if (pugi::xml_node ref = record->node.child("RefNumber")) SetChildText(deleted, "RefNumber", ref.text().get());
    BalanceChange balances(company);
    balances.Before(*record);
    for (const Record* moved : paid.Moved()) balances.Before(*moved);
    paid.Make(company, context.form, record->node);
    ReleaseFromPayments(context, *record, balances);
    UndoStockMoves(company, *record);
    balances.Gone(*record);
    company.Remove(*record);
    balances.Settle(company, context.form);
    for (const char* name : {"TxnDelType", "TxnID", "TimeDeleted", "RefNumber"}) {
        if (!deleted.child(name)) continue;
        response.body += "\n   ";
        AppendElement(response.body, name, ChildText(deleted, name));
    }
    return response;
}

Response VoidTxn(Context& context) {
    Response response;
    Company& company = context.company;
    const std::string_view type = ChildText(context.request, "TxnVoidType");
    const std::string id(ChildText(context.request, "TxnID"));
    Record* record = FindOfType(company, type, id, false);
    if (record == nullptr) {
        response.status = status::ObjectNotFound(id);
        return response;
    }
    const KindInfo& kind = *record->kind;
    pugi::xml_node node = record->node;
    // A voided payment gives back what it paid and pays nothing.
    PaymentChange paid;
    if (auto failure = paid.Work(company, kind, record, {}, false)) {
        response.status = *failure;
        return response;
    }
    BalanceChange balances(company);
    balances.Before(*record);
    for (const Record* moved : paid.Moved()) balances.Before(*moved);
    paid.Make(company, context.form, node);
    RemoveApplications(kind, node);
    ReleaseFromPayments(context, *record, balances);
    // A voided transaction keeps its lines with every amount set to zero.
    const std::function<void(pugi::xml_node)> zero = [&](pugi::xml_node parent) {
        for (pugi::xml_node child : parent.children()) {
            const std::string_view name = child.name();
            if (kind.LineByRet(name) != nullptr) {
                zero(child);
            } else if (name == "Amount" || name == "TotalAmount" || name == "DebitAmount" ||
                       name == "CreditAmount" || name == "PaymentAmount" || name == "SalesTaxTotal") {
                child.text().set("0.00");
            }
        }
    };
    zero(node);
    for (const std::string& element : {kind.total, kind.balance}) {
        if (!element.empty() && node.child(element.c_str())) SetChildText(node, element.c_str(), "0.00");
    }
    ComputeUnusedAmounts(kind, node);
    const std::string memo(ChildText(node, "Memo"));
    if (!memo.starts_with("VOID:")) SetChildText(node, "Memo", memo.empty() ? "VOID:" : "VOID: " + memo);
    Touch(company, node);
    WriteInHostForm(context.form, node);
    company.Reindex(*record);
    balances.Settle(company, context.form);
    response.body += "\n   ";
    AppendElement(response.body, "TxnVoidType", kind.name);
    response.body += "\n   ";
    AppendElement(response.body, "TxnID", id);
    response.body += "\n   ";
    AppendElement(response.body, "TimeVoided", ChildText(node, "TimeModified"));
    if (node.child("RefNumber")) {
        response.body += "\n   ";
        AppendElement(response.body, "RefNumber", ChildText(node, "RefNumber"));
    }
    return response;
}

Response QueryDeleted(Context& context, bool lists) {
    Response response;
    const char* typeElement = lists ? "ListDelType" : "TxnDelType";
    std::vector<std::string> types;
    for (pugi::xml_node type : context.request.children(typeElement)) types.emplace_back(type.text().get());
    pugi::xml_node range = context.request.child("DeletedDateRangeFilter");
    const std::string from = DateTimeKey(ChildText(range, "FromDeletedDate"), false);
    const std::string to = DateTimeKey(ChildText(range, "ToDeletedDate"), true);
    RecordView view;
    for (pugi::xml_node entry : context.company.Section("Deleted").children(lists ? "ListDeletedRet" : "TxnDeletedRet")) {
        const std::string_view type = ChildText(entry, typeElement);
        bool wanted = false;
        for (const std::string& asked : types) {
            for (const KindInfo* kind : KindsOfType(asked)) wanted = wanted || kind->name == type;
            wanted = wanted || platform::EqualsNoCase(asked, type);
        }
        if (!wanted) continue;
        const std::string deleted = DateTimeKey(ChildText(entry, "TimeDeleted"), false);
        if (!from.empty() && deleted < from) continue;
        if (!to.empty() && deleted > to) continue;
        AppendRecord(response.body, entry, view, 3);
    }
    if (response.body.empty()) response.status = status::NoMatch();
    return response;
}

Response ModifyClearedStatus(Context& context) {
    Response response;
    pugi::xml_node body = context.request.child("ClearedStatusMod");
    const std::string_view id = ChildText(body, "TxnID");
    const std::string_view lineId = ChildText(body, "TxnLineID");
    const std::string_view cleared = ChildText(body, "ClearedStatus");
    if (cleared != "Cleared" && cleared != "NotCleared" && cleared != "Pending") {
        response.status = status::InvalidValue("ClearedStatus", cleared);
        return response;
    }
    // The request names the transaction by its TxnID alone.
    Record* record = context.company.FindTxnById(id);
    if (record == nullptr) {
        response.status = status::ObjectNotFound(id);
        return response;
    }
    pugi::xml_node target = record->node;
    if (!lineId.empty()) {
        target = record->node.find_node([&](pugi::xml_node node) {
            return std::string_view(node.name()) == "TxnLineID" && lineId == node.text().get();
        }).parent();
        if (!target) {
            response.status = status::ObjectNotFound(lineId);
            return response;
        }
    }
    // QuickBooks keeps the cleared status outside the transaction's record.
    target.remove_attribute("clearedStatus");
    target.append_attribute("clearedStatus").set_value(std::string(cleared).c_str());
    context.company.MarkDirty();
    for (const auto& [name, value] : {std::pair<const char*, std::string_view>{"TxnID", id},
                                      {"TxnLineID", lineId}, {"ClearedStatus", cleared}}) {
        if (value.empty()) continue;
        response.body += "\n   ";
        AppendElement(response.body, name, value);
    }
    return response;
}

}  // namespace qbsandbox
