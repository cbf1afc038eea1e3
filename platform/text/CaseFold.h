// Comparing text without regard to letter case.
//
// Keys of every keyed list of the system (list members by name, error
// entries, catalogue tags) and switch names compare this way. Text is UTF-8;
// ASCII letters and the Latin-1 letters (U+00C0..U+00DE, U+00DF kept) fold
// to lower case, which covers the names QuickBooks companies carry. Other
// characters compare as they stand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The case-folded form of `text`, used as a lookup key. Folding keeps the
// length: byte i of the folded form stands for byte i of the text.
std::string FoldCase(std::string_view text);

// The upper-case form of `text`: ASCII letters and the Latin-1 letters
// U+00E0..U+00FE (U+00F7 kept) rise to upper case, ß and ÿ stay; the
// length stays. Ordering such forms byte by byte orders them by character
// code.
std::string UpperCase(std::string_view text);

// True when `a` and `b` are equal without regard to case. No copy is made.
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;

// A hash of the folded form of `text`, made without a copy: texts equal
// without regard to case hash alike.
std::size_t FoldedHash(std::string_view text) noexcept;

// True when `text` contains `part` without regard to case.
bool ContainsNoCase(std::string_view text, std::string_view part);

// True when `text` starts with `prefix` without regard to case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

}  // namespace platform
