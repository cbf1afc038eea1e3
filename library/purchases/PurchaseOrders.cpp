// Purchase orders: the order's field table and departures, and
// PurchaseOrders.Add.
#include "library/purchases/PurchaseOrders.h"

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/names/Customers.h"
#include "library/names/OtherNames.h"
#include "library/records/AddressAccess.h"
#include "library/records/AddressField.h"

namespace quadrel {
namespace {

// Maps a purchase order to and from qbXML through one field table, and keeps the values that
// follow from others in step. A vendor brings its terms and address, terms give the due date, and
// a ship-to entity brings an address. The setters here check first and assign afterwards, so a
// refused value leaves the field as it was. Add runs these setters in a fixed order, so that what
// a vendor, an entity or the company brings is a default that explicit values then replace.
constexpr ValidatedRef kShipToEntityRule{ywListEntity, EmptyName::Clears, ErrorId::EntityMissing};

// The address a ship-to entity brings: a customer's ship-to address, a
// vendor's or an other name's address; null for any other kind of name.
std::shared_ptr<Address> ShipToAddressOf(const std::shared_ptr<yxListObject>& entity) {
    // A customer gives its ship-to address, not its billing one. A name of another kind, such as
    // an employee, falls through to null, which SetShipToEntity turns into an error.
    if (const auto customer = std::dynamic_pointer_cast<Customer>(entity)) return customer->ShipTo();
    if (const auto vendor = std::dynamic_pointer_cast<Vendor>(entity)) return vendor->Address();
    if (const auto other = std::dynamic_pointer_cast<OtherName>(entity)) return other->Address();
    return nullptr;
}

// Sets all seven parts of `address` when any of them is given and not
// empty, the others empty; else leaves it as it is.
void SetAddressParts(Address& address, const std::optional<std::string>& line1,
                     const std::optional<std::string>& line2, const std::optional<std::string>& line3,
                     const std::optional<std::string>& city, const std::optional<std::string>& state,
                     const std::optional<std::string>& postal_code, const std::optional<std::string>& country) {
    bool any = false;
    // The list holds pointers, so the optionals are not copied. A part that is given but empty
    // counts as not given.
    for (const std::optional<std::string>* part : {&line1, &line2, &line3, &city, &state, &postal_code, &country}) {
        any = any || (*part && !(*part)->empty());
    }
    if (!any) return;
    // All seven are written, so an address already in place cannot mix with the new one. If city
    // "Austin" alone is given, the three lines, state, postal code and country become empty.
    address.SetLine1(line1.value_or(""));
    address.SetLine2(line2.value_or(""));
    address.SetLine3(line3.value_or(""));
    address.SetCity(city.value_or(""));
    address.SetState(state.value_or(""));
    address.SetPostalCode(postal_code.value_or(""));
    address.SetCountry(country.value_or(""));
}

}  // namespace

// sets_ points at the order's own item_lines_, which is inherited and so built before it. The loop
// copies the shared pointers, but the copies still refer to the order's own two addresses.
PurchaseOrder::PurchaseOrder() : sets_{&item_lines_} {
    for (const std::shared_ptr<Address>& address : {vendor_address_, ship_to_}) {
        AddressAccess::SetOwnerType(*address, kDescriptor.object_type);
        AddressAccess::SetListOwned(*address, false);
    }
}

// The parameters are there to fit a table row's condition and are ignored: the answer depends on
// the session's company. Without a company or its preferences it is false, so the site is then
// neither written nor settable.
bool PurchaseOrder::MultiLocationOn(const PurchaseOrder&, Body) {
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    const auto preferences = company ? company->CompanyPreferences() : nullptr;
    return preferences && preferences->IsMultiLocationInventoryEnabled();
}

std::span<const Field<PurchaseOrder>> PurchaseOrder::Fields() {
    using P = PurchaseOrder;
    // The table has static storage, so the returned span stays valid. A row with kParse alone,
    // such as IsFullyReceived, is read but goes into no add or modify body. A min_version here
    // governs the element; the setters of the same fields check the version for themselves.
    static constexpr Field<P> kRows[] = {
        TxnIdRow<P>(),
        TimeCreatedRow<P>(),
        TimeModifiedRow<P>(),
        EditSequenceRow<P>(),
        VendorRow<P>(),
        {.element = "ClassRef", .slot = &P::class_, .bodies = kRecord | kAdd | kMod, .setter = kPurchaseFlagged},
        // From qbXML 10.0, while the company keeps multi-location inventory.
        {.element = "InventorySiteRef", .slot = &P::inventory_site_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(10), .condition = &P::MultiLocationOn, .setter = kPurchaseFlagged},
        {"ShipToEntityRef", &P::ship_to_entity_, kRecord | kAdd | kMod},
        {.element = "TemplateRef", .slot = &P::template_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(3), .setter = kPurchaseFlagged},
        TxnDateRow<P>(WriteWhen::NotEmpty, kPurchaseFlagged),
        RefNumberRow<P>(kPurchaseFlagged),
        // Four address lines in modify and record bodies.
        {"VendorAddress", &kAddressField<P, &P::vendor_address_, false>, kRecord | kAdd | kMod},
        {"ShipAddress", &kAddressField<P, &P::ship_to_, false>, kRecord | kAdd | kMod},
        TermsRow<P>(),
        {.element = "DueDate", .slot = &P::due_date_, .bodies = kRecord | kAdd | kMod, .when = WriteWhen::NotEmpty,
         .setter = kPurchaseFlagged},
        {.element = "ExpectedDate", .slot = &P::expected_date_, .bodies = kRecord | kAdd | kMod,
         .when = WriteWhen::NotEmpty, .setter = kPurchaseFlagged},
        {.element = "ShipMethodRef", .slot = &P::ship_method_, .bodies = kRecord | kAdd | kMod,
         .setter = kPurchaseFlagged},
        {.element = "FOB", .slot = &P::fob_, .bodies = kRecord | kAdd | kMod, .setter = kPurchaseFlagged},
        TotalRow<P>("TotalAmount"),
        CurrencyRow<P>(),
        {"TotalAmountInHomeCurrency", &P::total_in_home_currency_, kParse},
        // A modify carries it once set since the last read.
        {.element = "IsManuallyClosed", .slot = &P::is_manually_closed_, .bodies = kParse | kMod,
         .condition = &P::ManuallyClosedSet, .setter = kPurchaseMarks},
        {.element = "IsFullyReceived", .slot = &P::is_fully_received_, .bodies = kParse, .setter = kPurchaseFlagged},
        MemoRow<P>(kPurchaseFlagged),
        {.element = "VendorMsg", .slot = &P::vendor_message_, .bodies = kRecord | kAdd | kMod,
         .setter = kPurchaseFlagged},
        {.element = "IsToBePrinted", .slot = &P::is_to_be_printed_, .bodies = kRecord | kAdd | kMod,
         .setter = kPurchaseFlagged},
        {.element = "IsToBeEmailed", .slot = &P::is_to_be_emailed_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(6), .setter = kPurchaseMarks},
        IsTaxIncludedRow<P>(),
        SalesTaxCodeRow<P>(),
        {.element = "Other1", .slot = &P::other1_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(6), .setter = kPurchaseMarks},
        {.element = "Other2", .slot = &P::other2_, .bodies = kParse | kAdd | kMod,
         .min_version = Amount::FromWhole(6), .setter = kPurchaseMarks},
        ExchangeRateRow<P>(kPurchaseFlagged),
        LinesRow<P>(),
        Tax1TotalRow<P>(),
        Tax2TotalRow<P>(),
        ExchangeRateAfterLinesRow<P>(),
        AmountIncludesVATRow<P>(),
    };
    return kRows;
}

std::span<const TxnLineElement> PurchaseOrder::LineKinds() {
    // Plain lines and group lines both carry 0, as item lines are the one line set a purchase
    // order has.
    static constexpr TxnLineElement kKinds[] = {{"PurchaseOrderLineRet", 0}, {"PurchaseOrderLineGroupRet", 0, true}};
    return kKinds;
}

// --- setters ---------------------------------------------------------------------------------

void PurchaseOrder::OnVendorChanged(quadrel::Vendor& vendor) {
    // Setting the terms also gives the due date through OnTermsChanged. A vendor without terms
    // passes an empty name, which leaves the order's terms and due date alone.
    SetTerms(vendor.Terms());
    // Copies into the order's existing Address, so pointers handed out by VendorAddress() stay
    // good and later edits do not reach the vendor.
    vendor.Address()->CopyAddress(*vendor_address_);
}

void PurchaseOrder::OnTermsChanged() {
    // When the terms do not resolve, the due date and its origin both stay as they are.
    if (const std::shared_ptr<yxTerm> term = ResolvedTerms()) {
        // Written directly, because SetDueDate would mark the date Kept and SetTxnDate would stop
        // moving it. With 30-day terms, a transaction date of 17 June gives 17 July.
        due_date_ = DueDateFromTerms(*term, TxnDate());
        due_date_origin_ = DueDateOrigin::TheTerms;
    }
}

void PurchaseOrder::SetShipToEntity(std::string_view name) {
    MarkDirty(true);
    // The result is held in a local until the name and its kind are accepted, so an error leaves
    // both ship_to_entity_ and ship_to_ unchanged.
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kShipToEntityRule, name);
    // The rule lets an empty name through as a cleared reference. It has no entity to take an
    // address from, so it is stored here, before Object() is used, and ShipTo keeps its address.
    if (name.empty()) {
        ship_to_entity_ = std::move(ref);
        return;
    }
    const std::shared_ptr<Address> address = ShipToAddressOf(ref->Object());
    if (!address) RaiseLibraryError(kDescriptor.class_name, "Unknown entity type");
    address->CopyAddress(*ship_to_);
    ship_to_entity_ = std::move(ref);
}

