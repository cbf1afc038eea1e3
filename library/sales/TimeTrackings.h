// Time entries: hours worked, for customers and jobs.
//
// A TimeTracking is one QuickBooks time entry: who did the work (an entity
// of the mixed name list), on which date, for how long (hours and minutes,
// sent as "PT<h>H<m>M"), for which customer or job, with which service
// item, wage payroll item and class, with notes, and whether the time is
// billable or billed already. It has no lines, addresses, reference number,
// terms, totals or custom fields, and raises no events. Every setter makes a
// stored entry Dirty; the references are looked up first, and a name that
// resolves to nothing changes nothing and says nothing (an unknown wage
// item raises 0x800407DE). Requests name references by ListID first. The
// billable flags travel as "IsBillable" up to qbXML 5.0 and as one
// "BillableStatus" after it. Validate clears its errors and checks that a
// named entity exists.
//
// TimeTrackings is its collection: queries by date, entity (qbXML's
// "TimeTrackingEntityFilter", which names entities by FullName only), id
// and all (GetAll as one full-table request), commit and delete, and Add.
// No query names custom fields, line items, linked transactions or a paid
// status, no member carries a key, and no custom field is saved after a
// commit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/TxnCollection.h"
#include "library/engine/TxnObject.h"

namespace quadrel {

class TimeTracking final : public TxnObject<TimeTracking> {
public:
    static constexpr TxnDescriptor kDescriptor{
        .kind = "TimeTracking",
        .class_name = "TimeTracking",
        .mirror_table = "TimeTracking",
        .object_type = ywObjectTypeTimeTracking,
        .keying = TxnKeying::None,
        .validate_field = TxnValidateField::CollectionKey,
        .master_getter = "TimeTrackings",
        .guard = TxnGuard::NewOnly,
        .queries_take_paid_status = false,
        .queries_take_linked_txns = false,
        .queries_take_owner_ids = false,
        .queries_take_account = false,
        .queries_take_ref_number = false,
        .failure_field = TxnFailureField::CollectionKey,
        .lines_required = false,
        .entity_filter = "TimeTrackingEntityFilter",
        .saves_custom_fields = false,
        .queries_take_line_items = false,
    };
    static std::span<const Field<TimeTracking>> Fields();
    static std::span<const TxnLineElement> LineKinds() { return {}; }

    TimeTracking();

    void SetTxnDate(OleDate date) { Change(&TimeTracking::txn_date_, date); }
    // The references: a name found (and of the setter's kind) replaces the
    // reference; an empty or unknown name changes nothing; a name of
    // another kind (an item that is not a service item) raises the type
    // mismatch.
    const std::string& Entity() const noexcept { return entity_->FullName(); }
    void SetEntity(std::string_view name);
    const std::string& Customer() const noexcept { return customer_->FullName(); }
    void SetCustomer(std::string_view name);
    const std::string& Class() const noexcept { return class_->FullName(); }
    void SetClass(std::string_view name);
    const std::string& ItemService() const noexcept { return item_service_->FullName(); }
    void SetItemService(std::string_view name);
    // A wage payroll item of the company (0x800407DE "Item code does not
    // exist" when unknown); an empty name empties the reference.
    const std::string& PayrollItemWage() const noexcept { return payroll_item_wage_->FullName(); }
    void SetPayrollItemWage(std::string_view name);

    std::int16_t Hours() const noexcept { return hours_; }
    void SetHours(std::int16_t hours);
    // Not limited to 0..59.
    std::int16_t Minutes() const noexcept { return minutes_; }
    void SetMinutes(std::int16_t minutes);
    // "PT" + hours + "H" + minutes + "M"; the setter takes "PT[nH][nM][nS]"
    // with each part optional (seconds dropped) and raises the type
    // mismatch for other text, changing nothing.
    std::string Duration() const;
    void SetDuration(std::string_view text);
    // False when QuickBooks answered a Duration no part of which reads as
    // above: the entry is loaded all the same, with 0 hours and minutes.
    bool DurationReadable() const noexcept { return duration_readable_; }
    // As QuickBooks answered; never sent.
    Amount Rate() const noexcept { return rate_; }
    void SetRate(Amount rate) { Change(&TimeTracking::rate_, rate); }
    const std::string& Notes() const noexcept { return notes_; }
    void SetNotes(std::string notes) { Change(&TimeTracking::notes_, std::move(notes)); }
    bool IsBillable() const noexcept { return is_billable_; }
    void SetIsBillable(bool billable) { Change(&TimeTracking::is_billable_, billable); }
    // From qbXML 6.0 (0x800403ED below, after the entry was marked).
    bool IsBilled() const noexcept { return is_billed_; }
    void SetIsBilled(bool billed);

protected:
    // An entity named must exist (0x800407DA), in every state. Validate
    // starts from empty errors, as every kind's does: a second check of the
    // same entry reports its fault once, not once per call.
    void ValidateAlways(yxErrors& errors) override;

private:
    friend struct TimeTrackingDuration;
    // The parse of an answer's Duration.
    void ReadDuration(std::string_view text);

