// Per-item prices: the entry's setters and writer, the list's state, its
// reader and its writer.
#include "library/lists/PerItemPrices.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/Convert.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// The bases qbXML knows for an adjusted price.
constexpr std::array<std::string_view, 3> kAdjustmentBases = {"StandardPrice", "Cost", "CurrentCustomPrice"};

}  // namespace

// --- levelPerItem ----------------------------------------------------------------------

levelPerItem::levelPerItem() : item_ref_(yxListObjectRef::Make(ywListItems)) {}

const std::string& levelPerItem::Item() const { return item_ref_->FullName(); }

void levelPerItem::MarkChanged() noexcept {
    if (state_ == ywObjectStateClean) state_ = ywObjectStateDirty;
}

void levelPerItem::SetItem(std::string full_name) {
    MarkChanged();
    ListRefAccess::SetFullName(*item_ref_, std::move(full_name));
}

void levelPerItem::SetCustomPrice(double price) {
    MarkChanged();
    custom_price_ = price;
}

void levelPerItem::SetCustomPriceIsPercent(bool is_percent) {
    MarkChanged();
    custom_price_is_percent_ = is_percent;
}

void levelPerItem::SetAdjustPercentage(double percentage) {
    MarkChanged();
    adjust_percentage_ = percentage;
}

void levelPerItem::SetAdjustRelativeTo(std::string base) {
    MarkChanged();
    adjust_relative_to_ = std::move(base);
}

bool levelPerItem::HasUnsupportedAdjustment() const {
    return adjust_percentage_ != 0 && std::find(kAdjustmentBases.begin(), kAdjustmentBases.end(),
                                                adjust_relative_to_) == kAdjustmentBases.end();
}

void levelPerItem::WritePerItemEntry(xmlBldr& builder) const {
    builder.OpenAggregateOnly("PriceLevelPerItem");
    WriteListRef(*item_ref_, builder, "ItemRef", false, {});
    if (adjust_percentage_ != 0) {
        // An unsupported base fails the level's validation before a commit
        // writes it; the record form writes the reference alone.
        if (!HasUnsupportedAdjustment()) {
            builder.CreateElement("AdjustPercentage", FormatQbNumber(adjust_percentage_));
            builder.CreateElement("AdjustRelativeTo", adjust_relative_to_);
        }
    } else if (custom_price_is_percent_) {
        builder.CreateElement("CustomPricePercent", FormatQbNumber(custom_price_));
    } else {
        builder.CreateElement("CustomPrice", FormatQbFixed5(custom_price_));
    }
    builder.EndAggregate("PriceLevelPerItem");
}

// --- levelsPerItem ---------------------------------------------------------------------

ywEnumObjectState levelsPerItem::ObjectState() const {
    if (state_ != ywObjectStateClean) return state_;
    for (const Entry& entry : entries_) {
        if (entry->ObjectState() != ywObjectStateClean) return ywObjectStateDirty;
    }
    return state_;
}

levelsPerItem::Entry levelsPerItem::Add(std::string item, double price, double adjust_percentage,
                                        std::string adjust_relative_to) {
    if (state_ != ywObjectStateNew) state_ = ywObjectStateDirty;
    Entry entry(new levelPerItem());
    entry->SetItem(std::move(item));
    entry->SetCustomPrice(price);
    entry->SetAdjustPercentage(adjust_percentage);
    entry->SetAdjustRelativeTo(std::move(adjust_relative_to));
    AddPerItemEntry(entry);
    return entry;
}

long levelsPerItem::AddPerItemEntry(Entry entry) {
    entries_.Add(std::move(entry));
    return entries_.Count();
}

void levelsPerItem::Remove(long position) {
    entries_.Remove(position);
    state_ = ywObjectStateDirty;
}

void levelsPerItem::Remove(std::string_view key) {
    entries_.Remove(key);
    state_ = ywObjectStateDirty;
}

void levelsPerItem::ResetForParse() noexcept {
    entries_.Clear();
    state_ = ywObjectStateClean;
}

levelsPerItem::Entry levelsPerItem::ParsePerItemRet(platform::XmlNode node) {
    Entry entry(new levelPerItem());
    for (platform::XmlNode child : node.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "ItemRef") {
            ListRefAccess::FromRefNode(*entry->item_ref_, child);
        } else if (name == "CustomPrice") {
            // Every digit kept (prices carry five decimals), so that an
            // unchanged price goes back as it came.
            entry->custom_price_ = ParseQbPercent(child.Text());
        } else if (name == "CustomPricePercent") {
            entry->custom_price_ = ParseQbPercent(child.Text());
            entry->custom_price_is_percent_ = true;
        } else {
            IgnoreUnknownField("levelsPerItem", std::string("Unknown Field: ").append(name));
        }
    }
    entry->state_ = ywObjectStateClean;
    entries_.Add(entry, entry->Item());
    state_ = ywObjectStateClean;
    return entry;
}

void levelsPerItem::WritePerItemEntries(xmlBldr& builder) const {
    for (const Entry& entry : entries_) entry->WritePerItemEntry(builder);
}

}  // namespace quadrel
