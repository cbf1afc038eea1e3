// The list readers: per list its kind (collection, rules, rows) and its
// queries, the frame (ListFrame.h) doing the rest.
#include "exporter/readers/ListReaders.h"

#include "exporter/layouts/ListLayouts.h"
#include "exporter/readers/ItemListCells.h"
#include "exporter/readers/ListFrame.h"
#include "library/items/Items.h"
#include "library/lists/PriceLevels.h"
#include "library/items/Accounts.h"
#include "library/names/Customers.h"
#include "library/names/Employees.h"
#include "library/names/OtherNames.h"
#include "library/names/Vendors.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {
namespace {

// --- "Account List" ---------------------------------------------------------------------------
using quadrel::Account;
using AccountRow = ListRow<Account>;

// The position of a rule is what counts: Plan looks rules up by the row number the layout gave
// each grid column, so the value of "Balance" is found as rule 7, counting from 0. Balance goes
// through RecordAmount, so a zero balance is still formatted as an amount and not left empty.
constexpr auto kAccountRules = Rules<AccountRow>({
    {"ListID", &RecordText<AccountRow, &Account::ListID>},
    {"Is Active", &RecordActive<AccountRow, &Account::IsActive>},
    {"Account Type", &RecordEnumText<AccountRow, &Account::AccountType, quadrel::yweAccountType>},
    {"Account Name", &RecordText<AccountRow, &Account::FullName>},
    {"Account Number", &RecordText<AccountRow, &Account::Number>},
    {"Description", &RecordText<AccountRow, &Account::Description>},
    {"Bank Number", &RecordText<AccountRow, &Account::BankNumber>},
    {"Balance", &RecordAmount<AccountRow, &Account::Balance>},
});
// Plan indexes the rules with the layout's row numbers, so a row added on one side alone would put
// values under the wrong headings. This stops the build instead. A new column therefore needs a
// row here and a row at the same place in the layout.
static_assert(ParallelTo(kAccountRules, std::to_array(layouts::kAccountListColumns)),
              "the account rules must stand row for row beside the account list layout");

// Supplies ListReader with what differs for accounts. Having neither kItemType nor Rows, it gets
// the general query branch of Read and one grid row per account, with a null entry.
struct AccountKind {
    using Record = Account;
    using Row = AccountRow;
    // With false, Read skips the request for custom fields and FieldValue returns an empty text.
    // Read tests this with a plain if, so the collection class must still have
    // SetIncludeDataExtensions for the template to compile.
    static constexpr bool kOwnsCustomFields = false;
    static std::shared_ptr<quadrel::Accounts> Collection() { return quadrel::QuadrelGlobals::Accounts(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kAccountRules; }
};

// --- "Customer List" --------------------------------------------------------------------------
using quadrel::Customer;
using CustomerRow = ListRow<Customer>;

// kAddressRules picks these by index, 0 to 8, so the order is fixed: Line5 at 4, State at 6,
// Country at 7, Postal Code at 8. The array is a template argument taken by reference, which needs
// a named object of static storage and not a list written in place.
inline constexpr AddressTitles kBillToTitles = {
    "Bill To Address Line1", "Bill To Address Line2", "Bill To Address Line3",
    "Bill To Address Line4", "Bill To Address Line5", "Bill To Address City",
    "Bill To Address State", "Bill To Address Country", "Bill To Address Postal Code"};
// A second set of titles lets the same address template serve both blocks of a customer; only the
// getter and the titles differ between them.
inline constexpr AddressTitles kShipToTitles = {
    "Ship To Address Line1", "Ship To Address Line2", "Ship To Address Line3",
    "Ship To Address Line4", "Ship To Address Line5", "Ship To Address City",
    "Ship To Address State", "Ship To Address Country", "Ship To Address Postal Code"};

// The pieces stand in row order: 4 leading rules are rows 0 to 3, Bill To 4 to 12, Ship To 13 to
// 21, Account Number 22, the ten contact rules 23 to 32, and Balance is row 33. A zero credit
// limit gives an empty cell while a zero balance does not. Job Status is written as its number,
// not as text. The closing custom-field rule is one row for any number of grid columns: Plan pairs
// each such column with its own field entry.
constexpr auto kCustomerRules = Rules<CustomerRow>(
    {
        {"ListID", &RecordText<CustomerRow, &Customer::ListID>},
        {"Is Active", &RecordActive<CustomerRow, &Customer::IsActive>},
        {"Customer", &RecordText<CustomerRow, &Customer::FullName>},
        {"Company Name", &RecordText<CustomerRow, &Customer::CompanyName>},
    },
    kAddressRules<CustomerRow, &Customer::BillTo, kBillToTitles>,
    kAddressRules<CustomerRow, &Customer::ShipTo, kShipToTitles>,
    {
        {"Account Number", &RecordText<CustomerRow, &Customer::AccountNumber>},
    },
    kContactRules<CustomerRow>,
    {
        {"Balance", &RecordAmount<CustomerRow, &Customer::Balance>},
        {"Credit Limit", &RecordAmountOrEmpty<CustomerRow, &Customer::CreditLimit>},
        {"Notes", &RecordTextFrom6<CustomerRow, &Customer::Notes>},
        {"Terms", &RecordText<CustomerRow, &Customer::Terms>},
        {"Customer Type", &RecordText<CustomerRow, &Customer::CustomerType>},
        {"Sales Rep", &RecordText<CustomerRow, &Customer::SalesRep>},
        {"Sales Tax Code", &RecordText<CustomerRow, &Customer::SalesTaxCode>},
        {"Sales Tax Item", &RecordText<CustomerRow, &Customer::SalesTaxItem>},
        {"Resale Number", &RecordText<CustomerRow, &Customer::ResaleNumber>},
        {"Price Level", &RecordText<CustomerRow, &Customer::PriceLevel>},
        {"Job Status", &RecordCode<CustomerRow, &Customer::JobStatus>},
        {"Job Start Date", &RecordDate<CustomerRow, &Customer::JobStartDate>},
        {"Job Projected End", &RecordDate<CustomerRow, &Customer::JobProjectedEndDate>},
        {"Job End Date", &RecordDate<CustomerRow, &Customer::JobEndDate>},
        {"Job Description", &RecordText<CustomerRow, &Customer::JobDescription>},
        {"Job Type", &RecordText<CustomerRow, &Customer::JobType>},
        {"Payment Method", &RecordText<CustomerRow, &Customer::PaymentMethod>},
        {"Currency", &RecordText<CustomerRow, &Customer::CurrencyType>},
        CustomFieldRule<CustomerRow>(),
    });
// The address and contact rules are shared with other lists, so a row added to them moves the rows
// behind them in each table that uses them. These checks make each affected layout follow.
static_assert(ParallelTo(kCustomerRules, layouts::kCustomerListColumns),
              "the customer rules must stand row for row beside the customer list layout");

// Customers need no Rows, so jobs and customers alike come out as one row per record the
// collection returns.
struct CustomerKind {
    using Record = Customer;
    using Row = CustomerRow;
    // Makes Read pass the session's customFields setting to the collection before the query is
    // sent. As this kind has no CustomFields function, FieldValue reads the record's own values
    // directly and expects the record to hold a collection, even if an empty one.
    static constexpr bool kOwnsCustomFields = true;
    static std::shared_ptr<quadrel::Customers> Collection() { return quadrel::QuadrelGlobals::Customers(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kCustomerRules; }
};

// --- "Vendor List" ----------------------------------------------------------------------------
using quadrel::Vendor;
using VendorRow = ListRow<Vendor>;

// Same build as the customer table but with one address, so Balance falls on row 24: 4 leading
// rules, 9 of the address, 1 account number, 10 of the contact. "Eligible for 1099" uses
// RecordActive because that rule turns any yes/no getter into Y or N; it has nothing to do with
// the vendor being active.
constexpr auto kVendorRules = Rules<VendorRow>(
    {
        {"ListID", &RecordText<VendorRow, &Vendor::ListID>},
        {"Is Active", &RecordActive<VendorRow, &Vendor::IsActive>},
        {"Vendor", &RecordText<VendorRow, &Vendor::FullName>},
        {"Company Name", &RecordText<VendorRow, &Vendor::CompanyName>},
    },
    kAddressRules<VendorRow, &Vendor::Address, kNameAddressTitles>,
    {
        {"Account Number", &RecordText<VendorRow, &Vendor::AccountNumber>},
    },
    kContactRules<VendorRow>,
    {
        {"Balance", &RecordAmount<VendorRow, &Vendor::Balance>},
        {"Credit Limit", &RecordAmountOrEmpty<VendorRow, &Vendor::CreditLimit>},
        {"Name on Check", &RecordText<VendorRow, &Vendor::NameOnCheck>},
        {"Notes", &RecordTextFrom6<VendorRow, &Vendor::Notes>},
        {"Terms", &RecordText<VendorRow, &Vendor::Terms>},
        {"Vendor Type", &RecordText<VendorRow, &Vendor::VendorType>},
        {"TaxID", &RecordText<VendorRow, &Vendor::TaxId>},
        {"Eligible for 1099", &RecordActive<VendorRow, &Vendor::EligibleFor1099>},
        {"Currency", &RecordText<VendorRow, &Vendor::CurrencyType>},
        CustomFieldRule<VendorRow>(),
    });
static_assert(ParallelTo(kVendorRules, layouts::kVendorListColumns),
              "the vendor rules must stand row for row beside the vendor list layout");

// Differs from CustomerKind only in record, collection and rules; the control flow through
// ListReader is the same.
struct VendorKind {
    using Record = Vendor;
    using Row = VendorRow;
    static constexpr bool kOwnsCustomFields = true;
    static std::shared_ptr<quadrel::Vendors> Collection() { return quadrel::QuadrelGlobals::Vendors(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kVendorRules; }
};

// --- "Other Name List": no custom fields ------------------------------------------------------
using quadrel::OtherName;
using OtherNameRow = ListRow<OtherName>;

// Ends with the contact block, 24 rows in all. There is no Currency rule and no custom-field rule,
// so Plan never pairs a column of this list with a field.
constexpr auto kOtherNameRules = Rules<OtherNameRow>(
    {
        {"ListID", &RecordText<OtherNameRow, &OtherName::ListID>},
        {"Is Active", &RecordActive<OtherNameRow, &OtherName::IsActive>},
        {"Other Name", &RecordText<OtherNameRow, &OtherName::FullName>},
        {"Company Name", &RecordText<OtherNameRow, &OtherName::CompanyName>},
    },
    kAddressRules<OtherNameRow, &OtherName::Address, kNameAddressTitles>,
    {
        {"Account Number", &RecordText<OtherNameRow, &OtherName::AccountNumber>},
    },
    kContactRules<OtherNameRow>);
static_assert(ParallelTo(kOtherNameRules, layouts::kOtherNameListColumns),
              "the other-name rules must stand row for row beside the other name list layout");

// The missing custom-field rule and the false flag below belong together: the flag governs the
// request to the collection, the rule governs the columns, and a list that gains custom fields
// needs both changed.
struct OtherNameKind {
    using Record = OtherName;
    using Row = OtherNameRow;
    static constexpr bool kOwnsCustomFields = false;
    static std::shared_ptr<quadrel::OtherNames> Collection() { return quadrel::QuadrelGlobals::OtherNames(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kOtherNameRules; }
};

// --- "Employee List": no currency ------------------------------------------------------------
using quadrel::Employee;
using EmployeeRow = ListRow<Employee>;

// The identity number only where the company lets this application read
// personal data; Employee::SSN is never read otherwise.
std::string SsnCell(const EmployeeRow& r) {
    // Asked for each row in which the SSN column is planned, and ahead of the getter, so that a
    // refusal leaves the record's number unrequested. The empty text keeps the column in place and
    // the rest of the employee's row is filled as usual.
    if (!quadrel::QuadrelGlobals::Company()->Preferences()->IsSensitiveDataAccessAllowed()) return {};
    return r.record.SSN();
}

// The contact values are written out instead of taken from kContactRules, because this list has no
// Contact or Alt Contact and sets Mobile, Pager and Pager PIN among the others. Employee Type is
// turned into text, while Gender and Pay Frequency are written as their numbers. SSN has its own
// rule since it depends on a company preference as well as on the record.
constexpr auto kEmployeeRules = Rules<EmployeeRow>(
    {
        {"ListID", &RecordText<EmployeeRow, &Employee::ListID>},
        {"Is Active", &RecordActive<EmployeeRow, &Employee::IsActive>},
        {"Employee Type", &RecordEnumText<EmployeeRow, &Employee::EmployeeType, quadrel::yweEmployeeType>},
        {"Employee", &RecordText<EmployeeRow, &Employee::FullName>},
        {"SSN", &SsnCell},
        {"DOB", &RecordDate<EmployeeRow, &Employee::BirthDate>},
        {"Gender", &RecordCode<EmployeeRow, &Employee::Gender>},
    },
    kAddressRules<EmployeeRow, &Employee::Address, kNameAddressTitles>,
    {
        {"Account Number", &RecordText<EmployeeRow, &Employee::AccountNumber>},
        {"Email", &RecordText<EmployeeRow, &Employee::Email>},
        {"Phone", &RecordText<EmployeeRow, &Employee::Phone>},
        {"Alt Phone", &RecordText<EmployeeRow, &Employee::AltPhone>},
        {"Mobile", &RecordText<EmployeeRow, &Employee::Mobile>},
        {"Fax", &RecordText<EmployeeRow, &Employee::Fax>},
        {"Pager", &RecordText<EmployeeRow, &Employee::Pager>},
        {"Pager PIN", &RecordText<EmployeeRow, &Employee::PagerPIN>},
        {"Saluation", &RecordText<EmployeeRow, &Employee::Salutation>},
        {"First Name", &RecordText<EmployeeRow, &Employee::FirstName>},
        {"Middle Name", &RecordText<EmployeeRow, &Employee::MiddleName>},
        {"Last Name", &RecordText<EmployeeRow, &Employee::LastName>},
        {"Pay Frequency", &RecordCode<EmployeeRow, &Employee::PayFrequency>},
        {"Date Hired", &RecordDate<EmployeeRow, &Employee::HiredDate>},
        {"Date Released", &RecordDate<EmployeeRow, &Employee::ReleasedDate>},
        {"Name on Check", &RecordText<EmployeeRow, &Employee::PrintAs>},
        {"Notes", &RecordTextFrom6<EmployeeRow, &Employee::Notes>},
        CustomFieldRule<EmployeeRow>(),
    });
static_assert(ParallelTo(kEmployeeRules, layouts::kEmployeeListColumns),
              "the employee rules must stand row for row beside the employee list layout");

// Employees take the general query branch, and their values for custom-field columns come straight
// from the record.
struct EmployeeKind {
    using Record = Employee;
    using Row = EmployeeRow;
    static constexpr bool kOwnsCustomFields = true;
    static std::shared_ptr<quadrel::Employees> Collection() { return quadrel::QuadrelGlobals::Employees(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kEmployeeRules; }
};

// --- "Item List": cells 3 to 19 by kind (ItemListCells.h) ------------------------------------
using items::ItemRow;
using quadrel::ItemBase;

// Read through the base class, since one Item List mixes records of different kinds. It works for
// kinds that FindItemKind does not know too, so such an item still shows its type.
std::string ItemTypeCell(const ItemRow& r) { return EnumTextCell(r.record.ItemType(), quadrel::yweItemType); }

// Cell is the rule's row number in kItemRules, not an index into the kind's own array. With the
// kind cells starting at row 3, ItemKindCell<13> (Reorder Point) reads cells[10] of the kind found
// for this record.
template <std::size_t Cell>
std::string ItemKindCell(const ItemRow& r) {
    // Looked up by the record's item type for every cell, as neighbouring rows can be of different
    // kinds. The result is null for a type that is not in the table.
    const items::ItemKindCells* kind = items::FindItemKind(r.record.ItemType());
    // Two cases end in a null cell: an unknown kind, and a known kind that has nothing for this
    // column. Both give an empty text, so the column count of the row stays the same for every
    // item.
    const items::ItemCell cell = kind != nullptr ? kind->cells[Cell - items::kFirstKindCell] : nullptr;
    return cell != nullptr ? cell(r) : std::string();
}

// Each template argument must equal the row's own position: ListID is 0, Is Active 3, Unit of
// Measure 19, the custom-field rule 20. A row inserted among them means renumbering the arguments
// after it, because the number and not the title chooses the cell.
constexpr auto kItemRules = Rules<ItemRow>({
    {"ListID", &RecordText<ItemRow, &ItemBase::ListID>},
    {"Item Type", &ItemTypeCell},
    {"Item Name", &RecordText<ItemRow, &ItemBase::FullName>},
    {"Is Active", &ItemKindCell<3>},
    {"Purchase Description", &ItemKindCell<4>},
    {"Purchase Cost", &ItemKindCell<5>},
    {"Sales Description", &ItemKindCell<6>},
    {"Sales Cost", &ItemKindCell<7>},
    {"Preferred Vendor", &ItemKindCell<8>},
    {"Sales Tax Code", &ItemKindCell<9>},
    {"Account/Income Account", &ItemKindCell<10>},
    {"Expense/COGS Account", &ItemKindCell<11>},
    {"Asset Account", &ItemKindCell<12>},
    {"Reorder Point", &ItemKindCell<13>},
    {"Qty on Hand", &ItemKindCell<14>},
    {"Qty on Order", &ItemKindCell<15>},
    {"Qty on Sales Order", &ItemKindCell<16>},
    {"Average Cost", &ItemKindCell<17>},
    {"MFG Part No", &ItemKindCell<18>},
    {"Unit of Measure", &ItemKindCell<19>},
    CustomFieldRule<ItemRow>(),
});
static_assert(ParallelTo(kItemRules, std::to_array(layouts::kItemListColumns)),
              "the item rules must stand row for row beside the item list layout");

// Record is the base class, so the dynamic_cast in Read accepts every item kind. Without a
// kItemType the query is not narrowed to one kind, and the differences between kinds are settled
// cell by cell.
struct ItemKind {
    using Record = ItemBase;
    using Row = ItemRow;
    // True for the list as a whole, because the request is made once for the query, before any
    // record is seen. Which records then yield values is decided in CustomFields.
    static constexpr bool kOwnsCustomFields = true;
    static std::shared_ptr<quadrel::Items> Collection() { return quadrel::QuadrelGlobals::Items(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kItemRules; }
    // Only the kinds that carry them give custom-field values.
    static std::shared_ptr<quadrel::DataExtensions> CustomFields(ItemBase& item) {
        // FieldValue prefers this function over the record's own getter as soon as the kind
        // declares it. A null result becomes an empty cell, which covers both an unknown item type
        // and a kind whose customFields flag is off.
        const items::ItemKindCells* kind = items::FindItemKind(item.ItemType());
        return kind != nullptr && kind->customFields ? item.CustomFields() : nullptr;
    }
};

// --- "Group Item List" and "Assembly Item List": a row per component line -----------------------
using quadrel::ItemAssembly;
using quadrel::ItemGroup;
using ComponentLine = quadrel::itemGroupLines::Line;
using GroupRow = ListRow<ItemGroup, ComponentLine>;
using AssemblyRow = ListRow<ItemAssembly, ComponentLine>;

// The first four rules read the group, so their values repeat on each of its component lines. The
// two line rules dereference the row's entry without testing it; they rely on GroupKind::Rows
// emitting only pointers to real lines.
constexpr auto kGroupRules = Rules<GroupRow>({
    {"ListID", &RecordText<GroupRow, &ItemGroup::ListID>},
    {"Group Name", &RecordText<GroupRow, &ItemGroup::FullName>},
    {"Is Active", &RecordActive<GroupRow, &ItemGroup::IsActive>},
    {"Description", &RecordText<GroupRow, &ItemGroup::Description>},
    {"Group Line Item Name", &EntryText<GroupRow, &quadrel::itemGroupLine::Item>},
    {"Group Line Item Qty", &EntryDecimal<GroupRow, &quadrel::itemGroupLine::Quantity>},
    CustomFieldRule<GroupRow>(),
});
static_assert(ParallelTo(kGroupRules, std::to_array(layouts::kGroupItemListColumns)),
              "the group rules must stand row for row beside the group item list layout");

// Component rules need a non-null entry, as in the group table. Build Point asks HasBuildPoint
// first, so a missing build point is empty while a held one is written even if it is zero. Cost
// and price go through NumberCell, not through CurrencyCell as the balances of the name lists do.
constexpr auto kAssemblyRules = Rules<AssemblyRow>({
    {"ListID", &RecordText<AssemblyRow, &ItemAssembly::ListID>},
    {"Assembly Item Name", &RecordText<AssemblyRow, &ItemAssembly::FullName>},
    {"Is Active", &RecordActive<AssemblyRow, &ItemAssembly::IsActive>},
    {"Income Account", &RecordText<AssemblyRow, &ItemAssembly::IncomeAccount>},
    {"COGS Account", &RecordText<AssemblyRow, &ItemAssembly::COGSAccount>},
    {"Asset Account", &RecordText<AssemblyRow, &ItemAssembly::AssetAccount>},
    {"Purchase Cost", &RecordDecimal<AssemblyRow, &ItemAssembly::PurchaseCost>},
    {"Purchase Description", &RecordText<AssemblyRow, &ItemAssembly::PurchaseDescription>},
    {"Sales Price", &RecordDecimal<AssemblyRow, &ItemAssembly::SalesPrice>},
    {"Sales Description", &RecordText<AssemblyRow, &ItemAssembly::SalesDescription>},
    {"Build Point", &RecordDecimalIfHeld<AssemblyRow, &ItemAssembly::BuildPoint, &ItemAssembly::HasBuildPoint>},
    {"Component Item Name", &EntryText<AssemblyRow, &quadrel::itemGroupLine::Item>},
    {"Component Item Qty", &EntryDecimal<AssemblyRow, &quadrel::itemGroupLine::Quantity>},
    {"Sales Tax Code", &RecordText<AssemblyRow, &ItemAssembly::SalesTaxCode>},
    CustomFieldRule<AssemblyRow>(),
});
static_assert(ParallelTo(kAssemblyRules, std::to_array(layouts::kAssemblyItemListColumns)),
              "the assembly rules must stand row for row beside the assembly item list layout");

// One row per component line; an item without lines gives none.
template <class Item, auto Lines>
void ComponentRows(Item& item, const auto& emit) {
    // Binding to a reference keeps the returned pointer alive to the end of the function, so the
    // lines cannot vanish while rows are being made from them.
    const auto& lines = (item.*Lines)();
    const long count = lines->Count();
    // Positions run from 1 to count. The emitted pointer is only needed during the call: AddRow
    // copies the values into text cells before it returns. A group of three lines thus gives three
    // rows, while the progress text still counts it as one record.
    for (long position = 1; position <= count; ++position) emit(&lines->Item(position));
}

// Declares both kItemType and Rows, so it takes the item-type query in Read and the expanding path
// in ReadRecord.
struct GroupKind {
    using Record = ItemGroup;
    using Row = GroupRow;
    static constexpr bool kOwnsCustomFields = true;
    // Must agree with Record above: Read casts every returned item to ItemGroup&, and a record of
    // another class would throw and end the retrieval in the error box. Merely declaring it also
    // switches Read to the query for one kind.
    static constexpr std::int32_t kItemType = quadrel::qbItemGroup;
    static std::shared_ptr<quadrel::Items> Collection() { return quadrel::QuadrelGlobals::Items(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kGroupRules; }
    // ReadRecord finds this by testing whether it can be called with the record and a function
    // taking const Entry*. If the signature stops fitting, the build may still pass, but each
    // group would give a single row with a null entry, which the line rules cannot read.
    static void Rows(ItemGroup& item, const auto& emit) { ComponentRows<ItemGroup, &ItemGroup::GroupLines>(item, emit); }
};

struct AssemblyKind {
    using Record = ItemAssembly;
    using Row = AssemblyRow;
    static constexpr bool kOwnsCustomFields = true;
    // Paired with Record in the same way as for groups: items of this kind have to be ItemAssembly
    // objects for the cast in Read to succeed.
    static constexpr std::int32_t kItemType = quadrel::qbItemAssembly;
    static std::shared_ptr<quadrel::Items> Collection() { return quadrel::QuadrelGlobals::Items(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kAssemblyRules; }
    // The same expansion as for groups, only the getter differs: an assembly keeps its lines under
    // Components, a group under GroupLines.
    static void Rows(ItemAssembly& item, const auto& emit) {
        ComponentRows<ItemAssembly, &ItemAssembly::Components>(item, emit);
    }
};

// --- "Price Level List": a fixed-percentage level one row, a per-item level a row per price ------
using quadrel::PriceLevel;
using PriceRow = ListRow<PriceLevel, quadrel::levelsPerItem::Entry>;

// Serves both as the text compared with the level's type and as the text written to the Type
// column. Changing it for the sake of the output would also change which levels are treated as
// fixed.
inline constexpr std::string_view kFixedPercentage = "FixedPercentage";

// A null entry means a fixed-percentage level, set by PriceLevelKind::Rows. The explicit
// std::string gives both branches a common type that can be returned; a bare string_view would not
// convert.
std::string PriceTypeCell(const PriceRow& r) { return r.entry == nullptr ? std::string(kFixedPercentage) : "PerItem"; }
// Read only in the row of a fixed level; in the rows of a per-item level the column is empty.
std::string FixedPercentageCell(const PriceRow& r) {
    return r.entry == nullptr ? NumberCell(r.record.PriceLevelFixedPercentage()) : std::string();
}
// The counterpart of the percentage: the null test must come before the dereference, since a fixed
// level has no entry at all.
std::string PriceItemCell(const PriceRow& r) { return r.entry == nullptr ? std::string() : (*r.entry)->Item(); }
std::string CustomPriceCell(const PriceRow& r) {
    return r.entry == nullptr ? std::string() : NumberCell((*r.entry)->CustomPrice());
}

// The entry decides the last four columns. A fixed level gives "FixedPercentage", its number and
// two empty cells. A per-item level with two prices gives two rows, each with "PerItem", an empty
// percentage, then the item and its price; ID, active flag and name repeat on both.
constexpr auto kPriceLevelRules = Rules<PriceRow>({
    {"ListID", &RecordText<PriceRow, &PriceLevel::ListID>},
    {"Is Active", &RecordActive<PriceRow, &PriceLevel::IsActive>},
    {"Name", &RecordText<PriceRow, &PriceLevel::FullName>},
    {"Type", &PriceTypeCell},
    {"Fixed Percentage", &FixedPercentageCell},
    {"Item", &PriceItemCell},
    {"Custom Price", &CustomPriceCell},
});
static_assert(ParallelTo(kPriceLevelRules, std::to_array(layouts::kPriceLevelListColumns)),
              "the price level rules must stand row for row beside the price level list layout");

// The only kind here whose rows may carry either a null or a real entry, which is why its cell
// rules test the entry and those of groups and assemblies do not.
struct PriceLevelKind {
    using Record = PriceLevel;
    using Row = PriceRow;
    static constexpr bool kOwnsCustomFields = false;
    static std::shared_ptr<quadrel::PriceLevels> Collection() { return quadrel::QuadrelGlobals::PriceLevels(); }
    static std::span<const ColumnRule<Row>> ColumnRules() { return kPriceLevelRules; }
    // The type text decides exactly, case counting: any other is per item.
    static void Rows(PriceLevel& level, const auto& emit) {
        // A type spelled "fixedpercentage" would fail this comparison and be handled as per item,
        // so with no prices it would give no row.
        if (level.PriceLevelType() == kFixedPercentage) {
            // One row for the whole level. The return after it is needed, or the level would go on
            // to the per-item prices as well.
            emit(nullptr);
            return;
        }
        const auto& prices = level.PriceLevelsPerItem();
        const long count = prices->Count();
        // One row per price, positions counting from 1. A per-item level without prices does not
        // enter the loop and is missing from the grid.
        for (long position = 1; position <= count; ++position) emit(&prices->Item(position));
    }
};

// --- the queries of the readers -------------------------------------------------------------
constexpr ListQuery kAccountList{"Account List", "GetAccountList", " accounts.."};
// The closing true is allRecords: Read then calls GetAll and tests each FullName against the name
// range itself, unless the user asked for every record. Records outside the range are skipped but
// still counted in the progress text.
constexpr ListQuery kAccountListAll{"Account List", "GetAccountList", " accounts..", true};
// The status word starts with a space because ShowListProgress adds none: record 3 of 120 shows
// "Loading 3 of 120 Customers..". ListReader keeps only a reference to the query, so these
// constants stand at namespace scope, where they outlive every reader.
constexpr ListQuery kCustomerList{"Customer List", "GetCustomerList", " Customers.."};
constexpr ListQuery kCustomerListAll{"Customer List", "GetCustomerList", " Customers..", true};
constexpr ListQuery kVendorList{"Vendor List", "GetVendorList", " vendors.."};
constexpr ListQuery kVendorListAll{"Vendor List", "GetVendorList", " vendors..", true};
constexpr ListQuery kItemList{"Item List", "GetItemList", " items.."};
constexpr ListQuery kItemListAll{"Item List", "GetItemList", " items..", true};
// allRecords has to stay false for a kind with a kItemType. Read checks for the item type first,
// so true would not bring in inactive records; it would only switch on the second name test.
constexpr ListQuery kGroupItemList{"Group Item List", "GetGroupItemList", " group items.."};
constexpr ListQuery kAssemblyItemList{"Assembly Item List", "GetAssemblyItemList", " assembly items.."};
constexpr ListQuery kPriceLevelList{"Price Level List", "GetPriceLevelList", " price levels.."};
// The first text goes to CheckLayout together with the number of rules, the second to the error
// box, so they are not interchangeable.
constexpr ListQuery kEmployeeList{"Employee List", "GetEmployeeList", " employees.."};
constexpr ListQuery kOtherNameList{"Other Name List", "GetOtherNameList", " other names.."};

}  // namespace

// The reader is a temporary, so the column plan is made anew on every call and follows the layout
// in the context at that moment.
void GetAccountList(ReaderContext& context) { ListReader<AccountKind>(context, kAccountList).Read(); }
// Same kind and rules as GetAccountList, hence the same columns; only the query constant decides
// which records are fetched.
void GetAccountListActiveInactive(ReaderContext& context) {
    ListReader<AccountKind>(context, kAccountListAll).Read();
}
void GetCustomerList(ReaderContext& context) { ListReader<CustomerKind>(context, kCustomerList).Read(); }
void GetCustomerListActiveInactive(ReaderContext& context) {
    ListReader<CustomerKind>(context, kCustomerListAll).Read();
}
void GetVendorList(ReaderContext& context) { ListReader<VendorKind>(context, kVendorList).Read(); }
void GetVendorListActiveInactive(ReaderContext& context) { ListReader<VendorKind>(context, kVendorListAll).Read(); }
void GetOtherNameList(ReaderContext& context) { ListReader<OtherNameKind>(context, kOtherNameList).Read(); }
void GetEmployeeList(ReaderContext& context) { ListReader<EmployeeKind>(context, kEmployeeList).Read(); }
void GetItemList(ReaderContext& context) { ListReader<ItemKind>(context, kItemList).Read(); }
void GetItemListActiveInactive(ReaderContext& context) { ListReader<ItemKind>(context, kItemListAll).Read(); }
// Kind and query constant are not checked against each other by the compiler: the kind brings the
// rules and the item type, the constant the layout name, so a new reader must pair them by hand.
void GetGroupItemList(ReaderContext& context) { ListReader<GroupKind>(context, kGroupItemList).Read(); }
void GetAssemblyItemList(ReaderContext& context) { ListReader<AssemblyKind>(context, kAssemblyItemList).Read(); }
void GetPriceLevelList(ReaderContext& context) { ListReader<PriceLevelKind>(context, kPriceLevelList).Read(); }

}  // namespace tessaly::readers
