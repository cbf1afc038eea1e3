// The accruals and earnings lines of an employee.
#include "library/names/EmployeePayroll.h"

#include "library/engine/ListRefAccess.h"
#include "library/framework/Catalogue.h"
#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {


[[noreturn]] void Refuse(std::string_view class_name) {
    Raise(ErrorId::FieldNotModifiable, std::string(class_name));
}

// One of the accrual's hours: read with FromString, written in full.
template <std::shared_ptr<yxTimeInterval> empAccruedTime::*Member>
constexpr FieldCodec<empAccruedTime> kHours{
    [](empAccruedTime& a, platform::XmlNode child) { (a.*Member)->FromString(child.Text()); },
    [](const empAccruedTime& a, xmlBldr& b, std::string_view element, Body) {
        // There is no test for emptiness here: once the aggregate is written, all three hours go
        // into it, changed or not. Reading and clearing both work on the existing interval object,
        // so a pointer a caller got from TimeAccrued() stays the accrual's own.
        b.CreateElement(element, (a.*Member)->ToQBString());
    },
    [](empAccruedTime& a) { (a.*Member)->FromString({}); },
};

}  // namespace

// --- empAccruedTime --------------------------------------------------------------------

empAccruedTime::empAccruedTime()
    : time_available_(std::make_shared<yxTimeInterval>()),
      time_accrued_(std::make_shared<yxTimeInterval>()),
      maximum_time_(std::make_shared<yxTimeInterval>()),
      read_hours_(HoursText()) {}

std::span<const Field<empAccruedTime>> empAccruedTime::Fields() {
    // The period: the text of catalogue enumeration 42, written when set.
    static constexpr FieldCodec<empAccruedTime> kPeriod{
        [](empAccruedTime& a, platform::XmlNode child) {
            a.accrual_period_ = EnumStringToCode(child.Text(), ywePayrollAccrualPeriod);
        },
        [](const empAccruedTime& a, xmlBldr& b, std::string_view element, Body) {
            if (a.accrual_period_ == 0) return;
            b.CreateElement(element, EnumCodeToXmlTag(a.accrual_period_, ywePayrollAccrualPeriod));
        },
        [](empAccruedTime& a) { a.accrual_period_ = 0; },
    };
    // Each row is in the add set and none in the modify set, which is why WriteAccrual passes kAdd
    // even inside a modify. The table is static because the returned span only points at it.
    static constexpr Field<empAccruedTime> kRows[] = {
        {"HoursAvailable", &kHours<&empAccruedTime::time_available_>, kParse | kAdd},
        {"AccrualPeriod", &kPeriod, kParse | kAdd},
        {"HoursAccrued", &kHours<&empAccruedTime::time_accrued_>, kParse | kAdd},
        {"MaximumHours", &kHours<&empAccruedTime::maximum_time_>, kParse | kAdd},
        {"IsResettingHoursEachNewYear", &empAccruedTime::reset_each_year_, kParse | kAdd},
    };
    return kRows;
}

// The constructor calls this while initializing read_hours_, so the three intervals must stay
// declared before that member.
std::array<std::string, 3> empAccruedTime::HoursText() const {
    return {time_available_->ToQBString(), time_accrued_->ToQBString(), maximum_time_->ToQBString()};
}

// Callers change the intervals directly and the accrual is not told, so the hours are compared as
// text with those last read. Changing an hour on a Clean accrual and then putting it back reads
// Clean again, since state_ is left alone here.
ywEnumObjectState empAccruedTime::ObjectState() const {
    if (state_ == ywObjectStateDirty) return state_;
    return HoursText() != read_hours_ ? ywObjectStateDirty : state_;
}

// A second call raises, even with the same period, and it raises before anything is changed.
void empAccruedTime::AccraulPeriod(std::int32_t period) {
    if (period_fixed_) Refuse(kClassName);
    period_fixed_ = true;
    state_ = ywObjectStateDirty;
    accrual_period_ = period;
}

void empAccruedTime::SetResetEachYear(bool reset) {
    state_ = ywObjectStateDirty;
    reset_each_year_ = reset;
}

void empAccruedTime::ParseAccrual(platform::XmlNode node) {
    static const FieldIndex index(Fields());
    // Clearing first keeps an element absent from this node from leaving its old value behind. The
    // snapshot of the hours must follow the parse, or new hours would make the accrual read Dirty
    // at once.
    ClearParsedFields(*this, Fields());
    ParseFields(*this, Fields(), index, node, kClassName);
    read_hours_ = HoursText();
    period_fixed_ = true;
    state_ = ywObjectStateClean;
}

void empAccruedTime::Reset() {
    ClearParsedFields(*this, Fields());
    read_hours_ = HoursText();
    state_ = ywObjectStateNew;
}

