// The add body of a company-file event subscription.
#include "library/reports/UISubscription.h"

#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// Writes the parts in a fixed order: subscriber and callback, delivery policy, then the event
// aggregate, with Close before Open and no operation when neither event is chosen.
void UISubscription::WriteAddBody(xmlBldr& builder) {
    WriteSubscriberAndCallback(builder);
    WriteDeliveryPolicy(builder, delivery_always_);
    builder.OpenAggregateOnly("CompanyFileEventSubscription");
    if (close_event_) builder.CreateElement("CompanyFileEventOperation", "Close");
    if (open_event_) builder.CreateElement("CompanyFileEventOperation", "Open");
    builder.EndAggregate();
}

}  // namespace quadrel
