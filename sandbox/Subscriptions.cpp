// Event subscriptions: company-file (UI) events, menu extensions and data
// events, added, listed and removed by subscriber.
//
// QuickBooks keeps them outside any session; the sandbox keeps them in the
// Subscriptions section of the company open in QuickBooks. Each kind
// stores its records as <Kind>Ret copies of the add bodies, with the time
// they were made.
#include "platform/text/CaseFold.h"
#include "sandbox/Dates.h"
#include "sandbox/Handlers.h"
#include "sandbox/Records.h"
#include "sandbox/XmlText.h"

namespace qbsandbox {
namespace {

struct SubscriptionKind {
    std::string_view type;    // SubscriptionType of SubscriptionDelRq
    std::string_view add_rq;  // add request
    std::string_view add;     // its body
    std::string_view query_rq;
    std::string_view ret;
};

constexpr SubscriptionKind kSubscriptionKinds[] = {
    {"UI", "UIEventSubscriptionAddRq", "UIEventSubscriptionAdd", "UIEventSubscriptionQueryRq", "UIEventSubscriptionRet"},
    {"UIExtension", "UIExtensionSubscriptionAddRq", "UIExtensionSubscriptionAdd", "UIExtensionSubscriptionQueryRq",
     "UIExtensionSubscriptionRet"},
    {"Data", "DataEventSubscriptionAddRq", "DataEventSubscriptionAdd", "DataEventSubscriptionQueryRq",
     "DataEventSubscriptionRet"},
};

}  // namespace

Response HandleSubscription(Context& context, std::string_view requestName) {
    Response response;
    pugi::xml_node section = context.company.Section("Subscriptions");
    for (const SubscriptionKind& kind : kSubscriptionKinds) {
        const std::string ret(kind.ret);
        if (requestName == kind.add_rq) {
            pugi::xml_node body = context.request.child(std::string(kind.add).c_str());
            const std::string_view subscriber = ChildText(body, "SubscriberID");
            for (pugi::xml_node existing : section.children(ret.c_str())) {
                if (platform::EqualsNoCase(ChildText(existing, "SubscriberID"), subscriber)) {
                    response.status = status::NameInUse(subscriber);
                    return response;
                }
            }
            pugi::xml_node stored = section.append_child(ret.c_str());
            for (pugi::xml_node child : body.children()) stored.append_copy(child);
            SetChildText(stored, "TimeCreated", NowDateTime());
            if (kind.type == "Data" && !stored.child("TrackLostEvents")) SetChildText(stored, "TrackLostEvents", "None");
            WriteInHostForm(context.form, stored);
            context.company.MarkDirty();
            AppendRecord(response.body, stored, RecordView{}, 3);
            return response;
        }
        if (requestName == kind.query_rq ||
            (requestName == "SubscriptionQueryRq" && ChildText(context.request, "SubscriptionType") == kind.type)) {
            const std::string_view subscriber = ChildText(context.request, "SubscriberID");
            for (pugi::xml_node existing : section.children(ret.c_str())) {
                if (platform::EqualsNoCase(ChildText(existing, "SubscriberID"), subscriber)) {
                    AppendRecord(response.body, existing, RecordView{}, 3);
                }
            }
            if (response.body.empty()) response.status = status::NoMatch();
            return response;
        }
    }
    if (requestName == "SubscriptionDelRq") {
        const std::string_view subscriber = ChildText(context.request, "SubscriberID");
        const std::string_view type = ChildText(context.request, "SubscriptionType");
        int removed = 0;
        for (const SubscriptionKind& kind : kSubscriptionKinds) {
            if (kind.type != type) continue;
            const std::string ret(kind.ret);
            for (pugi::xml_node existing = section.child(ret.c_str()); existing;) {
                pugi::xml_node next = existing.next_sibling(ret.c_str());
                if (platform::EqualsNoCase(ChildText(existing, "SubscriberID"), subscriber)) {
                    section.remove_child(existing);
                    ++removed;
                }
                existing = next;
            }
        }
        if (removed == 0) {
            response.status = status::ObjectNotFound(subscriber);
            return response;
        }
        context.company.MarkDirty();
        response.body += "\n   ";
        AppendElement(response.body, "SubscriberID", subscriber);
        response.body += "\n   ";
        AppendElement(response.body, "SubscriptionType", type);
        return response;
    }
    response.status = status::InvalidValue("request", requestName);
    return response;
}

}  // namespace qbsandbox
