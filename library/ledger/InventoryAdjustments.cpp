// Inventory adjustments: the adjustment line and its collection, the
// adjustment's field table and setters, and InventoryAdjustments.Add.
#include "library/ledger/InventoryAdjustments.h"

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Convert.h"
#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/items/ItemAssembly.h"
#include "library/items/ItemInventory.h"
#include "library/items/Items.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/error/Error.h"
#include "platform/requestprocessor/StatusCodes.h"

namespace quadrel {
namespace {

// Builds inventory adjustments for qbXML and reads stored ones back. A new line looks up its item
// first, because SetItem also records the item's stock value and average cost at that moment. When
// the line is written, those figures decide whether it goes out as a value or a quantity
// adjustment, and they supply the base of the new value. FromDom does not fill them. The inventory
// site is handled only while SitesOn() holds, both when it is set and when it is written.
constexpr ValidatedRef kAccountRule{ywListAccounts, EmptyName::Refused, ErrorId::InvalidTxnAccount};
// The three rules differ on an empty name, and the setters depend on it: the account refuses it,
// the customer lookup returns no reference so the old one stays, and the class is cleared.
constexpr ValidatedRef kCustomerRule{ywListCustomers, EmptyName::KeepsOld, ErrorId::InvalidCustomer};
constexpr ValidatedRef kClassRule{ywListClasses, EmptyName::Clears, ErrorId::ClassMissing};

std::string LineSource() { return "Quadrel:" + std::string(invAdjLine::kClassName); }

// Throws with the same source text that SetItem puts on errors passed on from the lookup, so both
// kinds of failure name the line alike.
[[noreturn]] void RaiseLineError(ErrorId id) { throw Error(ErrorNumber(id), LineSource(), ErrorText(id)); }

// The quantity on hand and average cost of an inventory part or assembly;
// false for an item of any other kind.
bool StockFigures(const yxItem& item, double& on_hand, double& average_cost) {
    if (const auto* part = dynamic_cast<const ItemInventory*>(&item)) {
        on_hand = part->QuantityOnHand();
        average_cost = part->AverageCost();
        return true;
    }
    if (const auto* assembly = dynamic_cast<const ItemAssembly*>(&item)) {
        on_hand = assembly->QuantityOnHand();
        average_cost = assembly->AverageCost();
        return true;
    }
    // Neither output has been written at this point; callers may use them only after a true
    // result.
    return false;
}

// qbXML 10.0, from which a value adjustment names its quantity too.
bool ValueAdjustmentTakesQuantity(const xmlBldr& builder) { return builder.GateVersion() >= Amount::FromWhole(10); }

// Needs a session of at least version 10, a company and its multi-location preference. A missing
// company or missing preferences count as off rather than raising.
bool SitesOn() {
    const SessionState& session = Session();
    if (session.SessionVersion < Amount::FromWhole(10) || !session.CompanyRoot) return false;
    const auto preferences = session.CompanyRoot->CompanyPreferences();
    return preferences && preferences->IsMultiLocationInventoryEnabled();
}

}  // namespace

// --- the line ----------------------------------------------------------------------------

std::shared_ptr<yxErrors> invAdjLine::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void invAdjLine::SetItem(std::string_view full_name) {
    // A lookup of its own, in QuickBooks, not through the company's list.
    Items lookup;
    // An empty name skips the lookup, so no lookup error is recorded and the code below ends in
    // InvalidItem.
    const std::shared_ptr<yxItem> item = full_name.empty() ? nullptr : lookup.GetByFullName(full_name, {});
    if (!item) {
        // A refusal other than "no such item" tells what happened.
        for (const auto& entry : *lookup.Errors()) {
            // "Not found" is passed over here and becomes the general InvalidItem below; the first
            // entry with another number is thrown with its own number and description.
            if (entry->Number() != platform::qb_status::kNotFoundInList) {
                throw Error(entry->Number(), LineSource(), entry->Description());
            }
        }
        RaiseLineError(ErrorId::InvalidItem);
    }
    // Checked after the lookup, so an unknown item name is reported as such even on a stored line.
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
    double on_hand = 0;
    double average_cost = 0;
    if (!StockFigures(*item, on_hand, average_cost)) RaiseLineError(ErrorId::UnsupportedItemType);
    // All checks have passed by now, so a refused item leaves the previous reference and figures
    // untouched.
    item_ = yxListObjectRef::Make(ywListItems);
    RenameRef(*item_, std::string(full_name));
    // The stock value before the adjustment, rounded to money: 10 on hand at an average cost of
    // 4.10 gives 41.00. WriteAdjustmentLineAdd adds the value difference to it.
    on_hand_value_ = Amount::FromDouble(on_hand * average_cost);
    on_hand_average_cost_ = average_cost;
}

void invAdjLine::FromDom(platform::XmlNode node) {
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "TxnLineID") {
            txn_line_id_ = child.Text();
        } else if (name == "ItemRef") {
            ListRefAccess::FromRefNode(*item_, child);
        } else if (name == "QuantityDifference") {
            quantity_difference_ = ParseQbPercent(child.Text());
        } else if (name == "ValueDifference") {
            value_difference_ = ParseQbAmount(child.Text());
        } else {
            IgnoreUnknownElement(kClassName, name);
        }
    }
    state_ = ywObjectStateClean;
}

