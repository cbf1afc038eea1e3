// The parts every subscription record shares: the callback block, the
// delivery policy, the parse of a response element and the refused modify.
#include "library/reports/SubscriptionRecord.h"

#include "library/engine/ListEngine.h"
#include "library/framework/Errors.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// Turns a subscription's callback and policy values into elements of an add request, and takes the
// record's state back from a response. XMLInsert leaves the content to the derived WriteAddBody,
// which can call the two Write helpers for the shared parts; ParseRet, reached through FromDom,
// later marks the record Clean.
std::int32_t SubscriptionRecord::XMLInsert(xmlBldr& builder) {
    WriteAddBody(builder);
    return 0;
}

std::int32_t SubscriptionRecord::XMLModify(xmlBldr&) { RaiseLibraryError(Kind(), "XMLModify not supported"); }

void SubscriptionRecord::ParseRet(platform::XmlNode record) {
    if (record.Empty()) RaiseObjectNotSet(Kind(), "the subscription's response element");
    for (platform::XmlNode child : record.ChildNodes()) {
        const std::string_view name = child.BaseName();
        if (name == "SubscriberID") {
            ReadSubscriberId(child.Text());
        } else if (name != "COMCallbackInfo" && name != "DeliveryPolicy" && name != "CompanyFileEventSubscription") {
            IgnoreUnknownField(Kind(), std::string("Unknown Field: ").append(name));
        }
    }
    // An empty response raises before this line, so the record then keeps the state it had.
    state_ = ywObjectStateClean;
}

void SubscriptionRecord::WriteSubscriberAndCallback(xmlBldr& builder) const {
    builder.CreateElement("SubscriberID", SubscriberId());
    builder.OpenAggregateOnly("COMCallbackInfo");
    builder.CreateElement("AppName", app_name_);
    // With both ids set only ProgID is written; with both empty the CLSID element is still
    // written, from an empty string.
    if (!prog_id_.empty()) {
        builder.CreateElement("ProgID", prog_id_);
    } else {
        builder.CreateElement("CLSID", clsid_);
    }
    builder.EndAggregate();
}

void SubscriptionRecord::WriteDeliveryPolicy(xmlBldr& builder, bool always) {
    builder.CreateElement("DeliveryPolicy", always ? "DeliverAlways" : "DeliverOnlyIfRunning");
}

}  // namespace quadrel
