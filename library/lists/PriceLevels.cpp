// The field table of the PriceLevel record with its type switch, the
// level's state and checks, and the collection's add and refresh.
#include "library/lists/PriceLevels.h"

#include <array>

#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// --- PriceLevel ----------------------------------------------------------------------

std::span<const Field<PriceLevel>> PriceLevel::Fields() {
    static constexpr FieldCodec<PriceLevel> kFixedPercentageCodec{
        &ReadFixedPercentage, &WriteFixedPercentage, [](PriceLevel& level) { level.fixed_percentage_ = 0; }};
    static constexpr FieldCodec<PriceLevel> kPerItemCodec{&ReadPerItemPrice, &WritePerItemPrices};
    // The library's own record carries an empty FullName.
    static constexpr FieldCodec<PriceLevel> kEmptyCodec{&ReadNothing, &WriteEmpty};
    // The row order is the element order of the bodies. PriceLevelType is parsed but written in no
    // body, and Name has no kMod, so a modify leaves it out. The last two rows exclude each other:
    // both codecs test WritesPerItemPrices, with opposite results.
    static constexpr std::array<Field<PriceLevel>, 11> kRows = {{
        ListIDRow<PriceLevel>(),
        TimeCreatedRow<PriceLevel>(),
        TimeModifiedRow<PriceLevel>(),
        EditSequenceRow<PriceLevel>(),
        {"Name", &PriceLevel::name_, kRecord | kAdd},
        {"FullName", &kEmptyCodec, kRet},
        IsActiveRow<PriceLevel>(FlagText::TrueFalse),
        UserDataRow<PriceLevel>(),
        {"PriceLevelType", &PriceLevel::type_, kParse},
        {"PriceLevelFixedPercentage", &kFixedPercentageCodec, kParse | kAdd | kMod},
        {"PriceLevelPerItemRet", &kPerItemCodec, kParse | kAdd | kMod},
    }};
    return kRows;
}

// The list is made once and then reused: ParseFields empties it instead of replacing it, so a
// pointer taken from PriceLevelsPerItem is still the level's list after a refresh.
PriceLevel::PriceLevel() : per_item_(std::make_shared<levelsPerItem>()) {}

void PriceLevel::ReadFixedPercentage(PriceLevel& level, platform::XmlNode child) {
    // Sets the field directly, since the setter would mark a level Dirty that was only read.
    level.fixed_percentage_ = ParseQbPercent(child.Text());
}

void PriceLevel::WriteFixedPercentage(const PriceLevel& level, xmlBldr& builder, std::string_view element,
                                      Body body) {
    if (body == kRet || level.WritesPerItemPrices()) return;
    builder.CreateElement(element, FormatQbNumber(level.fixed_percentage_));
}

void PriceLevel::ReadPerItemPrice(PriceLevel& level, platform::XmlNode child) {
    level.per_item_->ParsePerItemRet(child);
}

// The element name goes unused because the row carries the response name, PriceLevelPerItemRet,
// while the entries write PriceLevelPerItem aggregates.
void PriceLevel::WritePerItemPrices(const PriceLevel& level, xmlBldr& builder, std::string_view, Body body) {
    if (body == kRet || !level.WritesPerItemPrices()) return;
    level.per_item_->WritePerItemEntries(builder);
}

void PriceLevel::WriteEmpty(const PriceLevel&, xmlBldr& builder, std::string_view element, Body body) {
    if (body == kRet) builder.CreateElement(element, {});
}

ywEnumObjectState PriceLevel::ObjectState() const {
    const ywEnumObjectState stored = ListObjectBase::ObjectState();
    // Only a stored Clean is overridden, so a New level stays New. With type "FixedPercentage" a
    // changed entry leaves the level Clean, as no body would carry it.
    if (stored == ywObjectStateClean && WritesPerItemPrices() && per_item_->ObjectState() == ywObjectStateDirty) {
        return ywObjectStateDirty;
    }
    return stored;
}

void PriceLevel::SetPriceLevelType(std::string type) {
    MarkDirty(false);
    type_ = std::move(type);
}

void PriceLevel::SetPriceLevelFixedPercentage(double percentage) {
    MarkDirty(false);
    fixed_percentage_ = percentage;
}

void PriceLevel::SetIsActive(bool active) {
    MarkDirty(false);
    ListObjectBase::SetIsActive(active);
}

bool PriceLevel::Validate() {
    // A changed entry leaves the stored state Clean, and this branch runs the per-item check for
    // that case. Errors are cleared first, so a level corrected after a failed check passes the
    // next one.
    if (ListObjectBase::ObjectState() == ywObjectStateClean && ObjectState() != ywObjectStateClean) {
        auto errors = Errors();
        errors->Clear();
        ValidateFields();
        return errors->Count() == 0;
    }
    return ListObjectBase::Validate();
}

void PriceLevel::ValidateFields() {
    if (!WritesPerItemPrices()) return;
    for (const levelsPerItem::Entry& entry : *per_item_) {
        if (entry->HasUnsupportedAdjustment()) Errors()->Add(ErrorId::PriceAdjustmentBase, entry->Item());
    }
}

void PriceLevel::ParseFields(platform::XmlNode record) {
    // Must come before the rows are parsed: entries are filed by item name, so reading Widget
    // again over a held Widget would raise the duplicate-key error.
    per_item_->ResetForParse();
    ListObject<PriceLevel>::ParseFields(record);
}

void PriceLevel::WriteModBody(xmlBldr& builder) const {
    RequireQbxmlVersion(4);
    ListObjectBase::WriteModBody(builder);
}

// --- PriceLevels ---------------------------------------------------------------------

PriceLevels::Pointer PriceLevels::Add(std::string name, bool is_active, std::string price_level_type,
                                     double fixed_percentage) {
    auto level = std::make_shared<PriceLevel>();
    // Compared before the move on the next line, which leaves price_level_type unspecified.
    const bool fixed = price_level_type == PriceLevel::kFixedPercentage;
    level->SetPriceLevelType(std::move(price_level_type));
    if (fixed) level->SetPriceLevelFixedPercentage(fixed_percentage);
    AddMember(level, std::move(name), is_active, {});
    return level;
}

bool PriceLevels::RefreshPriceLevel(PriceLevel& level) {
    Errors()->Clear();
    xmlBldr& b = Builder();
    b.Clear();
    const XmlDom response = b.QuerySingleExecute(OwnQuery().request, level.ListID(), "ListID", 0,
                                                 PriceLevel::kDescriptor.object_type);
    // Both early returns come before FromDom, so a level that could not be read keeps its values
    // and its unsent changes.
    if (!RecordStatus(b)) return false;
    const platform::XmlNode record = FirstRecord(*response);
    if (record.Empty()) return false;
    // Parsing overwrites unsent changes: a percentage set to 5 goes back to the -10 QuickBooks
    // holds, and the level ends Clean.
    level.FromDom(record);
    return true;
}

}  // namespace quadrel
