// The US sales tax of sales forms, worked out as QuickBooks does.
//
// In a US company an invoice, sales receipt, credit memo, estimate or sales
// order keeps the sum of its lines as its subtotal, the rate of its sales
// tax item as SalesTaxPercentage (a sales tax group's rate is the sum of its
// items' rates) and the tax on its taxable lines, rounded to cents (a
// group's member by member), as SalesTaxTotal; its total and what the
// customer owes on it include the tax. A line is taxable when its own sales
// tax code, else its item's, is a taxable one, unless the customer's code
// (the form's CustomerSalesTaxCodeRef, else the customer's own) is not
// taxable; the lines of a group count one by one, a discount by the taxable
// part of what it applies to (Lines.h). Companies of the other editions keep
// tax codes of their own and are left alone here.
#pragma once

#include <pugixml.hpp>

#include <string_view>

#include "sandbox/Company.h"
#include "sandbox/KindTable.h"
#include "sandbox/Money.h"

namespace qbsandbox {

// Where a taxed form keeps the sum of its lines and that sum with the tax
// (none: an invoice shows the tax only in its balance).
struct TaxedForm {
    std::string_view kind, subtotal, total;
};

// The taxed form a record of `kind` is in `company`; null when its records
// carry no US sales tax.
const TaxedForm* TaxedFormOf(const Company& company, const KindInfo& kind);

// Gives a new taxed form what QuickBooks takes for it when the add names
// none: the customer's sales tax item, else the company's default one, and
// the customer's sales tax code, and each item line without a tax code its
// item's (FillLineTaxCodes). Its references are resolved already.
void TakeCustomerSalesTax(const Company& company, const KindInfo& kind, pugi::xml_node record);

// Gives each line of a taxed form that names an item and no sales tax code
// the item's code, as QuickBooks answers it.
void FillLineTaxCodes(const Company& company, const KindInfo& kind, pugi::xml_node record);

// Whether a line is taxable: by its own sales tax code, else by its item's.
bool IsTaxableLine(const Company& company, pugi::xml_node line);

// The tax a sales tax item or group (`item`, null for none) puts on a
// taxable amount, in cents: a group's is each member's tax, rounded,
// summed (1.00 % and 0.50 % of 35.50 are 0.36 and 0.18: 0.54, where their
// summed rate rounded once would give 0.53).
Money TaxOf(const Company& company, const Record* item, Money taxable);

// Sets a taxed form's SalesTaxPercentage and SalesTaxTotal from its tax item
// and the taxable part of its lines (Lines.h) when `recompute` or when the
// record lacks them, and its total (where it has one) to the subtotal with
// the tax. A sales tax group's tax is each member's tax on the taxable
// amount, rounded to cents, summed; its percentage the members' sum.
void ComputeSalesTax(const Company& company, const TaxedForm& form, const KindInfo& kind, pugi::xml_node record,
                     Money taxable, bool recompute);

// What is owed on a taxed form: its subtotal with the tax.
Money AmountWithTax(const TaxedForm& form, pugi::xml_node record);

// Whether a modify body changes what a form's tax follows besides its lines:
// the tax item, the customer or the customer's tax code.
bool ChangesTaxBasis(pugi::xml_node body);

}  // namespace qbsandbox
