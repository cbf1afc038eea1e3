// The message set as a whole: response layout, malformed and unknown
// requests, qbXML versions and editions.
#include <gtest/gtest.h>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorErrors.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {

using testing::CompanyFixture;

// Turns the outcome of a raw message into one number to compare: the number of the quadrel::Error
// it raised, or 0 when SendRaw returned normally. A request that merely fails with its own status
// raises nothing and so also gives 0. Any other exception type passes through and fails the test.
static std::uint32_t FailureOf(CompanyFixture& fixture, const std::string& message) {
    try {
        fixture.SendRaw(message);
    } catch (const quadrel::Error& error) {
        return error.Number();
    }
    return 0;
}

namespace {

// Sends three requests in one set, so that the positions 0, 1 and 2 of the answers also show that
// the order of the requests is kept.
TEST(sandbox_Dispatcher, ResponseIsLaidOutAsCallersReadIt) {
    CompanyFixture tiny(testing::TestData("us-13.xml"));
    const std::string response = tiny.SendRaw(testing::Envelope(
        "<HostQueryRq requestID=\"1\"></HostQueryRq><CustomerQueryRq><FullName>Nobody Here</FullName></CustomerQueryRq>"
        "<CustomerQueryRq><NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>zz</Name></NameFilter></CustomerQueryRq>"));
    // The declaration is compared in the raw text, since it is no longer visible as text once the
    // answer is parsed.
    EXPECT_TRUE(response.starts_with("<?xml version=\"1.0\" ?>"));
    auto answer = testing::ParseAnswer(response);
    EXPECT_STREQ(answer->document.document_element().name(), "QBXML");
    EXPECT_STREQ(answer->Set().name(), "QBXMLMsgsRs");
    pugi::xml_node host = answer->Response(0);
    EXPECT_STREQ(host.name(), "HostQueryRs");
    // The order counts here, not just the presence: the loop compares the attributes with this
    // list position by position, and the count afterwards catches one that is absent.
    const char* expected[] = {"requestID", "statusCode", "statusSeverity", "statusMessage"};
    int i = 0;
    for (pugi::xml_attribute attribute : host.attributes()) EXPECT_STREQ(attribute.name(), expected[i++]);
    EXPECT_EQ(i, 4);
    EXPECT_STREQ(host.attribute("statusMessage").value(), "Status OK");
    // Without a requestID the status code comes first.
    EXPECT_STREQ(answer->Response(1).first_attribute().name(), "statusCode");
    // A customer asked for by a name that does not exist gives 500, while a filter that merely
    // matches nothing gives 1 with severity Info.
    EXPECT_EQ(answer->Status(1), 500);
    EXPECT_EQ(answer->Status(2), 1);
    EXPECT_STREQ(answer->Response(2).attribute("statusSeverity").value(), "Info");
}

// Nothing may change in three places: the company in memory, its dirty flag and the bytes of its
// file. The first two are looked at after all the cases have run, so a change made by any one of
// them shows.
TEST(sandbox_Dispatcher, MalformedRequestFailsAndChangesNothing) {
    CompanyFixture tiny(testing::TestData("us-13.xml"));
    const std::string before = platform::ReadFileBytes(tiny.path());
    const std::string snapshot = tiny.company().Serialize();
    // The cases run from text that is no XML, or is cut short, to well-formed XML with the wrong
    // content. The valid CustomerAddRq followed by NoSuchThingRq matters most: the customer must
    // not be added, which holds only if the whole set is checked before its first request runs.
    // The last case differs from a good message in its onError value alone.
    const std::string cases[] = {
        "<QBXML><QBXMLMsgsRq onError=\"stopOnError\"><CustomerAddRq><CustomerAdd><Name>X</Name></CustomerAdd>",
        "not xml at all",
        "",
        "<QBXML><Other/></QBXML>",
        testing::Envelope("<CustomerAddRq><CustomerAdd><Name>Valid</Name></CustomerAdd></CustomerAddRq><NoSuchThingRq/>"),
        testing::Envelope("<CustomerAddRq><Name>No body</Name></CustomerAddRq>"),
        testing::Envelope("<CustomerQueryRq/>", "rollbackOnError"),
    };
    for (const std::string& message : cases) {
        EXPECT_EQ(FailureOf(tiny, message), platform::processor_errors::kParseError) << message;
    }
    EXPECT_EQ(tiny.company().Serialize(), snapshot);
    EXPECT_FALSE(tiny.company().IsDirty());
    EXPECT_EQ(platform::ReadFileBytes(tiny.path()), before);
}

// Number and text are written out here instead of taken from the constants, so a change to a
// constant cannot go unnoticed.
TEST(sandbox_Dispatcher, ParseErrorCarriesTheProcessorsText) {
    CompanyFixture tiny(testing::TestData("us-13.xml"));
    try {
        tiny.SendRaw("<QBXML>");
        // Reached only when SendRaw returns without raising, which would otherwise let the test
        // pass with nothing checked.
        FAIL();
    } catch (const quadrel::Error& error) {
        EXPECT_EQ(error.Number(), 0x80040400u);
        EXPECT_EQ(error.Description(), "QuickBooks found an error when parsing the provided XML text stream.");
    }
}

// The country prefix is part of the version: the same Canadian company refuses 13.0 and answers
// CA3.0.
TEST(sandbox_Dispatcher, DeclaredVersionMustBeOneTheHostSupports) {
    CompanyFixture canadian(testing::TestData("ca-3.xml"));
    EXPECT_EQ(FailureOf(canadian, testing::Envelope("<HostQueryRq/>", "continueOnError", "13.0")),
              platform::processor_errors::kVersionNotSupported);
    auto answer = testing::ParseAnswer(canadian.SendRaw(testing::Envelope("<HostQueryRq/>", "continueOnError", "CA3.0")));
    EXPECT_STREQ(answer->Response().child("HostRet").child_value("Country"), "CA");
    // The qbxml processing instruction declares a version too.
    EXPECT_EQ(FailureOf(canadian, "<?xml version=\"1.0\"?><?qbxml version=\"8.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\"><HostQueryRq/></QBXMLMsgsRq></QBXML>"),
              platform::processor_errors::kVersionNotSupported);
}

// A known request that is too new fails by its own status, not as a parse error, so the customer
// query after it is still answered.
TEST(sandbox_Dispatcher, RequestsNewerThanTheHostGet3250) {
    CompanyFixture canadian(testing::TestData("ca-3.xml"));
    auto answer = canadian.Send("<CurrencyQueryRq/><CustomerQueryRq/>");
    EXPECT_EQ(answer->Status(0), 3250);
    EXPECT_EQ(answer->Status(1), 0);
    EXPECT_EQ(answer->Count(1), 4u);
}

TEST(sandbox_Dispatcher, AnEditionLacksTheRequestsItsDefinitionsLeaveOut) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    // The Australian 6.0 definitions have no preferences query: the message
    // set fails whole, as QuickBooks' parser fails it.
    CompanyFixture australian(testing::TestData("au-6.xml"));
    EXPECT_EQ(FailureOf(australian, testing::Envelope("<PreferencesQueryRq/>", "continueOnError", "AU6.0")),
              platform::processor_errors::kParseError);
    // The same company and version answer other requests, which shows that the failure above
    // belongs to the preferences query and not to AU6.0.
    auto answer = testing::ParseAnswer(
        australian.SendRaw(testing::Envelope("<CompanyQueryRq/><AccountQueryRq/>", "continueOnError", "AU6.0")));
    EXPECT_STREQ(answer->Response(0).child("CompanyRet").child_value("CompanyName"), "Wattle & Gum Pty Ltd");
    EXPECT_EQ(answer->Count(1), 2u);
}

