// The library's start-up and its per-thread module state.
//
// Each thread that uses the library has its own module state, built on the
// first use in that thread: the enumeration catalogue with its 56
// enumerations (and the done-status texts kept beside it), the database log,
// and the counter of temporary keys. Start-up also sets the switches of the
// thread's session record (ErrorMode and the database mirror's two
// switches). Nothing is shared between threads and nothing is locked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "library/framework/Catalogue.h"
#include "library/framework/LogFile.h"

namespace quadrel {

struct ModuleState {
    // The catalogue; positions 1..56 are the enumerations of ywEnumerationType.
    std::shared_ptr<Enumerations> Catalogue = std::make_shared<Enumerations>();
    // The same enumerations by code, for the library's direct reads.
    std::array<EnumPtr, kCatalogueEnumerationCount + 1> Enums{};
    // The done-status texts of to-do queries, outside the catalogue.
    EnumPtr DoneStatusEnum;
    // The database log; its LogPath stays empty (the log off) when the
    // common application-data folder is not known.
    std::shared_ptr<LogFile> DatabaseLog;
    // The count behind NextPendingKey.
    std::int32_t PendingKeyCounter = 0;
    // The count of new transactions behind NextTemporaryTxnId.
    std::int32_t NewTxnCounter = 0;

    bool Started = false;
};

// The calling thread's module state, started on first use.
ModuleState& Module();

// The start-up routine: resets the session switches, and unless the thread's
// catalogue is built already, builds it and makes the database log. Runs by
// itself on the thread's first use; running it again only resets the
// switches.
void InitLibrary();

// The thread's catalogue and one of its enumerations.
Enumerations& Catalogue();
YXEnum& CatalogueEnum(ywEnumerationType enumeration);
YXEnum& DoneStatusEnum();

// The thread's database log.
LogFile& DatabaseLog();

}  // namespace quadrel
