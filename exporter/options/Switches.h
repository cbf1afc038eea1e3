// The two passes over the command line's switches.
//
// The first pass runs at start, before the column-type file is read and the
// list of export types is filled; it sets the run options that decide the
// list, the layouts and the readers. The second pass runs after the saved
// settings have been applied, so that a switch wins over a saved value; it
// sets the window's choices as a click would (selecting an export type lays
// out the grid). Each pass takes the parts in order and applies all of its
// tests to each part; a later part can override an earlier one. A part that
// matches no test is ignored. Switch words are matched by the part's name
// (CommandLine), never inside values.
//
// The second pass takes its switches in a fixed order, whatever their order
// on the command line: "TXN" first, so that "FILTER" and the ranges are
// judged against the export type the run exports, then "SUPPRESS",
// "FILTER", "RANGEFROM", "RANGETO", "USEDATEMODIFIED", "EXPORTFORMAT",
// "FILENAME", "NOEXCEL", "PAIDSTATUS"; the parts naming one switch are
// taken in command-line order. A value the program does not take is
// refused with a text that names the switch and the values it takes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/options/CommandLine.h"
#include "exporter/options/Edition.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/options/RunOptions.h"

namespace tessaly {

// "DEPOSIT ABA", "ORRINTH BILL", "AUTORUN", "SHOW_GROUP", "SHOW_EMAIL",
// "SHOW_TEMPLATE", "SHOW_CUSTOMER_MESSAGE", "MULTICURRENCY" (early foreign
// editions only), "NO_CRLF", "INCLUDE_INACTIVE", "BILLPAY_USE_BILLMEMO",
// "USER_FIELDS=" (a number, rounded half to even, at most 100).
void ApplyFirstPass(const CommandLine& commandLine, const SessionInfo& session,
                    RunOptions& options);

// What the second pass could not take.
struct SwitchReport {
    // Values the program does not take, each naming its switch and the
    // values the switch takes ("EXPORTFORMAT=PDF: ..."). An unattended run
    // stops on them before it asks QuickBooks for anything; a windowed run
    // shows them in its status bar and goes on as if they were not given.
    std::vector<std::string> refusals;
    // Switches that were given for nothing and are ignored, and parts that
    // name no switch the program reads (each named, with the switches it
    // takes). Neither changes how a run ends.
    std::vector<std::string> notes;
    // The filter "FILTER" asked for, when it names one.
    std::optional<FilterOption> filter;
};

// "TXN", "SUPPRESS", "FILTER", "RANGEFROM", "RANGETO", "USEDATEMODIFIED",
// "EXPORTFORMAT", "FILENAME", "NOEXCEL", "PAIDSTATUS". Each but "SUPPRESS",
// "USEDATEMODIFIED" and "NOEXCEL" does nothing when its value is empty.
SwitchReport ApplySecondPass(const CommandLine& commandLine, RunOptions& options,
                             ExportChoices& choices);

// The switch word and value of "FILTER" for a filter option ("REFNO",
// "DATE", "SINCELASTEXPORT").
std::string_view FilterSwitchValue(FilterOption option) noexcept;

// One line of the program's "--help": a switch as it is written and what it does.
struct SwitchHelp {
    std::string_view form;
    std::string_view meaning;
};
// Every switch the program reads, in the order "--help" lists them.
std::span<const SwitchHelp> SwitchHelpLines() noexcept;

}  // namespace tessaly
