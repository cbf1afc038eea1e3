// The program's standard error box.
//
// Every routine of the program traps its own failures and shows them in a
// box with an OK button and no icon, titled "Error in " + the window and routine (for
// example "Error in frmMain: Sub cmdExportTxns_Click"), whose text is the
// failure's description, a blank line and "(Error #" + its number + ")";
// the routine then returns its default result and the program goes on.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

// The number a box prints for an error number: run-time errors of the
// platform (0x800A0000 + n) print as n, others as signed decimal.
std::int64_t DisplayedErrorNumber(std::uint32_t number) noexcept;

// Description and number of a caught failure.
struct FailureText {
    std::string description;
    std::int64_t number = 0;
};
FailureText DescribeFailure(std::exception_ptr failure);

// The box text of a failure.
std::string ErrorBoxText(const FailureText& failure);

// Shows the box for the failure being handled (call inside a catch block),
// titled "Error in " + `where`.
void ShowErrorBox(UserInterface& ui, std::string_view where);
void ShowErrorBox(UserInterface& ui, std::string_view where, std::exception_ptr failure);

}  // namespace tessaly
