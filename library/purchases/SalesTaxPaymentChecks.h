// Sales-tax payment checks: the checks by which the company paid the sales
// tax it collected, read from QuickBooks and never written.
//
// A SalesTaxPaymentCheck is a bank check to the tax agency whose lines
// (salesTaxCheckLine, in salesTaxCheckLines) say how much was paid for
// which sales-tax item. It has the header of a check (bank account, payee,
// date, number, memo, address, amount as read, to be printed) and its
// amount in words, and it is read-only: once read, every setter is refused,
// no line can be removed, Validate answers False without recording
// anything, its add body is empty and its modify body is refused; a line
// asked to write itself refuses ("Insert not supported"). It is read from
// SalesTaxPaymentCheckRet records; lines not read with it are read late,
// through the company root's collection. The application's own custom
// fields read with it land in ApplicationFields, which SaveDataExtensions
// stores; it has no public custom fields, so values of owner "0" are
// dropped.
//
// SalesTaxPaymentChecks is its collection: the template's queries (without
// paid status, several ids or linked transactions, none of which the query
// has in qbXML: a paid status asked for is refused) and Validate, and
// nothing that writes: no Add, Delete, Void or Commit. The company root makes it on the first read.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"
#include "library/framework/Amount.h"
#include "library/records/Address.h"
#include "library/records/TxnCustomFields.h"
#include "platform/collections/KeyedCollection.h"

namespace quadrel {

// One paid line: a sales-tax item and the amount paid for it.
class salesTaxCheckLine {
public:
    salesTaxCheckLine() = default;

    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    std::shared_ptr<yxErrors> Errors();
    const std::string& TxnLineId() const noexcept { return txn_line_id_; }
    const std::string& SalesTaxItem() const noexcept { return sales_tax_item_->FullName(); }
    quadrel::Amount Amount() const noexcept { return amount_; }
    // Reads a SalesTaxPaymentCheckLineRet; the line is Clean afterwards.
    void FromDom(platform::XmlNode node);

    // The line's 1-based position, given when the lines are written.
    const std::string& Key() const noexcept { return key_; }
    void SetKey(std::string key) { key_ = std::move(key); }
    // Clears the line's errors; a read line is always sound.
    bool ValidateLine();
    // Refused: the library never adds such a line (0x800403EB "Insert not
    // supported").
    [[noreturn]] void WriteSalesTaxCheckLine(xmlBldr& builder, bool mod_mode) const;

private:
    ywEnumObjectState state_ = ywObjectStateNew;
    std::string key_;
    std::string txn_line_id_;
    std::shared_ptr<yxListObjectRef> sales_tax_item_ = yxListObjectRef::Make(ywListItems);
    quadrel::Amount amount_;
    UserDataValue user_data_;
    std::shared_ptr<yxErrors> errors_;
};

// The lines of one check, in the order read, without keys.
class salesTaxCheckLines {
public:
    using Entry = std::shared_ptr<salesTaxCheckLine>;

    ywEnumObjectState ObjectState() const noexcept { return state_; }
    std::shared_ptr<yxErrors> Errors();
    bool ItemExists(long position) const { return position >= 1 && position <= Count(); }
    Entry Item(long position) const { return lines_.Item(position); }
    long Count() const noexcept { return lines_.Count(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    // Empties the lines; the state stays.
    void Clear() { lines_.Clear(); }
    // Refused with 0x800403EA once a line was read.
    void Remove(long position);

    // A line read from a record; the lines are Clean afterwards.
    void AddParsedLine(platform::XmlNode node);
    // Keys each line by its position and asks it to write itself, which
    // the first line refuses. Nothing writes these lines: the check's add
    // body is empty.
    void WriteLines(xmlBldr& builder, bool mod_mode);

private:
    ywEnumObjectState state_ = ywObjectStateNew;
    platform::KeyedCollection<Entry> lines_;
    std::shared_ptr<yxErrors> errors_;
};

// The lines as the transaction template sees them.
class SalesTaxCheckLineSet final : public TxnLineSet {
public:
    const std::shared_ptr<salesTaxCheckLines>& Lines() const noexcept { return lines_; }

    long LineCount() const override { return lines_->Count(); }
    void ClearLines() override { lines_->Clear(); }
    void AddParsedLine(platform::XmlNode node, bool) override { lines_->AddParsedLine(node); }
    bool ValidateLine(long position) override { return lines_->Item(position)->ValidateLine(); }
    bool IsLineEmpty(long) const override { return false; }
    void RemoveLine(long position) override { lines_->Remove(position); }
    void SetLinesClean() override {}
    bool LinesDirty() const override { return false; }
    // Requests refuse the lines; the check has no record body to hold them.
    void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override {
        if (!as_ret) lines_->WriteLines(builder, mod_mode);
    }

private:
    std::shared_ptr<salesTaxCheckLines> lines_ = std::make_shared<salesTaxCheckLines>();
};

class SalesTaxPaymentCheck final : public TxnObject<SalesTaxPaymentCheck> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "SalesTaxPaymentCheck",
        .class_name = "SalesTaxPaymentCheck",
        .mirror_table = "SalesTaxPaymentCheck",
        .object_type = ywObjectTypeSalesTaxPaymentCheck,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .modifiable = false,
        .master_getter = "SalesTaxPaymentChecks",
        .guard = TxnGuard::NewOnly,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .validates = false,
    };
    static std::span<const Field<SalesTaxPaymentCheck>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    SalesTaxPaymentCheck() = default;

