// What a payment pays (Payments.h): which payments pay which kinds, what
// of a paid transaction follows, and working out and making a change.
#include "sandbox/Payments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "sandbox/Records.h"
#include "sandbox/SalesTax.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {

// An element of an open transaction that moves with what is applied to it:
// by `sign` times the amount.
struct Moving {
    std::string_view element;
    int sign = 0;
};

// A transaction payments or credits are applied to: the name it is owed by
// or owes, its open amount (which falls by what is applied), what was
// applied to it (an invoice's AppliedAmount, which QuickBooks shows
// negative: it falls too), its paid flag (true once nothing is open), and
// the sign of the amount of its links to the payments and credits applied
// (negative: they lower what is open, as a payment's link on an invoice
// shows).
struct OpenKind {
    std::string_view kind, entity;
    Moving balance, applied;
    std::string_view paid;
    int link_sign;
};

constexpr OpenKind kOpenKinds[] = {
    {"Invoice", "CustomerRef", {"BalanceRemaining", -1}, {"AppliedAmount", -1}, "IsPaid", -1},
    {"Charge", "CustomerRef", {"BalanceRemaining", -1}, {}, "IsPaid", -1},
    {"CreditMemo", "CustomerRef", {"CreditRemaining", -1}, {}, "", -1},
    {"Bill", "VendorRef", {"OpenAmount", -1}, {}, "IsPaid", -1},
    {"VendorCredit", "VendorRef", {"OpenAmount", -1}, {}, "", -1},
};

// A payment kind: its payee; its application lines (the Ret element, the
// element of the amount a line pays, that of the paid transaction's
// balance after it); the kinds it pays; the kind of the credits an
// application may set (none: it sets none); whether IsAutoApply applies
// it; and, for an application of more than is open, how QuickBooks names
// the line's amount and why it refuses it. An application's discount pays
// too.
struct PaymentKind {
    std::string_view kind, entity;
    std::string_view line, amount, balance_after;
    std::array<std::string_view, 2> pays;
    std::string_view credit;
    bool auto_apply;
    std::string_view amount_field, too_much;
};

constexpr std::string_view kMoreThanDue = "You cannot pay more than the amount due.";

constexpr PaymentKind kPaymentKinds[] = {
    {"ReceivePayment", "CustomerRef", "AppliedToTxnRet", "Amount", "BalanceRemaining", {"Invoice", "Charge"},
     "CreditMemo", true, "payment amount", kMoreThanDue},
    {"BillPaymentCheck", "PayeeEntityRef", "AppliedToTxnRet", "Amount", "BalanceRemaining", {"Bill", ""},
     "VendorCredit", false, "payment amount", kMoreThanDue},
    {"BillPaymentCreditCard", "PayeeEntityRef", "AppliedToTxnRet", "Amount", "BalanceRemaining", {"Bill", ""},
     "VendorCredit", false, "payment amount", kMoreThanDue},
    {"ARRefundCreditCard", "CustomerRef", "RefundAppliedToTxnRet", "RefundAmount", "CreditRemaining",
     {"CreditMemo", ""}, "", false, "refund amount", "You cannot refund more than the credit remaining."},
};

// How a credit set on an application is refused when it gives more than
// the credit has left.
constexpr std::string_view kCreditField = "SetCredit applied amount";
constexpr std::string_view kMoreThanCredit = "You cannot apply more than the credit remaining.";

