// Building and checking records for adds and modifies: turning add and
// modify bodies into records, resolving references, computing totals.
//
// Everything here works on a scratch copy of a record; the company itself
// is only read (to resolve references and check names). Changes.cpp hands
// the finished copy to the company.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sandbox/Company.h"
#include "sandbox/KindTable.h"
#include "sandbox/Money.h"
#include "sandbox/Status.h"

namespace qbsandbox {

// Turns an add body into a record body appended to `record` (which already
// holds the id and time elements). New lines get TxnLineIDs and what
// QuickBooks starts a line with where the add gives none (a sales line its
// item's sales description, a purchase line the purchase description, a
// sales order's line Invoiced 0 and IsManuallyClosed false ...; a table in
// Records.cpp; a modify's new lines the same). What holds no value (an
// empty text or aggregate, a reference naming nothing) is not kept, as a
// modify's empty value clears its field.
void AppendAddBody(Company& company, const KindInfo& kind, pugi::xml_node body, pugi::xml_node record);

// Merges a modify body into `record`: fields replace or merge, lines are
// rewritten group by group (TxnLineID -1 adds a line; lines a group's
// modify does not list are dropped). Fails for an unknown TxnLineID.
std::optional<Status> MergeModBody(Company& company, const KindInfo& kind, pugi::xml_node body,
                                   pugi::xml_node record);

// Fills ListID and FullName of every checked reference; fails with 3140 for
// a reference that names nothing.
std::optional<Status> ResolveReferences(const Company& company, const KindInfo& kind, pugi::xml_node record);

// One line of an address block: its element ("Addr1" ... "Addr5") and text.
struct AddressBlockLine {
    const char* element;
    std::string text;
};
// The block QuickBooks answers beside a sales form's address: the address
// lines, each on its own line, then city, state and postal code on one
// ("Concord, MA 01742"), then the country; empty parts left out. Where
// that needs more than five lines the empty address lines are closed up
// first, and what still finds no room is left out (the address keeps it).
// Empty for an address without content.
std::vector<AddressBlockLine> AddressBlockOf(pugi::xml_node address);

// A new sales form whose add gives neither address takes its customer's:
// bill to bill, ship to ship (the bill address when the customer has no
// ship address). References are resolved.
void TakeCustomerAddresses(const Company& company, const KindInfo& kind, pugi::xml_node record);
// Sets the address blocks of a sales form from its addresses (of those
// `body` gives, when it is a modify's body; of all, when it is null): an
// address with content gets its block, one without loses it.
void ComposeAddressBlocks(const KindInfo& kind, pugi::xml_node record, pugi::xml_node body);

// Turns each "LinkToTxnID" of an add body (an item receipt or a bill
// against a purchase order, say) into the LinkedTxn QuickBooks answers for
// it: the linked transaction's id, type, date and number, a quantity link
// to an order and an amount link to anything else; fails with 3120 for an
// id that names no transaction.
std::optional<Status> LinkAddedTransactions(const Company& company, pugi::xml_node record);

// Builds each deposit line that names a payment as QuickBooks does: the
// payment's type, id, customer, account, payment method and amount (of an
// invoice, those of its payment line PaymentTxnLineID names); fails with
// 3140 for a payment that is unknown or already deposited.
std::optional<Status> FillDepositedPayments(const Company& company, const KindInfo& kind, pugi::xml_node record);

// The key of a payment deposited or waiting: its transaction and, for a
// payment line of an invoice, the line.
std::string PaymentKey(std::string_view txn_id, std::string_view line_id);
// Every payment the company's deposits took, by PaymentKey.
std::unordered_set<std::string> DepositedPayments(const Company& company);
// The payment item of an invoice line whose item is one that deposits into
// undeposited funds (the default of a payment item); null for any other.
const Record* UndepositedPaymentItem(const Company& company, pugi::xml_node line);

// Builds the stock lines of a new inventory adjustment or assembly build
// as QuickBooks keeps them and moves the items' quantities on hand: an
// adjustment line keeps its QuantityDifference and ValueDifference; a build
// (of an assembly item only, else 3140) keeps IsPending false and the
// assembly's quantities, its components given out. Fails with 3140 for an
// item that is not an inventory part or assembly.
std::optional<Status> ApplyStockMoves(Company& company, const KindInfo& kind, pugi::xml_node record);
// Gives back the quantities a stored adjustment or build moved (its delete).
void UndoStockMoves(Company& company, const Record& record);

// Takes a deposit's cash back off its total (a kind with a total only).
void SubtractCashBack(const KindInfo& kind, pugi::xml_node record);

// Sets FullName and Sublevel of a hierarchical list record from its name
// and parent.
void ComputeHierarchy(pugi::xml_node record);

// Fills line amounts (quantity times rate), the kind's total, the sales
// tax of a form that carries it (SalesTax.h), its open balance and paid
// flag when `recompute` or when they are missing. A balance follows a
// change of what is owed, less what was paid before.
void ComputeTotals(const Company& company, const KindInfo& kind, pugi::xml_node record, bool recompute);

// The child `name` of a record, made before its lines (and custom fields)
// when it has none.
pugi::xml_node ElementBeforeLines(const KindInfo& kind, pugi::xml_node record, const char* name);
void SetBeforeLines(const KindInfo& kind, pugi::xml_node record, const char* name, std::string_view text);

// Gives a new record the balances, quantities, totals, flags, dates and
// references QuickBooks starts it with where its add gave none (a table in
// Records.cpp): a customer's Balance, TotalBalance and JobStatus, an
// inventory part's cost, quantities and taxable code, an invoice's
// AppliedAmount, a sales form's A/R account, template, due and ship dates
// and print and e-mail flags, a payment's unused amounts. The record has
// its date already.
void FillStartingValues(const Company& company, const KindInfo& kind, pugi::xml_node record);
// Works out again, by the same table, the values that follow what the
// record applies: a received payment's UnusedPayment after a modify or a
// void of it.
void ComputeUnusedAmounts(const KindInfo& kind, pugi::xml_node record);

// Sets the type element of a record whose type follows from the
// alternative its add or modify `body` gives (a price level's
// "FixedPercentage" or "PerItem"), and drops what the record held of the
// other alternative. A body giving neither keeps the type of a stored
// record; a new one takes the last alternative.
void ComputeChoiceType(const KindInfo& kind, pugi::xml_node body, pugi::xml_node record, bool is_new);

class MessageDefinitions;

// Writes a built record in the form of the host's definitions (`form`):
// the Ret definition's order, booleans and amounts as QuickBooks writes
// them. Nothing happens without definitions.
void WriteInHostForm(const MessageDefinitions* form, pugi::xml_node record);

// The amount an element of `node` holds, exactly (0 when it has none).
Money AmountIn(pugi::xml_node node, const char* element);
// The rate, price, quantity or percentage an element of `node` holds.
Decimal DecimalIn(pugi::xml_node node, const char* element);

}  // namespace qbsandbox
