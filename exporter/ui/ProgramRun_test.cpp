// The built program run as a scheduler runs it: no display, a home of its
// own, a copy of the sample company open "in QuickBooks". What it prints,
// the file it writes (or not) and its exit status are checked from outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exporter/ui/testing/ProgramProcess.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

class ProgramRunTest : public ::testing::Test {
protected:
    ProgramRunTest() {
        fs::create_directories(home_ / "bin");
        fs::copy_file(fs::path(TESSALY_SAMPLES_DIR) / "sample-company.xml", home_ / "company.xml");
    }

    // The environment of a run without a display: only what a scheduler's
    // job would have, and no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.
    std::map<std::string, std::string> Environment() const {
        std::map<std::string, std::string> environment = {
            {"HOME", home_.Path().string()},
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_DATA_HOME", (home_ / "data").string()},
            {"XDG_RUNTIME_DIR", (home_ / "run").string()},
            {"QBSANDBOX_COMPANY", (home_ / "company.xml").string()},
            {"QBSANDBOX_QBW_INI", (home_ / "qbw.ini").string()},
            {"PATH", (home_ / "bin").string() + ":/usr/bin:/bin"},
        };
        if (const char* definitions = std::getenv("QBSANDBOX_QBXML_DIR")) {
            environment["QBSANDBOX_QBXML_DIR"] = definitions;
        }
        return environment;
    }

    ProgramRun Run(const std::vector<std::string>& arguments) const {
        return testing::RunProgram(TESSALY_EXPORTER, arguments, Environment(), home_.Path());
    }

    std::string Output(const char* name) const { return (home_ / name).string(); }

    platform::TemporaryFolder home_;
};

TEST_F(ProgramRunTest, HelpAndVersionPrintWithoutADisplay) {
    for (const char* asked : {"--help", "-h"}) {
        const ProgramRun run = Run({asked});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out.starts_with("Usage: tessaly-exporter ")) << run.out;
        for (const char* line : {"/AUTORUN ", "/TXN=<type>", "/EXPORTFORMAT=CSV|TAB|EXCEL", "/FILTER=REFNO|DATE|SINCELASTEXPORT",
                                 "/PAIDSTATUS=PAID|UNPAID", "/NOEXCEL", "/LOG_ERROR", "--version",
                                 "  6  no records matched the filter"}) {
            EXPECT_NE(run.out.find(line), std::string::npos) << line;
        }
        EXPECT_EQ(run.err, "");
    }
    const ProgramRun version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("tessaly-exporter (Tessaly Exporter 5.0) ")) << version.out;
}

TEST_F(ProgramRunTest, ASwitchValueItDoesNotTakeIsNamedAndNothingIsWritten) {
    const struct {
        std::vector<std::string> arguments;
        const char* said;
        const char* file;
    } cases[] = {
        {{"/TXN=Invoices"}, "TXN=Invoices: no such export type. TXN takes one of \"Account List\", ", "a.csv"},
        {{"/TXN=Invoice", "/EXPORTFORMAT=PDF"},
         "EXPORTFORMAT=PDF: not an export format. EXPORTFORMAT takes CSV, TAB or EXCEL.\n", "a.pdf"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"/AUTORUN", "/NOEXCEL", "/FILENAME=" + Output(c.file)};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun run = Run(arguments);
        EXPECT_EQ(run.status, 7) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("AutoRun - No File Written"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Output(c.file)));
    }
}

TEST_F(ProgramRunTest, NoRecordsFoundIsSaidAndHasAStatusOfItsOwn) {
    const ProgramRun run = Run({"/AUTORUN", "/TXN=Invoice", "/FILTER=REFNO", "/RANGEFROM=NONE-1", "/RANGETO=NONE-2",
                                "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + Output("none.csv")});
    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_NE(run.err.find("AutoRun - Loading Data...\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("AutoRun - No Records Found\n"), std::string::npos) << run.err;
    // The platform plugin's own notices are not the run's report.
    EXPECT_EQ(run.err.find("propagateSizeHints"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("QStandardPaths"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Output("none.csv")));
}

TEST_F(ProgramRunTest, APathHoldingAutorunIsNoUnattendedRun) {
    fs::create_directories(home_ / "autorun");
    const std::string path = Output("autorun/out.csv");
    const ProgramRun windowed = Run({"/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + path});
    EXPECT_EQ(windowed.status, 5) << windowed.err;  // no display, and no unattended run asked for
    EXPECT_NE(windowed.err.find("no display"), std::string::npos) << windowed.err;
    EXPECT_FALSE(fs::exists(path));

    const ProgramRun unattended =
        Run({"/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + path, "/AUTORUN"});
    EXPECT_EQ(unattended.status, 0) << unattended.err;
    EXPECT_NE(unattended.err.find("AutoRun - Records Exported\n"), std::string::npos) << unattended.err;
    EXPECT_TRUE(testing::ReadWhole(path).starts_with("TxnId,")) << testing::ReadWhole(path);
}

TEST_F(ProgramRunTest, AnUnattendedBankDepositExportWithNoExcelStartsNoProgram) {
    // The desktop's opener is a script that notes it was started.
    const fs::path opener = home_ / "bin" / "xdg-open";
    const fs::path started = home_ / "opener-started";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\necho \"$1\" > '" << started.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    const std::vector<std::string> deposits = {"/AUTORUN", "/DEPOSIT ABA", "/TXN=Deposit ABA", "/FILTER=DATE",
                                               "/RANGEFROM=1900-01-01", "/RANGETO=2099-12-31", "/EXPORTFORMAT=CSV"};
    std::vector<std::string> arguments = deposits;
    arguments.push_back("/NOEXCEL");
    arguments.push_back("/FILENAME=" + Output("deposits.csv"));
    const ProgramRun scheduled = Run(arguments);
    EXPECT_EQ(scheduled.status, 0) << scheduled.err;
    EXPECT_TRUE(fs::exists(Output("deposits.csv")));
    EXPECT_FALSE(fs::exists(started));

    // Without "/NOEXCEL" the bank deposit file is opened, as ever.
    arguments = deposits;
    arguments.push_back("/FILENAME=" + Output("opened.csv"));
    const ProgramRun opened = Run(arguments);
    EXPECT_EQ(opened.status, 0) << opened.err;
    for (int wait = 0; wait < 100 && !fs::exists(started); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(testing::ReadWhole(started).find("opened.csv"), std::string::npos);
}

}  // namespace
}  // namespace tessaly
