// What customers and vendors owe and are owed, following their
// transactions.
//
// QuickBooks keeps a customer's Balance as what its own open transactions
// come to (what is left of its invoices and statement charges, less what
// is left of its credit memos and of its payments not applied) and its
// TotalBalance as that with its jobs'; a vendor's Balance likewise from its
// bills and credits. The host moves them with each change of a transaction
// by what the transaction's share changes: a company file keeps the
// balances QuickBooks gave it, and the changes since follow on them.
#pragma once

#include <unordered_map>
#include <vector>

#include "sandbox/Company.h"
#include "sandbox/Money.h"

namespace qbsandbox {

class MessageDefinitions;

class BalanceChange {
public:
    explicit BalanceChange(const Company& company) : company_(company) {}

    // Notes a transaction's share as it stands, before a change makes it
    // another; a record's first note counts.
    void Before(const Record& record);
    // A transaction noted before that goes: it has no share after.
    void Gone(const Record& record);
    // A new transaction: its share counts after.
    void Added(const Record& record);
    // Moves the names' balances by what the shares of the records noted
    // changed; the names changed are written in the host's form.
    void Settle(Company& company, const MessageDefinitions* form);

private:
    // The name a transaction's share is of, and the share.
    struct Share {
        Record* name = nullptr;
        Money amount;
    };
    Share ShareOf(const Record& record) const;

    const Company& company_;
    std::unordered_map<const Record*, Share> before_;
    std::vector<const Record*> after_;  // noted or added, in order; gone ones left out
};

}  // namespace qbsandbox
