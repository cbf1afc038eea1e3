// Time entries: the entry's field table, its duration and billable flags,
// its silent reference setters, and the collection's Add and queries.
#include "library/sales/TimeTrackings.h"

#include <charconv>
#include <limits>

#include "library/engine/ListRefAccess.h"
#include "library/framework/ErrorTable.h"
#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/items/ItemService.h"
#include "library/lists/Classes.h"
#include "library/lists/PayrollItemWages.h"
#include "library/names/Customers.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// The parse of an answer's Duration, which the entry keeps to itself.
struct TimeTrackingDuration {
    static void Read(TimeTracking& entry, std::string_view text) { entry.ReadDuration(text); }
};

namespace {

constexpr FieldGuard kMarks = FieldGuard::MarksDirty();

// One part of a duration up to its `unit`: an optional sign and digits.
// False when the text there is no such number.
bool ReadDurationPart(std::string_view& rest, char unit, std::int16_t& value) {
    const std::size_t at = rest.find(unit);
    if (at == std::string_view::npos) return true;
    const std::string_view digits = rest.substr(0, at);
    long number = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || failure != std::errc{} || end != digits.data() + digits.size()) return false;
    if (number < std::numeric_limits<std::int16_t>::min() || number > std::numeric_limits<std::int16_t>::max()) {
        throw Overflow(digits);
    }
    value = static_cast<std::int16_t>(number);
    rest.remove_prefix(at + 1);
    return true;
}

// "PT[nH][nM][nS]", each part optional and in that order; the seconds are
// read and dropped.
struct ParsedDuration {
    std::int16_t hours = 0;
    std::int16_t minutes = 0;
};
ParsedDuration ParseDurationText(std::string_view text) {
    if (!text.starts_with("PT")) throw TypeMismatch(text);
    std::string_view rest = text.substr(2);
    ParsedDuration parsed;
    std::int16_t seconds = 0;
    // The parts in their order: a unit's number holds no later unit.
    if (!ReadDurationPart(rest, 'H', parsed.hours) || !ReadDurationPart(rest, 'M', parsed.minutes) ||
        !ReadDurationPart(rest, 'S', seconds) || !rest.empty()) {
        throw TypeMismatch(text);
    }
    return parsed;
}

// The duration of every body: "PT<h>H<m>M".
constexpr FieldCodec<TimeTracking> kDuration{
    [](TimeTracking& entry, platform::XmlNode child) { TimeTrackingDuration::Read(entry, child.Text()); },
    [](const TimeTracking& entry, xmlBldr& builder, std::string_view element, Body) {
        builder.CreateElement(element, entry.Duration());
    },
    [](TimeTracking& entry) { TimeTrackingDuration::Read(entry, "PT0H0M"); },
};

// The billable flags in requests: "IsBillable" up to qbXML 5.0, one
// "BillableStatus" after it; the record body writes both flags.
constexpr FieldCodec<TimeTracking> kBillable{
    [](TimeTracking&, platform::XmlNode) {},
    [](const TimeTracking& entry, xmlBldr& builder, std::string_view, Body body) {
        if (body == kRet) {
            builder.CreateElement("IsBillable", entry.IsBillable() ? "true" : "false");
            builder.CreateElement("IsBilled", entry.IsBilled() ? "true" : "false");
        } else if (builder.GateVersion() <= Amount::FromWhole(5)) {
            builder.CreateElement("IsBillable", entry.IsBillable() ? "true" : "false");
        } else {
            builder.CreateElement("BillableStatus", !entry.IsBillable() ? "NotBillable"
                                                    : entry.IsBilled()  ? "HasBeenBilled"
                                                                        : "Billable");
        }
    },
};

}  // namespace

