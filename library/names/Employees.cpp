// The employee record: its field table, payroll aggregate and checks; the
// employee collection's Add.
#include "library/names/Employees.h"

#include <utility>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/records/AddressAccess.h"

namespace quadrel {
namespace {

constexpr std::uint8_t kAll = kRecord | kAdd | kMod;

// Canada's own qbXML (CA2.0, CA3.0) has no mobile, pager, PIN, fax or notes
// for an employee, in the add or the modify.
bool CanadianSession() {
    // True for a Canadian file only below qbXML 6.0: a session at 3.0 gives true, one at 6.0
    // false. Britain and Australia are non-US too, so they have to be excluded by name.
    const SessionState& s = Session();
    return s.IsNonUS && !s.IsUK && !s.IsAU && s.SessionVersion < QbxmlVersion(6);
}

// A value of those refused where the session's qbXML has no place for it.
void RequireEmployeeContactField() {
    // The setters raise here, while the gates below quietly leave the element out for the same
    // sessions. So a value that was read but has no place in the request is dropped, and only an
    // attempt to set one is an error.
    if (CanadianSession()) Raise(ErrorId::VersionNotSupported);
}

}  // namespace

Employee::Employee()
    : NameCustomFields(kDescriptor.object_type),
      class_(yxListObjectRef::Make(ywListClasses)),
      earnings_(std::make_shared<empEarningsTypes>()),
      sick_(std::make_shared<empAccruedTime>()),
      vacation_(std::make_shared<empAccruedTime>()),
      address_(std::make_shared<quadrel::Address>()) {
    AddressAccess::SetOwnerType(*address_, kDescriptor.object_type);
}

// Only the add is gated: below 3.0 it carries the name, from 3.0 on it does not. The other bodies
// pass.
bool Employee::NameGate(const Employee&, Body body) { return body != kAdd || !SessionFrom(QbxmlVersion(3)); }

// With first and last name both Ann, a modify leaves LastName out; the gate still lets it into an
// add, and Checks reports the pair as an error.
bool Employee::LastNameGate(const Employee& e, Body body) { return body != kMod || e.last_name_ != e.first_name_; }

// The mobile, pager and PIN travel in the add wherever the edition has
// them, in the modify on US and British sessions (the Australian modify
// has no pager).
bool Employee::PagerGate(const Employee&, Body body) {
    if (CanadianSession()) return false;
    // An Australian modify is non-US and not British, so it gets false, while the Australian add
    // gets true. A Canadian session from 6.0 passes the first test but falls under the same rule
    // for the modify.
    return body != kMod || !Session().IsNonUS || Session().IsUK;
}

// Serves fax and notes, which unlike the pager may go into an Australian modify as well, so the
// body plays no part.
bool Employee::ContactGate(const Employee&, Body) { return !CanadianSession(); }

std::span<const Field<Employee>> Employee::Fields() {
    // The identity number: one element by edition, in the add alone. From
    // qbXML 6.0 every edition takes it as SSN, as the US one does.
    static constexpr FieldCodec<Employee> kIdentity{
        [](Employee& e, platform::XmlNode child) { e.identity_ = child.Text(); },
        [](const Employee& e, xmlBldr& b, std::string_view, Body body) {
            const SessionState& s = Session();
            if (body != kAdd || e.identity_.empty()) return;
            // This test has to come before the edition tests: from 6.0 an Australian or British
            // add also writes SSN, while below 6.0 an Australian one writes nothing.
            if (b.GateVersion() >= QbxmlVersion(6)) {
                b.CreateElement("SSN", e.identity_);
                return;
            }
            if (s.IsAU) return;
            // Britain is tested first because a British session is also non-US and would otherwise
            // get SIN. Below 6.0 that leaves NiNumber for Britain, SIN for Canada and SSN for the
            // US.
            b.CreateElement(s.IsUK ? "NiNumber" : (s.IsNonUS ? "SIN" : "SSN"), e.identity_);
        },
        [](Employee& e) { e.identity_.clear(); },
    };
    // The payroll data, from qbXML 2.0.
    static constexpr FieldCodec<Employee> kPayroll{
        [](Employee& e, platform::XmlNode child) { e.ParsePayrollInfo(child); },
        [](const Employee& e, xmlBldr& b, std::string_view, Body body) { e.WritePayrollInfo(b, body); },
        [](Employee& e) { e.ClearPayrollInfo(); },
    };
    static constexpr Amount kV2_1 = QbxmlVersion(2, 1);
    // The rows SSN, SIN and NiNumber share one codec and one member. Only the SSN row is in the
    // add, and its codec picks the element name itself, so the number goes out once whatever the
    // edition; the other two rows are there to read it.
    static constexpr Field<Employee> kRows[] = {
        {"ListID", &Employee::list_id_, kRecord | kMod},
        {"TimeCreated", &Employee::time_created_, kRecord},
        {"TimeModified", &Employee::time_modified_, kRecord},
        {"EditSequence", &Employee::edit_sequence_, kRecord | kMod},
        // From qbXML 3.0 QuickBooks makes the name from the person's names.
        {.element = "Name", .slot = &Employee::name_, .bodies = kRecord | kAdd, .condition = &Employee::NameGate},
        {.element = "IsActive", .slot = &Employee::is_active_, .bodies = kAll, .condition = &ModFrom<Employee, 3>,
         .setter = kChangeFrom3},
        {.element = "Salutation", .slot = &Employee::salutation_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "FirstName", .slot = &Employee::first_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "MiddleName", .slot = &Employee::middle_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "LastName", .slot = &Employee::last_name_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .condition = &Employee::LastNameGate, .setter = kChangeFrom1},
        // QuickBooks desktop takes no suffix for employees.
        {"Suffix", &Employee::suffix_, kRecord},
        {"EmployeeAddress", &kNameAddress<Employee, &Employee::address_, AddressWrite::NotEmptyInAdd>, kAll},
        {.element = "PrintAs", .slot = &Employee::print_as_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Phone", .slot = &Employee::phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {.element = "Mobile", .slot = &Employee::mobile_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmptyInAdd, .min_version = kV2_1, .condition = &Employee::PagerGate,
         .setter = kChangeFrom3},
        {.element = "Pager", .slot = &Employee::pager_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmptyInAdd, .min_version = kV2_1, .condition = &Employee::PagerGate,
         .setter = kChangeFrom3},
        {.element = "PagerPIN", .slot = &Employee::pager_pin_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmptyInAdd, .min_version = kV2_1, .condition = &Employee::PagerGate,
         .setter = kChangeFrom3},
        {.element = "AltPhone", .slot = &Employee::alt_phone_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        // The fax travels where qbXML has it for employees (2.1 and later).
        {.element = "Fax", .slot = &Employee::fax_, .bodies = kParse | kAdd | kMod, .when = WriteWhen::NotEmptyInAdd,
         .min_version = kV2_1, .condition = &Employee::ContactGate, .setter = kChangeFrom3},
        {"SSN", &kIdentity, kParse | kAdd},
        {"SIN", &kIdentity, kParse},
        {"NiNumber", &kIdentity, kParse},
        {.element = "Email", .slot = &Employee::email_, .bodies = kAll, .when = WriteWhen::NotEmptyInAdd,
         .setter = kChangeFrom1},
        {"EmployeeType", &kEnumText<Employee, &Employee::employee_type_, yweEmployeeType, EnumForm{}>,
         kRecord | kAdd},
        {"Gender", &kEnumText<Employee, &Employee::gender_, yweGenderType, EnumForm{}>, kRecord | kAdd},
        {.element = "HiredDate", .slot = &Employee::hired_date_, .bodies = kRecord | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kChangeAddOnly},
        {.element = "ReleasedDate", .slot = &Employee::released_date_, .bodies = kRecord | kAdd,
         .when = WriteWhen::NotEmpty, .setter = kChangeAddOnly},
        {.element = "BirthDate", .slot = &Employee::birth_date_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmpty, .min_version = QbxmlVersion(2), .setter = kChangeFrom2},
        // A modify writes the account number and the notes also when
        // cleared, so that QuickBooks clears them too.
        {.element = "AccountNumber", .slot = &Employee::account_number_, .bodies = kAll,
         .when = WriteWhen::NotEmptyInAdd, .setter = kChangeFrom1},
        {.element = "Notes", .slot = &Employee::notes_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmptyInAdd, .min_version = QbxmlVersion(3), .condition = &Employee::ContactGate,
         .setter = kChangeFrom3},
        {"EmployeePayrollInfo", &kPayroll, kParse | kAdd | kMod},
        {"UserData", &Employee::user_data_, kRecord},
        {"DataExtRet", &kDataExtRow<Employee>, kParse},
    };
    return kRows;
}

std::span<const CheckRule<Employee>> Employee::Checks() {
    static constexpr CheckRule<Employee> kRules[] = {
        {&Employee::salutation_, 15, ErrorId::SalutationTooLong, "Salutation"},
        {&Employee::first_name_, 25, ErrorId::PersonNameTooLong, "First Name"},
        {&Employee::middle_name_, 5, ErrorId::MiddleNameTooLong, "Middle Name"},
        {.check =
             [](Employee& e, yxErrors& errors) {
                 // A last name of 26 characters reports the length alone, since the comparison
                 // with the first name is reached only at 25 or fewer. Two empty names are equal
                 // and are reported. The errors are collected, not raised.
                 if (TextLength(e.last_name_) > 25) {
                     errors.Add(ErrorId::PersonNameTooLong, "Last Name");
                 } else if (e.last_name_ == e.first_name_) {
                     errors.Add(ErrorId::LastNameSameAsFirst, "Last Name");
                 }
             }},
        {.check =
             [](Employee& e, yxErrors& errors) {
                 if (!e.address_->Validate()) errors.Add(ErrorId::AddressError, "Employee Address");
             }},
        {&Employee::print_as_, 41, ErrorId::PrintAsTooLong, "Print As"},
        {&Employee::phone_, 21, ErrorId::PhoneTooLong, "Phone"},
        {&Employee::alt_phone_, 21, ErrorId::PhoneTooLong, "Alt Phone"},
        {&Employee::identity_, 15, ErrorId::SsnTooLong, "SSN"},
        {&Employee::email_, 99, ErrorId::EmailTooLong, "Email"},
        {&Employee::account_number_, 99, ErrorId::NameAccountNumberTooLong, "Account Number"},
    };
    return kRules;
}

void Employee::ParseFields(platform::XmlNode record) {
    earnings_->Clear();
    ListObject::ParseFields(record);
    AddressAccess::SetObjectState(*address_, ywObjectStateClean);
    // Set after the read because a record without earnings never reaches AddParsedLine, and the
    // collection would stay New. MarkDirty returns early on New, so a line added later would not
    // make the earnings read Dirty.
    earnings_->SetObjectState(ywObjectStateClean);
}

// Used both as the codec's clear and at the start of ParsePayrollInfo. The two accruals end New
// and without hours, so one that is absent from the next element is not written until it is
// changed. Clear drops the earnings lines but leaves their collection's state, which ParseFields
// sets.
void Employee::ClearPayrollInfo() {
    pay_frequency_ = 0;
    ListRefAccess::Clear(*class_);
    earnings_->Clear();
    use_time_data_for_paychecks_ = false;
    sick_->Reset();
    vacation_->Reset();
    use_time_data_to_create_.clear();
}

void Employee::ParsePayrollInfo(platform::XmlNode node) {
    // The element replaces all of the payroll data.
    ClearPayrollInfo();
    // Two elements carry the time data choice: the flag IsUsingTimeDataToCreatePaychecks and the
    // text UseTimeDataToCreatePaychecks. Each has its own member, because WritePayrollInfo sends
    // the flag below 3.0 and the text from 3.0 on.
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "PayPeriod") {
            pay_frequency_ = EnumStringToCode(child.Text(), ywePayrollPayFrequency);
        } else if (name == "ClassRef") {
            ListRefAccess::FromRefNode(*class_, child);
        } else if (name == "Earnings") {
            earnings_->AddParsedLine(child);
        } else if (name == "IsUsingTimeDataToCreatePaychecks") {
            use_time_data_for_paychecks_ = ReadQbFlag(child.Text());
        } else if (name == "SickHours") {
            sick_->ParseAccrual(child);
        } else if (name == "VacationHours") {
            vacation_->ParseAccrual(child);
        } else if (name == "UseTimeDataToCreatePaychecks") {
            use_time_data_to_create_ = child.Text();
        } else {
            IgnoreUnknownField(kDescriptor.object_context, std::string("Unknown Field: ").append(name));
        }
    }
}

