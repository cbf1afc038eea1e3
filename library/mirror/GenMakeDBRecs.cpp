// The mirror's entry: connection, dispatch by mode, the record loops of the
// Overwrite, Append, Update and ReSynch paths, progress, cancel and failures.
#include "library/mirror/GenMakeDBRecs.h"

#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "library/framework/Errors.h"
#include "library/framework/SessionState.h"
#include "library/mirror/CustomFieldColumns.h"
#include "library/mirror/DeletionSync.h"
#include "library/mirror/MirrorDatabase.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/mirror/MirrorTables.h"
#include "library/mirror/RecordWriter.h"
#include "platform/text/CaseFold.h"

namespace quadrel {
namespace {

using Records = std::span<const platform::XmlNode>;

// The database the path names.
std::shared_ptr<platform::Database> OpenTarget(std::string_view path, std::string_view table_name) {
    if (path == "ADOCON") {
        MirrorSettings& settings = Mirror();
        if (settings.adoConnection) return settings.adoConnection;
        if (settings.adoConnStr.empty()) Raise(ErrorId::MirrorNoConnection);
        try {
            return platform::OpenOdbcDatabase(settings.adoConnStr);
        } catch (const Error& failure) {
            const std::string description = ErrorText(ErrorId::DatabaseOpenFailed) + " " + failure.Description();
            LogDbError("GenMakeDBRecs: ", table_name, "", "", "", ErrorNumber(ErrorId::DatabaseOpenFailed), description);
            Raise(ErrorId::DatabaseOpenFailed, "Quadrel", description);
        }
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), error)) {
        Raise(ErrorId::DatabaseFileMissing, std::string(table_name));
    }
    try {
        return platform::OpenSqliteDatabase(std::filesystem::path(path));
    } catch (const Error& failure) {
        Raise(ErrorId::DatabaseOpenFailed, "Quadrel",
              ErrorText(ErrorId::DatabaseOpenFailed) + " " + failure.Description());
    }
}

// The mode for the length of one nested write, put back on every exit.
class ModeScope {
public:
    explicit ModeScope(std::int32_t mode) : saved_(Mirror().DatabaseMode) { Mirror().DatabaseMode = mode; }
    ~ModeScope() { Mirror().DatabaseMode = saved_; }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    std::int32_t saved_;
};

// The Overwrite write of a table still empty within an Update or ReSynch
// call: the mode reads Overwrite meanwhile, and both the mode and the
// remembering of references are put back on every exit.
class WholeWriteScope {
public:
    explicit WholeWriteScope(bool remembers)
        : mode_(ywDBOverwrite), saved_(MirrorRun().update_written_whole) {
        MirrorRun().update_written_whole = remembers;
    }
    ~WholeWriteScope() { MirrorRun().update_written_whole = saved_; }
    WholeWriteScope(const WholeWriteScope&) = delete;
    WholeWriteScope& operator=(const WholeWriteScope&) = delete;

private:
    ModeScope mode_;
    bool saved_;
};

// A transaction of the mirror's own, when DBUseTxns asks for one and the
// client's connection is not in one already; rolled back unless committed.
// Within it the database gathers rows into inserts of several.
class RunTransaction {
public:
    explicit RunTransaction(MirrorDatabase& db) : db_(db) {
        if (!Session().DBUseTxns || db.Db().InTransaction()) return;
        try {
            db.Db().Begin();
            own_ = true;
            db.Gather(true);
        } catch (const Error&) {
            Session().DBUseTxns = false;  // a database without transactions: written without one from now on
        }
    }
    ~RunTransaction() { Rollback(); }
    RunTransaction(const RunTransaction&) = delete;
    RunTransaction& operator=(const RunTransaction&) = delete;

    void Commit() {
        if (!own_) return;
        db_.WriteGathered();
        db_.Gather(false);
        own_ = false;
        db_.Db().Commit();
    }
    // The end of a run that a failure stops: the rows written so far are
    // committed (the rows gathered after the failure were written or let go
    // by the database already); a commit that fails leaves the failure met
    // to be raised.
    void KeepWritten() noexcept {
        if (!own_) return;
        own_ = false;
        db_.DropGathered();
        db_.Gather(false);
        try {
            if (db_.Db().InTransaction()) db_.Db().Commit();
        } catch (...) {
            try {
                db_.Db().Rollback();
            } catch (...) {
            }
        }
    }
    void Rollback() noexcept {
        if (!own_) return;
        own_ = false;
        db_.DropGathered();
        db_.Gather(false);
        try {
            db_.Db().Rollback();
        } catch (...) {
        }
    }

private:
    MirrorDatabase& db_;
    bool own_ = false;
};