// QuickBooks' status of the billable flags in a record; another text
// leaves both as they were.
const FieldCodec<TimeTracking> TimeTracking::kBillableStatusField{
    [](TimeTracking& entry, platform::XmlNode child) {
        const std::string status = child.Text();
        if (status == "Billable") {
            entry.is_billable_ = true;
            entry.is_billed_ = false;
        } else if (status == "NotBillable") {
            entry.is_billable_ = entry.is_billed_ = false;
        } else if (status == "HasBeenBilled") {
            entry.is_billable_ = entry.is_billed_ = true;
        }
    },
    [](const TimeTracking&, xmlBldr&, std::string_view, Body) {},
    [](TimeTracking& entry) { entry.is_billable_ = entry.is_billed_ = false; },
};

std::span<const Field<TimeTracking>> TimeTracking::Fields() {
    using T = TimeTracking;
    static constexpr Field<T> kRows[] = {
        TxnIdRow<T>(),
        TimeCreatedRow<T>(),
        TimeModifiedRow<T>(),
        EditSequenceRow<T>(),
        // A date of 0 is left out of requests: QuickBooks refuses "None".
        TxnDateRow<T>(WriteWhen::NotEmpty, kMarks),
        {.element = "EntityRef", .slot = &T::entity_, .bodies = kRecord | kAdd | kMod, .ref_form = RefForm::ListID},
        {.element = "CustomerRef", .slot = &T::customer_, .bodies = kRecord | kAdd | kMod,
         .ref_form = RefForm::ListID},
        {.element = "ItemServiceRef", .slot = &T::item_service_, .bodies = kRecord | kAdd | kMod,
         .ref_form = RefForm::ListID},
        {"Duration", &kDuration, kRecord | kAdd | kMod},
        {.element = "ClassRef", .slot = &T::class_, .bodies = kRecord | kAdd | kMod, .ref_form = RefForm::ListID},
        {.element = "PayrollItemWageRef", .slot = &T::payroll_item_wage_, .bodies = kRecord | kAdd | kMod,
         .ref_form = RefForm::ListID},
        {.element = "Rate", .slot = &T::rate_, .bodies = kParse, .setter = kMarks},
        {.element = "Notes", .slot = &T::notes_, .bodies = kRecord | kAdd | kMod, .setter = kMarks},
        {.element = "IsBillable", .slot = &T::is_billable_, .bodies = kParse, .setter = kMarks},
        {.element = "IsBilled", .slot = &T::is_billed_, .bodies = kParse, .setter = kMarks},
        {"BillableStatus", &T::kBillableStatusField, kParse},
        {"(billable)", &kBillable, kAdd | kMod | kRet},
    };
    return kRows;
}

TimeTracking::TimeTracking() : TxnObject(false) {}

// --- duration and flags -------------------------------------------------------------------------

std::string TimeTracking::Duration() const {
    return "PT" + std::to_string(hours_) + "H" + std::to_string(minutes_) + "M";
}

void TimeTracking::SetDuration(std::string_view text) {
    const ParsedDuration parsed = ParseDurationText(text);
    MarkDirty(false);
    hours_ = parsed.hours;
    minutes_ = parsed.minutes;
    duration_readable_ = true;
}

void TimeTracking::ReadDuration(std::string_view text) {
    try {
        const ParsedDuration parsed = ParseDurationText(text);
        hours_ = parsed.hours;
        minutes_ = parsed.minutes;
        duration_readable_ = true;
    } catch (const Error&) {
        hours_ = 0;
        minutes_ = 0;
        duration_readable_ = false;
    }
}

void TimeTracking::SetHours(std::int16_t hours) {
    MarkDirty(false);
    hours_ = hours;
    duration_readable_ = true;
}

void TimeTracking::SetMinutes(std::int16_t minutes) {
    MarkDirty(false);
    minutes_ = minutes;
    duration_readable_ = true;
}

void TimeTracking::SetIsBilled(bool billed) {
    MarkDirty(false);
    RequireQbxmlVersion(6);
    is_billed_ = billed;
}

// --- the silent reference setters ------------------------------------------------------------

