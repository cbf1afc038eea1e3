// A process killed while it writes a company back leaves the previous file
// whole: the new text goes to a temporary file that is renamed over the
// old one only when complete.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/Company.h"
#include "sandbox/Generator.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

namespace fs = std::filesystem;

bool TemporaryFileStarted(const fs::path& target) {
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += ".tmp-";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        if (entry.path().filename().string().starts_with(prefix) && entry.file_size(error) > 0) return true;
    }
    return false;
}

class sandbox_Saving : public ::testing::Test {
protected:
    void SetUp() override {
        original = platform::ReadFileBytes(testing::TestData("us-13.xml"));
        platform::WriteFileAtomically(path, original);
    }
    void ExpectWholeCompany(const std::string& alternative = {}) {
        const std::string now = platform::ReadFileBytes(path);
        EXPECT_TRUE(now == original || (!alternative.empty() && now == alternative)) << "file is partial";
        EXPECT_NO_THROW(Company::Load(path));
    }

    platform::TemporaryFolder folder;
    fs::path path = folder / "company.xml";
    std::string original;
};

TEST_F(sandbox_Saving, KilledByTheKernelMidWriteLeavesTheOldFile) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto big = Company::FromText(GenerateCompany({.seed = 3, .customers = 50, .invoices = 400, .lines = 5, .items = 20}), path);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);  // the write past 64 KB ends the process (SIGXFSZ)
        big->Save();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    ExpectWholeCompany();
}

TEST_F(sandbox_Saving, SigkillDuringASaveLeavesAWholeFile) {
    const std::string replacement =
        Company::FromText(GenerateCompany({.seed = 4, .customers = 100, .invoices = 5000, .lines = 5, .items = 30}), path)->Serialize();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto big = Company::FromText(replacement, path);
        big->Save();
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!TemporaryFileStarted(path) && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) break;  // finished before we saw it
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ExpectWholeCompany(replacement);
}

}  // namespace
}  // namespace qbsandbox