// The progress event for record `index` (0-based) of `count`; true when
// the client asked to stop.
bool ReportProgress(std::size_t index, std::size_t count) {
    MirrorRunState& state = MirrorRun();
    const MirrorHost& host = CurrentMirrorHost();
    if (!host.report_progress) return state.cancel;
    std::int32_t current = static_cast<std::int32_t>(index) + 1;
    std::int32_t total = static_cast<std::int32_t>(count);
    if (state.progress_total != 0) {
        current += state.progress_offset;
        total = state.progress_total;
    }
    host.report_progress(current, total, state.cancel);
    return state.cancel;
}

bool MentionsLostConnection(std::string_view description) {
    return platform::ContainsNoCase(description, "lost connection") ||
           platform::ContainsNoCase(description, "server has gone away");
}

// A failure of a run, logged and raised with where it happened.
[[noreturn]] void RaiseRunFailure(const Error& failure, const MirrorWriter& writer, std::string_view routine,
                                  std::string_view record_table) {
    const MirrorWriter::Place& place = writer.Current();
    LogDbError(routine, place.table, "", "", place.key, failure.Number(), failure.Description());
    std::string description = failure.Description();
    if (MentionsLostConnection(description)) {
        description.append("\r\n(Please reconnect to your database server and try again.)");
    } else if (failure.Source() != "Quadrel") {  // the library's own errors say where already
        // ": " + record table + " " + column + " in table " + table; the
        // column is always empty, as a row is written whole.
        description.append(": ").append(record_table).append(" ").append(" in table ");
        description.append(place.table);
    }
    throw Error(failure.Number(), failure.Source(), std::move(description));
}

// The end of a run that met `met`: the database's own failure (a generic
// provider failure, a lost connection) keeps nothing of the run; any other
// failure (a row the database refuses as a whole, the library's own) keeps
// what the run wrote. Either is raised with where it happened, the log
// line's routine `routine`, or (none) the record's routine of the place the
// failure came from.
[[noreturn]] void EndRunWithFailure(MirrorDatabase& db, RunTransaction& transaction, const Error& met,
                                    const MirrorWriter& writer, std::optional<std::string_view> routine,
                                    std::string_view record_table) {
    const Error failure = db.FirstFailure(met);  // sets the place back to that of a row written before
    if (failure.Number() == platform::database_errors::kProviderFailure) {
        transaction.Rollback();
    } else {
        transaction.KeepWritten();
    }
    RaiseRunFailure(failure, writer, routine ? std::string(*routine) : writer.RecordRoutine(), record_table);
}

const TableColumns& RequireDbTable(MirrorDatabase& db, const MirrorTable& table) {
    const TableColumns* columns = db.Table(table.name);
    if (!columns) Raise(ErrorId::MirrorTableMissing, "Quadrel", ErrorText(ErrorId::MirrorTableMissing, table.name));
    return *columns;
}

// One call's database and custom-field names.
struct Run {
    MirrorDatabase db;
    CustomFieldNames names;
};

// --- Overwrite and Append ------------------------------------------------------------

// Returns false when the client cancelled.
bool WriteWhole(Run& run, const MirrorTable& table, Records records, WritePath path) {
    MirrorDatabase& db = run.db;
    MirrorWriter writer(db, run.names, path, table.mixed);
    RunTransaction transaction(db);
    MirrorRun().cancel = false;
    const MirrorTable* record_table = nullptr;
    try {
        writer.EmptyTable(table);
        const TableColumns& main = RequireDbTable(db, table);
        std::string_view previous_element;
        const TableColumns* record_columns = nullptr;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i % 10 == 0 && ReportProgress(i, records.size())) {
                transaction.Rollback();
                return false;
            }
            const platform::XmlNode record = records[i];
            if (!table.mixed) {
                writer.WriteRecord(record, table, main);
                continue;
            }
            // A mixed list: each kind in its own table, an index row each.
            if (record.BaseName() != previous_element) {
                if (record_table) StampHistory(db, HistoryName(*record_table, db.MySqlRules()));
                previous_element = record.BaseName();
                record_table = &RequireMirrorTable(RecordTableOf(previous_element));
                writer.EmptyTable(*record_table);
                record_columns = &RequireDbTable(db, *record_table);
            }
            const MirrorWriter::Written& written = writer.WriteRecord(record, *record_table, *record_columns);
            writer.WriteIndexRow(main, written, *record_table, record);
        }
        if (record_table) StampHistory(db, HistoryName(*record_table, db.MySqlRules()));
        StampHistory(db, HistoryName(table, db.MySqlRules()));
        transaction.Commit();
        return true;
    } catch (const Error& met) {
        EndRunWithFailure(db, transaction, met, writer, std::nullopt, record_table ? record_table->name : std::string());
    }
}

// --- Update and ReSynch -----------------------------------------------------------------

bool SyncsDeletions() { return Session().SessionVersion > Amount::FromWhole(2); }

// The record's key element: its first child when that is a ListID or
// TxnID (else the record is passed over); for the item list, the first
// such child anywhere in the record.
platform::XmlNode KeyElement(platform::XmlNode record, bool anywhere) {
    for (platform::XmlNode child : record.ChildNodes()) {
        if (child.BaseName() == "ListID" || child.BaseName() == "TxnID") return child;
        if (!anywhere) break;
    }
    return {};
}

