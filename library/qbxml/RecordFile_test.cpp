// The library's record file: writing, reading back, missing files.
#include <gtest/gtest.h>

#include "library/framework/FrameworkInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace quadrel {
namespace {

class RecordFileTest : public testing::SessionTest {
protected:
    // Members initialise in declaration order, so the folder must stay above the path built from
    // it.
    platform::TemporaryFolder folder;
    std::filesystem::path path = folder / "records.xml";
    xmlBldr b;
};

TEST_F(RecordFileTest, AnEmptyFileIsTheRootAndTheContainer) {
    b.IOClear();
    EXPECT_EQ(b.SaveToFile(path), 0);
    EXPECT_EQ(platform::ReadFileBytes(path),
              "<Quadrel><QBXMLMsgsRq onError = \"continueOnError\"></QBXMLMsgsRq></Quadrel>\r\n");
    const XmlDom document = b.ReadXml(path);
    // SaveToFile itself closes the message set and the root, so a builder that has only been
    // cleared already saves a well-formed document.
    ASSERT_TRUE(document->Loaded());
    EXPECT_EQ(document->Child(0).BaseName(), "Quadrel");
    EXPECT_EQ(document->Child(0).Child(0).BaseName(), "QBXMLMsgsRq");
}

TEST_F(RecordFileTest, CharactersBeyondAsciiReadBackAsWritten) {
    // Written as the references of their code points, so the file is ASCII;
    // a reference as text ("&#150;") stays text.
    const std::string memo = "5 \xE2\x82\xAC \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9 \xCE\xA9 \xC2\x80 &#150;";
    b.IOClear();
    b.CreateElement("Memo", memo);
    b.SaveToFile(path);
    // The raw bytes are checked because reading back alone would not show how each character was
    // stored. U+0080 is written in hexadecimal, which the reader's search for "&#1" passes over;
    // as "&#128;" it would come back as the euro sign.
    EXPECT_NE(platform::ReadFileBytes(path).find(
                  "5 &#8364; &#8212; &#8220;quoted&#8221; caf&#233; &#937; &#x80; &amp;#150;"),
              std::string::npos);
    EXPECT_EQ(b.ReadXml(path)->Child(0).Child(0).Child(0).Text(), memo);
}

TEST_F(RecordFileTest, AnOlderFilesCodePageReferencesReadAsTheirCharacters) {
    // Older writers wrote the code page's byte: &#128; meant the euro sign.
    platform::WriteFileAtomically(path, "<Quadrel><QBXMLMsgsRq onError = \"continueOnError\"><Memo>"
                                        "&#128;5 &#147;q&#148; &#129; caf&#233;</Memo></QBXMLMsgsRq></Quadrel>\r\n");
    // "&#128;" gives 100 + 2 * 10 + 8 = 128, inside 128-159, so it is mapped through the code
    // page. "&#233;" does not start with "&#1" and is left to the XML parser. The expected literal
    // is split after \xAC because the hex escape would otherwise take in the digit 5.
    EXPECT_EQ(b.ReadXml(path)->Child(0).Child(0).Child(0).Text(),
              "\xE2\x82\xAC" "5 \xE2\x80\x9Cq\xE2\x80\x9D \xC2\x81 caf\xC3\xA9");
}

class Terms final : public yxBase {
public:
    std::int32_t XMLInsert(xmlBldr&) override { return 0; }
    std::int32_t XMLQueryRs(xmlBldr& b) override {
        b.CreateElement("Name", "Net 30");
        // The third argument gates the element: it is left out while the session's version is
        // below 2.0.
        b.CreateElement("StdDueDays", "30", Amount::FromWhole(2));
        return 0;
    }
    std::int32_t XMLModify(xmlBldr&) override { return 0; }
    std::int32_t ObjectType() const override { return 24; }
    void FromDom(platform::XmlNode) override {}
};

TEST_F(RecordFileTest, RecordsAreQueryResponsesAndGatedElementsFollowTheSession) {
    Terms terms;
    b.IOClear();
    b.InsertQueryRs(terms, 1);
    b.SaveToFile(path);
    const XmlDom before_session = b.ReadXml(path);
    // The steps down are root, message set, response, record.
    const platform::XmlNode ret = before_session->Child(0).Child(0).Child(0).Child(0);
    EXPECT_EQ(ret.BaseName(), "StandardTermsRet");
    EXPECT_EQ(ret.ChildCount(), 1u);  // StdDueDays needs qbXML 2.0

    Session().SessionVersion = Amount::FromWhole(2);
    // Saving leaves the text in the builder, closing tags included, so it must be cleared before
    // the next document.
    b.IOClear();
    b.InsertQueryRs(terms, 1);
    b.SaveToFile(path);
    EXPECT_EQ(b.ReadXml(path)->Child(0).Child(0).Child(0).Child(0).ChildCount(), 2u);
}

TEST_F(RecordFileTest, MissingOrMalformedFilesGiveAnEmptyDocument) {
    // A missing file skips the load, yet the returned pointer is still set and can be
    // dereferenced.
    EXPECT_EQ(b.ReadXml(folder / "none.xml")->ChildCount(), 0u);
    b.IOClear();
    b.SaveToFile(path);
    b.SaveToFile(path);  // a second save closes the container again
    EXPECT_EQ(b.ReadXml(path)->ChildCount(), 0u);
    // SaveToFile catches nothing and returns only 0, so a failed write reaches the caller as an
    // exception.
    EXPECT_THROW(b.SaveToFile(folder / "missing" / "x.xml"), Error);
}

}  // namespace
}  // namespace quadrel
