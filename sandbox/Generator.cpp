// The company generator: writes the file text directly, in order.
#include "sandbox/Generator.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "sandbox/Money.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

// A small deterministic generator (splitmix64), the same on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed step and wraps modulo 2^64, as unsigned arithmetic does; the
    // shifts and multiplications mix a copy, so the state itself stays a plain counter.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to bound - 1, so Below(3) is 0, 1 or 2. A bound of zero or less gives 0 without a
    // draw and leaves the sequence where it was.
    int Below(int bound) { return bound <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }

private:
    std::uint64_t state_;
};

// GenerateCompany draws from these two tables with the literal bounds 16 and 12, so a name added
// or removed here needs the bound there changed with it.
constexpr std::string_view kFirst[] = {"Ann", "Bert", "Cora", "Dev", "Elin", "Fritz", "Gus", "Hana",
                                       "Ines", "Jon", "Kai", "Lena", "Mads", "Nia", "Otto", "Pia"};
constexpr std::string_view kLast[] = {"Lindqvist", "Moreau", "Okafor", "Novak", "Brandt", "Silva",
                                      "Tanaka", "Walsh", "Haddad", "Kowalski", "Reyes", "Ødegaard"};
// A constant instead of the clock, so that the text does not depend on when it is generated.
constexpr const char* kStamp = "2023-01-01T09:00:00-05:00";

// The preferences every company answers with (those QuickBooks always
// writes), as a new company has them.
struct Preferences {
    std::string_view name;
    // Room for five settings; a group with fewer leaves the rest as empty pairs, which
    // GenerateCompany skips when writing. A group with six needs a larger array.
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

// The line break comes before the element, not after it. Each piece therefore ends without one,
// and the literal closing tags in GenerateCompany begin with their own. Depth counts spaces, not
// levels.
void Leaf(std::string& out, int depth, std::string_view name, std::string_view value) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth), ' ');
    AppendElement(out, name, value);
}

// A record's opening: its id element and the times and edit sequence
// every generated record shares.
void Opening(std::string& out, std::string_view idName, std::string_view id) {
    Leaf(out, 6, idName, id);
    Leaf(out, 6, "TimeCreated", kStamp);
    Leaf(out, 6, "TimeModified", kStamp);
    Leaf(out, 6, "EditSequence", "1672531200");
}

// Only the outer element gets a line and an indent; ListID and FullName follow inside it on the
// same line.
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

// List ids are padded to eight hex digits: 0x80000001 gives 80000001-1672531200. Even a full
// 64-bit counter needs 16 digits, 11 characters of suffix and the terminator, 28 in all, which
// fits the buffer.
std::string Id(std::uint64_t counter) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%08llX-1672531200", static_cast<unsigned long long>(counter));
    return buffer;
}

// Unlike list ids these are not padded: 0x100 gives 100-1672531200.
std::string TxnId(std::uint64_t counter) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llX-1672531200", static_cast<unsigned long long>(counter));
    return buffer;
}

// Amounts stay whole cents in all the arithmetic and become text only here, so sums and balances
// agree exactly.
std::string AmountText(long long cents) { return Money::FromCents(cents).Text(); }

// Index 0 is 2023-01-01, and indexes from 730 on start over. For example 400 leaves 35 after the
// 365 days of 2023, then 4 after January, which gives 2024-02-05. The highest index, 729, gives
// 2024-12-30.
std::string DateOf(int dayIndex) {
    // Days from 2023-01-01 through the next two years.
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2023;
    int day = dayIndex % 730;
    for (;;) {
        // Divisibility by four is enough of a leap year test, since the index cannot lead past
        // 2024.
        const int length = (year % 4 == 0) ? 366 : 365;
        if (day < length) break;
        day -= length;
        ++year;
    }
    int month = 0;
    for (;; ++month) {
        // The day left is smaller than the length of its year, so the loop stops by December and
        // never reads past the table.
        const int length = kMonthDays[month] + (month == 1 && year % 4 == 0 ? 1 : 0);
        if (day < length) break;
        day -= length;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month + 1, day + 1);
    return buffer;
}

}  // namespace

