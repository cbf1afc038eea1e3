// A subscription to the opening and closing of company files.
//
// QuickBooks calls the client's callback when a company file opens, closes,
// or both, as CompanyFileOpenEvent and CompanyFileCloseEvent choose,
// always or only while the client runs (DeliveryAlways). The collection
// UISubscriptions makes the records (with the registered subscriber id)
// and commits them.
#pragma once

#include "library/reports/SubscriptionRecord.h"

namespace quadrel {

class UISubscription final : public SubscriptionRecord {
public:
    // Sent as SubscriberID; the collection's Add sets the registered id.
    std::string SubscriberId() const override { return subscriber_id_; }
    void SetSubscriberId(std::string id) { subscriber_id_ = std::move(id); }
    bool DeliveryAlways() const noexcept { return delivery_always_; }
    void SetDeliveryAlways(bool always) noexcept { delivery_always_ = always; }
    bool CompanyFileOpenEvent() const noexcept { return open_event_; }
    void SetCompanyFileOpenEvent(bool on) noexcept { open_event_ = on; }
    bool CompanyFileCloseEvent() const noexcept { return close_event_; }
    void SetCompanyFileCloseEvent(bool on) noexcept { close_event_ = on; }

    // 63: the request is UIEventSubscriptionAddRq.
    std::int32_t ObjectType() const override { return 63; }

protected:
    std::string_view Kind() const override { return "UIEventSubscription"; }
    void WriteAddBody(xmlBldr& builder) override;
    void ReadSubscriberId(std::string id) override { subscriber_id_ = std::move(id); }

private:
    std::string subscriber_id_;
    bool delivery_always_ = false;
    bool open_event_ = false;
    bool close_event_ = false;
};

}  // namespace quadrel
