// Bills: what the company owes its vendors.
//
// A Bill is one QuickBooks vendor bill: a purchase form (PurchaseForm.h)
// with terms, from which its due date follows whenever its transaction
// date, its terms or its vendor (who brings its own terms) change (a due
// date set before the transaction date gives way to the terms'), and its
// discount date and amount on every read; a header sales tax code and tax-
// included flag that only hosts outside the US send; the amount due of
// both line sets, the open amount and the paid flag QuickBooks answers. It
// keeps an item line with an item or a linked line and an expense line
// with an account, and linked transactions stand in for lines. It is read
// from BillRet records and written as BillAdd and BillMod bodies.
//
// Bills is its collection: the template's queries, commit, delete and void
// (TxnCollection.h); Add, which gives a new bill its dates, terms and vendor
// (its due date ten days on while it has no terms), and ReloadLines, the
// late line load.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "library/engine/TxnCollection.h"
#include "library/purchases/PurchaseForm.h"

namespace quadrel {

class Bill final : public PurchaseForm<Bill> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "Bill",
        .class_name = "Bill",
        .mirror_table = "Bill",
        .object_type = ywObjectTypeBill,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .master_getter = "Bills",
        .guard = TxnGuard::Flagged,
        .line_keep = TxnLineKeep::ItemOrLinkedTxn,
        .linked_txns_excuse_no_lines = true,
        .links_in_add = true,
        .failure_field = TxnFailureField::CollectionKey,
        // qbXML's BillAdd has LinkToTxnID from 4.0: below it QuickBooks
        // refuses the whole request, so the links stay out there.
        .links_min_version = Amount::FromWhole(4),
        .no_lines_field_set = 0,
    };
    static std::span<const Field<Bill>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    // A new bill is due ten days after its date.
    Bill() = default;

    // The transaction date; the due date is worked out again from it and
    // the terms (ApplyTerms), replacing any due date set before.
    void SetTxnDate(OleDate date);
    OleDate DueDate() const noexcept { return due_date_; }
    // Stored as given; nothing is recomputed. A later transaction date, or
    // terms set later, give theirs.
    void SetDueDate(OleDate date) { Change(&Bill::due_date_, date); }
    // Terms of the company (0x800407D4 when unknown); an empty name changes
    // nothing. The due date follows.
    using PurchaseFormBase::Terms;
    using PurchaseFormBase::SetTerms;
    // Hosts outside the US send it (PurchaseForm.h).
    using PurchaseFormBase::SalesTaxCode;
    using PurchaseFormBase::SetSalesTaxCode;
    using PurchaseFormBase::IsTaxIncluded;
    void SetIsTaxIncluded(bool included) { Change(&Bill::is_tax_included_, included); }
    // Kept on the object only: no request carries it.
    bool IsToBePrinted() const noexcept { return is_to_be_printed_; }
    void SetIsToBePrinted(bool printed) {
        GuardField(kPurchaseFlagged);
        is_to_be_printed_ = printed;
    }

    // The total of both line sets (QuickBooks' after a parse, until a line
    // amount changes).
    Amount AmountDue() const noexcept { return total_; }
    Amount AmountDueInHomeCurrency() const noexcept { return amount_due_in_home_currency_; }
    // From qbXML 2.0 (0x800403ED below).
    bool IsPaid() const;

    // From the terms on every read: none without terms.
    OleDate DiscountDate() const;
    // The terms' percentage of AmountDue, rounded to cents (halves up); 0
    // without terms.
    Amount DiscountAmount() const;

    // The due date from the terms applied to TxnDate: ten days on without
    // terms, the standard terms' days on, or the date-driven terms' day of
    // this month or, with fewer days left than they ask, of the next (a
    // day past the month's end runs on into the next month).
    void ApplyTerms();

protected:
    void OnVendorChanged(quadrel::Vendor& vendor) override { SetTerms(vendor.Terms()); }
    void OnTermsChanged() override { ApplyTerms(); }

private:
    OleDate due_date_;
    Amount amount_due_in_home_currency_;
    bool is_paid_ = false;
    bool is_to_be_printed_ = false;
};

// The values of a new bill: only those given are set.
struct NewBill {
    std::optional<std::string> Vendor{};
    std::optional<OleDate> TxnDate{};
    std::optional<OleDate> DueDate{};
    std::optional<std::string> Terms{}, RefNumber{}, Memo{};
};

class Bills final : public TxnCollection<Bill> {
public:
    // A new bill (master collection only: 0x800403FD): the memo, the
    // reference number when not empty, the transaction date (now when none
    // is given), the terms and the vendor when given (the vendor's own terms
    // replace the ones given), each through its setter, so the due date
    // follows; a due date given (not 0) is applied last and survives. New
    // and unkeyed; a refused value raises and nothing is added.
    Pointer Add(const NewBill& values = {});

    // Reads `bill` again with its lines (the late line load); the members
    // are not touched.
    void GetMe(Bill& bill) { ReloadLines(bill); }
};

}  // namespace quadrel
