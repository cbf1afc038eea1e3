// A qbXML response as the purchase transactions (bills, checks, orders,
// credits, card charges, payments, receipts) load it (LibraryDriver.h).
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response_purchases) { FuzzResponse(input, CollectionFamily::Purchases); }
