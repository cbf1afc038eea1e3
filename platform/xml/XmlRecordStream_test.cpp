// The record stream: every text read in pieces of any size reads as the
// whole document reads (its first response's records, that response's
// attributes first, the rest as a document), every text LoadXml refuses is
// refused, and a fault says where it stands.
#include "platform/xml/XmlRecordStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/xml/Escaping.h"
#include "platform/xml/testing/MalformedTexts.h"
#include "platform/xml/testing/MarkupCases.h"
#include "platform/xml/testing/RealResponses.h"

namespace platform {
namespace {

// What a stream handed over.
struct Streamed {
    bool loaded = false;
    XmlLoadFailure failure;
    std::vector<std::string> events;  // the response (ResponseEvent), then each record's markup
    std::string document;             // the rest, as markup
};

// A response as its start tag shows it: its name and its attributes, in
// order (a name given twice is shown twice, as both readings keep it).
std::string ResponseEvent(XmlNode response) {
    std::string event = "response: " + std::string(response.Name());
    for (XmlAttribute attribute : response.Attributes()) {
        event.append(" ").append(attribute.Name()).append("=\"").append(attribute.Value()).append("\"");
    }
    return event;
}

class Recorder final : public XmlRecordStream::Reader {
public:
    void OnResponse(XmlNode response) override { events.push_back(ResponseEvent(response)); }
    void OnRecord(XmlNode record) override {
        // The record stands alone: no parent element, no neighbours.
        EXPECT_EQ(record.Parent().Kind(), XmlNodeKind::Document);
        EXPECT_TRUE(record.NextSibling().Empty());
        events.push_back(record.Markup());
    }
    std::vector<std::string> events;
};

Streamed Stream(std::string_view text, std::size_t piece_size) {
    Recorder recorder;
    XmlRecordStream stream(recorder);
    Streamed result;
    bool going = true;
    for (std::size_t at = 0; at < text.size() && going; at += piece_size) {
        going = stream.Append(text.substr(at, piece_size));
    }
    result.loaded = going && stream.Finish();
    EXPECT_EQ(stream.Failed(), !result.loaded);
    result.failure = stream.LoadFailure();
    result.events = recorder.events;
    result.document = stream.Document().Markup();
    return result;
}

// What the whole document shows of the same text.
Streamed Whole(std::string_view text) {
    XmlDocument document;
    Streamed result;
    result.loaded = document.LoadXml(text);
    if (!result.loaded) return result;
    std::string rest = document.Markup();
    const XmlNode response = document.RootElement().Child(0).Child(0);
    if (!response.Empty()) {
        // The response as its start tag shows it, then its records.
        result.events.push_back(ResponseEvent(response));
        std::size_t from = 0;
        for (XmlNode record : response.ChildNodes()) {
            const std::string markup = record.Markup();
            result.events.push_back(markup);
            from = rest.find(markup, from);
            rest.erase(from, markup.size());
        }
    }
    // The document without the records, as it loads.
    XmlDocument without;
    EXPECT_TRUE(without.LoadXml(rest)) << rest;
    result.document = without.Markup();
    return result;
}

constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 64, 1000, 1 << 20};

// Texts the whole document loads, each read the same way in pieces.
const char* const kReadable[] = {
    // A pretty-printed response as QuickBooks sends them.
    "<?xml version=\"1.0\" ?>\n<QBXML>\n  <QBXMLMsgsRs>\n"
    "    <CustomerQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">\n"
    "      <CustomerRet>\n        <ListID>80000001-1234567890</ListID>\n"
    "        <Name>Abercrombie &amp; Sons</Name>\n        <ParentRef>\n          <FullName>Parent</FullName>\n"
    "        </ParentRef>\n      </CustomerRet>\n      <CustomerRet>\n        <ListID>2</ListID>\n"
    "      </CustomerRet>\n    </CustomerQueryRs>\n  </QBXMLMsgsRs>\n</QBXML>\n",
    // Unbroken, with references, CDATA, blanks alone, line ends, comments
    // and processing instructions inside and between records.
    "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode=\"0\" statusMessage=\"a &quot;b&quot; &amp; c\">"
    "<InvoiceRet><Memo>caf&#233; &#x20AC; &lt;5&gt;</Memo><Other>   </Other><Desc>one\r\ntwo\rthree</Desc>"
    "<Note><![CDATA[<raw> & ]]></Note><!-- a comment --><?pi data?><Empty/></InvoiceRet>"
    "<!-- between --><InvoiceRet a=\"1\" b='two'/><InvoiceRet>\n  <Line><Amount>1.00</Amount>x</Line></InvoiceRet>"
    "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>",
    // Records of a later response stay in the document; the first answer
    // may be empty or hold nothing.
    "<QBXML><QBXMLMsgsRs><BillQueryRs statusCode=\"1\"/><BillQueryRs statusCode=\"0\"><BillRet><TxnID>1</TxnID>"
    "</BillRet></BillQueryRs></QBXMLMsgsRs></QBXML>",
    "<QBXML><QBXMLMsgsRs><HostQueryRs statusCode=\"0\"></HostQueryRs></QBXMLMsgsRs><Other><X/></Other></QBXML>",
    "<QBXML><QBXMLMsgsRs/></QBXML>",
    "<QBXML/>",
    "<a>text alone</a>",
    // A prolog as LoadXml reads it: a byte order mark, a processing
    // instruction, a document type without a system identifier, comments.
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<?qbxml version=\"13.0\"?>\n"
    "<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' >\n<!-- c --><QBXML><QBXMLMsgsRs><R statusCode=\"0\">"
    "<Ret><A>1</A></Ret></R></QBXMLMsgsRs></QBXML>",
    "<!DOCTYPE QBXML [<!ENTITY e \"x > y\">]><QBXML><QBXMLMsgsRs><R><Ret>&e;</Ret></R></QBXMLMsgsRs></QBXML>",
    // What LoadXml takes as it comes: an undeclared entity stays as
    // written, control characters and bytes that are not UTF-8 are text.
    "<QBXML><QBXMLMsgsRs><R statusMessage=\"&nbsp;x\"><Ret><Name>A&nbsp;B</Name><Memo>bell \x07 and \x01</Memo>"
    "<City>K\xF6ln \xC3\xA9</City></Ret></R></QBXMLMsgsRs></QBXML>\n<!-- after -->\n",
    // What else LoadXml takes though XML itself does not: the stream takes
    // the same texts.
    "<QBXML><QBXMLMsgsRs><R s=\"1\" s=\"2\"><Ret a=\"1\" a=\"2\"/><Ret>&#1;</Ret><Ret>1 &amp 2</Ret><Ret>a ]]> b</Ret></R>"
    "</QBXMLMsgsRs></QBXML>",
    // Markup characters where a scan for the markup must not take them as such.
    "<QBXML><QBXMLMsgsRs><R><Ret a=\"x > y\" b='</Ret>' c=\"/\"><A>&lt;Ret&gt;</A><!-- </Ret> -- <Ret> -->"
    "<![CDATA[</Ret><Ret>]]]]><?pi </Ret> ?><B c=\"/\"/></Ret><Ret><Ret><Ret/></Ret></Ret>"
    "<Ret><A><Ret></Ret></A><B>x</B></Ret></R ></QBXMLMsgsRs >"
    "</QBXML>",
};

TEST(XmlRecordStream, EveryTextReadsInPiecesAsTheWholeDocument) {
    for (const char* text : kReadable) {
        const Streamed whole = Whole(text);
        ASSERT_TRUE(whole.loaded) << text;
        for (std::size_t size : kPieceSizes) {
            const Streamed streamed = Stream(text, size);
            ASSERT_TRUE(streamed.loaded) << text << "\nin pieces of " << size << ": " << streamed.failure.Describe();
            EXPECT_EQ(streamed.events, whole.events) << text << "\nin pieces of " << size;
            EXPECT_EQ(streamed.document, whole.document) << text << "\nin pieces of " << size;
        }
    }
}

// The shared start tags, as a response's and as a record's, in pieces that
// end anywhere inside them: each ends where it ends and shows its
// attributes.
TEST(XmlRecordStream, EveryTagOfTheSharedCasesEndsWhereItEnds) {
    for (const testing::MarkupCase& c : testing::kMarkupCases) {
        SCOPED_TRACE(c.tag);
        const std::string tag(c.tag);
        const std::string close = c.empty ? "" : "<Ret><A>1</A></Ret></" + std::string(c.name) + ">";
        const std::string recordClose = c.empty ? "" : "<A>1</A></" + std::string(c.name) + ">";
        const std::string asResponse = "<QBXML><QBXMLMsgsRs>" + tag + close + "</QBXMLMsgsRs></QBXML>";
        const std::string asRecord = "<QBXML><QBXMLMsgsRs><R>" + tag + recordClose + "<Ret/></R></QBXMLMsgsRs></QBXML>";
        std::string shown = "response: " + std::string(c.name);
        for (const auto& [name, value] : c.attributes) {
            shown.append(" ").append(name).append("=\"").append(Unescaped(value)).append("\"");
        }
        for (const bool response : {true, false}) {
            const std::string& text = response ? asResponse : asRecord;
            const Streamed whole = Whole(text);
            ASSERT_TRUE(whole.loaded) << text;
            if (response) {
                EXPECT_EQ(whole.events.at(0), shown);
            }
            for (std::size_t size : kPieceSizes) {
                const Streamed streamed = Stream(text, size);
                ASSERT_TRUE(streamed.loaded) << text << "\nin pieces of " << size << ": " << streamed.failure.Describe();
                EXPECT_EQ(streamed.events, whole.events) << text << "\nin pieces of " << size;
                EXPECT_EQ(streamed.document, whole.document) << text << "\nin pieces of " << size;
            }
        }
    }
}

// Every real QuickBooks answer (QUADREL_REALDATA_DIR's responses) reads in
// pieces as the whole document reads it; a malformed one is refused both
// ways.
TEST(XmlRecordStream, EveryRealAnswerReadsInPiecesAsTheWholeDocument) {
    const std::vector<std::filesystem::path> files = testing::RealResponseFiles();
    if (files.empty()) GTEST_SKIP() << testing::kNoRealResponses;
    std::size_t read = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string text = ReadFileBytes(file);
        const Streamed whole = Whole(text);
        for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size()}) {
            const Streamed streamed = Stream(text, size);
            ASSERT_EQ(streamed.loaded, whole.loaded) << "in pieces of " << size << ": " << streamed.failure.Describe();
            // Of a refused text, the records read before the fault are not
            // taken back; only a text that loads reads record for record.
            if (!whole.loaded) continue;
            EXPECT_EQ(streamed.events, whole.events) << "in pieces of " << size;
            EXPECT_EQ(streamed.document, whole.document) << "in pieces of " << size;
        }
        read += whole.loaded ? 1 : 0;
    }
    EXPECT_GE(read, 20u);
}

