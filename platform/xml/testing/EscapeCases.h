// The shared cases of text in markup, for every writer and reader of the
// tree to run against its own code: values with the text and the attribute
// value each escape set writes, and references with what a reader of XML
// reads them as, and what a reader of the five named entities and "&#64;"
// alone reads.
#pragma once

namespace platform::testing {

// A value written as a text (kTextEscapes), as an attribute value
// (kAttributeEscapes), and as the request builder writes a text (the
// quotes and "@" too, every character beyond ASCII as its code point). A
// reader takes a raw TAB or LF in an attribute value for a blank and a raw
// CR LF anywhere for LF.
struct EscapeCase {
    const char* value;
    const char* text;
    const char* attribute;
    const char* request;
};

inline constexpr EscapeCase kEscapeCases[] = {
    {"plain", "plain", "plain", "plain"},
    {"a&b", "a&amp;b", "a&amp;b", "a&amp;b"},
    {"a&amp;b", "a&amp;amp;b", "a&amp;amp;b", "a&amp;amp;b"},
    {"a<b>c", "a&lt;b&gt;c", "a&lt;b&gt;c", "a&lt;b&gt;c"},
    {"say \"hi\"", "say \"hi\"", "say &quot;hi&quot;", "say &quot;hi&quot;"},
    {"O'Neil", "O'Neil", "O'Neil", "O&apos;Neil"},
    {"ann@example.com", "ann@example.com", "ann@example.com", "ann&#64;example.com"},
    {"one\rtwo", "one&#13;two", "one&#13;two", "one&#13;two"},
    {"one\r\ntwo", "one&#13;\ntwo", "one&#13;&#10;two", "one&#13;\ntwo"},
    {"one\ntwo", "one\ntwo", "one&#10;two", "one\ntwo"},
    {"one\ttwo", "one\ttwo", "one&#9;two", "one\ttwo"},
    {"\t\n\r lead and trail \r\n\t", "\t\n&#13; lead and trail &#13;\n\t",
     "&#9;&#10;&#13; lead and trail &#13;&#10;&#9;", "\t\n&#13; lead and trail &#13;\n\t"},
    {"Zo\xC3\xAB", "Zo\xC3\xAB", "Zo\xC3\xAB", "Zo&#235;"},
    {"\xE2\x82\xAC \xE4\xB8\xAD", "\xE2\x82\xAC \xE4\xB8\xAD", "\xE2\x82\xAC \xE4\xB8\xAD", "&#8364; &#20013;"},
    {"]]>", "]]&gt;", "]]&gt;", "]]&gt;"},
};

// A text holding references; `read` is what a reader of XML reads (a text
// it refuses where `well_formed` is false: what the tree's lenient readers
// keep as it stands), `six` what a reader of the five named entities and
// "&#64;" alone reads.
struct ReferenceCase {
    const char* text;
    bool well_formed;
    const char* read;
    const char* six;
};

inline constexpr ReferenceCase kReferenceCases[] = {
    {"no references", true, "no references", "no references"},
    {"a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;", true, "a <b> & \"c\" 'd'", "a <b> & \"c\" 'd'"},
    {"&#64;", true, "@", "@"},
    {"&amp;lt;", true, "&lt;", "&lt;"},  // one pass: what a reference gives is not read again
    {"&#38;#60;", true, "&#60;", "&#38;#60;"},
    {"&#60;&#x3C;&#x3c;&#062;", true, "<<<>", "&#60;&#x3C;&#x3c;&#062;"},
    {"&#233;&#xE9;&#x20AC;&#x1F600;", true, "\xC3\xA9\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     "&#233;&#xE9;&#x20AC;&#x1F600;"},
    {"&#x10FFFF;", true, "\xF4\x8F\xBF\xBF", "&#x10FFFF;"},
    {"&#9;&#10;&#13;", true, "\t\n\r", "&#9;&#10;&#13;"},
    {"a&#x3;b&#11;", true, "a\x03" "b\x0B", "a&#x3;b&#11;"},  // control characters as .NET writes them
    {"&nbsp;", false, "&nbsp;", "&nbsp;"},
    {"&#0;", false, "&#0;", "&#0;"},
    {"&#xD800;", false, "&#xD800;", "&#xD800;"},
    {"&#x110000;", false, "&#x110000;", "&#x110000;"},
    {"&#X41;", false, "&#X41;", "&#X41;"},
    {"&#;&#x;", false, "&#;&#x;", "&#;&#x;"},
    {"&#12a;", false, "&#12a;", "&#12a;"},
    {"&lt no semicolon", false, "&lt no semicolon", "&lt no semicolon"},
    {"#64; & &", false, "#64; & &", "#64; & &"},
};

}  // namespace platform::testing
