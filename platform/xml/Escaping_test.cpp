// Text in markup both ways against the shared cases: each escape set writes
// what its readers read back as written, and every reference XML defines
// reads as its character, once.
#include "platform/xml/Escaping.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xml/XmlDocument.h"
#include "platform/xml/testing/EscapeCases.h"

namespace platform {
namespace {

TEST(platform_Escaping, EachSetWritesWhatReadsBackAsTheValue) {
    for (const testing::EscapeCase& c : testing::kEscapeCases) {
        SCOPED_TRACE(c.value);
        // The "<" already in the string must survive, as AppendEscaped adds behind what is there
        // and escapes only the value; substr(1) cuts it off again before the text is parsed or
        // unescaped.
        std::string text = "<";
        AppendEscaped(text, c.value, kTextEscapes);
        EXPECT_EQ(text, "<" + std::string(c.text));
        std::string attribute;
        AppendEscaped(attribute, c.value, kAttributeEscapes);
        EXPECT_EQ(attribute, c.attribute);
        XmlDocument document;
        // One load checks both sets against the real parser: the attribute form between double
        // quotes, the text form as element content. A failed load ends the test, leaving later
        // cases unrun.
        ASSERT_TRUE(document.LoadXml("<A b=\"" + attribute + "\">" + text.substr(1) + "</A>"));
        EXPECT_EQ(document.RootElement().Text(), c.value);
        EXPECT_EQ(document.RootElement().Attribute("b").Value(), c.value);
        EXPECT_EQ(Unescaped(text.substr(1)), c.value);
        EXPECT_EQ(Unescaped(attribute), c.value);
    }
}

TEST(platform_Escaping, EveryCharacterWithAReferenceIsWrittenAsIt) {
    std::string all;
    for (int c = 1; c < 0x80; ++c) {
        all += static_cast<char>(c);
        // Checked both ways: the nine listed characters must have a reference, and the other ASCII
        // characters from 1 up must have none.
        EXPECT_EQ(!ReferenceFor(static_cast<char>(c)).empty(), EscapeSet("&<>\"'\r\t\n@").Has(static_cast<char>(c))) << c;
    }
    std::string written;
    AppendEscaped(written, all, EscapeSet("&<>\"'\r\t\n@"));
    EXPECT_EQ(Unescaped(written), all);
    // No character is listed here, so only the second argument can bring in the byte 0x80.
    EXPECT_TRUE(EscapeSet("", true).Has('\x80'));
    EXPECT_FALSE(EscapeSet("&").Has('\x80'));
}

TEST(platform_Escaping, ReferencesReadAsTheirCharactersOnceAndOthersStandAsWritten) {
    for (const testing::ReferenceCase& c : testing::kReferenceCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Unescaped(c.text), c.read);
        // Cases not marked well-formed are held to Unescaped alone and never reach the parser.
        if (!c.well_formed) continue;
        XmlDocument document;
        ASSERT_TRUE(document.LoadXml("<A>" + std::string(c.text) + "</A>"));
        EXPECT_EQ(document.RootElement().Text(), c.read);
    }
    std::string out = "x";
    // XML itself defines no "nbsp", and D800 is a surrogate rather than a character; a refused
    // reference must leave the output untouched.
    EXPECT_FALSE(AppendReferenced(out, "nbsp"));
    EXPECT_FALSE(AppendReferenced(out, "#xD800"));
    EXPECT_EQ(out, "x");
    EXPECT_TRUE(AppendReferenced(out, "quot"));
    EXPECT_EQ(out, "x\"");
}

}  // namespace
}  // namespace platform
