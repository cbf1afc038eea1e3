// Payment terms: standard terms, due a number of days after the transaction
// date with an optional discount for early payment, and date-driven terms,
// due on a day of the month and moved to the next month when the
// transaction falls too close to it. QuickBooks keeps the two kinds apart
// (StandardTerms, DateDrivenTerms) but in one name space, and so does the
// one Terms collection, which queries either kind or both, adds either
// kind, casts a member to its own class and deletes by kind. Terms are
// never modified. Transactions reach a term through yxTerm for their due
// and discount dates; references of list type 15 find it in the registry
// under "Terms".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/framework/Amount.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/OleDate.h"

namespace quadrel {

// The kinds a query or a delete of terms names.
enum qbEnumTermsType : std::int32_t {
    qbTerms = 0,  // both kinds (queries only)
    qbStandardTerms = 1,
    qbDateDrivenTerms = 2,
};

// What the two kinds share: a flat list entry whose setters work only while
// it is New (0x800403EA with the kind as source afterwards), whose modify
// body through the list-object interface writes nothing.
inline constexpr ListDescriptor TermDescriptor(std::string_view kind, ywEnumListObjectType object_type) {
    return {
        .kind = kind,
        .class_name = "Terms",
        .collection_context = "Terms",
        .object_context = kind,
        .mirror_table = kind,
        .registry_key = "Terms",
        .object_type = object_type,
        .list_type = ywListTerms,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not supported",
        .list_object_modify_refusal = "",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
        .list_object_modify_writes_nothing = true,
    };
}

// A standard term: due StdDueDays after the transaction date, with
// DiscountPct off for payment within StdDiscountDays.
class StandardTerm final : public ListObject<StandardTerm>, public yxTerm {
public:
    static constexpr ListDescriptor kDescriptor = TermDescriptor("StandardTerms", ywObjectTypeStandardTerms);
    static std::span<const Field<StandardTerm>> Fields();

    // The day counts as decimal text ("30", "-5"); the setters read such a
    // text and refuse once the term is stored.
    std::string DueDays() const { return std::to_string(std_due_days_); }
    void SetDueDays(std::string_view days);
    std::string DiscountDays() const { return std::to_string(std_discount_days_); }
    void SetDiscountDays(std::string_view days);
    void SetDiscountPercent(Amount percent);

    // yxTerm: the transaction date plus the days, its time of day kept; no
    // discount date while StdDiscountDays is 0.
    bool IsDateDriven() const override { return false; }
    OleDate CalculateDueDate(OleDate post_date) override;
    OleDate CalculateDiscountDate(OleDate post_date) override;
    Amount DiscountPercent() const override { return discount_pct_; }

private:
    std::int16_t std_due_days_ = 0;
    std::int16_t std_discount_days_ = 0;
    Amount discount_pct_;
};

// A date-driven term: due on DayOfMonthDue (the month's last day in a
// shorter month), in the next month when fewer than DueNextMonthDays days
// remain; DiscountPct off for payment by DiscountDayOfMonth.
class DateDrivenTerm final : public ListObject<DateDrivenTerm>, public yxTerm {
public:
    static constexpr ListDescriptor kDescriptor = TermDescriptor("DateDrivenTerms", ywObjectTypeDateDrivenTerms);
    static std::span<const Field<DateDrivenTerm>> Fields();

    std::int16_t DayOfMonthDue() const noexcept { return day_of_month_due_; }
    void SetDayOfMonthDue(std::int16_t day);
    std::int16_t DueNextMonthDays() const noexcept { return due_next_month_days_; }
    void SetDueNextMonthDays(std::int16_t days);
    std::int16_t DiscountDayOfMonth() const noexcept { return discount_day_of_month_; }
    void SetDiscountDayOfMonth(std::int16_t day);
    void SetDiscountPercent(Amount percent);

    // yxTerm: dates at midnight. The discount date is DiscountDayOfMonth of
    // the posting month while that day has not passed, else of the next
    // month, capped at the month's last day as the due day is; none while
    // DiscountDayOfMonth is 0.
    bool IsDateDriven() const override { return true; }
    OleDate CalculateDueDate(OleDate post_date) override;
    OleDate CalculateDiscountDate(OleDate post_date) override;
    Amount DiscountPercent() const override { return discount_pct_; }

private:
    std::int16_t day_of_month_due_ = 0;
    std::int16_t due_next_month_days_ = 0;
    std::int16_t discount_day_of_month_ = 0;
    Amount discount_pct_;
};

class Terms final : public ListCollectionBase {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Terms",
        .class_name = "Terms",
        .collection_context = "Terms",
        .object_context = "Terms",
        .mirror_table = "Terms",
        .registry_key = "Terms",
        .object_type = ywObjectTypeTerms,
        .list_type = ywListTerms,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
        .add_clears_errors = true,
    };

