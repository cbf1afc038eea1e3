// The history and items tables, and the deletion sync.
#include "library/mirror/DeletionSync.h"

#include <cstdio>

#include "library/framework/Convert.h"
#include "library/framework/Errors.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/reports/DeletedItems.h"
#include "platform/clock/Clock.h"

namespace quadrel {
namespace {

// Gives an empty path when the host has no company_path callback. StampHistory stores this text
// and DoDeleteQuery searches for it, so both must get it from the same place.
std::string CompanyPath() {
    const MirrorHost& host = CurrentMirrorHost();
    return host.company_path ? host.company_path() : std::string();
}

// Local time as 19 characters, such as 2026-05-01 09:05:00, with zero padding so that StampTime
// finds the space at index 10.
std::string NowText() {
    const platform::CivilTime now = platform::LocalNow();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return buffer;
}

// Uses the same local clock as the stamps, so both ends of the deleted-items span are days of one
// calendar.
OleDate Today() {
    const platform::CivilTime now = platform::LocalNow();
    return OleDate::FromParts(now.year, now.month, now.day);
}

// Turns a missing table into a raised MirrorTableMissing error, so callers can use the reference
// without a check.
const TableColumns& RequireTable(MirrorDatabase& db, std::string_view name) {
    const TableColumns* table = db.Table(name);
    if (!table) Raise(ErrorId::MirrorTableMissing, "Quadrel", ErrorText(ErrorId::MirrorTableMissing, name));
    return *table;
}

// The position returned indexes both columns and quoted_columns of the table; a missing column
// raises with table and column named.
std::size_t RequireColumn(const TableColumns& table, std::string_view column) {
    const std::optional<std::size_t> position = table.Position(column);
    if (!position) {
        Raise(ErrorId::MirrorColumnMissing, "Quadrel",
              ErrorText(ErrorId::MirrorColumnMissing, table.name + "." + std::string(column)));
    }
    return *position;
}

// A stamp's text ("yyyy-mm-dd hh:mm:ss", or a day) as a date and time.
std::optional<OleDate> StampTime(std::string_view text) {
    try {
        // For 2026-05-01 10:20:30 the space at index 10 becomes a T, the form ParseQbDateTime is
        // given for a date with time. Anything after the 19th character is cut off.
        if (text.size() >= 19 && text[10] == ' ') {
            std::string iso(text.substr(0, 19));
            iso[10] = 'T';
            return ParseQbDateTime(iso);
        }
        return ParseQbDateTime(text);
    } catch (const Error&) {
        // Unreadable text is no error for the caller: DoDeleteQuery then skips the sync for that
        // table.
        return std::nullopt;
    }
}

// The ids of the objects of `object_type` that QuickBooks deleted from
// `from` to `to` (days), through the deleted-items query; a refusal is
// raised, so that the table keeps its stamp and the days are asked again.
std::vector<std::string> DeletedIds(std::int32_t object_type, OleDate from, OleDate to) {
    DeletedItems deleted;
    deleted.GetByDateSpan(from, to, object_type);
    const std::shared_ptr<yxErrors> refusals = deleted.Errors();
    if (refusals->Count() > 0) {
        // Item counts from 1, so this is the first refusal; its number and description travel on
        // in the raised error.
        const std::shared_ptr<yxError>& refusal = refusals->Item(1);
        throw Error(refusal->Number(), "QuickBooks", "The deleted-entry query was refused: " + refusal->Description());
    }
    std::vector<std::string> ids;
    ids.reserve(static_cast<std::size_t>(deleted.Count()));
    for (const std::shared_ptr<DeletedItem>& entry : deleted) ids.push_back(entry->ListOrTxnId());
    return ids;
}

}  // namespace

// The history row of the check table is kept under its quoted name, and the quotes depend on the
// database's rules. DoDeleteQuery searches by this text, so a stamp written under the bare name
// would not be found.
std::string HistoryName(const MirrorTable& table, bool mysql_rules) {
    if (table.name == "check") return mysql_rules ? "`check`" : "[check]";
    return table.name;
}

// Records when a table was last written and for which company file. In ReSynch the stamp stays
// untouched, since moving it would also move the start of the next deletion query.
void StampHistory(MirrorDatabase& db, std::string_view history_name) {
    if (Mirror().DatabaseMode == ywDBReSynch) return;
    const TableColumns& history = RequireTable(db, "history");
    const std::size_t name = RequireColumn(history, "TableName");
    const std::size_t modified = RequireColumn(history, "ModifiedDate");
    const std::size_t file = RequireColumn(history, "QBWFile");
    const std::string table(history_name);
    platform::Statement& count = db.Statement("SELECT count(*) FROM " + history.quoted + " WHERE " +
                                              history.quoted_columns[name] + " = ?");
    // Looks for the table name alone, without the company file. A row stamped for another file is
    // therefore taken over by the update below, and not joined by a second row.
    count.Bind(1, table);
    count.Execute();
    const bool held = count.Next() && platform::DbValueText(count.Column(0)) != "0";
    while (count.Next()) {
    }
    platform::DbValue when;
    // Fits the text to the type of the ModifiedDate column once, for use by either the update or
    // the insert.
    FitValue(history.columns[modified], NowText(), ValueKind::Text, when);
    if (held) {
        platform::Statement& update =
            db.Statement("UPDATE " + history.quoted + " SET " + history.quoted_columns[modified] + " = ?, " +
                         history.quoted_columns[file] + " = ? WHERE " + history.quoted_columns[name] + " = ?");
        update.Bind(1, when);
        update.Bind(2, CompanyPath());
        update.Bind(3, table);
        update.Execute();
        return;
    }
    Row row(history);
    row.Set(name, table);
    row.Set(modified, when);
    row.Set(file, CompanyPath());
    db.Insert(row);
}

// Deletes before inserting, so an item written again ends with one index row, which names its
// present table and full name.
void StampItemsIndex(MirrorDatabase& db, std::string_view list_id, std::string_view table,
                     std::string_view full_name) {
    const TableColumns& items = RequireTable(db, "items");
    const std::size_t id = RequireColumn(items, "ListID");
    db.DeleteWhere(items, id, std::string(list_id));
    Row row(items);
    row.Set(RequireColumn(items, "TableName"), std::string(table));
    row.Set(id, std::string(list_id));
    row.Set(RequireColumn(items, "FullName"), std::string(full_name));
    db.Insert(row);
}

// Removes from the mirror what QuickBooks deleted since the table's last stamp. True means done or
// nothing to do; false means an Error was caught and logged, so the caller sees no exception for
// it.
bool DoDeleteQuery(MirrorWriter& writer, const MirrorTable& table, std::string key_column) {
    if (table.name == "template" || table.object_type <= 0) return true;
    MirrorDatabase& db = writer.Db();
    std::string current_id;
    const std::string history_name = HistoryName(table, db.MySqlRules());
    try {
        const TableColumns& history = RequireTable(db, "history");
        platform::Statement& stamp = db.Statement(
            "SELECT " + history.quoted_columns[RequireColumn(history, "ModifiedDate")] + " FROM " + history.quoted +
            " WHERE " + history.quoted_columns[RequireColumn(history, "TableName")] + " = ? AND " +
            history.quoted_columns[RequireColumn(history, "QBWFile")] + " = ?");
        stamp.Bind(1, history_name);
        stamp.Bind(2, CompanyPath());
        stamp.Execute();
        if (!stamp.Next()) return true;  // never stamped for this company file
        const std::optional<OleDate> stamped = StampTime(platform::DbValueText(stamp.Column(0)));
        while (stamp.Next()) {
        }
        if (!stamped) return true;
        // Steps back 30 minutes, as a fraction of a day, before DateOnly cuts to the day. A stamp
        // of 2 May 00:10 becomes 1 May 23:40, so the query starts on 1 May; a stamp of 2 May 10:00
        // still starts on 2 May.
        const OleDate from(stamped->Days() - 30.0 / (24 * 60));
        const TableColumns* rows = db.Table(table.name);
        // A key column given by the caller wins. Otherwise the table's kind decides, and an
        // Unknown kind means ListID unless the table is present without that column.
        if (key_column.empty()) {
            key_column = table.key == KeyColumn::TxnID ? "TxnID" : "ListID";
            if (table.key == KeyColumn::Unknown && rows && !rows->Position("ListID")) key_column = "TxnID";
        }
        // Asked before the transaction begins, so none is opened when the query is refused or
        // finds nothing.
        const std::vector<std::string> ids = DeletedIds(table.object_type, from.DateOnly(), Today());
        if (ids.empty()) return true;
        platform::Database& database = db.Db();
        // Inside a caller's transaction the deletes join it, and commit or rollback stays with the
        // caller.
        const bool own_transaction = !database.InTransaction();
        if (own_transaction) database.Begin();
        try {
            for (const std::string& id : ids) {
                // Kept outside the try block so that the log entry can name the id being deleted
                // when a failure came.
                current_id = id;
                writer.DeleteRecordRows(table, rows, key_column, id, {});
            }
            if (own_transaction) database.Commit();
        } catch (...) {
            if (own_transaction) database.Rollback();
            throw;
        }
        return true;
    } catch (const Error& failure) {
        // The id is still empty when the failure came before the first delete, for example from a
        // refused query.
        LogDbError("DoDeleteQuery", table.name, "", "", current_id, failure.Number(), failure.Description());
        return false;
    }
}

}  // namespace quadrel
