// Tests of the .qwc file: every element QBWC requires, the URL and
// identities of the settings, and the preferences as QBWC spells them.
#include "webconnector/QwcFile.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/error/Error.h"

namespace webconnector {
namespace {

// Checks QwcText by parsing its output again and reading elements back, so most expectations do
// not depend on the indentation. The caller owns the document because the returned node is only a
// handle into it. The document must outlive the node, and loading it again invalidates earlier
// nodes.
pugi::xml_node Root(pugi::xml_document& document, const std::string& text) {
    const pugi::xml_parse_result parsed = document.load_string(text.c_str());
    EXPECT_TRUE(parsed) << parsed.description() << "\n" << text;
    return document.child("QBWCXML");
}

// Certificate and key are both set, which makes the URL https; appName and ownerId keep their
// defaults, which the first test relies on.
Settings SomeSettings() {
    Settings settings;
    settings.address = "qb-bridge.example.lan";
    settings.port = 9443;
    settings.certificate = "/etc/quadrel/bridge.crt";
    settings.privateKey = "/etc/quadrel/bridge.key";
    settings.userName = "ann";
    settings.fileId = "{ABCDEFAB-CDEF-4BCD-8EFA-BCDEFABCDEFA}";
    return settings;
}

TEST(webconnector_QwcFile, CarriesEveryRequiredElementAndTheSettings) {
    const std::string text = QwcText(SomeSettings());
    // Checked on the raw text, since pugixml's default parsing drops the declaration from the
    // tree.
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?>")) << text;
    pugi::xml_document document;
    const pugi::xml_node root = Root(document, text);
    ASSERT_TRUE(root);
    for (const char* required : {"AppName", "AppID", "AppURL", "AppDescription", "AppSupport", "UserName", "OwnerID",
                                 "FileID", "QBType"}) {
        // Presence is tested on its own because child_value gives an empty string for a missing
        // element as well as for an empty one.
        EXPECT_TRUE(root.child(required)) << required << " missing:\n" << text;
    }
    EXPECT_STREQ(root.child_value("AppName"), "Tessaly Exporter");
    EXPECT_STREQ(root.child_value("AppURL"), "https://qb-bridge.example.lan:9443/qbwc");
    EXPECT_STREQ(root.child_value("AppSupport"), "https://qb-bridge.example.lan:9443/qbwc");
    EXPECT_STREQ(root.child_value("UserName"), "ann");
    EXPECT_STREQ(root.child_value("OwnerID"), kDefaultOwnerId);
    EXPECT_STREQ(root.child_value("FileID"), "{ABCDEFAB-CDEF-4BCD-8EFA-BCDEFABCDEFA}");
    EXPECT_STREQ(root.child_value("QBType"), "QBFS");
    EXPECT_STREQ(root.child_value("IsReadOnly"), "false");
    // The 0x is literal in the format, so zero flags still carry it.
    EXPECT_STREQ(root.child_value("AuthFlags"), "0x0");
    EXPECT_FALSE(root.child("PersonalDataPref"));
    EXPECT_FALSE(root.child("UnattendedModePref"));
    // The default name has 16 characters and the added words 30, so 46 here; a longer appName adds
    // to it one for one.
    EXPECT_LE(std::string(root.child_value("AppDescription")).size(), 80u);
    EXPECT_EQ(text.find("Password"), std::string::npos);
}

TEST(webconnector_QwcFile, PlainHttpOnlyForLoopbackNamedLocalhost) {
    Settings settings;
    settings.fileId = "{ABCDEFAB-CDEF-4BCD-8EFA-BCDEFABCDEFA}";
    pugi::xml_document document;
    EXPECT_STREQ(Root(document, QwcText(settings)).child_value("AppURL"), "http://localhost:8443/qbwc");
    // With address and port still at their defaults, naming the certificate and key alone turns
    // http into https.
    settings.certificate = "c.pem";
    settings.privateKey = "k.pem";
    EXPECT_STREQ(Root(document, QwcText(settings)).child_value("AppURL"), "https://localhost:8443/qbwc");
}

TEST(webconnector_QwcFile, PreferencesAsQbwcSpellsThem) {
    struct Case {
        QwcPreferences preferences;
        const char* readOnly;
        const char* personal;
        const char* unattended;
        const char* flags;
    };
    // The inner braces fill QwcPreferences by position: read-only, personal data, unattended mode,
    // flags. In the first case the flags 0xF are printed as "0xF".
    for (const Case& c : {Case{{true, 1, 1, 0xF}, "true", "pdpRequired", "umpRequired", "0xF"},
                          Case{{false, 2, 2, 1}, "false", "pdpOptional", "umpOptional", "0x1"},
                          Case{{false, 3, 0, 0x8}, "false", "pdpNotNeeded", "", "0x8"}}) {
        pugi::xml_document document;
        const pugi::xml_node root = Root(document, QwcText(SomeSettings(), c.preferences));
        EXPECT_STREQ(root.child_value("IsReadOnly"), c.readOnly);
        EXPECT_STREQ(root.child_value("PersonalDataPref"), c.personal);
        EXPECT_STREQ(root.child_value("UnattendedModePref"), c.unattended);
        EXPECT_STREQ(root.child_value("AuthFlags"), c.flags);
    }
    EXPECT_THROW(QwcText(SomeSettings(), {false, 4, 0, 0}), quadrel::Error);
    EXPECT_THROW(QwcText(SomeSettings(), {false, 0, 3, 0}), quadrel::Error);
}

TEST(webconnector_QwcFile, TextIsEscaped) {
    Settings settings = SomeSettings();
    settings.userName = "ann & <bob>";
    settings.appName = "A \"quoted\" name";
    pugi::xml_document document;
    const pugi::xml_node root = Root(document, QwcText(settings));
    // The parser undoes the escaping, so equality shows a full round trip; angle brackets left
    // unescaped would have been read as a tag.
    EXPECT_STREQ(root.child_value("UserName"), "ann & <bob>");
    EXPECT_STREQ(root.child_value("AppName"), "A \"quoted\" name");
}

}  // namespace
}  // namespace webconnector
