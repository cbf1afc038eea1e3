// The shared parsing and writing helpers.
#include "library/engine/ObjLib.h"

#include <gtest/gtest.h>

#include <map>

#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/xml/testing/EscapeCases.h"

namespace quadrel {
namespace {

// Checks the ObjLib helpers by their exact results: reading XML references back into characters,
// telling transaction type codes from others, naming the tax element by session version, and
// sorting extension values between two lists. The pure helpers are called directly. The last test
// needs an owner object, so two small in-memory doubles stand in for one and its value lists, and
// the test reads what they recorded.
TEST(XmlUnescape, ReadsTheSharedReferencesWithTheSixAlone) {
    for (const platform::testing::ReferenceCase& c : platform::testing::kReferenceCases) {
        EXPECT_EQ(XmlUnescape(c.text), c.six) << c.text;
    }
}

// Text made by one replacement is not read again: "&amp;lt;" gives "&lt;", not "<". An ampersand
// that starts no complete reference stays as it is.
TEST(XmlUnescape, OnePassOverTheSixReferences) {
    EXPECT_EQ(XmlUnescape("a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#64;"), "a <b> & \"c\" 'd' @");
    EXPECT_EQ(XmlUnescape("&amp;lt;"), "&lt;");
    EXPECT_EQ(XmlUnescape("&lt no semicolon"), "&lt no semicolon");
    EXPECT_EQ(XmlUnescape("#64; & &"), "#64; & &");
    EXPECT_EQ(XmlUnescape(""), "");
    std::vector<std::string> parts = {"&lt;", "x", "&amp;&amp;"};
    XmlUnescapeArray(parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"<", "x", "&&"}));
}

TEST(IsTxnObjectType, TheSeventeenTransactionTypes) {
    int count = 0;
    // Each true answer adds 1, so the sum is the number of codes from 0 to 99 taken as
    // transactions. A type added to the helper must change the 17 too.
    for (int code = 0; code < 100; ++code) count += IsTxnObjectType(code);
    EXPECT_EQ(count, 17);
    EXPECT_TRUE(IsTxnObjectType(36));
    EXPECT_FALSE(IsTxnObjectType(32));
    EXPECT_FALSE(IsTxnObjectType(14));
}

TEST(WriteIsTaxIncluded, TheElementFollowsTheVersion) {
    ScopedSessionForTesting session;
    session.Version(5.0, "UK");
    xmlBldr b;
    // Both calls write to one builder, and only the session's version changes between them, so the
    // element name is chosen at the moment of writing.
    WriteIsTaxIncluded(b, true);
    session.Version(6.0, "UK");
    WriteIsTaxIncluded(b, false);
    EXPECT_EQ(b.GetXML(), "<AmountIncludesVAT>1</AmountIncludesVAT><IsTaxIncluded>0</IsTaxIncluded>");
}

// Custom-field values kept by name.
class Values final : public yxDataExtValues {
public:
    void LoadValue(std::string_view name, std::string_view text) override { loaded[std::string(name)] = text; }
    void SetOwnerType(std::int32_t type) override { owner_type = type; }
    void SetOwnerId(std::string id) override { owner_id = std::move(id); }
    // The test reads `loaded` directly, so committing, errors and change tracking are inert here.
    std::int32_t Commit(std::string_view, std::string_view) override { return 0; }
    std::shared_ptr<yxErrors> Errors() override { return nullptr; }
    void ClearValues() override { loaded.clear(); }
    bool HoldsChanges() const override { return false; }
    std::map<std::string, std::string> loaded;
    std::int32_t owner_type = 0;
    std::string owner_id;
};

class Owner final : public yxDataExtOwner {
public:
    std::int32_t ObjectType() const override { return 14; }
    std::shared_ptr<yxDataExtValues> CustomFieldValues() override { return custom; }
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return application; }
    // Two separate lists, so a value filed under the wrong one shows up in the comparison.
    std::shared_ptr<Values> custom = std::make_shared<Values>();
    std::shared_ptr<Values> application = std::make_shared<Values>();
};

TEST(ReadDataExtRet, TheOwnerIdPicksTheValueList) {
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml("<R><DataExtRet><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
                          "<DataExtType>STR255TYPE</DataExtType><DataExtValue>Blue</DataExtValue></DataExtRet>"
                          "<DataExtRet><OwnerID>{app}</OwnerID><DataExtName>Code</DataExtName>"
                          "<DataExtValue>7</DataExtValue><Newer>x</Newer></DataExtRet>"
                          "<DataExtRet><DataExtName>Size</DataExtName><DataExtValue>L</DataExtValue></DataExtRet>"
                          "</R>"));
    Owner owner;
    // "Colour" has owner 0 and "Size" has no OwnerID: both go to the custom list. "Code" has
    // another owner and goes to the application list, its unknown element Newer doing no harm.
    for (platform::XmlNode node : d.RootElement().ChildNodes()) ReadDataExtRet(owner, node);
    EXPECT_EQ(owner.custom->loaded, (std::map<std::string, std::string>{{"Colour", "Blue"}, {"Size", "L"}}));
    EXPECT_EQ(owner.application->loaded, (std::map<std::string, std::string>{{"Code", "7"}}));
}

}  // namespace
}  // namespace quadrel
