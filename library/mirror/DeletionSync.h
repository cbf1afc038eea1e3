// The mirror's bookkeeping tables and the deletion sync.
//
// `history` holds one row per mirrored table: its name (the check table as
// the Windows system quoted it, "[check]" or "`check`" under MySQL's
// rules), when it was last written (ModifiedDate, local time) and from
// which company file (QBWFile). `items` tells for each item written by the
// Update path which item table holds it and under which full name. Both
// must exist in the user's database; the mirror creates no table.
//
// The deletion sync ends a table's write in the Update mode: QuickBooks is
// asked, through the deleted-items query (DeletedItems), for the objects of
// the table's kind deleted from the day of the table's last stamp for this
// company file (less half an hour) to today, and their rows and detail rows
// are deleted, all in one transaction. A
// table never stamped for this company file is not synced; templates never
// are. A sync that fails is logged and rolled back, and the table keeps
// its old stamp, so that the next sync asks for the same days again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/framework/OleDate.h"
#include "library/mirror/MirrorTables.h"
#include "library/mirror/RecordWriter.h"

namespace quadrel {

// The name a table's history row carries.
std::string HistoryName(const MirrorTable& table, bool mysql_rules);

// StampHistory: the table's row of `history` names now and the session's
// company file; nothing in the ReSynch mode.
void StampHistory(MirrorDatabase& db, std::string_view history_name);

// StampItemsIndex: the item's row of `items`.
void StampItemsIndex(MirrorDatabase& db, std::string_view list_id, std::string_view table,
                     std::string_view full_name);

// DoDeleteQuery: the deletion sync of `table`, keyed by `key_column`
// (empty: the table's own key). False when it failed (the failure is
// logged and nothing is deleted).
bool DoDeleteQuery(MirrorWriter& writer, const MirrorTable& table, std::string key_column);

}  // namespace quadrel
