// The two kinds of terms: their field tables, setters and date rules; the
// terms collection: kind selection, the typed adds, the cast and the delete
// by kind.
#include "library/lists/Terms.h"

#include <algorithm>
#include <array>
#include <utility>

#include "library/engine/ListEngine.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Errors.h"

namespace quadrel {
namespace {

// A computed date beyond the years a date can hold is the platform's
// overflow, never a silent wrong date.
OleDate Checked(OleDate date) {
    // Every date the two kinds of terms compute by adding days or setting a day passes through
    // here before it is returned.
    if (!date.InDateRange()) throw Overflow("the computed date");
    return date;
}

// The last day a date-driven term falls on in `month` of `year`: its day,
// capped at the month's length.
std::int64_t DueDayIn(std::int64_t year, std::int64_t month, std::int16_t day) {
    // `month` must be 1 to 12 and `year` the year it belongs to, so callers carry December over
    // before they ask. Day 31 gives 29 in February 2024 and 2000, but 28 in 1900, which divides by
    // 100 and not by 400.
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return std::min<std::int64_t>(day, leap ? 29 : 28);
    }
    if (month == 4 || month == 6 || month == 9 || month == 11) return std::min<std::int64_t>(day, 30);
    // The remaining months have 31 days, so a day of 31 needs no cap here.
    return day;
}

}  // namespace

// --- StandardTerm ---------------------------------------------------------------------

std::span<const Field<StandardTerm>> StandardTerm::Fields() {
    // The day counts and the percentage are both read from a record and written in an add, but
    // written only when positive: a term with 0 discount days sends no StdDiscountDays.
    static constexpr std::array<Field<StandardTerm>, 10> kRows = {{
        ListIDRow<StandardTerm>(),
        TimeCreatedRow<StandardTerm>(),
        TimeModifiedRow<StandardTerm>(),
        EditSequenceRow<StandardTerm>(),
        NameRow<StandardTerm>(),
        IsActiveRow<StandardTerm>(FlagText::OneZero, FlagText::TrueFalse),
        {"StdDueDays", &StandardTerm::std_due_days_, kRecord | kAdd, WriteWhen::Positive},
        {"StdDiscountDays", &StandardTerm::std_discount_days_, kRecord | kAdd, WriteWhen::Positive},
        {"DiscountPct", &StandardTerm::discount_pct_, kRecord | kAdd, WriteWhen::Positive},
        UserDataRow<StandardTerm>(),
    }};
    return kRows;
}

void StandardTerm::SetDueDays(std::string_view days) {
    // MarkDirty comes first because it is what refuses a term that is already stored. When it
    // raises, the field still has its old value; the other setters of both kinds keep the same
    // order.
    MarkDirty(true);
    std_due_days_ = ReadQbInt16(days);
}

void StandardTerm::SetDiscountDays(std::string_view days) {
    MarkDirty(true);
    std_discount_days_ = ReadQbInt16(days);
}

void StandardTerm::SetDiscountPercent(Amount percent) {
    MarkDirty(true);
    discount_pct_ = percent;
}

// Adds calendar days without regard to month ends: 30 days from 15 January is 14 February. With 0
// days the term is due on the transaction date itself.
OleDate StandardTerm::CalculateDueDate(OleDate post_date) { return Checked(post_date.PlusDays(std_due_days_)); }

OleDate StandardTerm::CalculateDiscountDate(OleDate post_date) {
    // Here 0 means no discount, unlike the 0 of the due days, so it must be caught before the
    // addition; otherwise the transaction date would come back as a discount date.
    if (std_discount_days_ == 0) return OleDate{};
    return Checked(post_date.PlusDays(std_discount_days_));
}

// --- DateDrivenTerm ---------------------------------------------------------------------

std::span<const Field<DateDrivenTerm>> DateDrivenTerm::Fields() {
    static constexpr std::array<Field<DateDrivenTerm>, 11> kRows = {{
        ListIDRow<DateDrivenTerm>(),
        TimeCreatedRow<DateDrivenTerm>(),
        TimeModifiedRow<DateDrivenTerm>(),
        EditSequenceRow<DateDrivenTerm>(),
        NameRow<DateDrivenTerm>(),
        IsActiveRow<DateDrivenTerm>(),
        {"DayOfMonthDue", &DateDrivenTerm::day_of_month_due_, kRecord | kAdd, WriteWhen::Positive},
        {"DueNextMonthDays", &DateDrivenTerm::due_next_month_days_, kRecord | kAdd, WriteWhen::Positive},
        {"DiscountDayOfMonth", &DateDrivenTerm::discount_day_of_month_, kRecord | kAdd, WriteWhen::Positive},
        {"DiscountPct", &DateDrivenTerm::discount_pct_, kRecord | kAdd, WriteWhen::Positive},
        UserDataRow<DateDrivenTerm>(),
    }};
    return kRows;
}

