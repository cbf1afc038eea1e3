// The employee list (list type 19).
//
// An Employee holds the personal and contact data, an address (two lines,
// city, state and postal code), the identity number of its edition (social
// security, social insurance or national insurance number; none in
// Australia), the hire, release and birth dates, and the payroll data: pay
// period, class, earnings lines, the time-data switch and the sick and
// vacation accruals (EmployeePayroll.h). Most personal data can be set only
// while the employee is New; the identity number travels only in the add.
// A Clean employee whose address, earnings or accruals changed is modified.
//
// Employees is the list's collection; only the company root's instance
// adds and commits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/engine/CheckRules.h"
#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/names/EmployeePayroll.h"
#include "library/names/NameRecord.h"

namespace quadrel {

class Employees;

// qbEnumEmployeeType, qbEnumGenderType, qbPayFrequencyType
enum qbEnumEmployeeType : std::int32_t { qbRegular = 1, qbOfficer = 2, qbStatutory = 3, qbOwner = 4 };
enum qbEnumGenderType : std::int32_t { Male = 1, Female = 2 };
enum qbPayFrequencyType : std::int32_t {
    qbPayFrequencyDaily = 1,
    qbPayFrequencyWeekly = 2,
    qbPayFrequencyBiweekly = 3,
    qbPayFrequencySemimonthly = 4,
    qbPayFrequencyMonthly = 5,
    qbPayFrequencyQuarterly = 6,
    qbPayFrequencyYearly = 7,
};

class Employee final : public ListObject<Employee>, public NameCustomFields {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "Employee",
        .class_name = "Employee",
        .collection_context = "Employee",
        .object_context = "Employee",
        .mirror_table = "Employee",
        .registry_key = "Employee",
        .object_type = ywObjectTypeEmployee,
        .list_type = ywListEmployees,
        .shape = ListShape::Flat,
        .name_limit = 41,
        .name_too_long = ErrorId::PersonNameOver41,
        .setters = SetterRule::Direct,
        .modify_refusal = "Modify not allowed",
        .list_object_modify_refusal = "Modify not allowed",
        .commit_family = CommitFamily::WithSubRecords,
        .response_form = CommitResponseForm::Base,
        .queries = {.status_with_request_id = false,
                    .lookups_with_request_id = false,
                    .date_span_all = true,
                    .owner_ids = kAllQueries},
        .saves_custom_fields = true,
    };
    static std::span<const Field<Employee>> Fields();
    static std::span<const CheckRule<Employee>> Checks();

    Employee();

    std::int32_t ObjectType() const override { return kDescriptor.object_type; }
    std::shared_ptr<DataExtensions> CustomFields() { return PublicFields(); }
    std::shared_ptr<DataExtensions> ApplicationFields() { return ApplicationSet(); }
    bool SaveDataExtensions(std::string_view list_id) override { return SaveCustomFieldValues(list_id); }

