// The sends: response status, the processor call, failures and the trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "library/framework/Notices.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/AnswerProgress.h"
#include "library/qbxml/SessionErrors.h"
#include "library/qbxml/Trace.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/ProcessorRegistry.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "platform/xml/testing/RealResponses.h"

namespace quadrel {
namespace {

using testing::QbxmlResponse;
using testing::StatusResponse;

// The fixture runs the builder's real sends against a recording processor that stands in the
// session. A test queues answers or failures, sends through b, then checks the status that b
// reports, the error raised, or the calls the processor noted. The members are initialised before
// SetUp runs, so the processor exists when it is put into the session.
class TransportTest : public testing::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A builder without a route of its own looks up the processor and ticket at each send, so
        // a test may replace Session().RequestProcessor in its body and the next send uses the new
        // one.
        Session().RequestProcessor = processor;
        Session().SessionTicket = "ticket";
        Session().VersionText = "6.0";
        Session().SessionVersion = Amount::FromWhole(6);
    }
    // One query sent through a fresh request.
    XmlDom SendQuery(std::string_view name = "CustomerQueryRq") {
        // Starting anew matters on a builder that is used again: a failed send, and XMLSendToQB
        // even when it succeeds, leave the old text in place.
        b.NewClear();
        b.OpenAggregate(name, "requestID", "1");
        b.EndAggregate(name);
        // NewSendRequest appends the closing tags of the message set and the envelope itself, so
        // only the query's own aggregate is closed here.
        return b.NewSendRequest();
    }
    // The pointer keeps the recording type, so that tests can queue responses and read the noted
    // operations on the same object the session shares.
    std::shared_ptr<platform::testing::RecordingProcessor> processor =
        std::make_shared<platform::testing::RecordingProcessor>();
    xmlBldr b;
};

TEST_F(TransportTest, ABuilderThatNeverSentHasNoError) {
    EXPECT_EQ(b.ErrNumber(), 0);
    EXPECT_EQ(b.ErrMsg(), "");
}

TEST_F(TransportTest, TheFirstResponseGivesTheStatusAndNoMatchCountsAsSuccess) {
    // StatusOf turns code 1 into "0" but passes the message on unchanged, hence number 0 beside
    // the text "No match".
    processor->QueueResponse(QbxmlResponse(StatusResponse("CustomerQueryRs", 1, "No match")));
    const XmlDom document = SendQuery();
    EXPECT_EQ(b.ErrNumber(), 0);
    EXPECT_EQ(b.ErrMsg(), "No match");
    EXPECT_EQ(document->Child(1).BaseName(), "QBXML");  // the declaration is child 0

    // Only the first response of the set gives the status: the 3100 of the second one is not
    // reported, and ErrNumber stays 0.
    processor->QueueResponse(QbxmlResponse(StatusResponse("CustomerAddRs", 0, "Status OK") +
                                           StatusResponse("CustomerAddRs", 3100, "Name in use")));
    SendQuery("CustomerAddRq");
    EXPECT_EQ(b.ErrNumber(), 0);

    processor->QueueResponse(QbxmlResponse(StatusResponse("CustomerAddRs", 3100, "The name is in use")));
    SendQuery("CustomerAddRq");
    EXPECT_EQ(b.ErrNumber(), 3100);
    EXPECT_EQ(b.ErrMsg(), "The name is in use");
}

