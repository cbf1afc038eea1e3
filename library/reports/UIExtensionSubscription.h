// A subscription that adds a client's entries to one of QuickBooks' menus.
//
// The record names the menu (AddToMenu) and its entries (MenuItems: text and
// the event tag QuickBooks sends back when the entry is chosen), with
// display conditions (when an entry or the submenu is visible or enabled).
// One entry goes straight into the menu; two or more form a submenu under
// the subscription's own conditions. The subscriber id is always the one
// registered with QBConnection.RegisterEventGUID at the time of writing.
// The collection UIExtensionSubscriptions makes and commits the records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/reports/SubscriptionRecord.h"

namespace quadrel {

class xmlBldr;

// The QuickBooks menus (qbMnuNames).
enum qbMnuNames : std::int32_t {
    qbMnuFile = 1,
    qbMnuCompany = 2,
    qbMnuCustomers = 3,
    qbMnuVendors = 4,
    qbMnuEmployees = 5,
    qbMnuBanking = 6,
};

// A list of menu condition codes (qbMnuConditions 1-14), in order.
class mnuConditions {
public:
    ywEnumObjectState ObjectState() const noexcept { return ywObjectStateNew; }
    void Clear() noexcept { codes_.clear(); }
    void Add(std::int32_t condition) { codes_.push_back(condition); }
    // The code at a 1-based position; the platform's subscript error outside.
    std::int32_t Item(long position) const;
    long Count() const noexcept { return static_cast<long>(codes_.size()); }
    void Remove(long position);
    auto begin() const { return codes_.begin(); }
    auto end() const { return codes_.end(); }

private:
    std::vector<std::int32_t> codes_;
};

// When an entry or a submenu is visible and enabled.
class mnuDisplayCondition {
public:
    std::shared_ptr<mnuConditions> VisibleIfs();
    void SetVisibleIfs(std::shared_ptr<mnuConditions> list) { visible_if_ = std::move(list); }
    std::shared_ptr<mnuConditions> VisibleIfNots();
    void SetVisibleIfNots(std::shared_ptr<mnuConditions> list) { visible_if_not_ = std::move(list); }
    std::shared_ptr<mnuConditions> EnabledIfs();
    void SetEnabledIfs(std::shared_ptr<mnuConditions> list) { enabled_if_ = std::move(list); }
    std::shared_ptr<mnuConditions> EnabledIfNots();
    void SetEnabledIfNots(std::shared_ptr<mnuConditions> list) { enabled_if_not_ = std::move(list); }

    // DisplayCondition: every VisibleIf, VisibleIfNot, EnabledIf, then
    // EnabledIfNot, each list in its order; written also when all are empty.
    // A code outside the catalogue raises 0x800403EF.
    void ToXML(xmlBldr& builder);

private:
    std::shared_ptr<mnuConditions> visible_if_;
    std::shared_ptr<mnuConditions> visible_if_not_;
    std::shared_ptr<mnuConditions> enabled_if_;
    std::shared_ptr<mnuConditions> enabled_if_not_;
};

// One menu entry.
class mnuItem {
public:
    const std::string& Text() const noexcept { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& EventTag() const noexcept { return event_tag_; }
    void SetEventTag(std::string tag) { event_tag_ = std::move(tag); }
    std::shared_ptr<mnuDisplayCondition> DisplayConditions();
    void SetDisplayConditions(std::shared_ptr<mnuDisplayCondition> c) { conditions_ = std::move(c); }

    // MenuItem: MenuText, EventTag, DisplayCondition.
    void ToXML(xmlBldr& builder);

private:
    std::string text_;
    std::string event_tag_;
    std::shared_ptr<mnuDisplayCondition> conditions_;
};

// The entries of a menu subscription, in order.
class mnuItems {
public:
    ywEnumObjectState ObjectState() const noexcept { return ywObjectStateNew; }
    void Clear() noexcept { items_.clear(); }
    std::shared_ptr<mnuItem> Add();
    // The entry at a 1-based position; the platform's subscript error outside.
    const std::shared_ptr<mnuItem>& Item(long position) const;
    long Count() const noexcept { return static_cast<long>(items_.size()); }
    void Remove(long position);
    // Every entry's MenuItem, in order.
    void ToXML(xmlBldr& builder);

private:
    std::vector<std::shared_ptr<mnuItem>> items_;
};

class UIExtensionSubscription final : public SubscriptionRecord {
public:
    // The menu that receives the entries; 0 (no menu) until set.
    std::int32_t AddToMenu() const noexcept { return add_to_menu_; }
    void SetAddToMenu(std::int32_t menu) noexcept { add_to_menu_ = menu; }
    // The submenu's conditions (used with two or more entries).
    std::shared_ptr<mnuDisplayCondition> DisplayConditions();
    void SetDisplayConditions(std::shared_ptr<mnuDisplayCondition> c) { conditions_ = std::move(c); }
    std::shared_ptr<mnuItems> MenuItems();
    void SetMenuItems(std::shared_ptr<mnuItems> items) { items_ = std::move(items); }

    // The session's registered subscriber id, read at each call.
    std::string SubscriberId() const override;

    // 62: the request is UIExtensionSubscriptionAddRq.
    std::int32_t ObjectType() const override { return 62; }

protected:
    std::string_view Kind() const override { return "UIExtensionSubscription"; }
    // A menu outside 1-6 or a condition outside 1-14 raises 0x800403EF; a
    // subscription without entries the platform's subscript error.
    void WriteAddBody(xmlBldr& builder) override;

private:
    std::int32_t add_to_menu_ = 0;
    std::shared_ptr<mnuDisplayCondition> conditions_;
    std::shared_ptr<mnuItems> items_;
};

}  // namespace quadrel