    void SetIsActive(bool active) override { Change(&Employee::is_active_, active); }
    std::int32_t EmployeeType() const noexcept { return employee_type_; }
    void SetEmployeeType(std::int32_t v) { ChangeWith(kChangeAddOnly, employee_type_, v); }
    std::int32_t Gender() const noexcept { return gender_; }
    void SetGender(std::int32_t v) { ChangeWith(kChangeAddOnly, gender_, v); }
    const std::string& Salutation() const noexcept { return salutation_; }
    void SetSalutation(std::string v) { Change(&Employee::salutation_, std::move(v)); }
    const std::string& FirstName() const noexcept { return first_name_; }
    void SetFirstName(std::string v) { Change(&Employee::first_name_, std::move(v)); }
    const std::string& MiddleName() const noexcept { return middle_name_; }
    void SetMiddleName(std::string v) { Change(&Employee::middle_name_, std::move(v)); }
    const std::string& LastName() const noexcept { return last_name_; }
    void SetLastName(std::string v) { Change(&Employee::last_name_, std::move(v)); }
    const std::string& PrintAs() const noexcept { return print_as_; }
    void SetPrintAs(std::string v) { Change(&Employee::print_as_, std::move(v)); }
    const std::string& Phone() const noexcept { return phone_; }
    void SetPhone(std::string v) { Change(&Employee::phone_, std::move(v)); }
    const std::string& AltPhone() const noexcept { return alt_phone_; }
    void SetAltPhone(std::string v) { Change(&Employee::alt_phone_, std::move(v)); }
    const std::string& Email() const noexcept { return email_; }
    void SetEmail(std::string v) { Change(&Employee::email_, std::move(v)); }
    OleDate HiredDate() const noexcept { return hired_date_; }
    void SetHiredDate(OleDate v) { Change(&Employee::hired_date_, v); }
    OleDate ReleasedDate() const noexcept { return released_date_; }
    void SetReleasedDate(OleDate v) { Change(&Employee::released_date_, v); }
    const std::string& AccountNumber() const noexcept { return account_number_; }
    void SetAccountNumber(std::string v) { Change(&Employee::account_number_, std::move(v)); }
    std::shared_ptr<quadrel::Address> Address() const noexcept { return address_; }
    // The identity number (SSN, SIN or NiNumber by edition). Reading it, and
    // setting it on a stored employee, need the company's leave to read
    // personal data (0x800403EE); it is set only while New.
    const std::string& SSN() const;
    void SetSSN(std::string v);
    OleDate BirthDate() const noexcept { return birth_date_; }
    void SetBirthDate(OleDate v) { Change(&Employee::birth_date_, v); }
    std::int32_t PayFrequency() const noexcept { return pay_frequency_; }
    void SetPayFrequency(std::int32_t v) { ChangeWith(kChangeFrom2, pay_frequency_, v); }
    // The class of the payroll data; a name no class has raises 0x800407DD
    // and keeps the old class.
    const std::string& Class() const noexcept { return class_->FullName(); }
    void SetClass(std::string full_name);
    // Not on a Canadian session, whose qbXML has no notes for employees
    // (0x800403ED).
    const std::string& Notes() const noexcept { return notes_; }
    void SetNotes(std::string v);
    const std::shared_ptr<empEarningsTypes>& EarningsTypes() const noexcept { return earnings_; }
    bool UseTimeDataForPaychecks() const noexcept { return use_time_data_for_paychecks_; }
    void SetUseTimeDataForPaychecks(bool v) { ChangeWith(kChangeFrom2, use_time_data_for_paychecks_, v); }
    const std::shared_ptr<empAccruedTime>& SickTime() const noexcept { return sick_; }
    const std::shared_ptr<empAccruedTime>& VacationTime() const noexcept { return vacation_; }
    // From qbXML 3.0 (0x800403ED below, also while New), and not on a
    // Canadian session (0x800403ED), whose qbXML has none of them.
    const std::string& Mobile() const noexcept { return mobile_; }
    void SetMobile(std::string v);
    const std::string& Pager() const noexcept { return pager_; }
    void SetPager(std::string v);
    const std::string& PagerPIN() const noexcept { return pager_pin_; }
    void SetPagerPIN(std::string v);
    const std::string& Fax() const noexcept { return fax_; }
    void SetFax(std::string v);
    // "", "UseTimeData" or "DoNotUseTimeData" (from qbXML 3.0); any other
    // text is dropped.
    const std::string& UseTimeDataToCreatePayChecks() const noexcept { return use_time_data_to_create_; }
    void SetUseTimeDataToCreatePayChecks(std::string v);

protected:
    void ParseFields(platform::XmlNode record) override;
    void ValidateFields() override { RunChecks(*this, Checks(), *Errors()); }

private:
    friend class ListObject<Employee>;
    friend class Employees;

    static bool NameGate(const Employee&, Body body);
    static bool LastNameGate(const Employee& e, Body body);
    static bool PagerGate(const Employee&, Body body);
    static bool ContactGate(const Employee&, Body);
    void ParsePayrollInfo(platform::XmlNode node);
    // Every value of the payroll data empty, as on a new employee.
    void ClearPayrollInfo();
    void WritePayrollInfo(xmlBldr& builder, Body body) const;
    template <class A>
    void ChangeFromVersion3(std::string Employee::*member, A&& value);

    std::string salutation_, first_name_, middle_name_, last_name_, suffix_, print_as_, phone_, alt_phone_,
        identity_, email_, account_number_, notes_, mobile_, pager_, pager_pin_, fax_, use_time_data_to_create_;
    OleDate hired_date_, released_date_, birth_date_;
    std::int32_t employee_type_ = 0;
    std::int32_t gender_ = 0;
    std::int32_t pay_frequency_ = 0;
    bool use_time_data_for_paychecks_ = false;
    std::shared_ptr<yxListObjectRef> class_;
    std::shared_ptr<empEarningsTypes> earnings_;
    std::shared_ptr<empAccruedTime> sick_, vacation_;
    std::shared_ptr<quadrel::Address> address_;
};

// The values Employees.Add gives a new employee.
struct NewEmployee {
    std::string Name{};
    bool IsActive = true;
    std::string Salutation{}, FirstName{}, MiddleName{}, LastName{}, AddressLine1{}, AddressLine2{},
        AddressLine3{}, AddressCity{}, AddressState{}, AddressPostalCode{}, AddressCountry{}, PrintAs{}, Phone{},
        AltPhone{}, SSN{}, Email{};
    std::int32_t EmployeeType = 0;
    std::int32_t Gender = 0;
    OleDate HiredDate{}, ReleasedDate{};
    std::string AccountNumber{};
};

class Employees final : public ListCollection<Employee> {
public:
    // A new employee (master collection only: 0x800403FD), New, under its
    // name. Nothing is sent before Commit.
    std::shared_ptr<Employee> Add(const NewEmployee& values = {});
    std::vector<std::string> CustomFieldNames();

protected:
    // A Clean employee whose address, earnings or accruals changed is
    // modified: a change of the sick or vacation accrual alone is sent too,
    // rather than kept until some other field changes.
    bool HasDirtySubRecords(const ListObjectBase& member) const override;

private:
    std::optional<std::vector<std::string>> custom_field_names_;
};

}  // namespace quadrel