TEST(XmlRecordStream, EachRecordReadsItsTextAsSent) {
    std::vector<std::string> names, memos;
    class Values final : public XmlRecordStream::Reader {
    public:
        explicit Values(std::vector<std::string>& memos) : memos_(memos) {}
        void OnRecord(XmlNode record) override { memos_.push_back(record.Child("Memo").Text()); }

    private:
        std::vector<std::string>& memos_;
    } values(memos);
    XmlRecordStream stream(values);
    ASSERT_TRUE(stream.Append("<QBXML><QBXMLMsgsRs><R><Ret><Memo>  two blanks\t</Memo></Ret><Ret><Memo>   </Memo>"
                              "</Ret><Ret><Memo>a &amp; b\r\nc</Memo></Ret></R></QBXMLMsgsRs></QBXML>"));
    ASSERT_TRUE(stream.Finish());
    EXPECT_EQ(memos, (std::vector<std::string>{"  two blanks\t", "   ", "a & b\nc"}));
}

TEST(XmlRecordStream, TheResponseIsShownBeforeItsRecords) {
    class Order final : public XmlRecordStream::Reader {
    public:
        void OnResponse(XmlNode response) override {
            seen.push_back(std::string(response.Attribute("statusCode").Value()) + " with " +
                           std::to_string(response.ChildCount()) + " children");
        }
        void OnRecord(XmlNode record) override { seen.push_back(record.Child("ID").Text()); }
        std::vector<std::string> seen;
    } order;
    XmlRecordStream stream(order);
    const std::string text = "<QBXML><QBXMLMsgsRs><R statusCode=\"3260\"><Ret><ID>1</ID></Ret><Ret><ID>2</ID></Ret>"
                             "</R><R statusCode=\"0\"><Ret><ID>3</ID></Ret></R></QBXMLMsgsRs></QBXML>";
    // The first pieces reach into the first record: the response is known.
    ASSERT_TRUE(stream.Append(text.substr(0, 45)));
    EXPECT_EQ(order.seen, (std::vector<std::string>{"3260 with 0 children"}));
    ASSERT_TRUE(stream.Append(text.substr(45)));
    ASSERT_TRUE(stream.Finish());
    EXPECT_EQ(order.seen, (std::vector<std::string>{"3260 with 0 children", "1", "2"}));
    // The document keeps the first response without its records, and the second whole.
    const XmlNode set = stream.Document().RootElement().Child(0);
    EXPECT_EQ(set.Child(0).ChildCount(), 0u);
    EXPECT_EQ(set.Child(0).Attribute("statusCode").Value(), "3260");
    EXPECT_EQ(set.Child(1).Child(0).Child("ID").Text(), "3");
}

