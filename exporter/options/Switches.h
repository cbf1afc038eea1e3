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
#pragma once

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

// "TXN", "FILTER", "RANGEFROM", "RANGETO", "SUPPRESS", "USEDATEMODIFIED",
// "EXPORTFORMAT", "FILENAME", "NOEXCEL", "PAIDSTATUS". Each but "SUPPRESS",
// "USEDATEMODIFIED" and "NOEXCEL" does nothing when its value is empty.
void ApplySecondPass(const CommandLine& commandLine, RunOptions& options,
                     ExportChoices& choices);

}  // namespace tessaly
