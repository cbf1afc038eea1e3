// Reading query filters and matching records against them.
#include "sandbox/QueryFilters.h"

#include <cmath>
#include <cstdlib>

#include "platform/text/CaseFold.h"
#include "sandbox/Records.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

bool Flag(std::string_view text) {
    return platform::EqualsNoCase(text, "true") || text == "1";
}

// Reads an EntityFilter or AccountFilter, resolving names to ListIDs in the
// list of the name space, where its ListIDs are looked up too (a name
// QuickBooks does not know matches nothing but itself).
void ReadRefSet(pugi::xml_node filter, const Company& company, std::string_view nameSpace, RefSet& set) {
    if (!filter) return;
    set.present = true;
    for (pugi::xml_node child : filter.children()) {
        const std::string_view name = child.name();
        const std::string_view value = child.text().get();
        const bool withChildren = name.ends_with("WithChildren");
        if (name.starts_with("ListID")) {
            set.ids.emplace(value);
            if (withChildren) {
                if (const Record* record = company.FindInList(ListOfNameSpace(nameSpace), value)) {
                    set.name_prefixes.push_back(record->name_key + ":");
                }
            }
        } else if (name.starts_with("FullName")) {
            const std::string folded = platform::FoldCase(value);
            if (const Record* record = company.FindByName(nameSpace, value)) {
                set.ids.insert(record->id);
            } else {
                set.names.insert(folded);
            }
            if (withChildren) set.name_prefixes.push_back(folded + ":");
        }
    }
}