// Replaces one record by its key in a transaction of its own.
void ReplaceRecord(Run& run, MirrorWriter& writer, const MirrorTable& table, const TableColumns& columns,
                   platform::XmlNode record, platform::XmlNode key, bool index_item) {
    RunTransaction transaction(run.db);
    try {
        writer.DeleteRecordRows(table, &columns, key.BaseName(), key.Text(), record);
        const MirrorWriter::Written& written = writer.WriteRecord(record, table, columns);
        if (index_item) StampItemsIndex(run.db, key.Text(), table.name, written.full_name);
        transaction.Commit();
    } catch (const Error& met) {
        EndRunWithFailure(run.db, transaction, met, writer, "UpdateEntryDB", {});
    }
}

// RefreshDatabase: the records of one table; false when the client cancelled.
bool RefreshDatabase(Run& run, const MirrorTable& table, Records records) {
    MirrorDatabase& db = run.db;
    MirrorWriter writer(db, run.names, WritePath::Update);
    const TableColumns& columns = RequireDbTable(db, table);
    if (records.empty()) {
        if (!SyncsDeletions() || DoDeleteQuery(writer, table, {})) StampHistory(db, HistoryName(table, db.MySqlRules()));
        return true;
    }
    if (db.CountRows(columns) == 0) {
        // A table still empty is written whole, as by Overwrite; an Update's
        // records are remembered for the recursive update all the same.
        const WholeWriteScope whole(Mirror().DatabaseMode == ywDBUpdate);
        return WriteWhole(run, table, records, WritePath::Overwrite);
    }
    MirrorRun().cancel = false;
    std::string key_column;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (ReportProgress(i, records.size())) return false;
        const platform::XmlNode key = KeyElement(records[i], false);
        if (key.Empty()) continue;
        if (key_column.empty()) key_column = key.BaseName();
        ReplaceRecord(run, writer, table, columns, records[i], key, false);
    }
    if (MirrorRun().recursive_pass) return true;
    if (!SyncsDeletions() || DoDeleteQuery(writer, table, key_column)) {
        StampHistory(db, HistoryName(table, db.MySqlRules()));
    }
    return true;
}

// RefreshOneRecord over the item list: each item replaced in its own
// table and entered in `items`; each item table stamped when its records
// begin.
void RefreshItems(Run& run, Records records) {
    MirrorWriter writer(run.db, run.names, WritePath::Update);
    MirrorRunState& state = MirrorRun();
    state.cancel = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (ReportProgress(i, records.size())) return;
        const MirrorTable& table = RequireMirrorTable(RecordTableOf(records[i].BaseName()));
        if (table.name != state.last_stamped_item_table) {
            StampHistory(run.db, HistoryName(table, run.db.MySqlRules()));
            state.last_stamped_item_table = table.name;
        }
        const platform::XmlNode key = KeyElement(records[i], true);
        if (key.Empty()) continue;
        ReplaceRecord(run, writer, table, RequireDbTable(run.db, table), records[i], key, true);
    }
}

// The names and terms lists: the records of each kind to that kind's own
// table, in the order the kinds first come.
void RefreshMixedList(Run& run, const MirrorTable& list, Records records) {
    if (records.empty()) return;
    StampHistory(run.db, HistoryName(list, run.db.MySqlRules()));
    std::vector<std::pair<std::string_view, std::vector<platform::XmlNode>>> kinds;
    for (platform::XmlNode record : records) {
        auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == record.BaseName(); });
        if (it == kinds.end()) it = kinds.insert(kinds.end(), {record.BaseName(), {}});
        it->second.push_back(record);
    }
    for (const auto& [element, kind_records] : kinds) {
        if (!RefreshDatabase(run, RequireMirrorTable(RecordTableOf(element)), kind_records)) return;
    }
}

}  // namespace

void GenMakeDBRecs(platform::XmlNode response, std::string_view mdb_path, std::string_view table_name) {
    const MirrorTable& table = RequireMirrorTable(table_name);
    Run run{MirrorDatabase(OpenTarget(mdb_path, table_name)), {}};
    MirrorRun().saved_path = std::string(mdb_path);
    run.names.Load();
    // One walk over the records (a count first would be a second walk over
    // the whole response).
    std::vector<platform::XmlNode> records;
    for (platform::XmlNode record : response.ChildNodes()) records.push_back(record);

    const std::int32_t mode = Mirror().DatabaseMode;
    if (mode == ywDBUpdate || mode == ywDBReSynch) {
        if (table.name == "items") {
            RefreshItems(run, records);
        } else if (table.mixed) {
            RefreshMixedList(run, table, records);
        } else {
            RefreshDatabase(run, table, records);
        }
        return;
    }
    WriteWhole(run, table, records, mode == ywDBappend ? WritePath::Append : WritePath::Overwrite);
}

}  // namespace quadrel
