// Invoices: the customer invoices of the company.
//
// An Invoice is one QuickBooks invoice: a sales form (SalesForm.h) with a
// receivables account, terms (which give it its due date, its discount date
// and its suggested discount), a PO number, the transactions linked to it
// (the payments and credits applied), the amount applied and the balance
// left. Its lines' warnings and short stock reach its clients through the
// events Warning and NoQuantity, and it refuses itself a line's tax item
// that its header's tax item holds. It is read from InvoiceRet records,
// written as InvoiceAdd and InvoiceMod bodies, and saved with its terms and
// the company into the library's own record file (SaveAsVarnock).
//
// Invoices is its collection: the template's queries, commit, delete and
// void (TxnCollection.h), keyed by TxnID; Add, which gives a new invoice the
// company's defaults and the values given; GetMe, the late line load; and
// the numbering of an invoice's add by QuickBooks through its older
// processor (AutoGenerateInvoiceNumbers, TxnAutoNumber.h), which sends an
// invoice QuickBooks holds already as a modify of the session alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "library/engine/TxnCollection.h"
#include "library/framework/Signal.h"
#include "library/sales/SalesForm.h"

namespace quadrel {

class Invoice final : public SalesForm<Invoice> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "Invoice",
        .class_name = "Invoice",
        .mirror_table = "Invoice",
        .object_type = ywObjectTypeInvoice,
        .keying = TxnKeying::ByTxnId,
        .validate_field = TxnValidateField::Position,
        .master_getter = "Invoices",
        .guard = TxnGuard::Flagged,
        .reload_takes_linked_txns = true,
        .line_keep = TxnLineKeep::DescriptionOrAmount,
        .linked_txns_excuse_no_lines = true,
        .links_in_add = true,
        .auto_numbering = true,
    };
    static constexpr SalesFormRules kRules{
        .customer_copies_terms = true,
        .customer_tax_by_edition = true,
        .checks_customer_and_account = true,
    };
    static std::span<const Field<Invoice>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    Invoice() = default;

    // A line's warning (ywEnumWarning and its catalogue text), and an
    // inventory item a line holds more of than is free.
    RareSignal<std::int32_t&, std::string&> Warning;
    RareSignal<std::shared_ptr<yxItem>&> NoQuantity;

    using SalesFormBase::ARAccount;
    using SalesFormBase::SetARAccount;
    using SalesFormBase::Terms;
    using SalesFormBase::SetTerms;
    using SalesFormBase::PONumber;
    using SalesForm::SetPONumber;
    using SalesFormBase::AmountIncludesVAT;
    using SalesForm::SetAmountIncludesVAT;
    using SalesFormBase::LinkedTxns;

    // From qbXML 2.0 (0x800403ED below).
    bool IsPaid() const;
    bool IsFinanceCharge() const noexcept { return is_finance_charge_; }
    Amount AppliedAmount() const noexcept { return applied_amount_; }
    Amount BalanceRemaining() const noexcept { return balance_remaining_; }
    Amount BalanceRemainingInHomeCurrency() const noexcept { return balance_remaining_in_home_currency_; }
    Amount SuggestedDiscountAmount() const noexcept { return suggested_discount_amount_; }
    OleDate SuggestedDiscountDate() const noexcept { return suggested_discount_date_; }

    // The due date and the discount date from the terms applied to TxnDate,
    // and the discount on the balance; nothing without terms. A later
    // TxnDate applies them again, unless a due date was set since.
    void ApplyTerms();

    // Writes the record file at `path`: the invoice's terms (when it has
    // some), the company as a vendor and the invoice, as query responses.
    // Returns 0.
    std::int32_t SaveAsVarnock(const std::filesystem::path& path);

protected:
    void OnTermsChanged() override { ApplyTerms(); }
    // The subtotal and the tax, then the suggested discount and the
    // balance (the tax is not part of it).
    void RecalculateTotals() override;
    // As every form, and: a tax item the header holds is refused here
    // (0x800407E0); warnings and short stock reach the events.
    void OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) override;
    // Non-US editions: the currencies of the receivables account and the
    // customer must match (0x800407F3), whatever the state.
    void ValidateAlways(yxErrors& errors) override;

private:
    bool is_paid_ = false;
    bool is_finance_charge_ = false;
    Amount applied_amount_, balance_remaining_, balance_remaining_in_home_currency_, suggested_discount_amount_;
    OleDate suggested_discount_date_;
};

// The values of a new invoice (and of a new credit memo): only those given
// are set, so an omitted one differs from an empty one.
struct NewInvoice {
    std::optional<std::string> Customer{}, RefNumber{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> ARAccount{};
    std::optional<std::string> BillAddressLine1{}, BillAddressLine2{}, BillAddressLine3{}, BillAddressCity{},
        BillAddressState{}, BillAddressPostalCode{}, BillAddressCountry{};
    std::optional<std::string> ShipAddressLine1{}, ShipAddressLine2{}, ShipAddressLine3{}, ShipAddressCity{},
        ShipAddressState{}, ShipAddressPostalCode{}, ShipAddressCountry{};
    std::optional<std::string> Class{}, CustomerMessage{};
    std::optional<OleDate> DueDate{};
    std::optional<std::string> FOB{};
    std::optional<bool> IsPending{}, IsToBePrinted{};
    std::optional<std::string> Memo{}, PONumber{}, SalesRep{};
    std::optional<OleDate> ShipDate{};
    std::optional<std::string> ShipMethod{};
};

class Invoices final : public TxnCollection<Invoice> {
public:
    // A new invoice (master collection only: 0x800403FD): due and ship
    // dates of today and the company's defaults (taxable sales tax code,
    // FOB, sales tax item, ship method, printing), the receivables account
    // given or else the company's first one, then the values given. New and
    // unkeyed; nothing is checked or sent before Commit. A refused value
    // raises and nothing is added.
    Pointer Add(const NewInvoice& values = {});

    // Whether a commit of one New invoice has QuickBooks number it, through
    // its older processor (opened once when this is set on, above qbXML
    // 2.1; at 2.1 or below it stays off). While it is on, a stored invoice
    // committed alone is sent as a modify, also when it is Clean.
    bool AutoGenerateInvoiceNumbers() const noexcept { return AutoNumbering(); }
    void SetAutoGenerateInvoiceNumbers(bool on) { SetAutoNumbering(on); }

    // Reads `invoice` again with its lines and linked transactions (the
    // late line load); the members are not touched.
    void GetMe(Invoice& invoice) { ReloadLines(invoice); }
};

}  // namespace quadrel
