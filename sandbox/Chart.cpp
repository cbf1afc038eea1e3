// The place of a new account in the chart of accounts.
#include "sandbox/Chart.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// The account types in the order of QuickBooks' chart of accounts.
constexpr std::string_view kChartTypes[] = {
    "Bank", "AccountsReceivable", "OtherCurrentAsset", "FixedAsset", "OtherAsset", "AccountsPayable",
    "CreditCard", "OtherCurrentLiability", "LongTermLiability", "Equity", "Income", "CostOfGoodsSold",
    "Expense", "OtherIncome", "OtherExpense", "NonPosting",
};

std::size_t TypeRank(const Record& account) {
    const std::string_view type = ChildText(account.node, "AccountType");
    return static_cast<std::size_t>(std::find(std::begin(kChartTypes), std::end(kChartTypes), type) -
                                    std::begin(kChartTypes));
}

// The folded full name of the account's parent; empty at the top.
std::string_view ParentKey(const Record& account) {
    const std::size_t cut = account.name_key.rfind(':');
    return cut == std::string::npos ? std::string_view() : std::string_view(account.name_key).substr(0, cut);
}

// The default order among siblings: by number where the company numbers
// its accounts (none first), then by name.
std::string SiblingKey(const Record& account, bool numbered) {
    std::string key = numbered ? std::string(ChildText(account.node, "AccountNumber")) : std::string();
    key += '\x01';
    key += std::string_view(account.name_key).substr(ParentKey(account).empty() ? 0 : ParentKey(account).size() + 1);
    return key;
}

bool IsBelow(const Record& account, std::string_view ancestorKey) {
    return account.name_key.size() > ancestorKey.size() && account.name_key.starts_with(ancestorKey) &&
           account.name_key[ancestorKey.size()] == ':';
}

}  // namespace

bool IsChartKind(const KindInfo& kind) {
    static const KindInfo* const account = KindByName("Account");
    return &kind == account;
}

std::size_t DefaultChartPlace(const std::vector<Record*>& chart, const Record& account, bool numbered) {
    const std::string_view parent = ParentKey(account);
    const std::size_t type = TypeRank(account);
    const std::string key = SiblingKey(account, numbered);
    const auto isSibling = [&](const Record& other) {
        return ParentKey(other) == parent && (!parent.empty() || TypeRank(other) == type);
    };
    std::size_t lastSibling = chart.size();
    for (std::size_t at = 0; at < chart.size(); ++at) {
        if (!isSibling(*chart[at])) continue;
        if (SiblingKey(*chart[at], numbered) > key) return at;
        lastSibling = at;
    }
    if (lastSibling != chart.size()) {
        // After the last sibling and its subaccounts.
        std::size_t at = lastSibling + 1;
        while (at < chart.size() && IsBelow(*chart[at], chart[lastSibling]->name_key)) ++at;
        return at;
    }
    if (!parent.empty()) {
        for (std::size_t at = 0; at < chart.size(); ++at) {
            if (chart[at]->name_key == parent) return at + 1;
        }
        return chart.size();
    }
    for (std::size_t at = 0; at < chart.size(); ++at) {
        if (ParentKey(*chart[at]).empty() && TypeRank(*chart[at]) > type) return at;
    }
    return chart.size();
}

}  // namespace qbsandbox