bool RefInSet(pugi::xml_node ref, const RefSet& set) {
    const std::string_view id = ref.child("ListID").text().get();
    if (!id.empty() && set.ids.contains(std::string(id))) return true;
    const std::string name = platform::FoldCase(ref.child("FullName").text().get());
    if (!name.empty() && set.names.contains(name)) return true;
    for (const std::string& prefix : set.name_prefixes) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

// The balance a TotalBalanceFilter compares, by list kind.
constexpr struct {
    std::string_view kind;
    const char* element;
} kBalanceElements[] = {
    {"Customer", "TotalBalance"},
    {"Vendor", "Balance"},
};

// Whether a record's balance passes the filter; a kind without a balance
// has none to compare and passes. Amounts compare in cents.
bool BalanceMatches(const Record& record, const QuerySpec& query) {
    const char* element = nullptr;
    for (const auto& row : kBalanceElements) {
        if (row.kind == record.kind->name) element = row.element;
    }
    if (element == nullptr) return true;
    const Money balance = AmountIn(record.node, element);
    const Money amount = query.balance_amount;
    const std::string& op = query.balance_operator;
    if (op == "LessThan") return balance < amount;
    if (op == "LessThanEqual") return balance <= amount;
    if (op == "Equal") return balance == amount;
    if (op == "GreaterThan") return balance > amount;
    if (op == "GreaterThanEqual") return balance >= amount;
    return true;
}

// The flag a DoneStatus filter reads, by list kind.
constexpr struct {
    std::string_view kind;
    const char* element;
} kDoneElements[] = {
    {"ToDo", "IsDone"},
};

// Whether a record passes the done-status filter; a kind without a done
// flag passes.
bool DoneMatches(const Record& record, const QuerySpec& query) {
    for (const auto& row : kDoneElements) {
        if (row.kind != record.kind->name || query.done_status == "All") continue;
        const bool done = Flag(ChildText(record.node, row.element));
        return query.done_status == "DoneOnly" ? done : !done;
    }
    return true;
}

bool TextMatches(std::string_view criterion, std::string_view text, std::string_view wanted) {
    if (criterion == "StartsWith") return text.starts_with(wanted);
    if (criterion == "EndsWith") return text.ends_with(wanted);
    return text.find(wanted) != std::string_view::npos;  // Contains
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Reference numbers compare as numbers when both are numbers.
int CompareRef(std::string_view a, std::string_view b) {
    if (AllDigits(a) && AllDigits(b)) {
        const double x = std::strtod(std::string(a).c_str(), nullptr);
        const double y = std::strtod(std::string(b).c_str(), nullptr);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.compare(b);
}

std::optional<Status> ReadModifiedRange(pugi::xml_node holder, QuerySpec& query) {
    for (const char* field : {"FromModifiedDate", "ToModifiedDate"}) {
        pugi::xml_node node = holder.child(field);
        if (!node) continue;
        const bool to = field[0] == 'T';
        const std::string key = DateTimeKey(node.text().get(), to);
        if (key.empty()) return status::InvalidDate(node.text().get(), field);
        (to ? query.modified_to : query.modified_from) = key;
    }
    return std::nullopt;
}

}  // namespace

bool IsActiveRecord(pugi::xml_node node) {
    pugi::xml_node active = node.child("IsActive");
    if (!active) return true;
    const std::string_view text = active.text().get();
    return !(platform::EqualsNoCase(text, "false") || text == "0");
}

std::optional<Status> ReadQuerySpec(pugi::xml_node request, const Company& company,
                                    bool forLists, QuerySpec& query) {
    for (pugi::xml_node child : request.children()) {
        const std::string_view name = child.name();
        const std::string_view text = child.text().get();
        if (name == "ListID" || name == "TxnID") {
            query.ids.emplace_back(text);
        } else if (name == "FullName") {
            query.full_names.emplace_back(text);
        } else if (name == "RefNumber" || name == "RefNumberCaseSensitive") {
            query.ref_numbers.emplace_back(text);
            if (name == "RefNumberCaseSensitive") query.ref_numbers_case_sensitive = true;
        } else if (name == "MaxReturned") {
            query.max_returned = std::strtol(std::string(text).c_str(), nullptr, 10);
            if (query.max_returned < 0) query.max_returned = -1;
        } else if (name == "ActiveStatus") {
            query.active_status = text;
        } else if (name == "FromModifiedDate" || name == "ToModifiedDate") {
            if (auto failure = ReadModifiedRange(request, query)) return failure;
        } else if (name == "ModifiedDateRangeFilter") {
            if (auto failure = ReadModifiedRange(child, query)) return failure;
        } else if (name == "TxnDateRangeFilter") {
            DateRange range;
            if (pugi::xml_node macro = child.child("DateMacro")) {
                auto computed = DateMacroRange(macro.text().get(), company.FirstFiscalMonth());
                if (!computed) return status::InvalidValue("DateMacro", macro.text().get());
                range = *computed;
            }
            for (const char* field : {"FromTxnDate", "ToTxnDate"}) {
                pugi::xml_node node = child.child(field);
                if (!node) continue;
                if (!ParseDate(node.text().get())) return status::InvalidDate(node.text().get(), field);
                (field[0] == 'F' ? range.from : range.to) = std::string(node.text().get()).substr(0, 10);
            }
            query.txn_dates = range;
        } else if (name == "NameFilter") {
            query.name_match_criterion = ChildText(child, "MatchCriterion");
            query.name_match = platform::FoldCase(ChildText(child, "Name"));
        } else if (name == "NameRangeFilter") {
            query.name_range = {platform::FoldCase(ChildText(child, "FromName")),
                               platform::FoldCase(ChildText(child, "ToName"))};
        } else if (name == "RefNumberFilter") {
            query.ref_match_criterion = ChildText(child, "MatchCriterion");
            query.ref_match = platform::FoldCase(ChildText(child, "RefNumber"));
        } else if (name == "RefNumberRangeFilter") {
            query.ref_range = {platform::FoldCase(ChildText(child, "FromRefNumber")),
                              platform::FoldCase(ChildText(child, "ToRefNumber"))};
        } else if (name == "EntityFilter") {
            ReadRefSet(child, company, "Entity", query.entities);
        } else if (name == "TimeTrackingEntityFilter") {
            // Who did the work, never the customer the time is for.
            ReadRefSet(child, company, "Entity", query.entities);
            query.entities.only_ref = "EntityRef";
        } else if (name == "AccountFilter") {
            ReadRefSet(child, company, "Account", query.accounts);
        } else if (name == "DoneStatus") {
            query.done_status = text;
        } else if (name == "PaidStatus") {
            query.paid_status = text;
        } else if (name == "AccountType") {
            query.account_types.emplace_back(text);
        } else if (name == "TotalBalanceFilter") {
            query.balance_operator = ChildText(child, "Operator");
            query.balance_amount = AmountIn(child, "Amount");
        } else if (name == "IncludeLineItems") {
            query.include_lines = Flag(text);
        } else if (name == "IncludeLinkedTxns") {
            query.include_linked = Flag(text);
        } else if (name == "IncludeRetElement") {
            query.include_elements.emplace_back(text);
        } else if (name == "OwnerID") {
            query.owner_ids.emplace_back(text);
        }
    }
    if (!forLists) query.active_status = "All";
    return std::nullopt;
}

bool MatchesFilters(const Record& record, const QuerySpec& query, const Company& /*company*/) {
    pugi::xml_node node = record.node;
    if (record.kind->IsList()) {
        if (query.active_status == "ActiveOnly" && !IsActiveRecord(node)) return false;
        if (query.active_status == "InactiveOnly" && IsActiveRecord(node)) return false;
        if (!query.name_match_criterion.empty() &&
            !TextMatches(query.name_match_criterion, record.name_key, query.name_match)) {
            return false;
        }
        if (query.name_range) {
            const auto& [from, to] = *query.name_range;
            if (!from.empty() && record.name_key < from) return false;
            if (!to.empty() && record.name_key > to) return false;
        }
        if (!query.balance_operator.empty() && !BalanceMatches(record, query)) return false;
        if (!DoneMatches(record, query)) return false;
        if (!query.account_types.empty()) {
            const std::string_view type = ChildText(node, "AccountType");
            bool any = false;
            for (const std::string& wanted : query.account_types) any = any || wanted == type;
            if (!any) return false;
        }
    } else {
        if (query.txn_dates) {
            const std::string_view date = ChildText(node, "TxnDate");
            if (!query.txn_dates->from.empty() && date < query.txn_dates->from) return false;
            if (!query.txn_dates->to.empty() && date.substr(0, 10) > query.txn_dates->to) return false;
        }
        if (!query.ref_match_criterion.empty() &&
            !TextMatches(query.ref_match_criterion, record.ref_key, query.ref_match)) {
            return false;
        }
        if (query.ref_range) {
            const auto& [from, to] = *query.ref_range;
            if (!from.empty() && CompareRef(record.ref_key, from) < 0) return false;
            if (!to.empty() && CompareRef(record.ref_key, to) > 0) return false;
        }
        if (record.kind->paid && query.paid_status != "All") {
            const bool paid = Flag(ChildText(node, "IsPaid"));
            if (query.paid_status == "PaidOnly" && !paid) return false;
            if (query.paid_status == "NotPaidOnly" && paid) return false;
        }
        for (const auto* set : {&query.entities, &query.accounts}) {
            if (!set->present) continue;
            bool any = false;
            if (!set->only_ref.empty()) {
                if (!RefInSet(node.child(std::string(set->only_ref).c_str()), *set)) return false;
                continue;
            }
            ForEachListedRef(record, set == &query.entities ? record.kind->entity_refs : record.kind->account_refs,
                             [&](pugi::xml_node ref) { any = any || RefInSet(ref, *set); });
            if (!any) return false;
        }
    }
    if (!query.modified_from.empty() || !query.modified_to.empty()) {
        const std::string modified = DateTimeKey(ChildText(node, "TimeModified"), false);
        if (!query.modified_from.empty() && modified < query.modified_from) return false;
        if (!query.modified_to.empty() && modified > query.modified_to) return false;
    }
    return true;
}

}  // namespace qbsandbox
