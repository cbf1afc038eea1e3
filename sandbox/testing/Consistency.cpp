// The identities of a company's books (Consistency.h).
#include "sandbox/testing/Consistency.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "sandbox/MessageDefinitions.h"
#include "sandbox/Payments.h"
#include "sandbox/Records.h"
#include "sandbox/SalesTax.h"
#include "sandbox/XmlText.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox::testing {
namespace {

Money Amount(pugi::xml_node node, std::string_view element) { return AmountIn(node, std::string(element).c_str()); }

// A transaction that is open until paid or used: the reference to its name,
// what is open of it, what was applied to it (an invoice's AppliedAmount,
// negative) and whether it carries a paid flag.
struct OpenRow {
    std::string_view kind, name, open, applied;
    bool paid;
};

constexpr OpenRow kOpenRows[] = {
    {"Invoice", "CustomerRef", "BalanceRemaining", "AppliedAmount", true},
    {"Charge", "CustomerRef", "BalanceRemaining", "", true},
    {"CreditMemo", "CustomerRef", "CreditRemaining", "", false},
    {"Bill", "VendorRef", "OpenAmount", "", true},
    {"VendorCredit", "VendorRef", "OpenAmount", "", false},
};

// A payment: its payee, its application lines (the amount a line pays and
// the balance it shows), its total, the kinds it pays (a received payment
// also pays the A/R lines of a check or a journal entry) and the element of
// what its applications leave of it (none: it is for what it applies).
struct PaymentRow {
    std::string_view kind, payee, line, amount, balance_after, total;
    std::array<std::string_view, 4> pays;
    std::string_view unused;
};

constexpr PaymentRow kPaymentRows[] = {
    {"ReceivePayment", "CustomerRef", "AppliedToTxnRet", "Amount", "BalanceRemaining", "TotalAmount",
     {"Invoice", "Charge", "Check", "JournalEntry"}, "UnusedPayment"},
    {"BillPaymentCheck", "PayeeEntityRef", "AppliedToTxnRet", "Amount", "BalanceRemaining", "Amount", {"Bill"}, ""},
    {"BillPaymentCreditCard", "PayeeEntityRef", "AppliedToTxnRet", "Amount", "BalanceRemaining", "Amount", {"Bill"}, ""},
    {"ARRefundCreditCard", "CustomerRef", "RefundAppliedToTxnRet", "RefundAmount", "CreditRemaining", "TotalAmount",
     {"CreditMemo"}, ""},
};

// Elements QuickBooks answers on every record of a kind (where the host's
// version defines them).
struct AlwaysAnswered {
    std::string_view kind, element;
};

constexpr AlwaysAnswered kAlwaysAnswered[] = {
    {"Invoice", "AppliedAmount"},    {"Invoice", "BalanceRemaining"},   {"Invoice", "IsPaid"},
    {"Charge", "BalanceRemaining"},  {"Charge", "IsPaid"},              {"CreditMemo", "CreditRemaining"},
    {"Bill", "OpenAmount"},          {"Bill", "IsPaid"},                {"VendorCredit", "OpenAmount"},
    {"ReceivePayment", "UnusedPayment"}, {"ReceivePayment", "UnusedCredits"},
    {"Customer", "Balance"},         {"Customer", "TotalBalance"},      {"Vendor", "Balance"},
};

template <class Row, std::size_t N>
const Row* RowOf(const Row (&rows)[N], std::string_view kind) {
    for (const Row& row : rows) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

// How a fault names a record: its kind, number and id.
std::string Describe(const Record& record) {
    std::string text = record.kind->name;
    if (const std::string_view number = ChildText(record.node, "RefNumber"); !number.empty()) {
        text += " " + std::string(number);
    } else if (!record.full_name.empty()) {
        text += " \"" + record.full_name + "\"";
    }
    return text + " (" + record.id + ")";
}

// One application of a payment to a transaction, with the credits it sets.
struct Application {
    const Record* payment;
    const PaymentRow* row;
    pugi::xml_node line;
    const Record* target;
    Money pays;  // its amount and discount
    std::vector<std::pair<const Record*, Money>> credits;
};

// The order payments were entered in.
auto EntryOrder(const Record& record) {
    return std::make_tuple(std::string(ChildText(record.node, "TimeCreated")),
                           std::atoll(std::string(ChildText(record.node, "TxnNumber")).c_str()), record.seq);
}

class Checker {
public:
    explicit Checker(const Company& company)
        : company_(company), form_(DefinitionsFor(LastVersion(company), company.Country())) {}

    std::vector<std::string> Run() {
        company_.ForEachRecord([&](const Record& record) { records_.push_back(&record); });
        std::sort(records_.begin(), records_.end(), [](const Record* a, const Record* b) { return a->seq < b->seq; });
        for (const Record* record : records_) {
            CheckPresence(*record);
            if (record->kind->IsList()) continue;
            CheckTotals(*record);
            CheckAddressBlocks(*record);
            if (RowOf(kPaymentRows, record->kind->name) != nullptr) CollectApplications(*record);
        }
        CheckApplications();
        for (const Record* record : records_) {
            if (RowOf(kOpenRows, record->kind->name) != nullptr) CheckOpen(*record);
            if (!record->kind->IsList()) CheckLinksBothWays(*record);
        }
        CheckNameBalances();
        return std::move(faults_);
    }

private:
    static std::string LastVersion(const Company& company) {
        const std::vector<std::string> versions = company.SupportedVersions();
        return versions.empty() ? std::string() : versions.back();
    }

    void Fault(const Record& record, const std::string& what) { faults_.push_back(Describe(record) + ": " + what); }

    // Faults when `element` of `node` does not read `expected`.
    void Expect(const Record& record, pugi::xml_node node, std::string_view element, const std::string& expected,
                const std::string& where = "") {
        const std::string name(element);
        if (!node.child(name.c_str())) {
            Fault(record, where + "has no " + name + "; its records make it " + expected);
        } else if (const std::string_view held = ChildText(node, name.c_str()); held != expected) {
            Fault(record, where + name + " is " + std::string(held) + "; its records make it " + expected);
        }
    }
    void ExpectAmount(const Record& record, pugi::xml_node node, std::string_view element, Money expected,
                      const std::string& where = "") {
        const std::string name(element);
        if (node.child(name.c_str()) && Amount(node, name) == expected) return;
        Expect(record, node, element, expected.Text(), where);
    }

    // A sales form's address blocks as QuickBooks composes them from its
    // addresses (where the host's version has them).
    void CheckAddressBlocks(const Record& record) {
        pugi::xml_document scratch;
        pugi::xml_node worked = scratch.append_copy(record.node);
        ComposeAddressBlocks(*record.kind, worked, {});
        WriteInHostForm(form_, worked);
        const auto text = [](pugi::xml_node block) {
            std::string lines;
            for (pugi::xml_node line : block.children()) lines += std::string(line.name()) + "=" + line.child_value() + ";";
            return lines;
        };
        for (const char* name : {"BillAddressBlock", "ShipAddressBlock"}) {
            const std::string held = text(record.node.child(name)), composed = text(worked.child(name));
            if (held != composed) {
                Fault(record, std::string(name) + " is \"" + held + "\"; its address makes it \"" + composed + "\"");
            }
        }
    }

    // The elements QuickBooks always answers.
    void CheckPresence(const Record& record) {
        if (form_ == nullptr) return;
        const ElementDefinition* definition = form_->Record(record.kind->ret);
        for (const AlwaysAnswered& always : kAlwaysAnswered) {
            const std::string element(always.element);
            if (always.kind != record.kind->name || record.node.child(element.c_str())) continue;
            if (definition != nullptr && definition->content.ChildNamed(element) != nullptr) {
                Fault(record, "has no " + element + ", which QuickBooks answers on every " + record.kind->name);
            }
        }
    }

    // Line amounts, totals and sales tax as the host works them out from
    // the lines.
    void CheckTotals(const Record& record) {
        const KindInfo& kind = *record.kind;
        CheckCosts(record, record.node);
        if (kind.name == "Charge") CheckQuantityTimes(record, record.node, "Rate", "");
        if (kind.name == "JournalEntry") {
            // A journal entry's debits are its credits.
            Money debits, credits;
            for (pugi::xml_node line : record.node.children("JournalDebitLine")) debits += Amount(line, "Amount");
            for (pugi::xml_node line : record.node.children("JournalCreditLine")) credits += Amount(line, "Amount");
            if (debits != credits) {
                Fault(record, "debits " + debits.Text() + " and credits " + credits.Text());
            }
        }
        if (kind.total.empty() || IsPaymentKind(kind)) return;
        bool has_lines = false;
        for (pugi::xml_node child : record.node.children()) has_lines = has_lines || kind.LineByRet(child.name()) != nullptr;
        if (!has_lines && !kind.lines.empty()) {
            if (!Amount(record.node, kind.total).IsZero()) {
                Fault(record, kind.total + " is " + std::string(ChildText(record.node, kind.total.c_str())) +
                                  " with no lines to make it");
            }
            return;
        }
        pugi::xml_document scratch;
        pugi::xml_node worked = scratch.append_copy(record.node);
        ComputeTotals(company_, kind, worked, true);
        SubtractCashBack(kind, worked);
        if (!IsPaymentKind(kind)) CompareLines(record, record.node, worked);
        const TaxedForm* taxed = TaxedFormOf(company_, kind);
        if (taxed == nullptr && record.node.child("Subtotal")) {
            // A sales form of another edition keeps its own tax: its
            // subtotal is its lines' sum, its total that with the tax.
            Money lines;
            for (pugi::xml_node child : worked.children()) {
                if (const LineInfo* info = kind.LineByRet(child.name())) {
                    lines += Amount(child, info->child.empty() ? "Amount" : "TotalAmount");
                }
            }
            ExpectAmount(record, record.node, "Subtotal", lines);
            if (record.node.child("TotalAmount")) {
                ExpectAmount(record, record.node, "TotalAmount",
                             lines + Amount(record.node, "Tax1Total") + Amount(record.node, "Tax2Total"));
            }
            return;
        }
        std::vector<std::string> elements{kind.total};
        if (taxed != nullptr) {
            elements = {std::string(taxed->subtotal), "SalesTaxPercentage", "SalesTaxTotal"};
            if (!taxed->total.empty()) elements.emplace_back(taxed->total);
        }
        for (const std::string& element : elements) {
            const std::string_view expected = ChildText(worked, element.c_str());
            // A form without tax may leave its zero tax out.
            if (!record.node.child(element.c_str()) && element.starts_with("SalesTax") &&
                Money::Parse(expected).IsZero()) {
                continue;
            }
            Expect(record, record.node, element, std::string(expected));
        }
    }

    // The stored lines against the lines as worked out (in the same order),
    // and a group's lines.
    void CompareLines(const Record& record, pugi::xml_node stored, pugi::xml_node worked) {
        const auto lines = [](pugi::xml_node holder) {
            std::vector<pugi::xml_node> found;
            for (pugi::xml_node child : holder.children()) {
                if (LineInfoByRet(child.name()) != nullptr) found.push_back(child);
            }
            return found;
        };
        const std::vector<pugi::xml_node> held = lines(stored), twins = lines(worked);
        for (std::size_t at = 0; at < held.size() && at < twins.size(); ++at) {
            const pugi::xml_node line = held[at], twin = twins[at];
            const std::string where = std::string(line.name()) + " " + std::string(ChildText(line, "TxnLineID")) + ": ";
            for (const char* element : {"Amount", "TotalAmount"}) {
                if (line.child(element) || twin.child(element)) {
                    Expect(record, line, element, std::string(ChildText(twin, element)), where);
                }
            }
            if (!LineInfoByRet(line.name())->child.empty()) CompareLines(record, line, twin);
        }
    }

    // A purchase line is for its quantity times its cost.
    void CheckCosts(const Record& record, pugi::xml_node node) {
        for (pugi::xml_node line : node.children()) {
            if (LineInfoByRet(line.name()) == nullptr) continue;
            CheckQuantityTimes(record, line, "Cost", std::string(line.name()) + " " +
                                                         std::string(ChildText(line, "TxnLineID")) + ": ");
            CheckCosts(record, line);
        }
    }
    void CheckQuantityTimes(const Record& record, pugi::xml_node line, const char* price, const std::string& where) {
        if (!line.child("Quantity") || !line.child(price) || !line.child("Amount")) return;
        ExpectAmount(record, line, "Amount", AmountAt(DecimalIn(line, "Quantity"), DecimalIn(line, price)), where);
    }

    // What a transaction is for: its total with its tax; for a check, a
    // journal entry or a deposit, what its A/R lines charge each customer.
    Money Owed(const Record& record) const {
        if (RowOf(kOpenRows, record.kind->name) == nullptr) {
            Money owed;
            for (const auto& [customer, amount] : ReceivableLines(record)) owed += amount;
            return owed;
        }
        if (record.node.child("TotalAmount")) return Amount(record.node, "TotalAmount");
        return Amount(record.node, record.kind->total) + Amount(record.node, "SalesTaxTotal") +
               Amount(record.node, "Tax1Total") + Amount(record.node, "Tax2Total");
    }

    bool IsReceivable(pugi::xml_node account_ref) const {
        const Record* account = company_.FindReferenced(account_ref, "Account");
        return account != nullptr && ChildText(account->node, "AccountType") == "AccountsReceivable";
    }

    // The A/R lines of a check (charging its customer), a journal entry (a
    // debit charges, a credit credits) or a deposit (crediting), by customer.
    std::vector<std::pair<const Record*, Money>> ReceivableLines(const Record& record) const {
        std::vector<std::pair<const Record*, Money>> lines;
        const auto add = [&](pugi::xml_node line, const char* name, int sign) {
            if (!IsReceivable(line.child("AccountRef")) || line.child("TxnID")) return;
            pugi::xml_node ref = line.child(name);
            if (!ref) ref = record.node.child("PayeeEntityRef");
            lines.emplace_back(company_.FindReferenced(ref, "Entity"), sign * Amount(line, "Amount"));
        };
        for (pugi::xml_node line : record.node.children("ExpenseLineRet")) add(line, "CustomerRef", 1);
        for (pugi::xml_node line : record.node.children("JournalDebitLine")) add(line, "EntityRef", 1);
        for (pugi::xml_node line : record.node.children("JournalCreditLine")) add(line, "EntityRef", -1);
        for (pugi::xml_node line : record.node.children("DepositLineRet")) add(line, "EntityRef", -1);
        return lines;
    }

    const Record* NameOf(const Record& record, std::string_view ref) const {
        return company_.FindReferenced(record.node.child(std::string(ref).c_str()), "Entity");
    }

    // Whether `owner` is `payee` or one of its jobs.
    static bool OfPayee(const Record* payee, const Record* owner) {
        if (payee == nullptr || owner == nullptr) return false;
        return owner == payee || (owner->name_key.size() > payee->name_key.size() &&
                                  owner->name_key.starts_with(payee->name_key) &&
                                  owner->name_key[payee->name_key.size()] == ':');
    }

    const Record* FindTxn(pugi::xml_node link) const {
        const std::string_view id = ChildText(link, "TxnID");
        if (const KindInfo* kind = KindByName(ChildText(link, "TxnType"))) {
            if (Record* found = company_.FindById(*kind, id); found != nullptr && found->kind == kind) return found;
        }
        return company_.FindTxnById(id);
    }

    // Faults when a line or link shows another transaction otherwise than
    // it is (type, date, number).
    void CheckShows(const Record& record, pugi::xml_node shown, const Record& other, const std::string& where) {
        Expect(record, shown, "TxnType", other.kind->name, where);
        Expect(record, shown, "TxnDate", std::string(ChildText(other.node, "TxnDate")), where);
        if (other.node.child("RefNumber") || shown.child("RefNumber")) {
            Expect(record, shown, "RefNumber", std::string(ChildText(other.node, "RefNumber")), where);
        }
    }

    void CollectApplications(const Record& payment) {
        const PaymentRow& row = *RowOf(kPaymentRows, payment.kind->name);
        const std::string line_name(row.line);
        Money applied;
        for (pugi::xml_node line : payment.node.children(line_name.c_str())) {
            const std::string where = line_name + " to " + std::string(ChildText(line, "TxnID")) + ": ";
            applied += Amount(line, row.amount);
            const Record* target = FindTxn(line);
            if (target == nullptr) {
                Fault(payment, where + "the company holds no such transaction");
                continue;
            }
            if (std::find(row.pays.begin(), row.pays.end(), target->kind->name) == row.pays.end()) {
                Fault(payment, where + "a " + std::string(row.kind) + " does not pay a " + target->kind->name);
                continue;
            }
            CheckShows(payment, line, *target, where);
            // An open transaction is of its name; a check or a journal
            // entry of the customers its A/R lines charge.
            const Record* payee = NameOf(payment, row.payee);
            bool ofPayee = false;
            if (const OpenRow* open = RowOf(kOpenRows, target->kind->name)) {
                ofPayee = OfPayee(payee, NameOf(*target, open->name));
            } else {
                for (const auto& [customer, amount] : ReceivableLines(*target)) ofPayee = ofPayee || OfPayee(payee, customer);
            }
            if (!ofPayee) Fault(payment, where + Describe(*target) + " is not of the payee or one of its jobs");
            Application application{&payment, &row, line, target, Amount(line, row.amount) + Amount(line, "DiscountAmount"), {}};
            for (pugi::xml_node link : line.children("LinkedTxn")) {
                const Record* credit = FindTxn(link);
                if (credit == nullptr || RowOf(kOpenRows, credit->kind->name) == nullptr ||
                    RowOf(kOpenRows, credit->kind->name)->paid) {
                    Fault(payment, where + "sets a credit " + std::string(ChildText(link, "TxnID")) +
                                       " that is no credit memo or vendor credit of the company");
                    continue;
                }
                CheckShows(payment, link, *credit, where + "credit: ");
                application.credits.emplace_back(credit, Amount(link, "Amount"));
            }
            applications_.push_back(std::move(application));
        }
        const Money total = Amount(payment.node, row.total);
        if (!row.unused.empty()) {
            ExpectAmount(payment, payment.node, row.unused, total - applied);
        } else if (total != applied) {
            Fault(payment, std::string(row.total) + " is " + total.Text() + " but its applications come to " +
                               applied.Text());
        }
    }

    // Each application shows the balance it left, the payments taken in the
    // order they were entered; and what each transaction and credit took.
    void CheckApplications() {
        std::stable_sort(applications_.begin(), applications_.end(), [](const Application& a, const Application& b) {
            return EntryOrder(*a.payment) < EntryOrder(*b.payment);
        });
        std::unordered_map<const Record*, Money> left;
        for (const Application& application : applications_) {
            auto [at, fresh] = left.try_emplace(application.target);
            if (fresh) at->second = Owed(*application.target);
            Money takes = application.pays;
            for (const auto& [credit, amount] : application.credits) {
                takes += amount;
                taken_[credit] += amount;
                links_[credit][{application.target->kind->name, application.target->id}] -= amount;
                links_[application.target][{credit->kind->name, credit->id}] -= amount;
            }
            at->second -= takes;
            taken_[application.target] += takes;
            links_[application.target][{application.payment->kind->name, application.payment->id}] -= application.pays;
            ExpectAmount(*application.payment, application.line, application.row->balance_after, at->second,
                         std::string(application.row->line) + " to " + application.target->id + ": ");
            if (at->second < Money()) {
                Fault(*application.payment, "pays " + Describe(*application.target) + " more than it is for");
            }
        }
    }

    // What is open of a transaction, what was applied to it, its paid flag
    // and its links to the payments and credits applied.
    void CheckOpen(const Record& record) {
        const OpenRow& row = *RowOf(kOpenRows, record.kind->name);
        const Money taken = taken_.contains(&record) ? taken_[&record] : Money();
        const Money open = Owed(record) - taken;
        ExpectAmount(record, record.node, row.open, open);
        if (!row.applied.empty() && record.node.child(std::string(row.applied).c_str())) {
            ExpectAmount(record, record.node, row.applied, -taken);
        }
        if (row.paid && record.node.child("IsPaid")) {
            Expect(record, record.node, "IsPaid", open <= Money() ? "true" : "false");
        }
        std::map<std::pair<std::string, std::string>, Money> expected = links_[&record];
        for (pugi::xml_node link : record.node.children("LinkedTxn")) {
            const std::string type(ChildText(link, "TxnType"));
            if (RowOf(kPaymentRows, type) == nullptr && RowOf(kOpenRows, type) == nullptr) continue;
            const std::pair<std::string, std::string> key{type, std::string(ChildText(link, "TxnID"))};
            const auto found = expected.find(key);
            const std::string where = "LinkedTxn to " + key.first + " " + key.second + ": ";
            if (found == expected.end()) {
                Fault(record, where + "that transaction applies nothing to it");
                continue;
            }
            ExpectAmount(record, link, "Amount", found->second, where);
            expected.erase(found);
        }
        for (const auto& [key, amount] : expected) {
            Fault(record, "no LinkedTxn to " + key.first + " " + key.second + ", which applies " +
                              (-amount).Text() + " to it");
        }
    }

    // A link names a transaction as it is, and that transaction links back
    // (a payment by its application, which the checks above hold).
    void CheckLinksBothWays(const Record& record) {
        for (pugi::xml_node link : record.node.children("LinkedTxn")) {
            const std::string where = "LinkedTxn to " + std::string(ChildText(link, "TxnID")) + ": ";
            const Record* other = FindTxn(link);
            if (other == nullptr) {
                Fault(record, where + "the company holds no such transaction");
                continue;
            }
            CheckShows(record, link, *other, where);
            if (RowOf(kPaymentRows, other->kind->name) != nullptr) continue;
            bool back = false;
            for (pugi::xml_node returned : other->node.children("LinkedTxn")) {
                back = back || ChildText(returned, "TxnID") == record.id;
            }
            if (!back) Fault(record, where + Describe(*other) + " does not link back to it");
        }
    }

    // Customers' and vendors' balances from their open transactions.
    void CheckNameBalances() {
        std::unordered_map<const Record*, Money> own;
        std::unordered_map<const Record*, std::vector<const Record*>> jobs;
        for (const Record* record : records_) {
            const std::string& kind = record->kind->name;
            if (kind == "Customer") {
                if (const Record* parent = company_.FindReferenced(record->node.child("ParentRef"), "Entity")) {
                    jobs[parent].push_back(record);
                }
            } else if (const OpenRow* row = RowOf(kOpenRows, kind)) {
                const int sign = kind == "CreditMemo" || kind == "VendorCredit" ? -1 : 1;
                own[NameOf(*record, row->name)] += sign * Amount(record->node, row->open);
            } else if (kind == "ReceivePayment") {
                own[NameOf(*record, "CustomerRef")] -= Amount(record->node, "UnusedPayment");
            } else if (!record->kind->IsList()) {
                const auto lines = ReceivableLines(*record);
                for (const auto& [customer, amount] : lines) own[customer] += amount;
                if (!lines.empty() && taken_.contains(record)) own[lines.front().first] -= taken_[record];
            }
        }
        const auto total = [&](const auto& self, const Record* customer) -> Money {
            Money sum = own[customer];
            for (const Record* job : jobs[customer]) sum += self(self, job);
            return sum;
        };
        for (const Record* record : records_) {
            const std::string& kind = record->kind->name;
            if (kind != "Customer" && kind != "Vendor") continue;
            // A name without its balances is told of by CheckPresence.
            if (record->node.child("Balance")) ExpectAmount(*record, record->node, "Balance", own[record]);
            if (kind == "Customer" && record->node.child("TotalBalance")) {
                ExpectAmount(*record, record->node, "TotalBalance", total(total, record));
            }
        }
    }

    const Company& company_;
    const MessageDefinitions* form_;
    std::vector<const Record*> records_;
    std::vector<Application> applications_;
    std::unordered_map<const Record*, Money> taken_;
    // The links each transaction holds to the payments and credits applied
    // to it, by the other's type and id: the amounts, negative.
    std::unordered_map<const Record*, std::map<std::pair<std::string, std::string>, Money>> links_;
    std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> Inconsistencies(const Company& company) { return Checker(company).Run(); }

std::vector<std::filesystem::path> TreeCompanies() {
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& folder : {SampleCompany().parent_path(), TestData("")}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace qbsandbox::testing