// The thread's watcher hears of the request before it goes out and of the
// answer's size once it is in; an empty watcher hears nothing more.
TEST_F(TransportTest, TheAnswerWatcherIsToldOfEachExchange) {
    std::vector<std::string> told;
    // The watcher belongs to the thread, not to the builder or the test, and this one refers to a
    // local vector. It must be taken out with an empty watcher before the vector goes.
    WatchAnswers([&told](const AnswerProgress& p) {
        told.push_back(std::string(p.request) + (p.answered ? " answered " : " asked ") + std::to_string(p.received) +
                       "/" + std::to_string(p.size));
    });
    const std::string answer = QbxmlResponse(StatusResponse("CustomerQueryRs", 1, "No match"));
    processor->QueueResponse(answer);
    SendQuery();
    // A send without a sink tells exactly twice: 0/0 before the processor is called, then the full
    // size once the answer is back. The received count stays 0 because this answer is not read in
    // slices.
    EXPECT_EQ(told, (std::vector<std::string>{"CustomerQueryRq asked 0/0",
                                              "CustomerQueryRq answered 0/" + std::to_string(answer.size())}));
    WatchAnswers({});
    processor->QueueResponse(answer);
    SendQuery();
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(TransportTest, AResponseWithoutStatusIsAnErrorNotTheLastSendsSuccess) {
    processor->QueueResponse(QbxmlResponse(StatusResponse("CustomerQueryRs", 0, "Status OK")));
    SendQuery();
    // This success is what a later send could wrongly show, so the checks below mean something
    // only if it was really recorded.
    ASSERT_EQ(b.ErrNumber(), 0);

    processor->QueueResponse(QbxmlResponse("<CustomerQueryRs requestID=\"1\"/>"));
    SendQuery();
    // ErrNumber is signed, while the error numbers are unsigned 32-bit values. The cast compares
    // the same bits: 0x80040408, for example, reads as -2147220472 when signed.
    EXPECT_EQ(static_cast<std::uint32_t>(b.ErrNumber()), kResponseUnreadable);

    // Broken is closed by the wrong tag, so LoadXml fails and SendToQB returns before it reads any
    // status.
    processor->QueueResponse("<QBXML><QBXMLMsgsRs><Broken></QBXMLMsgsRs>");
    const XmlDom document = SendQuery();
    EXPECT_EQ(static_cast<std::uint32_t>(b.ErrNumber()), kResponseUnreadable);
    EXPECT_NE(b.ErrMsg().find("could not be read"), std::string::npos);
    // The caller still gets a document it can dereference, but one without children.
    EXPECT_EQ(document->ChildCount(), 0u);
}

TEST_F(TransportTest, AStatusCodeThatIsNoNumberMakesTheResponseMalformed) {
    // Each text fails at a different point: the empty code and the missing one hold nothing to
    // read, "x" has no digits, "0x" yields 0 but leaves the x unread, and " 0" fails because
    // from_chars skips no leading blanks.
    const char* const responses[] = {
        "<CustomerQueryRs requestID=\"1\" statusCode=\"\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>",
        "<CustomerQueryRs requestID=\"1\" statusCode=\"x\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>",
        "<CustomerQueryRs requestID=\"1\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>",
        "<CustomerQueryRs requestID=\"1\" statusCode=\"0x\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>",
        "<CustomerQueryRs requestID=\"1\" statusCode=\" 0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"/>",
    };
    for (const char* response : responses) {
        // A success goes before every malformed answer, so that a status left standing would show
        // as 0 in that very round.
        processor->QueueResponse(QbxmlResponse(StatusResponse("CustomerQueryRs", 0, "Status OK")));
        SendQuery();
        ASSERT_EQ(b.ErrNumber(), 0);
        processor->QueueResponse(QbxmlResponse(response));
        SendQuery();
        EXPECT_EQ(static_cast<std::uint32_t>(b.ErrNumber()), kResponseUnreadable) << response;
        // The malformed answers carry the message "Status OK" themselves. It must give way to the
        // library's own text, or the error would read like a success.
        EXPECT_NE(b.ErrMsg(), "Status OK") << response;
    }
}

TEST_F(TransportTest, EveryRealResponseGivesTheStatusQuickBooksWrote) {
    const std::vector<std::filesystem::path> files = platform::testing::RealResponseFiles();
    // The real responses may be absent on a machine. The test is then reported as skipped instead
    // of passing on an empty loop.
    if (files.empty()) GTEST_SKIP() << platform::testing::kNoRealResponses;
    std::size_t read = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string response = platform::ReadFileBytes(file);
        processor->QueueResponse(response);
        SendQuery();
        // A file marked this way must end as unreadable. It is left out of the count below, which
        // takes only responses whose status was compared.
        if (file.filename().string().find("MALFORMED") != std::string::npos) {
            EXPECT_EQ(static_cast<std::uint32_t>(b.ErrNumber()), kResponseUnreadable);
            continue;
        }
        // The first status code as written: a number QuickBooks always writes.
        const std::size_t at = response.find("statusCode=\"");
        ASSERT_NE(at, std::string::npos);
        const std::size_t from = at + std::string("statusCode=\"").size();
        // The code is cut from the raw text up to its closing quote, independently of the XML
        // reader, so that a fault in that reader cannot hide in the expected value.
        const std::int32_t code = std::stoi(response.substr(from, response.find('"', from) - from));
        // The expected value follows the rule of StatusOf: 1, a query that matched nothing, is
        // reported as 0, and other codes stand as written.
        EXPECT_EQ(b.ErrNumber(), code == 1 ? 0 : code);
        ++read;
    }
    // The lower bound keeps the test from passing on a handful of files.
    EXPECT_GE(read, 20u);
}

