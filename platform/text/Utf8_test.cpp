// The UTF-8 check of text in parts: each form Unicode allows or forbids,
// read whole and cut between every two bytes.
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct Case {
    const char* what;
    std::string text;
    bool valid;
};

// A hex escape in a literal takes in every hex digit after it, so a byte followed by a digit or a
// letter from a to f needs the literal split there. The texts are built from C strings and would
// end at a NUL.
const Case kCases[] = {
    {"empty", "", true},
    {"ASCII longer than a word", "<soap:Envelope xmlns:soap=\"x\">abc</soap:Envelope>", true},
    {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end", true},
    {"the edges",
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
    {"a byte order mark", "\xEF\xBB\xBF<a/>", true},
    {"Windows-1252", "caf\xE9 au lait", false},
    {"a lone continuation byte", "a\x80z", false},
    {"an overlong two-byte form", "\xC0\xAF", false},
    {"an overlong C1", "\xC1\xBF", false},
    {"an overlong three-byte form", "\xE0\x9F\xBF", false},
    {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", false},
    {"a surrogate", "\xED\xA0\x80", false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    {"F5 and up", "\xF5\x80\x80\x80", false},
    {"FF", "\xFF", false},
    {"a character cut short by ASCII", "\xE2\x82z", false},
    {"a character cut short at the end", "abc\xF0\x9F\x98", false},
    {"a lead byte at the end", "abcdefghijk\xC3", false},
};

TEST(Utf8Validator, TellsUtf8FromWhateverElseInPartsCutAnywhere) {
    for (const Case& c : kCases) {
        Utf8Validator whole;
        whole.Add(c.text);
        // What Add returns is not enough for validity: "abc\xF0\x9F\x98" passes Add and is refused
        // here because one continuation byte is still pending.
        EXPECT_EQ(whole.Finish(), c.valid) << c.what;
        // Both ends are included, so an empty part is fed first or last and must change nothing. A
        // cut after the E0 of "\xE0\x9F\xBF" shows that the narrowed range of the second byte
        // outlives the call.
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            Utf8Validator parts;
            parts.Add(std::string_view(c.text).substr(0, cut));
            parts.Add(std::string_view(c.text).substr(cut));
            EXPECT_EQ(parts.Finish(), c.valid) << c.what << ", cut at " << cut;
        }
        // One byte at a time.
        Utf8Validator bytes;
        // Parts of one byte never reach the step that skips eight ASCII bytes at once, so this run
        // checks the byte by byte path alone.
        for (const char byte : c.text) bytes.Add(std::string_view(&byte, 1));
        EXPECT_EQ(bytes.Finish(), c.valid) << c.what << ", a byte at a time";
    }
}

TEST(Utf8Validator, SaysWhereTheTextStopsBeingUtf8AndStaysFailed) {
    Utf8Validator check;
    EXPECT_TRUE(check.Add("0123456789"));
    EXPECT_TRUE(check.Add("ab\xE2\x82"));
    EXPECT_FALSE(check.Failed());
    EXPECT_FALSE(check.Add("x"));  // the character cut short
    EXPECT_TRUE(check.Failed());
    // Ten bytes and then four were fed before, so "x" stands at 14; the lead byte of the character
    // it cuts short stands at 12.
    EXPECT_EQ(check.FailedAt(), 14u);
    EXPECT_FALSE(check.Add("plain"));
    EXPECT_FALSE(check.Finish());
}

}  // namespace
}  // namespace platform
