// Tests of the file choosers' folders: each purpose opens where it was last
// used, while that folder exists, else in the documents folder.
#include "exporter/settings/ChooserFolders.h"

#include <gtest/gtest.h>

#include "exporter/testing/CoreTestSupport.h"

namespace tessaly {
namespace {

using exporter_ChooserFolders = testing::HomeTest;

TEST_F(exporter_ChooserFolders, EachPurposeOpensWhereItWasLastUsed) {
    for (const FileChooser chooser : {FileChooser::Export, FileChooser::MapSaveAs, FileChooser::LoadMap}) {
        EXPECT_EQ(ChooserFolder(store_, folders_, chooser), folders_.documents) << ChooserFolderKey(chooser);
    }
    std::filesystem::create_directories(home_ / "exports");
    std::filesystem::create_directories(home_ / "maps");
    RememberChooserFolder(store_, FileChooser::Export, home_ / "exports" / "report.csv");
    RememberChooserFolder(store_, FileChooser::LoadMap, home_ / "maps" / "Invoice map.dat");
    EXPECT_EQ(ChooserFolder(store_, folders_, FileChooser::Export), home_ / "exports");
    EXPECT_EQ(ChooserFolder(store_, folders_, FileChooser::LoadMap), home_ / "maps");
    EXPECT_EQ(ChooserFolder(store_, folders_, FileChooser::MapSaveAs), folders_.documents);
    EXPECT_EQ(store_.Get(kFoldersSection, "Export"), (home_ / "exports").string());

    // A remembered folder that is gone: the documents folder again.
    std::filesystem::remove_all(home_ / "exports");
    EXPECT_EQ(ChooserFolder(store_, folders_, FileChooser::Export), folders_.documents);
}

}  // namespace
}  // namespace tessaly