// Builds the text front to back in one string, except for the transactions. Those are collected
// apart, because the customers stand before them in the text but need the balances that the
// invoices produce.
std::string GenerateCompany(const GeneratorOptions& options) {
    // Every random choice comes from this one sequence: prices first, then customer names, then
    // the invoices. A draw added or moved shifts all the values after it, so the same seed would
    // give a different company.
    Random random(options.seed);
    std::string out;
    // An estimate to spare regrowth, not a limit: 100 invoices of 3 lines reserve 100 * (900 +
    // 1260) = 216000 bytes.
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

    // Accounts, items, customers and jobs share this counter, so no list id occurs twice. The two
    // accounts take 80000001 and 80000002, and the first item 80000003.
    std::uint64_t listCounter = 0x80000001;
    // Writes the account at once and returns its id and name, so that later records can refer to
    // it.
    const auto account = [&](std::string_view name, std::string_view type) {
        const Ref ref{Id(listCounter++), std::string(name)};
        out += "\n    <AccountRet>";
        Opening(out, "ListID", ref.id);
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

    // The two vectors run in parallel: the price of items[n] is prices[n].
    std::vector<Ref> items;
    std::vector<long long> prices;
    for (int i = 0; i < options.items; ++i) {
        const Ref ref{Id(listCounter++), "Service " + std::to_string(i + 1)};
        // In cents, from 1000 to 20999, so 10.00 to 209.99.
        const long long price = 1000 + random.Below(20000);
        out += "\n    <ItemServiceRet>";
        Opening(out, "ListID", ref.id);
        Leaf(out, 6, "Name", ref.name);
        Leaf(out, 6, "FullName", ref.name);
        Leaf(out, 6, "IsActive", "true");
        Leaf(out, 6, "Sublevel", "0");
        out += "\n      <SalesOrPurchase>";
        Leaf(out, 8, "Desc", "Work of kind " + std::to_string(i + 1));
        Leaf(out, 8, "Price", AmountText(price));
        RefElement(out, 8, "AccountRef", income);
        out += "\n      </SalesOrPurchase>\n    </ItemServiceRet>";
        items.push_back(ref);
        prices.push_back(price);
    }

    // The customers and their jobs: written once their invoices say what
    // each owes.
    struct Customer {
        // Holds the full name, which for a job is the customer's name, a colon and the job's own
        // name; references elsewhere use this one.
        Ref ref;
        std::string name;  // its own, without its parent's
        // An index into customers, or -1 for a record that is no job. An index stays right when
        // the vector grows and moves its elements.
        int parent = -1;   // a job's customer
        // Cents of this record's own unpaid invoices; what its jobs owe is added only in totals.
        long long owed = 0;
    };
    std::vector<Customer> customers;
    for (int i = 0; i < options.customers; ++i) {
        const std::string name = std::string(kFirst[random.Below(16)]) + " " + std::string(kLast[random.Below(12)]) +
                                 " " + std::to_string(i + 1);
        customers.push_back({{Id(listCounter++), name}, name});
        // Every tenth customer gets one job, so 20 customers make 22 entries.
        if (i % 10 == 9) {
            const std::string job = "Project " + std::to_string(i + 1);
            // The size is read before the job is added, so size() - 1 is the customer pushed just
            // above. For i = 9 that is index 9, and the job lands at index 10.
            customers.push_back({{Id(listCounter++), name + ":" + job}, job, static_cast<int>(customers.size()) - 1});
        }
    }

    // The invoices; a paid one with the payment that paid it (their ids
    // counted apart, so that the invoices' stay as they were).
    std::string transactions;
    std::uint64_t txnCounter = 0x100;
    std::uint64_t paymentCounter = 0x10000000;
    for (int i = 0; i < options.invoices; ++i) {
        // Jobs are drawn as readily as customers. The reference stays valid because the vector no
        // longer grows, and it must not be a copy, since owed is added to below.
        Customer& customer = customers[static_cast<std::size_t>(random.Below(static_cast<int>(customers.size())))];
        // Spreads the invoices evenly and in rising order over 730 days: of 10 invoices, number i
        // = 5 falls on day 365, 2024-01-01. The product is taken in long long, because i * 730
        // would overflow an int from about 2.9 million invoices.
        const std::string date = DateOf(static_cast<int>(static_cast<long long>(i) * 730 / (options.invoices > 0 ? options.invoices : 1)));
        const std::string txnId = TxnId(txnCounter++);
        const std::string refNumber = std::to_string(10000 + i);
        // The lines are built before the invoice's head, because the head states their total yet
        // stands before them in the text.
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
            Leaf(lines, 8, "Rate", AmountText(prices[static_cast<std::size_t>(item)]));
            Leaf(lines, 8, "Amount", AmountText(amount));
            lines += "\n      </InvoiceLineRet>";
        }
        // About one invoice in three is paid, and always in full, so an invoice adds either its
        // whole total to the customer's balance or nothing.
        const bool paid = random.Below(3) == 0;
        if (!paid) customer.owed += total;
        // The id is taken now because the invoice, written first, already names its payment.
        // Unpaid invoices take none, so payment ids have no gaps.
        const std::string paymentId = paid ? TxnId(paymentCounter++) : std::string();
        const std::string paymentNumber = "P-" + refNumber;
        transactions += "\n    <InvoiceRet>";
        Opening(transactions, "TxnID", txnId);
        Leaf(transactions, 6, "TxnNumber", std::to_string(i + 1));
        RefElement(transactions, 6, "CustomerRef", customer.ref);
        RefElement(transactions, 6, "ARAccountRef", receivables);
        Leaf(transactions, 6, "TxnDate", date);
        Leaf(transactions, 6, "RefNumber", refNumber);
        Leaf(transactions, 6, "IsPending", "false");
        Leaf(transactions, 6, "DueDate", date);
        Leaf(transactions, 6, "Subtotal", AmountText(total));
        // The applied amount is negative, so that subtotal plus applied amount gives the balance:
        // 50.00 paid shows -50.00 and 0.00 remaining.
        Leaf(transactions, 6, "AppliedAmount", AmountText(paid ? -total : 0));
        Leaf(transactions, 6, "BalanceRemaining", AmountText(paid ? 0 : total));
        Leaf(transactions, 6, "IsPaid", paid ? "true" : "false");
        // The link is written from both sides: here the invoice names the payment, and
        // AppliedToTxnRet below names the invoice. Ids, date and reference numbers must agree,
        // while the amount is negative here and positive there.
        if (paid) {
            transactions += "\n      <LinkedTxn>";
            Leaf(transactions, 8, "TxnID", paymentId);
            Leaf(transactions, 8, "TxnType", "ReceivePayment");
            Leaf(transactions, 8, "TxnDate", date);
            Leaf(transactions, 8, "RefNumber", paymentNumber);
            Leaf(transactions, 8, "LinkType", "AMTTYPE");
            Leaf(transactions, 8, "Amount", AmountText(-total));
            transactions += "\n      </LinkedTxn>";
        }
        transactions += lines;
        transactions += "\n    </InvoiceRet>";
        if (!paid) continue;
        transactions += "\n    <ReceivePaymentRet>";
        Opening(transactions, "TxnID", paymentId);
        // Numbers payments after all the invoices: of 100 invoices, the one with i = 4 has number
        // 5 and its payment 105. Unpaid invoices leave gaps, but no number repeats.
        Leaf(transactions, 6, "TxnNumber", std::to_string(options.invoices + i + 1));
        RefElement(transactions, 6, "CustomerRef", customer.ref);
        RefElement(transactions, 6, "ARAccountRef", receivables);
        Leaf(transactions, 6, "TxnDate", date);
        Leaf(transactions, 6, "RefNumber", paymentNumber);
        Leaf(transactions, 6, "TotalAmount", AmountText(total));
        // The payment equals the invoice's total, so nothing of it is left over.
        Leaf(transactions, 6, "UnusedPayment", "0.00");
        Leaf(transactions, 6, "UnusedCredits", "0.00");
        transactions += "\n      <AppliedToTxnRet>";
        Leaf(transactions, 8, "TxnID", txnId);
        Leaf(transactions, 8, "TxnType", "Invoice");
        Leaf(transactions, 8, "TxnDate", date);
        Leaf(transactions, 8, "RefNumber", refNumber);
        Leaf(transactions, 8, "BalanceRemaining", "0.00");
        Leaf(transactions, 8, "Amount", AmountText(total));
        transactions += "\n      </AppliedToTxnRet>\n    </ReceivePaymentRet>";
    }

    // A customer's total is its own balance with its jobs'.
    std::vector<long long> totals(customers.size());
    // One pass is enough, because jobs have no jobs of their own. A customer owing 50.00 with a
    // job owing 20.00 gets a Balance of 50.00 and a TotalBalance of 70.00; the job has 20.00 for
    // both.
    for (std::size_t c = 0; c < customers.size(); ++c) {
        totals[c] += customers[c].owed;
        if (customers[c].parent >= 0) totals[static_cast<std::size_t>(customers[c].parent)] += customers[c].owed;
    }
    for (std::size_t c = 0; c < customers.size(); ++c) {
        const Customer& customer = customers[c];
        out += "\n    <CustomerRet>";
        Opening(out, "ListID", customer.ref.id);
        Leaf(out, 6, "Name", customer.name);
        Leaf(out, 6, "FullName", customer.ref.name);
        Leaf(out, 6, "IsActive", "true");
        if (customer.parent >= 0) RefElement(out, 6, "ParentRef", customers[static_cast<std::size_t>(customer.parent)].ref);
        Leaf(out, 6, "Sublevel", customer.parent >= 0 ? "1" : "0");
        // Only customers get a company name; a job is tied to its customer by ParentRef instead.
        if (customer.parent < 0) Leaf(out, 6, "CompanyName", customer.name + " Ltd");
        Leaf(out, 6, "Balance", AmountText(customer.owed));
        Leaf(out, 6, "TotalBalance", AmountText(totals[c]));
        out += "\n    </CustomerRet>";
    }
    out += "\n  </Lists>\n  <Transactions>";
    // The collected transactions go in only here, after the lists they refer to.
    out += transactions;
    out += "\n  </Transactions>\n</QBSandboxCompany>\n";
    return out;
}

}  // namespace qbsandbox