TEST_F(TransportTest, SubscriptionTextsGoThroughProcessSubscription) {
    b.NewClearSubscriptions();
    // The text now holds the subscription message set, by which Exchange chooses
    // ProcessSubscription. The plain query sent next lacks it and goes to ProcessRequest.
    b.NewSendSubscriptionRequest();
    SendQuery();
    b.NewClear();
    // The subscription tag is put in on purpose: XMLSendToQB calls Exchange with false, so the
    // text is not searched and still goes to ProcessRequest. That makes the third expected
    // operation.
    b.InsertRawXML("<QBXMLSubscriptionMsgsRq>");
    EXPECT_FALSE(b.XMLSendToQB().empty());
    const std::vector<std::string> expected = {"ProcessSubscription", "ProcessRequest", "ProcessRequest"};
    EXPECT_EQ(processor->Operations(), expected);
    EXPECT_FALSE(b.GetXML().empty());  // the raw send keeps its text
}

TEST_F(TransportTest, WithoutAProcessorTheSendRaisesAndKeepsTheRequest) {
    // Destination finds neither a route nor a session processor and raises inside the try block of
    // TracedExchange, so the failure is recorded as the status before it reaches the caller.
    Session().RequestProcessor.reset();
    b.NewClear();
    try {
        b.NewSendRequest();
        FAIL() << "a send without a connection must raise";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), kObjectNotSet);
        EXPECT_EQ(e.Source(), "XMLBldr");
    }
    EXPECT_EQ(static_cast<std::uint32_t>(b.ErrNumber()), kObjectNotSet);
    // The request is cleared only after the processor has answered, so a failed send leaves its
    // text, including the closing tags NewSendRequest appended.
    EXPECT_FALSE(b.GetXML().empty());
}

TEST_F(TransportTest, AProcessorFailureIsRaisedWithTheBuilderAsSource) {
    // The error starts with another source. RaiseSendFailure keeps its number and description but
    // names XMLBldr, which is what the checks below tell apart.
    processor->FailOn("ProcessRequest", Error(0x80040408, "QBXMLRP2", "The request was refused"));
    try {
        SendQuery();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040408u);
        EXPECT_EQ(e.Source(), "XMLBldr");
        EXPECT_EQ(e.Description(), "The request was refused");
    }
    // The status is set before the error is raised, so a caller that catches it can still ask the
    // builder.
    EXPECT_EQ(b.ErrMsg(), "The request was refused");
}

// A processor that writes its answer as it goes, as the sandbox host writes
// a large one: each part is handed over before the next is written, and the
// whole size is never told. Before each part after the first it notes how
// many records the reader has made so far.
class WritingProcessor final : public platform::testing::RecordingProcessor {
public:
    // The list of records is held by reference, so that its size can be watched while it grows. It
    // must outlive the processor's calls.
    WritingProcessor(std::vector<std::string> parts, const std::vector<std::string>& read)
        : parts_(std::move(parts)), read_(read) {}
    void ProcessRequestInto(const std::string& ticket, const std::string& request,
                            platform::ResponseSink& sink) override {
        // The base's ProcessRequest is called only to note the request, and its result is dropped.
        // The empty response is queued for that call; the real answer goes through the sink.
        QueueResponse({});
        ProcessRequest(ticket, request);  // noted as any request is
        for (std::size_t part = 0; part < parts_.size(); ++part) {
            if (part > 0) read_before_part.push_back(read_.size());
            // Take may consume the string it is given, so it gets a copy and the stored parts stay
            // whole.
            sink.Take(std::string(parts_[part]));
        }
    }
    // One entry for each part after the first: entry 0 is the number of records made before the
    // second part was handed over.
    std::vector<std::size_t> read_before_part;

private:
    std::vector<std::string> parts_;
    const std::vector<std::string>& read_;
};