void DateDrivenTerm::SetDayOfMonthDue(std::int16_t day) {
    MarkDirty(true);
    // The day is kept as given and fitted to a month only when a date is computed, so one term
    // with day 31 can fall on 30 April and on 31 May.
    day_of_month_due_ = day;
}

void DateDrivenTerm::SetDueNextMonthDays(std::int16_t days) {
    MarkDirty(true);
    due_next_month_days_ = days;
}

void DateDrivenTerm::SetDiscountDayOfMonth(std::int16_t day) {
    MarkDirty(true);
    discount_day_of_month_ = day;
}

void DateDrivenTerm::SetDiscountPercent(Amount percent) {
    MarkDirty(true);
    discount_pct_ = percent;
}

// First decides the month, then fits the day to it. With due day 15 and DueNextMonthDays 10, a
// transaction of 5 March has exactly 10 days left and is due on 15 March; one of 10 March has 5
// and is due on 15 April.
OleDate DateDrivenTerm::CalculateDueDate(OleDate post_date) {
    const CivilDateTime posted = post_date.ToCivil();
    std::int64_t year = posted.year;
    std::int64_t month = posted.month;
    // The due day of the posting month, rolled on as the calendar does (the
    // 31st of April is the 1st of May); too few days left, or passed
    // already, moves the term to the next month.
    const OleDate this_month = OleDate::FromParts(year, month, day_of_month_due_);
    // For day 31 and a transaction of 20 April the count runs to 1 May, which is 11 days, not the
    // 10 to 30 April. With DueNextMonthDays 11 the term therefore stays in April and is due on the
    // 30th. With 0 days, only a due day already passed moves it on.
    if (post_date.DaysUntil(this_month) < due_next_month_days_) {
        // December carries over into January of the next year before the day is capped, since the
        // cap depends on both.
        if (++month == 13) {
            month = 1;
            ++year;
        }
    }
    // The day is capped for the month finally chosen: day 30 and a transaction of 31 January 2024
    // give 29 February 2024.
    return Checked(OleDate::FromParts(year, month, DueDayIn(year, month, day_of_month_due_)));
}

OleDate DateDrivenTerm::CalculateDiscountDate(OleDate post_date) {
    // A term without a discount day grants no discount date.
    if (discount_day_of_month_ <= 0) return OleDate{};
    const CivilDateTime posted = post_date.ToCivil();
    std::int64_t year = posted.year;
    std::int64_t month = posted.month;
    // Capped as the due day is, so that a discount by the 31st never falls
    // after a due date on the 31st.
    const OleDate this_month = OleDate::FromParts(year, month, DueDayIn(year, month, discount_day_of_month_));
    // A transaction on the discount day itself still counts: with day 10, 10 May gives 10 May,
    // while 11 May gives 10 June. DueNextMonthDays plays no part here.
    if (post_date.DaysUntil(this_month) >= 0) return Checked(this_month);
    if (++month == 13) {
        month = 1;
        ++year;
    }
    // The cap is worked out afresh, as the next month may be shorter: day 30 and a transaction of
    // 31 January 2023 give 28 February 2023.
    return Checked(OleDate::FromParts(year, month, DueDayIn(year, month, discount_day_of_month_)));
}

// --- Terms ---------------------------------------------------------------------------

Terms::Term Terms::CastObject(const std::shared_ptr<yxListObject>& term) {
    // yxTerm is a separate base of both kinds, so only a dynamic cast can cross to it from
    // yxListObject. A null pointer casts to null and ends at the raise below.
    const auto as_term = std::dynamic_pointer_cast<yxTerm>(term);
    if (as_term) {
        // The kind the object reports picks the class to cast to, and the cast then has to confirm
        // it. The result shares ownership with the argument; nothing is copied.
        if (as_term->IsDateDriven()) {
            if (auto date_driven = std::dynamic_pointer_cast<DateDrivenTerm>(term)) return date_driven;
        } else if (auto standard = std::dynamic_pointer_cast<StandardTerm>(term)) {
            return standard;
        }
    }
    // Also reached by a term whose class does not match the kind it reports. Raise must not
    // return, as no value follows it.
    Raise(ErrorId::NotATerm);
}

std::shared_ptr<StandardTerm> Terms::AddStandard(std::string name, bool is_active, std::int16_t due_days,
                                                 std::int16_t discount_days, Amount discount_percent) {
    auto term = std::make_shared<StandardTerm>();
    // The day counts go through text because the setters take text. All fields are set before
    // AddMember, so the term is complete when it is filed; if AddMember raises, the local pointer
    // is the last owner and the term is gone.
    term->SetDiscountDays(std::to_string(discount_days));
    term->SetDueDays(std::to_string(due_days));
    term->SetDiscountPercent(discount_percent);
    AddMember(term, std::move(name), is_active, {});
    return term;
}