// True when the value change is not explained by the quantity change alone. At an average cost of
// 4.10 and a quantity difference of 2, a value difference of 8.20 is a plain quantity adjustment,
// while 10.00 is a value adjustment. A value difference of 0 means quantity.
bool invAdjLine::IsValueAdjustment() const {
    // Compared as money: 2 at 4.10 is 8.20, whatever the binary product.
    return !value_difference_.IsZero() &&
           value_difference_ != Amount::FromDouble(on_hand_average_cost_ * quantity_difference_);
}

void invAdjLine::WriteAdjustmentLineAdd(xmlBldr& builder) const {
    builder.OpenAggregateOnly("InventoryAdjustmentLineAdd");
    std::string tag = "ItemRef";
    ListRefAccess::WriteRef(*item_, builder, tag);
    if (IsValueAdjustment()) {
        builder.OpenAggregateOnly("ValueAdjustment");
        // From qbXML 10.0 a value adjustment takes its quantity difference
        // too, which is sent so that it is not lost; below it has no place.
        if (quantity_difference_ != 0 && ValueAdjustmentTakesQuantity(builder)) {
            builder.CreateElement("QuantityDifference", FormatQbFixed5(quantity_difference_));
        }
        // qbXML takes the resulting value here, not the change: a stock value of 41.00 with a
        // difference of 10.00 is sent as 51.00.
        builder.CreateElement("NewValue", FormatQbAmount(on_hand_value_ + value_difference_));
        builder.EndAggregate("ValueAdjustment");
    } else {
        builder.OpenAggregateOnly("QuantityAdjustment");
        // A nonzero difference wins over new_quantity_. With a difference of 0 the line sends
        // new_quantity_ as the resulting quantity, even when that is 0.
        if (quantity_difference_ != 0) {
            builder.CreateElement("QuantityDifference", FormatQbFixed5(quantity_difference_));
        } else {
            builder.CreateElement("NewQuantity", FormatQbFixed5(new_quantity_));
        }
        builder.EndAggregate("QuantityAdjustment");
    }
    builder.EndAggregate("InventoryAdjustmentLineAdd");
}

// --- the lines ---------------------------------------------------------------------------

std::shared_ptr<yxErrors> invAdjLines::Errors() {
    if (!errors_) errors_ = std::make_shared<yxErrors>();
    return errors_;
}

void invAdjLines::RequireNew() const {
    if (state_ != ywObjectStateNew) Raise(ErrorId::FieldNotModifiable, std::string(kClassName));
}

std::shared_ptr<invAdjLine> invAdjLines::Add(std::string_view item, double quantity_difference,
                                             Amount value_difference, double new_quantity) {
    RequireNew();
    Errors()->Clear();
    auto line = std::make_shared<invAdjLine>();
    // Set first because it is the step that can refuse the line; the insert comes last, so a
    // refused item adds nothing.
    line->SetItem(item);
    line->SetQuantityDifference(quantity_difference);
    line->SetValueDifference(value_difference);
    line->SetNewQuantity(new_quantity);
    lines_.Insert(line, 0);
    return line;
}

void invAdjLines::Remove(long position) {
    RequireNew();
    lines_.Remove(position);
}

// Does not call RequireNew, since the first parsed line already turns the collection Clean and
// later ones must still be accepted. Position 0 appends, so the lines keep their document order.
void invAdjLines::AddParsedLine(platform::XmlNode node) {
    auto line = std::make_shared<invAdjLine>();
    line->FromDom(node);
    state_ = ywObjectStateClean;
    lines_.Insert(std::move(line), 0);
}