// Keeps each record's ListID; `on_read` runs for each record.
class ListIds final : public AnswerRecords {
public:
    void Read(platform::XmlNode record) override {
        // The ID is kept before on_read runs, so a record whose callback throws still counts as
        // read.
        ids.push_back(record.Child("ListID").Text());
        if (on_read) on_read();
    }
    std::vector<std::string> ids;
    // It may be empty, and it may throw. AnswerReader catches the exception, passes over the
    // records that follow and keeps it until the answer is finished.
    std::function<void()> on_read;
};

std::string ThreeCustomers() {
    return QbxmlResponse(StatusResponse("CustomerQueryRs", 0, "Status OK",
                                        "<CustomerRet><ListID>1</ListID></CustomerRet>"
                                        "<CustomerRet><ListID>2</ListID></CustomerRet>"
                                        "<CustomerRet><ListID>3</ListID></CustomerRet>"));
}

// The answer is read as the processor hands it over: the records of a part
// are made before the next part is written, however the parts cut the text.
TEST_F(TransportTest, AQueryAnswerIsReadAsTheProcessorWritesIt) {
    const std::string answer = ThreeCustomers();
    // The search for the second record starts at the first closing tag, since a plain find would
    // give the first record again. The offsets of the second and third records then serve both as
    // cuts and as the expected progress.
    const std::size_t second = answer.find("<CustomerRet>", answer.find("</CustomerRet>"));
    const std::size_t third = answer.rfind("<CustomerRet>");
    ListIds records;
    // Cut after the first record, inside the second's tag and after it.
    auto writing = std::make_shared<WritingProcessor>(
        std::vector<std::string>{answer.substr(0, second), answer.substr(second, 5),
                                 answer.substr(second + 5, third - second - 5), answer.substr(third)},
        records.ids);
    Session().RequestProcessor = writing;
    std::vector<std::string> told;
    WatchAnswers([&told](const AnswerProgress& p) {
        // The telling before the processor is called has answered unset. It is left out here, so
        // only the progress of the reading is compared.
        if (p.answered) told.push_back(std::to_string(p.received) + "/" + std::to_string(p.size));
    });
    b.NewClear();
    b.OpenAggregate("CustomerQueryRq", "requestID", "1");
    b.EndAggregate("CustomerQueryRq");
    const XmlDom document = b.NewSendQuery(records);
    // The watcher is removed before the checks, because a failed ASSERT leaves the test at once
    // and would leave the watcher pointing at a dead vector.
    WatchAnswers({});

    EXPECT_EQ(b.ErrNumber(), 0);
    EXPECT_EQ(records.ids, (std::vector<std::string>{"1", "2", "3"}));
    // The first part completes record 1. The second part is only the five characters "<Cust" and
    // completes nothing, so the count is still 1 before the third part, which completes record 2.
    // Record 3 arrives with the last part, after the final note.
    EXPECT_EQ(writing->read_before_part, (std::vector<std::size_t>{1, 1, 2}));
    ASSERT_EQ(writing->Requests().size(), 1u);
    // Told once the first part is in, then as each is read; the size is not
    // known while the answer is written.
    EXPECT_EQ(told, (std::vector<std::string>{"0/0", std::to_string(second) + "/0", std::to_string(second + 5) + "/0",
                                              std::to_string(third) + "/0", std::to_string(answer.size()) + "/0"}));
}

// While the processor is still in its call, nothing else can be sent: a
// send from a record's reading is refused, saying why, and raised once the
// answer is read; it never reaches the processor.
TEST_F(TransportTest, NothingIsSentWhileAnAnswerIsRead) {
    ListIds records;
    auto writing = std::make_shared<WritingProcessor>(std::vector<std::string>{ThreeCustomers()}, records.ids);
    Session().RequestProcessor = writing;
    // A second builder is used because the bar is on the thread, not on the builder:
    // t_readingAnswer is set for the length of each Take.
    xmlBldr other;
    records.on_read = [&other] {
        other.NewClear();
        other.OpenAggregate("ItemQueryRq", "requestID", "1");
        other.EndAggregate("ItemQueryRq");
        other.NewSendRequest();
    };
    b.NewClear();
    b.OpenAggregate("CustomerQueryRq", "requestID", "1");
    b.EndAggregate("CustomerQueryRq");
    try {
        b.NewSendQuery(records);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Description(), "A request cannot be sent while QuickBooks' answer to another is being read.");
    }
    // The refused send threw while record 1 was being read. The rest of the answer was still taken
    // in, but records 2 and 3 were not handed on. FinishAnswer then raised the kept error.
    EXPECT_EQ(records.ids, std::vector<std::string>{"1"});
    EXPECT_EQ(writing->Requests().size(), 1u);
}

