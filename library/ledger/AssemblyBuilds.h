// Assembly builds: units of an inventory assembly made out of its
// components.
//
// An AssemblyBuild names the assembly item (looked up as it is set: an
// item that is no assembly, or none, raises 0x800407DE), a date, a
// reference number, a memo and the quantity to build, and reads the
// pending flag and the quantities QuickBooks works out (can build, on hand,
// on sales orders). It has no lines and no custom fields, and can only be
// added: once QuickBooks holds it, its setters are refused with 0x800403EA
// (a change would only make it Dirty, which no commit can send: its
// modify body raises "Modify not allowed"). Its Validate runs no rule of
// its own but starts from no errors, so that what a refused commit left on
// a build does not keep it from every later commit.
//
// AssemblyBuilds is the collection: the date queries (by transaction or by
// modified date; a macro only of transaction dates), the query by id,
// GetAll as QuickBooks' whole-table query, delete, and a commit of the
// new members, each keyed by its position first. Members are unkeyed. Builds have no line items, paid status,
// linked transactions, entity or account queries, and no void.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"

namespace quadrel {

class AssemblyBuild final : public TxnObject<AssemblyBuild> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "BuildAssembly",
        .class_name = "BuildAssembly",
        .mirror_table = "BuildAssembly",
        .object_type = ywObjectTypeBuildAssembly,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .modifiable = false,
        .queries_take_entity = false,
        .master_getter = "AssemblyBuilds",
        .guard = TxnGuard::NewOnly,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .queries_take_account = false,
        .failure_field = TxnFailureField::CollectionKey,
        .lines_required = false,
        .saves_custom_fields = false,
        .modify_refusal = "Modify not allowed",
        .queries_take_line_items = false,
        .whole_table_get_all = true,
        .given_member_failure_at_zero = true,
    };
    static std::span<const Field<AssemblyBuild>> Fields();
    static std::span<const TxnLineElement> LineKinds() { return {}; }

    AssemblyBuild();

    // The assembly's FullName; see the file comment. Only while New.
    const std::string& Item() const noexcept { return item_->FullName(); }
    void SetItem(std::string_view full_name);
    // Only while New (0x800403EA otherwise).
    void SetTxnDate(OleDate date) { Change(&AssemblyBuild::txn_date_, date); }
    void SetRefNumber(std::string ref_number) { Change(&AssemblyBuild::ref_number_, std::move(ref_number)); }
    void SetMemo(std::string memo) { Change(&AssemblyBuild::memo_, std::move(memo)); }
    double QuantityToBuild() const noexcept { return quantity_to_build_; }
    void SetQuantityToBuild(double quantity) { Change(&AssemblyBuild::quantity_to_build_, quantity); }
    // QuickBooks' values.
    bool IsPending() const noexcept { return is_pending_; }
    double QuantityCanBuild() const noexcept { return quantity_can_build_; }
    double QuantityOnHand() const noexcept { return quantity_on_hand_; }
    double QuantityOnSalesOrder() const noexcept { return quantity_on_sales_order_; }

    // A build has no record of its own in the library's record file.
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }

private:
    std::shared_ptr<yxListObjectRef> item_ = yxListObjectRef::Make(ywListItems);
    bool is_pending_ = false;
    double quantity_to_build_ = 0;
    double quantity_can_build_ = 0;
    double quantity_on_hand_ = 0;
    double quantity_on_sales_order_ = 0;
};

// The values of a new build; a date of 0 is now.
struct NewAssemblyBuild {
    std::string Item{};
    OleDate TxnDate{};
    std::string RefNumber{}, Memo{};
    double QuantityToBuild = 0;
};

class AssemblyBuilds final : public TxnCollection<AssemblyBuild> {
public:
    // A new build (master collection only: 0x800403FD) through its own
    // setters; an item that is no assembly raises 0x800407DE and nothing
    // is added. An empty item leaves the build without one.
    Pointer Add(const NewAssemblyBuild& values = {});

    // The whole-table query: MaxReturned is not sent.
    long GetAll(long max_returned = 0, std::string_view mdb_path = {}) {
        return TxnCollectionBase::GetAll(false, max_returned, qbPaidStatusAll, mdb_path);
    }
    // QuickBooks has no macro of modified dates: asked for one, the query
    // raises 0x800403ED naming it and sends nothing.
    long GetByDateMacro(std::int32_t date_macro, bool use_modified_date = false, long max_returned = 0,
                        std::string_view mdb_path = {}) {
        if (use_modified_date) RefuseQueryOption(kModifiedDateMacro);
        return TxnCollectionBase::GetByDateMacro(date_macro, false, max_returned, qbPaidStatusAll, mdb_path);
    }
    long GetByDateSpan(OleDate from_date, OleDate to_date, bool use_modified_date = false, long max_returned = 0,
                       std::string_view mdb_path = {}) {
        return TxnCollectionBase::GetByDateSpan(from_date, to_date, use_modified_date, false, max_returned,
                                                qbPaidStatusAll, mdb_path);
    }

    // Commit without a member.
    std::int32_t CommitAll() { return Commit(); }

private:
    // Queries qbXML has no form of for builds, and no void.
    using TxnCollectionBase::GetByAccount;
    using TxnCollectionBase::GetByEntity;
    using TxnCollectionBase::GetByEntityV;
    using TxnCollectionBase::GetByRefNumber;
    using TxnCollectionBase::GetByRefNumberMatch;
    using TxnCollectionBase::GetBySingleAccount;
    using TxnCollectionBase::GetBySingleEntity;
    using TxnCollectionBase::GetMultiple;
    using TxnCollectionBase::Void;
};

}  // namespace quadrel
