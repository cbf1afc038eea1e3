// Tests of the custom-field table.
#include "exporter/grid/CustomFieldTable.h"

#include <gtest/gtest.h>

#include "exporter/userinterface/testing/RecordingUserInterface.h"

namespace tessaly {
namespace {

using Owner = CustomFieldOwner;

// Fills a custom-field table from definitions built in memory while a recording user interface
// keeps the message boxes and status texts. Each test fills the same table a second time with the
// same recorder, so the later checks also show that a new fill replaces the old entries. The
// recorder is not reset between fills, so its counts cover both.
TEST(exporter_CustomFieldTable, GroupsByOwnerInDefinitionOrder) {
    const std::vector<CustomFieldDefinition> definitions = {
        {"Color", {Owner::Item}},
        {" Region ", {Owner::Vendor, Owner::Customer}},
        {"Badge", {Owner::Employee}},
        {"Tier", {Owner::Customer}},
    };
    RecordingUserInterface ui;
    CustomFieldTable table;
    EXPECT_TRUE(table.Fill(definitions, ui));
    const auto& e = table.Entries();
    // Stops the test on a wrong count, because the loop below indexes `expected` by the table's
    // size.
    ASSERT_EQ(e.size(), 5u);
    // Four definitions give five entries: " Region " has two owners and appears under each, with
    // its blanks kept.
    const std::pair<std::string, std::string> expected[] = {
        {"Customer", " Region "}, {"Customer", "Tier"}, {"Vendor", " Region "},
        {"Employee", "Badge"},    {"Item", "Color"}};
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_EQ(e[i].ownerWord, expected[i].first) << i;
        EXPECT_EQ(e[i].name, expected[i].second) << i;
    }
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Getting custom field names...", "Idle"}));

    EXPECT_TRUE(table.Fill({}, ui));  // no custom fields: an empty table, columns still allowed
    EXPECT_TRUE(table.Empty());
}

TEST(exporter_CustomFieldTable, MoreThanFiftyOneKeepsTheFirstFiftyOne) {
    std::vector<CustomFieldDefinition> definitions;
    for (int i = 1; i <= 51; ++i) definitions.push_back({"Field " + std::to_string(i), {Owner::Customer}});
    RecordingUserInterface ui;
    CustomFieldTable table;
    EXPECT_TRUE(table.Fill(definitions, ui));
    EXPECT_EQ(table.Entries().size(), 51u);
    EXPECT_TRUE(ui.boxes.empty());  // exactly 51 fit

    definitions.push_back({"Field 52", {Owner::Item}});
    definitions.push_back({"Field 53", {Owner::Vendor}});
    EXPECT_TRUE(table.Fill(definitions, ui));
    ASSERT_EQ(table.Entries().size(), 51u);
    // Both added fields have other owners than Customer, so either one, if kept, would stand
    // behind "Field 51".
    EXPECT_EQ(table.Entries().back().name, "Field 51");
    // The first fill raised no box, so this one belongs to the second.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("53 custom fields"), std::string::npos);
    EXPECT_NE(ui.boxes[0].text.find("first 51"), std::string::npos);
}

}  // namespace
}  // namespace tessaly
