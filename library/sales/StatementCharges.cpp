// Statement charges: the charge's field table, its looked-up setters and
// its quantity, rate and amount, and the collection's Add.
#include "library/sales/StatementCharges.h"

#include "library/engine/ListRefAccess.h"
#include "library/framework/SessionState.h"
#include "library/items/ItemSalesTax.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

constexpr FieldGuard kMarks = FieldGuard::Flagged();

constexpr ValidatedRef kCustomerRule{ywListCustomers, EmptyName::KeepsOld, ErrorId::InvalidCustomer};
constexpr ValidatedRef kARAccountRule{ywListAccounts, EmptyName::Refused, ErrorId::InvalidTxnAccount,
                                      ywAccountTypeAccountsReceivable, ErrorId::NotARAccount};
constexpr ValidatedRef kClassRule{ywListClasses, EmptyName::Clears, ErrorId::ClassMissing};

// The item types a charge takes: service, inventory, non-inventory and
// other charge.
bool IsChargeableItemType(std::int32_t type) {
    return type == qbItemService || type == qbItemInventory || type == qbItemNonInventory || type == qbItemOtherCharge;
}

constexpr Amount kOne = Amount::FromWhole(1);

}  // namespace

// The quantity, read as QuickBooks holds it and written in the price mask,
// left out when it is 1. A quantity QuickBooks answered and the caller left
// as it was goes back digit for digit: the mask would cut its fifth decimal.
const FieldCodec<StatementCharge> StatementCharge::kQuantityField{
    [](StatementCharge& charge, platform::XmlNode child) {
        charge.quantity_ = ParseQbNumber(child.Text());
        charge.quantity_as_read_ = charge.quantity_;
    },
    [](const StatementCharge& charge, xmlBldr& builder, std::string_view element, Body body) {
        if (body == kRet || charge.quantity_ == 1.0) return;
        const std::string masked = FormatQbFixed4(Amount::FromDouble(charge.quantity_));
        builder.CreateElement(element, charge.quantity_as_read_ == charge.quantity_
                                           ? FormatQbKeepingDigits(charge.quantity_, masked)
                                           : masked);
    },
    [](StatementCharge& charge) {
        charge.quantity_ = 0;
        charge.quantity_as_read_.reset();
    },
};

// The rate, read as QuickBooks holds it and written as an amount; one that
// QuickBooks answered and the caller left as it was goes back as it holds it
// (a price keeps five decimals, an amount two).
const FieldCodec<StatementCharge> StatementCharge::kRateField{
    [](StatementCharge& charge, platform::XmlNode child) {
        charge.rate_ = ParseQbNumber(child.Text());
        charge.rate_as_read_ = charge.rate_;
    },
    [](const StatementCharge& charge, xmlBldr& builder, std::string_view element, Body body) {
        if (body == kRet) return;
        const std::string amount = FormatQbAmount(Amount::FromDouble(charge.rate_));
        builder.CreateElement(element,
                              charge.rate_as_read_ == charge.rate_ ? FormatQbKeepingDigits(charge.rate_, amount) : amount);
    },
    [](StatementCharge& charge) {
        charge.rate_ = 0;
        charge.rate_as_read_.reset();
    },
};

std::span<const Field<StatementCharge>> StatementCharge::Fields() {
    using C = StatementCharge;
    static constexpr Field<C> kRows[] = {
        TxnIdRow<C>(),
        TimeCreatedRow<C>(),
        TimeModifiedRow<C>(),
        EditSequenceRow<C>(),
        {"CustomerRef", &C::customer_, kParse | kAdd | kMod},
        TxnDateRow<C>(WriteWhen::NotEmpty, kMarks),
        RefNumberRow<C>(kMarks),
        {"ItemRef", &C::item_, kParse | kAdd | kMod},
        {"Quantity", &C::kQuantityField, kParse | kAdd | kMod},
        {.element = "Rate", .slot = &C::kRateField, .bodies = kParse | kAdd | kMod, .setter = kMarks},
        {.element = "Amount", .slot = &C::amount_, .bodies = kParse | kAdd | kMod, .setter = kMarks},
        {"BalanceRemaining", &C::balance_remaining_, kParse},
        {.element = "Desc", .slot = &C::description_, .bodies = kParse | kAdd | kMod, .setter = kMarks},
        {"ARAccountRef", &C::ar_account_, kParse | kAdd | kMod},
        {"ClassRef", &C::class_, kParse | kAdd | kMod},
        {.element = "BilledDate", .slot = &C::billed_date_, .bodies = kParse | kAdd | kMod,
         .when = WriteWhen::NotEmpty, .setter = kMarks},
        {.element = "DueDate", .slot = &C::due_date_, .bodies = kParse | kAdd | kMod, .when = WriteWhen::NotEmpty,
         .setter = kMarks},
        {.element = "IsPaid", .slot = &C::is_paid_, .bodies = kParse, .setter = kMarks},
        {.element = "OverrideItemAccountRef", .slot = &C::override_item_account_, .bodies = kAdd | kMod,
         .min_version = Amount::FromWhole(3), .setter = kMarks},
    };
    return kRows;
}

