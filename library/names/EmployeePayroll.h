// The payroll records of an employee: the sick and vacation accruals
// (empAccruedTime, the "SickHours" and "VacationHours" aggregates) and the
// earnings lines (empEarningsType in empEarningsTypes, the "Earnings"
// aggregates naming a payroll wage item with a rate or a rate percent).
//
// They are not list objects: the employee creates them, hands them the
// children of its "EmployeePayrollInfo" to parse and has them write
// themselves inside its payroll aggregate. Each keeps its own state: an
// accrual is written only when it changed (its period, its reset switch or
// one of its hours: each of them marks it, so that a change of any one
// alone is not lost); the earnings read Dirty once a line was added or
// changed, which makes a Clean employee send a modify. A wage item is
// checked against the company's payroll wage items, reached through the
// list reference of list type 22 (the list registry's "PayrollItemWage").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Amount.h"
#include "library/framework/ObjectState.h"
#include "library/framework/TimeInterval.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

// qbPayrollAccrualPeriodType
enum qbPayrollAccrualPeriodType : std::int32_t {
    qbAccrualPeriodBeginningOfYear = 1,
    qbAccrualPeriodEveryPaycheck = 2,
    qbAccrualPeriodEveryHourOnPaycheck = 3,
};

class empAccruedTime {
public:
    static constexpr std::string_view kClassName = "empAccruedTime";

    empAccruedTime();

    // The stored state; an accrual whose hours differ from those it was
    // read (or made) with reads Dirty. A New accrual that was changed reads
    // Dirty too: it is then written into the employee's add.
    ywEnumObjectState ObjectState() const;
    const std::shared_ptr<yxTimeInterval>& TimeAvailable() const noexcept { return time_available_; }
    const std::shared_ptr<yxTimeInterval>& TimeAccrued() const noexcept { return time_accrued_; }
    const std::shared_ptr<yxTimeInterval>& MaximumTime() const noexcept { return maximum_time_; }
    std::int32_t AccrualPeriod() const noexcept { return accrual_period_; }
    // Set once, on an accrual not read from QuickBooks (0x800403EA
    // otherwise), whatever was changed before; the accrual becomes Dirty.
    void AccraulPeriod(std::int32_t period);
    bool ResetEachYear() const noexcept { return reset_each_year_; }
    // Makes the accrual Dirty, so that the change is sent.
    void SetResetEachYear(bool reset);

private:
    friend class Employee;
    friend class PayrollAccess;
    // Reads a "SickHours" or "VacationHours" element, which replaces what
    // the accrual held; it ends Clean.
    void ParseAccrual(platform::XmlNode node);
    // Every value empty and New, as a new accrual (a re-read of a record
    // without the element).
    void Reset();
    // The aggregate `tag` when the accrual reads Dirty; nothing otherwise.
    void WriteAccrual(xmlBldr& builder, std::string_view tag) const;

    static std::span<const Field<empAccruedTime>> Fields();

    std::array<std::string, 3> HoursText() const;

    std::shared_ptr<yxTimeInterval> time_available_, time_accrued_, maximum_time_;
    std::array<std::string, 3> read_hours_;
    std::int32_t accrual_period_ = 0;
    // The period can no longer be set: the accrual was read from
    // QuickBooks, or its period was set once.
    bool period_fixed_ = false;
    bool reset_each_year_ = false;
    ywEnumObjectState state_ = ywObjectStateNew;
};

class empEarningsType {
public:
    empEarningsType();

    ywEnumObjectState ObjectState() const noexcept { return state_; }
    const std::string& WageItem() const noexcept { return wage_item_->FullName(); }
    // The wage item must be one of the company's payroll wage items
    // (0x80040B0E otherwise), and changes only while the line is New.
    void SetWageItem(std::string full_name);
    Amount Rate() const noexcept { return rate_; }
    void SetRate(Amount rate);
    bool RateIsPercent() const noexcept { return rate_is_percent_; }
    void SetRateIsPercent(bool percent);

private:
    friend class empEarningsTypes;
    // Reads an "Earnings" element; the line ends Clean.
    void ParseRet(platform::XmlNode node);
    // The children of an "Earnings" aggregate.
    void WriteBody(xmlBldr& builder) const;

    void MarkDirty(bool add_only);

    std::shared_ptr<yxListObjectRef> wage_item_;
    Amount rate_;
    bool rate_is_percent_ = false;
    ywEnumObjectState state_ = ywObjectStateNew;
};

class empEarningsTypes {
public:
    using Line = std::shared_ptr<empEarningsType>;

    // The stored state; a Clean collection with a line that is not Clean
    // becomes Dirty.
    ywEnumObjectState ObjectState() const;
    // A new line for `wage_item` (checked, 0x80040B0E), filed under its
    // name; a stored collection becomes Dirty.
    Line Add(std::string wage_item, Amount rate = {}, bool rate_is_percent = false);
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view wage_item) const { return lines_.Contains(wage_item); }
    const Line& Item(long position) const { return lines_.Item(position); }
    const Line& Item(std::string_view wage_item) const { return lines_.Item(wage_item); }
    long Count() const noexcept { return lines_.Count(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    // Drops every line; the state stays.
    void Clear() noexcept { lines_.Clear(); }
    // Only while the collection is New (0x800403EA otherwise).
    void Remove(long position);
    void Remove(std::string_view wage_item);

private:
    friend class Employee;
    void SetObjectState(ywEnumObjectState state) noexcept { state_ = state; }
    // Reads one "Earnings" element into a new line; the collection is Clean.
    void AddParsedLine(platform::XmlNode node);
    // An "Earnings" aggregate for every line that names a wage item.
    void WriteLines(xmlBldr& builder) const;

    void MarkDirty(bool add_only);

    platform::KeyedCollection<Line> lines_;
    mutable ywEnumObjectState state_ = ywObjectStateNew;
};

}  // namespace quadrel
