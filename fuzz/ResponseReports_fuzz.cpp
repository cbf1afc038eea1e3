// A qbXML response as the reports, every kind load it (LibraryDriver.h).
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response_reports) { FuzzResponse(input, CollectionFamily::Reports); }
