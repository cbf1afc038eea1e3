// The notice texts.
#include "library/framework/Notices.h"

#include <gtest/gtest.h>

namespace quadrel {
namespace {

TEST(ConnectErrorNotice, TextsFollowTheProcessorsErrorNumber) {
    const ConnectErrorNotice not_open = MakeConnectErrorNotice(0x80040416, "Tessaly");
    EXPECT_EQ(not_open.Caption, "Tessaly Connection Error");
    EXPECT_EQ(not_open.Status, "QuickBooks is not open.");
    EXPECT_EQ(not_open.Hint, "Please open QuickBooks now.");

    for (std::uint32_t number : {0x80040415u, 0x8004041Cu}) {
        const ConnectErrorNotice general = MakeConnectErrorNotice(number, "Tessaly");
        EXPECT_EQ(general.Status, "There was an error connecting to QuickBooks.");
        EXPECT_TRUE(general.Description.starts_with("Tessaly was unable to establish a connection"));
        EXPECT_TRUE(general.Hint.empty());
    }

    const ConnectErrorNotice denied = MakeConnectErrorNotice(0x80040420, "Tessaly");
    EXPECT_EQ(denied.Status, "The user denied access to this file.");
    EXPECT_TRUE(denied.TallDescription);
    const auto first = denied.Description.find("Tessaly");
    EXPECT_NE(denied.Description.find("Tessaly", first + 1), std::string::npos);

    EXPECT_EQ(MakeConnectErrorNotice(0x8004041A, "X").Status, "Permission Denied.");
}

TEST(ParserMissingNotice, CarriesTheDownloadAddressSetting) {
    SetParserDownloadAddress("https://example.test/parser");
    EXPECT_EQ(ParserMissingNotice::Standard().DownloadAddress, "https://example.test/parser");
    SetParserDownloadAddress({});
    EXPECT_FALSE(ParserMissingNotice::Standard().DownloadAddress.empty());
}

}  // namespace
}  // namespace quadrel
