// Inventory adjustments: changes of the quantity on hand or of the value of
// inventory and assembly items.
//
// An InventoryAdjustment is posted against an adjustment account (looked
// up as it is set), optionally for a customer or job, a class and, from
// qbXML 10.0 with multi-location inventory on, an inventory site. It can
// only be added: once QuickBooks holds it, its setters are refused and its
// modify body raises. Its application custom fields are kept and saved on
// request; its commit saves none.
//
// An invAdjLine adjusts one item. Setting its item looks the item up in
// QuickBooks (a refused lookup passes its error on; 0x800407D1 when there
// is no such item, 0x800407D2 for an item that is neither an inventory part
// nor an assembly) and keeps the item's value on hand and average cost of
// that moment. The line is a value adjustment when its value difference is
// not what its quantity difference costs at that average (compared as
// money); it then sends the new value, and from qbXML 10.0 its quantity
// difference with it. Otherwise it sends the quantity difference, or the
// new quantity when the difference is 0. invAdjLines holds the lines of
// one adjustment by position; a parsed adjustment's lines take none.
//
// InventoryAdjustments is the collection: the template's queries (no paid
// status, no linked transactions, no reference-number queries), delete, and
// a commit of the new members, each keyed by its position first. Members
// are unkeyed, but for the one GetByTxnID fetches. There is no void.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/ledger/LedgerTxn.h"
#include "library/records/LineList.h"

namespace quadrel {

class invAdjLine {
public:
    static constexpr std::string_view kClassName = "InventoryAdjustmentLine";

    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }
    // Made on first use; only ever cleared.
    std::shared_ptr<yxErrors> Errors();
    const std::string& TxnLineId() const noexcept { return txn_line_id_; }

    // The item's FullName; setting it looks the item up (see the file
    // comment). Only a new line takes an item (0x800403EA otherwise).
    const std::string& Item() const noexcept { return item_->FullName(); }
    void SetItem(std::string_view full_name);
    // Stored without any check or marking.
    double QuantityDifference() const noexcept { return quantity_difference_; }
    void SetQuantityDifference(double difference) noexcept { quantity_difference_ = difference; }
    double NewQuantity() const noexcept { return new_quantity_; }
    void SetNewQuantity(double quantity) noexcept { new_quantity_ = quantity; }
    Amount ValueDifference() const noexcept { return value_difference_; }
    void SetValueDifference(Amount difference) noexcept { value_difference_ = difference; }
    // The item's figures when it was set; 0 on a parsed line.
    Amount OnHandValue() const noexcept { return on_hand_value_; }
    double OnHandAverageCost() const noexcept { return on_hand_average_cost_; }

    // Reads an InventoryAdjustmentLineRet element; the line ends Clean.
    void FromDom(platform::XmlNode node);
    ywEnumObjectState ObjectState() const noexcept { return state_; }

private:
    friend class invAdjLines;
    // True when the line sends a value adjustment (see the file comment).
    bool IsValueAdjustment() const;
    // One InventoryAdjustmentLineAdd.
    void WriteAdjustmentLineAdd(xmlBldr& builder) const;

    std::string txn_line_id_;
    std::shared_ptr<yxListObjectRef> item_ = yxListObjectRef::Make(ywListItems);
    double quantity_difference_ = 0;
    double new_quantity_ = 0;
    Amount value_difference_;
    Amount on_hand_value_;
    double on_hand_average_cost_ = 0;
    ywEnumObjectState state_ = ywObjectStateNew;
    UserDataValue user_data_;
    std::shared_ptr<yxErrors> errors_;
};

class invAdjLines {
public:
    static constexpr std::string_view kClassName = "invAdjLines";

    ywEnumObjectState ObjectState() const noexcept { return state_; }
    std::shared_ptr<yxErrors> Errors();

    // A new line with the values given (its item set first: a refused item
    // adds nothing), at the end. Only while the lines are New (0x800403EA
    // otherwise).
    std::shared_ptr<invAdjLine> Add(std::string_view item = {}, double quantity_difference = 0,
                                    Amount value_difference = {}, double new_quantity = 0);
    bool ItemExists(long position) const noexcept { return lines_.Exists(position); }
    const std::shared_ptr<invAdjLine>& Item(long position) const { return lines_.Item(position); }
    long Count() const noexcept { return lines_.Count(); }
    // Only while New (0x800403EA otherwise).
    void Remove(long position);
    // Always; the state stays.
    void Clear() noexcept { lines_.Clear(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    friend class InventoryAdjustment;  // its line set
    // An InventoryAdjustmentLineRet at the end; the lines are Clean from then on.
    void AddParsedLine(platform::XmlNode node);
    void WriteLines(xmlBldr& builder) const;

    void RequireNew() const;

    LineList<invAdjLine> lines_;
    ywEnumObjectState state_ = ywObjectStateNew;
    std::shared_ptr<yxErrors> errors_;
};

class InventoryAdjustment final : public TxnObject<InventoryAdjustment, LedgerTxnBase> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "InventoryAdjustment",
        .class_name = "InventoryAdjustment",
        .mirror_table = "InventoryAdjustment",
        .object_type = ywObjectTypeInventoryAdjustment,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::Position,
        .modifiable = false,
        .master_getter = "InventoryAdjustments",
        .guard = TxnGuard::NewOnly,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .failure_field = TxnFailureField::CollectionKey,
        .saves_custom_fields = false,
        .no_lines_field = "Lines",
        .single_name_queries_count = false,
        .given_member_failure_at_zero = true,
    };
    static std::span<const Field<InventoryAdjustment>> Fields();
    static std::span<const TxnLineElement> LineKinds();