void PurchaseOrder::SetInventorySiteRef(std::string name) {
    // Returns quietly where SetOther1 and its like raise, so callers may pass a site without
    // checking the version or the preference. kAdd merely fills a parameter that MultiLocationOn
    // ignores.
    if (Session().SessionVersion < Amount::FromWhole(10) || !MultiLocationOn(*this, kAdd)) return;
    ChangeRef(&PurchaseOrder::inventory_site_, std::move(name));
}

void PurchaseOrder::SetIsToBeEmailed(bool emailed) {
    // Raises below qbXML 6.0, before the value is touched.
    RequireQbxmlVersion(6);
    Change(&PurchaseOrder::is_to_be_emailed_, emailed);
}

void PurchaseOrder::SetOther1(std::string other) {
    RequireQbxmlVersion(6);
    Change(&PurchaseOrder::other1_, std::move(other));
}

void PurchaseOrder::SetOther2(std::string other) {
    RequireQbxmlVersion(6);
    Change(&PurchaseOrder::other2_, std::move(other));
}

void PurchaseOrder::SetIsManuallyClosed(bool closed) {
    Change(&PurchaseOrder::is_manually_closed_, closed);
    // Set whatever the value, so closing or reopening an order is sent even when it repeats what
    // was read: false set on an open order still travels in the next modify.
    is_manually_closed_set_ = true;
}

