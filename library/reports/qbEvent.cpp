// Reading an event message.
#include "library/reports/qbEvent.h"

#include "library/engine/ListEngine.h"
#include "library/qbxml/SessionErrors.h"

namespace quadrel {
namespace {

// The node a message must have at that place.
platform::XmlNode Required(platform::XmlNode node, std::string_view what) {
    // Each positional step of the parse passes through here, so a gap raises an error naming the
    // part sought instead of reading on from an empty node.
    if (node.Empty()) RaiseObjectNotSet("qbEvent", what);
    return node;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only a to z change; other bytes pass as they are, whatever the locale.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

void qbEvent::ParseXML(std::string_view event_xml) {
    document_ = std::make_shared<platform::XmlDocument>();
    document_->LoadXml(event_xml);

    // The XML declaration and the qbxml instruction take positions 0 and 1, so the root is at 2.
    const platform::XmlNode root = Required(document_->Child(2), "the root element of the event message");
    const platform::XmlNode events = Required(root.Child(0), "the events element of the event message");
    const platform::XmlNode event = Required(events.Child(0), "the event element of the event message");

    const std::string_view kind = event.BaseName();
    // The event name must match in exact case, unlike the names inside a company-file event below;
    // an unmatched name leaves the event type as it was.
    if (kind == "UIExtensionEvent") {
        // Set before the tag is sought, so a menu event without a tag raises with the kind already
        // changed.
        event_type_ = qbEventUIExtension;
        event_tag_ = Required(event.Child(2), "the event tag of the menu event").Text();
    } else if (kind == "UIEvent") {
        event_type_ = qbEventUI;
        const platform::XmlNode file_event = Required(event.Child(2), "the company-file event");
        if (UpperAscii(file_event.BaseName()) == "COMPANYFILEEVENT") {
            for (platform::XmlNode child : file_event.ChildNodes()) {
                const std::string name = UpperAscii(child.BaseName());
                if (name == "COMPANYFILEEVENTOPERATION") {
                    // Any text other than OPEN, in whatever case, counts as closed.
                    company_file_opened_ = UpperAscii(child.Text()) == "OPEN";
                } else if (name == "ISNEWCOMPANY") {
                    new_company_ = ReadQbFlag(child.Text());
                } else if (name == "ISAUTOMATICLOGIN") {
                    automatic_login_ = ReadQbFlag(child.Text());
                }
            }
        }
    } else if (kind == "DataEvent") {
        event_type_ = qbEventData;
    }

    // Read after the branches and for unknown kinds too; a failure above therefore leaves the old
    // path and host values.
    company_path_ = Required(event.Child(0), "the company file path").Text();
    const platform::XmlNode host = Required(event.Child(1), "the host of the event message");
    product_name_ = Required(host.Child(0), "the product name").Text();
    major_version_ = Required(host.Child(1), "the major version").Text();
    minor_version_ = Required(host.Child(2), "the minor version").Text();
}

}  // namespace quadrel