void Employee::WritePayrollInfo(xmlBldr& builder, Body body) const {
    // The record body gets no payroll data, and neither does a request below qbXML 2.0. The table
    // row states no version or condition, so the limit is kept here.
    if (body == kRet || !SessionFrom(QbxmlVersion(2))) return;
    const std::string_view tag = body == kAdd ? "EmployeePayrollInfo" : "EmployeePayrollInfoMod";
    builder.OpenAggregateOnly(tag);
    if (pay_frequency_ != 0) {
        builder.CreateElement("PayPeriod", EnumCodeToXmlTag(pay_frequency_, ywePayrollPayFrequency));
    }
    if (!class_->FullName().empty()) {
        std::string ref_tag;
        ListRefAccess::WriteRef(*class_, builder, ref_tag);
    }
    earnings_->WriteLines(builder);
    // Below 3.0 the flag is sent even when false. From 3.0 on, a modify with an empty choice sends
    // NotSet, while an add simply leaves the element out.
    if (!SessionFrom(QbxmlVersion(3))) {
        builder.CreateElement("IsUsingTimeDataToCreatePaychecks", use_time_data_for_paychecks_ ? "true" : "false");
    } else if (body == kMod) {
        builder.CreateElement("UseTimeDataToCreatePaychecks",
                              use_time_data_to_create_.empty() ? "NotSet" : use_time_data_to_create_);
    } else if (!use_time_data_to_create_.empty()) {
        builder.CreateElement("UseTimeDataToCreatePaychecks", use_time_data_to_create_);
    }
    // These write only when they read Dirty, so an accrual left alone does not appear in a modify,
    // whereas the earnings lines above are sent whether changed or not.
    sick_->WriteAccrual(builder, "SickHours");
    vacation_->WriteAccrual(builder, "VacationHours");
    builder.EndAggregate(tag);
}

