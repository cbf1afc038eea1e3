// The funds waiting for deposit: the payments QuickBooks holds in
// undeposited funds until a deposit takes them.
//
// An UndepositedFund is one such payment, read-only: the transaction it
// came from (its TxnID, the TxnLineID of the payment in it and its
// qbEnumTxnType), the customer, the date, the reference number and the
// amount. A deposit line deposits it by its TxnId and TxnLineId. Its
// payment method, and the reference number of its source, are filled in
// on request from the source transactions.
//
// UndepositedFunds lists them (ReceivePaymentToDepositQueryRq) keyed by
// TxnID: two funds of one transaction (two payment lines of an invoice)
// are both kept, and the key finds the first. GetAll with IncludeTxns
// completes the funds with one query per kind of source transaction: the
// received payments, the sales receipts and the invoices (with their lines,
// whose payment item names the method) through new collections of those
// kinds that only query; funds of credit memos, journal entries and
// liability adjustments are left as they are. A refused query is recorded
// in Errors.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnObject.h"
#include "library/framework/Errors.h"
#include "library/framework/FrameworkInterfaces.h"
#include "platform/collections/KeyedCollection.h"

namespace quadrel {

class UndepositedFund final : public TxnObject<UndepositedFund> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "ReceivePaymentToDeposit",
        .class_name = "ReceivePayment",
        .mirror_table = "ReceivePaymentToDeposit",
        .object_type = ywObjectTypeReceivePaymentToDeposit,
        .keying = TxnKeying::ByTxnId,
        .validate_field = TxnValidateField::Position,
        .modifiable = false,
    };
    static std::span<const Field<UndepositedFund>> Fields();
    static std::span<const TxnLineElement> LineKinds() { return {}; }

    UndepositedFund() : TxnObject(false) {}

    const std::string& TxnLineId() const noexcept { return txn_line_id_; }
    // qbEnumTxnType of the source transaction.
    std::int32_t TxnType() const noexcept { return txn_type_; }
    const std::string& Customer() const noexcept { return customer_->FullName(); }
    Amount GetAmount() const noexcept { return amount_; }
    // Filled by UndepositedFunds.GetAll with IncludeTxns; empty before.
    const std::string& PaymentMethod() const noexcept { return payment_method_; }

    // A fund has no record of its own in the library's record file.
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

private:
    friend class UndepositedFunds;
    static void ReadTxnType(UndepositedFund& fund, platform::XmlNode node);

    std::string txn_line_id_;
    std::int32_t txn_type_ = 0;
    std::shared_ptr<yxListObjectRef> customer_ = yxListObjectRef::Make(ywListCustomers);
    Amount amount_;
    std::string payment_method_;
};

class UndepositedFunds final : public yxCollection {
public:
    using Pointer = std::shared_ptr<UndepositedFund>;

    UndepositedFunds();
    ~UndepositedFunds() override;

    bool IsMasterCollection() const override { return is_master_; }
    std::shared_ptr<yxErrors> Errors() const { return errors_; }
    long Count() const noexcept { return members_.Count(); }
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view txn_id) const { return members_.Contains(txn_id); }
    // By 1-based position, or the first fund of a TxnID; the store's error
    // when there is none.
    const Pointer& Item(long position) const { return members_.Item(position); }
    const Pointer& Item(std::string_view txn_id) const { return members_.Item(txn_id); }
    void Remove(long position) { members_.Remove(position); }
    void Remove(std::string_view txn_id) { members_.Remove(txn_id); }
    void Clear() { members_.Clear(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

    // Every fund waiting for deposit replaces the members (a database path
    // hands the response to the mirror instead, the members kept); with
    // `include_txns`, the funds held are then completed from their source
    // transactions. A fund of another kind of source stops that with
    // 0x800403F1 before any fund changes. Returns Count.
    long GetAll(bool include_txns, std::string_view mdb_path = {});

protected:
    void SetMasterCollection(bool master) override { is_master_ = master; }

private:
    void LoadFromQueryRs(platform::XmlNode response);
    void FillSourceDetails();

    platform::KeyedCollection<Pointer> members_;
    std::shared_ptr<yxErrors> errors_ = std::make_shared<yxErrors>();
    std::unique_ptr<xmlBldr> builder_;
    bool is_master_ = false;
};

}  // namespace quadrel
