// The rule that the library compares object, item and account types by
// their names (library/framework/CatalogueCodes.h, made from the catalogue
// EnumCatalogue.def) and never by raw numbers.
//
// A line of production code under library/ breaks the rule where it
// compares a type with a number ("owner_type == 36", "ItemType() != 5",
// "AccountType() == 16"), lists types as numbers ("CheckOwnerType({36,
// 38})"), gives a descriptor a type as a number (".object_type = 36"), or
// has a numbered case in a switch over a type.
// Zero is not a type ("no owner yet") and may be compared. The tables the
// codes come from (the catalogue, its named expansions) and the tests are
// not read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layercheck {

struct RawCode {
    std::string file;  // relative to the tree's top, with "/"
    int line = 0;
    std::string text;  // the line, trimmed
};

// True when one line of code compares or sets a type as a raw number;
// `in_type_switch` says whether the line stands in a switch over a type.
bool HasRawTypeCode(std::string_view line, bool in_type_switch);

// Every such line of library/'s production sources under `top`, in path
// and line order.
std::vector<RawCode> CheckRawCodes(const std::filesystem::path& top);

// "library/records/X.cpp:12: compares a type with a raw number: ..."
std::string Describe(const RawCode& found);

}  // namespace layercheck
