// The chart of accounts' order.
//
// QuickBooks answers the accounts in the order of the chart, which its user
// may arrange by hand: the company keeps that order (its file's order of
// accounts, Company::Chart). A new account goes where QuickBooks' default
// order puts it: among its siblings (the accounts of its parent, or the
// top-level accounts of its type), before the first whose number (where
// the company uses account numbers; an account without one first) and name
// come after its own, else after the last of them and its subaccounts; the
// first of its type after the accounts of the types before it in the
// chart's order of types (bank, accounts receivable, other current asset
// ... non-posting), the first subaccount right after its parent.
#pragma once

#include <cstddef>
#include <vector>

#include "sandbox/KindTable.h"
#include "sandbox/RecordStore.h"

namespace qbsandbox {

// Whether records of `kind` make the chart (the accounts).
bool IsChartKind(const KindInfo& kind);

// Where `account` goes in `chart` (the accounts in chart order, without
// it): the index of the account it goes before, or the chart's size.
// `numbered`: the company uses account numbers.
std::size_t DefaultChartPlace(const std::vector<Record*>& chart, const Record& account, bool numbered);

}  // namespace qbsandbox