// An unchanged accrual writes nothing, whether New or Clean. Writing does not alter the state, so
// the same body can be built again.
void empAccruedTime::WriteAccrual(xmlBldr& builder, std::string_view tag) const {
    if (ObjectState() != ywObjectStateDirty) return;
    builder.OpenAggregateOnly(tag);
    WriteFields(*this, Fields(), builder, kAdd);
    builder.EndAggregate(tag);
}

// --- empEarningsType ------------------------------------------------------------------

empEarningsType::empEarningsType() : wage_item_(yxListObjectRef::Make(ywListPayrollItemWages)) {}

// The setters call this before they assign, so a refusal leaves the value as it was. A New line
// stays New through any change.
void empEarningsType::MarkDirty(bool add_only) {
    if (state_ == ywObjectStateNew) return;
    if (add_only) Refuse("empEarningsType");
    state_ = ywObjectStateDirty;
}

// The name is resolved in a fresh reference that replaces wage_item_ only at the end, so an empty
// or unknown name, or a line that is no longer New, leaves the old wage item in place.
void empEarningsType::SetWageItem(std::string full_name) {
    auto ref = yxListObjectRef::Make(ywListPayrollItemWages);
    ListRefAccess::SetFullName(*ref, full_name);
    if (full_name.empty() || !ref->Object()) Raise(ErrorId::InvalidWageItem);
    MarkDirty(true);
    wage_item_ = std::move(ref);
}

void empEarningsType::SetRate(Amount rate) {
    MarkDirty(false);
    rate_ = rate;
}

void empEarningsType::SetRateIsPercent(bool percent) {
    MarkDirty(false);
    rate_is_percent_ = percent;
}

// Both rate elements fill rate_, and the element's name sets the flag: RatePercent 5 gives rate 5
// with the flag true. Nothing is cleared first, so this expects the fresh line that AddParsedLine
// makes.
void empEarningsType::ParseRet(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "PayrollItemWageRef") {
            ListRefAccess::FromRefNode(*wage_item_, child);
        } else if (name == "Rate" || name == "RatePercent") {
            rate_is_percent_ = name == "RatePercent";
            rate_ = ParseQbAmount(child.Text());
        } else {
            IgnoreUnknownField("empEarningsType", std::string("Unknown Field: ").append(name));
        }
    }
    state_ = ywObjectStateClean;
}

void empEarningsType::WriteBody(xmlBldr& builder) const {
    std::string tag;
    ListRefAccess::WriteRef(*wage_item_, builder, tag);
    // A rate to the hundredth of a cent keeps its digits.
    builder.CreateElement(rate_is_percent_ ? "RatePercent" : "Rate",
                          FormatQbKeepingDigits(rate_.ToDouble(), FormatQbAmount(rate_)));
}

// --- empEarningsTypes -----------------------------------------------------------------

ywEnumObjectState empEarningsTypes::ObjectState() const {
    // The lines do not report their changes, so a Clean collection looks for one that is not Clean
    // and keeps the answer in state_. A New or Dirty collection is not searched.
    if (state_ == ywObjectStateClean) {
        for (const Line& line : lines_) {
            if (line->ObjectState() != ywObjectStateClean) {
                state_ = ywObjectStateDirty;
                break;
            }
        }
    }
    return state_;
}

void empEarningsTypes::MarkDirty(bool add_only) {
    if (state_ == ywObjectStateNew) return;
    if (add_only) Refuse("empEarningsTypes");
    state_ = ywObjectStateDirty;
}

empEarningsTypes::Line empEarningsTypes::Add(std::string wage_item, Amount rate, bool rate_is_percent) {
    MarkDirty(false);
    auto line = std::make_shared<empEarningsType>();
    // The line is still New here, so its add-only check passes. It joins the collection last, so a
    // refused wage item adds no line.
    line->SetWageItem(wage_item);
    line->SetRate(rate);
    line->SetRateIsPercent(rate_is_percent);
    lines_.Add(line, wage_item);
    return line;
}

void empEarningsTypes::Remove(long position) {
    MarkDirty(true);
    lines_.Remove(position);
}

void empEarningsTypes::Remove(std::string_view wage_item) {
    MarkDirty(true);
    lines_.Remove(wage_item);
}

void empEarningsTypes::AddParsedLine(platform::XmlNode node) {
    auto line = std::make_shared<empEarningsType>();
    line->ParseRet(node);
    state_ = ywObjectStateClean;
    // A second line of the same wage item is kept too, without a key, so
    // that every line read is written back.
    const std::string& key = line->WageItem();
    if (lines_.Contains(key)) {
        lines_.Add(std::move(line));
    } else {
        lines_.Add(std::move(line), key);
    }
}

// Every line with a wage item is written, not only the changed ones.
void empEarningsTypes::WriteLines(xmlBldr& builder) const {
    for (const Line& line : lines_) {
        if (line->WageItem().empty()) continue;
        builder.OpenAggregateOnly("Earnings");
        line->WriteBody(builder);
        builder.EndAggregate("Earnings");
    }
}

}  // namespace quadrel
