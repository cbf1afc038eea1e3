// Where the program finds the files it ships with: beside the executable in
// a build, under share/tessaly-exporter in an installed tree.
#include "exporter/settings/ProgramFolders.h"

#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace tessaly {
namespace {

TEST(exporter_ProgramFolders, ShippedFilesBesideTheExecutableElseInTheInstalledShareFolder) {
    platform::TemporaryFolder prefix;
    const auto bin = prefix / "bin";
    const auto share = prefix / "share" / "tessaly-exporter";
    platform::CreateFolders(bin);
    EXPECT_EQ(ShippedFilesFolder(bin), bin);  // neither: the message names the program's folder

    platform::CreateFolders(share);
    platform::WriteFileAtomically(share / "fields.tsy", "Invoice,Amount,5\r\n");
    EXPECT_EQ(ShippedFilesFolder(bin), share);

    platform::WriteFileAtomically(bin / "fields.tsy", "Invoice,Amount,5\r\n");
    EXPECT_EQ(ShippedFilesFolder(bin), bin);
}

}  // namespace
}  // namespace tessaly
