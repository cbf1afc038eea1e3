// The company preferences: defaults, the element table, failures and the
// unit-of-measure probe.
#include "library/session/Preferences.h"
#include "library/session/SessionAccess.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/lists/UnitOfMeasureSets.h"
#include "library/session/Company.h"
#include "library/session/testing/SessionTestSupport.h"

namespace quadrel {
namespace {

// Exercises Preferences by parsing small XML records and comparing what the getters return,
// including defaults, refused values and the minimum version of some getters. The fixture gives
// each test its own document and Preferences object, and its Parse helper wraps the given sections
// in a root element before handing them over. Session() is state outside the fixture's own
// members: tests raise its version to open a getter or read the personal-data flag from it. The
// last test needs no record; it runs a scripted host and counts the requests sent to tell a kept
// answer from a new query.
class PreferencesTest : public testing::SessionTest {
protected:
    // Parses a PreferencesRet record holding `sections`.
    void Parse(std::string_view sections) {
        // A failed ASSERT returns from this helper alone, not from the calling test, so badly
        // formed XML shows up here first and then in the checks that follow.
        ASSERT_TRUE(document.LoadXml("<PreferencesRet>" + std::string(sections) + "</PreferencesRet>"));
        // ParsePreferences is private, so the call goes through SessionAccess, which is a friend
        // of Preferences.
        SessionAccess::ParsePreferences(p, document.RootElement());
    }
    platform::XmlDocument document;
    Preferences p;
};

TEST_F(PreferencesTest, NeverFilledEverythingIsEmptyAndTheVersion2GettersRefuse) {
    EXPECT_FALSE(p.IsUsingAccountNumbers());
    EXPECT_EQ(p.MinimumFinanceCharge(), Amount{});
    EXPECT_EQ(p.DefaultShipMethod(), "");
    EXPECT_TRUE(p.ClosingDate().IsNone());
    EXPECT_EQ(p.FirstDayOfWeek(), 0);
    EXPECT_FALSE(p.IsMultiLocationInventoryAvailable());
    EXPECT_EQ(p.ObjectState(), ywObjectStateNew);
    try {
        p.IsSensitiveDataAccessAllowed();
        // Reached only if the getter did not throw; without it, a missing version check would pass
        // unnoticed.
        FAIL() << "qbXML 2.0 is needed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
    }
    // Exactly 2 is enough, as the limit is inclusive. Nothing has been parsed, so the false that
    // follows is the field's default.
    Session().SessionVersion = Amount::FromWhole(2);
    EXPECT_FALSE(p.IsAutomaticLoginAllowed());
}

// IsUsingAccountNumbers is put under ReportsPreferences on purpose, to show that the lookup goes
// by element name. The unknown TaxPreferences section is there to show the opposite: a name the
// table knows is not read from a section the parser does not accept.
TEST_F(PreferencesTest, ElementsAreReadByNameWhateverSectionHoldsThem) {
    Parse("<ReportsPreferences><IsUsingAccountNumbers>true</IsUsingAccountNumbers>"
          "<AgingReportBasis>AgeFromTransactionDate</AgingReportBasis></ReportsPreferences>"
          "<FinanceChargePreferences><AnnualInterestRate>18.0</AnnualInterestRate>"
          "<MinFinanceCharge>25.00</MinFinanceCharge><GracePeriod>10</GracePeriod>"
          "<FinanceChargeAccountRef><ListID>80000001</ListID><FullName>Finance Charges</FullName>"
          "</FinanceChargeAccountRef><CalculateChargesFrom>InvoiceOrBilledDate</CalculateChargesFrom>"
          "</FinanceChargePreferences>"
          "<TimeTrackingPreferences><FirstDayOfWeek>Sunday</FirstDayOfWeek></TimeTrackingPreferences>"
          "<MultiCurrencyPreferences><IsUsingMulticurrency>true</IsUsingMulticurrency>"
          "<HomeCurrencyRef><ListID>1</ListID><FullName>US Dollar</FullName></HomeCurrencyRef>"
          "</MultiCurrencyPreferences>"
          "<SalesAndCustomersPreferences><DefaultShipMethodRef><ListID>9</ListID></DefaultShipMethodRef>"
          "<IsUsingUnitsOfMeasure>true</IsUsingUnitsOfMeasure></SalesAndCustomersPreferences>"
          "<AccountingPreferences><ClosingDate>2010-12-31</ClosingDate></AccountingPreferences>"
          "<TaxPreferences><IsUsingEstimates>true</IsUsingEstimates></TaxPreferences>");
    EXPECT_TRUE(p.IsUsingAccountNumbers());
    EXPECT_EQ(p.AgingReportBasis(), 2);
    EXPECT_EQ(p.AnnualInterestRate(), Amount::FromWhole(18));
    EXPECT_EQ(p.MinimumFinanceCharge(), Amount::FromWhole(25));
    EXPECT_EQ(p.GracePeriod(), 10);
    EXPECT_EQ(p.FinanceChargeAccount(), "Finance Charges");
    EXPECT_EQ(p.CalculateChargesFrom(), 2);
    // Weekdays count from Monday as 1, so Sunday is 7 and not 0 or 1.
    EXPECT_EQ(p.FirstDayOfWeek(), 7);
    EXPECT_TRUE(p.TimeTrackingEnabled());
    EXPECT_TRUE(p.IsMultiCurrencyOn());
    EXPECT_EQ(p.HomeCurrency(), "US Dollar");
    EXPECT_EQ(p.DefaultShipMethod(), "");  // only a ListID was sent
    // The reference keeps the ListID although its name is empty, so code that needs the identity
    // can still use it.
    EXPECT_EQ(p.DefaultShipMethodRef()->ListID(), "9");
    EXPECT_EQ(p.ClosingDate(), OleDate::FromParts(2010, 12, 31));
    EXPECT_FALSE(p.IsUsingEstimates());  // the tax section is not read
    EXPECT_FALSE(p.IsMultiLocationInventoryEnabled());
}

// Covers the spelling IsMultiCurrencyOn; the longer test above covers IsUsingMulticurrency. Both
// rows of the table write the same field.
TEST_F(PreferencesTest, BothMulticurrencyElementsSwitchItOn) {
    Parse("<MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn></MultiCurrencyPreferences>");
    EXPECT_TRUE(p.IsMultiCurrencyOn());
}

TEST_F(PreferencesTest, PersonalDataAccessReachesTheSession) {
    // The record is parsed before the session version is raised, which shows that storing the
    // value needs no version while the getter does.
    Parse("<CurrentAppAccessRights><IsPersonalDataAccessAllowed>true</IsPersonalDataAccessAllowed>"
          "</CurrentAppAccessRights>");
    EXPECT_TRUE(Session().PersonalDataAllowed);
    Session().SessionVersion = Amount::FromWhole(2);
    EXPECT_TRUE(p.IsSensitiveDataAccessAllowed());
}

TEST_F(PreferencesTest, AnUnknownEnumerationTextEndsTheParse) {
    try {
        Parse("<ReportsPreferences><AgingReportBasis>AgeFromNowhere</AgingReportBasis>"
              "<SummaryReportBasis>Cash</SummaryReportBasis></ReportsPreferences>");
        FAIL() << "an unknown text must be refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403F0u);
    }
    // SummaryReportBasis comes after the refused element, so it was never reached and keeps its
    // default of 0, although its own text is valid.
    EXPECT_EQ(p.SummaryReportBasis(), 0);
}

TEST_F(PreferencesTest, AHomeCurrencyWithoutItsFullNameFails) {
    EXPECT_THROW(Parse("<MultiCurrencyPreferences><HomeCurrencyRef><ListID>1</ListID></HomeCurrencyRef>"
                       "</MultiCurrencyPreferences>"),
                 Error);
}

// Units of measure are on while the company holds a set, active or not:
// asked once through the company's unit-of-measure sets, and asked again
// only after a caller reloaded that list.
TEST_F(PreferencesTest, UnitsOfMeasureAreAskedOnceAndAgainAfterTheCallerReloadsTheSets) {
    testing::FakeHost host;
    testing::ScriptedHost scripted(host);
    // The processor belongs to the scripted host on the stack. The empty deleter lets the session
    // hold a shared pointer to it without ever deleting it.
    Session().RequestProcessor = std::shared_ptr<platform::RequestProcessor>(&scripted.processor(),
                                                                             [](platform::RequestProcessor*) {});
    const auto root = std::make_shared<Company>();
    Session().CompanyRoot = root;
    EXPECT_FALSE(p.IsUOMEnabled());
    scripted.host().unit_sets = 1;
    EXPECT_FALSE(p.IsUOMEnabled());  // the answer stands
    ASSERT_EQ(scripted.RequestNames(), (std::vector<std::string>{"UnitOfMeasureSetQueryRq"}));
    // The query asks for All, not for active sets alone, because an inactive set counts too.
    EXPECT_NE(scripted.processor().Requests()[0].find("<UnitOfMeasureSetQueryRq requestID = \"1\"><ActiveStatus>"
                                                      "All</ActiveStatus></UnitOfMeasureSetQueryRq>"),
              std::string::npos);

    EXPECT_EQ(root->UnitOfMeasureSets()->GetAll(0, {}), 1);  // the caller's own reload
    EXPECT_TRUE(p.IsUOMEnabled());
    ASSERT_EQ(root->UnitOfMeasureSets()->Count(), 1);
    // The only set is inactive, and the answer above was still true.
    EXPECT_FALSE(root->UnitOfMeasureSets()->Member(1)->IsActive());
    scripted.host().unit_sets = 0;
    // The host now reports no sets, yet the answer stays true: with no reload since, the kept one
    // is used and no request is added.
    EXPECT_TRUE(p.IsUOMEnabled());
    EXPECT_EQ(scripted.RequestNames().size(), 3u);

    // A company root without the sets has none to count, and asks nothing.
    Session().CompanyRoot = std::make_shared<Company>(std::span<const CompanyCollectionRow>{});
    EXPECT_FALSE(p.IsUOMEnabled());
    EXPECT_EQ(scripted.RequestNames().size(), 3u);
}

}  // namespace
}  // namespace quadrel
