// The item line's setters and the rules behind them: filling a line from
// its item (group expansion included), the amount arithmetic, the default
// sales tax code, the stock check and the line check.
#include "library/records/ItemLine.h"

#include <utility>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/records/DataExtension.h"
#include "library/records/ItemLines.h"
#include "library/records/LineTaxCodes.h"
#include "platform/numbers/Rounding.h"

namespace quadrel {
namespace {

// The source text has a "Quadrel:" prefix here, while RequireSentFor and MarkDirty pass the bare
// class name. As the function does not return, callers may use a pointer right after the check
// that raises.
[[noreturn]] void RaiseLineError(ErrorId id) { Raise(id, "Quadrel:" + std::string(txnItemLine::kClassName)); }

// A value the owner's request form has no element for could never reach
// QuickBooks: the setter refuses it instead of dropping it at the commit.
void RequireSentFor(bool sent) {
    if (!sent) Raise(ErrorId::FieldNotModifiable, std::string(txnItemLine::kClassName));
}

// An empty name gives a reference of the given list with no name in it. Setters store that to
// clear a value, and it reads the same as a null reference through NameOf.
std::shared_ptr<yxListObjectRef> NewRef(std::int32_t list_type, std::string full_name = {}) {
    auto ref = yxListObjectRef::Make(list_type);
    if (!full_name.empty()) ListRefAccess::SetFullName(*ref, std::move(full_name));
    return ref;
}

// Inventory sites count as on only at session version 10 or above, with a company open and its
// preference set. If any of these is missing the answer is no, not an error.
bool SitesOn() {
    const SessionState& s = Session();
    if (s.SessionVersion < Amount::FromWhole(10) || !s.CompanyRoot) return false;
    const auto prefs = s.CompanyRoot->CompanyPreferences();
    return prefs && prefs->IsMultiLocationInventoryEnabled();
}

Amount RoundedAmount(double value) { return Amount::FromDouble(value); }

}  // namespace

// A line's references are made when a parse or a setter gives them a
// value: none reads as the empty reference of its list.
txnItemLine::txnItemLine() {
    // The site is the exception: where sites are on, a new line holds an empty site reference from
    // the start.
    if (SitesOn()) extras_.Edit().rare.inventory_site = NewRef(ywListInventorySites);
}

const std::string& txnItemLine::NameOf(const std::shared_ptr<yxListObjectRef>& ref) noexcept {
    return ReferencedName(ref);
}

const std::string& txnItemLine::NameOf(const HeldRef& ref) noexcept {
    // The function returns a reference, so the empty name needs static storage. A local string
    // would be gone before the caller could read it.
    static const std::string kNone;
    return ref ? ref->FullName() : kNone;
}

// Only group lines have members; the list is made on first use.
txnItemLines& txnItemLine::Members() const {
    // This edits extras_ although the method is const, so even a read through Members() creates
    // the list. Code that only needs to know whether members exist should call HasMembers.
    std::shared_ptr<txnItemLines>& members = extras_.Edit().group_lines;
    if (!members) {
        members = std::make_shared<txnItemLines>();
        members->SetIsGroupMembers(true);
        // A list made late still gets the owner type the line holds now. SetOwnerType passes later
        // changes on.
        members->SetOwnerType(v_.owner_type);
    }
    return *members;
}

// Reads through Get() and so creates nothing. A list that was made but is empty counts as no
// members.
bool txnItemLine::HasMembers() const noexcept {
    const std::shared_ptr<txnItemLines>& members = extras_.Get().group_lines;
    return members && members->Count() > 0;
}

txnItemLine::~txnItemLine() = default;

// --- rules shared by the setters ------------------------------------------------------

void txnItemLine::MarkDirty(bool restricted) {
    // A new line stays New whatever is set on it, and the version limit does not apply to it.
    if (v_.state == ywObjectStateNew) return;
    // Restricted fields of a stored line can change only above version 2: 2.0 raises and 2.1
    // passes. Setters call this before they assign, so that a refusal here leaves the old value in
    // place.
    if (restricted && Session().SessionVersion <= Amount::FromWhole(2)) {
        Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    }
    v_.state = ywObjectStateDirty;
}

// Owner type 0 means that no owner has been set yet.
void txnItemLine::CheckOwnerKnown() const {
    if (v_.owner_type == 0) RaiseLibraryError(kClassName, "Unknown owner transaction type");
}

// The caller names the rule as a pointer to a bool member of LineOwner, so one check serves many
// setters. An unset owner is reported first, as a library error, and is not mistaken for an owner
// that forbids the property.
void txnItemLine::CheckOwnerRule(bool LineOwner::*rule) const {
    CheckOwnerKnown();
    if (!(Owner().*rule)) RaiseLineError(ErrorId::PropertyNotForTxnType);
}

// An owner type on neither side raises, so this cannot be used as a harmless query on a line
// without a known owner.
bool txnItemLine::IsPurchaseSide() const {
    if (IsPurchaseOwnerType(v_.owner_type)) return true;
    if (IsSalesOwnerType(v_.owner_type)) return false;
    RaiseLibraryError(kClassName, "Unknown Transaction Type");
}

std::shared_ptr<yxItem> txnItemLine::ItemObject() const {
    // A name or a ListID is enough to look the item up. With neither, or when the object found is
    // not a yxItem, the result is null and callers must allow for it.
    if (!v_.item_ref || (v_.item_ref->FullName().empty() && v_.item_ref->ListID().empty())) return nullptr;
    return std::dynamic_pointer_cast<yxItem>(ResolveListRef(*v_.item_ref));
}

// 0 stands for a line whose item is not set or cannot be resolved.
std::int32_t txnItemLine::ResolvedItemType() const {
    const auto item = ItemObject();
    return item ? item->ItemType() : 0;
}

std::shared_ptr<yxErrors> txnItemLine::Errors() {
    std::shared_ptr<yxErrors>& errors = extras_.Edit().errors;
    if (!errors) errors = std::make_shared<yxErrors>();
    return errors;
}

std::shared_ptr<DataExtensions> txnItemLine::CustomFields() {
    std::shared_ptr<DataExtensions>& fields = extras_.Edit().custom_fields;
    if (!fields) fields = std::make_shared<DataExtensions>();
    // The owner id and type are set again on each call, so a list made earlier also has the line's
    // present owner type.
    fields->SetOwnerId("0");
    fields->SetOwnerType(v_.owner_type);
    return fields;
}

// --- plain setters ---------------------------------------------------------------------

void txnItemLine::SetOverrideAccount(std::string full_name) {
    CheckOwnerRule(&LineOwner::override_account);
    // The name is copied, not moved, because it is tested again below. The checks come before
    // MarkDirty, so a refused account leaves the line and its state untouched. An empty name skips
    // the lookup.
    auto ref = NewRef(ywListAccounts, full_name);
    if (!full_name.empty()) {
        const auto account = ref->Object();
        if (!account) RaiseLineError(ErrorId::BadAccount);
        const auto kind = std::dynamic_pointer_cast<yxAccountKind>(account);
        // An account that does not offer yxAccountKind cannot be tested for its type and is
        // accepted.
        if (kind && kind->AccountType() == ywAccountTypeNonPosting) {
            RaiseLineError(ErrorId::NonPostingAccount);
        }
    }
    MarkDirty(false);
    extras_.Edit().rare.override_account = std::move(ref);
}

const std::string& txnItemLine::OverrideAccount() const { return NameOf(extras_.Get().rare.override_account); }
const std::string& txnItemLine::TaxCode() const { return NameOf(extras_.Get().rare.tax_code_ref); }

void txnItemLine::SetTaxCode(std::string full_name) {
    RequireNonUS(true);
    MarkDirty(false);
    // Where the session version makes both codes the same thing, the name goes into both
    // references, as SetSalesTaxCode does from its side. The copy must come first, since the last
    // line moves the name away.
    if (LineTaxCodeIsSalesTaxCode(Session().SessionVersion))
        v_.sales_tax_code_ref = NewRef(ywListSalesTaxCodes, full_name);
    extras_.Edit().rare.tax_code_ref = NewRef(ywListTaxCodes, std::move(full_name));
}

void txnItemLine::SetLinkedTxnId(std::string id) {
    RequireSentFor(Owner().link_to_txn);
    MarkDirty(false);
    extras_.Edit().link.txn_id = std::move(id);
}

void txnItemLine::SetLinkedTxnLineId(std::string id) {
    RequireSentFor(Owner().link_to_txn);
    MarkDirty(false);
    extras_.Edit().link.txn_line_id = std::move(id);
}

void txnItemLine::SetOther1(std::string text) {
    RequireQbxmlVersion(6);
    RequireSentFor(Owner().others);
    MarkDirty(false);
    extras_.Edit().rare.other1 = std::move(text);
}

void txnItemLine::SetOther2(std::string text) {
    RequireQbxmlVersion(6);
    RequireSentFor(Owner().others);
    MarkDirty(false);
    extras_.Edit().rare.other2 = std::move(text);
}

std::int32_t txnItemLine::BillableStatus() const {
    // Reading is checked as well: a session below version 2 gets an error, not a default status.
    RequireQbxmlVersion(2);
    return v_.billable_status;
}

void txnItemLine::SetBillableStatus(std::int32_t status) {
    RequireQbxmlVersion(2);
    CheckOwnerRule(&LineOwner::billable);
    MarkDirty(true);
    v_.billable_status = status;
}

void txnItemLine::SetCostIsPercent(bool percent) {
    // Only switching percent on depends on the owner. Switching it off is open to all owners.
    if (percent) CheckOwnerRule(&LineOwner::percent_cost);
    MarkDirty(true);
    v_.cost_is_percent = percent;
}

void txnItemLine::SetDescription(std::string text) {
    MarkDirty(true);
    v_.description = SharedText(std::move(text));
}

void txnItemLine::SetCost(double cost) {
    MarkDirty(true);
    v_.cost = cost;
    // Records that the line now holds a cost, so that a cost set to 0 can be told from one that
    // was not given.
    v_.cost_held = true;
    // The amount is reckoned before the event is raised, so a listener that reads the line sees
    // the new value. With quantity 3 and cost 2.5 on a plain line, that is 7.50.
    RecalculateAmount();
    RaiseTxnEvent(Sink(), ywEventAmountChange);
}

const std::string& txnItemLine::Class() const { return NameOf(v_.class_ref); }

void txnItemLine::SetClass(std::string full_name) {
    MarkDirty(true);
    // The class name is stored without a lookup, unlike the customer's or the sales tax code's. An
    // empty name clears the class.
    v_.class_ref = NewRef(ywListClasses, std::move(full_name));
}

void txnItemLine::SetUnitOfMeasure(std::string unit) {
    MarkDirty(true);
    extras_.Edit().rare.unit_of_measure = std::move(unit);
}

void txnItemLine::SetManufacturerPartNumber(std::string number) {
    RequireQbxmlVersion(7);
    RequireSentFor(Owner().part_number);
    MarkDirty(true);
    extras_.Edit().rare.manufacturer_part_number = std::move(number);
}

const std::string& txnItemLine::Customer() const { return NameOf(extras_.Get().rare.customer_ref); }

// The side is checked before the line is marked: a customer refused on a
// sales line leaves a stored line Clean instead of Dirty with no change.
void txnItemLine::SetCustomer(std::string full_name) {
    if (!IsPurchaseSide()) RaiseLineError(ErrorId::PropertyNotForTxnType);
    MarkDirty(true);
    auto ref = NewRef(ywListCustomers, full_name);
    if (!full_name.empty() && !ref->Object()) RaiseLineError(ErrorId::CustomerMissing);
    extras_.Edit().rare.customer_ref = std::move(ref);
}

const std::string& txnItemLine::Item() const { return NameOf(v_.item_ref); }

void txnItemLine::SetServiceDate(OleDate date) {
    CheckOwnerRule(&LineOwner::service_date);
    MarkDirty(true);
    extras_.Edit().rare.service_date = date;
}

const std::string& txnItemLine::SalesTaxCode() const { return NameOf(v_.sales_tax_code_ref); }

void txnItemLine::SetSalesTaxCode(std::string full_name) {
    const SessionState& s = Session();
    CheckOwnerKnown();
    // The owner's rule has three outcomes: Never refuses the code, OutsideUs makes it depend on
    // the session, and any other value allows it.
    const LineTaxCodeRule rule = Owner().sales_tax_code;
    // Both conditions must hold. A Canadian session at version 5.0 still counts as inside the US
    // here, and at 5.1 it does not.
    const bool outside_us = s.Country != "US" && s.SessionVersion > Amount::FromWhole(5);
    if (rule == LineTaxCodeRule::Never || (rule == LineTaxCodeRule::OutsideUs && !outside_us)) {
        RaiseLineError(ErrorId::PropertyNotForTxnType);
    }
    MarkDirty(true);
    auto ref = NewRef(ywListSalesTaxCodes, full_name);
    // The line counts as not taxable when the name is empty or when the code does not say whether
    // it is taxable.
    bool taxable = false;
    if (!full_name.empty()) {
        const auto code = ref->Object();
        if (!code) RaiseLineError(ErrorId::SalesTaxCodeMissing);
        if (auto kind = std::dynamic_pointer_cast<yxSalesTaxCodeKind>(code)) taxable = kind->IsTaxable();
    }
    v_.is_taxable = taxable;
    v_.sales_tax_code_ref = std::move(ref);
    v_.sales_tax_code_set = true;
    if (LineTaxCodeIsSalesTaxCode(Session().SessionVersion)) {
        // Keeps the two references equal, the counterpart of what SetTaxCode does. The name is
        // moved only here, after its last other use.
        extras_.Edit().rare.tax_code_ref = NewRef(ywListTaxCodes, std::move(full_name));
    }
    RecalculateAmount();
    RaiseTxnEvent(Sink(), ywEventAmountChange);
}

void txnItemLine::SetMarkupIsPercent(bool percent) {
    if (!Owner().markup) RaiseLineError(ErrorId::MarkupEstimatesOnly);
    MarkDirty(true);
    // Only the meaning of the markup changes here. The amount is not reckoned again, so set this
    // flag before SetMarkup, which does reckon it.
    v_.markup_is_percent = percent;
}

void txnItemLine::SetMarkup(double markup) {
    if (!Owner().markup) RaiseLineError(ErrorId::MarkupEstimatesOnly);
    MarkDirty(true);
    extras_.Edit().rare.markup = markup;
    RecalculateAmount();
    RaiseTxnEvent(Sink(), ywEventAmountChange);
}

// QuickBooks reckons the invoiced quantity itself; no request carries it.
void txnItemLine::SetInvoiced(Amount invoiced) {
    CheckOwnerRule(&LineOwner::sales_order);
    // The constant false refuses the value for each owner that passes the first check. Owners
    // without sales orders get that check's error instead.
    RequireSentFor(false);
    MarkDirty(true);
    extras_.Edit().rare.invoiced = invoiced.ToDouble();
}

void txnItemLine::SetIsManuallyClosed(Amount value) {
    CheckOwnerRule(&LineOwner::sales_order);
    MarkDirty(true);
    // Any amount other than 0 counts as closed, including a negative one.
    v_.is_manually_closed = !value.IsZero();
}

// The group flag alone does not make a line the head, so its item decides. When the item cannot be
// resolved, having members is taken as the sign of a head.
bool txnItemLine::IsGroupHead() const {
    if (!v_.is_group) return false;
    if (const auto item = ItemObject()) return item->ItemType() == qbItemGroup;
    return HasMembers();
}

// Of the lines that carry the group flag, those that are not a head count as members.
bool txnItemLine::IsGroupMemberLine() const { return v_.is_group && !IsGroupHead(); }

const std::string& txnItemLine::InventorySiteRef() const { return NameOf(extras_.Get().rare.inventory_site); }

void txnItemLine::SetInventorySiteRef(std::string full_name) {
    // With sites off the value is ignored without an error. With sites on, an owner that cannot
    // send it gets an error.
    if (!SitesOn()) return;
    RequireSentFor(Owner().inventory_site);
    MarkDirty(true);
    extras_.Edit().rare.inventory_site = NewRef(ywListInventorySites, std::move(full_name));
}

// --- amounts --------------------------------------------------------------------------

// A subtotal's amount is refused before the line is marked, so that the
// refusal leaves a stored line Clean.
void txnItemLine::SetAmount(Amount amount) {
    if (ResolvedItemType() == qbItemSubtotal) RaiseLineError(ErrorId::AmountLocked);
    MarkDirty(true);
    v_.amount = amount;
    // A given amount is a plain sum, so the cost stops being a percentage.
    v_.cost_is_percent = false;
    v_.cost_held = true;
    // At quantity 0 or 1 the cost simply equals the amount: 40.00 at quantity 1 gives cost 40. At
    // quantity 4 the cost stays as it was, and the amount is kept as given until the next
    // recalculation.
    if (v_.quantity == 0.0 || v_.quantity == 1.0) v_.cost = amount.ToDouble();
    // An amount of 0 also resets the cost. The recalculation then marks both factors as held and
    // gives a group line its members' total.
    if (amount.IsZero()) {
        v_.cost = 0;
        RecalculateAmount();
    }
    RaiseTxnEvent(Sink(), ywEventAmountChange);
}

void txnItemLine::SetQuantity(double quantity) {
    MarkDirty(true);
    v_.quantity = quantity;
    v_.quantity_set = true;
    v_.quantity_held = true;
    // A group's quantity scales its members, each from the base quantity ExpandGroup gave it. Any
    // other line is checked against stock instead. Both use the quantity stored just above.
    if (v_.is_group) {
        for (const auto& member : Members()) member->ScaleToGroupQuantity(quantity);
    } else {
        CheckInventoryQuantity();
    }
    RecalculateAmount();
    RaiseTxnEvent(Sink(), ywEventAmountChange);
}

void txnItemLine::RecalculateAmount() {
    if (v_.is_group) {
        // A group's amount is the sum of its members, so its own quantity and cost are left out of
        // the reckoning.
        v_.amount = Members().Total();
        return;
    }
    // A line whose amount the library reckons holds both of its factors.
    v_.quantity_held = true;
    v_.cost_held = true;
    const double quantity = v_.quantity;
    if (Owner().markup) {
        double x = quantity * v_.cost;
        // A percent markup raises the product, while a flat one is added once per line and not per
        // unit. With quantity 2, cost 100 and markup 10, percent gives 220.00 and flat gives
        // 210.00.
        x = v_.markup_is_percent ? x * (Markup() / 100.0 + 1.0) : x + Markup();
        v_.amount = RoundedAmount(x);
        return;
    }
    const Amount zero;
    // A positive amount with one factor missing yields that factor and stays as it is. Amount
    // 10.00 with quantity 4 and no cost gives cost 2.5. The tests for 0 also keep the divisions
    // below from dividing by zero.
    if (v_.amount > zero && v_.cost == 0 && quantity > 0) {
        v_.cost = v_.amount.ToDouble() / quantity;
    } else if (v_.amount > zero && quantity == 0 && v_.cost > 0) {
        // The reverse case: amount 10.00 at cost 2.5 with no quantity gives quantity 4.
        v_.quantity = v_.amount.ToDouble() / v_.cost;
    } else {
        // In the remaining cases the product replaces the amount, so 4 times 2.5 gives 10.00. Zero
        // and negative amounts also end here and are reckoned anew.
        v_.amount = RoundedAmount(quantity * v_.cost);
    }
}

// --- the item -------------------------------------------------------------------------

// The owner is asked even while the item setter silences the relay: its
// answer decides whether the item is taken.
bool txnItemLine::QueryHeaderTaxItem(const std::string& name) {
    const std::shared_ptr<yxEventSink>& sink = Sink();
    // With no name to ask about, or nobody to ask, the item is accepted.
    if (name.empty() || !sink) return true;
    ywEnumEventTypes event_id = ywEventItemTaxCodeQuery;
    std::string param = name;
    // The name is passed by reference and doubles as the answer: a listener refuses the item by
    // emptying it.
    sink->RaiseAlways(event_id, param);
    return !param.empty();
}

void txnItemLine::SetItem(std::string full_name) {
    auto ref = NewRef(ywListItems, full_name);
    const std::shared_ptr<yxItem> item =
        full_name.empty() ? nullptr : std::dynamic_pointer_cast<yxItem>(ref->Object());
    // An empty name, an unknown one and an object that is not an item all fail here, before
    // anything has changed.
    if (!item) RaiseLineError(ErrorId::InvalidItem);

    // A refused item puts everything back: fields and members; the relay
    // opens again however the silenced part ends.
    const Values saved = v_;
    // Of the extras, only the rare values and the members are saved. A step inside the try block
    // that changes any other extra would not be undone by the handler below.
    const RareValues saved_rare = extras_.Get().rare;
    auto saved_members = Members().Save();
    try {
        // Inside the try block, since a restricted stored line may refuse the change at this
        // point.
        MarkDirty(true);
        // Members of a former group item must go, whether or not the new item is a group.
        Members().Clear();
        if (item->ItemType() == qbItemGroup) {
            ExpandGroup(item, std::move(ref));
        } else {
            // A line being added as a group member keeps its group flag. Any other line drops it
            // when it gets an ordinary item.
            if (!v_.adding_as_member) v_.is_group = false;
            // The silence lasts to the end of this block, so the warning and the amount event
            // further down are heard.
            SinkSilence silence(Sink());  // the item's fields report once, below
            FillFromItem(item, std::move(ref));
            // Rounds to five places, so 1.2345678 becomes 1.23457. It runs before the quantity
            // step because that step reckons the amount from the cost.
            v_.cost = platform::RoundToPlaces(v_.cost, 5);
            // A quantity of 0, also one that FillFromItem has just set, becomes 1. Going through
            // SetQuantity also checks the stock for the new quantity.
            if (v_.quantity == 0.0) SetQuantity(1);
            // Runs last because it weighs the item's code against the header's, and may replace
            // the one FillFromItem stored.
            ApplyDefaultSalesTaxCode();
        }
    } catch (...) {
        // The saved values include the state, so a stored line that was Clean is Clean again. The
        // error then goes on to the caller.
        v_ = saved;
        extras_.Edit().rare = saved_rare;
        Members().Restore(std::move(saved_members));
        throw;
    }
    // Only the sales side is warned, and only once the item has been accepted. The warning number
    // travels as text in the event's parameter.
    if (!IsPurchaseSide() && !item->HasSalesAndPurchase() && item->ContainsExpenseAccount()) {
        std::string param = std::to_string(ywWarningItemHasExpenseAccount);
        RaiseTxnEvent(Sink(), ywEventWarning, param);
    }
    // Both paths meet here, so a group and a plain item each end with one reckoning and one amount
    // event from this method.
    RecalculateAmount();
    RaiseTxnEvent(Sink(), ywEventAmountChange);
}

void txnItemLine::ExpandGroup(const std::shared_ptr<yxItem>& item, std::shared_ptr<yxListObjectRef> ref) {
    v_.item_ref = std::move(ref);
    // Set before the loop below, which multiplies by it: a component with quantity 2 is first
    // added as 2 times 1.
    v_.quantity = 1;
    v_.is_group = true;
    v_.class_ref = nullptr;
    // Values from the former item are cleared. The tests before Edit() leave the extras unedited
    // when there is nothing to clear.
    if (!UnitOfMeasure().empty()) extras_.Edit().rare.unit_of_measure.clear();
    if (extras_.Get().rare.customer_ref) extras_.Edit().rare.customer_ref = nullptr;
    if (SitesOn()) extras_.Edit().rare.inventory_site = NewRef(ywListInventorySites);
    v_.markup_is_percent = true;
    if (Markup() != 0) extras_.Edit().rare.markup = 0;
    v_.amount = Amount{};
    const auto details = std::dynamic_pointer_cast<yxItemLineDetails>(item);
    // The members' list is in its expanding state only during the loop. Both the normal and the
    // failing path must switch it off, or later additions would be taken as part of the expansion.
    Members().SetExpanding(true);
    try {
        // An item that does not offer yxItemLineDetails has no components here, and the group
        // stays empty.
        for (const ItemGroupComponent& component : details ? details->GroupComponents()
                                                           : std::vector<ItemGroupComponent>{}) {
            v_.description = SharedText(IsPurchaseSide() ? item->PurchaseDescription() : item->SalesDescription());
            auto member = Members().Add(component.item, component.quantity * v_.quantity);
            // The component's own quantity is kept apart from the line's quantity, so later
            // changes of the group's quantity scale from it and not from an already scaled value.
            member->SetGroupBaseQuantity(component.quantity);
        }
    } catch (...) {
        Members().SetExpanding(false);
        throw;
    }
    Members().SetExpanding(false);
}

void txnItemLine::FillFromItem(const std::shared_ptr<yxItem>& item, std::shared_ptr<yxListObjectRef> ref) {
    // Each branch first refuses what the owner cannot hold and only then moves the reference into
    // the line. What a branch has already changed when a later call raises is put back by SetItem.
    const bool purchase = IsPurchaseSide();
    const bool non_us = Session().IsNonUS;
    const auto details = std::dynamic_pointer_cast<yxItemLineDetails>(item);
    const std::int32_t item_type = item->ItemType();
    switch (item_type) {
        case qbItemService: case qbItemInventory: case qbItemNonInventory: case qbItemOtherCharge:
        case qbItemAssembly: case qbItemFixedAsset:
            if (purchase) {
                // A cost given as a percentage cannot be used on a purchase line, so the item is
                // refused before any of its fields are copied.
                if (item->PurchaseCostIsPercent()) RaiseLineError(ErrorId::APPercentItem);
                v_.item_ref = std::move(ref);
                v_.cost = item->PurchaseCost();
                v_.cost_is_percent = item->PurchaseCostIsPercent();
                v_.description = SharedText(item->PurchaseDescription());
                // Outside the US the line takes the item's tax code for its side, purchase or
                // sale. Fixed assets are left without one on both sides.
                if (non_us && item_type != qbItemFixedAsset) {
                    SetTaxCode(details ? details->TaxCodeForPurchase() : std::string());
                }
            } else {
                v_.item_ref = std::move(ref);
                v_.cost = item->SalesCost();
                v_.cost_is_percent = item->SalesCostIsPercent();
                v_.description = SharedText(item->SalesDescription());
                // Goes through the setter, so a code the company does not know, or one the owner
                // cannot take, refuses the whole item.
                if (!non_us) SetSalesTaxCode(item->SalesTaxCode());
                // The check reads the item from the line, so the reference must be stored first.
                // It uses the quantity the line already has.
                CheckInventoryQuantity();
                if (non_us && item_type != qbItemFixedAsset) {
                    SetTaxCode(details ? details->TaxCodeForSale() : std::string());
                }
            }
            break;
        case qbItemSubtotal:
            v_.item_ref = std::move(ref);
            v_.description = SharedText(details ? details->Description() : std::string());
            // A subtotal has no price of its own, so the former item's cost and quantity are
            // removed.
            v_.cost = 0;
            v_.quantity = 0;
            break;
        case qbItemDiscount:
            if (purchase) RaiseLineError(ErrorId::UnsupportedItemType);
            v_.item_ref = std::move(ref);
            // Without item details the discount is 0 and not a percentage.
            v_.cost = details ? details->DiscountAmount() : 0;
            v_.cost_is_percent = details && details->DiscountIsPercent();
            v_.description = SharedText(details ? details->Description() : std::string());
            v_.quantity = 0;
            SetSalesTaxCode(item->SalesTaxCode());
            break;
        case qbItemPayment:
            // Payment items are refused on purchase lines and on estimates. Elsewhere only the
            // reference is taken, and cost and description stay as they were.
            if (purchase || Owner().form == LineForm::Estimate) RaiseLineError(ErrorId::UnsupportedItemType);
            v_.item_ref = std::move(ref);
            break;
        case qbItemSalesTax:
        case qbItemSalesTaxGroup: {
            if (purchase && Session().Country == "US") RaiseLineError(ErrorId::UnsupportedItemType);
            // The owner may refuse a tax item that its header already holds. It is asked before
            // any field of the line changes.
            if (!QueryHeaderTaxItem(item->FullName())) RaiseLineError(ErrorId::TaxItemInHeader);
            const auto tax = std::dynamic_pointer_cast<yxItemTax>(item);
            v_.item_ref = std::move(ref);
            v_.description = SharedText(details ? details->Description() : std::string());
            // The tax rate becomes the cost and is marked as a percentage. An item without a rate
            // gives 0.
            v_.cost = tax ? tax->TaxRate().ToDouble() : 0;
            v_.cost_is_percent = true;
            v_.quantity = 1;
            break;
        }
        default:
            // Groups do not come through here from SetItem, which sends them to ExpandGroup. Any
            // other type not listed above is refused.
            RaiseLineError(ErrorId::UnsupportedItemType);
    }
}

void txnItemLine::ApplyDefaultSalesTaxCode() {
    // Chooses between the item's code and the header's, for US sessions only. The reference is
    // assigned directly, not through SetSalesTaxCode, so the line's state stays as it is and no
    // event is raised.
    if (Session().IsNonUS) return;
    const auto item = ItemObject();
    if (!item) return;
    switch (item->ItemType()) {
        case qbItemSubtotal: case qbItemGroup: case qbItemPayment: case qbItemSalesTax: case qbItemSalesTaxGroup:
        case qbItemFixedAsset:
            // These item types carry no sales tax code, so one left from a former item is removed.
            v_.sales_tax_code_ref = nullptr;
            return;
        default:
            break;
    }
    auto own = NewRef(ywListSalesTaxCodes, item->SalesTaxCode());
    // An item without a code, or with one that cannot be found, takes the header's code, which may
    // itself be null.
    const auto item_code = item->SalesTaxCode().empty() ? nullptr : own->Object();
    if (!item_code) {
        v_.sales_tax_code_ref = HeaderTaxCode();
        return;
    }
    const auto item_kind = std::dynamic_pointer_cast<yxSalesTaxCodeKind>(item_code);
    // For a taxable item the header's code wins if it has a name, and the item's own code is used
    // otherwise. An item with "Tax" under a header with "Non" gets "Non".
    if (item_kind && item_kind->IsTaxable()) {
        if (NameOf(HeaderTaxCode()).empty()) {
            v_.sales_tax_code_ref = NewRef(ywListSalesTaxCodes, item_code->Name());
        } else {
            v_.sales_tax_code_ref = HeaderTaxCode();
        }
        return;
    }
    // A non-taxable item keeps its own code when the header has none or has a taxable one, so
    // "Non" under a header with "Tax" stays "Non". Otherwise the header's code is used.
    const auto header_code = NameOf(HeaderTaxCode()).empty() ? nullptr : HeaderTaxCode()->Object();
    const auto header_kind = std::dynamic_pointer_cast<yxSalesTaxCodeKind>(header_code);
    if (!header_code || (header_kind && header_kind->IsTaxable())) {
        v_.sales_tax_code_ref = std::move(own);
    } else {
        v_.sales_tax_code_ref = HeaderTaxCode();
    }
}

void txnItemLine::CheckInventoryQuantity() {
    if (IsPurchaseSide() || NameOf(v_.item_ref).empty()) return;
    // Stock is checked only above version 2, and only for inventory items on the sales side.
    if (Session().SessionVersion <= Amount::FromWhole(2)) return;
    const auto item = ItemObject();
    if (!item || item->ItemType() != qbItemInventory) return;
    const auto details = std::dynamic_pointer_cast<yxItemLineDetails>(item);
    if (!details) return;
    // Stock already promised to sales orders does not count as free. With 10 on hand and 4 on
    // order, 6 are free: a quantity of 6 passes and 7 is reported.
    const double free_stock = details->QuantityOnHand() - details->QuantityOnSalesOrder();
    if (free_stock >= v_.quantity) return;
    // A shortage is reported to the line's handler, if there is one, and then to the owner's sink.
    // The quantity itself is not reduced here.
    if (const auto& handler = extras_.Get().on_insufficient_quantity) handler(item);
    // The stock notice reaches the owner even while the item setter
    // silences the relay.
    if (const std::shared_ptr<yxEventSink>& sink = Sink()) {
        ywEnumEventTypes event_id = ywEventNoQuantity;
        std::string param = item->FullName();
        sink->RaiseAlways(event_id, param);
    }
}

// --- internal operations ---------------------------------------------------------------

void txnItemLine::SetOwnerType(std::int32_t object_type) {
    // Tested before the value is narrowed to 8 bits, where 300 would silently become 44. 0 passes
    // and stands for an owner not yet known.
    if (object_type < 0 || object_type > UINT8_MAX) RaiseLibraryError(kClassName, "Unknown owner transaction type");
    v_.owner_type = static_cast<std::uint8_t>(object_type);
    const Extras& extras = extras_.Get();
    // Only an existing members' list is told. One made later takes the type in Members().
    if (extras.group_lines) extras.group_lines->SetOwnerType(object_type);
    // The custom fields take the owner type when they are first read.
    if (extras.custom_fields) extras.custom_fields->SetOwnerType(object_type);
}

void txnItemLine::SetHeaderTaxCode(std::shared_ptr<yxListObjectRef> ref) {
    // If there was no header code and none is given, the extras are left unedited.
    if (ref || HeaderTaxCode()) extras_.Edit().header_tax_code = std::move(ref);
    // The line's own code depends on the header's, so it is chosen again after each change.
    ApplyDefaultSalesTaxCode();
    // Members follow the same header code as their group. HasMembers is asked first, so no list is
    // made just to pass the code on.
    if (v_.is_group && HasMembers()) Members().SetHeaderTaxCode(HeaderTaxCode());
}

void txnItemLine::SetGroupFlag(bool flag) {
    // A line that stops being a group loses its members, so they no longer count in any total.
    // Testing the pointer first avoids making a list only to empty it.
    if (!flag && extras_.Get().group_lines) Members().Clear();
    v_.is_group = flag;
}

bool txnItemLine::ValidateLine() {
    // A line with an amount needs an item or an override account to post it to. With an amount of
    // 0 it passes without either.
    const bool fails = !v_.amount.IsZero() && !extras_.Get().rare.override_account && NameOf(v_.item_ref).empty();
    // A line that passes and has never recorded an error needs no list of
    // them: Errors() makes an empty one when asked.
    if (!fails && !extras_.Get().errors) return true;
    yxErrors& errors = *Errors();
    // Errors of an earlier check are dropped first, so a line that failed once passes after it has
    // been given an item.
    errors.Clear();
    if (fails) errors.Add(ErrorId::LineNeedsItem, "Item");
    return errors.Count() == 0;
}

}  // namespace quadrel