// Keeps the caption of the parser notice instead of showing a window, so that a test can tell
// whether it was asked for.
class RecordingNotices final : public NoticeWindows {
public:
    void ShowParserMissing(const ParserMissingNotice& n) override { parser_caption = n.Caption; }
    void ShowConnectError(const ConnectErrorNotice&) override {}
    std::string parser_caption;
};

TEST_F(TransportTest, AnObjectThatCannotBeCreatedShowsTheParserNotice) {
    auto notices = std::make_shared<RecordingNotices>();
    InstallNoticeWindows(notices);
    // This number takes the special way through RaiseSendFailure: the notice is shown first, then
    // the library's own parser error is raised. So the source below is quadrel, not XMLBldr.
    processor->FailOn("ProcessRequest", Error(platform::kCannotCreateObject, "COM", "cannot create object"));
    try {
        SendQuery();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800407CFu);
        EXPECT_EQ(e.Source(), "quadrel");
        EXPECT_EQ(e.Description(), "Microsoft XML 4.0 parser not installed.");
    }
    InstallNoticeWindows(nullptr);
    EXPECT_EQ(notices->parser_caption, "ERROR - This application cannot continue.");
}

// --- the trace -------------------------------------------------------------------

class TraceTest : public TransportTest {
protected:
    void SetUp() override {
        TransportTest::SetUp();
        // The company path holds an ampersand, quotes, a tab and a line feed, the characters that
        // need replacing or escaping in the header. A fatal failure here keeps the test body from
        // running.
        ASSERT_TRUE(detail::StartTraceFile(path.string(), TraceHeader{"/c/A&B \"Co\"\t2\n.qbw", "6.0", "QuickBooks Pro",
                                                                       "24", "0", "5.0.5"}));
        // A send is traced only while this path is set, so it is set after the header line stands
        // in the file.
        Session().TracePath = path.string();
    }
    std::string Trace() const { return platform::ReadFileBytes(path); }
    platform::TemporaryFolder folder;
    // Members are initialised in the order they are declared, so this must stay below the folder
    // it is built from.
    std::filesystem::path path = folder / "trace.log";
};

TEST_F(TraceTest, EachSendWritesSixLinesUnderTheHeader) {
    const std::string response = QbxmlResponse(StatusResponse("CustomerQueryRs", 0, "Status OK"));
    processor->QueueResponse(response);
    SendQuery();
    const std::string request =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QBXML><QBXMLMsgsRq onError = \"continueOnError\">"
        "<CustomerQueryRq requestID = \"1\"></CustomerQueryRq></QBXMLMsgsRq></QBXML>";
    // The comparison is exact, blanks included. In the header "&" has become "+", while the
    // quotes, tab and line feed are escaped. The request keeps its declaration because it names an
    // encoding; the response loses its bare one, which the substr takes off the expected text.
    EXPECT_EQ(Trace(),
              "<QuadrelLog CompanyPath=\"/c/A+B &quot;Co&quot;&#9;2&#10;.qbw\" qbXMLVersion=\"6.0\" ProductName=\"QuickBooks "
              "Pro\" MajorVersion=\"24\" MinorVersion = \"0\" QuadrelVersion=\"5.0.5\">\r\n"
              "<OUTGOING>\r\n" +
                  request + "\r\n</OUTGOING>\r\n<RETURNS>\r\n" +
                  response.substr(std::string("<?xml version=\"1.0\" ?>").size()) + "\r\n</RETURNS>\r\n");

    ASSERT_TRUE(detail::EndTraceFile(path.string()));
    EXPECT_TRUE(Trace().ends_with("</RETURNS>\r\n</QuadrelLog>\r\n"));
}