// --- state, parse and custom fields ----------------------------------------------------------

ywEnumObjectState PurchaseOrder::ObjectState() const {
    const ywEnumObjectState stored = TxnObjectBase::ObjectState();
    // A stored state other than Clean wins. A new order with an edited address must still read
    // New, or it would pass for a change to an existing one.
    if (stored != ywObjectStateClean) return stored;
    // Callers change addresses and lines through the objects they are handed, bypassing the
    // order's setters, so their state is asked for here.
    if (vendor_address_->ObjectState() == ywObjectStateDirty || ship_to_->ObjectState() == ywObjectStateDirty ||
        item_lines_.LinesDirty()) {
        return ywObjectStateDirty;
    }
    return stored;
}

void PurchaseOrder::AfterParse() {
    PurchaseFormBase::AfterParse();
    for (const std::shared_ptr<Address>& address : {vendor_address_, ship_to_}) {
        // An address the record did not mention is still New from its construction. Making it
        // Clean keeps a freshly read order from holding an address that looks unsaved.
        if (address->ObjectState() == ywObjectStateNew) AddressAccess::SetObjectState(*address, ywObjectStateClean);
    }
    is_manually_closed_set_ = false;
}

void PurchaseOrder::CommitCustomFields() { custom_fields_.CommitCustomFields(TxnId(), item_lines_.Lines().get()); }

