// The add body of a menu subscription and of its entries and conditions.
#include "library/reports/UIExtensionSubscription.h"

#include "library/framework/Catalogue.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

// Builds the add body of a menu subscription: subscriber and callback from the base record, the
// target menu, then a single entry or a submenu of several. WriteAddBody starts the walk and
// passes the builder down through the entries to their conditions. Condition lists, conditions and
// entry lists are created on first access, so the walk meets no null pointer where a client set
// nothing. Positions given to Item and Remove count from 1, and one outside the list raises the
// subscript error.
[[noreturn]] void RaiseSubscript(std::string_view source) {
    throw Error(platform_errors::kSubscriptOutOfRange, std::string(source), "Subscript out of range");
}

// Takes the member by reference, so a list made on first use is stored in its owner and later
// calls return the same one.
std::shared_ptr<mnuConditions>& Made(std::shared_ptr<mnuConditions>& list) {
    if (!list) list = std::make_shared<mnuConditions>();
    return list;
}

// The four condition lists in the order the definition takes them.
struct ConditionList {
    std::string_view element;
    // Points to the accessor and not to the data member, so a list nobody used is created and
    // ToXML can dereference the result.
    std::shared_ptr<mnuConditions> (mnuDisplayCondition::*list)();
};
constexpr ConditionList kConditionLists[] = {
    {"VisibleIf", &mnuDisplayCondition::VisibleIfs},
    {"VisibleIfNot", &mnuDisplayCondition::VisibleIfNots},
    {"EnabledIf", &mnuDisplayCondition::EnabledIfs},
    {"EnabledIfNot", &mnuDisplayCondition::EnabledIfNots},
};

}  // namespace

// --- conditions ----------------------------------------------------------------------------

std::int32_t mnuConditions::Item(long position) const {
    if (position < 1 || position > Count()) RaiseSubscript("mnuConditions");
    return codes_[static_cast<std::size_t>(position - 1)];
}

void mnuConditions::Remove(long position) {
    // Called for its range check alone; erase with an iterator outside the list is undefined
    // behaviour.
    Item(position);
    codes_.erase(codes_.begin() + (position - 1));
}

std::shared_ptr<mnuConditions> mnuDisplayCondition::VisibleIfs() { return Made(visible_if_); }
std::shared_ptr<mnuConditions> mnuDisplayCondition::VisibleIfNots() { return Made(visible_if_not_); }
std::shared_ptr<mnuConditions> mnuDisplayCondition::EnabledIfs() { return Made(enabled_if_); }
std::shared_ptr<mnuConditions> mnuDisplayCondition::EnabledIfNots() { return Made(enabled_if_not_); }

void mnuDisplayCondition::ToXML(xmlBldr& builder) {
    builder.OpenAggregateOnly("DisplayCondition");
    for (const ConditionList& list : kConditionLists) {
        // The returned pointer is a temporary, but the list outlives it because this object holds
        // it too.
        for (std::int32_t code : *(this->*list.list)()) {
            builder.CreateElement(list.element, EnumCodeToDescription(code, yweMenuConditions));
        }
    }
    builder.EndAggregate("DisplayCondition");
}

// --- entries ---------------------------------------------------------------------------------

std::shared_ptr<mnuDisplayCondition> mnuItem::DisplayConditions() {
    if (!conditions_) conditions_ = std::make_shared<mnuDisplayCondition>();
    return conditions_;
}

void mnuItem::ToXML(xmlBldr& builder) {
    builder.OpenAggregateOnly("MenuItem");
    builder.CreateElement("MenuText", text_);
    builder.CreateElement("EventTag", event_tag_);
    DisplayConditions()->ToXML(builder);
    builder.EndAggregate("MenuItem");
}

// The caller shares the stored entry, so text and conditions set after Add still reach the body.
std::shared_ptr<mnuItem> mnuItems::Add() { return items_.emplace_back(std::make_shared<mnuItem>()); }

const std::shared_ptr<mnuItem>& mnuItems::Item(long position) const {
    if (position < 1 || position > Count()) RaiseSubscript("mnuItems");
    return items_[static_cast<std::size_t>(position - 1)];
}

void mnuItems::Remove(long position) {
    Item(position);
    items_.erase(items_.begin() + (position - 1));
}

void mnuItems::ToXML(xmlBldr& builder) {
    for (const auto& item : items_) item->ToXML(builder);
}

// --- the subscription --------------------------------------------------------------------------

std::shared_ptr<mnuDisplayCondition> UIExtensionSubscription::DisplayConditions() {
    if (!conditions_) conditions_ = std::make_shared<mnuDisplayCondition>();
    return conditions_;
}

std::shared_ptr<mnuItems> UIExtensionSubscription::MenuItems() {
    if (!items_) items_ = std::make_shared<mnuItems>();
    return items_;
}

std::string UIExtensionSubscription::SubscriberId() const { return Session().EventSubscriberID; }

void UIExtensionSubscription::WriteAddBody(xmlBldr& builder) {
    WriteSubscriberAndCallback(builder);
    builder.OpenAggregateOnly("MenuExtensionSubscription");
    builder.CreateElement("AddToMenu", EnumCodeToDescription(add_to_menu_, yweMenuNames));
    const std::shared_ptr<mnuItems> items = MenuItems();
    // An empty list also comes this way, and Item(1) then raises after the first elements are
    // already in the builder.
    if (items->Count() < 2) {
        items->Item(1)->ToXML(builder);
    } else {
        builder.OpenAggregateOnly("Submenu");
        DisplayConditions()->ToXML(builder);
        items->ToXML(builder);
        builder.EndAggregate("Submenu");
    }
    builder.EndAggregate("MenuExtensionSubscription");
}

}  // namespace quadrel
