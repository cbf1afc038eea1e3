// The processor registry: creation by name in any case, the COM failure for
// unknown names, the remote identifier setting and the error table.
#include "platform/requestprocessor/ProcessorRegistry.h"

#include <gtest/gtest.h>

#include "platform/error/Error.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"

namespace platform {
namespace {

class platform_requestprocessor_Registry : public ::testing::Test {
protected:
    void TearDown() override {
        UnregisterRequestProcessor("Test.Processor");
        SetRemoteProcessorIdentifier("");
    }
};

TEST_F(platform_requestprocessor_Registry, CreatesAFreshProcessorByNameInAnyCase) {
    int made = 0;
    RegisterRequestProcessor("Test.Processor", [&made] {
        ++made;
        return std::make_shared<testing::RecordingProcessor>();
    });
    EXPECT_TRUE(IsRequestProcessorRegistered("test.processor"));
    auto first = CreateRequestProcessor("TEST.PROCESSOR");
    auto second = CreateRequestProcessor("Test.Processor");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(made, 2);
}

TEST_F(platform_requestprocessor_Registry, UnknownNameFailsAsCannotCreateObjectNamingTheProgId) {
    try {
        CreateRequestProcessor("No.Such.Processor");
        FAIL() << "no error raised";
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), kCannotCreateObject);
        EXPECT_NE(error.Description().find("No.Such.Processor"), std::string::npos);
    }
}

TEST_F(platform_requestprocessor_Registry, AFactoryGivingNothingFailsLikeAnUnknownName) {
    RegisterRequestProcessor("Test.Processor", [] { return nullptr; });
    EXPECT_THROW(CreateRequestProcessor("Test.Processor"), quadrel::Error);
}

TEST_F(platform_requestprocessor_Registry, UnregisterRemovesTheName) {
    RegisterRequestProcessor("Test.Processor", [] { return std::make_shared<testing::RecordingProcessor>(); });
    EXPECT_TRUE(UnregisterRequestProcessor("TEST.processor"));
    EXPECT_FALSE(IsRequestProcessorRegistered("Test.Processor"));
    EXPECT_FALSE(UnregisterRequestProcessor("Test.Processor"));
}

TEST_F(platform_requestprocessor_Registry, RemoteIdentifierIsASettingWithADefault) {
    ScopedEnvironment environment;
    environment.Set("QUADREL_REMOTE_PROCESSOR_ID", std::nullopt);
    const std::string fallback = RemoteProcessorIdentifier();
    EXPECT_EQ(fallback.size(), 38u);
    EXPECT_EQ(fallback.front(), '{');
    EXPECT_EQ(fallback.back(), '}');

    environment.Set("QUADREL_REMOTE_PROCESSOR_ID", "{00000000-0000-0000-0000-000000000001}");
    EXPECT_EQ(RemoteProcessorIdentifier(), "{00000000-0000-0000-0000-000000000001}");

    SetRemoteProcessorIdentifier("{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(RemoteProcessorIdentifier(), "{11111111-2222-3333-4444-555555555555}");
    SetRemoteProcessorIdentifier("");
    EXPECT_EQ(RemoteProcessorIdentifier(), "{00000000-0000-0000-0000-000000000001}");
}

TEST(platform_requestprocessor_Errors, ParseErrorCarriesTheProcessorsText) {
    try {
        RaiseProcessorError(processor_errors::kParseError, "QBXMLRP2");
        FAIL();
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), 0x80040400u);
        EXPECT_EQ(error.Description(),
                  "QuickBooks found an error when parsing the provided XML text stream.");
    }
    EXPECT_TRUE(ProcessorErrorText(0x12345678).empty());
}

}  // namespace
}  // namespace platform
