// A qbXML response as every collection of the company root's table, the
// engine's test invoice kind and every report load it: the response targets
// of each family at once (LibraryDriver.h). Too slow to fuzz (each input
// drives every collection), it replays the inputs found before the targets
// were split by family.
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"

QUADREL_REPLAY_TARGET(response) { quadrel::fuzz::FuzzResponse(input, std::nullopt); }
