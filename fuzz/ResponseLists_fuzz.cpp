// A qbXML response as the lists (classes, terms, tax codes, types, templates,
// sites, units, custom fields and any other collection no family names) load
// it (LibraryDriver.h).
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

using namespace quadrel::fuzz;

QUADREL_FUZZ_TARGET(response_lists) { FuzzResponse(input, CollectionFamily::Lists); }
