// VendorCredits: what vendors owe the company back.
//
// A VendorCredit is one QuickBooks vendor credit: a purchase form
// (PurchaseForm.h) whose amount is the total of both line sets. QuickBooks
// cannot modify it, so once read from or added to QuickBooks its flagged
// fields never change at any qbXML version, and a commit refuses a changed
// one ("ModRq not supported") before anything is sent. It keeps an item
// line with an item and an expense line with an account. It is read from
// VendorCreditRet records and written as VendorCreditAdd bodies.
//
// VendorCredits is its collection: the template's queries (no paid
// status; linked transactions are asked for from qbXML 2.0), commit,
// delete and void, never
// keyed; Add, which gives a new credit its vendor, date, number and memo.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "library/engine/TxnCollection.h"
#include "library/purchases/PurchaseForm.h"

namespace quadrel {

class VendorCredit final : public PurchaseForm<VendorCredit> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "VendorCredit",
        .class_name = "VendorCredit",
        .mirror_table = "VendorCredit",
        .object_type = ywObjectTypeVendorCredit,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .modifiable = false,
        .master_getter = "VendorCredits",
        .guard = TxnGuard::NewOnly,
        .line_keep = TxnLineKeep::Item,
        .queries_take_paid_status = false,
        // qbXML asks for a vendor credit's linked transactions from 2.0.
        .linked_txns_from = quadrel::Amount::FromWhole(2),
        .links_in_record = false,
        .no_lines_field_set = 0,
    };
    static std::span<const Field<VendorCredit>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    VendorCredit() = default;

    void SetTxnDate(OleDate date) { Change(&VendorCredit::txn_date_, date); }
    // The total of both line sets (QuickBooks' after a parse, until a line
    // amount changes).
    quadrel::Amount Amount() const noexcept { return total_; }
    // The credit in the company's home currency, as QuickBooks answered it
    // (multicurrency companies, qbXML 8.0 and up); 0 otherwise.
    quadrel::Amount CreditAmountInHomeCurrency() const noexcept { return credit_amount_in_home_currency_; }

private:
    quadrel::Amount credit_amount_in_home_currency_;
};

// The values of a new vendor credit: only those given are set.
struct NewVendorCredit {
    std::optional<std::string> Vendor{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> RefNumber{}, Memo{};
};

class VendorCredits final : public TxnCollection<VendorCredit> {
public:
    // A new vendor credit (master collection only: 0x800403FD): the vendor
    // when given, the transaction date when given, the reference number
    // when not empty, the memo. New and unkeyed; a refused value raises and
    // nothing is added.
    Pointer Add(const NewVendorCredit& values = {});

    // From qbXML 2.0 (0x800403ED below, the flag unchanged).
    void SetIncludeLinkedTxns(bool include);
};

}  // namespace quadrel
