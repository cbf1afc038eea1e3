// Writing records as text: what the cursor writer gives is what plain
// appends give, however the pieces fall across the room it takes.
#include "sandbox/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace qbsandbox {
namespace {

// A record long enough to take the writer's room several times over, with
// every character that must be replaced, in texts, names and attributes.
std::string LongRecord(int lines) {
    std::string text = "<InvoiceRet a=\"x &amp; &quot;y&quot;\"><TxnID>1-2</TxnID>";
    for (int i = 0; i < lines; ++i) {
        text += "<InvoiceLineRet><Desc>A &lt;b&gt; &amp; \"c\"&#13;d " + std::to_string(i) +
                "</Desc><Quantity>" + std::to_string(i) + "</Quantity><Other/></InvoiceLineRet>";
    }
    return text + "</InvoiceRet>";
}

std::string ExpectedRecord(int lines, int depth, bool attributes) {
    const std::string in(static_cast<std::size_t>(depth), ' ');
    std::string text = "\n" + in + (attributes ? "<InvoiceRet a=\"x &amp; &quot;y&quot;\">" : "<InvoiceRet>") +
                       "\n" + in + " <TxnID>1-2</TxnID>";
    for (int i = 0; i < lines; ++i) {
        text += "\n" + in + " <InvoiceLineRet>\n" + in + "  <Desc>A &lt;b&gt; &amp; \"c\"&#13;d " +
                std::to_string(i) + "</Desc>\n" + in + "  <Quantity>" + std::to_string(i) + "</Quantity>\n" + in +
                (attributes ? "  <Other />" : "  <Other></Other>") + "\n" + in + " </InvoiceLineRet>";
    }
    return text + "\n" + in + "</InvoiceRet>";
}

TEST(XmlTextTest, RecordsAndNodesAreWrittenWholeAfterWhatTheAnswerHolds) {
    for (const int lines : {0, 1, 400}) {
        for (const int depth : {0, 3, 70}) {
            pugi::xml_document document;
            const std::string source = LongRecord(lines);
            ASSERT_TRUE(document.load_buffer(source.data(), source.size(), pugi::parse_default,
                                             pugi::encoding_utf8));
            std::string record = "<head>";
            AppendRecord(record, document.first_child(), RecordView{}, depth);
            EXPECT_EQ(record, "<head>" + ExpectedRecord(lines, depth, false)) << lines << " lines at " << depth;
            std::string node = "<head>";
            AppendNode(node, document.first_child(), depth);
            EXPECT_EQ(node, "<head>" + ExpectedRecord(lines, depth, true)) << lines << " lines at " << depth;
        }
    }
}

TEST(XmlTextTest, RoomReservedWhileWritingKeepsWhatWasWritten) {
    pugi::xml_document document;
    const std::string source = LongRecord(50);
    ASSERT_TRUE(document.load_buffer(source.data(), source.size()));
    std::string answer = "<head>";
    {
        TextOut out(answer);
        AppendRecord(out, document.first_child(), RecordView{}, 3);
        out.Reserve(std::size_t{40} << 20);
        AppendRecord(out, document.first_child(), RecordView{}, 3);
        EXPECT_EQ(out.Size(), 6 + 2 * ExpectedRecord(50, 3, false).size());
    }
    EXPECT_EQ(answer, "<head>" + ExpectedRecord(50, 3, false) + ExpectedRecord(50, 3, false));
}

TEST(XmlTextTest, AnAnswerHandedOverInPiecesReadsAsTheWholeText) {
    pugi::xml_document document;
    const std::string source = LongRecord(50);
    ASSERT_TRUE(document.load_buffer(source.data(), source.size()));
    const std::string record = ExpectedRecord(50, 3, false);
    constexpr std::size_t kSmallPiece = 1000;
    platform::ResponsePieces pieces;
    std::string rest = "<head>";
    {
        TextOut out(rest, &pieces, kSmallPiece);
        for (int i = 0; i < 10; ++i) {
            AppendRecord(out, document.first_child(), RecordView{}, 3);
            if (i == 1) out.Reserve(std::size_t{40} << 20);
        }
        EXPECT_EQ(out.Written(), 6 + 10 * record.size());
    }
    rest += "</head>";
    ASSERT_GT(pieces.size(), 5u);
    for (const std::string& piece : pieces) EXPECT_GE(piece.size(), kSmallPiece);
    std::string expected = "<head>";
    for (int i = 0; i < 10; ++i) expected += record;
    pieces.push_back(rest);
    EXPECT_EQ(platform::JoinPieces(pieces), expected + "</head>");
}

}  // namespace
}  // namespace qbsandbox