// Runs one host query against each company file; the file name streamed into each check tells
// which row failed.
TEST(sandbox_Dispatcher, EveryEditionReportsItsHost) {
    struct Case {
        const char* file;
        const char* major;
        // An empty string here stands for a missing Country element too, because pugixml's
        // child_value gives an empty string for a child that is not there.
        const char* country;
        const char* last;
    };
    for (const Case& c : {Case{"us-13.xml", "24", "US", "13.0"}, Case{"ca-3.xml", "14", "CA", "CA3.0"},
                          Case{"au-6.xml", "17", "", "AU6.0"},  // nor does the Australian 6.0 host
                          Case{"v9.xml", "9", "", "1.0"}}) {  // a qbXML 1.0 host names no country
        CompanyFixture fixture(testing::TestData(c.file));
        const auto answer = fixture.Send("<HostQueryRq/>");
        pugi::xml_node host = answer->Response().child("HostRet");
        EXPECT_STREQ(host.child_value("MajorVersion"), c.major) << c.file;
        EXPECT_STREQ(host.child_value("Country"), c.country) << c.file;
        pugi::xml_node last;
        // Keeps the last element in document order, so the test fixes which version is listed last
        // as well as that it is listed.
        for (pugi::xml_node version : host.children("SupportedQBXMLVersion")) last = version;
        EXPECT_STREQ(last.child_value(), c.last) << c.file;
    }
}

// Sends four unlike requests in one set and checks a telling element of each answer; for the
// display request only the status is checked.
TEST(sandbox_Dispatcher, CompanyPreferencesActivityAndDisplayRequests) {
    CompanyFixture sample(testing::SampleCompany());
    auto answer = sample.Send("<CompanyQueryRq requestID=\"1\"></CompanyQueryRq><PreferencesQueryRq requestID=\"2\"></PreferencesQueryRq>"
                              "<CompanyActivityQueryRq></CompanyActivityQueryRq>"
                              "<ListDisplayAddRq><ListDisplayAddType>Customer</ListDisplayAddType></ListDisplayAddRq>");
    EXPECT_STREQ(answer->Response(0).child("CompanyRet").child_value("CompanyName"), "Hollin & Rowe Ltd.");
    EXPECT_TRUE(answer->Response(1).child("PreferencesRet").child("AccountingPreferences"));
    EXPECT_TRUE(answer->Response(2).child("CompanyActivityRet").child("LastRestoreTime"));
    EXPECT_EQ(answer->Status(3), 0);
}

}  // namespace
}  // namespace qbsandbox

namespace qbsandbox {
namespace {

// The 5000 levels open and close in balance, so the text is well-formed XML. The expected outcome
// is the ordinary parse error for the whole set, with the process still running.
TEST(sandbox_DispatcherLimits, DeeplyNestedRequestIsRefusedNotFollowed) {
    testing::CompanyFixture tiny(testing::TestData("us-13.xml"));
    std::string nested;
    for (int i = 0; i < 5000; ++i) nested += "<A>";
    for (int i = 0; i < 5000; ++i) nested += "</A>";
    EXPECT_EQ(FailureOf(tiny, testing::Envelope("<CustomerAddRq><CustomerAdd><Name>Deep</Name>" + nested +
                                                "</CustomerAdd></CustomerAddRq>")),
              platform::processor_errors::kParseError);
}

}  // namespace
}  // namespace qbsandbox
