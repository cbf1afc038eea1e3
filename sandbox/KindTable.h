// The catalogue of list and transaction kinds that drives the dispatcher.
//
// Every kind is one row of KindTable.def; lines and references are rows of
// LineTable.def and RefTable.def. The request handlers never compare a
// kind's name: they look the request's kind up here and act on what its
// row says (id element, naming, name space and list, references for the
// filters, line elements, paid flag, computed totals, minimum qbXML
// version, line rule, role). The handlers of the requests that are about
// particular kinds look those kinds up by name (KindByName), because the
// request or the record names them: the bills to pay (bills and vendor
// credits), the payments to deposit (received payments and sales
// receipts), the deposits already made, the invoices of the finance
// charges, the bill payments of a vendor, the accounts of the special
// accounts.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qbsandbox {

enum class Family { List, Txn };
enum class Naming { Hierarchical, Flat, Initial, None };
// How a transaction line of an item of a kind comes to its amount (Lines.h):
// what it says or its quantity times its rate, the sum since the last
// subtotal, a discount or charge off the lines above, the tax of a sales tax
// item or group on the line above.
enum class LineRule { Plain, Subtotal, Discount, Charge, SalesTax, SalesTaxGroup };

// What the host works out for the records of a kind beyond what its row
// says (the SANDBOX_ROLE rows).
enum class KindRole {
    None,
    ChartOfAccounts,  // answered in the chart's order; holds the special accounts
    JobTotals,        // its TotalBalance holds its jobs' balances too
    StockItem,        // has a quantity on hand
    AssemblyItem,     // has a quantity on hand, and builds make more of it
    PaymentItem,      // a line of it takes payments to deposit
    DaysTerms,        // due a number of days after the date
    DayOfMonthTerms,  // due on a day of the month
    Order,            // linked by quantity, not by amount
    Deposit,          // its lines deposit payments
    StockAdjustment,  // moves its lines' items' quantities on hand
    AssemblyBuild,    // builds an assembly from its components
};

struct LineInfo {
    std::string_view ret, add, mod;  // element names in records, adds, modifies
    std::string_view group;          // lines rewritten together by a modify
    std::string_view child;          // Ret name of the lines inside a group line
    bool has_id;                     // carries a TxnLineID
};

struct KindInfo {
    std::string name;          // "Customer"
    Family family;
    Naming naming;
    std::string name_space;    // "Entity"; a kind of its own has its own name
    // The list its ids are unique in, 0 to ListCount() - 1: the list kinds
    // of one name space share one, each transaction kind has its own.
    std::size_t list = 0;
    // Its place in the answers of its list: the list kinds of a name space
    // answered kind by kind count from 1 in the order of their rows; 0 for
    // every other kind (its list's kinds come together, by name).
    int list_rank = 0;
    std::string min_version;   // "1.0"
    double min_version_number;
    bool paid = false;         // IsPaid and PaidStatus apply
    bool ref_number = false;
    std::vector<std::string> entity_refs;   // "*" prefix: in lines
    std::vector<std::string> account_refs;
    std::vector<const LineInfo*> lines;     // top-level line aggregates
    std::vector<const LineInfo*> lines_always_answered;  // shown without IncludeLineItems
    std::string total, balance;
    LineRule line_rule = LineRule::Plain;  // of a line of an item of this kind
    KindRole role = KindRole::None;
    // Derived element names.
    std::string ret, query_rq, add_rq, add_body, mod_rq, mod_body, id_element;

    bool IsList() const noexcept { return family == Family::List; }
    // The record element that holds the name: "Name", "Initial" or none.
    std::string_view NameElement() const noexcept;
    const LineInfo* LineByRet(std::string_view name) const noexcept;
    // Whether `name` is a line a query shows only when it asks for line items.
    bool IsLineAskedFor(std::string_view name) const noexcept;
    const LineInfo* LineByAdd(std::string_view name) const noexcept;
    // Lines whose modify element is `name` (JournalLineMod covers two).
    std::vector<const LineInfo*> LinesByMod(std::string_view name) const;
};

std::span<const KindInfo> AllKinds();
const KindInfo* KindByName(std::string_view name);       // "Customer"; case-insensitive
const KindInfo* KindByRet(std::string_view ret);         // "CustomerRet"
std::vector<const KindInfo*> KindsInNameSpace(std::string_view name_space);
const LineInfo* LineInfoByRet(std::string_view ret);
// How many lists the kinds' ids are unique in (KindInfo::list).
std::size_t ListCount();
// The list of a name space of list kinds ("Entity", "Item"); ListCount()
// when no list kind has that name space.
std::size_t ListOfNameSpace(std::string_view name_space);

// What a reference element may name: the kinds, and the lists they are in
// (in the order a ListID is looked up in them).
struct RefTarget {
    std::vector<const KindInfo*> kinds;
    std::vector<std::size_t> lists;
    bool Names(const KindInfo* kind) const noexcept;
};

// The records a reference element may point to; null when the sandbox
// does not check that reference. `owner` is the kind of the record holding
// it (ParentRef names one of its own kind); without one, ParentRef is not
// checked.
const RefTarget* RefTargets(std::string_view element, const KindInfo& owner);
const RefTarget* RefTargets(std::string_view element);

// The numeric part of a qbXML version text: "13.0" 13, "CA3.0" 3, "" 0.
double VersionNumber(std::string_view text);

}  // namespace qbsandbox
