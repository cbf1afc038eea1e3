// The filters of list and transaction queries, read once from a request
// and applied to records as QuickBooks applies them.
//
// Lists: ListID / FullName lists (which set the other filters aside),
// MaxReturned, ActiveStatus (ActiveOnly unless asked otherwise), modified
// dates, NameFilter, NameRangeFilter, AccountType, TotalBalanceFilter
// (customers' total balance, vendors' balance), DoneStatus (to-dos: the
// open ones unless asked otherwise). Transactions: TxnID and
// RefNumber lists, MaxReturned, TxnDateRangeFilter (dates or a macro),
// ModifiedDateRangeFilter, EntityFilter and AccountFilter (names or ids,
// with children), RefNumberFilter, RefNumberRangeFilter, PaidStatus. Both:
// IncludeLineItems, IncludeLinkedTxns, IncludeRetElement, OwnerID.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "sandbox/Company.h"
#include "sandbox/Money.h"
#include "sandbox/Dates.h"
#include "sandbox/KindTable.h"
#include "sandbox/Status.h"

namespace qbsandbox {

// A set of list entries named by an entity or account filter.
struct RefSet {
    bool present = false;
    std::unordered_set<std::string> ids;          // ListIDs
    std::unordered_set<std::string> names;        // folded full names (not resolved)
    std::vector<std::string> name_prefixes;       // folded "Name:" of WithChildren
    // The one reference a filter of its own kind looks at (the time
    // entries' TimeTrackingEntityFilter: "EntityRef"); empty: the kind's.
    std::string_view only_ref;
};

struct QuerySpec {
    // Direct lookups.
    std::vector<std::string> ids;          // ListID / TxnID
    std::vector<std::string> full_names;   // lists
    std::vector<std::string> ref_numbers;  // transactions
    bool ref_numbers_case_sensitive = false;

    long max_returned = -1;                // -1: no limit
    std::string active_status = "ActiveOnly";
    std::string modified_from, modified_to;  // DateTimeKey forms, empty: open
    std::optional<DateRange> txn_dates;
    std::string name_match_criterion, name_match;  // folded name
    std::optional<std::pair<std::string, std::string>> name_range;  // folded
    std::string ref_match_criterion, ref_match;
    std::optional<std::pair<std::string, std::string>> ref_range;
    RefSet entities, accounts;
    std::string paid_status = "All";
    std::vector<std::string> account_types;
    // TotalBalanceFilter: the operator ("LessThan" ... "GreaterThanEqual")
    // and the amount; empty operator: no filter.
    std::string balance_operator;
    Money balance_amount;
    // DoneStatus of a kind with a done flag: "NotDoneOnly", "DoneOnly" or "All".
    std::string done_status = "NotDoneOnly";

    bool include_lines = false;
    bool include_linked = false;
    std::vector<std::string> include_elements;
    std::vector<std::string> owner_ids;

    bool HasDirectLookup() const noexcept {
        return !ids.empty() || !full_names.empty() || !ref_numbers.empty();
    }
};

// Reads the filters; a malformed date gives its error status.
std::optional<Status> ReadQuerySpec(pugi::xml_node request, const Company& company,
                                    bool forLists, QuerySpec& query);

// Whether a record passes the filters other than the direct lookups.
bool MatchesFilters(const Record& record, const QuerySpec& query, const Company& company);

// Whether a list record is active (IsActive missing counts as active).
bool IsActiveRecord(pugi::xml_node node);

// Calls `visit` for every reference element of `record` that the kind's row
// lists in `refs` ("*" entries are looked for in lines and group lines).
template <typename Visit>
void ForEachListedRef(const Record& record, const std::vector<std::string>& refs, Visit visit) {
    for (const std::string& ref_path : refs) {
        if (ref_path.starts_with('*')) {
            const char* name = ref_path.c_str() + 1;
            for (pugi::xml_node child : record.node.children()) {
                if (record.kind->LineByRet(child.name()) == nullptr) continue;
                if (pugi::xml_node ref = child.child(name)) visit(ref);
                for (pugi::xml_node inner : child.children()) {
                    if (record.kind->LineByRet(inner.name()) == nullptr) continue;
                    if (pugi::xml_node ref = inner.child(name)) visit(ref);
                }
            }
        } else if (pugi::xml_node ref = record.node.child(ref_path.c_str())) {
            visit(ref);
        }
    }
}

}  // namespace qbsandbox