    InventoryAdjustment();

    // Looked up as set: an account of no such name (an empty name too)
    // raises 0x800407E3; a customer name of none 0x800407E2 (an empty one
    // keeps the customer); a class name of none 0x800407DD (an empty one
    // clears it). Only while New (0x800403EA otherwise).
    const std::string& Account() const noexcept { return account_->FullName(); }
    void SetAccount(std::string_view name);
    const std::string& Customer() const noexcept { return customer_->FullName(); }
    void SetCustomer(std::string_view name);
    const std::string& Class() const noexcept { return class_->FullName(); }
    void SetClass(std::string_view name);
    // Only while New.
    void SetTxnDate(OleDate date) { Change(&InventoryAdjustment::txn_date_, date); }
    void SetRefNumber(std::string ref_number) { Change(&InventoryAdjustment::ref_number_, std::move(ref_number)); }
    // Plain values: stored without marking; a stored adjustment never sends them.
    void SetMemo(std::string memo) { SetMemoValue(std::move(memo)); }
    std::int32_t TxnNumber() const noexcept { return txn_number_; }
    void SetTxnNumber(std::int32_t number) noexcept { txn_number_ = number; }
    // The site's FullName ("" without one). Taken from qbXML 10.0 with
    // multi-location inventory on (not looked up; only while New), else
    // nothing happens.
    const std::string& InventorySiteRef() const noexcept { return site_->FullName(); }
    void SetInventorySiteRef(std::string name);

    const std::shared_ptr<invAdjLines>& Lines() const noexcept { return lines_.Lines(); }

    // An adjustment has no record of its own in the library's record file.
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

protected:
    std::span<TxnLineSet* const> LineSets() override { return sets_; }
    // A parse keys the adjustment by its TxnID (the collection files only
    // the one GetByTxnID fetches under it).
    void AfterParse() override { SetCollectionKey(TxnId()); }

private:
    static bool SiteWritten(const InventoryAdjustment& adjustment, Body);

    class LineSet final : public TxnLineSet {
    public:
        const std::shared_ptr<invAdjLines>& Lines() const noexcept { return lines_; }
        long LineCount() const override { return lines_->Count(); }
        void ClearLines() override { lines_->Clear(); }
        void AddParsedLine(platform::XmlNode node, bool) override { lines_->AddParsedLine(node); }
        bool ValidateLine(long position) override;
        // No line is dropped: lines have no rule of their own.
        bool IsLineEmpty(long) const override { return false; }
        void RemoveLine(long position) override { lines_->Remove(position); }
        void SetLinesClean() override {}  // the first parsed line does it
        bool LinesDirty() const override { return false; }
        void WriteLines(xmlBldr& builder, bool as_ret, bool mod_mode) override {
            if (!as_ret && !mod_mode) lines_->WriteLines(builder);
        }

    private:
        std::shared_ptr<invAdjLines> lines_ = std::make_shared<invAdjLines>();
    };

    std::shared_ptr<yxListObjectRef> account_ = yxListObjectRef::Make(ywListAccounts);
    std::shared_ptr<yxListObjectRef> customer_ = yxListObjectRef::Make(ywListCustomers);
    std::shared_ptr<yxListObjectRef> class_ = yxListObjectRef::Make(ywListClasses);
    std::shared_ptr<yxListObjectRef> site_ = yxListObjectRef::Make(ywListInventorySites);
    LineSet lines_;
    TxnLineSet* sets_[1] = {&lines_};
};

// The values of a new adjustment; a date of 0 keeps today, a TxnNumber of
// 0 sets none.
struct NewInventoryAdjustment {
    std::string Account{}, Class{}, Customer{}, Memo{}, RefNumber{};
    OleDate TxnDate{};
    std::int32_t TxnNumber = 0;
    std::string InventorySite{};
};

class InventoryAdjustments final : public TxnCollection<InventoryAdjustment> {
public:
    // A new adjustment (master collection only: 0x800403FD) through its own
    // setters: an account that cannot be found, an omitted one too, raises
    // 0x800407E3 and nothing is added. Lines go through its Lines.
    Pointer Add(const NewInventoryAdjustment& values = {});

    // Commit without a member.
    std::int32_t CommitAll() { return Commit(); }

private:
    // QuickBooks keeps adjustments it cannot void: they are deleted.
    using TxnCollectionBase::Void;
};

}  // namespace quadrel
