// A subscription to additions, deletions and modifications of chosen list
// and transaction types.
//
// The record (the class is spelled DataEventSubcription) holds the
// callback, the delivery policy and one event descriptor per object type
// with the operations to track. Its add body names each tracked type as
// QuickBooks' list and transaction event types name them (list types
// first, then transaction types, as QuickBooks takes them); an object type
// QuickBooks has no event type for raises 0x800403EF when the body is
// written, so nothing is sent. The master collection DataEventSubcriptions
// makes and commits the records.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "library/reports/SubscriptionRecord.h"

namespace quadrel {

// One object type and the operations tracked on it.
class dataEventDescriptor {
public:
    // The ywEnumListObjectType code.
    std::int32_t ObjectType() const noexcept { return object_type_; }
    void SetObjectType(std::int32_t type) noexcept { object_type_ = type; }
    bool TrackAdd() const noexcept { return track_add_; }
    void SetTrackAdd(bool on) noexcept { track_add_ = on; }
    bool TrackModify() const noexcept { return track_modify_; }
    void SetTrackModify(bool on) noexcept { track_modify_ = on; }
    bool TrackDelete() const noexcept { return track_delete_; }
    void SetTrackDelete(bool on) noexcept { track_delete_ = on; }
    // Kept for the caller; no request carries it.
    bool TrackMerge() const noexcept { return track_merge_; }
    void SetTrackMerge(bool on) noexcept { track_merge_ = on; }

private:
    std::int32_t object_type_ = 0;
    bool track_add_ = false;
    bool track_modify_ = false;
    bool track_delete_ = false;
    bool track_merge_ = false;
};

// The descriptors of a subscription, in order.
class dataEventDescriptors {
public:
    ywEnumObjectState ObjectState() const noexcept { return ywObjectStateNew; }
    void Clear() noexcept { descriptors_.clear(); }
    // A new descriptor holding the five values; nothing is checked.
    std::shared_ptr<dataEventDescriptor> Add(std::int32_t object_type, bool track_add, bool track_modify,
                                             bool track_delete, bool track_merge = false);
    // The descriptor at a 1-based position; the platform's subscript error
    // outside.
    const std::shared_ptr<dataEventDescriptor>& Item(long position) const;
    long Count() const noexcept { return static_cast<long>(descriptors_.size()); }
    void Remove(long position);
    auto begin() const { return descriptors_.begin(); }
    auto end() const { return descriptors_.end(); }

private:
    std::vector<std::shared_ptr<dataEventDescriptor>> descriptors_;
};

class DataEventSubcription final : public SubscriptionRecord {
public:
    // Sent as SubscriberID; empty unless the client sets it.
    std::string SubscriberId() const override { return subscriber_id_; }
    void SetSubscriberId(std::string id) { subscriber_id_ = std::move(id); }
    bool DeliveryAlways() const noexcept { return delivery_always_; }
    void SetDeliveryAlways(bool always) noexcept { delivery_always_ = always; }
    // Kept for the caller; no request carries it.
    bool TrackLostEvents() const noexcept { return track_lost_events_; }
    void SetTrackLostEvents(bool on) noexcept { track_lost_events_ = on; }
    std::shared_ptr<dataEventDescriptors> EventDescriptors();
    void SetEventDescriptors(std::shared_ptr<dataEventDescriptors> d) { descriptors_ = std::move(d); }

    // 65: the request is DataEventSubscriptionAddRq.
    std::int32_t ObjectType() const override { return 65; }

protected:
    std::string_view Kind() const override { return "DataEventSubscription"; }
    void WriteAddBody(xmlBldr& builder) override;
    void ReadSubscriberId(std::string id) override { subscriber_id_ = std::move(id); }

private:
    std::string subscriber_id_;
    bool delivery_always_ = false;
    bool track_lost_events_ = false;
    std::shared_ptr<dataEventDescriptors> descriptors_;
};

}  // namespace quadrel