void invAdjLines::WriteLines(xmlBldr& builder) const {
    for (const auto& line : lines_) line->WriteAdjustmentLineAdd(builder);
}

// --- the adjustment ----------------------------------------------------------------------

std::span<const Field<InventoryAdjustment>> InventoryAdjustment::Fields() {
    using A = InventoryAdjustment;
    static constexpr FieldGuard kFlagged = FieldGuard::Flagged();
    static constexpr Field<A> kRows[] = {
        TxnIdRow<A>(),
        TimeCreatedRow<A>(),
        TimeModifiedRow<A>(),
        EditSequenceRow<A>(),
        {"AccountRef", &A::account_, kParse | kAdd},
        TxnDateRow<A>(WriteWhen::Always, kFlagged),
        {.element = "RefNumber", .slot = &A::ref_number_, .bodies = kParse | kAdd, .when = WriteWhen::NotEmpty,
         .setter = kFlagged},
        {.element = "InventorySiteRef", .slot = &A::site_, .bodies = kParse | kAdd, .condition = &A::SiteWritten},
        {"CustomerRef", &A::customer_, kParse | kAdd},
        {"ClassRef", &A::class_, kParse | kAdd},
        {"Memo", &A::memo_, kParse | kAdd},
        LinesRow<A>(),
    };
    return kRows;
}

std::span<const TxnLineElement> InventoryAdjustment::LineKinds() {
    static constexpr TxnLineElement kKinds[] = {{"InventoryAdjustmentLineRet", 0}};
    return kKinds;
}

InventoryAdjustment::InventoryAdjustment() {
    // The number is written whenever it is not empty.
    MarkRefNumberSet();
}

bool InventoryAdjustment::SiteWritten(const InventoryAdjustment& adjustment, Body) {
    // The site switch is tested again at writing, so a name read from a stored adjustment is not
    // sent while sites are off.
    return SitesOn() && !adjustment.site_->FullName().empty();
}

// Accepts every line, but still empties its error list so that no earlier entries remain after
// validation.
bool InventoryAdjustment::LineSet::ValidateLine(long position) {
    // A line has no rule of its own.
    lines_->Item(position)->Errors()->Clear();
    return true;
}

void InventoryAdjustment::SetAccount(std::string_view name) {
    MarkDirty(true);
    // Needs no null test, unlike SetCustomer: an empty name is refused by the rule instead of
    // returning nothing. The old account stays if the lookup raises.
    account_ = ResolveValidatedRef(kAccountRule, name);
}

void InventoryAdjustment::SetCustomer(std::string_view name) {
    // Looked up before marking, because an empty name must return without marking the adjustment
    // as changed.
    std::shared_ptr<yxListObjectRef> ref = ResolveValidatedRef(kCustomerRule, name);
    if (!ref) return;
    MarkDirty(true);
    customer_ = std::move(ref);
}

void InventoryAdjustment::SetClass(std::string_view name) {
    MarkDirty(true);
    // An empty name yields a cleared reference here, so the result can be stored without a test.
    class_ = ResolveValidatedRef(kClassRule, name);
}

void InventoryAdjustment::SetInventorySiteRef(std::string name) {
    // With sites off the name is dropped without an error, and the adjustment is not marked.
    if (!SitesOn()) return;
    MarkDirty(true);
    RenameRef(*site_, std::move(name));
}

// --- the collection ------------------------------------------------------------------------

InventoryAdjustments::Pointer InventoryAdjustments::Add(const NewInventoryAdjustment& values) {
    Pointer adjustment = BeginAddTyped();
    // The account comes first and is mandatory: an empty or unknown one raises here, before
    // FinishAdd is reached. Class, customer and site may be empty.
    adjustment->SetAccount(values.Account);
    adjustment->SetClass(values.Class);
    adjustment->SetCustomer(values.Customer);
    adjustment->SetMemo(values.Memo);
    adjustment->SetRefNumber(values.RefNumber);
    adjustment->SetInventorySiteRef(values.InventorySite);
    if (!values.TxnDate.IsNone()) adjustment->SetTxnDate(values.TxnDate);
    // 0 stands for "not given", as an absent date does above; both leave the value the new
    // adjustment already has.
    if (values.TxnNumber != 0) adjustment->SetTxnNumber(values.TxnNumber);
    FinishAdd(adjustment);
    return adjustment;
}

}  // namespace quadrel