namespace {

const PaymentKind* PaymentKindOf(const KindInfo& kind) {
    for (const PaymentKind& payment : kPaymentKinds) {
        if (payment.kind == kind.name) return &payment;
    }
    return nullptr;
}

const OpenKind* OpenKindOf(const KindInfo& kind) {
    for (const OpenKind& open : kOpenKinds) {
        if (open.kind == kind.name) return &open;
    }
    return nullptr;
}

std::string Name(std::string_view text) { return std::string(text); }

Money Amount(pugi::xml_node node, std::string_view element) {
    return AmountIn(node, Name(element).c_str());
}

// The transaction of one of `kinds` that a line names by its TxnID.
Record* Named(const Company& company, std::span<const std::string_view> kinds, std::string_view id) {
    for (std::string_view name : kinds) {
        if (name.empty()) continue;
        const KindInfo* kind = KindByName(name);
        if (Record* record = company.FindById(*kind, id); record != nullptr && record->kind == kind) return record;
    }
    return nullptr;
}

// The transaction a stored application names: of its TxnType when it is
// one of `kinds`, else of the first of them that holds its TxnID.
Record* NamedBy(const Company& company, std::span<const std::string_view> kinds, pugi::xml_node line) {
    const std::string_view type = ChildText(line, "TxnType");
    for (std::string_view name : kinds) {
        if (!name.empty() && name == type) return Named(company, std::span(&name, 1), ChildText(line, "TxnID"));
    }
    return Named(company, kinds, ChildText(line, "TxnID"));
}

// The name a reference of the name list points to.
const Record* EntityOf(const Company& company, pugi::xml_node ref) { return company.FindReferenced(ref, "Entity"); }

// Whether a transaction whose name is `owner` is open to the payee `payee`:
// it is the payee's own or one of the payee's jobs'.
bool OfPayee(const Company& company, pugi::xml_node payee, pugi::xml_node owner) {
    const Record* payer = EntityOf(company, payee);
    const Record* of = EntityOf(company, owner);
    if (payer == nullptr || of == nullptr) return false;
    return of == payer || (of->kind == payer->kind && of->name_key.size() > payer->name_key.size() &&
                           of->name_key.starts_with(payer->name_key) && of->name_key[payer->name_key.size()] == ':');
}

// What a transaction has open as stored: its balance, or, stored without
// one, all it is for.
Money StoredOpen(const Company& company, const Record& record, const OpenKind& open) {
    const std::string balance = Name(open.balance.element);
    if (record.node.child(balance.c_str())) return Amount(record.node, balance);
    if (const TaxedForm* taxed = TaxedFormOf(company, *record.kind)) return AmountWithTax(*taxed, record.node);
    return Amount(record.node, record.kind->total);
}

// A credit an application sets: as a request gives it (SetCredit) or as
// the stored application keeps it (a link of the application).
struct SetCredit {
    std::string_view id;
    Money amount;
    pugi::xml_node node;
};

std::vector<SetCredit> CreditsOf(pugi::xml_node line) {
    std::vector<SetCredit> credits;
    for (pugi::xml_node set : line.children("SetCredit")) {
        credits.push_back({ChildText(set, "CreditTxnID"), Amount(set, "AppliedAmount"), set});
    }
    for (pugi::xml_node link : line.children("LinkedTxn")) {
        credits.push_back({ChildText(link, "TxnID"), Amount(link, "Amount"), link});
    }
    return credits;
}

// What a line pays its transaction besides credits: its amount and its
// discount.
Money Pays(const PaymentKind& payment, pugi::xml_node line) {
    return Amount(line, payment.amount) + Amount(line, "DiscountAmount");
}

// A transaction as a link names it.
struct Linked {
    std::string_view id, type, date, ref_number;
    bool has_ref_number;
};

Linked Describe(pugi::xml_node node, std::string_view type) {
    return {ChildText(node, "TxnID"), type, ChildText(node, "TxnDate"), ChildText(node, "RefNumber"),
            static_cast<bool>(node.child("RefNumber"))};
}

// Moves the amount of `holder`'s link to `linked` by `by`, making the link
// when it has none; a link with nothing left goes.
void MoveLink(pugi::xml_node holder, const Linked& linked, Money by) {
    pugi::xml_node link;
    for (pugi::xml_node candidate : holder.children("LinkedTxn")) {
        if (ChildText(candidate, "TxnID") == linked.id && ChildText(candidate, "TxnType") == linked.type) {
            link = candidate;
            break;
        }
    }
    const Money amount = (link ? Amount(link, "Amount") : Money()) + by;
    if (amount.IsZero()) {
        if (link) holder.remove_child(link);
        return;
    }
    if (!link) link = holder.append_child("LinkedTxn");
    SetChildText(link, "TxnID", linked.id);
    SetChildText(link, "TxnType", linked.type);
    SetChildText(link, "TxnDate", linked.date);
    if (linked.has_ref_number) {
        SetChildText(link, "RefNumber", linked.ref_number);
    } else {
        link.remove_child("RefNumber");
    }
    SetChildText(link, "LinkType", "AMTTYPE");
    SetChildText(link, "Amount", amount.Text());
}

// The payment's kind's line element, as a request names it.
std::string RequestLine(const KindInfo& kind, const PaymentKind& payment, bool modify) {
    const LineInfo* line = kind.LineByRet(payment.line);
    if (line == nullptr) return Name(payment.line);
    return Name(modify ? line->mod : line->add);
}

}  // namespace

