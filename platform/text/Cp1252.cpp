// The Windows-1252 code page and the UTF-8 helpers that go with it.
//
// Bytes below 0x80 are ASCII and bytes from 0xA0 up are Latin-1, so the code
// page differs from Unicode only in the block 0x80..0x9F, which the table
// below lists in full (the five undefined bytes stand for themselves).
#include "platform/text/Cp1252.h"

#include <array>

#include "platform/text/Utf8.h"

namespace platform {
namespace {

// Converts between Windows-1252 bytes, Unicode code points and UTF-8. Cp1252ToUtf8 sends each high
// byte through Cp1252ToUnicode and on to AppendUtf8, and UnicodeToCp1252 searches the same table
// backwards, so one table serves both directions. DecodeUtf8 relies on ReadSequence to judge a
// sequence, while IsValidUtf8 leaves that to Utf8Validator, so the two must stay in agreement on
// what is malformed. Nothing is kept between calls; the reading position belongs to the caller.
constexpr std::array<char32_t, 32> kBlock80 = {
    U'\u20AC', U'\u0081', U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',  // 80..87
    U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', U'\u008D', U'\u017D', U'\u008F',  // 88..8F
    U'\u0090', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',  // 90..97
    U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', U'\u009D', U'\u017E', U'\u0178',  // 98..9F
};

constexpr char32_t kReplacement = U'\uFFFD';

constexpr bool IsContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `pos` and its code point;
// 0 when the bytes there are malformed (overlong, surrogate, beyond U+10FFFF,
// cut short).
std::size_t ReadSequence(std::string_view text, std::size_t pos, char32_t& code_point) noexcept {
    // The cast matters where char is signed: a lead such as 0xE2 would otherwise be negative and
    // fail the range tests below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    // `pos` must lie inside the text, since the lead byte is read before any length check;
    // DecodeUtf8 tests this first.
    const std::size_t left = text.size() - pos;
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    std::size_t length;
    char32_t value;
    // The smallest code point that needs this length. A lesser value is overlong: E0 80 AF yields
    // 0x2F, below 0x800.
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Must precede the loop, which would otherwise read past the end of a cut-short sequence.
    if (left < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code_point = value;
    return length;
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) noexcept {
    if (byte >= 0x80 && byte <= 0x9F) return kBlock80[byte - 0x80];
    return byte;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t code_point) noexcept {
    // U+0080..U+009F must go through the table: U+0081 is found at index 1, but U+0080 is not
    // there, its slot holding the euro sign.
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
        return static_cast<unsigned char>(code_point);
    }
    for (std::size_t i = 0; i < kBlock80.size(); ++i) {
        if (kBlock80[i] == code_point) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            AppendUtf8(out, Cp1252ToUnicode(byte));
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) noexcept {
    Utf8Validator check;
    check.Add(bytes);
    return check.Finish();
}

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) noexcept {
    if (pos >= text.size()) return kReplacement;
    char32_t code_point = kReplacement;
    const std::size_t length = ReadSequence(text, pos, code_point);
    // One byte only on failure, so that the next byte is tried as a lead itself: C3 7A gives
    // U+FFFD and then "z".
    pos += length == 0 ? 1 : length;
    return length == 0 ? kReplacement : code_point;
}

void AppendUtf8(std::string& out, char32_t code_point) {
    // Replaced before the length is chosen, so U+FFFD is encoded by the ordinary three-byte
    // branch.
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        code_point = kReplacement;
    }
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        // U+00E9 gives C3 from its upper bits (0xC0 | 0x03) and A9 from its lower six (0x80 |
        // 0x29).
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

}  // namespace platform
