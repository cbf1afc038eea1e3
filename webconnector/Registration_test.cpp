// Which processor answers the request-processor names: the sandbox host
// unless the user chose the Web Connector; the remote name always the Web
// Connector processor; a wrong choice raised where the processor is made.
#include "webconnector/Registration.h"

#include <gtest/gtest.h>

#include "platform/error/Error.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "sandbox/SandboxProcessor.h"
#include "webconnector/WebConnectorProcessor.h"

namespace webconnector {
namespace {

// Registers the processors under a controlled environment, creates them by name and looks at their
// concrete type. The parameterized test sets the variable, registers the sandbox and then the Web
// Connector, and checks who answers each name. Registrations outlive a test, so the fixture puts
// the sandbox's back at its end.
struct ChoiceCase {
    const char* variable;  // QUADREL_REQUEST_PROCESSOR, or nullptr
    bool webConnector;     // QBXMLRP2.RequestProcessor answered by the Web Connector processor
};

class RegistrationTest : public ::testing::TestWithParam<ChoiceCase> {
protected:
    // Points both configuration roots into the temporary folder, so that settings of the user who
    // runs the tests do not decide the outcome.
    RegistrationTest() {
        environment_.Set("HOME", folder_.Path().string());
        environment_.Set("XDG_CONFIG_HOME", (folder_ / "config").string());
    }
    ~RegistrationTest() override { qbsandbox::RegisterSandboxProcessors(); }
    // Declared before environment_, so it is destroyed after it.
    platform::TemporaryFolder folder_;
    platform::ScopedEnvironment environment_;
};

TEST_P(RegistrationTest, TheChoiceDecidesWhoAnswersTheQuickBooksNames) {
    const ChoiceCase& c = GetParam();
    environment_.Set("QUADREL_REQUEST_PROCESSOR",
                     c.variable == nullptr ? std::nullopt : std::optional<std::string>(c.variable));
    // Order matters: the second call replaces names the first has set, or leaves them.
    qbsandbox::RegisterSandboxProcessors();
    RegisterWebConnectorProcessors();
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId,
                                  platform::kLegacyRequestProcessorProgId}) {
        const auto processor = platform::CreateRequestProcessor(name);
        EXPECT_EQ(dynamic_cast<WebConnectorProcessor*>(processor.get()) != nullptr, c.webConnector) << name;
    }
    const auto remote = platform::CreateRequestProcessor(platform::kRemoteRequestProcessorProgId);
    EXPECT_NE(dynamic_cast<WebConnectorProcessor*>(remote.get()), nullptr);
}

// The last two differ only in letter case, so the choice must be matched without regard to it.
INSTANTIATE_TEST_SUITE_P(Choices, RegistrationTest,
                         ::testing::Values(ChoiceCase{nullptr, false}, ChoiceCase{"sandbox", false},
                                           ChoiceCase{"WebConnector", true}, ChoiceCase{"webconnector", true}));

// A plain TEST_F on a parameterized fixture has no parameter, so GetParam() must not be called
// here.
TEST_F(RegistrationTest, AWrongChoiceIsRaisedNamingItWhereTheProcessorIsMade) {
    environment_.Set("QUADREL_REQUEST_PROCESSOR", "quickbooks");
    // Outside the try: an error thrown already at registration would fail the test.
    RegisterWebConnectorProcessors();
    try {
        platform::CreateRequestProcessor(platform::kRequestProcessor2ProgId);
        ADD_FAILURE() << "a processor was made";
    } catch (const quadrel::Error& error) {
        EXPECT_NE(error.Description().find("QUADREL_REQUEST_PROCESSOR"), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find("quickbooks"), std::string::npos) << error.Description();
    }
}

}  // namespace
}  // namespace webconnector
