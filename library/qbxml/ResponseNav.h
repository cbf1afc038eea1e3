// Where the parts of a qbXML response stand.
//
// A response document holds the QBXML element (after its declaration), whose
// first child is the message set, whose children are the responses in
// request order, whose children are the records. These helpers name the
// positions every caller reads; a missing part is an empty node.
#pragma once

#include "platform/xml/XmlDocument.h"

namespace quadrel {

// The response to the first request of the message set.
inline platform::XmlNode FirstResponse(const platform::XmlDocument& document) noexcept {
    return document.RootElement().Child(0).Child(0);
}

// The first record (the ...Ret element) of the first response.
inline platform::XmlNode FirstRecord(const platform::XmlDocument& document) noexcept {
    return FirstResponse(document).Child(0);
}

}  // namespace quadrel
