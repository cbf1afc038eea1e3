// Sales orders: customers' orders of items, filled later by invoices.
//
// A SalesOrder is one QuickBooks sales order: a sales form (SalesForm.h)
// that is not posted, with terms (which give its due date), a PO number,
// the transactions linked to it, QuickBooks' word on whether invoices have
// filled it and whether it was closed by hand, and a total of its subtotal
// and tax that follows its lines. A customer brings its terms, sales tax
// code and item and both addresses. QuickBooks modifies sales orders from
// qbXML 3.0: below it a stored order refuses every restricted change (a
// new reference number is no restricted change). Its flags travel as
// "true" and "false", its requests' addresses as four lines; Validate keeps
// a line with an item or a description, and linked transactions do not
// stand in for lines. The line warnings reach its clients through Warning.
//
// SalesOrders is its collection: the template's queries (no paid status
// in qbXML: one other than all is refused), commit,
// delete and void, keyed by TxnID; Add, which gives a new order the
// company's defaults and the values given; and the numbering of an order's
// add by QuickBooks through its older processor (AutoGenerateSONumbers,
// TxnAutoNumber.h), which sends an order QuickBooks holds already as a
// modify of the session alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "library/engine/TxnCollection.h"
#include "library/framework/Signal.h"
#include "library/sales/SalesForm.h"

namespace quadrel {

class SalesOrder final : public SalesForm<SalesOrder> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "SalesOrder",
        .class_name = "SalesOrder",
        .mirror_table = "SalesOrder",
        .object_type = ywObjectTypeSalesOrder,
        .keying = TxnKeying::ByTxnId,
        .validate_field = TxnValidateField::Position,
        .master_getter = "SalesOrders",
        .guard = TxnGuard::Flagged,
        .refusal_level = RefusalLevel::Below3_0,
        .line_keep = TxnLineKeep::ItemOrDescription,
        .queries_take_paid_status = false,
        .queries_take_account = false,
        .auto_numbering = true,
        // qbXML has sales orders from 3.0: the older processor's add too.
        .numbered_add_version = Amount::FromWhole(3),
    };
    static constexpr SalesFormRules kRules{
        .customer_copies_terms = true,
        .checks_customer_and_account = true,
        .terms_give_due_date = true,
        .total_follows_lines = true,
    };
    static std::span<const Field<SalesOrder>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    SalesOrder() = default;

    // A line's warning (ywEnumWarning and its catalogue text).
    RareSignal<std::int32_t&, std::string&> Warning;

    using SalesFormBase::Terms;
    using SalesFormBase::SetTerms;
    using SalesFormBase::PONumber;
    using SalesForm::SetPONumber;
    using SalesFormBase::LinkedTxns;

    bool IsManuallyClosed() const noexcept { return is_manually_closed_; }
    void SetIsManuallyClosed(bool closed) { Change(&SalesOrder::is_manually_closed_, closed); }
    bool IsFullyInvoiced() const noexcept { return is_fully_invoiced_; }
    void SetIsFullyInvoiced(bool invoiced) { Change(&SalesOrder::is_fully_invoiced_, invoiced); }
    // Sales orders are never finance charges.
    bool IsFinanceCharge() const noexcept { return false; }
    Amount TotalAmount() const noexcept { return total_; }

protected:
    // As every form, and: the lines' warnings reach Warning.
    void OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) override;

private:
    bool is_manually_closed_ = false;
    bool is_fully_invoiced_ = false;
};

// The values of a new sales order: only those given are set.
struct NewSalesOrder {
    std::optional<std::string> Customer{}, RefNumber{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> BillAddressLine1{}, BillAddressLine2{}, BillAddressLine3{}, BillAddressCity{},
        BillAddressState{}, BillAddressPostalCode{}, BillAddressCountry{};
    std::optional<std::string> ShipAddressLine1{}, ShipAddressLine2{}, ShipAddressLine3{}, ShipAddressCity{},
        ShipAddressState{}, ShipAddressPostalCode{}, ShipAddressCountry{};
    std::optional<std::string> Class{}, CustomerMessage{};
    std::optional<OleDate> DueDate{};
    std::optional<std::string> FOB{};
    std::optional<bool> IsToBePrinted{};
    std::optional<std::string> Memo{}, PONumber{}, SalesRep{};
    std::optional<OleDate> ShipDate{};
    std::optional<std::string> ShipMethod{};
};

class SalesOrders final : public TxnCollection<SalesOrder> {
public:
    // A new order (master collection only: 0x800403FD): due and ship dates
    // of today and the company's defaults (taxable sales tax code, FOB,
    // sales tax item, ship method, printing), then the values given. New
    // and unkeyed; nothing is checked or sent before Commit. A refused
    // value, a stale default among them, raises and nothing is added.
    Pointer Add(const NewSalesOrder& values = {});

    // Whether a commit of one order has QuickBooks number it, through its
    // older processor (opened once for the session when this is set on,
    // above qbXML 2.1; at 2.1 or below it stays off).
    bool AutoGenerateSONumbers() const noexcept { return AutoNumbering(); }
    void SetAutoGenerateSONumbers(bool on) { SetAutoNumbering(on); }
};

}  // namespace quadrel
