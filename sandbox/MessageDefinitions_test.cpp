// Reading Intuit's ops files: every file, the version each message is
// checked against, and what the comments of a file say.
#include <gtest/gtest.h>


#include "sandbox/MessageDefinitions.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

// The child of an aggregate by name (first occurrence).
const ElementDefinition& Child(const ElementDefinition& parent, std::string_view name) {
    const ElementDefinition* child = parent.content.ChildNamed(name);
    if (child == nullptr) throw std::runtime_error(std::string(parent.name) + " has no " + std::string(name));
    return *child;
}

TEST(sandbox_MessageDefinitions, EveryOpsFileIsRead) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(DefinitionsFolder())) {
        if (entry.path().filename().string().starts_with("qbxmlops")) files.push_back(entry.path());
    }
    EXPECT_EQ(files.size(), 14u);
    for (const std::filesystem::path& file : files) {
        const auto definitions = MessageDefinitions::Read(file, Edition::US);
        EXPECT_GT(definitions->RequestCount(), 100u) << file;
        EXPECT_NE(definitions->Request("HostQueryRq"), nullptr) << file;
        EXPECT_NE(definitions->Record("CustomerRet"), nullptr) << file;
    }
}

TEST(sandbox_MessageDefinitions, EachVersionIsCheckedAgainstItsFileOrTheNearestLower) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    struct Case {
        const char* version;
        const char* country;
        const char* file;
    };
    for (const Case& c : {Case{"13.0", "US", "13.0"}, Case{"4.1", "US", "4.1"}, Case{"9.0", "US", "8.0"},
                          Case{"2.1", "US", "2.0"}, Case{"1.0", "US", "2.0"}, Case{"1.1", "CA", "2.0"},
                          Case{"15.0", "US", "14.0"}, Case{"CA3.0", "CA", "CA3.0"}, Case{"CA2.0", "CA", "CA3.0"},
                          Case{"UK3.0", "UK", "3.0"}}) {
        const MessageDefinitions* definitions = DefinitionsFor(c.version, c.country);
        ASSERT_NE(definitions, nullptr) << c.version;
        EXPECT_EQ(definitions->Version(), c.file) << c.version;
    }
    // Read once per process.
    EXPECT_EQ(DefinitionsFor("13.0", "US"), DefinitionsFor("13.0", "US"));
}

TEST(sandbox_MessageDefinitions, CommentsGiveOccurrenceValuesLengthsVersionsAndAttributes) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    const MessageDefinitions& v13 = *DefinitionsFor("13.0", "US");
    const ElementDefinition& query = *v13.Request("ClassQueryRq");
    const ElementDefinition& status = Child(query, "ActiveStatus");
    EXPECT_EQ(status.type, ValueType::Enumeration);
    EXPECT_EQ(status.values, (std::vector<std::string_view>{"ActiveOnly", "InactiveOnly", "All"}));
    EXPECT_EQ(Child(query, "IncludeRetElement").since, 4.0);
    EXPECT_EQ(Child(query, "IncludeRetElement").max_length, 50u);
    EXPECT_EQ(Child(query, "MaxReturned").type, ValueType::Integer);
    ASSERT_EQ(query.attributes.size(), 2u);
    EXPECT_EQ(query.attributes[1].name, "metaData");
    EXPECT_EQ(query.attributes[1].values,
              (std::vector<std::string_view>{"NoMetaData", "MetaDataOnly", "MetaDataAndResponseData"}));
    EXPECT_EQ(Child(*v13.Request("ClassModRq"), "ClassMod").since, 8.0);

    // The older form of lengths: "QBD max = 41".
    EXPECT_EQ(Child(Child(*DefinitionsFor("2.0", "US")->Request("CustomerAddRq"), "CustomerAdd"), "Name").max_length, 41u);
    EXPECT_EQ(v13.Request("IncludeRetElement"), nullptr);
    EXPECT_EQ(DefinitionsFor("3.0", "US")->Request("ClassQueryRq")->content.ChildNamed("IncludeRetElement"), nullptr);
}

TEST(sandbox_MessageDefinitions, EditionsKeepTheirOwnElementsAndLengths) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    const auto add = [](const char* country) -> const ElementDefinition& {
        return Child(*DefinitionsFor("13.0", country)->Request("CustomerAddRq"), "CustomerAdd");
    };
    const ElementDefinition& us = add("US");
    const ElementDefinition& canada = add("CA");
    const ElementDefinition& australia = add("AU");
    EXPECT_NE(us.content.ChildNamed("ItemSalesTaxRef"), nullptr);
    EXPECT_EQ(canada.content.ChildNamed("ItemSalesTaxRef"), nullptr);
    EXPECT_EQ(us.content.ChildNamed("SalesTaxCountry"), nullptr);
    EXPECT_NE(canada.content.ChildNamed("SalesTaxCountry"), nullptr);
    EXPECT_EQ(Child(Child(us, "SalesTaxCodeRef"), "FullName").max_length, 3u);
    EXPECT_EQ(Child(Child(australia, "SalesTaxCodeRef"), "FullName").max_length, 6u);
    // Elements only the online edition has are no desktop's.
    EXPECT_EQ(us.content.ChildNamed("Suffix"), nullptr);
}

}  // namespace
}  // namespace qbsandbox
