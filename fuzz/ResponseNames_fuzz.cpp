// A qbXML response as the names (customers, vendors, employees, other names,
// sales reps, entities) load it (LibraryDriver.h).
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response_names) { FuzzResponse(input, CollectionFamily::Names); }
