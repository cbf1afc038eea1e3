// The tag reader against the shared cases: a quoted '>' or '/' ends no tag,
// names end at any blank, attributes read in order and as written.
#include "platform/xml/Markup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xml/testing/MarkupCases.h"

namespace platform {
namespace {

TEST(platform_Markup, ReadsEveryTagWhereItEndsWithItsNameAndAttributes) {
    for (const testing::MarkupCase& c : testing::kMarkupCases) {
        SCOPED_TRACE(c.tag);
        // Where the tag stands in a longer text, and what follows it.
        const std::string text = "x" + std::string(c.tag) + "y</" + std::string(c.name) + ">";
        const std::size_t at = 1;
        const std::size_t end = TagEnd(text, at);
        ASSERT_EQ(end, at + c.tag.size() - 1);
        EXPECT_EQ(TagName(text, at), c.name);
        EXPECT_EQ(TagName(text, end + 2), c.name);  // the end tag's
        std::vector<std::pair<std::string_view, std::string_view>> attributes;
        for (const Attribute& a : AttributesOf(text, at, end)) attributes.emplace_back(a.name, a.value);
        EXPECT_EQ(attributes, c.attributes);
        EXPECT_EQ(text[end - 1] == '/', c.empty);
    }
    for (const std::string_view tag : testing::kUnendedTags) {
        EXPECT_EQ(TagEnd(tag, 0), std::string_view::npos) << tag;
    }
}

TEST(platform_Markup, FindsAnAttributeByItsWholeName) {
    const std::string_view tag = "<Rs statusMessage=\"statusCode=&quot;9&quot;\" statusCode=\"3100\" code=\"1\">";
    const std::vector<Attribute> attributes = AttributesOf(tag, 0, TagEnd(tag, 0));
    EXPECT_EQ(AttributeValue(attributes, "statusCode"), "3100");
    EXPECT_EQ(AttributeValue(attributes, "code"), "1");
    EXPECT_EQ(AttributeValue(attributes, "status"), std::nullopt);
    // Read no further than the tag: what comes after is not its own.
    EXPECT_TRUE(AttributesOf("<A b=\"1\" c", 0, 10).size() == 1);
}

}  // namespace
}  // namespace platform