const std::string& Employee::SSN() const {
    RequirePersonalDataAccess();
    return identity_;
}

void Employee::SetSSN(std::string v) {
    // A New employee skips the access check, so Add can pass a number without it. On a stored one
    // the check comes before the add-only guard.
    if (StoredState() != ywObjectStateNew) RequirePersonalDataAccess();
    ChangeWith(kChangeAddOnly, identity_, std::move(v));
}

void Employee::SetClass(std::string full_name) {
    GuardField(kChangeFrom2, full_name != class_->FullName());
    auto ref = yxListObjectRef::Make(ywListClasses);
    ListRefAccess::SetFullName(*ref, full_name);
    // An empty name clears the class without a lookup. An unknown one raises while class_ still
    // holds the old reference, because the new one is moved in last.
    if (!full_name.empty() && !ref->Object()) Raise(ErrorId::ClassMissing, "Employee");
    class_ = std::move(ref);
}

template <class A>
void Employee::ChangeFromVersion3(std::string Employee::*member, A&& value) {
    // Both checks run without looking at the value, so even setting the same text is refused. A
    // Canadian session at 3.0 passes the version check and fails the edition check; one at 6.0
    // passes both.
    RequireQbxmlVersion(3);
    RequireEmployeeContactField();
    Change(member, std::forward<A>(value));
}

