// The recording processor keeps every call in order, answers from its
// script and raises the failures it was given.
#include "platform/requestprocessor/testing/RecordingProcessor.h"

#include <gtest/gtest.h>

namespace platform::testing {
namespace {

// These tests pin down what other tests rely on when they use the recorder: the exact call
// sequence, the order of answer sources, the life of a scripted failure and the arguments logged
// through the base interface. Each builds its own processor, so no script or log carries over.
TEST(platform_requestprocessor_Recording, RecordsCallsInOrderIncludingAuthPreferences) {
    RecordingProcessor processor;
    processor.OpenConnection2("", "App", kConnectionLocalQBD);
    processor.AuthPreferences().PutAuthFlags(kSupportQBPro | kSupportQBSimpleStart);
    processor.AuthPreferences().PutIsReadOnly(true);
    const std::string ticket = processor.BeginSession("/tmp/a.xml", kOpenModeDontCare);
    EXPECT_TRUE(processor.AuthPreferences().GetIsReadOnly());
    processor.EndSession(ticket);
    processor.CloseConnection();

    const std::vector<std::string> expected = {
        "OpenConnection2", "AuthPreferences", "AuthPreferences.PutAuthFlags", "AuthPreferences",
        "AuthPreferences.PutIsReadOnly", "BeginSession", "AuthPreferences",
        "AuthPreferences.GetIsReadOnly", "EndSession", "CloseConnection"};
    EXPECT_EQ(processor.Operations(), expected);
    // Index 1 is the fetch of the preferences object and index 2 the setter; the two flags combine
    // to 3.
    EXPECT_EQ(processor.Calls()[2].args, std::vector<std::string>{"3"});
    EXPECT_EQ(processor.Calls()[5].args, (std::vector<std::string>{"/tmp/a.xml", "2"}));
    // Asked after the comparison above because this call is logged as well. The name is the path
    // BeginSession was given.
    EXPECT_EQ(processor.GetCurrentCompanyFileName(ticket), "/tmp/a.xml");
}

TEST(platform_requestprocessor_Recording, AnswersFromTheQueueThenTheResponder) {
    RecordingProcessor processor;
    processor.QueueResponse("first");
    processor.SetResponder([](const std::string& request) { return "echo:" + request; });
    EXPECT_EQ(processor.ProcessRequest("t", "a"), "first");
    // The single queued response is used up, so the responder answers from here on, for
    // subscriptions too.
    EXPECT_EQ(processor.ProcessRequest("t", "b"), "echo:b");
    EXPECT_EQ(processor.ProcessSubscription("c"), "echo:c");
    EXPECT_EQ(processor.Requests(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(platform_requestprocessor_Recording, ScriptedFailureIsRaisedOnceOrAlways) {
    RecordingProcessor processor;
    processor.FailOn("BeginSession", quadrel::Error(0x80040403, "QBXMLRP2", "no file"));
    EXPECT_THROW(processor.BeginSession("x", 0), quadrel::Error);
    // The one-off failure was erased as it was raised, so the same call now succeeds.
    EXPECT_NO_THROW(processor.BeginSession("x", 0));
    processor.FailOn("MajorVersion", quadrel::Error(1, "s", "d"), true);
    EXPECT_THROW(processor.MajorVersion(), quadrel::Error);
    EXPECT_THROW(processor.MajorVersion(), quadrel::Error);
    // The failing call is still recorded.
    EXPECT_EQ(processor.Operations().size(), 4u);
}

TEST(platform_requestprocessor_Recording, RemoteFormRecordsTheIdentifier) {
    RecordingProcessor processor;
    RequestProcessor& base = processor;
    // Called through the base reference to show that the three-argument form reaches the recording
    // override.
    base.OpenConnection("id", "App", "{X}");
    EXPECT_EQ(processor.Calls().back().args, (std::vector<std::string>{"id", "App", "{X}"}));
}

}  // namespace
}  // namespace platform::testing
