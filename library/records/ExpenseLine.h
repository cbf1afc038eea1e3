// Expense lines of purchase transactions (bills, checks, credit-card
// charges and credits, vendor credits, purchase orders, item receipts):
// one line posts an amount to an account, optionally for a customer or job
// and a class, and the line list keeps them in order and totals them.
//
// The owning transaction hands the list its object type and event relay,
// feeds it the ExpenseLineRet elements of a response and asks it to write
// the lines into its add, modify or record body.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/engine/TxnEventSink.h"
#include "library/framework/Amount.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/records/LineList.h"
#include "library/records/LineSupport.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;
class yxListObjectRef;

class txnExpenseLine {
public:
    static constexpr std::string_view kClassName = "txnExpenseLine";

    txnExpenseLine();

    // Non-US editions only (0x80040408 on a US edition).
    const std::string& TaxCode() const;
    void SetTaxCode(std::string full_name);
    const std::string& TxnLineId() const noexcept { return txn_line_id_; }
    // From qbXML 2.0 (0x800403ED below).
    std::int32_t BillableStatus() const;
    void SetBillableStatus(std::int32_t status);
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    std::shared_ptr<yxErrors> Errors();
    // Only while New. A name that names no account (0x800403F6) or a
    // non-posting account (0x8004070F) is refused; "" clears it unchecked.
    void SetAccount(std::string full_name);
    const std::string& Account() const;
    // Only while New; a name that names no customer or job raises 0x800407DC.
    void SetCustomer(std::string full_name);
    const std::string& Customer() const;
    void SetClass(std::string full_name);
    const std::string& Class() const;
    // An equal value changes nothing; otherwise tells the owner.
    void SetAmount(Amount amount);
    Amount GetAmount() const noexcept { return amount_; }
    // "" is 0; a text that is not a number raises 0x80040404.
    void SetAmountAsString(std::string_view text);
    // "#,##0.00", or "" for 0.
    std::string AmountAsString() const;
    // Only while New.
    void SetMemo(std::string memo);
    const std::string& Memo() const noexcept { return memo_; }
    void FromDom(platform::XmlNode node);
    // Sales-side owners always; purchase-side ones only outside the US from
    // qbXML 5.0 on. Only while New.
    const std::string& SalesTaxCode() const;
    void SetSalesTaxCode(std::string full_name);

private:
    friend class txnExpenseLines;
    friend class ExpenseLineSet;
    friend class LineAccess;
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    void SetEventSink(std::shared_ptr<yxEventSink> sink) { sink_ = std::move(sink); }
    // ExpenseLineRet with `as_ret`, else ExpenseLineMod with `as_mod`, else
    // ExpenseLineAdd. A modify gives a line without an id the id "-1".
    void WriteExpenseLine(xmlBldr& builder, bool as_ret, bool as_mod);
    bool ValidateLine();

    void MarkDirty(bool restricted);

    std::string txn_line_id_;
    std::shared_ptr<yxListObjectRef> account_;
    Amount amount_;
    bool amount_changed_ = false;
    std::string memo_;
    std::shared_ptr<yxListObjectRef> customer_;
    std::shared_ptr<yxListObjectRef> class_;
    bool class_changed_ = false;
    std::int32_t billable_status_ = 0;
    std::shared_ptr<yxListObjectRef> sales_tax_code_;
    std::shared_ptr<yxListObjectRef> tax_code_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
    std::int32_t owner_type_ = 0;
    std::shared_ptr<yxEventSink> sink_;  // the owner's relay; none until the owner hands it down
    UserDataValue user_data_;
};

class txnExpenseLines {
public:
    static constexpr std::string_view kClassName = "txnExpenseLines";
    using Entry = std::shared_ptr<txnExpenseLine>;

    // The stored state; a Clean list with a line that is not Clean reads Dirty.
    ywEnumObjectState ObjectState() const noexcept;
    std::shared_ptr<yxErrors> Errors();
    // A New line with the values given (the account and customer checks
    // apply), inserted before `before` (0 appends); a refused value adds
    // nothing.
    Entry Add(std::string account = {}, Amount amount = {}, std::string memo = {}, std::string class_name = {},
              std::string customer = {}, std::int16_t before = 0);
    bool ItemExists(long position) const noexcept { return lines_.Exists(position); }
    const Entry& Item(long position) const { return lines_.Item(position); }
    void Clear();
    long Count() const noexcept { return lines_.Count(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    Amount Total() const noexcept;
    void Remove(long position);

private:
    friend class ExpenseLineSet;
    friend class LineAccess;
    void SetEventSink(std::shared_ptr<yxEventSink> sink) { sink_ = std::move(sink); }
    void SetOwnerType(std::int32_t object_type) noexcept { owner_type_ = object_type; }
    void AddParsedLine(platform::XmlNode node);
    // Empties the list for the owner's parse: no guard, no event, the
    // state as it was.
    void ClearForParse() noexcept { lines_.Clear(); }
    void WriteLines(xmlBldr& builder, bool as_ret, bool as_mod) const;

    // A stored list refuses changes at qbXML 2.0 and below (0x800403EA).
    void RequireChangeable() const;
    // RequireChangeable, then a stored list becomes Dirty.
    void MarkDirty();

    LineList<txnExpenseLine> lines_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
    std::int32_t owner_type_ = 0;
    std::shared_ptr<yxEventSink> sink_;  // the owner's relay; none until the owner hands it down
};

}  // namespace quadrel
