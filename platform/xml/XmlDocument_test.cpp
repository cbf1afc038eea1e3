// The XML document model: positions, names, text, markup, attributes,
// load failures, empty handles, long child lists and building.
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/xml/testing/MalformedTexts.h"

namespace platform {
namespace {

// A pretty-printed response, as QuickBooks sends them.
constexpr const char* kResponse = R"(<?xml version="1.0" ?>
<QBXML>
  <QBXMLMsgsRs>
    <CustomerQueryRs requestID="1" statusCode="0" statusSeverity="Info" statusMessage="Status OK">
      <CustomerRet>
        <ListID>80000001-1234567890</ListID>
        <Name>Abercrombie &amp; Sons</Name>
        <ParentRef>
          <ListID>80000000-1</ListID>
          <FullName>Parent</FullName>
        </ParentRef>
        <Balance>12.50</Balance>
      </CustomerRet>
      <CustomerRet>
        <ListID>80000002-1234567890</ListID>
      </CustomerRet>
    </CustomerQueryRs>
  </QBXMLMsgsRs>
</QBXML>
)";

// A failed load is reported with EXPECT, since ASSERT cannot leave a function that returns a
// value; the test then goes on with the document as the failure left it. The document must hold
// its own copy of the text, because one caller passes the temporary string that Markup() returns.
XmlDocument Load(std::string_view text) {
    XmlDocument document;
    EXPECT_TRUE(document.LoadXml(text)) << document.LoadFailure().Describe();
    return document;
}

std::vector<std::string> Split(const std::string& text, char at) {
    // Starting with one empty part means a text without the separator comes back whole as a single
    // part, and an empty text as one empty part.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == at) {
            // Each separator opens a new part at once, so two in a row leave an empty part between
            // them and one at the end leaves an empty last part.
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

TEST(XmlDocument, ResponseDeclarationIsChildZeroAndRootChildOne) {
    const XmlDocument document = Load(kResponse);
    // The line breaks around the root are not children, so only the declaration and the root
    // count. ASSERT stops here because the positions read below depend on it.
    ASSERT_EQ(document.ChildCount(), 2u);
    const XmlNode declaration = document.Child(0);
    EXPECT_EQ(declaration.Kind(), XmlNodeKind::Declaration);
    EXPECT_EQ(declaration.BaseName(), "xml");
    EXPECT_EQ(declaration.Attribute("version").Value(), "1.0");

    const XmlNode qbxml = document.Child(1);
    EXPECT_EQ(qbxml.Kind(), XmlNodeKind::Element);
    EXPECT_EQ(qbxml.BaseName(), "QBXML");
    // Handles are equal when they stand for the same node, whichever way they were reached;
    // RootElement steps over the declaration to find it.
    EXPECT_EQ(document.RootElement(), qbxml);
    ASSERT_EQ(qbxml.ChildCount(), 1u);
    const XmlNode message_set = qbxml.Child(0);
    EXPECT_EQ(message_set.BaseName(), "QBXMLMsgsRs");

    const XmlNode response = message_set.Child(0);
    EXPECT_EQ(response.BaseName(), "CustomerQueryRs");
    EXPECT_EQ(response.ChildCount(), 2u);
    const XmlNode customer = response.Child(0);
    // Only direct children count: the ListID and FullName inside ParentRef are not among the four.
    ASSERT_EQ(customer.ChildCount(), 4u);
    const char* names[] = {"ListID", "Name", "ParentRef", "Balance"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(customer.Child(i).BaseName(), names[i]);
    EXPECT_EQ(customer.Child(1).Text(), "Abercrombie & Sons");
    EXPECT_EQ(response.Child(1).Child("ListID").Text(), "80000002-1234567890");
}

// The root's position depends on whether a declaration was sent, so code that reads child 1 for
// the root would find nothing here, while RootElement does not depend on the position.
TEST(XmlDocument, WithoutDeclarationTheRootIsChildZero) {
    const XmlDocument document = Load("<Quadrel><QBXMLMsgsRq><CustomerQueryRs/></QBXMLMsgsRq></Quadrel>");
    ASSERT_EQ(document.ChildCount(), 1u);
    EXPECT_EQ(document.Child(0).BaseName(), "Quadrel");
    EXPECT_EQ(document.Child(0).Child(0).Child(0).BaseName(), "CustomerQueryRs");
}

TEST(XmlDocument, DocumentListsInstructionsAndDocumentType) {
    const XmlDocument document = Load(
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<?qbxml version=\"13.0\"?>\r\n"
        "<!DOCTYPE QBXML>\r\n<!-- dropped -->\r\n<QBXML><Name>Zoë</Name></QBXML>");
    // Five constructs were sent, but the comment and the line breaks between them are not listed,
    // which leaves four.
    ASSERT_EQ(document.ChildCount(), 4u);
    EXPECT_EQ(document.Child(0).Kind(), XmlNodeKind::Declaration);
    EXPECT_EQ(document.Child(1).Kind(), XmlNodeKind::ProcessingInstruction);
    EXPECT_EQ(document.Child(1).Name(), "qbxml");
    // An instruction's name is its target and its text is the rest as written, quotes included,
    // not split into attributes.
    EXPECT_EQ(document.Child(1).Text(), "version=\"13.0\"");
    EXPECT_EQ(document.Child(2).Kind(), XmlNodeKind::DocumentType);
    EXPECT_EQ(document.Child(3).BaseName(), "QBXML");
    // The text is UTF-8 whatever the declaration names.
    EXPECT_EQ(document.Child(3).Child("Name").Text(), "Zoë");
    // A walk lists the same four.
    std::vector<XmlNodeKind> walked;
    for (XmlNode child : document.ChildNodes()) walked.push_back(child.Kind());
    EXPECT_EQ(walked, (std::vector<XmlNodeKind>{XmlNodeKind::Declaration, XmlNodeKind::ProcessingInstruction,
                                                XmlNodeKind::DocumentType, XmlNodeKind::Element}));
}

TEST(XmlDocument, ElementsListOnlyElements) {
    const XmlDocument document = Load(
        "<R>lead text<A>1</A><!-- note --><?pi x?><![CDATA[cd]]>\n  <B/>tail<C>3</C></R>");
    const XmlNode r = document.Child(0);
    // Inside an element the instruction is passed over along with text, comments and CDATA,
    // whereas the document itself lists its instructions. Positions here therefore count elements
    // alone.
    ASSERT_EQ(r.ChildCount(), 3u);
    EXPECT_EQ(r.Child(0).BaseName(), "A");
    EXPECT_EQ(r.Child(1).BaseName(), "B");
    EXPECT_EQ(r.Child(2).BaseName(), "C");
    // One past the last position gives the same value as a default-constructed handle, so a caller
    // can test for the end without asking the count.
    EXPECT_EQ(r.Child(3), XmlNode());
    EXPECT_EQ(r.FirstChild().BaseName(), "A");
    EXPECT_EQ(r.LastChild().BaseName(), "C");
    // The step forward from B passes over the text "tail", and the step back below passes over the
    // CDATA section, the instruction and the comment.
    EXPECT_EQ(r.Child(1).NextSibling().BaseName(), "C");
    EXPECT_EQ(r.Child(1).PreviousSibling().BaseName(), "A");
    EXPECT_TRUE(r.Child(2).NextSibling().Empty());
    EXPECT_TRUE(r.Child(0).PreviousSibling().Empty());
    std::string walked;
    for (XmlNode child : r.ChildNodes()) walked.append(child.BaseName());
    EXPECT_EQ(walked, "ABC");

    // A value element has no children: its text is not a child.
    EXPECT_EQ(r.Child(0).ChildCount(), 0u);
    // HasChildren follows the same rule as ChildCount, so it says nothing about whether the
    // element holds text.
    EXPECT_FALSE(r.Child(0).HasChildren());
    EXPECT_TRUE(r.HasChildren());
}

TEST(XmlDocument, ParentsLeadBackToTheDocument) {
    const XmlDocument document = Load(kResponse);
    const XmlNode message_set = document.Child(1).Child(0);
    EXPECT_EQ(message_set.Parent(), document.Child(1));
    // A climb goes through the root to the document node and ends there with an empty parent, so a
    // loop over Parent() must expect one step above the root element.
    EXPECT_EQ(message_set.Parent().Parent().Kind(), XmlNodeKind::Document);
    EXPECT_EQ(message_set.Parent().Parent(), document.AsNode());
    EXPECT_TRUE(document.AsNode().Parent().Empty());
}

TEST(XmlDocument, BaseNamesDropThePrefix) {
    const XmlDocument document = Load(
        "<qb:Ret xmlns:qb=\"urn:q\" qb:kind=\"x\" plain=\"y\"><qb:Name>A</qb:Name><Name>B</Name></qb:Ret>");
    const XmlNode ret = document.Child(0);
    EXPECT_EQ(ret.Name(), "qb:Ret");
    EXPECT_EQ(ret.BaseName(), "Ret");
    EXPECT_EQ(ret.Child(0).Name(), "qb:Name");
    EXPECT_EQ(ret.Child(0).BaseName(), "Name");
    // By base name: the first of either spelling.
    EXPECT_EQ(ret.Child("Name").Text(), "A");
    // The name asked for is compared with base names, so a prefixed spelling finds nothing even
    // though an element is written that way.
    EXPECT_TRUE(ret.Child("qb:Name").Empty());

    // A namespace declaration counts as an ordinary attribute and takes position 0 here, moving
    // the others up by one.
    ASSERT_EQ(ret.AttributeCount(), 3u);
    EXPECT_EQ(ret.Attribute(0).Name(), "xmlns:qb");
    EXPECT_EQ(ret.Attribute(0).BaseName(), "qb");
    EXPECT_EQ(ret.Attribute(1).BaseName(), "kind");
    EXPECT_EQ(ret.Attribute(2).BaseName(), "plain");
    // By name: the name as written.
    EXPECT_EQ(ret.Attribute("qb:kind").Value(), "x");
    // Attributes are looked up the other way round from elements: the prefix is part of the name,
    // and the base name alone does not match.
    EXPECT_TRUE(ret.Attribute("kind").Empty());
}

TEST(XmlDocument, TextResolvesReferencesAndKeepsTheEnds) {
    struct Case {
        const char* xml;
        const char* text;
    };
    const Case cases[] = {
        {"<N>A &amp; B &lt;C&gt; &quot;q&quot; &apos;s&apos;</N>", "A & B <C> \"q\" 's'"},
        {"<N>&#64;&#x20AC;&#8364;</N>", "@€€"},
        {"<N><![CDATA[<raw> & kept]]></N>", "<raw> & kept"},
        {"<N>  padded value \r\n</N>", "  padded value \n"},  // as sent, the line end read as XML reads it
        {"<N>\ttab and blank \t</N>", "\ttab and blank \t"},
        {"<N>&#32;referenced blanks&#32;</N>", " referenced blanks "},
        {"<N><![CDATA[ kept ]]></N>", " kept "},
        {"<N>inner  space\tkept</N>", "inner  space\tkept"},
        {"<N>   </N>", "   "},  // blanks alone are the value
        {"<N/>", ""},
        {"<N></N>", ""},
        {"<N>Café “quoted”</N>", "Café “quoted”"},
        // An aggregate: its descendants' text, in document order.
        {"<Ref>\n  <ListID>1</ListID>\n  <FullName>A:B</FullName>\n</Ref>", "1A:B"},
        {"<R>a<X>b<Y>c</Y></X><Z/>d</R>", "abcd"},
    };
    for (const Case& c : cases) {
        const XmlDocument document = Load(c.xml);
        // For the Ref case the line breaks and indentation between the children add nothing, so
        // "1" and "A:B" join directly into "1A:B".
        EXPECT_EQ(document.Child(0).Text(), c.text) << c.xml;
        // A new buffer for each case keeps text left from the case before from hiding a wrong
        // result.
        std::string buffer;
        EXPECT_EQ(document.Child(0).TextView(buffer), c.text) << c.xml;
    }
    // The document's own text is gathered through the root, just as an aggregate's is.
    EXPECT_EQ(Load("<R><A>1</A></R>").Text(), "1");
}

TEST(XmlDocument, TextViewReadsAValueWhereItStands) {
    const XmlDocument document = Load("<R><A> Abercrombie &amp; Kent </A><B>x<C>y</C></B></R>");
    std::string buffer = "left as it was";
    // The view may point into the document or into the buffer, so both must outlive it and the
    // buffer must not be changed while it is in use.
    const std::string_view value = document.Child(0).Child("A").TextView(buffer);
    EXPECT_EQ(value, " Abercrombie & Kent ");
    EXPECT_EQ(buffer, "left as it was");  // a view into the document, no copy
    // An aggregate's text is assembled in the buffer, which it replaces.
    EXPECT_EQ(document.Child(0).Child("B").TextView(buffer), "xy");
    EXPECT_EQ(buffer, "xy");
    EXPECT_EQ(XmlNode().TextView(buffer), "");
}

TEST(XmlDocument, MarkupIsRawXmlOfTheNode) {
    const XmlDocument document = Load(
        "<?xml version=\"1.0\" ?>\n<QBXML>\n  <QBXMLMsgsRs>\n"
        "    <CustomerAddRs requestID=\"2\" statusCode=\"3100\" statusSeverity=\"Error\"\n"
        "        statusMessage=\"The name &quot;A&amp;B&quot; of the list element is already in use.\">\n"
        "      <Name>A &amp; B &lt; C</Name>\n"
        "    </CustomerAddRs>\n  </QBXMLMsgsRs>\n</QBXML>\n");
    const XmlNode response = document.Child(1).Child(0).Child(0);
    const std::string markup = response.Markup();
    // The markup is written anew from the tree, not cut from the text sent: the indentation goes,
    // the line break between two attributes becomes one blank, and the references are written
    // again as references.
    EXPECT_EQ(markup,
              "<CustomerAddRs requestID=\"2\" statusCode=\"3100\" statusSeverity=\"Error\" "
              "statusMessage=\"The name &quot;A&amp;B&quot; of the list element is already in use.\">"
              "<Name>A &amp; B &lt; C</Name></CustomerAddRs>");
    // Split at the double quote, the attributes fall at parts 1, 3, 5 and 7.
    const std::vector<std::string> parts = Split(markup, '"');
    // Four attributes have eight quotes, which give nine parts with the values at the odd
    // positions. This holds only because a quote inside a value is written as &quot;; the check
    // also guards the reads up to parts[7].
    ASSERT_GE(parts.size(), 8u);
    EXPECT_EQ(parts[1], "2");
    EXPECT_EQ(parts[3], "3100");
    EXPECT_EQ(parts[5], "Error");
    EXPECT_EQ(parts[7], "The name &quot;A&amp;B&quot; of the list element is already in use.");

    EXPECT_EQ(response.Child(0).Markup(), "<Name>A &amp; B &lt; C</Name>");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The blank before the declaration's closing mark is gone as well.
    EXPECT_EQ(document.Markup().rfind("<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><CustomerAddRs", 0), 0u)
        << document.Markup();
}

TEST(XmlDocument, AttributesByPositionAndName) {
    const XmlDocument document = Load(kResponse);
    const XmlNode response = document.Child(1).Child(0).Child(0);
    ASSERT_EQ(response.AttributeCount(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"requestID", "1"}, {"statusCode", "0"}, {"statusSeverity", "Info"}, {"statusMessage", "Status OK"}};
    std::size_t i = 0;
    for (XmlAttribute attribute : response.Attributes()) {
        // This stops before expected is read past its four entries, should the range give too many
        // attributes.
        ASSERT_LT(i, 4u);
        EXPECT_EQ(attribute.Name(), expected[i].first);
        EXPECT_EQ(attribute.Value(), expected[i].second);
        EXPECT_EQ(response.Attribute(i), attribute);
        EXPECT_EQ(response.Attribute(expected[i].first), attribute);
        ++i;
    }
    // The loop alone would pass if the range ended early or were empty; the final count rules that
    // out.
    EXPECT_EQ(i, 4u);
    EXPECT_TRUE(response.Attribute(4).Empty());
    EXPECT_TRUE(response.Attribute("statuscode").Empty());  // names are exact
    EXPECT_EQ(response.Child(0).AttributeCount(), 0u);

    // Values: references resolved, white space inside normalised as XML says.
    const XmlDocument other = Load("<a v=\"x &amp; &lt;y&gt; &#x41;\" w=\"line\none\"/>");
    // The reference &#x41; is hexadecimal, 4 * 16 + 1 = 65, the letter A.
    EXPECT_EQ(other.Child(0).Attribute("v").Value(), "x & <y> A");
    EXPECT_EQ(other.Child(0).Attribute("w").Value(), "line one");
}

TEST(XmlDocument, TextThatIsNotWellFormedDoesNotLoad) {
    for (const char* text : testing::kMalformedTexts) {
        // Each text gets its own document, so a failure kept from the text before cannot satisfy
        // the checks.
        XmlDocument document;
        EXPECT_FALSE(document.LoadXml(text)) << text;
        EXPECT_FALSE(document.Loaded()) << text;
        EXPECT_FALSE(document.LoadFailure().reason.empty()) << text;
        // A refused text leaves no partial tree, even when the fault stands after elements that
        // were already read.
        EXPECT_EQ(document.ChildCount(), 0u) << text;
        EXPECT_EQ(document.LoadFailure().Describe().rfind("The XML text is not well-formed: ", 0), 0u);
    }
}

// A text parsed where it stands loads as its copy does, and is refused as
// its copy is, at the same offset.
TEST(XmlDocument, InPlaceLoadReadsAsACopiedLoad) {
    // The second text gathers what reads differently from how it was sent: references, line ends
    // in a value and in text, a value of blanks alone, CDATA, a comment and an instruction.
    std::vector<std::string> texts = {kResponse,
                                      "<a v=\"x &amp; &lt;y&gt; &#x41;\" w=\"line\none\"><b>  </b><c>caf&#233;\r\n"
                                      "two &amp;&amp; <![CDATA[<raw>]]></c><!-- c --><?pi x?><d/></a>"};
    for (const char* malformed : testing::kMalformedTexts) texts.emplace_back(malformed);
    for (const std::string& text : texts) {
        XmlDocument copied, in_place;
        // Whether the text loads is not judged here; the two ways of loading only have to agree,
        // so good and malformed texts share one loop.
        const bool loaded = copied.LoadXml(text);
        // The in-place load needs writable bytes that stay where they are while the document is
        // read, so it gets its own string, which is left untouched after the load.
        std::string bytes = text;
        EXPECT_EQ(in_place.LoadXmlInPlace(bytes.data(), bytes.size()), loaded) << text;
        EXPECT_EQ(in_place.Markup(), copied.Markup()) << text;
        // For malformed texts both markups are empty, so the reason and the offset are what really
        // compare the two loads.
        EXPECT_EQ(in_place.LoadFailure().reason, copied.LoadFailure().reason) << text;
        EXPECT_EQ(in_place.LoadFailure().offset, copied.LoadFailure().offset) << text;
    }
}

TEST(XmlDocument, LoadFailureSaysWhereAndEmptiesTheDocument) {
    XmlDocument document = Load(kResponse);
    ASSERT_EQ(document.ChildCount(), 2u);
    EXPECT_FALSE(document.LoadXml("<QBXML>\n  <A>1</A>\n  <B>2</C>\n</QBXML>"));
    EXPECT_EQ(document.ChildCount(), 0u);
    EXPECT_EQ(document.Markup(), "");
    const XmlLoadFailure& failure = document.LoadFailure();
    EXPECT_EQ(failure.line, 3u);
    // The column is only required to lie past the line's start, so the test does not depend on
    // which byte of the mismatch the parser points at.
    EXPECT_GT(failure.column, 1u);
    EXPECT_NE(failure.Describe().find("(line 3, column "), std::string::npos) << failure.Describe();

    // A good load afterwards clears the failure.
    EXPECT_TRUE(document.LoadXml("<A/>"));
    EXPECT_TRUE(document.Loaded());
    EXPECT_TRUE(document.LoadFailure().reason.empty());
}

TEST(XmlDocument, EmptyHandlesChainQuietly) {
    const XmlDocument document = Load(kResponse);
    // Child(7) is already past the document's two children, so each later call in the chain runs
    // on an empty handle and must return another.
    const XmlNode missing = document.Child(7).Child(0).Child("CustomerRet").Child(3);
    EXPECT_TRUE(missing.Empty());
    EXPECT_FALSE(static_cast<bool>(missing));
    EXPECT_EQ(missing.Kind(), XmlNodeKind::None);
    EXPECT_EQ(missing.Name(), "");
    EXPECT_EQ(missing.BaseName(), "");
    EXPECT_EQ(missing.Text(), "");
    EXPECT_EQ(missing.Markup(), "");
    EXPECT_EQ(missing.ChildCount(), 0u);
    EXPECT_EQ(missing.ChildNodes().Length(), 0u);
    EXPECT_TRUE(missing.ChildNodes().Item(0).Empty());
    EXPECT_TRUE(missing.Parent().Empty());
    EXPECT_TRUE(missing.NextSibling().Empty());
    EXPECT_TRUE(missing.PreviousSibling().Empty());
    EXPECT_EQ(missing.AttributeCount(), 0u);
    // A missing attribute is an empty handle too, with an empty name and value, so a lookup can be
    // read without a test in between.
    EXPECT_EQ(missing.Attribute("requestID").Value(), "");
    EXPECT_EQ(missing.Attribute(0).Name(), "");
    // The body reports a failure if it runs even once, which shows that the range of an empty
    // handle has no elements.
    for ([[maybe_unused]] XmlNode child : missing.ChildNodes()) ADD_FAILURE();

    // A missing child of a real element reads as empty text.
    EXPECT_EQ(document.Child(1).Child(0).Child(0).Child(0).Child("Memo").Text(), "");

    // An empty document.
    XmlDocument blank;
    EXPECT_EQ(blank.ChildCount(), 0u);
    EXPECT_TRUE(blank.Child(1).Child(0).Empty());
    EXPECT_TRUE(blank.RootElement().Empty());
}

TEST(XmlChildList, PositionsMatchTheRangeInEveryDirection) {
    const XmlDocument document = Load(
        "<R> <A/>x<B/><!--c--><C/> <D/>\n<E/></R>");
    const XmlNode r = document.Child(0);
    // The range gives the order that positions are checked against; the blanks, text and comment
    // between the elements must not shift either of them.
    std::vector<XmlNode> walked;
    for (XmlNode child : r.ChildNodes()) walked.push_back(child);
    ASSERT_EQ(walked.size(), 5u);

    const XmlChildList list = r.ChildNodes();
    EXPECT_EQ(list.Length(), 5u);
    EXPECT_FALSE(list.IsEmpty());
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(list.Item(i), walked[i]) << i;
    // The test comes before the decrement, so the body sees 4 down to 0. A condition of i >= 0
    // would hold forever, as the index is unsigned.
    for (std::size_t i = 5; i-- > 0;) EXPECT_EQ(list.Item(i), walked[i]) << i;
    // Jumps both ways and a repeated position show that the answer does not depend on which item
    // was asked for before.
    for (std::size_t i : {3u, 0u, 4u, 1u, 1u, 2u}) EXPECT_EQ(list.Item(i), walked[i]) << i;
    EXPECT_TRUE(list.Item(5).Empty());
    // An item is read again right after a request past the end, which must not disturb the list.
    EXPECT_EQ(list.Item(4).BaseName(), "E");

    // Without asking the length first.
    const XmlChildList fresh = r.ChildNodes();
    EXPECT_EQ(fresh.Item(4), walked[4]);
    // Here the miss comes before the length was ever asked for, and position 2 must still be found
    // afterwards.
    EXPECT_TRUE(fresh.Item(9).Empty());
    EXPECT_EQ(fresh.Item(2), walked[2]);
}

TEST(XmlChildList, LongListsWalkInLinearTime) {
    // A message set with as many records as a large company's invoices: a
    // walk by position that restarted from the first child each time would
    // take billions of steps here.
    constexpr std::size_t kRecords = 200000;
    std::string xml = "<?xml version=\"1.0\" ?>\n<QBXML><QBXMLMsgsRs><InvoiceQueryRs>";
    for (std::size_t i = 0; i < kRecords; ++i) {
        // The number stored in each record is its position, so a skipped or repeated record shows
        // at once. The line break before it must not count as a child.
        xml += "\n<InvoiceRet><RefNumber>" + std::to_string(i) + "</RefNumber></InvoiceRet>";
    }
    xml += "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
    const XmlDocument document = Load(xml);
    const XmlChildList records = document.Child(1).Child(0).Child(0).ChildNodes();
    ASSERT_EQ(records.Length(), kRecords);
    // Length() is asked again on every turn, so it has to be cheap as well, or this loop would be
    // quadratic even with a fast Item().
    for (std::size_t i = 0; i < records.Length(); ++i) {
        // ASSERT ends the test at the first wrong record instead of reporting up to 200000 of
        // them.
        ASSERT_EQ(records.Item(i).Child(0).Text(), std::to_string(i));
    }
    // The same list is walked backwards, starting from the last record, where the forward walk
    // ended; going back must be as cheap as going forward.
    for (std::size_t i = records.Length(); i-- > 0;) {
        ASSERT_EQ(records.Item(i).Child("RefNumber").Text(), std::to_string(i));
    }
    std::size_t i = 0;
    for (XmlNode record : records) ASSERT_EQ(record.Child(0).Text(), std::to_string(i++));
    EXPECT_EQ(i, kRecords);
}

TEST(XmlDocument, BuildsAndSerialisesARecordFile) {
    XmlDocument document;
    XmlNode root = document.AppendElement("Quadrel");
    // AppendElement returns the new child, so each call on the latest handle builds one level
    // deeper.
    XmlNode records = root.AppendElement("QBXMLMsgsRq");
    XmlNode query = records.AppendElement("CustomerQueryRs");
    query.SetAttribute("requestID", "1");
    // Values are given as plain text and escaped only when written; passing text that is already
    // escaped would escape its ampersands a second time.
    query.SetAttribute("note", "say \"hi\" & <go>");
    query.SetAttribute("requestID", "7");  // replaces, keeps its place
    XmlNode ret = query.AppendElement("CustomerRet");
    ret.AppendElement("Name", "Smith & <Jones>");
    ret.AppendElement("Empty");
    XmlNode memo = ret.AppendElement("Memo", "first");
    // SetText replaces the text given at creation, so "first" does not appear in the result.
    memo.SetText("Zoë “second”");

    // The two places escape differently: in an attribute the quotes become &quot; and '>' stays,
    // while in element text '>' becomes &gt;. An element without text is written as an
    // empty-element tag.
    const std::string expected =
        "<Quadrel><QBXMLMsgsRq><CustomerQueryRs requestID=\"7\" note=\"say &quot;hi&quot; &amp; &lt;go>\">"
        "<CustomerRet><Name>Smith &amp; &lt;Jones&gt;</Name><Empty/><Memo>Zoë “second”</Memo>"
        "</CustomerRet></CustomerQueryRs></QBXMLMsgsRq></Quadrel>";
    EXPECT_EQ(document.Markup(), expected);

    // What was written reads back the same.
    const XmlDocument reread = Load(document.Markup());
    const XmlNode back = reread.Child(0).Child(0).Child(0);
    EXPECT_EQ(back.Attribute("note").Value(), "say \"hi\" & <go>");
    EXPECT_EQ(back.Child(0).Child("Name").Text(), "Smith & <Jones>");
    EXPECT_EQ(back.Child(0).Child("Memo").Text(), "Zoë “second”");
    // Loading and writing again changes no byte, so the written form is stable.
    EXPECT_EQ(reread.Markup(), expected);

    // A loaded document takes changes as a built one does.
    XmlDocument changed = Load(expected);
    // The const applies to the handle, not to the node: the document can still be changed through
    // the handles that it returns.
    const XmlNode customer = changed.Child(0).Child(0).Child(0).Child(0);
    customer.Child("Memo").SetText("third & last");
    // Setting an empty text leaves the element in place, written as <Name/>; the next line does
    // the reverse and gives text to an element that had none.
    customer.Child("Name").SetText("");
    customer.Child("Empty").SetText("now set");
    EXPECT_EQ(customer.Child("Memo").Text(), "third & last");
    EXPECT_EQ(customer.Child("Name").Text(), "");
    EXPECT_EQ(customer.Markup(),
              "<CustomerRet><Name/><Empty>now set</Empty><Memo>third &amp; last</Memo></CustomerRet>");

    // With a declaration, the root moves to child 1.
    document.AppendDeclaration();
    EXPECT_EQ(document.Child(0).Kind(), XmlNodeKind::Declaration);
    EXPECT_EQ(document.Child(1), root);
    EXPECT_EQ(document.Markup(), "<?xml version=\"1.0\"?>" + expected);

    // The handles taken from this document above are not used after this point.
    document.Clear();
    EXPECT_EQ(document.ChildCount(), 0u);
}

TEST(XmlDocument, HandlesSurviveMovingTheDocument) {
    XmlDocument first = Load(kResponse);
    // The handle is taken before the move and read after it, so moving must hand over the nodes
    // themselves; the comparison with a handle from the new owner confirms that it is the same
    // node, not a copy.
    const XmlNode message_set = first.Child(1).Child(0);
    XmlDocument second = std::move(first);
    EXPECT_EQ(message_set.BaseName(), "QBXMLMsgsRs");
    EXPECT_EQ(second.Child(1).Child(0), message_set);

    // The moved-from document is empty and usable again.
    EXPECT_EQ(first.ChildCount(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(first.LoadXml("<A/>"));
    EXPECT_EQ(first.Child(0).BaseName(), "A");
}

}  // namespace
}  // namespace platform