StatementCharge::StatementCharge() : TxnObject(false), custom_fields_(kDescriptor.object_type) {}

// --- the looked-up setters ----------------------------------------------------------------

void StatementCharge::SetCustomer(std::string_view name) {
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kCustomerRule, name);
    if (!ref) return;
    MarkDirty(true);
    customer_ = std::move(ref);
}

void StatementCharge::SetARAccount(std::string_view name) {
    MarkDirty(true);
    ar_account_ = ResolveValidatedRef(kARAccountRule, name);
}

void StatementCharge::SetClass(std::string_view name) {
    MarkDirty(true);
    class_ = ResolveValidatedRef(kClassRule, name);
}

void StatementCharge::SetOverrideItemAccount(std::string name) {
    RequireQbxmlVersion(3);
    ChangeRef(&StatementCharge::override_item_account_, std::move(name));
}

void StatementCharge::SetItem(std::string_view name) {
    auto ref = yxListObjectRef::Make(ywListItems);
    ListRefAccess::SetFullName(*ref, std::string(name));
    const std::shared_ptr<yxItem> item = std::dynamic_pointer_cast<yxItem>(ref->Object());
    if (!item) RaiseObjectError(ErrorId::InvalidItem);
    MarkDirty(true);
    if (!IsChargeableItemType(item->ItemType())) RaiseObjectError(ErrorId::UnsupportedItemType);
    rate_ = item->SalesCostIsPercent() ? 0 : Amount::FromDouble(static_cast<float>(item->SalesCost())).ToDouble();
    description_ = item->SalesDescription();
    item_ = std::move(ref);
    if (quantity_ == 0) SetQuantity(kOne);
    RecalculateAmount();
}

// --- quantity, rate and amount ----------------------------------------------------------------

void StatementCharge::SetQuantity(Amount quantity) {
    MarkDirty(true);
    quantity_ = quantity.ToDouble();
    RecalculateAmount();
}

void StatementCharge::SetRate(Amount rate) {
    const double next = rate.ToDouble();
    GuardField(SetterGuardOf(Fields(), FieldSlot<StatementCharge>(&kRateField)), next != rate_);
    rate_ = next;
    RecalculateAmount();
}

void StatementCharge::SetAmount(Amount amount) {
    Change(&StatementCharge::amount_, amount);
    if (quantity_ == 0) quantity_ = 1;
    rate_ = Amount::FromDouble(amount_.ToDouble() / quantity_).ToDouble();
}

void StatementCharge::RecalculateAmount() {
    amount_ = MultiplyAmounts(Amount::FromDouble(rate_), Amount::FromDouble(quantity_));
}

bool StatementCharge::SaveDataExtensions(std::string_view txn_id) {
    return custom_fields_.CommitApplicationFields(txn_id) != 0;
}

// --- the collection ---------------------------------------------------------------------------

StatementCharges::Pointer StatementCharges::Add(const NewStatementCharge& values) {
    Pointer charge = BeginAddTyped();
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    if (!company) RaiseObjectNotSet("Charge", "the company root (QBConnect has not been called)");
    // The company found its receivables account itself: no second lookup.
    ListRefAccess::SetFullName(*charge->ar_account_, company->DefaultARAccount());
    charge->SetCustomer(values.Customer.value_or(""));
    if (values.ARAccount && !values.ARAccount->empty()) charge->SetARAccount(*values.ARAccount);
    if (values.Item && !values.Item->empty()) charge->SetItem(*values.Item);
    if (values.Description && !values.Description->empty()) charge->SetDescription(*values.Description);
    if (values.Quantity && *values.Quantity != 0) {
        charge->SetQuantity(Amount::FromDouble(static_cast<float>(*values.Quantity)));
    }
    if (values.Rate && !values.Rate->IsZero()) charge->SetRate(*values.Rate);
    if (values.Amount && !values.Amount->IsZero()) charge->SetAmount(*values.Amount);
    charge->SetBalanceRemaining(values.BalanceRemaining.value_or(Amount{}));
    charge->SetBilledDate(values.BilledDate.value_or(OleDate{}));
    charge->SetClass(values.Class.value_or(""));
    charge->SetDueDate(values.DueDate.value_or(OleDate{}));
    charge->SetRefNumber(values.RefNumber.value_or(""));
    if (values.TxnDate && !values.TxnDate->IsNone()) charge->SetTxnDate(*values.TxnDate);
    FinishAdd(charge);
    return charge;
}

void StatementCharges::SetIncludeLinkedTxns(bool include) {
    RequireLinkedTxnsVersion();
    TxnCollectionBase::SetIncludeLinkedTxns(include);
}

}  // namespace quadrel
