// Price levels: named pricing rules of the company, either one percentage
// applied to every item's price ("FixedPercentage") or a list of prices for
// single items ("PerItem", PerItemPrices.h). Unlike the other simple lists,
// a price level can be changed in QuickBooks: a commit sends PriceLevelModRq
// (qbXML 4.0 and up) for a level whose type, percentage, active flag or
// per-item prices changed. The exporter's "Price Level List" reads them by
// name range or modification date. The company root files the master
// collection under "PriceLevels", where references of list type 55 find it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/lists/PerItemPrices.h"

namespace quadrel {

class PriceLevel final : public ListObject<PriceLevel> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "PriceLevel",
        .class_name = "PriceLevel",
        .collection_context = "PriceLevel",
        .object_context = "PriceLevel",
        .mirror_table = "PriceLevel",
        .registry_key = "PriceLevels",
        .object_type = ywObjectTypePriceLevel,
        .list_type = 0,
        .shape = ListShape::Flat,
        .name_limit = 31,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "",
        .list_object_modify_refusal = "",
        .commit_family = CommitFamily::AddAndModify,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<PriceLevel>> Fields();

    // The type that chooses what the bodies write: exactly "FixedPercentage"
    // writes the percentage; any other text (the empty one too) the
    // per-item prices.
    static constexpr std::string_view kFixedPercentage = "FixedPercentage";

    PriceLevel();

    // The stored state, except that a Clean level that writes per-item
    // prices is Dirty while its list of them is (an entry added, removed
    // or changed).
    ywEnumObjectState ObjectState() const override;

    const std::string& PriceLevelType() const noexcept { return type_; }
    double PriceLevelFixedPercentage() const noexcept { return fixed_percentage_; }
    const std::shared_ptr<levelsPerItem>& PriceLevelsPerItem() const noexcept { return per_item_; }
    // Each makes a stored level Dirty (a New one stays New); the active flag
    // too, so that a change of it alone reaches QuickBooks.
    void SetPriceLevelType(std::string type);
    void SetPriceLevelFixedPercentage(double percentage);
    void SetIsActive(bool active) override;

    // As every list object, and a level whose per-item prices changed is
    // checked even when it is stored: an adjustment without a supported
    // base records 0x8004076D under the entry's item: qbXML takes an
    // adjustment only with one of its three bases, so the request would
    // otherwise go without the adjustment the caller set.
    bool Validate() override;

protected:
    void ValidateFields() override;
    // A record replaces the per-item prices held before.
    void ParseFields(platform::XmlNode record) override;
    // Needs qbXML 4.0 (0x800403ED, nothing written, below it); never
    // writes the name.
    void WriteModBody(xmlBldr& builder) const override;

private:
    bool WritesPerItemPrices() const noexcept { return type_ != kFixedPercentage; }
    // The rows whose body depends on the type, and the record's FullName.
    static void ReadFixedPercentage(PriceLevel& level, platform::XmlNode child);
    static void WriteFixedPercentage(const PriceLevel& level, xmlBldr& builder, std::string_view element,
                                     Body body);
    static void ReadPerItemPrice(PriceLevel& level, platform::XmlNode child);
    static void WritePerItemPrices(const PriceLevel& level, xmlBldr& builder, std::string_view element, Body body);
    static void ReadNothing(PriceLevel&, platform::XmlNode) {}
    static void WriteEmpty(const PriceLevel&, xmlBldr& builder, std::string_view element, Body body);

    std::string type_;
    double fixed_percentage_ = 0;
    std::shared_ptr<levelsPerItem> per_item_;
};

class PriceLevels final : public ListCollection<PriceLevel> {
public:
    // A new level (master collection only: 0x800403FD) of `price_level_type`
    // with, for "FixedPercentage", the percentage; per-item prices are
    // added to its PriceLevelsPerItem afterwards.
    Pointer Add(std::string name = {}, bool is_active = true, std::string price_level_type = {},
                double fixed_percentage = 0);

    // Deletes the level in QuickBooks (0x80040402 when refused) after
    // looking it up; with `remove`, also its member. Returns 0.
    std::int32_t DeletePriceLevel(std::string_view list_id, bool remove = true) {
        return ListCollectionBase::Delete(list_id, remove);
    }
    // Validate of the collection: every member, 0x800403F3 for each that fails.
    bool ValidateAllPriceLevels() { return Validate(); }
    // Reads `level` again from QuickBooks by its ListID. A refused query is
    // recorded in Errors and a level QuickBooks no longer has is left as it
    // is; false then.
    bool RefreshPriceLevel(PriceLevel& level);

    // The collection's own names for these.
    std::int32_t Delete(std::string_view, bool) = delete;
    std::int32_t Commit2() = delete;
};

}  // namespace quadrel