TEST_F(TraceTest, ATracedRequestIsAsciiUnderItsDeclaration) {
    // The request keeps its ISO-8859-1 declaration in the trace: its text
    // must read the same under it, so every character beyond ASCII stands
    // as a reference.
    processor->QueueResponse(QbxmlResponse(StatusResponse("CustomerQueryRs", 0, "Status OK")));
    b.NewClear();
    b.OpenAggregate("CustomerQueryRq", "requestID", "1");
    // The name holds four characters beyond ASCII in UTF-8, of two or three bytes each. Each must
    // come out as one reference to its code point, so the bytes C3 A9 become &#233; and not two
    // references.
    b.CreateElement("FullName", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x94 \xCE\xA9");
    b.EndAggregate("CustomerQueryRq");
    b.NewSendRequest();
    const std::string trace = Trace();
    const std::size_t from = trace.find("<OUTGOING>");
    const std::size_t to = trace.find("</OUTGOING>");
    ASSERT_LT(from, to);
    const std::string outgoing = trace.substr(from, to - from);
    EXPECT_NE(outgoing.find("encoding=\"ISO-8859-1\"?><QBXML>"), std::string::npos) << outgoing;
    EXPECT_NE(outgoing.find("<FullName>Caf&#233; &#8364; &#8212; &#937;</FullName>"), std::string::npos) << outgoing;
    // The loop variable must be unsigned: where char is signed, a byte above 0x7F is negative and
    // would pass the comparison.
    for (unsigned char c : outgoing) EXPECT_LT(c, 0x80) << outgoing;
}

TEST_F(TraceTest, AVersion10RequestLosesItsDeclarationAndDoctype) {
    // The version has to be set before SendQuery, which begins the request text.
    Session().VersionText = "1.0";
    SendQuery();
    const std::string trace = Trace();
    // QBXML directly after the line end shows that nothing of the declaration or the DOCTYPE is
    // left between them.
    EXPECT_NE(trace.find("<OUTGOING>\r\n<QBXML><QBXMLMsgsRq"), std::string::npos);
    EXPECT_EQ(trace.find("DOCTYPE"), std::string::npos);
}

TEST_F(TraceTest, AFailedSendTracesOnlyTheOutgoingLines) {
    // The three outgoing lines are written before the processor is called. Its error then skips
    // the rest of the exchange, so no returning lines follow.
    processor->FailOn("ProcessRequest", Error(0x80040416, "QBXMLRP2", "QuickBooks is not running"));
    EXPECT_THROW(SendQuery(), Error);
    const std::string trace = Trace();
    EXPECT_NE(trace.find("</OUTGOING>\r\n"), std::string::npos);
    EXPECT_EQ(trace.find("<RETURNS>"), std::string::npos);
}

TEST_F(TraceTest, AWriteThatFailsIsSaidOnceAndTheSendGoesOn) {
    // The file's folder goes away under a running trace.
    const std::string lost = (folder / "gone" / "trace.log").string();
    // The folder "gone" was never made, so all six writes of each send fail. Twelve failed writes
    // in the two sends must give a single line on standard error.
    Session().TracePath = lost;
    ::testing::internal::CaptureStderr();
    SendQuery();
    SendQuery();
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string line = "The request trace " + lost + " could not be written (";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;  // once
    // Exactly one line end also rules out a complaint in other words.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// The trace holds the company's answers: it is its owner's alone, also
// where a file others could read stood at its path, whether the trace
// starts anew over it or goes on into it.
TEST_F(TraceTest, TheTraceIsItsOwnersAlone) {
    // A file that cannot be examined gives 0, which fails the comparison with 0600. The mask drops
    // the file type and keeps the permission and special bits.
    const auto mode = [](const std::filesystem::path& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    };
    const auto openToAll = [&](const char* name) {
        const std::filesystem::path file = folder / name;
        platform::WriteFileAtomically(file, "an older trace\r\n");
        // The mode is set explicitly, so that the file is readable to others whatever mode its
        // creation gave it.
        EXPECT_EQ(::chmod(file.c_str(), 0644), 0);
        return file;
    };
    SendQuery();
    EXPECT_EQ(mode(path), 0600u) << "started anew";

    const std::filesystem::path startedOver = openToAll("started over.log");
    ASSERT_TRUE(detail::StartTraceFile(startedOver.string(), TraceHeader{}));
    EXPECT_EQ(mode(startedOver), 0600u) << "started over a file others could read";

    const std::filesystem::path goneOn = openToAll("gone on.log");
    // No StartTraceFile runs for this file, so the narrowing must come from the ordinary trace
    // write.
    Session().TracePath = goneOn.string();
    SendQuery();
    EXPECT_EQ(mode(goneOn), 0600u) << "gone on into a file others could read";
    EXPECT_NE(platform::ReadFileBytes(goneOn).find("<OUTGOING>"), std::string::npos);
}

TEST(TraceText, MasksIdentityTaxAndCardNumbers) {
    // The last four characters stay and the others become stars: the 11 characters of 123-45-6789
    // give seven stars and 6789. A value too short to keep four, such as 12, is masked whole.
    EXPECT_EQ(detail::TraceText("<SSN>123-45-6789</SSN><CreditCardNumber>4111111111111111</CreditCardNumber>"
                                "<SSN>12</SSN><Name>Ann</Name>"),
              "<SSN>*******6789</SSN><CreditCardNumber>************1111</CreditCardNumber><SSN>**</SSN>"
              "<Name>Ann</Name>");
    // Blanks, hyphens and letters count like digits, so "046 454 286" keeps " 286" with its blank
    // and QQ123456C keeps 456C.
    EXPECT_EQ(detail::TraceText("<SIN>046 454 286</SIN><NiNumber>QQ123456C</NiNumber>"
                                "<VendorTaxIdent>12-3456789</VendorTaxIdent>"),
              "<SIN>******* 286</SIN><NiNumber>*****456C</NiNumber><VendorTaxIdent>******6789</VendorTaxIdent>");
}

TEST(TraceText, MasksTheBankDetailsCustomFields) {
    // Here the name in DataExtName decides whether the DataExtValue after it is masked, with or
    // without a DataExtType between them. The nine digits of the routing number give five stars
    // and 0021, while Region Code keeps its value.
    EXPECT_EQ(detail::TraceText("<DataExtRet><DataExtName>ABA Routing Number</DataExtName><DataExtType>STR255TYPE"
                                "</DataExtType><DataExtValue>021000021</DataExtValue></DataExtRet><DataExtRet>"
                                "<DataExtName>Bank Account Number</DataExtName><DataExtValue>000123456789"
                                "</DataExtValue></DataExtRet><DataExtRet><DataExtName>Region Code</DataExtName>"
                                "<DataExtValue>NW-1</DataExtValue></DataExtRet>"),
              "<DataExtRet><DataExtName>ABA Routing Number</DataExtName><DataExtType>STR255TYPE</DataExtType>"
              "<DataExtValue>*****0021</DataExtValue></DataExtRet><DataExtRet><DataExtName>Bank Account Number"
              "</DataExtName><DataExtValue>********6789</DataExtValue></DataExtRet><DataExtRet><DataExtName>"
              "Region Code</DataExtName><DataExtValue>NW-1</DataExtValue></DataExtRet>");
    // A name without a value of its own masks nothing of the next field.
    EXPECT_EQ(detail::TraceText("<DataExtName>ABA Routing Number</DataExtName><DataExtName>Region Code"
                                "</DataExtName><DataExtValue>NW-12345</DataExtValue>"),
              "<DataExtName>ABA Routing Number</DataExtName><DataExtName>Region Code</DataExtName>"
              "<DataExtValue>NW-12345</DataExtValue>");
}

TEST(TraceText, RemovesTheBareDeclarationAndTheKnownDoctypesOnly) {
    // The bare declaration and the CA3.0 DOCTYPE go, but the one for 8.0 stays: DOCTYPEs are taken
    // out by known version, not by their general form.
    EXPECT_EQ(detail::TraceText("<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD CA3.0//EN' >"
                                "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 8.0//EN' ><QBXML/>"),
              "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 8.0//EN' ><QBXML/>");
}

TEST(TraceFile, AFolderThatDoesNotExistLeavesTheTraceOff) {
    // The failure comes back as false and not as an exception, so a caller has to look at the
    // result.
    EXPECT_FALSE(detail::StartTraceFile("/nonexistent-folder/x/trace.log", TraceHeader{}));
}

}  // namespace
}  // namespace quadrel
