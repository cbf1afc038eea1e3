// One debit or credit line of a general journal entry.
//
// The journal entry's line collection makes the lines (new ones through its
// Add, parsed ones from JournalDebitLine / JournalCreditLine elements); the
// journal entry writes each line into its add, modify and record bodies and
// checks each one before a commit. References resolve through the company's
// lists: the account list, the class list and the mixed name list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/Amount.h"
#include "library/framework/Errors.h"
#include "library/framework/ObjectState.h"
#include "library/records/LineSupport.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

class JournalEntryLine {
public:
    static constexpr std::string_view kClassName = "JournalEntryLine";

    JournalEntryLine();

    // From qbXML 3.0 (both).
    std::int32_t BillableStatus() const;
    void SetBillableStatus(std::int32_t status);
    const std::string& TxnLineId() const noexcept { return txn_line_id_; }
    bool IsDebit() const noexcept { return is_debit_; }
    void SetIsDebit(bool debit) noexcept { is_debit_ = debit; }
    Amount GetAmount() const noexcept { return amount_; }
    // A stored line becomes Dirty, so that the change is sent (left Clean,
    // the journal entry would send no modify for it and the change is lost).
    void SetAmount(Amount amount);
    // "#,##0.00", or "" for 0.
    std::string AmountAsString() const;
    // "" is 0; a text that is not a number raises 0x80040404.
    void SetAmountAsString(std::string_view text);
    std::shared_ptr<yxErrors> Errors() { return errors_; }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    const std::string& Account() const;
    // Only while New; a name that names no account raises 0x800403F6.
    void SetAccount(std::string full_name);
    const std::string& Class() const;
    void SetClass(std::string full_name);
    const std::string& Entity() const;
    // Only while New; a name that names no entity raises 0x800407DA.
    void SetEntity(std::string full_name);
    const std::string& Memo() const noexcept { return memo_; }
    // A stored line becomes Dirty, so that the change is sent, as for the
    // amount.
    void SetMemo(std::string memo);
    const std::string& SalesTaxItem() const;
    void SetSalesTaxItem(std::string full_name);
    ywEnumObjectState ObjectState() const noexcept { return state_; }

private:
    friend class JournalEntryLines;
    friend class JournalEntry;  // its line set
    friend class LineAccess;
    void ReadJournalLine(platform::XmlNode node);
    // The add element (JournalDebitLine / JournalCreditLine) or, with
    // `is_mod`, JournalLineMod.
    void WriteJournalLine(xmlBldr& builder, bool is_mod);
    bool ValidateLine();
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }

    void Change() noexcept {
        if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    }
    void RequireNew() const;
    yxListObjectRef& SalesTaxRef() const;

    bool is_debit_ = true;
    Amount amount_;
    bool amount_changed_ = false;
    bool memo_changed_ = false;
    std::shared_ptr<yxListObjectRef> account_;
    std::shared_ptr<yxListObjectRef> class_;
    std::shared_ptr<yxListObjectRef> entity_;
    mutable std::shared_ptr<yxListObjectRef> sales_tax_item_;
    std::string memo_;
    std::string txn_line_id_;
    std::int32_t billable_status_ = 0;
    std::shared_ptr<yxErrors> errors_;
    UserDataValue user_data_;
    ywEnumObjectState state_ = ywObjectStateNew;
};

}  // namespace quadrel
