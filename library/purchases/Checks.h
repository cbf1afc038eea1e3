// Checks: the checks written out of the company's bank accounts.
//
// A Check is money paid out of a bank account to a payee, itemised by
// expense lines and item lines whose total is its amount (a spending form,
// SpendingForm.h). Its account must be a bank account; once QuickBooks
// holds a check none of its header fields can change but the tax-included
// flag of the UK and Australian editions, the tax totals and the address
// (which its modify carries); a check number
// and "to be printed" exclude each other; QuickBooks modifies checks only
// from qbXML 6.0. Its amount is also given in words for printing
// (AmountAsString). It is read from CheckRet records and written as
// CheckAdd and CheckMod bodies.
//
// Checks is its collection: the template's queries (linked transactions
// from qbXML 7.0, where a check query has them; no several ids or paid
// status, which it never has), commit, delete and void (TxnCollection.h),
// and Add, which makes a check to be printed unless told otherwise.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/purchases/SpendingForm.h"

namespace quadrel {

class Check final : public SpendingForm<Check> {
public:
    static constexpr TxnDescriptor kDescriptor = SpendingDescriptor("Check", ywObjectTypeCheck, "Checks", true);
    static std::span<const Field<Check>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    Check() = default;

    bool IsToBePrinted() const noexcept { return is_to_be_printed_; }
    void SetIsToBePrinted(bool printed) { Change(&Check::is_to_be_printed_, printed); }
    // A bank account of the company, which keeps its ListID: another type
    // or an unknown (or empty) name raises 0x800407E3 and keeps the old one.
    void SetAccount(std::string_view name);
    using SpendingFormBase::SetSalesTaxCode;
    using SpendingFormBase::IsTaxIncluded;
    using SpendingForm::SetIsTaxIncluded;

    // The amount spelled out for printing; error 9 for a negative amount.
    std::string AmountAsString() const;

    // The stored state; a Clean check whose address was changed reads
    // Dirty, so that its commit sends the modify that carries the address
    // and a late line load keeps the change.
    ywEnumObjectState ObjectState() const override;

protected:
    // The account and the check-number rule, in every state.
    void ValidateFirst(yxErrors& errors) override;

private:
    bool is_to_be_printed_ = false;
};

class Checks final : public SpendingCollection<Check> {
public:
    struct NewCheck {
        std::string Account{}, PayeeEntity{};
        OleDate TxnDate{};
        std::string RefNumber{};
        bool IsToBePrinted = true;
        std::string Memo{};
        std::string AddressLine1{}, AddressLine2{}, AddressLine3{}, AddressCity{}, AddressState{},
            AddressPostalCode{}, AddressCountry{};
    };
    // A new check (master collection only: 0x800403FD) dated today unless
    // a date is given; the account only when one is named. A refused value
    // raises and nothing is added.
    Pointer Add(const NewCheck& values);
    Pointer Add() { return Add(NewCheck{}); }
};

}  // namespace quadrel
