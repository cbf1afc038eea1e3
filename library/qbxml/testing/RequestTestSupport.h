// What the class tests read requests and failures with: the error an
// action raises, the element names of a body, the add or modify body an
// object writes, and a text test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/Error.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel::testing {

// The number, source and description an action raised; all empty when it
// raised nothing.
struct Raised {
    std::uint32_t number = 0;
    std::string source, description;
};
inline Raised RaisedBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return {e.Number(), e.Source(), e.Description()};
    }
    return {};
}

// The names of a body's top elements, in order.
inline std::vector<std::string> ElementsOf(const std::string& body) {
    platform::XmlDocument document;
    EXPECT_TRUE(document.LoadXml("<Body>" + body + "</Body>")) << body;
    std::vector<std::string> names;
    for (platform::XmlNode child : document.RootElement().ChildNodes()) names.emplace_back(child.BaseName());
    return names;
}

// The add body an object writes, or its modify body.
inline std::string Body(yxBase& object, bool modify = false) {
    xmlBldr builder;
    modify ? object.XMLModify(builder) : object.XMLInsert(builder);
    return builder.Text();
}

inline bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace quadrel::testing