bool IsPaymentKind(const KindInfo& kind) { return PaymentKindOf(kind) != nullptr; }

bool GivesApplications(const KindInfo& kind, pugi::xml_node body) {
    const PaymentKind* payment = PaymentKindOf(kind);
    if (payment == nullptr) return false;
    return static_cast<bool>(body.child(RequestLine(kind, *payment, true).c_str()));
}

void RemoveApplications(const KindInfo& kind, pugi::xml_node payment) {
    const PaymentKind* row = PaymentKindOf(kind);
    if (row == nullptr) return;
    const std::string line = Name(row->line);
    while (pugi::xml_node applied = payment.child(line.c_str())) payment.remove_child(applied);
}

std::vector<Record*> PaymentsApplyingTo(const Company& company, const Record& going) {
    std::vector<Record*> payments;
    if (OpenKindOf(*going.kind) == nullptr) return payments;
    // The paid transaction's links name the payments applied to it; a
    // credit's name the transactions it was set on, whose links name the
    // payments that set it.
    const auto linked = [&](pugi::xml_node holder, auto&& visit) {
        for (pugi::xml_node link : holder.children("LinkedTxn")) {
            const std::string_view id = ChildText(link, "TxnID");
            const KindInfo* kind = KindByName(ChildText(link, "TxnType"));
            Record* record = kind != nullptr ? company.FindById(*kind, id) : company.FindTxnById(id);
            if (record != nullptr) visit(*record);
        }
    };
    const auto consider = [&](Record& record) {
        const PaymentKind* payment = PaymentKindOf(*record.kind);
        if (payment == nullptr || std::find(payments.begin(), payments.end(), &record) != payments.end()) return;
        const std::string line = Name(payment->line);
        for (pugi::xml_node applied : record.node.children(line.c_str())) {
            bool names = ChildText(applied, "TxnID") == going.id;
            for (const SetCredit& set : CreditsOf(applied)) names = names || set.id == going.id;
            if (names) {
                payments.push_back(&record);
                return;
            }
        }
    };
    linked(going.node, [&](Record& record) {
        if (OpenKindOf(*record.kind) != nullptr) {
            linked(record.node, consider);
        } else {
            consider(record);
        }
    });
    return payments;
}

void DropApplicationsTo(const KindInfo& kind, pugi::xml_node payment, std::string_view id) {
    const PaymentKind* row = PaymentKindOf(kind);
    if (row == nullptr) return;
    const std::string line = Name(row->line);
    std::vector<pugi::xml_node> gone;
    for (pugi::xml_node applied : payment.children(line.c_str())) {
        if (ChildText(applied, "TxnID") == id) {
            gone.push_back(applied);
            continue;
        }
        for (const SetCredit& set : CreditsOf(applied)) {
            if (set.id == id) applied.remove_child(set.node);
        }
        if (Pays(*row, applied) <= Money() && CreditsOf(applied).empty()) gone.push_back(applied);
    }
    for (pugi::xml_node applied : gone) payment.remove_child(applied);
}

Money PaymentChange::OpenNow(const Company& company, const Record& record, const OpenKind& open) const {
    if (auto taken = taken_.find(&record); taken != taken_.end()) return taken->second.was_open - taken->second.applied;
    return StoredOpen(company, record, open);
}

void PaymentChange::Take(const Company& company, Record* record, const OpenKind* open, Money amount) {
    auto [taken, fresh] = taken_.try_emplace(record, Taken{record, open, Money(), Money()});
    if (fresh) taken->second.was_open = StoredOpen(company, *record, *open);
    taken->second.applied += amount;
}

void PaymentChange::Link(Record* holder, const Record* linked, Money applied) {
    const Money amount = OpenKindOf(*holder->kind)->link_sign * applied;
    auto [at, fresh] = link_at_.try_emplace({holder, linked}, links_.size());
    if (fresh) {
        links_.push_back({holder, linked, amount});
    } else {
        links_[at->second].amount += amount;
    }
}