    const std::string& Account() const noexcept { return account_->FullName(); }
    const std::string& PayeeEntity() const noexcept { return payee_->FullName(); }
    const std::shared_ptr<quadrel::Address>& Address() const noexcept { return address_; }
    quadrel::Amount Amount() const noexcept { return amount_; }
    bool IsToBePrinted() const noexcept { return is_to_be_printed_; }
    // The amount spelled out for printing; error 9 for a negative amount.
    std::string AmountAsString() const;
    // The lines; a check read without them reads itself again first.
    std::shared_ptr<salesTaxCheckLines> Lines();

    // The session's registered owner id and type 51 at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return custom_fields_.ApplicationFields(); }
    // Stores the changed application values for transaction `txn_id`;
    // true when that commit recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override {
        return custom_fields_.CommitApplicationFields(txn_id) != 0;
    }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return custom_fields_.ApplicationFields(); }

    // Every setter is refused once the check was read (0x800403EA).
    void SetTxnDate(OleDate date) { Change(&SalesTaxPaymentCheck::txn_date_, date); }
    void SetRefNumber(std::string number) {
        Change(&SalesTaxPaymentCheck::ref_number_, std::move(number));
        MarkRefNumberSet();
    }
    void SetMemo(std::string memo) { Change(&SalesTaxPaymentCheck::memo_, std::move(memo)); }
    void SetAmount(quadrel::Amount amount) { Change(&SalesTaxPaymentCheck::amount_, amount); }
    void SetIsToBePrinted(bool printed) { Change(&SalesTaxPaymentCheck::is_to_be_printed_, printed); }
    void SetAccount(std::string name) { ChangeRef(&SalesTaxPaymentCheck::account_, std::move(name)); }
    void SetPayeeEntity(std::string name) { ChangeRef(&SalesTaxPaymentCheck::payee_, std::move(name)); }

    // Nothing is written: the library never adds such a check.
    std::int32_t XMLInsert(xmlBldr&) override { return 0; }
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

protected:
    std::span<TxnLineSet* const> LineSets() override { return sets_; }

private:
    std::shared_ptr<yxListObjectRef> account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> payee_ = yxListObjectRef::Make(ywListEntity);
    std::shared_ptr<quadrel::Address> address_ = MakeReadOnlyAddress();  // no request carries it
    quadrel::Amount amount_;
    bool is_to_be_printed_ = false;
    SalesTaxCheckLineSet lines_;
    TxnLineSet* sets_[1] = {&lines_};
    TxnCustomFields custom_fields_{kDescriptor.object_type};
};

class SalesTaxPaymentChecks final : public TxnCollection<SalesTaxPaymentCheck> {
public:
    // No paid status: the query has none in qbXML.
    long GetBySingleAccount(std::string_view account, bool with_children, bool include_line_items = true,
                            std::string_view mdb_path = {}) {
        return TxnCollectionBase::GetBySingleAccount(account, with_children, include_line_items, qbPaidStatusAll,
                                                     mdb_path);
    }

private:
    // A read-only collection: nothing of the template that writes.
    using TxnCollectionBase::Commit;
    using TxnCollectionBase::Commit2;
    using TxnCollectionBase::Delete;
    using TxnCollectionBase::Void;
    using TxnCollectionBase::GetMultiple;
    using TxnCollectionBase::IncludeLinkedTxns;
    using TxnCollectionBase::SetIncludeLinkedTxns;
};

}  // namespace quadrel
