// Estimates: priced quotations to customers.
//
// An Estimate is one QuickBooks estimate: a sales form (SalesForm.h) of item
// lines quoted to a customer, kept active or inactive, with terms (which
// give its due date), a PO number, the transactions linked to it and a
// total of its subtotal and tax that follows its lines. A customer brings
// its terms, its sales tax code and item and its bill-to address, not its
// ship-to address. QuickBooks modifies estimates from qbXML 3.0: below it a
// stored estimate refuses every restricted change. Its lines are written in
// the estimate's form, which carries a markup; Validate keeps a line with
// an item. The line warnings reach its clients through Warning.
//
// Estimates is its collection: the template's queries (qbXML has no paid
// status for estimates, one other than all is refused; linked transactions
// from 3.0, asked for below it refused; MaxReturned sent by every query
// whose qbXML request takes it, by names too), commit, delete and Add. Its
// members carry no keys: Item finds them by position, and an estimate
// fetched by GetByTxnID by its CollectionKey once it has one.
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

class Estimate final : public SalesForm<Estimate> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "Estimate",
        .class_name = "Estimate",
        .mirror_table = "Estimate",
        .object_type = ywObjectTypeEstimate,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::Position,
        .master_getter = "Estimates",
        .guard = TxnGuard::Flagged,
        .refusal_level = RefusalLevel::Below3_0,
        .line_keep = TxnLineKeep::Item,
        .queries_take_paid_status = false,
        .failure_field = TxnFailureField::CollectionKey,
        .linked_txns_from = Amount::FromWhole(3),
    };
    static constexpr SalesFormRules kRules{
        .customer_copies_terms = true,
        .checks_customer_and_account = true,
        .customer_copies_ship_to = false,
        .terms_give_due_date = true,
        .total_follows_lines = true,
    };
    static std::span<const Field<Estimate>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    Estimate() = default;

    // A line's warning (ywEnumWarning and its catalogue text).
    RareSignal<std::int32_t&, std::string&> Warning;

    using SalesFormBase::Terms;
    using SalesFormBase::SetTerms;
    using SalesFormBase::PONumber;
    using SalesForm::SetPONumber;
    using SalesFormBase::LinkedTxns;
    using SalesFormBase::Total;

    // False for a new estimate; requests carry it from qbXML 3.0.
    bool IsActive() const noexcept { return is_active_; }
    void SetIsActive(bool active) { Change(&Estimate::is_active_, active); }
    Amount TotalAmountInHomeCurrency() const noexcept { return total_in_home_currency_; }

protected:
    // As every form, and: the lines' warnings reach Warning.
    void OnLineEvent(ywEnumEventTypes& event_id, std::string& event_param) override;

private:
    bool is_active_ = false;
    Amount total_in_home_currency_;
};

// The values of a new estimate: only those given are set.
struct NewEstimate {
    std::optional<std::string> Customer{}, RefNumber{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> BillAddressLine1{}, BillAddressLine2{}, BillAddressLine3{}, BillAddressCity{},
        BillAddressState{}, BillAddressPostalCode{}, BillAddressCountry{};
    std::optional<std::string> Class{}, CustomerMessage{};
    std::optional<OleDate> DueDate{};
    std::optional<std::string> FOB{};
    std::optional<bool> IsToBePrinted{};
    std::optional<std::string> Memo{}, PONumber{}, SalesRep{};
};

class Estimates final : public TxnCollection<Estimate> {
public:
    // A new estimate (master collection only: 0x800403FD) with the values
    // given; no company defaults. New and unkeyed; a refused value raises
    // and nothing is added.
    Pointer Add(const NewEstimate& values = {});

private:
    // QuickBooks voids no estimates; the collection has no lookup of
    // several ids and no entity list of values.
    using TxnCollectionBase::GetByEntityV;
    using TxnCollectionBase::GetMultiple;
    using TxnCollectionBase::Void;
};

}  // namespace quadrel
