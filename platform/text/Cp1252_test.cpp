// The Windows-1252 table and the UTF-8 helpers.
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Checks the code page table in both directions and the UTF-8 reader and writer against
// hand-written bytes and against each other. The expected table is spelled out here a second time,
// so a slip in the converter's own table shows up, which a round trip alone might not reveal. The
// UTF-8 cases go from validity to decoding, then encoding, and end with a sweep that joins all
// three.
TEST(Cp1252, BlockAbove127MapsAsWindowsDoes) {
    struct Case {
        unsigned char byte;
        char32_t code_point;
    };
    const Case cases[] = {
        {0x80, U'\u20AC'}, {0x81, U'\u0081'}, {0x82, U'\u201A'}, {0x83, U'\u0192'},
        {0x84, U'\u201E'}, {0x85, U'\u2026'}, {0x86, U'\u2020'}, {0x87, U'\u2021'},
        {0x88, U'\u02C6'}, {0x89, U'\u2030'}, {0x8A, U'\u0160'}, {0x8B, U'\u2039'},
        {0x8C, U'\u0152'}, {0x8D, U'\u008D'}, {0x8E, U'\u017D'}, {0x8F, U'\u008F'},
        {0x90, U'\u0090'}, {0x91, U'\u2018'}, {0x92, U'\u2019'}, {0x93, U'\u201C'},
        {0x94, U'\u201D'}, {0x95, U'\u2022'}, {0x96, U'\u2013'}, {0x97, U'\u2014'},
        {0x98, U'\u02DC'}, {0x99, U'\u2122'}, {0x9A, U'\u0161'}, {0x9B, U'\u203A'},
        {0x9C, U'\u0153'}, {0x9D, U'\u009D'}, {0x9E, U'\u017E'}, {0x9F, U'\u0178'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.code_point) << int(c.byte);
        // The result is an optional, and an empty one equals no byte, so a missing mapping fails
        // here too.
        EXPECT_EQ(UnicodeToCp1252(c.code_point), c.byte) << int(c.byte);
    }
}

TEST(Cp1252, EveryByteRoundTrips) {
    // Counted in an int because an unsigned char wraps to 0 after 255 and would never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t code_point = Cp1252ToUnicode(static_cast<unsigned char>(byte));
        if (byte < 0x80 || byte >= 0xA0) {
            EXPECT_EQ(code_point, char32_t(byte));
        }
        // Getting each byte back also proves that no two bytes share a code point.
        EXPECT_EQ(UnicodeToCp1252(code_point), byte) << byte;
    }
}

TEST(Cp1252, CharactersOutsideThePageHaveNoByte) {
    // C1 controls the page replaces, and characters it never had.
    for (char32_t c : {U'\u0080', U'\u0099', U'\u0100', U'\u20AD', U'\u4E2D', U'\U0001F600'}) {
        EXPECT_FALSE(UnicodeToCp1252(c).has_value()) << unsigned(c);
    }
}

TEST(Cp1252, ConvertsBytesToUtf8) {
    // The literal is split after \x80 because a hex escape takes every hex digit that follows, and
    // the "5" would become part of it.
    EXPECT_EQ(Cp1252ToUtf8("Caf\xE9 \x80" "5 \x93q\x94"), "Café €5 “q”");
    // The explicit length keeps the zero byte and the "b" after it; a plain literal would end at
    // the zero.
    EXPECT_EQ(Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf8, ValidityFollowsTheStrictForm) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"Café €", true},
        {"\xF0\x9F\x98\x80", true},      // U+1F600
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
        {"Caf\xE9", false},              // Windows-1252 é
        {"\xC3", false},                 // cut short
        {"\xE2\x82", false},             // cut short
        {"\xC0\xAF", false},             // overlong "/"
        {"\xE0\x80\xAF", false},         // overlong
        {"\xED\xA0\x80", false},         // surrogate
        {"\xF4\x90\x80\x80", false},     // beyond U+10FFFF
        {"\x80", false},                 // stray continuation
        {"\xFF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, DecodesAndReplacesMalformedBytesOneAtATime) {
    // The last C3 lacks its continuation byte. It must cost one replacement character and leave
    // the "z" readable.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xC3z";
    std::size_t pos = 0;
    const char32_t expected[] = {U'a', U'\u00E9', U'\u20AC', U'\U0001F600', U'\uFFFD', U'z'};
    for (char32_t want : expected) EXPECT_EQ(DecodeUtf8(text, pos), want);
    EXPECT_EQ(pos, text.size());
    // Reading at the end again yields U+FFFD without moving, so a caller's loop has to stop on the
    // position, not on the character.
    EXPECT_EQ(DecodeUtf8(text, pos), U'\uFFFD');
    EXPECT_EQ(pos, text.size());
}

TEST(Utf8, EncodesEveryLengthAndReplacesInvalidCodePoints) {
    std::string out;
    for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) AppendUtf8(out, c);
    EXPECT_EQ(out, "Aé€😀");
    out.clear();
    // The first surrogate and the first value past U+10FFFF, the near edges of both refused
    // ranges.
    AppendUtf8(out, 0xD800);
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, "\uFFFD\uFFFD");
}

TEST(Utf8, EncodeDecodeRoundTripsAcrossTheRange) {
    // Each value up to 0x1000 is tried, which covers all one-byte and two-byte forms and the step
    // to three bytes at 0x800; above that, every 97th keeps the sweep short.
    for (char32_t c = 0; c < 0x110000; c += (c < 0x1000 ? 1 : 97)) {
        // Surrogates are written as U+FFFD, so they cannot come back as themselves.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string out;
        AppendUtf8(out, c);
        ASSERT_TRUE(IsValidUtf8(out)) << unsigned(c);
        std::size_t pos = 0;
        ASSERT_EQ(DecodeUtf8(out, pos), c);
        ASSERT_EQ(pos, out.size());
    }
}

}  // namespace
}  // namespace platform
