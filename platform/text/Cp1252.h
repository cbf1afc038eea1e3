// The Windows-1252 code page.
//
// Files brought over from Windows are in it, and older record files wrote
// its characters above 127 as references of their byte ("€" as &#128;). Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D
// are undefined in the code page and map to the C1 controls of the same
// value, as Windows itself does.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a Windows-1252 byte.
char32_t Cp1252ToUnicode(unsigned char byte) noexcept;

// The Windows-1252 byte of a code point, if the code page has it.
std::optional<unsigned char> UnicodeToCp1252(char32_t code_point) noexcept;

// Windows-1252 bytes to UTF-8 text.
std::string Cp1252ToUtf8(std::string_view bytes);

// True when `bytes` is well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes) noexcept;

// Decodes one UTF-8 character at `pos`, advancing `pos`; malformed input
// (overlong forms, surrogates, values beyond U+10FFFF, a cut-short sequence)
// yields U+FFFD and advances one byte. At or past the end it yields U+FFFD
// and leaves `pos` as it is.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) noexcept;

// Appends the UTF-8 form of `code_point` to `out` (U+FFFD for a surrogate
// or a value beyond U+10FFFF).
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace platform
