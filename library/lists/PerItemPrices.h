// The per-item prices of a price level: for one item each, a custom price
// (or a custom percentage), or an adjustment of a percentage relative to
// the item's standard price, its cost or its current custom price. Every
// price level owns one list of them (PriceLevel::PriceLevelsPerItem); the
// list is read from the PriceLevelPerItemRet children of a PriceLevelRet
// and written as PriceLevelPerItem aggregates into the level's add and
// modify bodies. An entry names its item through a list reference of list
// type 4, which resolves through the registry's "Item" list.
//
// Entries read from QuickBooks, and the list they were read into, are
// Clean; the list turns Dirty when an entry is added, removed or changed,
// and that change is what makes a stored price level ask for a modify. So
// a commit after a read sends no modify for levels nobody changed, and an
// entry added to a level read without any is sent, not left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "library/engine/ListEngineTypes.h"
#include "library/framework/ObjectState.h"
#include "platform/collections/KeyedCollection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class yxListObjectRef;
class xmlBldr;

class levelPerItem {
public:
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    const UserDataValue& UserData() const noexcept { return user_data_; }
    void SetUserData(UserDataValue value) { user_data_ = std::move(value); }

    // The item: its reference, and its full name.
    const std::shared_ptr<yxListObjectRef>& ItemRef() const noexcept { return item_ref_; }
    const std::string& Item() const;
    // Names another item; the reference keeps its ListID.
    void SetItem(std::string full_name);

    // The price, or the percentage when CustomPriceIsPercent.
    double CustomPrice() const noexcept { return custom_price_; }
    void SetCustomPrice(double price);
    bool CustomPriceIsPercent() const noexcept { return custom_price_is_percent_; }
    void SetCustomPriceIsPercent(bool is_percent);
    // An adjustment instead of a price: `percentage` (not 0) of the base
    // "StandardPrice", "Cost" or "CurrentCustomPrice" (any other base makes
    // its price level fail validation).
    void SetAdjustPercentage(double percentage);
    void SetAdjustRelativeTo(std::string base);

    // True for a non-zero adjustment whose base is none of the three.
    bool HasUnsupportedAdjustment() const;

private:
    friend class levelsPerItem;
    levelPerItem();

    // Clean becomes Dirty; a New entry stays New.
    void MarkChanged() noexcept;
    // One PriceLevelPerItem aggregate: ItemRef (FullName, else ListID, else
    // none), then the adjustment, else CustomPricePercent for a percentage,
    // else CustomPrice.
    void WritePerItemEntry(xmlBldr& builder) const;

    std::shared_ptr<yxListObjectRef> item_ref_;
    double custom_price_ = 0;
    bool custom_price_is_percent_ = false;
    double adjust_percentage_ = 0;
    std::string adjust_relative_to_;
    UserDataValue user_data_;
    ywEnumObjectState state_ = ywObjectStateNew;
};

class levelsPerItem {
public:
    using Entry = std::shared_ptr<levelPerItem>;

    // New until the list is read from a record (Clean); Dirty after an
    // entry was added or removed, and answered Dirty while one of its
    // entries is New or Dirty.
    ywEnumObjectState ObjectState() const;

    // A new entry at the end, without a key (found by position only).
    Entry Add(std::string item = {}, double price = 0, double adjust_percentage = 0,
              std::string adjust_relative_to = {});
    // By 1-based position, or by the item's full name for entries read
    // from QuickBooks; the collection's errors when there is none.
    const Entry& Item(long position) const { return entries_.Item(position); }
    const Entry& Item(std::string_view key) const { return entries_.Item(key); }
    bool ItemExists(long position) const noexcept { return position >= 1 && position <= Count(); }
    bool ItemExists(std::string_view key) const { return entries_.Contains(key); }
    long Count() const noexcept { return entries_.Count(); }
    // Takes the entry out; the list is Dirty afterwards.
    void Remove(long position);
    void Remove(std::string_view key);

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    friend class PriceLevel;

    // Drops every entry before a record is read into the list (Clean).
    void ResetForParse() noexcept;
    // Reads one PriceLevelPerItemRet into a new entry (Clean), filed under
    // its item's full name; a second entry of that item raises the
    // collection's duplicate-key error.
    Entry ParsePerItemRet(platform::XmlNode node);
    void WritePerItemEntries(xmlBldr& builder) const;
    // Appends `entry` without a key; returns the count.
    long AddPerItemEntry(Entry entry);

    platform::KeyedCollection<Entry> entries_;
    ywEnumObjectState state_ = ywObjectStateNew;
};

}  // namespace quadrel