// Unlike in AddStandard, `is_active` stands between two day arguments. Since bool and the integer
// types convert to each other, a call with them in the wrong order still compiles.
std::shared_ptr<DateDrivenTerm> Terms::AddDateDriven(std::string name, std::int16_t day_of_month_due, bool is_active,
                                                     std::int16_t discount_day_of_month, Amount discount_percent,
                                                     std::int16_t due_next_month_days) {
    auto term = std::make_shared<DateDrivenTerm>();
    term->SetDayOfMonthDue(day_of_month_due);
    term->SetDiscountDayOfMonth(discount_day_of_month);
    term->SetDiscountPercent(discount_percent);
    term->SetDueNextMonthDays(due_next_month_days);
    AddMember(term, std::move(name), is_active, {});
    return term;
}

std::int32_t Terms::Delete(std::string_view list_id, std::int32_t term_type, bool remove) {
    std::int32_t object_type = 0;
    // A delete has to name one kind, so qbTerms falls to the default and raises with the unknown
    // values, before DeleteAs is reached.
    switch (term_type) {
        case qbStandardTerms: object_type = StandardTerm::kDescriptor.object_type; break;
        case qbDateDrivenTerms: object_type = DateDrivenTerm::kDescriptor.object_type; break;
        default: Raise(ErrorId::InvalidTermsType);
    }
    return DeleteAs(list_id, remove, EnumCodeToDescription(object_type, yweObjectType));
}

Terms::QueryTarget Terms::SelectTermsKind(std::int32_t terms_type) const {
    // Request and mirror table come from the same descriptor, so the answer for one kind cannot be
    // filed in the other kind's table. A value outside the three cases leaves the switch and
    // raises.
    switch (terms_type) {
        case qbTerms: return OwnQuery();
        case qbStandardTerms: return {StandardTerm::kDescriptor.QueryRequest(), StandardTerm::kDescriptor.mirror_table};
        case qbDateDrivenTerms:
            return {DateDrivenTerm::kDescriptor.QueryRequest(), DateDrivenTerm::kDescriptor.mirror_table};
    }
    RaiseLibraryError(kDescriptor.collection_context, "Bad type in GetByType");
}

long Terms::GetAll(std::int32_t terms_type, long max_returned, std::string_view mdb_path) {
    Clear();
    Errors()->Clear();
    // The 3 is all that sets this apart from GetActive, which passes 1; a change to either body
    // belongs in both.
    return QueryByActiveStatus(SelectTermsKind(terms_type), 3, max_returned, mdb_path);
}

long Terms::GetActive(std::int32_t terms_type, long max_returned, std::string_view mdb_path) {
    Clear();
    Errors()->Clear();
    return QueryByActiveStatus(SelectTermsKind(terms_type), 1, max_returned, mdb_path);
}

long Terms::GetByNameRange(std::string_view from_name, std::string_view to_name, std::int32_t terms_type,
                           long max_returned, std::string_view mdb_path) {
    Errors()->Clear();
    // The kind is resolved while the arguments are evaluated, so a bad type raises before
    // QueryByNameRange starts, and this function has not touched the members by then.
    return QueryByNameRange(SelectTermsKind(terms_type), from_name, to_name, max_returned, mdb_path);
}

long Terms::GetByNameMatch(std::string_view match, std::int32_t match_type, std::int32_t terms_type,
                           long max_returned, std::string_view mdb_path) {
    Errors()->Clear();
    return QueryByNameMatch(SelectTermsKind(terms_type), match, match_type, max_returned, mdb_path);
}

long Terms::GetByDateSpan(OleDate from_date, OleDate to_date, long max_returned, std::string_view mdb_path,
                          std::int32_t) {
    // The qualification is needed: the unqualified name with these four arguments would pick this
    // same function through its default argument and recurse without end.
    return ListCollectionBase::GetByDateSpan(from_date, to_date, max_returned, mdb_path);
}

ListCollectionBase::MemberPtr Terms::NewMemberObject() const {
    // Without a record nothing tells which of the two classes to make, so there is no default
    // member to return.
    RaiseLibraryError(kDescriptor.collection_context, "Unknown Term");
}

ListCollectionBase::MemberPtr Terms::NewMemberFor(platform::XmlNode record) {
    // The element name alone decides the class. The new term is returned empty; its fields are not
    // read here.
    const std::string_view name = record.BaseName();
    MemberPtr term;
    if (name == "StandardTermsRet") {
        term = std::make_shared<StandardTerm>();
    } else if (name == "DateDrivenTermsRet") {
        term = std::make_shared<DateDrivenTerm>();
    } else {
        RaiseLibraryError(kDescriptor.collection_context, "Unknown Term");
    }
    return term;
}

bool Terms::HoldsMembersOf(const ListDescriptor& descriptor) const {
    // Compares addresses, not contents. Each kDescriptor is a single static object, so this is
    // exact, but a copy of a descriptor would not match. The collection's own descriptor is not
    // accepted either, as no member is of that kind.
    return &descriptor == &StandardTerm::kDescriptor || &descriptor == &DateDrivenTerm::kDescriptor;
}

}  // namespace quadrel
