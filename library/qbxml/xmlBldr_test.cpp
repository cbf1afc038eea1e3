// The request builder: envelope, escaping, version gate, aggregates,
// wrappers, filters and owner tags.
#include "library/qbxml/xmlBldr.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "library/framework/Catalogue.h"
#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/OleDate.h"
#include "library/framework/SessionState.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "platform/text/Cp1252.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/testing/EscapeCases.h"

namespace quadrel {
namespace {

using testing::SessionTest;

// Checks the text a request builder produces, either by comparing its buffer with an expected
// string or by sending it to a recording processor and reading what arrived. The fixture gives
// each test a fresh builder and sets the session state it reads: the version text ends up in the
// DOCTYPE, while the version number decides which elements are written. That state has to be in
// place before the builder call that depends on it. The XmlEscape tests use no fixture; they call
// the static escaping functions directly, and some parse the result to see that the original value
// comes back.
class BuilderTest : public SessionTest {
protected:
    // The number is passed beside the text and not derived from it, because a text such as "CA8.0"
    // carries a prefix. An empty text with 0 stands for the state before any session.
    void AtVersion(std::string text, double number) {
        Session().VersionText = std::move(text);
        Session().SessionVersion = Amount::FromDouble(number);
    }
    xmlBldr b;
};

struct EnvelopeCase {
    const char* version;
    const char* top;
};

TEST_F(BuilderTest, CreateTopWritesTheEnvelopeOfTheSessionVersion) {
    // An empty version text falls back to the 1.0 envelope. The encoding is declared for 4.0 and
    // CA3.0 but not for 1.0, and a prefix such as CA goes into the DOCTYPE unchanged.
    const EnvelopeCase cases[] = {
        {"", "<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' >"},
        {"1.0", "<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' >"},
        {"4.0",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 4.0//EN' >"},
        {"CA3.0",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD "
         "CA3.0//EN' >"},
    };
    for (const auto& c : cases) {
        Session().VersionText = c.version;
        // Text already in the buffer must vanish: the exact comparison below holds only if
        // CreateTop replaces the content and does not append to it.
        b.InsertRawXML("left over");
        b.CreateTop();
        EXPECT_EQ(b.GetXML(), c.top) << c.version;
    }
}

TEST_F(BuilderTest, PreferencesQueryAtVersion4IsSentByteForByte) {
    AtVersion("4.0", 4.0);
    auto processor = std::make_shared<platform::testing::RecordingProcessor>();
    Session().RequestProcessor = processor;
    Session().SessionTicket = "ticket";
    // One call does the whole round: envelope, message set, a request with requestID 1, the
    // closing tags and the send.
    b.QueryFullTableExecute("PreferencesQueryRq");
    // An ASSERT and not an EXPECT, because indexing an empty list in the next check would be
    // undefined behaviour.
    ASSERT_EQ(processor->Requests().size(), 1u);
    EXPECT_EQ(processor->Requests()[0],
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD "
              "4.0//EN' ><QBXML><QBXMLMsgsRq onError = \"continueOnError\"><PreferencesQueryRq requestID = "
              "\"1\"></PreferencesQueryRq></QBXMLMsgsRq></QBXML>");
    EXPECT_EQ(processor->Calls()[0].args[0], "ticket");
    EXPECT_TRUE(b.GetXML().empty());  // a send clears the request
}

// A builder with a route of its own declares, gates and sends by it; the
// session is neither read for it nor changed.
TEST_F(BuilderTest, ARouteOfItsOwnDeclaresGatesAndSendsItsRequests) {
    // The session's version, ticket and processor all differ from the route's, so a value taken
    // from the wrong side shows up in the checks below.
    AtVersion("CA8.0", 8.0);
    auto session_processor = std::make_shared<platform::testing::RecordingProcessor>();
    auto own = std::make_shared<platform::testing::RecordingProcessor>();
    Session().RequestProcessor = session_processor;
    Session().SessionTicket = "session-ticket";
    // The route's text (2.0) and number (2.1) differ, which separates their uses: the DOCTYPE must
    // name CA2.0 while the gate compares against 2.1.
    b.SetRoute({own, "own-ticket", "CA2.0", Amount::FromDouble(2.1)});
    EXPECT_EQ(b.GateVersion(), Amount::FromDouble(2.1));
    b.NewClear();
    b.CreateElement("FromTwo", "x", Amount::FromWhole(2));
    // 3 is above the route's 2.1, so the element is dropped, although the session's 8.0 would have
    // let it through.
    b.CreateElement("FromThree", "x", Amount::FromWhole(3));
    b.AddDataExtTag(true, 36);
    b.NewSendRequest();
    ASSERT_EQ(own->Requests().size(), 1u);
    EXPECT_TRUE(session_processor->Requests().empty());
    EXPECT_EQ(own->Calls()[0].args[0], "own-ticket");
    const std::string& sent = own->Requests()[0];
    EXPECT_NE(sent.find("QBD CA2.0//EN"), std::string::npos);
    // The two elements being adjacent also shows that the dropped one left nothing between them.
    EXPECT_NE(sent.find("<FromTwo>x</FromTwo><OwnerID>0</OwnerID>"), std::string::npos);
    EXPECT_EQ(sent.find("FromThree"), std::string::npos);
    EXPECT_EQ(Session().VersionText, "CA8.0");

    // Without a route the builder falls back to the session's version, ticket and processor.
    // NewClear has to follow, since the envelope is written at that moment and the DOCTYPE would
    // otherwise not name CA8.0.
    b.ClearRoute();
    EXPECT_EQ(b.GateVersion(), Amount::FromWhole(8));
    b.NewClear();
    b.NewSendRequest();
    EXPECT_EQ(session_processor->Requests().size(), 1u);
    EXPECT_NE(session_processor->Requests()[0].find("QBD CA8.0//EN"), std::string::npos);
}

TEST_F(BuilderTest, NewClearStartsAMessageSetAndSubscriptionsTheirOwn) {
    AtVersion("", 0);
    b.NewClear();
    EXPECT_TRUE(b.GetXML().ends_with("<QBXML><QBXMLMsgsRq onError = \"continueOnError\">"));
    b.NewClearSubscriptions();
    EXPECT_TRUE(b.GetXML().ends_with("<QBXML><QBXMLSubscriptionMsgsRq>"));
    b.Clear();
    // The report top is the XML declaration alone, with neither a DOCTYPE nor a QBXML root. The
    // comparison covers the whole buffer, hence the Clear before it.
    b.CreateRptTop();
    EXPECT_EQ(b.GetXML(), "<?xml version=\"1.0\" ?>");
}

// A set of many requests takes room for the rest once its first requests
// are written; what was written stays as it was.
TEST_F(BuilderTest, ASetOfManyRequestsTakesRoomForTheRestFromItsFirstRequests) {
    AtVersion("", 0);
    b.NewClear();
    // The offset just after the envelope, so that the average size below counts requests only and
    // not the header.
    const std::size_t start = b.Text().size();
    for (int i = 0; i < xmlBldr::kSizingRequests; ++i) b.InsertRawXML("<InvoiceAddRq requestID=\"1\"></InvoiceAddRq>");
    const std::string written = b.Text();
    // The inserted requests are identical, so the division is exact: 43 characters each.
    const std::size_t each = (written.size() - start) / xmlBldr::kSizingRequests;

    b.ReserveForTheRest(start, xmlBldr::kSizingRequests, 10000);
    EXPECT_EQ(b.Text(), written);
    // Reserving changes the capacity and never the text. The room must hold what is written plus
    // 43 characters for each of the 10000 requests still to come, less those already written.
    EXPECT_GE(b.Text().capacity(), written.size() + each * (10000 - xmlBldr::kSizingRequests));
    const std::size_t room = b.Text().capacity();
    b.ReserveForTheRest(start, xmlBldr::kSizingRequests, xmlBldr::kSizingRequests);  // nothing left to write
    // With no requests written there is no average to compute, so the call must return without
    // dividing by zero or changing the buffer.
    b.ReserveForTheRest(start, 0, 10000);
    EXPECT_EQ(b.Text().capacity(), room);
    EXPECT_EQ(b.Text(), written);
}

struct EscapeCase {
    const char* value;
    const char* escaped;
};

TEST(XmlEscape, ReplacesTheSixCharactersAndWritesEveryOtherCharacterAsItsCodePoint) {
    // Input counts as plain text even if it looks escaped, so "&amp;" gains a second level. Some
    // literals are split, as in "\xAC" "5", because a C++ hex escape takes every hex digit that
    // follows; joined, the 5 would become part of the escape.
    const EscapeCase cases[] = {
        {"", ""},
        {"plain text 123", "plain text 123"},
        {"A&B", "A&amp;B"},
        {"&amp;", "&amp;amp;"},
        {"a>b<c", "a&gt;b&lt;c"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"O'Neil", "O&apos;Neil"},
        {"ann@example.com", "ann&#64;example.com"},
        {"one\r\ntwo\tthree", "one&#13;\ntwo\tthree"},  // CR kept through a reader's line-end handling
        {"Caf\xC3\xA9", "Caf&#233;"},                 // é
        {"\xE2\x82\xAC" "5", "&#8364;5"},            // €, not its code page byte 128
        {"\xE2\x80\x9Cq\xE2\x80\x9D", "&#8220;q&#8221;"},  // curly quotes
        {"\xE2\x80\x94\xE2\x84\xA2", "&#8212;&#8482;"},    // em dash, trade mark
        {"it\xE2\x80\x99s", "it&#8217;s"},           // right single quotation mark
        {"a\xC2\xA0" "b", "a&#160;b"},                // no-break space
        {"\xC2\xAD", "&#173;"},                        // soft hyphen
        // The C1 controls in hexadecimal, apart from the decimal 128-159
        // that record files of older writers meant as code page characters.
        {"\xC2\x80\xC2\x81\xC2\x9F", "&#x80;&#x81;&#x9f;"},
        {"\xCE\xA9 \xE4\xB8\xAD", "&#937; &#20013;"},  // outside the code page: its code point too
        {"\xF0\x9F\x98\x80", "&#128512;"},              // beyond the basic plane
        {"bad \xFF byte", "bad \xFF byte"},            // not UTF-8: copied as it stands
    };
    for (const auto& c : cases) EXPECT_EQ(xmlBldr::XmlEscape(c.value), c.escaped) << c.value;
}

TEST(XmlEscape, EveryEscapedValueReadsBackAsWritten) {
    // Each character of the code page's block 128-159, and characters
    // beyond the code page, mean to an XML reader what the caller wrote.
    std::string value = "Euro \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 \xE2\x84\xA2 \xCE\xA9 \xE4\xB8\xAD ";
    // Each code page byte is first turned into its Unicode character. Byte 0x80, for example, is
    // the euro sign U+20AC, which must be written as 8364 and not as 128.
    for (int byte = 0x80; byte <= 0x9F; ++byte) platform::AppendUtf8(value, platform::Cp1252ToUnicode(byte));
    platform::AppendUtf8(value, U'\u0080');  // a C1 control the code page lacks
    const std::string escaped = xmlBldr::XmlEscape(value);
    // The loop variable must be unsigned. With a signed char, bytes from 0x80 up are negative and
    // would pass the comparison unnoticed.
    for (unsigned char c : escaped) EXPECT_LT(c, 0x80) << escaped;  // ASCII under any declaration
    platform::XmlDocument document;
    // The document declares ISO-8859-1 while the value is UTF-8. They agree only because the
    // escaped text is pure ASCII and the character references carry the rest.
    ASSERT_TRUE(document.LoadXml("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Memo>" + escaped + "</Memo>"));
    EXPECT_EQ(document.RootElement().Text(), value);
}

TEST(XmlEscape, WritesTheSharedCasesAsRequestsWriteThem) {
    // The expected strings come from a shared table, so a change to the escaping has to be matched
    // in its request column as well as in the cases above.
    for (const platform::testing::EscapeCase& c : platform::testing::kEscapeCases) {
        EXPECT_EQ(xmlBldr::XmlEscape(c.value), c.request) << c.value;
    }
}

TEST(XmlEscape, AnAttributeValueKeepsItsTabsAndLineEndsWhereAnElementsTextHoldsThemRaw) {
    // Raw in an attribute value, a reader takes a tab or a line end for a
    // blank; in a text it stands as it is (CR aside).
    const struct {
        const char* value;
        const char* text;
        const char* attribute;
    } cases[] = {
        {"one\ttwo", "one\ttwo", "one&#9;two"},
        {"one\ntwo", "one\ntwo", "one&#10;two"},
        {"one\r\ntwo", "one&#13;\ntwo", "one&#13;&#10;two"},
        {"{a\"b&c}\t\xC3\xA9", "{a&quot;b&amp;c}\t&#233;", "{a&quot;b&amp;c}&#9;&#233;"},
    };
    for (const auto& c : cases) {
        std::string text;
        xmlBldr::AppendEscaped(text, c.value);
        EXPECT_EQ(text, c.text) << c.value;
        std::string attribute;
        xmlBldr::AppendEscapedAttribute(attribute, c.value);
        EXPECT_EQ(attribute, c.attribute) << c.value;
        platform::XmlDocument document;
        // Both forms go into one element, so a single parse tests each under its own
        // normalisation. A raw CR LF would come back as one LF from the text and as one blank from
        // the attribute.
        ASSERT_TRUE(document.LoadXml("<R v=\"" + attribute + "\">" + text + "</R>"));
        EXPECT_EQ(document.RootElement().Attribute("v").Value(), c.value);
        EXPECT_EQ(document.RootElement().Text(), c.value);
    }
}

TEST_F(BuilderTest, TheVersionGateWritesAnElementFromItsMinimumVersion) {
    AtVersion("2.0", 2.0);
    // The gate includes the minimum itself: at session version 2.0 an element needing 2.0 is
    // written and one needing 2.1 is not.
    b.CreateElement("At20", "x", Amount::FromDouble(2.0));
    b.CreateElement("At21", "x", Amount::FromDouble(2.1));
    b.CreateElement("Always", "x");
    // The true flag forces an element for an empty value, but it does not override the gate, so
    // nothing is written here.
    b.CreateElement2("Forced", "", true, Amount::FromDouble(2.1));
    EXPECT_EQ(b.GetXML(), "<At20>x</At20><Always>x</Always>");

    AtVersion("", 0);  // before any session only ungated elements are written
    b.Clear();
    b.CreateElement("Gated", "x", Amount::FromDouble(1.0));
    b.CreateElement("Ungated", "x");
    EXPECT_EQ(b.GetXML(), "<Ungated>x</Ungated>");
}

TEST_F(BuilderTest, ElementWritersAndEmptyValues) {
    // CreateElement writes an empty pair of tags for an empty value, whereas CreateElement2 leaves
    // the element out unless its flag is true.
    b.CreateElement("Memo", "");
    b.CreateElement2("Skipped", "", false, {});
    b.CreateElement2("Forced", "", true, {});
    b.CreateElement("Name", "A&B");
    b.CreateBlankTag("Blank");
    b.EnterValueOnly("x<y");
    // A default-constructed date writes no element at all, unlike an empty string given to
    // CreateElement.
    b.CreateDateElement("TxnDate", OleDate{});
    b.CreateDateElement("DueDate", OleDate::FromParts(2011, 3, 9));
    EXPECT_EQ(b.GetXML(),
              "<Memo></Memo><Forced></Forced><Name>A&amp;B</Name><Blank/>x&lt;y<DueDate>2011-03-09</DueDate>");
}

TEST_F(BuilderTest, AggregatesRememberOneLevelOnly) {
    b.OpenAggregate("CustomerAddRq", "requestID", "3");
    b.OpenAggregateOnly("Outer");
    b.OpenAggregateOnly("Inner");
    // Only the last opened name is remembered, so both calls write the closing tag of Inner, and
    // Outer and CustomerAddRq stay open. Code that nests aggregates must close the outer ones by
    // other means.
    b.EndAggregate();
    b.EndAggregate();
    b.OpenAggregateOnly("CustomerQueryRq", "MetaDataAndResponseData", "Start");
    b.OpenAggregateOnly("CustomerQueryRq", "NoMetaData", "Continue", "{it-1}");
    // An empty iterator value still produces the attribute, while iteratorID is left out when no
    // ID is given.
    b.OpenAggregateOnly("Q", "NoMetaData", "");
    // The ID is escaped as an attribute value: a raw quote would end the attribute early, and the
    // tab must become a reference.
    b.OpenAggregateOnly("R", "NoMetaData", "Continue", "{a\"b&c\td}");
    EXPECT_EQ(b.GetXML(),
              "<CustomerAddRq requestID = \"3\"><Outer><Inner></Inner></Inner>"
              "<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Start\" >"
              "<CustomerQueryRq metaData=\"NoMetaData\" iterator=\"Continue\" iteratorID=\"{it-1}\" >"
              "<Q metaData=\"NoMetaData\" iterator=\"\" >"
              "<R metaData=\"NoMetaData\" iterator=\"Continue\" iteratorID=\"{a&quot;b&amp;c&#9;d}\" >");
}

// A framework object with a fixed type and bodies.
class FakeObject final : public yxBase {
public:
    explicit FakeObject(std::int32_t type) : type_(type) {}
    // Each body writes a different word, so the output reveals which of the three methods a
    // wrapper called. The comma operator writes the element first and then returns 0.
    std::int32_t XMLInsert(xmlBldr& b) override { return b.CreateElement("Body", "add"), 0; }
    std::int32_t XMLQueryRs(xmlBldr& b) override { return b.CreateElement("Body", "ret"), 0; }
    std::int32_t XMLModify(xmlBldr& b) override { return b.CreateElement("Body", "mod"), 0; }
    std::int32_t ObjectType() const override { return type_; }
    void FromDom(platform::XmlNode) override {}

private:
    std::int32_t type_;
};

TEST_F(BuilderTest, ObjectWrappersNameTheRequestByTheObjectTypeKey) {
    // The type number picks the name in the tags: 36 gives Invoice and 3 gives ItemService.
    FakeObject invoice(36);
    FakeObject service(3);
    b.InsertAddRq(invoice, 12);
    // The request ID is written as given, negative numbers included.
    b.InsertModRq(invoice, -2);
    // A query response wraps the body in a Ret aggregate, where the add and modify requests use
    // Add and Mod.
    b.InsertQueryRs(service, 1);
    EXPECT_EQ(b.GetXML(),
              "<InvoiceAddRq requestID = \"12\"><InvoiceAdd><Body>add</Body></InvoiceAdd></InvoiceAddRq>"
              "<InvoiceModRq requestID = \"-2\"><InvoiceMod><Body>mod</Body></InvoiceMod></InvoiceModRq>"
              "<ItemServiceQueryRs requestID = \"1\"><ItemServiceRet><Body>ret</Body></ItemServiceRet>"
              "</ItemServiceQueryRs>");

    FakeObject unknown(999);
    try {
        b.InsertAddRq(unknown, 1);
        // Reached only if no exception was thrown, so a silent success counts as a failure.
        FAIL() << "an object type without a catalogue value must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
    }
}

TEST_F(BuilderTest, Filters) {
    // Only the number is set, because the filters write no envelope and so need no version text.
    Session().SessionVersion = Amount::FromWhole(6);
    const std::vector<std::string> accounts = {"Checking", "Savings"};
    // With children included only the first name is written, so Savings is missing from the
    // output. Without them, as in the entity filter below, each name gets its own FullName.
    b.InsertAccountFilter(accounts, true);
    b.InsertEntityFilter(accounts, false);
    // No dates still gives an empty filter element.
    b.InsertDateFilter("Txn");
    // The date macro 1 is written as ThisWeekToDate, after both dates.
    b.InsertDateFilter("Txn", OleDate::FromParts(2011, 1, 2), OleDate::FromParts(2011, 2, 3), 1);
    // The Modified filter keeps the time of day, where the Txn filter writes the date alone. The
    // missing end date leaves out its element.
    b.InsertDateFilter("Modified", OleDate::FromParts(2011, 1, 2, 13, 4, 5));
    EXPECT_EQ(b.GetXML(),
              "<AccountFilter><FullNameWithChildren>Checking</FullNameWithChildren></AccountFilter>"
              "<EntityFilter><FullName>Checking</FullName><FullName>Savings</FullName></EntityFilter>"
              "<TxnDateRangeFilter></TxnDateRangeFilter>"
              "<TxnDateRangeFilter><FromTxnDate>2011-01-02</FromTxnDate><ToTxnDate>2011-02-03</ToTxnDate>"
              "<DateMacro>ThisWeekToDate</DateMacro></TxnDateRangeFilter>"
              "<ModifiedDateRangeFilter><FromModifiedDate>2011-01-02T13:04:05</FromModifiedDate>"
              "</ModifiedDateRangeFilter>");
}

TEST_F(BuilderTest, DataExtensionOwnerTags) {
    AtVersion("1.1", 1.1);
    // Both conditions must hold. At 1.1 the true flag is not enough, and at 2.0 a false flag still
    // writes nothing; the buffer is not cleared in between, so the last check also proves that
    // exactly one tag was written.
    b.AddDataExtTag(true, 14);
    EXPECT_EQ(b.GetXML(), "");
    AtVersion("2.0", 2.0);
    b.AddDataExtTag(false, 14);
    EXPECT_EQ(b.GetXML(), "");
    b.AddDataExtTag(true, 14);
    EXPECT_EQ(b.GetXML(), "<OwnerID>0</OwnerID>");
}

TEST_F(BuilderTest, OneShotQueriesWriteMaxReturnedOnlyInTheRawForm) {
    AtVersion("6.0", 6.0);
    auto processor = std::make_shared<platform::testing::RecordingProcessor>();
    Session().RequestProcessor = processor;
    // The limit of 5 is accepted but not written by this form, which instead wraps the name in the
    // given filter element.
    b.QuerySingleExecute("CustomerQueryRq", "Ann", "FullName", 5, 14, "NameFilter");
    b.XMLQuerySingleExecute("CustomerQueryRq", "Ann", "FullName", -1, 14);
    // In the raw form -1 is written as it stands, while 0 means that no MaxReturned element
    // appears.
    b.XMLQuerySingleExecute("CustomerQueryRq", "Ann", "FullName", 0, 14);
    ASSERT_EQ(processor->Requests().size(), 3u);
    EXPECT_NE(processor->Requests()[0].find("<CustomerQueryRq requestID = \"1\"><NameFilter><FullName>Ann</FullName>"
                                            "</NameFilter></CustomerQueryRq>"),
              std::string::npos);
    EXPECT_EQ(processor->Requests()[0].find("MaxReturned"), std::string::npos);
    EXPECT_NE(processor->Requests()[1].find("<MaxReturned>-1</MaxReturned><FullName>Ann</FullName>"),
              std::string::npos);
    EXPECT_EQ(processor->Requests()[2].find("MaxReturned"), std::string::npos);
}

TEST_F(BuilderTest, InsertByHandUsesRequestIdTwoAndKeepsFailuresAsStatus) {
    AtVersion("6.0", 6.0);
    // Begin opens the request and its inner aggregate and leaves both open for the caller's
    // elements. Finish takes the same two names to close them, so the pairs must match.
    b.XMLInsertBegin("CustomerAddRq", "CustomerAdd");
    b.CreateElement("Name", "Ann");
    EXPECT_TRUE(b.GetXML().ends_with("<CustomerAddRq requestID = \"2\"><CustomerAdd><Name>Ann</Name>"));
    // No processor: the send fails, and the failure becomes the status.
    EXPECT_EQ(b.XMLInsertFinish("CustomerAddRq", "CustomerAdd"), nullptr);
    // The failed send returned null instead of throwing, so the caller learns the reason only from
    // these two values and must read them before the next NewClear resets them.
    EXPECT_NE(b.ErrNumber(), 0);
    EXPECT_FALSE(b.ErrMsg().empty());
    // until the next request starts: a request not sent has no status.
    b.NewClear();
    EXPECT_EQ(b.ErrNumber(), 0);
    EXPECT_EQ(b.ErrMsg(), "");
}

}  // namespace
}  // namespace quadrel
