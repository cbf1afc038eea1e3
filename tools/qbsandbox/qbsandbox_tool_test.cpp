// The qbsandbox command: answers a request, leaves the company alone
// unless told to save, and fails with a non-zero exit for bad requests.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exit_code = -1;
    std::string out;
};

ToolRun RunTool(const std::vector<std::string>& args, const fs::path& folder) {
    const fs::path outPath = folder / "stdout.txt";
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        std::string tool = QBSANDBOX_TOOL;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, platform::ReadFileBytes(outPath)};
}

class sandbox_Tool : public ::testing::Test {
protected:
    void SetUp() override {
        platform::WriteFileAtomically(company, platform::ReadFileBytes(fs::path(QUADREL_SOURCE_DIR) / "sandbox/testdata/us-13.xml"));
    }
    fs::path Request(const std::string& text) {
        const fs::path path = folder / "request.xml";
        platform::WriteFileAtomically(path, text);
        return path;
    }

    platform::TemporaryFolder folder;
    fs::path company = folder / "company.xml";
};

constexpr const char* kAdd =
    "<?xml version=\"1.0\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' ><QBXML>"
    "<QBXMLMsgsRq onError=\"stopOnError\"><CustomerAddRq requestID=\"1\"><CustomerAdd><Name>From Tool</Name>"
    "</CustomerAdd></CustomerAddRq></QBXMLMsgsRq></QBXML>";

TEST_F(sandbox_Tool, AnswersAndSavesOnlyWhenAsked) {
    const std::string before = platform::ReadFileBytes(company);
    ToolRun run = RunTool({"--company", company.string(), Request(kAdd).string()}, folder.Path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("CustomerAddRs requestID=\"1\" statusCode=\"0\""), std::string::npos) << run.out;
    EXPECT_EQ(platform::ReadFileBytes(company), before);

    run = RunTool({"--company", company.string(), "--save", Request(kAdd).string()}, folder.Path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(platform::ReadFileBytes(company).find("From Tool"), std::string::npos);
}

TEST_F(sandbox_Tool, MalformedRequestExitsNonZeroAndLeavesTheFile) {
    const std::string before = platform::ReadFileBytes(company);
    ToolRun run = RunTool({"--company", company.string(), "--save", Request("<QBXML><QBXMLMsgsRq>").string()}, folder.Path());
    EXPECT_NE(run.exit_code, 0);
    EXPECT_EQ(platform::ReadFileBytes(company), before);
    EXPECT_NE(RunTool({"--bogus"}, folder.Path()).exit_code, 0);
}

}  // namespace
