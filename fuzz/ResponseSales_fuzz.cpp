// A qbXML response as the sales transactions and the engine's test invoice
// kind load it (LibraryDriver.h).
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response_sales) { FuzzResponse(input, CollectionFamily::Sales); }