template <class Kind>
void TimeTracking::SetFoundRef(std::shared_ptr<yxListObjectRef>& held, std::int32_t list_type,
                               std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = yxListObjectRef::Make(list_type);
    ListRefAccess::SetFullName(*ref, std::string(name));
    const std::shared_ptr<yxListObject> found = ref->Object();
    if (!found) return;
    if (!std::dynamic_pointer_cast<Kind>(found)) throw TypeMismatch(name);
    MarkDirty(false);
    held = std::move(ref);
}

void TimeTracking::SetEntity(std::string_view name) { SetFoundRef<yxListObject>(entity_, 13, name); }
void TimeTracking::SetCustomer(std::string_view name) { SetFoundRef<quadrel::Customer>(customer_, 5, name); }
void TimeTracking::SetClass(std::string_view name) { SetFoundRef<quadrel::Class>(class_, 10, name); }
void TimeTracking::SetItemService(std::string_view name) { SetFoundRef<quadrel::ItemService>(item_service_, 4, name); }

void TimeTracking::SetPayrollItemWage(std::string_view name) {
    if (name.empty()) {
        MarkDirty(false);
        ListRefAccess::SetFullName(*payroll_item_wage_, "");
        return;
    }
    std::shared_ptr<yxListObjectRef> ref = yxListObjectRef::Make(ywListPayrollItemWages);
    ListRefAccess::SetFullName(*ref, std::string(name));
    if (!std::dynamic_pointer_cast<quadrel::PayrollItemWage>(ref->Object())) RaiseObjectError(ErrorId::ItemMissing);
    MarkDirty(false);
    payroll_item_wage_ = std::move(ref);
}

void TimeTracking::ValidateAlways(yxErrors& errors) {
    if (!entity_->FullName().empty() && !entity_->Object()) {
        errors.AddNotFound(ErrorId::EntityMissing, "Entity", entity_->FullName());
    }
}

// --- the collection ---------------------------------------------------------------------------

TimeTrackings::Pointer TimeTrackings::Add(const NewTimeTracking& values) {
    Pointer entry = BeginAddTyped();
    if (values.DurationHours) entry->SetHours(*values.DurationHours);
    if (values.DurationMinutes) entry->SetMinutes(*values.DurationMinutes);
    if (values.Entity) entry->SetEntity(*values.Entity);
    if (values.TxnDate && !values.TxnDate->IsNone()) entry->SetTxnDate(*values.TxnDate);
    if (values.Customer) entry->SetCustomer(*values.Customer);
    if (values.ServiceItem) entry->SetItemService(*values.ServiceItem);
    if (values.Rate) entry->SetRate(*values.Rate);
    if (values.Class) entry->SetClass(*values.Class);
    if (values.PayrollItemWage) entry->SetPayrollItemWage(*values.PayrollItemWage);
    if (values.Notes) entry->SetNotes(*values.Notes);
    if (values.IsBillable) entry->SetIsBillable(*values.IsBillable);
    FinishAdd(entry);
    return entry;
}

long TimeTrackings::GetByDateMacro(std::int32_t date_macro, bool use_modified_date, long max_returned,
                                   std::string_view mdb_path) {
    // qbXML's ModifiedDateRangeFilter holds no DateMacro.
    if (use_modified_date) RefuseQueryOption(kModifiedDateMacro);
    return TxnCollection::GetByDateMacro(date_macro, false, max_returned, qbPaidStatusAll, mdb_path);
}

long TimeTrackings::GetAll(long /*max_returned*/, std::string_view mdb_path) {
    Errors()->Clear();
    xmlBldr& builder = Builder();
    builder.Clear();
    const XmlDom response = builder.QueryFullTableExecute(Descriptor().QueryRequest());
    if (AddBuilderError(builder)) {
        Clear();
        return Count();
    }
    const platform::XmlNode first_response = FirstResponse(*response);
    if (!mdb_path.empty()) {
        MirrorQueryToDatabase(first_response, mdb_path);
    } else {
        LoadFromQueryRs(first_response);
    }
    return Count();
}

}  // namespace quadrel
