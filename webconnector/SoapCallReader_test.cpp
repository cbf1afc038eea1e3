// Reading calls as their bodies arrive: in one part and in parts of every
// size, a call reads as ReadSoapCall reads it whole.
#include "webconnector/SoapCallReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/xml/testing/EscapeCases.h"
#include "platform/xml/testing/MarkupCases.h"

namespace webconnector {
namespace {

const std::string kOpen = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
const std::string kClose = "</soap:Body></soap:Envelope>";
const std::string kMethod = "<receiveResponseXML xmlns=\"http://developer.intuit.com/\"><ticket>t</ticket>";
const std::string kEnd = "<hresult /><message /></receiveResponseXML>" + kClose;

std::string Answer(const std::string& response) { return kOpen + kMethod + response + kEnd; }

// What a reader handed over before the call was whole: the tickets it
// asked about, and the pieces.
struct Handed {
    std::vector<std::string> tickets;
    platform::ResponsePieces pieces;
};

// The body handed over in parts of `part` bytes (0: one part); given
// `handed`, the answer's pieces go there as they are made.
SoapCall Read(const std::string& body, std::size_t part, std::size_t limit = std::size_t{1} << 30,
              std::size_t pieceSize = SoapCallReader::kPieceSize, Handed* handed = nullptr) {
    SoapCallReader reader(limit, body.size(), pieceSize);
    if (handed != nullptr) {
        reader.HandPiecesOver(
            [handed](const std::string& ticket) {
                handed->tickets.push_back(ticket);
                return true;
            },
            [handed](std::string&& piece) { handed->pieces.push_back(std::move(piece)); });
    }
    const std::size_t step = part == 0 ? std::max<std::size_t>(body.size(), 1) : part;
    for (std::size_t at = 0; at < body.size(); at += step) {
        if (!reader.Add(std::string_view(body).substr(at, step))) throw std::length_error("over the limit");
    }
    return reader.Finish();
}

constexpr std::size_t kParts[] = {0, 1, 2, 3, 5, 7, 64, 4096};

struct ReadCase {
    const char* what;
    std::string body;
    const char* method;
    std::vector<std::pair<std::string, std::string>> parameters;  // with the response's text
};

// Runs of every length up to 24 characters between references: the escaped
// text, and what it reads as.
std::pair<std::string, std::string> RunsOfEveryLength() {
    static constexpr std::pair<const char*, char> kReferences[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'},
                                                                 {"&#62;", '>'}};
    std::pair<std::string, std::string> texts;
    for (std::size_t run = 0; run <= 24; ++run) {
        const std::string chars(run, static_cast<char>('a' + run % 26));
        const auto& [reference, c] = kReferences[run % std::size(kReferences)];
        texts.first += chars + reference;
        texts.second += chars + c;
    }
    return texts;
}

TEST(SoapCallReader, ReadsACallAlikeInOnePartAndInMany) {
    const auto [runs, runsRead] = RunsOfEveryLength();
    const std::vector<ReadCase> cases = {
        {"runs of every length between references", Answer("<response>" + runs + "x</response>"),
         "receiveResponseXML", {{"ticket", "t"}, {"response", runsRead + "x"}, {"hresult", ""}, {"message", ""}}},
        {"references of every kind, split wherever the parts end",
         Answer("<response>&lt;QBXML&gt;a &amp; b&#60;&#x3C;&quot;&apos;&#233;&#x1F600;&lt;/QBXML&gt;\r\n</response>"),
         "receiveResponseXML",
         {{"ticket", "t"}, {"response", "<QBXML>a & b<<\"'\xC3\xA9\xF0\x9F\x98\x80</QBXML>\r\n"}, {"hresult", ""},
          {"message", ""}}},
        {"a control character as .NET writes it", Answer("<response>a&#x3;b&#11;</response>"), "receiveResponseXML",
         {{"ticket", "t"}, {"response", "a\x03" "b\x0B"}, {"hresult", ""}, {"message", ""}}},
        {"a CDATA section with brackets, blank text around it dropped",
         Answer("<response>\n  <![CDATA[<a>]b]]c]]]>\n</response>"), "receiveResponseXML",
         {{"ticket", "t"}, {"response", "<a>]b]]c]"}, {"hresult", ""}, {"message", ""}}},
        {"comments and instructions passed over, the text's own blanks kept",
         Answer("<response><!-- a -- b --><?pi x?>  a b <!---->\n</response>"), "receiveResponseXML",
         {{"ticket", "t"}, {"response", "  a b "}, {"hresult", ""}, {"message", ""}}},
        {"an empty answer, closed at once", Answer("<response />"), "receiveResponseXML",
         {{"ticket", "t"}, {"response", ""}, {"hresult", ""}, {"message", ""}}},
        {"an answer of blanks only", Answer("<response> \n </response>"), "receiveResponseXML",
         {{"ticket", "t"}, {"response", ""}, {"hresult", ""}, {"message", ""}}},
        {"a failure: the response empty, the message the large parameter",
         kOpen + "<receiveResponseXML xmlns=\"http://developer.intuit.com/\"><ticket>t</ticket><hresult>0x80040400"
                 "</hresult><message>QuickBooks found an error &amp; stopped: " + std::string(300, 'x') +
             "</message><response></response></receiveResponseXML>" + kClose,
         "receiveResponseXML",
         {{"ticket", "t"}, {"hresult", "0x80040400"},
          {"message", "QuickBooks found an error & stopped: " + std::string(300, 'x')}, {"response", ""}}},
        {"prefixes of the caller's own, a header passed over",
         "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:q=\"http://developer.intuit.com/\"><S:Header><q:response>h</q:response></S:Header><S:Body>\n"
         "<!-- the call --><q:receiveResponseXML><q:ticket>t</q:ticket><q:response a='>'>&lt;x/&gt;</q:response>"
         "</q:receiveResponseXML></S:Body></S:Envelope>",
         "receiveResponseXML", {{"ticket", "t"}, {"response", "<x/>"}}},
        {"another call, read whole",
         kOpen + "<clientVersion xmlns=\"http://developer.intuit.com/\"><strVersion><![CDATA[ <2.0> ]]></strVersion>"
                 "</clientVersion>" + kClose,
         "clientVersion", {{"strVersion", " <2.0> "}}},
    };
    // Pieces of two bytes: blank text dropped after it filled pieces. Handed
    // over as they are made, the pieces and the call's rest are the same
    // text: none went that white space at the end took back.
    for (const ReadCase& c : cases) {
        for (const std::size_t pieceSize : {SoapCallReader::kPieceSize, std::size_t{2}}) {
            for (const std::size_t part : kParts) {
                for (const bool handing : {false, true}) {
                    Handed handed;
                    SoapCall call = Read(c.body, part, std::size_t{1} << 30, pieceSize, handing ? &handed : nullptr);
                    EXPECT_EQ(call.method, c.method) << c.what << ", parts of " << part;
                    const platform::ResponsePieces pieces = call.TakePieces("response");
                    for (auto& [name, value] : call.parameters) {
                        if (name == "response") value = platform::JoinPieces(handed.pieces) + platform::JoinPieces(pieces);
                    }
                    EXPECT_EQ(call.parameters, c.parameters)
                        << c.what << ", parts of " << part << ", pieces of " << pieceSize << (handing ? ", handed" : "");
                }
            }
        }
    }
}

// The shared references, in the answer's text as it arrives: each reads as
// XML reads it, and one XML refuses refuses the call; the shared start tags
// as the answer's own end where they end.
TEST(SoapCallReader, ReadsTheSharedReferencesAndTagsAsXmlReadsThem) {
    for (const platform::testing::ReferenceCase& c : platform::testing::kReferenceCases) {
        const std::string body = Answer("<response>" + std::string(c.text) + "</response>");
        for (const std::size_t part : kParts) {
            try {
                SoapCall call = Read(body, part);
                EXPECT_TRUE(c.well_formed) << "taken: " << c.text << ", parts of " << part;
                EXPECT_EQ(call.Take("response"), c.read) << c.text << ", parts of " << part;
            } catch (const SoapFault&) {
                EXPECT_FALSE(c.well_formed) << "refused: " << c.text << ", parts of " << part;
            }
        }
    }
    for (const platform::testing::MarkupCase& c : platform::testing::kMarkupCases) {
        if (c.empty) continue;
        std::string tag(c.tag);
        tag.replace(1, c.name.size(), "response");
        const std::string body = Answer(tag + "&lt;x/&gt;</response>");
        for (const std::size_t part : kParts) {
            SoapCall call = Read(body, part);
            EXPECT_EQ(call.Take("response"), "<x/>") << c.tag << ", parts of " << part;
        }
    }
}

TEST(SoapCallReader, HandsPiecesOverOnlyForACallWhoseOpeningNamesItsTicketPlainly) {
    const std::string text(40, 'x');
    const auto body = [&text](const std::string& ticket) {
        return kOpen + "<receiveResponseXML xmlns=\"http://developer.intuit.com/\">" + ticket + "<response>" + text +
               "</response>" + kEnd;
    };
    const struct {
        std::string ticket;
        std::vector<std::string> asked;  // what the reader asked about
    } cases[] = {
        {"<ticket>T-1</ticket>", {"T-1"}},
        {"<ticket>a&amp;b</ticket>", {}},
        {"<ticket><!-- c -->t</ticket>", {}},
        {"<ticket/>", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        for (const std::size_t part : {std::size_t{0}, std::size_t{3}}) {
            Handed handed;
            SoapCall call = Read(body(c.ticket), part, std::size_t{1} << 30, 8, &handed);
            EXPECT_EQ(handed.tickets, c.asked) << c.ticket;
            EXPECT_EQ(handed.pieces.size(), c.asked.empty() ? 0u : 5u) << c.ticket;
            EXPECT_EQ(platform::JoinPieces(handed.pieces) + platform::JoinPieces(call.TakePieces("response")), text)
                << c.ticket;
        }
    }
}

TEST(SoapCallReader, HandsALargeAnswerOverInPiecesAsReadSoapCallReadsItWhole) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string escaped;
    std::string text;
    for (int i = 0; escaped.size() < 3 * kPiece; ++i) {
        escaped += "&lt;InvoiceRet&gt;&lt;TxnID&gt;" + std::to_string(i) + "&lt;/TxnID&gt;&lt;/InvoiceRet&gt;";
        text += "<InvoiceRet><TxnID>" + std::to_string(i) + "</TxnID></InvoiceRet>";
    }
    const std::string body = Answer("<response>" + escaped + "</response>");
    for (const std::size_t part : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{100003}}) {
        SoapCall call = Read(body, part, body.size(), kPiece);
        const platform::ResponsePieces pieces = call.TakePieces("response");
        ASSERT_EQ(pieces.size(), text.size() / kPiece + 1) << "parts of " << part;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_EQ(pieces[i].size(), kPiece);
        EXPECT_TRUE(platform::JoinPieces(pieces) == text) << "parts of " << part;
    }
    EXPECT_TRUE(ReadSoapCall(body).Text("response") == text);

