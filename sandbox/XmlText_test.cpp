// Writing records as text: what the cursor writer gives is what plain
// appends give, however the pieces fall across the room it takes and
// wherever a stored text or name lies in memory; references show the
// current names of what they name.
#include "sandbox/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/xml/testing/EscapeCases.h"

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
    platform::PieceCollector collector;
    platform::ResponsePieces& pieces = collector.pieces;
    std::string rest = "<head>";
    {
        TextOut out(rest, &collector, kSmallPiece);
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

TEST(XmlTextTest, TextsAreEscapedWhateverTheirLengthWhereverTheyStartAndWhereverTheirMarkupIs) {
    // Texts are measured in aligned blocks: every start within a block,
    // lengths across two and three blocks, the character to replace first,
    // inside and last, in text and in an attribute.
    for (const char special : {'\0', '&', '<', '>', '"', '\r', '\t', '\n'}) {
        for (std::size_t length = 0; length <= 40; ++length) {
            for (std::size_t at : {std::size_t{0}, length / 2, length == 0 ? 0 : length - 1}) {
                std::string text(length, 'x');
                for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
                if (special != '\0' && length > 0) text[at] = special;
                for (std::size_t start = 0; start < 16; ++start) {
                    alignas(16) char stored[80] = {};
                    std::memcpy(stored + start, text.c_str(), text.size() + 1);
                    for (const bool attribute : {false, true}) {
                        std::string expected = "<";
                        AppendEscaped(expected, std::string_view(text), attribute);
                        std::string written = "<";
                        {
                            TextOut out(written);
                            out.Escaped(static_cast<const char*>(stored + start), attribute);
                        }
                        ASSERT_EQ(written, expected) << "\"" << text << "\" from " << start << (attribute ? " in an attribute" : "");
                    }
                }
            }
        }
    }
}

TEST(XmlTextTest, EveryCharacterReadsBackAsItWasInTextsAndAttributeValues) {
    // The shared cases: a reader takes a raw tab or line feed in an
    // attribute value for a blank and a raw CR LF anywhere for LF.
    for (const platform::testing::EscapeCase& c : platform::testing::kEscapeCases) {
        SCOPED_TRACE(c.value);
        for (const bool attribute : {false, true}) {
            const std::string expected = attribute ? c.attribute : c.text;
            std::string viewed;
            AppendEscaped(viewed, std::string_view(c.value), attribute);
            EXPECT_EQ(viewed, expected);
            std::string stored;
            AppendEscaped(stored, c.value, attribute);
            EXPECT_EQ(stored, expected);
        }
        // A stored report cell and a stored record's text, as answers write
        // them, read back by a reader of answers.
        pugi::xml_document document;
        pugi::xml_node row = document.append_child("DataRow");
        row.append_attribute("value").set_value(c.value);
        row.append_child("Memo").text().set(c.value);
        std::string answer;
        AppendNode(answer, row, 0);
        EXPECT_EQ(answer, "\n<DataRow value=\"" + std::string(c.attribute) + "\">\n <Memo>" + c.text +
                              "</Memo>\n</DataRow>");
        AppendRecord(answer, row, RecordView{}, 0);
        pugi::xml_document read;
        ASSERT_TRUE(read.load_string(("<A>" + answer + "</A>").c_str()));
        for (pugi::xml_node written : read.child("A").children()) {
            EXPECT_STREQ(written.child_value("Memo"), c.value) << written.name();
        }
        EXPECT_STREQ(read.child("A").child("DataRow").attribute("value").value(), c.value);
    }
}

TEST(XmlTextTest, ElementsOfEveryNameLengthAreWrittenWhole) {
    for (std::size_t length = 1; length <= 40; ++length) {
        const std::string name(length, 'N');
        const std::string source = "<R><" + name + ">v &amp; w</" + name + "><" + name + "/><" + name + "><" + name +
                                   ">deep</" + name + "></" + name + "></R>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(source.data(), source.size(),
                                         pugi::parse_default | pugi::parse_embed_pcdata));
        std::string written;
        AppendRecord(written, document.first_child(), RecordView{}, 1);
        EXPECT_EQ(written, "\n <R>\n  <" + name + ">v &amp; w</" + name + ">\n  <" + name + "></" + name + ">\n  <" +
                               name + ">\n   <" + name + ">deep</" + name + ">\n  </" + name + ">\n </R>")
            << length;
    }
}

