// The database mirror's entry: one query response into the tables of a
// database.
//
// GenMakeDBRecs takes a qbXML query-response element (the ...Rs whose
// children are the ...Ret records), a database (an existing SQLite file's
// path, or "ADOCON": the connection set on QBConnection, else one opened
// from its adoConnStr) and the table name the caller gives, and writes the
// records into the database's existing tables by QBConnection.DatabaseMode:
//
//   - Overwrite (1, and 0 when no mode was chosen) and Append (2): one
//     database transaction for the whole call: in Overwrite the table and
//     its detail tables are emptied first (each once), then every record
//     becomes its rows, the history row is stamped and the transaction is
//     committed. A value the database refuses (one that does not fit its
//     column) is logged and left out of its row, and the run goes on. A
//     cancel through the progress event, or a failure of the database
//     itself (0x80004005), rolls it all back: the tables stay as they were,
//     unstamped; the failure is raised. (Not the rows written before the
//     cancel kept: in Overwrite the table was emptied first, so what it
//     held would be lost for a part of the new rows. And a failure of the
//     database is raised even without a lost connection's text: ended
//     quietly, it would read as a run that succeeded.) Any other failure (a row the
//     database refuses as a whole, the library's own) commits what the run
//     wrote before it and is raised. (With DBUseTxns off, or on a client's
//     connection already in a transaction of its own, the mirror begins
//     none: what was written before a cancel or failure stays.) Progress is
//     reported for records 1, 11, 21, ...
//   - Update (3) and ReSynch (4): a table still empty is written as by
//     Overwrite; otherwise each record replaces its old row and detail rows
//     by its key, in a transaction of its own (its failures are those of
//     Overwrite, for that record), progress reported for every
//     record; after the last one the deletion sync runs and the table is
//     stamped (ReSynch leaves the stamp). A cancel keeps the records
//     written before it and the old stamp. The mixed lists are replaced
//     record by record in the tables of their own kinds, items entered in
//     the `items` index.
//
// The table name is checked against the mirror's table of tables before
// anything else: an unknown name raises 0x800403F0 and no statement runs.
// A missing SQLite file raises 0x800403F3 (source the table name); a
// connection that cannot be opened 0x800403E9 "Unable to open database
// connection." with the database's reason, passwords masked.
#pragma once

#include <string_view>
#include <vector>

#include "platform/xml/XmlDocument.h"

namespace quadrel {

void GenMakeDBRecs(platform::XmlNode response, std::string_view mdb_path, std::string_view table_name);

}  // namespace quadrel
