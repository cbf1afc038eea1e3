// The amount line of a printed check: an amount spelled out in words.
//
// A check carries its amount twice, as a number and in words on its amount
// line: the whole amount in English words, grouped by millions, thousands
// and units, then "and ", the cents as a plain number and "/100" ("One
// thousand Two Hundred Thirty Four and 56/100"). The words come from one
// constant table; blanks are never trimmed or merged, so a group ending in
// "Twenty " or "One Hundred " leaves two blanks before what follows. Checks
// and sales-tax payment checks answer their AmountAsString with it.
#pragma once

#include <string>

#include "library/framework/Amount.h"

namespace quadrel {

// The words of a whole number from 0 to 999; the empty text for 0.
std::string WordsBelowThousand(int n);

// The spelled-out amount line of `amount`, from 0 to 999,999,999.9999. A
// negative amount, and one of a billion or more (the words have no
// billions), raise error 9 before any text is made.
std::string AmountInWords(Amount amount);

}  // namespace quadrel