void PaymentChange::Apply(const Company& company, const PaymentKind& payment, Record* target, pugi::xml_node line,
                          int sign) {
    const OpenKind* open = OpenKindOf(*target->kind);
    const Money pays = sign * Pays(payment, line);
    Take(company, target, open, pays);
    Link(target, nullptr, pays);
    const KindInfo* creditKind = payment.credit.empty() ? nullptr : KindByName(payment.credit);
    if (creditKind == nullptr) return;
    for (const SetCredit& set : CreditsOf(line)) {
        Record* credit = Named(company, std::span(&payment.credit, 1), set.id);
        if (credit == nullptr) continue;
        const Money amount = sign * set.amount;
        Take(company, credit, OpenKindOf(*creditKind), amount);
        Take(company, target, open, amount);
        Link(target, credit, amount);
        Link(credit, target, amount);
    }
}

void PaymentChange::AutoApply(const Company& company, const KindInfo& kind, const PaymentKind& payment,
                              pugi::xml_node after) {
    pugi::xml_node flag = after.child("IsAutoApply");
    if (!flag) return;
    const std::string_view on = ChildText(after, "IsAutoApply");
    after.remove_child(flag);
    const std::string line = Name(payment.line);
    if ((on != "true" && on != "1") || after.child(line.c_str())) return;
    Money left = Amount(after, kind.total);
    if (left <= Money()) return;
    // The payee's open transactions, oldest first.
    pugi::xml_node payee = after.child(Name(payment.entity).c_str());
    std::vector<std::pair<Company::DateOrder::key_type, std::pair<Record*, Money>>> open;
    for (std::string_view name : payment.pays) {
        if (name.empty()) continue;
        const OpenKind* paid = OpenKindOf(*KindByName(name));
        for (const auto& [key, record] : company.TxnOrder(*KindByName(name))) {
            if (!OfPayee(company, payee, record->node.child(Name(paid->entity).c_str()))) continue;
            if (const Money owed = OpenNow(company, *record, *paid); owed > Money()) {
                open.push_back({key, {record, owed}});
            }
        }
    }
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto apply = [&](Record* record, Money amount) {
        pugi::xml_node applied = after.append_child(line.c_str());
        SetChildText(applied, "TxnID", record->id);
        SetChildText(applied, Name(payment.amount).c_str(), amount.Text());
    };
    // One that owes the payment exactly takes it whole.
    for (const auto& [key, owing] : open) {
        if (owing.second == left) {
            apply(owing.first, left);
            return;
        }
    }
    for (const auto& [key, owing] : open) {
        if (left <= Money()) break;
        const Money amount = std::min(owing.second, left);
        apply(owing.first, amount);
        left -= amount;
    }
}

