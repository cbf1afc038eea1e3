// Texts that are not well-formed XML, each a different fault (nothing,
// unclosed, mismatched, a bare "<", unquoted or unclosed attributes, two
// roots, text outside the root, a misplaced declaration, an unclosed
// comment), that every reader of the XML layer must refuse.
#pragma once

namespace platform::testing {

inline constexpr const char* kMalformedTexts[] = {
    "",
    "   \r\n",
    "plain text, no markup",
    "<QBXML>",
    "<QBXML></QBXMLMsgsRs>",
    "</QBXML>",
    "<a>1 < 2</a>",
    "<a b=1/>",
    "<a b=\"1/>",
    "<1a/>",
    "<a/><b/>",
    "<a/>trailing text",
    "leading text<a/>",
    "<a/><?xml version=\"1.0\"?>",
    "<?xml version=\"1.0\" ?>",
    "<?xml version=\"1.0\" ?>\n<QBXML>\n  <QBXMLMsgsRs>\n",
    "<!-- never closed <QBXML/>",
    "<QBXML><?xml version=\"1.0\"?></QBXML>",
};

}  // namespace platform::testing
