// The database mirror's settings of a thread, as the connection sets them.
//
// The mirror writes query responses into the tables of a database in the
// manner these choose; the connection exposes them (DatabaseMode,
// adoConnection, adoConnStr, DBLogDetail, DBExcludeJobs) and the mirror
// reads them. The transaction switch DBUseTxns lives in the session record
// with the other switches the start-up sets. One set per thread, never
// shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Database;
}

namespace quadrel {

// ywEnumDatabaseMode
enum ywEnumDatabaseMode : std::int32_t {
    ywDBOverwrite = 1,
    ywDBappend = 2,
    ywDBUpdate = 3,
    ywDBReSynch = 4,
};

struct MirrorSettings {
    // 0 until a client chooses one of the modes; 0 writes as Overwrite.
    std::int32_t DatabaseMode = 0;
    // The client's own open database for the path "ADOCON"; none until set.
    std::shared_ptr<platform::Database> adoConnection;
    // The connection string for the path "ADOCON" when no connection is set.
    std::string adoConnStr;
    // Stored only.
    bool DBLogDetail = false;
    bool DBExcludeJobs = false;
};

// The calling thread's mirror settings.
MirrorSettings& Mirror() noexcept;

}  // namespace quadrel