    // A body whose length was not told beforehand (chunked).
    SoapCallReader reader(body.size(), 0, kPiece);
    for (std::size_t at = 0; at < body.size(); at += 4096) ASSERT_TRUE(reader.Add(std::string_view(body).substr(at, 4096)));
    SoapCall call = reader.Finish();
    EXPECT_TRUE(call.Text("response") == text);  // read as one text too
    EXPECT_TRUE(call.Take("response") == text);
    EXPECT_TRUE(platform::JoinPieces(call.TakePieces("response")) == "");  // taken already
}

TEST(SoapCallReader, RefusesWhatIsNotACallWithASoapFault) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"an element in the answer", Answer("<response>a<b/></response>")},
        {"text and CDATA mixed", Answer("<response>a<![CDATA[b]]></response>")},
        {"text, a comment, text", Answer("<response>a<!-- c -->b</response>")},
        {"two CDATA sections", Answer("<response><![CDATA[a]]><![CDATA[b]]></response>")},
        {"a reference XML does not know", Answer("<response>a &nbsp; b</response>")},
        {"a reference to no character", Answer("<response>&#0;</response>")},
        {"a reference to half a character", Answer("<response>&#xD800;</response>")},
        {"a reference never finished", Answer("<response>a &lt</response>")},
        {"a NUL character in the answer", Answer(std::string("<response>a\0b</response>", 24))},
        {"a NUL character in a comment of the answer", Answer(std::string("<response><!--\0-->a</response>", 30))},
        {"markup of no kind", Answer("<response><!DOCTYPE x></response>")},
        {"the answer never closed", kOpen + kMethod + "<response>&lt;QBXML&gt;"},
        {"the answer closed by another name", Answer("<response>a</responsE>")},
        {"the answer given twice", Answer("<response>a</response><response>b</response>")},
        {"the call in another namespace",
         kOpen + "<receiveResponseXML xmlns=\"urn:other\"><response>a</response></receiveResponseXML>" + kClose},
        {"a document type declaration", "<!DOCTYPE x>" + Answer("<response>a</response>")},
        {"not XML", "not xml"},
    };
    for (const auto& [what, body] : cases) {
        for (const std::size_t part : kParts) {
            try {
                Read(body, part);
                ADD_FAILURE() << "taken: " << what << ", parts of " << part;
            } catch (const SoapFault& fault) {
                EXPECT_TRUE(fault.Client()) << what;
            }
        }
    }
}

TEST(SoapCallReader, TakesNoByteBeyondTheLimit) {
    const std::string body = Answer("<response>" + std::string(1000, 'a') + "</response>");
    EXPECT_NO_THROW(Read(body, 7, body.size()));
    EXPECT_THROW(Read(body, 7, body.size() - 1), std::length_error);
    EXPECT_THROW(Read(body, 0, body.size() - 1), std::length_error);
}

}  // namespace
}  // namespace webconnector
