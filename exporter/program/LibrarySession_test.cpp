// The program against the sandbox host: it starts on the sample company
// and on a Canadian "CA3.0" host through the library's connection, and
// ends with its message when QuickBooks refuses the session.
#include "exporter/program/LibrarySession.h"

#include "exporter/program/ProgramTestSupport.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/SandboxProcessor.h"

namespace tessaly {
namespace {

// QuickBooks is not running: every session is refused.
class RefusingProcessor : public qbsandbox::SandboxProcessor {
public:
    std::string BeginSession(const std::string&, std::int32_t) override {
        platform::RaiseProcessorError(platform::processor_errors::kNoCompanyFileOpen, "QBXMLRP2.RequestProcessor");
    }
};

class LibrarySessionTest : public testing::ProgramTest {
protected:
    LibrarySessionTest() {
        env_.Set("QBSANDBOX_QBW_INI", (home_ / "qbw.ini").string());
        env_.Set("QBSANDBOX_COMPANY", std::nullopt);
        qbsandbox::RegisterSandboxProcessors();
    }
    ~LibrarySessionTest() override {
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
        qbsandbox::RegisterSandboxProcessors();
    }
    void MakeOnLibrary(std::vector<std::string> arguments) {
        commandLine_ = CommandLine(std::move(arguments));
        folders_ = ProgramFolders::Find(ProgramEdition{});
        CheckUserFolders(folders_, ui_);
        folders_.shipped = std::filesystem::path(QUADREL_SOURCE_DIR) / "samples";
        model_ = std::make_unique<MainWindowModel>(MainWindowModel::Services{
            commandLine_, ProgramEdition{}, folders_, ui_, library_, driver_, store_, opener_});
    }

    platform::ScopedEnvironment env_;
    LibrarySession library_;
};

TEST_F(LibrarySessionTest, StartsOnTheSampleCompany) {
    MakeOnLibrary({});
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().text;
    const SessionInfo info = model_->Session();
    EXPECT_EQ(info.qbxmlVersion, "13.0");
    EXPECT_DOUBLE_EQ(info.versionNumber, 13.0);
    EXPECT_EQ(info.country, "US");
    EXPECT_FALSE(IsNonUsEdition(info));
    const auto preferences = quadrel::QuadrelGlobals::Company()->Preferences();
    EXPECT_EQ(model_->options.MultiCurrencyOn, preferences->IsMultiCurrencyOn());
    EXPECT_EQ(model_->options.MultiLocationInventoryOn,
              preferences->IsMultiLocationInventoryAvailable() && preferences->IsMultiLocationInventoryEnabled());
    EXPECT_EQ(ui_.LastStatus(), "Idle");

    // A retrieval reconnects on the same object; the unload closes it.
    driver_.records = 1;
    EXPECT_EQ(model_->RetrieveData(), RetrievalOutcome::Completed);
    EXPECT_TRUE(model_->Connection().RetrievalConnected());
    model_->Unload();
    EXPECT_THROW(quadrel::QuadrelGlobals::Company(), quadrel::Error);
}

TEST_F(LibrarySessionTest, StartsOnACanadianHost) {
    const auto company = home_ / "ca-3.xml";
    std::filesystem::copy_file(std::filesystem::path(TESSALY_SANDBOX_TESTDATA) / "ca-3.xml", company);
    env_.Set("QBSANDBOX_COMPANY", company.string());
    MakeOnLibrary({"/TXN=Check"});
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    const SessionInfo info = model_->Session();
    EXPECT_EQ(info.qbxmlVersion, "CA3.0");
    EXPECT_EQ(GetCountry(info), "CA");
    EXPECT_TRUE(IsEarlyForeignEdition(info));
    EXPECT_TRUE(IsNonUsEdition(info));
    EXPECT_EQ(model_->choices.ExportType(), "Check");
}

TEST_F(LibrarySessionTest, RefusedSessionShowsTheMessageAndEnds) {
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(name, [] { return std::make_shared<RefusingProcessor>(); });
    }
    MakeOnLibrary({});
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Please start Quickbooks and open your company file before continuing.");
}

}  // namespace
}  // namespace tessaly
