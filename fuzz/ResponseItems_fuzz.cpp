// A qbXML response as the items and the accounts load it (LibraryDriver.h).
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response_items) { FuzzResponse(input, CollectionFamily::Items); }
