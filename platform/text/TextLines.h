// Splitting text into lines, and trimming it.
//
// Files brought over from Windows end their lines with CR LF, files written
// here may end them with LF alone; both read the same. The views point into
// the text handed in, which must outlive them.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

// The lines of `text` without their line ends (LF, or CR LF; a CR ending
// the text counts as a line end too). A last line without a line end
// counts; a line end at the very end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text);

// `text` without blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text) noexcept;

// `text` without XML white space (blanks, tabs, CR, LF) at either end: how
// a value of a type other than text (a number, a date, a flag) is read from
// an element, whose text itself is kept as it was sent.
std::string_view TrimXmlSpace(std::string_view text) noexcept;

}  // namespace platform