// --- PurchaseOrders --------------------------------------------------------------------------

PurchaseOrders::Pointer PurchaseOrders::Add(const NewPurchaseOrder& v) {
    // The order joins the collection in FinishAdd, so a setter that raises before then leaves the
    // collection as it was.
    Pointer order = BeginAddTyped();
    // Only a new order ships to the company's address by default.
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    // With no company, or no address of this type, ShipTo simply starts empty. The values are
    // copied, so editing the order leaves the company's address alone.
    if (const auto address = std::dynamic_pointer_cast<Address>(company ? company->CompanyAddress() : nullptr)) {
        address->CopyAddress(*order->ShipTo());
    }
    // Comes before terms, due date and address parts, so that explicit ones replace what the
    // vendor brings. An empty vendor, date or reference number is skipped, while an empty class is
    // passed on.
    if (v.Vendor && !v.Vendor->empty()) order->SetVendor(*v.Vendor);
    if (v.Class) order->SetClass(*v.Class);
    if (v.TxnDate && !v.TxnDate->IsNone()) order->SetTxnDate(*v.TxnDate);
    if (v.RefNumber && !v.RefNumber->empty()) order->SetRefNumber(*v.RefNumber);
    // Replaces the company's address with the entity's; shipping parts given below replace that in
    // turn.
    if (v.ShipToEntity) order->SetShipToEntity(*v.ShipToEntity);
    if (v.ShipMethod) order->SetShipMethod(*v.ShipMethod);
    if (v.DueDate) order->SetDueDate(*v.DueDate);
    if (v.ExpectedDate) order->SetExpectedDate(*v.ExpectedDate);
    if (v.VendorMessage) order->SetVendorMessage(*v.VendorMessage);
    if (v.Memo) order->SetMemo(*v.Memo);
    // Runs after the due date, so terms win when both are given. For an order dated 17 June with a
    // due date of 1 August, 30-day terms make it 17 July; without terms given here, 1 August
    // stays.
    if (v.Terms) order->SetTerms(*v.Terms);
    if (v.FOB) order->SetFOB(*v.FOB);
    if (v.IsToBePrinted) order->SetIsToBePrinted(*v.IsToBePrinted);
    SetAddressParts(*order->VendorAddress(), v.VendorAddressLine1, v.VendorAddressLine2, v.VendorAddressLine3,
                    v.VendorAddressCity, v.VendorAddressState, v.VendorAddressPostalCode, v.VendorAddressCountry);
    SetAddressParts(*order->ShipTo(), v.ShippingAddressLine1, v.ShippingAddressLine2, v.ShippingAddressLine3,
                    v.ShippingAddressCity, v.ShippingAddressState, v.ShippingAddressPostalCode,
                    v.ShippingAddressCountry);
    if (v.InventorySite) order->SetInventorySiteRef(*v.InventorySite);
    FinishAdd(order);
    return order;
}

void PurchaseOrders::SetIncludeLinkedTxns(bool include) {
    // Checked first, so a refusal leaves the flag unchanged.
    RequireLinkedTxnsVersion();
    TxnCollectionBase::SetIncludeLinkedTxns(include);
}

}  // namespace quadrel