    static const FieldCodec<TimeTracking> kBillableStatusField;
    // The silent reference setters: `Kind` is the class the object found
    // must be (yxListObject: any entry of the list).
    template <class Kind>
    void SetFoundRef(std::shared_ptr<yxListObjectRef>& held, std::int32_t list_type, std::string_view name);

    std::shared_ptr<yxListObjectRef> entity_ = yxListObjectRef::Make(ywListEntity);
    std::shared_ptr<yxListObjectRef> customer_ = yxListObjectRef::Make(ywListCustomers);
    std::shared_ptr<yxListObjectRef> item_service_ = yxListObjectRef::Make(ywListItems);
    std::shared_ptr<yxListObjectRef> class_ = yxListObjectRef::Make(ywListClasses);
    std::shared_ptr<yxListObjectRef> payroll_item_wage_ = yxListObjectRef::Make(ywListPayrollItemWages);
    std::int16_t hours_ = 0;
    std::int16_t minutes_ = 0;
    bool duration_readable_ = true;
    Amount rate_;
    std::string notes_;
    bool is_billable_ = false;
    bool is_billed_ = false;
};

// The values of a new time entry: only those given are set.
struct NewTimeTracking {
    std::optional<std::int16_t> DurationHours{}, DurationMinutes{};
    std::optional<std::string> Entity{};
    std::optional<OleDate> TxnDate{};
    std::optional<std::string> Customer{}, ServiceItem{};
    std::optional<Amount> Rate{};
    std::optional<std::string> Class{}, PayrollItemWage{}, Notes{};
    std::optional<bool> IsBillable{};
};

class TimeTrackings final : public TxnCollection<TimeTracking> {
public:
    // A new entry (master collection only: 0x800403FD), dated today unless
    // a date is given, with the values given through the entry's setters.
    // A refused value raises and nothing is added.
    Pointer Add(const NewTimeTracking& values = {});

    // The queries; each replaces the members with the entries of the
    // response (a database path hands it to the mirror instead) and returns
    // the member count. QuickBooks has no macro of modified dates: asked
    // for one, GetByDateMacro raises 0x800403ED naming it and sends nothing.
    long GetByDateMacro(std::int32_t date_macro, bool use_modified_date = false, long max_returned = 0,
                        std::string_view mdb_path = {});
    long GetByDateSpan(OleDate from_date, OleDate to_date, bool use_modified_date = false, long max_returned = 0,
                       std::string_view mdb_path = {}) {
        return TxnCollection::GetByDateSpan(from_date, to_date, use_modified_date, false, max_returned,
                                            qbPaidStatusAll, mdb_path);
    }
    // With children, the first name alone (the filter names no children).
    long GetByEntity(std::span<const std::string> entities, bool with_children, std::string_view mdb_path = {}) {
        return TxnCollection::GetByEntity(entities, with_children, false, 0, qbPaidStatusAll, mdb_path);
    }
    long GetBySingleEntity(std::string_view entity, bool with_children, bool /*include_line_items*/ = true,
                           std::string_view mdb_path = {}) {
        return TxnCollection::GetBySingleEntity(entity, with_children, false, mdb_path);
    }
    // Every entry, in one full-table request (MaxReturned is not sent).
    long GetAll(long max_returned = 0, std::string_view mdb_path = {});
    Pointer GetByTxnID(std::string_view txn_id, bool /*include_line_items*/ = true, std::string_view mdb_path = {}) {
        return TxnCollection::GetByTxnID(txn_id, false, mdb_path);
    }

private:
    // Not in qbXML's time-entry queries: custom fields, linked
    // transactions, accounts, reference numbers, several ids; no void.
    using TxnCollectionBase::GetByAccount;
    using TxnCollectionBase::GetByEntityV;
    using TxnCollectionBase::GetByRefNumber;
    using TxnCollectionBase::GetByRefNumberMatch;
    using TxnCollectionBase::GetBySingleAccount;
    using TxnCollectionBase::GetMultiple;
    using TxnCollectionBase::IncludeDataExtensions;
    using TxnCollectionBase::IncludeLinkedTxns;
    using TxnCollectionBase::SetIncludeDataExtensions;
    using TxnCollectionBase::SetIncludeLinkedTxns;
    using TxnCollectionBase::Void;
};

}  // namespace quadrel