TEST(XmlTextTest, ReferencesShowTheCurrentNameOfWhatTheyName) {
    // Stored records name list records by id and by the name they had then.
    const std::map<std::string, std::string, std::less<>> current = {
        {"1-A", "Alder & Sons:Kitchen"}, {"2-B", "Birch"}, {"4-D", ""}};
    std::vector<std::string> asked;
    RecordView view;
    view.current_names = std::make_shared<CurrentNames>([&](std::string_view, std::string_view id) -> std::string_view {
        asked.emplace_back(id);
        const auto found = current.find(id);
        return found == current.end() ? std::string_view() : std::string_view(found->second);
    });
    struct Case {
        const char* reference;  // inside <R>
        const char* written;    // each line after its line end and the record's indent
    };
    const Case cases[] = {
        {"<CustomerRef><ListID>1-A</ListID><FullName>Alder</FullName></CustomerRef>",
         "<CustomerRef>|  <ListID>1-A</ListID>|  <FullName>Alder &amp; Sons:Kitchen</FullName>| </CustomerRef>"},
        // The name before the id, as a hand-written file may hold it.
        {"<ItemRef><FullName>Old</FullName><ListID>2-B</ListID></ItemRef>",
         "<ItemRef>|  <FullName>Birch</FullName>|  <ListID>2-B</ListID>| </ItemRef>"},
        // Unknown ids, records without a name and references by name alone
        // show the stored name.
        {"<ClassRef><ListID>3-C</ListID><FullName>Gone</FullName></ClassRef>",
         "<ClassRef>|  <ListID>3-C</ListID>|  <FullName>Gone</FullName>| </ClassRef>"},
        {"<TermsRef><ListID>4-D</ListID><FullName>Net 30</FullName></TermsRef>",
         "<TermsRef>|  <ListID>4-D</ListID>|  <FullName>Net 30</FullName>| </TermsRef>"},
        {"<SalesRepRef><FullName>Kim</FullName></SalesRepRef>", "<SalesRepRef>|  <FullName>Kim</FullName>| </SalesRepRef>"},
        // Only references are named anew.
        {"<Customer><ListID>1-A</ListID><FullName>Alder</FullName></Customer>",
         "<Customer>|  <ListID>1-A</ListID>|  <FullName>Alder</FullName>| </Customer>"},
    };
    for (const Case& c : cases) {
        const std::string source = std::string("<R>") + c.reference + "</R>";
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(source.data(), source.size(),
                                         pugi::parse_default | pugi::parse_embed_pcdata));
        std::string expected = "\n<R>\n ";
        for (const char* at = c.written; *at != '\0'; ++at) expected += *at == '|' ? std::string("\n") : std::string(1, *at);
        expected += "\n</R>";
        std::string written;
        AppendRecord(written, document.first_child(), view, 0);
        EXPECT_EQ(written, expected) << c.reference;
    }
    // Each id is asked for once, however often it is named.
    std::string again;
    pugi::xml_document document;
    const std::string twice = "<R><ItemRef><ListID>2-B</ListID><FullName>x</FullName></ItemRef>"
                              "<ItemRef><ListID>2-B</ListID><FullName>y</FullName></ItemRef></R>";
    ASSERT_TRUE(document.load_buffer(twice.data(), twice.size()));
    AppendRecord(again, document.first_child(), view, 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "2-B"), 1);
}

TEST(XmlTextTest, CurrentNamesKeepEveryIdTheyWereAskedFor) {
    // Enough ids that the table grows several times; each keeps its name.
    int asked = 0;
    CurrentNames names([&](std::string_view element, std::string_view id) -> std::string_view {
        ++asked;
        static std::map<std::string, std::string, std::less<>> made;
        const std::string name = std::string(element) + "<" + std::string(id) + ">";
        return made.emplace(name, name).first->second;
    });
    std::vector<std::string> ids;
    for (int i = 0; i < 1000; ++i) ids.push_back(std::to_string(0x80000000 + i * 7) + "-1672531200");
    ids.push_back("7");
    // One id names a record in each list: a vendor and an item may share it,
    // and elements of the same length and letters are told apart.
    const std::vector<std::string> elements = {"VendorRef", "ItemRef", "VxxxxrRef", "PrefVendorRef"};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& id : ids) {
            for (const std::string& element : elements) {
                ASSERT_EQ(names.Of(element, id), element + "&lt;" + id + "&gt;") << element << " " << id;
            }
        }
    }
    EXPECT_EQ(asked, static_cast<int>(ids.size() * elements.size()));
    EXPECT_EQ(names.Of("ItemRef", ""), "");
    EXPECT_EQ(asked, static_cast<int>(ids.size() * elements.size()));
}

}  // namespace
}  // namespace qbsandbox
