// The amounts of a transaction's lines, worked out as QuickBooks does.
//
// Most lines are what they say or their quantity times their rate. Some
// compute from the lines above them:
// - a subtotal item's line is the sum of the lines above it since the last
//   subtotal line; it adds nothing to the transaction's total itself;
// - a percentage line (a discount or other charge item with RatePercent,
//   or one whose item gives a percentage and whose line gives no amount)
//   is that percent of the line right above it, a subtotal line included;
//   a discount's is negative;
// - a flat discount applies to every line above it;
// - a sales tax item's or group's line without an amount is the tax on the
//   line right above it (on its taxable part, where lines are taxed).
// A group line is the sum of its own lines, worked out the same way.
//
// Each line also has a taxable part, for the sales tax of a US form: an
// item line's whole amount when the line is taxable, nothing otherwise; a
// taxable discount's amount split in proportion to the taxable part of
// what it applies to (of the line above for a percentage, of every line
// above for a flat one), so that 20.00 off a taxable and an untaxed 100.00
// takes 10.00 off the taxable amount.
//
// Amounts are exact (Money.h): a line's amount is rounded to cents once,
// where it is worked out, and every sum is the sum of the amounts the lines
// show.
#pragma once

#include <pugixml.hpp>

#include "sandbox/Company.h"
#include "sandbox/KindTable.h"
#include "sandbox/Money.h"

namespace qbsandbox {

struct LineSums {
    bool has_lines = false;
    Money total;    // the lines' sum, subtotal lines left out
    Money taxable;  // the taxable parts' sum (with `taxes` only)
};

// Works out the amounts of the lines of `record` (a record of `kind`):
// those it lacks, and with `recompute` those that follow from others
// (quantity times rate, percentages); subtotal lines always. Writes each
// line's Amount (a group's TotalAmount) and answers the sums. With `taxes`
// the taxable parts are summed too, by each line's sales tax code.
LineSums WorkOutLines(const Company& company, const KindInfo& kind, pugi::xml_node record, bool recompute,
                      bool taxes);

}  // namespace qbsandbox