void Employee::SetNotes(std::string v) {
    RequireEmployeeContactField();
    Change(&Employee::notes_, std::move(v));
}

void Employee::SetMobile(std::string v) { ChangeFromVersion3(&Employee::mobile_, std::move(v)); }
void Employee::SetPager(std::string v) { ChangeFromVersion3(&Employee::pager_, std::move(v)); }
void Employee::SetPagerPIN(std::string v) { ChangeFromVersion3(&Employee::pager_pin_, std::move(v)); }
void Employee::SetFax(std::string v) { ChangeFromVersion3(&Employee::fax_, std::move(v)); }

void Employee::SetUseTimeDataToCreatePayChecks(std::string v) {
    RequireQbxmlVersion(3);
    GuardField(kChangeFrom3, v != use_time_data_to_create_);
    if (v.empty() || v == "UseTimeData" || v == "DoNotUseTimeData") use_time_data_to_create_ = std::move(v);
}

// --- Employees -----------------------------------------------------------------------

std::shared_ptr<Employee> Employees::Add(const NewEmployee& v) {
    // Cleared before the master check, so even a refused Add leaves no errors of an earlier call.
    Errors()->Clear();
    if (!IsMasterCollection()) Raise(ErrorId::MasterCollectionOnly, "Employee");
    auto e = std::make_shared<Employee>();
    ListObjectAccess::SetName(*e, v.Name);
    // The setters run on a New employee that the collection does not hold yet. If one raises, the
    // half-filled employee is simply released, because AddKeyedMember comes last.
    e->SetIsActive(v.IsActive);
    e->SetSalutation(v.Salutation);
    e->SetFirstName(v.FirstName);
    e->SetMiddleName(v.MiddleName);
    e->SetLastName(v.LastName);
    SetAddressFrom(*e->address_, v);
    e->SetPrintAs(v.PrintAs);
    e->SetPhone(v.Phone);
    e->SetAltPhone(v.AltPhone);
    e->SetSSN(v.SSN);
    e->SetEmail(v.Email);
    e->SetEmployeeType(v.EmployeeType);
    e->SetGender(v.Gender);
    e->SetAccountNumber(v.AccountNumber);
    if (!v.HiredDate.IsNone()) e->SetHiredDate(v.HiredDate);
    if (!v.ReleasedDate.IsNone()) e->SetReleasedDate(v.ReleasedDate);
    AddKeyedMember(e);
    return e;
}

std::vector<std::string> Employees::CustomFieldNames() {
    // Looked up on the first call and kept, so later calls repeat that answer. The caller gets a
    // copy and cannot change the kept list.
    if (!custom_field_names_) custom_field_names_ = CustomFieldNamesFor(Employee::kDescriptor.object_type);
    return *custom_field_names_;
}

// The payroll objects have no link back to the employee, so their changes have to be asked for.
// ObjectState compares the hours and searches the lines at that moment. An accrual or earnings
// collection that is New and unchanged does not count. The cast relies on this collection holding
// nothing but Employee objects.
bool Employees::HasDirtySubRecords(const ListObjectBase& member) const {
    const auto& e = static_cast<const Employee&>(member);
    return e.address_->ObjectState() == ywObjectStateDirty ||
           e.earnings_->ObjectState() == ywObjectStateDirty ||
           e.sick_->ObjectState() == ywObjectStateDirty || e.vacation_->ObjectState() == ywObjectStateDirty;
}

}  // namespace quadrel
