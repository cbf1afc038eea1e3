// Sales receipts: sales paid at once.
//
// A SalesReceipt is one QuickBooks sales receipt: a sales form (SalesForm.h)
// that instead of terms, a receivables account and linked payments carries
// the customer's check number, the payment method, the account the money
// is deposited to and QuickBooks' total. QuickBooks adds receipts but never
// modifies them: every setter, the deposit account's too, refuses a stored
// receipt (0x800403EA), since no request of a stored receipt would carry
// the new value, and a Dirty one cannot be committed ("ModRq not
// supported"). A receipt keeps a line with an item or a description.
//
// SalesReceipts is its collection: the template's queries (no paid status,
// no linked transactions: qbXML has neither for sales receipts, and either
// asked for is refused; GetMultiple, whose qbXML query takes owner ids,
// asks for the custom fields as the other queries do), commit, delete and
// void, and Add. Its members carry no keys: Item finds them by position.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "library/engine/TxnCollection.h"
#include "library/sales/SalesForm.h"

namespace quadrel {

class SalesReceipt final : public SalesForm<SalesReceipt> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "SalesReceipt",
        .class_name = "SalesReceipt",
        .mirror_table = "SalesReceipt",
        .object_type = ywObjectTypeSalesReceipt,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::Position,
        .modifiable = false,
        .master_getter = "SalesReceipts",
        .guard = TxnGuard::NewOnly,
        .line_keep = TxnLineKeep::ItemOrDescription,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .failure_field = TxnFailureField::CollectionKey,
    };
    static constexpr SalesFormRules kRules{};
    static std::span<const Field<SalesReceipt>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    SalesReceipt();

    using SalesFormBase::AmountIncludesVAT;
    using SalesForm::SetAmountIncludesVAT;
    using SalesFormBase::Total;

    const std::string& CheckNumber() const noexcept { return check_number_; }
    void SetCheckNumber(std::string number) { Change(&SalesReceipt::check_number_, std::move(number)); }
    const std::string& PaymentMethod() const noexcept { return payment_method_->FullName(); }
    void SetPaymentMethod(std::string name) { ChangeRef(&SalesReceipt::payment_method_, std::move(name)); }
    // Reaches QuickBooks only with the receipt's add: refused on a stored
    // receipt as the other fields are.
    const std::string& DepositToAccount() const noexcept { return deposit_to_account_->FullName(); }
    void SetDepositToAccount(std::string name) { ChangeRef(&SalesReceipt::deposit_to_account_, std::move(name)); }

private:
    std::string check_number_;
    std::shared_ptr<yxListObjectRef> payment_method_ = yxListObjectRef::Make(ywListPaymentMethods);
    std::shared_ptr<yxListObjectRef> deposit_to_account_ = yxListObjectRef::Make(ywListAccounts);
};

// The values of a new sales receipt: only those given are set.
struct NewSalesReceipt {
    std::optional<std::string> Customer{}, CheckNumber{}, RefNumber{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> DepositToAccount{}, PaymentMethod{};
    std::optional<std::string> BillAddressLine1{}, BillAddressLine2{}, BillAddressLine3{}, BillAddressCity{},
        BillAddressState{}, BillAddressPostalCode{}, BillAddressCountry{};
    std::optional<std::string> ShipAddressLine1{}, ShipAddressLine2{}, ShipAddressLine3{}, ShipAddressCity{},
        ShipAddressState{}, ShipAddressPostalCode{}, ShipAddressCountry{};
    std::optional<std::string> Class{}, CustomerMessage{};
    std::optional<OleDate> DueDate{};
    std::optional<std::string> FOB{};
    std::optional<bool> IsPending{}, IsToBePrinted{};
    std::optional<std::string> Memo{}, SalesRep{};
    std::optional<OleDate> ShipDate{};
    std::optional<std::string> ShipMethod{};
};

class SalesReceipts final : public TxnCollection<SalesReceipt> {
public:
    // A new receipt (master collection only: 0x800403FD) with the values
    // given; no company defaults. New and unkeyed; a refused value raises
    // and nothing is added.
    Pointer Add(const NewSalesReceipt& values = {});
};

}  // namespace quadrel
