// What a payment pays: the open amounts, paid flags and links of the
// transactions a received payment, a bill payment or a customer refund is
// applied to.
//
// QuickBooks keeps an invoice's, a statement charge's or a bill's open
// amount as what is left of it after every payment, credit and discount
// applied to it, and a credit's as what is left to use; the paid
// transaction lists each payment and credit it took as a linked
// transaction, and the payment shows each transaction it pays with that
// transaction's balance after it. Which payments pay which kinds, and which
// elements of each follow, are tables in Payments.cpp. A change of a
// payment (an add, a modify that gives its applications, a delete, a void)
// is worked out and checked first, against the company as it is, and is
// made on the paid transactions only once the payment itself is stored: a
// refused request leaves every record as it was.
#pragma once

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sandbox/Company.h"
#include "sandbox/KindTable.h"
#include "sandbox/Money.h"
#include "sandbox/Status.h"

namespace qbsandbox {

class MessageDefinitions;
struct PaymentKind;
struct OpenKind;

// Whether records of `kind` are applied to other transactions.
bool IsPaymentKind(const KindInfo& kind);

// Whether a modify body of a payment of `kind` gives its applications
// (which then replace those it had).
bool GivesApplications(const KindInfo& kind, pugi::xml_node body);

// Drops a payment's applications: a voided payment pays nothing.
void RemoveApplications(const KindInfo& kind, pugi::xml_node payment);

// The payments applied to `going` (an open transaction that is deleted or
// voided) or setting it as a credit, found through its links.
std::vector<Record*> PaymentsApplyingTo(const Company& company, const Record& going);

// Drops from a payment of `kind` its applications to the transaction `id`
// and the credits it sets from it; an application left paying nothing goes
// too. The payment keeps its amount.
void DropApplicationsTo(const KindInfo& kind, pugi::xml_node payment, std::string_view id);

class PaymentChange {
public:
    // Works out the change from `before` (the payment as stored; null for an
    // add) to `after` (the payment as it will be stored, a scratch record;
    // null for a delete or void) of a payment of `kind`: what `before` paid
    // is given back, what `after` pays is taken. With `given`, the
    // applications of `after` are new (an add, or a modify listing them):
    // a received payment's IsAutoApply is turned into applications, each
    // application is checked (a transaction of a kind the payment pays, of
    // its payee or one of the payee's jobs, open for at least what is
    // applied to it, credits of the same payee with as much left) and shows
    // the paid transaction's type, date, number and balance after it, and
    // each credit it sets becomes a link of the application. Otherwise they
    // are taken as they stand. Fails with the status QuickBooks answers an
    // application it refuses; nothing is changed then, nor by a success.
    std::optional<Status> Work(const Company& company, const KindInfo& kind, const Record* before, pugi::xml_node after,
                               bool given);

    // Makes the change worked out on the paid transactions and credits:
    // their open amounts, applied amounts, paid flags and linked
    // transactions. `payment` is the payment as stored (for a delete or
    // void, before it goes): its links on them show its id, type, date and
    // number. The records changed are written in the host's form.
    void Make(Company& company, const MessageDefinitions* form, pugi::xml_node payment) const;

    // The transactions and credits the change worked out moves.
    std::vector<const Record*> Moved() const;

private:
    // What is applied to (positive) or given back by (negative) one open
    // transaction, and what it had open before.
    struct Taken {
        Record* record;
        const OpenKind* open;
        Money was_open;
        Money applied;
    };
    // A link of `holder` to `linked` (null: the payment itself) whose
    // amount moves by `amount`, what is given back and taken again netted
    // (a link that stays keeps its place); a link with nothing left goes.
    struct LinkMove {
        Record* holder;
        const Record* linked;
        Money amount;
    };

    // What a transaction has open as worked out so far.
    Money OpenNow(const Company& company, const Record& record, const OpenKind& open) const;
    void Take(const Company& company, Record* record, const OpenKind* open, Money amount);
    void Link(Record* holder, const Record* linked, Money applied);
    // Takes (`sign` 1) or gives back (-1) what an application pays: its
    // amount and discount, and the credits it sets, both of the paid
    // transaction and of the credits.
    void Apply(const Company& company, const PaymentKind& payment, Record* target, pugi::xml_node line, int sign);
    // Turns a received payment's IsAutoApply into applications: the whole
    // payment to the payee's open transaction that owes exactly as much,
    // else to the payee's open transactions, oldest first, while it lasts.
    void AutoApply(const Company& company, const KindInfo& kind, const PaymentKind& payment, pugi::xml_node after);

    const KindInfo* kind_ = nullptr;
    std::unordered_map<const Record*, Taken> taken_;
    std::vector<LinkMove> links_;  // in the order first moved
    std::map<std::pair<const Record*, const Record*>, std::size_t> link_at_;
};

}  // namespace qbsandbox