std::optional<Status> PaymentChange::Work(const Company& company, const KindInfo& kind, const Record* before,
                                          pugi::xml_node after, bool given) {
    const PaymentKind* payment = PaymentKindOf(kind);
    if (payment == nullptr) return std::nullopt;
    kind_ = &kind;
    const std::string line_name = Name(payment->line);
    if (before != nullptr) {
        for (pugi::xml_node line : before->node.children(line_name.c_str())) {
            if (Record* target = NamedBy(company, payment->pays, line)) Apply(company, *payment, target, line, -1);
        }
    }
    if (!after) return std::nullopt;
    if (!given) {
        for (pugi::xml_node line : after.children(line_name.c_str())) {
            if (Record* target = NamedBy(company, payment->pays, line)) Apply(company, *payment, target, line, 1);
        }
        return std::nullopt;
    }
    if (payment->auto_apply) AutoApply(company, kind, *payment, after);
    pugi::xml_node payee = after.child(Name(payment->entity).c_str());
    const std::string field = RequestLine(kind, *payment, before != nullptr) + " " + Name(payment->amount_field);
    const std::span<const std::string_view> credits(&payment->credit, payment->credit.empty() ? 0 : 1);
    // A transaction the line names: one of a kind the payment pays, of its
    // payee or the payee's jobs.
    const auto find = [&](std::span<const std::string_view> kinds, std::string_view id,
                          Record*& found) -> std::optional<Status> {
        found = Named(company, kinds, id);
        if (found == nullptr) {
            if (const Record* other = company.FindTxnById(id)) {
                return status::InvalidLineReference(other->kind->name, id, kind.name);
            }
            return status::ObjectNotFound(id);
        }
        const OpenKind* open = OpenKindOf(*found->kind);
        if (!OfPayee(company, payee, found->node.child(Name(open->entity).c_str()))) {
            return status::InvalidLineReference(found->kind->name, id, kind.name);
        }
        return std::nullopt;
    };
    for (pugi::xml_node line : after.children(line_name.c_str())) {
        Record* target = nullptr;
        if (auto failure = find(payment->pays, ChildText(line, "TxnID"), target)) return failure;
        const std::string_view amount = ChildText(line, Name(payment->amount).c_str());
        if (Amount(line, payment->amount) < Money() || Amount(line, "DiscountAmount") < Money()) {
            return status::InvalidValue(field, amount);
        }
        Money applied = Pays(*payment, line);
        std::vector<std::pair<const Record*, Money>> used;  // of the credits, by this line
        for (const SetCredit& set : CreditsOf(line)) {
            Record* credit = nullptr;
            if (auto failure = find(credits, set.id, credit)) return failure;
            Money left = OpenNow(company, *credit, *OpenKindOf(*credit->kind));
            for (const auto& [earlier, amount_used] : used) left -= earlier == credit ? amount_used : Money();
            if (set.amount < Money() || set.amount > left) {
                return status::InvalidValue(kCreditField, ChildText(set.node, "AppliedAmount"), kMoreThanCredit);
            }
            used.emplace_back(credit, set.amount);
            applied += set.amount;
        }
        const OpenKind* open = OpenKindOf(*target->kind);
        if (applied > OpenNow(company, *target, *open)) {
            return status::InvalidValue(field, amount.empty() ? std::string_view("0.00") : amount, payment->too_much);
        }
        Apply(company, *payment, target, line, 1);
        // The application shows the transaction it pays as it stands after
        // it, and each credit it set as a link.
        SetChildText(line, "TxnType", target->kind->name);
        SetChildText(line, "TxnDate", ChildText(target->node, "TxnDate"));
        if (target->node.child("RefNumber")) SetChildText(line, "RefNumber", ChildText(target->node, "RefNumber"));
        SetChildText(line, Name(payment->balance_after).c_str(), OpenNow(company, *target, *open).Text());
        for (const SetCredit& set : CreditsOf(line)) {
            if (std::string_view(set.node.name()) != "SetCredit") continue;
            const Record* credit = Named(company, credits, set.id);
            const Money amount = set.amount;
            line.remove_child(set.node);
            MoveLink(line, Describe(credit->node, credit->kind->name), amount);
        }
    }
    return std::nullopt;
}

std::vector<const Record*> PaymentChange::Moved() const {
    std::vector<const Record*> moved;
    for (const auto& [record, taken] : taken_) moved.push_back(record);
    return moved;
}

void PaymentChange::Make(Company& company, const MessageDefinitions* form, pugi::xml_node payment) const {
    if (kind_ == nullptr) return;
    for (const auto& [key, taken] : taken_) {
        if (taken.applied.IsZero()) continue;
        pugi::xml_node node = taken.record->node;
        const OpenKind& open = *taken.open;
        const Money left = taken.was_open - taken.applied;
        SetChildText(node, Name(open.balance.element).c_str(), left.Text());
        if (!open.applied.element.empty()) {
            const std::string applied = Name(open.applied.element);
            SetChildText(node, applied.c_str(),
                         (Amount(node, applied) + open.applied.sign * taken.applied).Text());
        }
        if (!open.paid.empty()) SetChildText(node, Name(open.paid).c_str(), left <= Money() ? "true" : "false");
    }
    const Linked self = Describe(payment, kind_->name);
    for (const LinkMove& link : links_) {
        MoveLink(link.holder->node, link.linked != nullptr ? Describe(link.linked->node, link.linked->kind->name) : self,
                 link.amount);
    }
    for (const auto& [key, taken] : taken_) WriteInHostForm(form, taken.record->node);
    if (!taken_.empty()) company.MarkDirty();
}

}  // namespace qbsandbox
