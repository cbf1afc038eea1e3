// The text reader of the files the program and the library read (map
// files, the column-type file, the filter file, settings): UTF-8, else
// Windows-1252, and the lines of the text.
//
// Whatever the bytes, the text read is well-formed UTF-8; well-formed
// UTF-8 reads as it stands (without its byte-order mark); Windows-1252
// bytes read one character each and go back to the same bytes; the lines
// of the text, joined again, give the text (line ends aside).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/files/Files.h"
#include "platform/text/Cp1252.h"
#include "platform/text/TextLines.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(textfile) {
    const std::string text = platform::DecodeText(std::string(input));
    Require(platform::IsValidUtf8(text), "the text read is well-formed UTF-8");
    std::string_view unmarked = input;
    if (unmarked.starts_with("\xEF\xBB\xBF")) unmarked.remove_prefix(3);
    if (platform::IsValidUtf8(unmarked)) Require(text == unmarked, "well-formed UTF-8 reads as it stands");

    // Windows-1252: one character per byte, and back.
    const std::string converted = platform::Cp1252ToUtf8(input);
    std::size_t pos = 0;
    std::size_t characters = 0;
    std::string bytes;
    while (pos < converted.size()) {
        const char32_t c = platform::DecodeUtf8(converted, pos);
        const auto byte = platform::UnicodeToCp1252(c);
        Require(byte.has_value(), "a character read from Windows-1252 has its byte");
        bytes.push_back(static_cast<char>(*byte));
        ++characters;
    }
    Require(characters == input.size() && bytes == input, "Windows-1252 bytes read back to the same bytes");

    // The decoder steps over anything; what it yields writes as UTF-8.
    std::string rewritten;
    for (std::size_t at = 0; at < input.size();) {
        const std::size_t before = at;
        platform::AppendUtf8(rewritten, platform::DecodeUtf8(input, at));
        Require(at > before, "the UTF-8 decoder always moves on");
    }
    Require(platform::IsValidUtf8(rewritten), "decoded characters write as well-formed UTF-8");

    // Lines.
    std::string joined;
    for (std::string_view line : platform::SplitLines(text)) {
        Require(line.find('\n') == std::string_view::npos, "a line holds no line feed");
        joined.append(line);
    }
    std::string without_ends;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') continue;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
        without_ends += text[i];
    }
    Require(joined == without_ends, "the lines joined give the text without its line ends");
}