TEST(XmlRecordStream, EveryTextTheDocumentRefusesIsRefused) {
    // Faults inside a record, between records and after them, beside the
    // faults of any text.
    using namespace std::string_view_literals;
    const std::string_view record_faults[] = {
        "<QBXML><QBXMLMsgsRs><R><Ret><A>1</B></Ret></R></QBXMLMsgsRs></QBXML>",
        "<QBXML><QBXMLMsgsRs><R><Ret><A>1</A></Ret><Ret><A></Ret></R></QBXMLMsgsRs></QBXML>",
        "<QBXML><QBXMLMsgsRs><R><Ret/><Ret><A>1 < 2</A></Ret></R></QBXMLMsgsRs></QBXML>",
        "<QBXML><QBXMLMsgsRs><R><Ret/></R></QBXMLMsgsRs></QBXML><QBXML/>",
        "<QBXML><QBXMLMsgsRs><R><Ret><A>1</A></Ret></R></QBXMLMsgsRs>",
        "<QBXML><QBXMLMsgsRs><R><Ret><A>1</A></Ret>",
        // A NUL byte ends the text for LoadXml, even where a record alone
        // would end with it.
        "<QBXML><QBXMLMsgsRs><R><Ret><A>1</A></Ret\0\0><Ret/></R></QBXMLMsgsRs></QBXML>"sv,
    };
    std::vector<std::string_view> cases(std::begin(testing::kMalformedTexts), std::end(testing::kMalformedTexts));
    cases.insert(cases.end(), std::begin(record_faults), std::end(record_faults));
    for (const std::string_view text : cases) {
        XmlDocument document;
        ASSERT_FALSE(document.LoadXml(text)) << text;
        for (std::size_t size : kPieceSizes) {
            const Streamed streamed = Stream(text, size);
            EXPECT_FALSE(streamed.loaded) << text << "\nin pieces of " << size;
            EXPECT_FALSE(streamed.failure.reason.empty()) << text;
            EXPECT_EQ(streamed.document, "") << text;
            EXPECT_EQ(streamed.failure.Describe().rfind("The XML text is not well-formed: ", 0), 0u);
        }
    }
}

