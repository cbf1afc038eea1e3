// What the three kinds of event subscription share.
//
// A subscription asks QuickBooks to call a client's COM callback (named by
// program id or class id) when something happens: a company file opens or
// closes, a menu entry is chosen, list or transaction data changes. Each
// record holds its callback and its choices as plain values, writes the
// body of its add request when its collection commits it, and takes its
// state back from a response element: New until then, Clean afterwards,
// never Dirty (QuickBooks has no modify for subscriptions).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/ObjectState.h"

namespace quadrel {

class SubscriptionRecord : public yxBase {
public:
    const std::string& AppName() const noexcept { return app_name_; }
    void SetAppName(std::string name) { app_name_ = std::move(name); }
    // Used only while ProgId is empty.
    const std::string& CLSID() const noexcept { return clsid_; }
    void SetCLSID(std::string clsid) { clsid_ = std::move(clsid); }
    // Sent instead of CLSID when not empty.
    const std::string& ProgId() const noexcept { return prog_id_; }
    void SetProgId(std::string prog_id) { prog_id_ = std::move(prog_id); }
    // The key within its collection (its position after a commit).
    const std::string& CollectionKey() const noexcept { return collection_key_; }
    void SetCollectionKey(std::string key) { collection_key_ = std::move(key); }
    ywEnumObjectState ObjectState() const noexcept { return state_; }
    bool Validate() const noexcept { return true; }

    // The subscriber id the add request carries.
    virtual std::string SubscriberId() const = 0;

    // yxBase: the add body; no record body; no modify.
    std::int32_t XMLInsert(xmlBldr& builder) override;
    std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
    std::int32_t XMLModify(xmlBldr& builder) override;
    void FromDom(platform::XmlNode record) override { ParseRet(record); }

protected:
    // The record's kind as QuickBooks names it ("UIEventSubscription"):
    // the context of its errors.
    virtual std::string_view Kind() const = 0;
    virtual void WriteAddBody(xmlBldr& builder) = 0;
    // Stores a SubscriberID read back; records that do not keep one ignore it.
    virtual void ReadSubscriberId(std::string) {}
    // SubscriberID and COMCallbackInfo (AppName, then ProgID or CLSID).
    void WriteSubscriberAndCallback(xmlBldr& builder) const;
    // DeliveryPolicy: "DeliverAlways" or "DeliverOnlyIfRunning".
    static void WriteDeliveryPolicy(xmlBldr& builder, bool always);

private:
    friend class SubscriptionCollectionBase;
    // Reads a response element (the subscriber id, where the record keeps
    // one) and makes the record Clean.
    void ParseRet(platform::XmlNode record);

    std::string app_name_;
    std::string clsid_;
    std::string prog_id_;
    std::string collection_key_;
    ywEnumObjectState state_ = ywObjectStateNew;
};

}  // namespace quadrel
