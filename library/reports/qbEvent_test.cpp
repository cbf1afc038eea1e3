// Event messages: the three kinds, the company-file flags, names by base
// name, and messages that lack what is read.
#include "library/reports/qbEvent.h"

#include <gtest/gtest.h>

#include "library/qbxml/SessionErrors.h"
#include "library/reports/testing/ReportsTestSupport.h"

namespace quadrel {
namespace {

using testing::ExpectRaises;

// Builds whole event messages and checks what qbEvent::ParseXML takes from them. The event name
// and its third child vary, while the path and host stay fixed, so each test controls just the
// part that decides the kind. Passing an empty declaration moves the root one position forward,
// which the failure test relies on. Several tests parse twice with one object or set a property
// first, because a parse must leave alone what its message does not carry.
std::string Message(std::string_view event, std::string_view third, std::string_view declaration =
                                                                       "<?xml version=\"1.0\"?>") {
    return std::string(declaration) + "<?qbxml version=\"13.0\"?>\n<QBXML>\n  <QBXMLEvents>\n    <" +
           std::string(event) + ">\n      <CompanyFilePath>C:\\Company\\Sample.qbw</CompanyFilePath>\n"
           "      <HostInfo><ProductName>QuickBooks Pro 2014</ProductName><MajorVersion>24</MajorVersion>"
           "<MinorVersion>1</MinorVersion><Country>US</Country></HostInfo>\n      " +
           std::string(third) + "\n    </" + std::string(event) + ">\n  </QBXMLEvents>\n</QBXML>";
}

TEST(qbEvent, AMenuEventGivesItsTagPathAndHost) {
    qbEvent event;
    // Set beforehand to show that a menu event does not reset a company-file flag.
    event.SetCompanyfileOpened(true);
    event.ParseXML(Message("UIExtensionEvent", "<EventTag>SYNC &amp; SEND</EventTag>"));
    EXPECT_EQ(event.EventType(), qbEventUIExtension);
    EXPECT_EQ(event.EventTag(), "SYNC & SEND");
    EXPECT_EQ(event.CompanyPath(), "C:\\Company\\Sample.qbw");
    EXPECT_EQ(event.ProductName(), "QuickBooks Pro 2014");
    EXPECT_EQ(event.MajorVersion(), "24");
    EXPECT_EQ(event.MinorVersion(), "1");
    EXPECT_TRUE(event.CompanyfileOpened());  // not a company-file event: kept
}

TEST(qbEvent, ACompanyFileEventSetsItsFlagsInAnyCase) {
    qbEvent event;
    // The operation stands between the two flags and the texts mix 1, open and TRUE: neither the
    // order of the children nor the case matters.
    event.ParseXML(Message("UIEvent", "<CompanyFileEvent><IsNewCompany>1</IsNewCompany>"
                                      "<CompanyFileEventOperation>open</CompanyFileEventOperation>"
                                      "<IsAutomaticLogin>TRUE</IsAutomaticLogin></CompanyFileEvent>"));
    EXPECT_EQ(event.EventType(), qbEventUI);
    EXPECT_TRUE(event.CompanyfileOpened());
    EXPECT_TRUE(event.NewCompany());
    EXPECT_TRUE(event.AutomaticLogin());

    // The same object parses again, now with prefixed names; the comparison uses the base name, so
    // qb:UIEvent still counts as UIEvent.
    event.ParseXML(Message("qb:UIEvent", "<qb:COMPANYFILEEVENT><qb:CompanyFileEventOperation>Close"
                                         "</qb:CompanyFileEventOperation></qb:COMPANYFILEEVENT>"));
    EXPECT_FALSE(event.CompanyfileOpened());
    EXPECT_TRUE(event.NewCompany());  // no element: kept

    // An empty flag element is not the same as a missing one: its text is converted and fails,
    // while a missing one keeps the old value.
    ExpectRaises([&] { event.ParseXML(Message("UIEvent", "<CompanyFileEvent><IsNewCompany></IsNewCompany>"
                                                         "</CompanyFileEvent>")); },
                 platform_errors::kTypeMismatch);
}

TEST(qbEvent, DataEventsAndUnknownEventsStillGiveThePath) {
    qbEvent event;
    event.SetListID("kept");
    event.ParseXML(Message("DataEvent", "<ListEvent><ListEventType>Customer</ListEventType>"
                                        "<ListEventOperation>Add</ListEventOperation><ListID>8-1</ListID></ListEvent>"));
    EXPECT_EQ(event.EventType(), qbEventData);
    EXPECT_EQ(event.ListID(), "kept");
    EXPECT_EQ(event.qbListEventOp(), 0);

    qbEvent other;
    // In lower case the event name matches no kind, so the type stays 0, yet path and host are
    // still read.
    other.ParseXML(Message("uievent", "<CompanyFileEvent/>"));
    EXPECT_EQ(other.EventType(), 0);
    EXPECT_EQ(other.CompanyPath(), "C:\\Company\\Sample.qbw");
    EXPECT_EQ(other.MinorVersion(), "1");
}

TEST(qbEvent, AMessageWithoutWhatIsReadFails) {
    qbEvent event;
    // Without its declaration the root stands at position 1.
    ExpectRaises([&] { event.ParseXML(Message("UIExtensionEvent", "<EventTag>T</EventTag>", "")); }, kObjectNotSet);
    // The root is sought before any property is set, so this failure changes nothing.
    EXPECT_EQ(event.EventType(), 0);
    // Unreadable text shows up as a missing root, not as an error of its own from the load.
    ExpectRaises([&] { event.ParseXML("not xml"); }, kObjectNotSet);

    // A menu event without its tag: the kind is set already.
    const std::string two_children =
        "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLEvents><UIExtensionEvent>"
        "<CompanyFilePath>p</CompanyFilePath><HostInfo/></UIExtensionEvent></QBXMLEvents></QBXML>";
    ExpectRaises([&] { event.ParseXML(two_children); }, kObjectNotSet);
    EXPECT_EQ(event.EventType(), qbEventUIExtension);
    // The message does carry a path, but the missing tag raises before the path is read.
    EXPECT_EQ(event.CompanyPath(), "");
}

}  // namespace
}  // namespace quadrel
