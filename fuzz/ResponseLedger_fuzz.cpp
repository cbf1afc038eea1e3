// A qbXML response as the ledger transactions (journal entries, deposits,
// undeposited funds, inventory adjustments, assembly builds) load it
// (LibraryDriver.h).
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response_ledger) { FuzzResponse(input, CollectionFamily::Ledger); }
