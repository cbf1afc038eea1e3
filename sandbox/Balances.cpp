// The names' balances following their transactions (Balances.h): which
// transactions count for whom, and moving the balances.
#include "sandbox/Balances.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sandbox/Records.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// A kind of transaction that counts in its name's balance: the reference
// to the name, the element of what is open of it, and whether it is owed
// by the name (1) or to it (-1).
struct Owing {
    std::string_view kind, name, open;
    int sign;
};

constexpr Owing kOwing[] = {
    {"Invoice", "CustomerRef", "BalanceRemaining", 1},
    {"Charge", "CustomerRef", "BalanceRemaining", 1},
    {"CreditMemo", "CustomerRef", "CreditRemaining", -1},
    {"ReceivePayment", "CustomerRef", "UnusedPayment", -1},
    {"Bill", "VendorRef", "OpenAmount", 1},
    {"VendorCredit", "VendorRef", "OpenAmount", -1},
};

const Owing* OwingOf(const KindInfo& kind) {
    for (const Owing& owing : kOwing) {
        if (owing.kind == kind.name) return &owing;
    }
    return nullptr;
}

void MoveAmount(pugi::xml_node record, const char* element, Money by) {
    SetChildText(record, element, (AmountIn(record, element) + by).Text());
}

}  // namespace

BalanceChange::Share BalanceChange::ShareOf(const Record& record) const {
    const Owing* owing = OwingOf(*record.kind);
    if (owing == nullptr) return {};
    Record* name = company_.FindReferenced(record.node.child(std::string(owing->name).c_str()), "Entity");
    return {name, owing->sign * AmountIn(record.node, std::string(owing->open).c_str())};
}

void BalanceChange::Before(const Record& record) {
    if (OwingOf(*record.kind) == nullptr || before_.contains(&record)) return;
    before_.emplace(&record, ShareOf(record));
    after_.push_back(&record);
}

void BalanceChange::Gone(const Record& record) {
    after_.erase(std::remove(after_.begin(), after_.end(), &record), after_.end());
}

void BalanceChange::Added(const Record& record) {
    if (OwingOf(*record.kind) != nullptr) after_.push_back(&record);
}

void BalanceChange::Settle(Company& company, const MessageDefinitions* form) {
    std::unordered_map<Record*, Money> moves;
    std::vector<Record*> order;  // the names in the order they first move
    const auto move = [&](const Share& share, int sign) {
        if (share.name == nullptr) return;
        auto [at, fresh] = moves.try_emplace(share.name);
        if (fresh) order.push_back(share.name);
        at->second += sign * share.amount;
    };
    for (const auto& [record, share] : before_) move(share, -1);
    for (const Record* record : after_) move(ShareOf(*record), 1);
    for (Record* name : order) {
        const Money by = moves[name];
        if (by.IsZero()) continue;
        MoveAmount(name->node, "Balance", by);
        // A customer's total is its own with its jobs': it moves up the
        // hierarchy.
        const bool customer = name->kind->role == KindRole::JobTotals;
        for (Record* holder = name; customer && holder != nullptr;
             holder = company.FindReferenced(holder->node.child("ParentRef"), "Entity")) {
            MoveAmount(holder->node, "TotalBalance", by);
            WriteInHostForm(form, holder->node);
        }
        WriteInHostForm(form, name->node);
    }
    before_.clear();
    after_.clear();
}

}  // namespace qbsandbox
