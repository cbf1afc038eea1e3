// The global object: conversions, the connected check and fresh
// collections at every connect.
#include "library/session/QuadrelGlobals.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/lists/ShipMethods.h"
#include "library/session/QBConnection.h"
#include "library/session/testing/SessionTestSupport.h"

namespace quadrel {
namespace {

using testing::ScriptedHost;

// Checks the conversions, the refusal without a session and the replacement of the company root
// from one connect to the next. Tests that connect build a ScriptedHost first, and Connect then
// points the thread's connection object at it by ProgId. ExpectNotConnected matches number, source
// and text, so some other Error does not pass for the refusal.
class GlobalsTest : public testing::SessionTest {
protected:
    void Connect() {
        // The ProgId goes in first because the connect on the next line runs on this same stored
        // object.
        QuadrelGlobals::QBConnection()->SetRequestProcessorProgId(ScriptedHost::kProgId);
        QuadrelGlobals::QBConnect("id", "app", 0);
    }
    static void ExpectNotConnected(const std::function<void()>& getter) {
        try {
            getter();
            // FAIL returns from the function instead of throwing, so a getter that does not refuse
            // never reaches the catch.
            FAIL() << "the getter must refuse without a session";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403E8u);
            EXPECT_EQ(e.Source(), "Quadrel");
            EXPECT_EQ(e.Description(), "QBConnect has not been called, or it failed");
        }
    }
};

TEST_F(GlobalsTest, ConversionsWorkWithoutASession) {
    EXPECT_EQ(QuadrelGlobals::EStr(2, yweAccountType), "Accounts Receivable");
    EXPECT_EQ(QuadrelGlobals::eVal("accounts receivable", yweAccountType), 2);
    EXPECT_EQ(QuadrelGlobals::eVal("AccountsReceivable", yweAccountType), 2);
    // Both spaces are removed before matching, so this gives the same key as the two forms above.
    // A part of a key is no match, hence 0 for "Receivable" below.
    EXPECT_EQ(QuadrelGlobals::eVal("Accounts  Receivable", yweAccountType), 2);
    EXPECT_EQ(QuadrelGlobals::eVal("Receivable", yweAccountType), 0);
    EXPECT_EQ(QuadrelGlobals::EStr(999, yweAccountType), "");
    EXPECT_EQ(QuadrelGlobals::EStr(70000, yweAccountType), "");
    EXPECT_EQ(QuadrelGlobals::EStr(2, static_cast<ywEnumerationType>(99)), "");
    EXPECT_EQ(QuadrelGlobals::EXMLStr(42, yweObjectType), "BillPaymentCheck");
    EXPECT_EQ(QuadrelGlobals::EXMLStr(41, yweObjectType), "");
    EXPECT_TRUE(QuadrelGlobals::qbNullDate().IsNone());
    EXPECT_EQ(QuadrelGlobals::QBEnumerations()->Count(), 56);
}

TEST_F(GlobalsTest, CompanyGettersRefuseWithoutASession) {
    ExpectNotConnected([] { QuadrelGlobals::Company(); });
    ExpectNotConnected([] { QuadrelGlobals::ShipMethods(); });
    ExpectNotConnected([] { QuadrelGlobals::CompanyCollection("ShipMethods"); });
    EXPECT_EQ(QuadrelGlobals::QBConnection(), QuadrelGlobals::QBConnection());
}

TEST_F(GlobalsTest, EveryConnectHandsOutNewEmptyCollections) {
    ScriptedHost scripted;
    Connect();
    const auto root = QuadrelGlobals::Company();
    ASSERT_NE(root, nullptr);
    const auto methods = QuadrelGlobals::ShipMethods();
    // The global getter forwards to the root's own getter, so both must give the very same object.
    EXPECT_EQ(methods, root->ShipMethods());
    EXPECT_TRUE(methods->IsMasterCollection());
    EXPECT_EQ(root->Lists()->Item("ShipMethod"), root->ListCollectionNamed("ShipMethods"));

    Connect();
    // The first root and collection are still held by this test, so their addresses cannot be
    // reused and a different pointer really means a new object.
    EXPECT_NE(QuadrelGlobals::Company(), root);
    EXPECT_NE(QuadrelGlobals::ShipMethods(), methods);
    EXPECT_EQ(QuadrelGlobals::ShipMethods()->Count(), 0);

    const auto current = QuadrelGlobals::Company();
    QuadrelGlobals::QBConnection()->CloseConnection();
    ExpectNotConnected([] { QuadrelGlobals::Company(); });
    // The close leaves the root on the connection object, so the refusal above comes from the
    // empty ticket and not from a missing root. That is also why current is fetched before the
    // close.
    EXPECT_EQ(QuadrelGlobals::QBConnection()->Company(), current);
}

TEST_F(GlobalsTest, AFailedConnectLeavesTheThreadNotConnected) {
    testing::FakeHost host;
    host.major_version = "9";
    ScriptedHost scripted(host);
    // The throw alone is not enough: the next check shows that the failed connect left no ticket
    // behind.
    EXPECT_THROW(Connect(), Error);
    ExpectNotConnected([] { QuadrelGlobals::Company(); });
}

}  // namespace
}  // namespace quadrel
