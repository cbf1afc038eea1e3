// Whether a company agrees with itself as QuickBooks keeps its books: the
// identities every company file of the tree must hold, so that what the
// host answers from it (and works out from it on the next change) is what
// QuickBooks would answer.
//
// - A form's line amounts, its total and, in a US company, its sales tax are
//   what the host works out from its lines (ComputeTotals); a purchase
//   line's amount is its quantity times its cost; a form of a kind with
//   lines that holds none is for nothing.
// - What is open of an invoice, a statement charge, a bill or a credit is
//   what it is for less every payment, discount and credit applied to it;
//   an invoice's AppliedAmount is that applied, negative; it is paid once
//   nothing is open.
// - A payment's applications name transactions of its payee (or of a job
//   of its payee) of a kind it pays, as they are (type, date, number), each
//   with the balance it left, in the order the payments were entered; a
//   received payment's UnusedPayment is what its applications leave of its
//   total; a bill payment or a refund is for what it applies.
// - Links go both ways: a paid transaction links to each payment and credit
//   applied to it, a credit to each transaction it paid, and an order or
//   estimate and the transaction made from it to each other, with the
//   other's date and number.
// - A customer's Balance is what is open of its own transactions (invoices,
//   charges and A/R lines of checks, journal entries and deposits, less its
//   credits and unused payments), its TotalBalance that with its jobs'
//   totals; a vendor's Balance what is open of its bills less its credits.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/Company.h"

namespace qbsandbox::testing {

// One line for each place the company disagrees with itself, naming the
// record and what it holds against what its other records say; empty when
// it is consistent.
std::vector<std::string> Inconsistencies(const Company& company);

// Every company file of the tree: the XML files of samples/ and of
// sandbox/testdata/, found in their folders.
std::vector<std::filesystem::path> TreeCompanies();

}  // namespace qbsandbox::testing
