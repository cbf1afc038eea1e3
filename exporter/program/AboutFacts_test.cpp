// The About box's texts: version, build number, memory figures, the
// system facts read from their sources, and the edition's captions.
#include "exporter/program/AboutFacts.h"

#include <gtest/gtest.h>

#include "exporter/program/StartUp.h"

namespace tessaly {
namespace {

// Checks the About box's texts against exact strings, down to their double spaces, and the edition
// rules the captions depend on. Most cases feed hand-made values to the formatting functions; one
// part calls ReadSystemFacts on the machine running the test and can therefore check only loose
// bounds. The edition test runs executable names through EditionOfExecutable and follows the
// result into the About and splash texts. The tests share no state and can run in any order.
TEST(AboutFactsTest, VersionLineAndBuildNumber) {
    EXPECT_EQ(ProgramVersionLine({5, 0, 5}), "Version: 05.00.05");
    EXPECT_EQ(BuildNumber({5, 0, 5}), "5005");
    EXPECT_EQ(BuildNumber({5, 0, 12}), "5012");
    EXPECT_EQ(BuildNumber({5, 10, 5}), "51005");
    // Revisions 9 and 10 sit on either side of the padding: "09" and "10" both take two digits, so
    // the build number keeps its length.
    EXPECT_EQ(BuildNumber({5, 0, 9}), "5009");
    EXPECT_EQ(BuildNumber({5, 0, 10}), "5010");
    // This line is tied to the program's real version and has to change along with it; the others
    // use fixed versions.
    EXPECT_EQ(ProgramVersionLine(CurrentProgramVersion()), "Version: 05.00.06");
    MakerAddresses pages;
    pages.updatePage = "https://u/std";
    pages.serverUpdatePage = "https://u/srv";
    EXPECT_EQ(UpdateAddress(pages, ProgramEdition{false}, {5, 0, 5}), "https://u/std?BUILDNUM=5005");
    EXPECT_EQ(UpdateAddress(pages, ProgramEdition{true}, {5, 10, 5}), "https://u/srv?BUILDNUM=51005");
}

TEST(AboutFactsTest, FreeMemoryTexts) {
    EXPECT_EQ(FreeMemoryText(0), "0  Bytes Free");
    EXPECT_EQ(FreeMemoryText(1024), "1024  Bytes Free");
    // One byte past the limit switches the unit, and 1025 / 1024 rounds down to 1.
    EXPECT_EQ(FreeMemoryText(1025), "1  KB Free");
    EXPECT_EQ(FreeMemoryText(1024 * 1000), "1,000  KB Free");
    // 2 GB and more: shown as they are, never "N/A".
    EXPECT_EQ(FreeMemoryText(2ull << 30), "2,097,152  KB Free");
    // 64 << 40 is 2^46 bytes, so 2^36 KB: a figure beyond 32 bits, which needs 64-bit arithmetic
    // all the way through.
    EXPECT_EQ(FreeMemoryText(64ull << 40), "68,719,476,736  KB Free");
    EXPECT_EQ(MemoryLoadText(37), "37 %  in Use");

    AboutTexts texts;
    EXPECT_EQ(texts.freePhysical, "Free Physical");
    // The values stand in the order of the struct's fields: physical, paging, virtual, load. The
    // virtual figure of 0 does not match the sum of the other two, which shows that the refresh
    // prints what it is given and adds nothing up.
    RefreshMemoryTexts(texts, MemoryFacts{3ull << 30, 1025, 0, 12});
    EXPECT_EQ(texts.freePhysical, "3,145,728  KB Free");
    EXPECT_EQ(texts.freePaging, "1  KB Free");
    EXPECT_EQ(texts.freeVirtual, "0  Bytes Free");
    EXPECT_EQ(texts.memoryLoad, "12 %  in Use");
}

TEST(AboutFactsTest, SystemFactsFromTheirSources) {
    // NAME comes first here, so the result shows that PRETTY_NAME wins by preference and not by
    // position.
    EXPECT_EQ(SystemNameFromOsRelease("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(SystemNameFromOsRelease("NAME=Fedora\nID=fedora\n"), "Fedora");
    EXPECT_EQ(SystemNameFromOsRelease(""), "");
    EXPECT_EQ(FullNameFromGecos("Ann Smith,Room 4,555,"), "Ann Smith");
    EXPECT_EQ(FullNameFromGecos(""), "");

    // The owner, organisation and system name stay empty on purpose, to bring out the three
    // fallback labels below.
    SystemFacts facts;
    facts.computerName = "ledger";
    facts.kernelRelease = "6.1.76-18-amd64";
    facts.processors = 8;
    facts.processorType = "x86_64";
    const AboutTexts texts = AboutTextsFor(facts, ProgramEdition{}, {5, 0, 5});
    EXPECT_EQ(texts.caption, "About Tessaly Exporter 5.0");
    EXPECT_EQ(texts.name, "Tessaly Exporter 5.0");
    EXPECT_EQ(texts.computerName, "Computer Name: ledger");
    EXPECT_EQ(texts.userName, "User Name");
    EXPECT_EQ(texts.companyName, "Company Name");
    EXPECT_EQ(texts.systemType, "Windows Type");
    EXPECT_EQ(texts.systemVersion, "Version:  6.01");
    EXPECT_EQ(texts.build, "Build:  76");
    EXPECT_EQ(texts.cpu, "8  x86_64  Processor");

    // These values depend on the machine, so the test asks only for at least one processor, some
    // free memory and a kernel release.
    const SystemFacts real = ReadSystemFacts();
    EXPECT_GE(real.processors, 1);
    EXPECT_GT(real.memory.freePhysical, 0u);
    EXPECT_FALSE(real.kernelRelease.empty());
}

TEST(AboutFactsTest, ServerEditionByTheExecutablesName) {
    // The accepted names differ in case, in separator (hyphen, underscore or space) and in having
    // a folder or an extension.
    for (const char* name : {"/usr/bin/tessaly-exporter-server-edition", "TESSALY_SERVER_EDITION",
                             "x Server Edition.exe", "tessaly-exporter-Server_EDITION"}) {
        SCOPED_TRACE(name);
        const ProgramEdition edition = EditionOfExecutable(name);
        EXPECT_TRUE(edition.isServerEdition);
        EXPECT_EQ(edition.ProductFolderName(), "01 Tessaly Exporter 5.0 Server");
        EXPECT_EQ(edition.Title(), "Tessaly Exporter 5.0 Server");
        EXPECT_EQ(AboutTextsFor({}, edition, {5, 0, 5}).caption,
                  "About Tessaly Exporter 5.0 Server Edition");
        const SplashTexts splash = SplashTextsFor(edition);
        // The splash title does not name the server edition; only the processing line does.
        EXPECT_EQ(splash.title, "01 Tessaly Exporter 5.0");
        EXPECT_EQ(splash.processing, "Loading Tessaly Exporter 5.0 Server Edition... Please Wait");
    }
    // A folder called server-edition does not count, and neither do the two words run together
    // without a separator.
    for (const char* name : {"/usr/bin/tessaly-exporter", "/opt/server-edition/tessaly-exporter",
                             "tessaly-serveredition"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(EditionOfExecutable(name).isServerEdition);
    }
    EXPECT_EQ(SplashTextsFor(ProgramEdition{}).processing, "Loading Tessaly Exporter 5.0... Please Wait");
}

}  // namespace
}  // namespace tessaly