    // A member as it is, either kind.
    using Term = std::variant<std::shared_ptr<StandardTerm>, std::shared_ptr<DateDrivenTerm>>;

    Terms() : ListCollectionBase(kDescriptor) {}

    // The same object as its own class; 0x80042710 (source
    // "Terms:CastObject") for no object or one that is not a term.
    static Term CastObject(const std::shared_ptr<yxListObject>& term);

    // New terms (master collection only: 0x800403FD), filed under their
    // names in the one name space of both kinds; a name held already, of
    // either kind, raises the store's duplicate-key error and adds nothing.
    // Nothing is checked before Validate and Commit.
    std::shared_ptr<StandardTerm> AddStandard(std::string name = {}, bool is_active = true,
                                              std::int16_t due_days = 0, std::int16_t discount_days = 0,
                                              Amount discount_percent = {});
    std::shared_ptr<DateDrivenTerm> AddDateDriven(std::string name = {}, std::int16_t day_of_month_due = 0,
                                                  bool is_active = true, std::int16_t discount_day_of_month = 0,
                                                  Amount discount_percent = {}, std::int16_t due_next_month_days = 0);

    // Deletes the term of `term_type` (1 or 2; else 0x8004076C and nothing is
    // sent) in QuickBooks; with `remove`, also its member. Returns 0.
    std::int32_t Delete(std::string_view list_id, std::int32_t term_type, bool remove = true);

    // Queries over one kind (qbStandardTerms, qbDateDrivenTerms) or both
    // (qbTerms); any other type raises 0x800403EB "Bad type in GetByType"
    // before anything is sent (GetAll and GetActive have dropped the members
    // by then). A kind's query leaves only terms of that kind.
    long GetAll(std::int32_t terms_type = qbTerms, long max_returned = 0, std::string_view mdb_path = {});
    long GetActive(std::int32_t terms_type = qbTerms, long max_returned = 0, std::string_view mdb_path = {});
    long GetByNameRange(std::string_view from_name, std::string_view to_name, std::int32_t terms_type = qbTerms,
                        long max_returned = 0, std::string_view mdb_path = {});
    long GetByNameMatch(std::string_view match, std::int32_t match_type, std::int32_t terms_type = qbTerms,
                        long max_returned = 0, std::string_view mdb_path = {});
    // Over both kinds, whatever `terms_type` says.
    long GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned = 0, std::string_view mdb_path = {},
                       std::int32_t terms_type = qbTerms);
    // Always TermsQueryRq, whatever kind the term is.
    std::shared_ptr<yxListObject> GetByFullName(std::string_view full_name, std::string_view mdb_path) {
        return FetchByFullName(full_name, mdb_path);
    }
    std::shared_ptr<yxListObject> GetByListID(std::string_view list_id, std::string_view mdb_path) {
        return FetchByListID(list_id, mdb_path);
    }
    using ListCollectionBase::GetByFullName;
    using ListCollectionBase::GetByListID;

    using ListCollectionBase::Commit;
    // Commits `member` alone (see ListCollection::Commit).
    std::int32_t Commit(std::shared_ptr<yxListObject> member) { return CommitMembers(&member); }

private:
    // yxList: the queries over both kinds.
    long GetAll(long max_returned, std::string_view mdb_path) override {
        return GetAll(qbTerms, max_returned, mdb_path);
    }
    long GetActive(long max_returned, std::string_view mdb_path) override {
        return GetActive(qbTerms, max_returned, mdb_path);
    }

    // A member comes from a record of its kind or from the typed adds only.
    MemberPtr NewMemberObject() const override;
    // A StandardTermsRet makes a standard term, a DateDrivenTermsRet a
    // date-driven one; any other record raises "Unknown Term".
    MemberPtr NewMemberFor(platform::XmlNode record) override;
    bool HoldsMembersOf(const ListDescriptor& descriptor) const override;
    // The request and mirror table of a query of `terms_type`.
    QueryTarget SelectTermsKind(std::int32_t terms_type) const;
};

}  // namespace quadrel
