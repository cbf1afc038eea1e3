// The column-type file "fields.tsy" that ships with the program, made from
// the layout tables.
//
// The file gives every column of every export type its data type in the
// grid: one line per column, "export type,column title,type code", in the
// order of the list of export types and of each type's table, every title
// of a type once (the lookup ignores case, so a title repeated in a layout
// needs one line). The amount columns are numbers (code 5), all others have
// no particular type (code 0). Custom-field and user-defined columns are
// the company's and the user's own and have no line.
#pragma once

#include <string>
#include <string_view>

namespace tessaly::layouts {

inline constexpr int kNoParticularType = 0;
inline constexpr int kNumberType = 5;

// The type code the shipped file gives a column of this title.
int ShippedColumnType(std::string_view title) noexcept;

// The whole text of the shipped file, CR LF after every line.
std::string ColumnTypeFileText();

}  // namespace tessaly::layouts
