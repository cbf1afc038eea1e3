// The company generator: writes the file text directly, in order.
#include "sandbox/Generator.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// A small deterministic generator (splitmix64), the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int bound) { return bound <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

constexpr std::string_view kFirst[] = {"Ann", "Bert", "Cora", "Dev", "Elin", "Fritz", "Gus", "Hana",
                                       "Ines", "Jon", "Kai", "Lena", "Mads", "Nia", "Otto", "Pia"};
constexpr std::string_view kLast[] = {"Lindqvist", "Moreau", "Okafor", "Novak", "Brandt", "Silva",
                                      "Tanaka", "Walsh", "Haddad", "Kowalski", "Reyes", "Ødegaard"};
constexpr const char* kStamp = "2023-01-01T09:00:00-05:00";

// The preferences every company answers with (those QuickBooks always
// writes), as a new company has them.
struct Preferences {
    std::string_view name;
    std::pair<std::string_view, std::string_view> values[5];
};
constexpr Preferences kPreferences[] = {
    {"AccountingPreferences",
     {{"IsUsingAccountNumbers", "false"}, {"IsRequiringAccounts", "true"}, {"IsUsingClassTracking", "false"},
      {"IsUsingAuditTrail", "true"}, {"IsAssigningJournalEntryNumbers", "true"}}},
    {"FinanceChargePreferences",
     {{"GracePeriod", "10"}, {"IsAssessingForOverdueCharges", "false"}, {"CalculateChargesFrom", "DueDate"},
      {"IsMarkedToBePrinted", "false"}}},
    {"JobsAndEstimatesPreferences",
     {{"IsUsingEstimates", "true"}, {"IsUsingProgressInvoicing", "false"}, {"IsPrintingItemsWithZeroAmounts", "false"}}},
    {"PurchasesAndVendorsPreferences",
     {{"IsUsingInventory", "false"}, {"DaysBillsAreDue", "10"}, {"IsAutomaticallyUsingDiscounts", "false"}}},
    {"ReportsPreferences", {{"AgingReportBasis", "AgeFromDueDate"}, {"SummaryReportBasis", "Accrual"}}},
    {"SalesAndCustomersPreferences",
     {{"IsTrackingReimbursedExpensesAsIncome", "false"}, {"IsAutoApplyingPayments", "true"}}},
    {"CurrentAppAccessRights", {{"IsAutomaticLoginAllowed", "false"}, {"IsPersonalDataAccessAllowed", "true"}}},
};

struct Ref {
    std::string id, name;
};

void Leaf(std::string& out, int depth, std::string_view name, std::string_view value) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth), ' ');
    AppendElement(out, name, value);
}

void RefElement(std::string& out, int depth, std::string_view name, const Ref& ref) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth), ' ');
    out += '<';
    out += name;
    out += '>';
    AppendElement(out, "ListID", ref.id);
    AppendElement(out, "FullName", ref.name);
    out += "</";
    out += name;
    out += '>';
}

std::string Id(std::uint64_t counter) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%08llX-1672531200", static_cast<unsigned long long>(counter));
    return buffer;
}

std::string TxnId(std::uint64_t counter) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llX-1672531200", static_cast<unsigned long long>(counter));
    return buffer;
}

std::string Money(long long cents) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", cents / 100, cents % 100);
    return buffer;
}

std::string DateOf(int dayIndex) {
    // Days from 2023-01-01 through the next two years.
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2023;
    int day = dayIndex % 730;
    for (;;) {
        const int length = (year % 4 == 0) ? 366 : 365;
        if (day < length) break;
        day -= length;
        ++year;
    }
    int month = 0;
    for (;; ++month) {
        const int length = kMonthDays[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
        if (day < length) break;
        day -= length;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month + 1, day + 1);
    return buffer;
}

}  // namespace

