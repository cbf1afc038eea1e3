// The rule that the code compares object, item, account, list and
// transaction types, reports and report fields by their names
// (library/framework/CatalogueCodes.h, made from the catalogues
// EnumCatalogue.def and ReportCatalogue.def) and never by raw numbers,
// and QuickBooks' statuses likewise (below).
//
// A line of production code under library/, exporter/, webconnector/ or
// sandbox/ breaks the rule where it compares a type with a number
// ("owner_type == 36", "ItemType() != 5", "list_type == 4"), or a report
// or a report field ("base_report_ == 14", "header->Field() == 11"), lists
// types as numbers ("CheckOwnerType({36, 38})"), gives a descriptor or a
// reference a type as a number (".object_type = 36",
// "yxListObjectRef::Make(4)", "ValidatedRef kRule{5, ...}"), gives a
// report its report or a column as a number (".baseReport = 14",
// "SetBaseReport(14)", "ColumnHeaders()->Add(16)"), has a numbered case in
// a switch over a type or a report, or names a catalogue code again in a
// constant of its own ("constexpr std::int32_t kListAccounts = 1;", the
// enumerator "kGroupItem = 6,", "kJournalReport = 14"): a constant whose
// name, whole or less the words that say what kind of code it is (List,
// Item, Account, Object, Txn, Type, Report, Field, Column), is a named
// value of the catalogues with that code, or that says it holds a list
// type or an object, item, account or transaction type and holds one of
// that kind's codes.
// Zero is not a code ("no owner yet") and may be compared.
//
// QuickBooks' statuses of a response are named once too
// (platform/requestprocessor/StatusCodes.h, made from StatusCodes.def). A
// line breaks that rule where it compares a status with a number
// ("status.code == 3100", "b.ErrNumber() != 500", "refusal.code ==
// \"3000\""), sets one as a number (".code = 3100", "status = {1000,
// ...}", "errors.Add(3260, ...)", a row "{Text::SaveFailed, 3180, \"...\"}"),
// has a numbered case in a switch over a status, or names a status again in
// an integer constant or an enumerator of its own ("constexpr std::int32_t
// kNotFound = 500;"). Zero, "Status OK", may be compared.
//
// The tables the codes come from (the catalogues, their named expansions)
// and the tests are not read.
//
// The scan reads each line as C++ tokens (comments and literals left out),
// so it needs no regular expressions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace layercheck {

// Which of the named codes a line spells as a number.
enum class CodeFamily { Catalogue, Status };

struct RawCode {
    std::string file;  // relative to the tree's top, with "/"
    int line = 0;
    std::string text;  // the line, trimmed
    CodeFamily family = CodeFamily::Catalogue;
};

// True when one line of code compares or sets a type, a report or a report
// field as a raw number, or names a catalogue code in a constant of its
// own; `in_type_switch` says whether the line stands in a switch over a
// type or a report.
bool HasRawTypeCode(std::string_view line, bool in_type_switch);

// True when one line of code compares or sets a QuickBooks status as a raw
// number, or names one in a constant of its own; `in_status_switch` says
// whether the line stands in a switch over a status.
bool HasRawStatusCode(std::string_view line, bool in_status_switch);

// Every such line of the production sources of library/, exporter/,
// webconnector/ and sandbox/ under `top`, in path and line order.
std::vector<RawCode> CheckRawCodes(const std::filesystem::path& top);

// "library/records/X.cpp:12: compares or sets a code as a raw number ...: ...",
// naming the header to name it from.
std::string Describe(const RawCode& found);

}  // namespace layercheck