TEST(XmlRecordStream, AFaultSaysWhereTheWholeDocumentSaysItStands) {
    const char* const cases[] = {
        // In the envelope, before any record.
        "<?xml version=\"1.0\"?>\n<QBXML>\n <QBXMLMsgsRs>\n  <R>\n </QBXMLMsgsRs>\n</QBXML>",
        // Inside the second record.
        "<QBXML>\n<QBXMLMsgsRs>\n<R>\n<Ret><A>1</A></Ret>\n<Ret>\n  <A>1</B>\n</Ret>\n</R></QBXMLMsgsRs></QBXML>",
        // Markup no text holds, inside a record and between records.
        "<QBXML>\n<QBXMLMsgsRs>\n<R>\n<Ret><A>1</A></Ret>\n<Ret>\n  <A>1 < 2</A>\n</Ret>\n</R></QBXMLMsgsRs></QBXML>",
        "<QBXML><QBXMLMsgsRs><R>\n<Ret/>\n<!DOCTYPE x>\n<Ret/></R></QBXMLMsgsRs></QBXML>",
        "<QBXML><QBXMLMsgsRs><R><Ret><A x=\"1\" <B/></A></Ret></R></QBXMLMsgsRs></QBXML>",
        // After the records.
        "<QBXML><QBXMLMsgsRs>\n<R><Ret/></R>\n</QBXMLMsgsRs>\n</QBXML>\n<QBXML/>",
    };
    for (const char* text : cases) {
        XmlDocument whole;
        ASSERT_FALSE(whole.LoadXml(text)) << text;
        for (std::size_t size : {std::size_t{3}, std::size_t{1} << 20}) {
            const Streamed streamed = Stream(text, size);
            ASSERT_FALSE(streamed.loaded) << text;
            EXPECT_EQ(streamed.failure.Describe(), whole.LoadFailure().Describe()) << text;
            EXPECT_EQ(streamed.failure.offset, whole.LoadFailure().offset) << text;
        }
    }
}

TEST(XmlRecordStream, OnlyTheRecordBeingReadIsHeld) {
    // A long response in small pieces: each record is handed over by the
    // time the piece after its end is read.
    class Counting final : public XmlRecordStream::Reader {
    public:
        void OnRecord(XmlNode) override { ++records; }
        std::size_t records = 0;
    } counting;
    XmlRecordStream stream(counting);
    ASSERT_TRUE(stream.Append("<QBXML><QBXMLMsgsRs><R>"));
    const std::string record = "<Ret><Memo>" + std::string(500, 'x') + "</Memo></Ret>";
    for (std::size_t i = 1; i <= 1000; ++i) {
        ASSERT_TRUE(stream.Append(record));
        EXPECT_EQ(counting.records, i);
    }
    ASSERT_TRUE(stream.Append("</R></QBXMLMsgsRs></QBXML>"));
    ASSERT_TRUE(stream.Finish());
    EXPECT_EQ(stream.Document().Markup(), "<QBXML><QBXMLMsgsRs><R/></QBXMLMsgsRs></QBXML>");
}

}  // namespace
}  // namespace platform