std::string GenerateCompany(const GeneratorOptions& options) {
    Random random(options.seed);
    std::string out;
    out.reserve(static_cast<std::size_t>(options.invoices) * (900 + 420 * static_cast<std::size_t>(options.lines)));
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBSandboxCompany>";
    out += "\n  <HostRet>";
    Leaf(out, 4, "ProductName", "QuickBooks Pro 2014");
    Leaf(out, 4, "MajorVersion", "24");
    Leaf(out, 4, "MinorVersion", "0");
    Leaf(out, 4, "Country", "US");
    for (const char* version : {"1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0"}) {
        Leaf(out, 4, "SupportedQBXMLVersion", version);
    }
    Leaf(out, 4, "IsAutomaticLogin", "false");
    Leaf(out, 4, "QBFileMode", "SingleUser");
    out += "\n  </HostRet>\n  <CompanyRet>";
    Leaf(out, 4, "IsSampleCompany", "false");
    Leaf(out, 4, "CompanyName", "Generated Company " + std::to_string(options.seed));
    Leaf(out, 4, "FirstMonthFiscalYear", "January");
    out += "\n  </CompanyRet>\n  <PreferencesRet>";
    for (const Preferences& group : kPreferences) {
        out += "\n    <";
        out += group.name;
        out += '>';
        for (const auto& [name, value] : group.values) {
            if (!name.empty()) Leaf(out, 6, name, value);
        }
        out += "\n    </";
        out += group.name;
        out += '>';
    }
    out += "\n  </PreferencesRet>\n  <Lists>";

    std::uint64_t listCounter = 0x80000001;
    const auto account = [&](std::string_view name, std::string_view type) {
        const Ref ref{Id(listCounter++), std::string(name)};
        out += "\n    <AccountRet>";
        Leaf(out, 6, "ListID", ref.id);
        Leaf(out, 6, "TimeCreated", kStamp);
        Leaf(out, 6, "TimeModified", kStamp);
        Leaf(out, 6, "EditSequence", "1672531200");
        Leaf(out, 6, "Name", name);
        Leaf(out, 6, "FullName", name);
        Leaf(out, 6, "IsActive", "true");
        Leaf(out, 6, "Sublevel", "0");
        Leaf(out, 6, "AccountType", type);
        out += "\n    </AccountRet>";
        return ref;
    };
    const Ref receivables = account("Accounts Receivable", "AccountsReceivable");
    const Ref income = account("Services Income", "Income");

    std::vector<Ref> items;
    std::vector<long long> prices;
    for (int i = 0; i < options.items; ++i) {
        const Ref ref{Id(listCounter++), "Service " + std::to_string(i + 1)};
        const long long price = 1000 + random.Below(20000);
        out += "\n    <ItemServiceRet>";
        Leaf(out, 6, "ListID", ref.id);
        Leaf(out, 6, "TimeCreated", kStamp);
        Leaf(out, 6, "TimeModified", kStamp);
        Leaf(out, 6, "EditSequence", "1672531200");
        Leaf(out, 6, "Name", ref.name);
        Leaf(out, 6, "FullName", ref.name);
        Leaf(out, 6, "IsActive", "true");
        Leaf(out, 6, "Sublevel", "0");
        out += "\n      <SalesOrPurchase>";
        Leaf(out, 8, "Desc", "Work of kind " + std::to_string(i + 1));
        Leaf(out, 8, "Price", Money(price));
        RefElement(out, 8, "AccountRef", income);
        out += "\n      </SalesOrPurchase>\n    </ItemServiceRet>";
        items.push_back(ref);
        prices.push_back(price);
    }

    std::vector<Ref> customers;
    for (int i = 0; i < options.customers; ++i) {
        const std::string name = std::string(kFirst[random.Below(16)]) + " " + std::string(kLast[random.Below(12)]) +
                                 " " + std::to_string(i + 1);
        const Ref ref{Id(listCounter++), name};
        out += "\n    <CustomerRet>";
        Leaf(out, 6, "ListID", ref.id);
        Leaf(out, 6, "TimeCreated", kStamp);
        Leaf(out, 6, "TimeModified", kStamp);
        Leaf(out, 6, "EditSequence", "1672531200");
        Leaf(out, 6, "Name", name);
        Leaf(out, 6, "FullName", name);
        Leaf(out, 6, "IsActive", "true");
        Leaf(out, 6, "Sublevel", "0");
        Leaf(out, 6, "CompanyName", name + " Ltd");
        out += "\n    </CustomerRet>";
        customers.push_back(ref);
        if (i % 10 == 9) {
            const Ref job{Id(listCounter++), name + ":Project " + std::to_string(i + 1)};
            out += "\n    <CustomerRet>";
            Leaf(out, 6, "ListID", job.id);
            Leaf(out, 6, "TimeCreated", kStamp);
            Leaf(out, 6, "TimeModified", kStamp);
            Leaf(out, 6, "EditSequence", "1672531200");
            Leaf(out, 6, "Name", "Project " + std::to_string(i + 1));
            Leaf(out, 6, "FullName", job.name);
            Leaf(out, 6, "IsActive", "true");
            RefElement(out, 6, "ParentRef", ref);
            Leaf(out, 6, "Sublevel", "1");
            out += "\n    </CustomerRet>";
            customers.push_back(job);
        }
    }
    out += "\n  </Lists>\n  <Transactions>";

    std::uint64_t txnCounter = 0x100;
    for (int i = 0; i < options.invoices; ++i) {
        const Ref& customer = customers[static_cast<std::size_t>(random.Below(static_cast<int>(customers.size())))];
        const std::string date = DateOf(static_cast<int>(static_cast<long long>(i) * 730 / (options.invoices > 0 ? options.invoices : 1)));
        const std::string txnId = TxnId(txnCounter++);
        std::string lines;
        long long total = 0;
        for (int l = 0; l < options.lines; ++l) {
            const int item = random.Below(static_cast<int>(items.size()));
            const int quantity = 1 + random.Below(9);
            const long long amount = prices[static_cast<std::size_t>(item)] * quantity;
            total += amount;
            lines += "\n      <InvoiceLineRet>";
            Leaf(lines, 8, "TxnLineID", TxnId(txnCounter++));
            RefElement(lines, 8, "ItemRef", items[static_cast<std::size_t>(item)]);
            Leaf(lines, 8, "Desc", "Work of kind " + std::to_string(item + 1));
            Leaf(lines, 8, "Quantity", std::to_string(quantity));
            Leaf(lines, 8, "Rate", Money(prices[static_cast<std::size_t>(item)]));
            Leaf(lines, 8, "Amount", Money(amount));
            lines += "\n      </InvoiceLineRet>";
        }
        const bool paid = random.Below(3) == 0;
        out += "\n    <InvoiceRet>";
        Leaf(out, 6, "TxnID", txnId);
        Leaf(out, 6, "TimeCreated", kStamp);
        Leaf(out, 6, "TimeModified", kStamp);
        Leaf(out, 6, "EditSequence", "1672531200");
        Leaf(out, 6, "TxnNumber", std::to_string(i + 1));
        RefElement(out, 6, "CustomerRef", customer);
        RefElement(out, 6, "ARAccountRef", receivables);
        Leaf(out, 6, "TxnDate", date);
        Leaf(out, 6, "RefNumber", std::to_string(10000 + i));
        Leaf(out, 6, "IsPending", "false");
        Leaf(out, 6, "DueDate", date);
        Leaf(out, 6, "Subtotal", Money(total));
        Leaf(out, 6, "BalanceRemaining", Money(paid ? 0 : total));
        Leaf(out, 6, "IsPaid", paid ? "true" : "false");
        out += lines;
        out += "\n    </InvoiceRet>";
    }
    out += "\n  </Transactions>\n</QBSandboxCompany>\n";
    return out;
}

}  // namespace qbsandbox
