// The database of one mirror call as the mirror's writers use it.
//
// It reads each table's columns from the database once per call, finds a
// column by name without regard to letter case, and keeps one prepared
// statement per statement shape (an insert of one set of columns, a delete
// by a key), so that a run of many records prepares each statement once.
// Every table and column name in a statement is the one the database
// reported, quoted by its rules; every value is bound.
//
// Within a run's own transaction on SQLite, rows of the same table and
// columns that come one after the other are gathered and inserted several
// to a statement. Gathered rows are written before any other statement
// runs, before a row of another set of columns of the same table, and
// before the transaction ends, so every statement sees the rows that came
// before it and each table receives its rows in their order. When the
// database refuses a statement of several rows (it then stores none of
// them), its rows are inserted again one at a time.
//
// A row the database refuses for a value (one its column cannot take: too
// long, out of range, breaking a check) is stored without that value: the
// row goes again leaving out one of its values at a time, in the order they
// were set, until the database takes it. The value left out is logged with
// its table, column and record, and the run goes on; a row the database
// refuses whatever value is left out is logged and not stored. A row it
// refuses as a whole (a key it holds already) and any other failure stop
// the writes, with every row before it written and the place it was written
// from; where gathered rows of other shapes came after it, they are taken
// back and the rows go again one at a time in the order of the records.
//
// The value rules of the mirror live here too: how an element's text goes
// into a column of a given kind (a date, a number, a flag, text cut to the
// column's size), the card number stored with its last four digits only,
// and LogDbError, the database log's line for every value the mirror could
// not store as given.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/mirror/MirrorTables.h"
#include "library/mirror/NameMemo.h"
#include "platform/database/Database.h"
#include "platform/error/Error.h"

namespace quadrel {

// A table of the database with its columns.
struct TableColumns {
    std::string name;    // as the database spells it
    std::string quoted;  // the name as a quoted identifier
    std::vector<platform::ColumnInfo> columns;
    std::vector<std::string> quoted_columns;
    std::vector<char> card_numbers;  // per column: a card number, stored masked
    bool has_long_text = false;
    std::size_t index = 0;  // among the tables of the call
    std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual> by_name;

    // The position of the column `name` (any letter case); none when the
    // table has no such column.
    std::optional<std::size_t> Position(std::string_view name) const;

private:
    mutable NameMemo<std::optional<std::size_t>> asked_;  // the names asked for, as written
};

struct InsertShape;

// One row to insert: column positions of its table with their values, in
// the order the columns were first set; a column set twice keeps the later
// value. A row is used again and again for the records of a run: each
// column keeps its storage from one use to the next, so a text written
// into a column that held one before takes the room it had.
class Row {
public:
    explicit Row(const TableColumns& table)
        : table_(&table), values_(table.columns.size()), set_(table.columns.size(), 0) {}

    // Empties the row for its next use.
    void Reset() noexcept {
        for (std::size_t position : order_) set_[position] = 0;
        order_.clear();
    }

    const TableColumns& Table() const noexcept { return *table_; }
    void Set(std::size_t position, platform::DbValue value) {
        values_[position] = std::move(value);
        MarkSet(position);
    }
    // The storage of a column, to write its value in place; MarkSet then
    // makes it part of the row.
    platform::DbValue& Slot(std::size_t position) noexcept { return values_[position]; }
    void MarkSet(std::size_t position) {
        if (set_[position]) return;
        set_[position] = 1;
        order_.push_back(position);
    }
    bool IsSet(std::size_t position) const noexcept { return set_[position] != 0; }
    bool Empty() const noexcept { return order_.empty(); }
    // The columns set, in the order they were first set, and their values.
    const std::vector<std::size_t>& Positions() const noexcept { return order_; }
    const platform::DbValue& Value(std::size_t position) const noexcept { return values_[position]; }
    // Every column's value, by position (those not set hold what they held last).
    const std::vector<platform::DbValue>& Values() const noexcept { return values_; }

    // Exchanges the row's values with `values` (as many as the table has
    // columns): the database keeps a gathered row's values, the row takes
    // the room of earlier ones.
    void SwapValues(std::vector<platform::DbValue>& values) noexcept { values_.swap(values); }

    // The insert the row ran last (its table and columns): the next
    // record's row mostly sets the same columns.
    InsertShape* last_insert = nullptr;

private:
    const TableColumns* table_;
    std::vector<platform::DbValue> values_;
    std::vector<char> set_;
    std::vector<std::size_t> order_;
};

// What an element's text is, for the value rules.
enum class ValueKind : std::uint8_t { Text, Date, Flag, Number };

// The value an element's text takes in a column: written into `value`
// (Stored, or Cut to the column's size), or refused, `value` untouched.
enum class FitOutcome : std::uint8_t { Stored, Cut, Refused };
FitOutcome FitValue(const platform::ColumnInfo& column, std::string_view text, ValueKind kind,
                    platform::DbValue& value);

// A card number as stored and shown: every character but the last four
// replaced by "x".
std::string MaskCardNumber(std::string_view number);
// A value as the log may show it: card numbers masked, social security
// numbers never.
std::string LoggedValue(std::string_view column, std::string_view value);

// LogDbError: one line in the database log, "ERROR: " + description + "(" +
// routine + " " + column + " in table " + table + " " + value + " " + key +
// ")", with `number` as its status code.
void LogDbError(std::string_view routine, std::string_view table, std::string_view column, std::string_view value,
                std::string_view key, std::uint32_t number, std::string_view description);

// Where the writes of a call are, for the failure message of the entry.
struct WritePlace {
    std::string table;    // the table being written
    std::string key;      // the record's key
    std::string name;     // the record's FullName or RefNumber
    bool update = false;  // written by the Update path
};

// The log line's routine for a record's failures: "GenMakeDBRecs: " and
// the record's name, or "UpdateEntryDB" on the Update path.
std::string RecordRoutineOf(std::string_view name, bool update_path);

// An insert of one set of columns of a table, and the rows gathered for it.
struct InsertShape {
    const TableColumns* table = nullptr;
    std::vector<std::size_t> positions;  // the columns named, in order
    std::size_t set_count = 0;           // those the rows set; the others take an empty text
    std::unique_ptr<platform::Statement> one;   // one row
    std::unique_ptr<platform::Statement> many;  // `rows_per_statement` rows, prepared when first needed
    std::size_t rows_per_statement = 1;
    // The rows gathered: their values (by column position) and where each
    // was written from.
    struct Gathered {
        std::vector<platform::DbValue> values;
        std::uint64_t order = 0;
        WritePlace place;
    };
    std::vector<Gathered> rows;
    std::size_t count = 0;
};

class MirrorDatabase;

// An empty row of a table, lent from the database's pool for as long as
// the lease lives (a run writes many rows of the same tables).
class RowLease {
public:
    RowLease(MirrorDatabase& db, const TableColumns& table);
    ~RowLease();
    RowLease(const RowLease&) = delete;
    RowLease& operator=(const RowLease&) = delete;
    Row& operator*() const noexcept { return *row_; }
    Row* operator->() const noexcept { return row_.get(); }

private:
    MirrorDatabase& db_;
    std::unique_ptr<Row> row_;
};

class MirrorDatabase {
public:
    explicit MirrorDatabase(std::shared_ptr<platform::Database> database);

    platform::Database& Db() noexcept { return *database_; }
    // MySQL's rules (MariaDB and MySQL): "Desc" is written to the column
    // "Description", and empty long-text columns receive an empty text.
    bool MySqlRules() const noexcept { return database_->Dialect() == platform::SqlDialect::MySQL; }

    // The table `name` (any letter case); null when the database has none.
    const TableColumns* Table(std::string_view name);

    // Where the writes are now; what a writer sets it to goes with each
    // row it inserts.
    WritePlace& Place() noexcept { return place_; }

    // Inserts the row (under MySQL's rules with its unset long-text columns
    // as empty texts), or gathers it while gathering is on.
    void Insert(Row& row);
    // Gathering rows into inserts of several (SQLite only, within the run's
    // own transaction; the writer switches it on after its Begin).
    void Gather(bool on) noexcept { gathering_ = on && database_->Dialect() == platform::SqlDialect::SQLite; }
    // Writes the rows gathered. A row that stops the writes (refused as a
    // whole, or any other failure) raises its failure, with Place() set back
    // to where that row was written from.
    void WriteGathered();
    // The failure a run ends with, given the one it met: a gathered row
    // (written before it) that stops the writes came first.
    Error FirstFailure(const Error& failure);
    // Forgets the rows gathered (their transaction is being rolled back).
    void DropGathered() noexcept;
    // DELETE FROM table; the rows deleted.
    std::int64_t DeleteAll(const TableColumns& table);
    // DELETE FROM table WHERE column = value [AND column2 = value2]; the
    // columns must be the table's.
    std::int64_t DeleteWhere(const TableColumns& table, std::size_t column, const platform::DbValue& value);
    std::int64_t DeleteWhere(const TableColumns& table, std::size_t column, const platform::DbValue& value,
                             std::size_t column2, const platform::DbValue& value2);
    // DELETE FROM detail WHERE detail_key IN (SELECT owner_key FROM owner).
    std::int64_t DeleteOwnedRows(const TableColumns& detail, std::size_t detail_key, const TableColumns& owner,
                                 std::size_t owner_key);
    // SELECT count(*) FROM table.
    std::int64_t CountRows(const TableColumns& table);
    // A statement prepared once per text for the call.
    platform::Statement& Statement(const std::string& sql);

private:
    friend class RowLease;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    InsertShape& ShapeOf(const TableColumns& table, const std::vector<std::size_t>& positions, std::size_t set_count);
    std::string InsertText(const InsertShape& shape, std::size_t rows) const;
    void Gather(InsertShape& shape, Row& row);
    struct Stop;
    std::optional<Stop> WriteRows(InsertShape& shape);
    // The rows gathered that came before `before`, one at a time in their order.
    std::optional<Stop> WriteInOrder(std::uint64_t before);
    // Runs the shape's insert of one row of `values` (by column position).
    void RunOne(const InsertShape& shape, const std::vector<platform::DbValue>& values);
    // Inserts one row, a row refused for a value without it; the failure
    // that stops the writes, if any. `order`: the row's among those
    // gathered, for the order of the log lines.
    std::optional<Error> InsertAlone(const InsertShape& shape, const std::vector<platform::DbValue>& values,
                                     const WritePlace& place, std::uint64_t order);
    std::optional<Error> StoreWithoutRefusedValue(const InsertShape& shape,
                                                  const std::vector<platform::DbValue>& values,
                                                  const WritePlace& place, std::uint64_t order,
                                                  const Error& refusal);
    // Whether a failure leaves the row's neighbours to go on: a value
    // refused, within a transaction that is still open where one was.
    bool LeavesRunGoing(const Error& failure) const noexcept;
    // A value (or, with no column, a row) not stored: logged at once, or
    // while gathered rows are written, in the order of their records once
    // they are.
    void LogRefused(const WritePlace& place, const TableColumns& table, std::string_view column,
                    std::string_view value, const Error& refusal, std::uint64_t order);
    void WriteRefusalLog();
    platform::Statement& OwnStatement(std::unique_ptr<platform::Statement>& statement, std::string_view sql);

    std::shared_ptr<platform::Database> database_;
    std::vector<std::vector<std::unique_ptr<Row>>> free_rows_;  // by table index
    std::unordered_map<std::string, std::unique_ptr<InsertShape>, KeyHash, std::equal_to<>> inserts_;
    std::string insert_key_;
    std::vector<std::size_t> insert_positions_;
    bool gathering_ = false;
    std::vector<InsertShape*> gathered_;  // the shapes holding gathered rows, in the order they began
    std::vector<InsertShape*> writing_;
    std::uint64_t next_order_ = 0;
    WritePlace place_;
    struct RefusalLine {
        std::uint64_t order;
        std::string routine, table, column, value, key, description;
        std::uint32_t number;
    };
    bool deferring_log_ = false;
    std::vector<RefusalLine> refusal_log_;
    std::vector<std::size_t> without_;  // the columns of a row refused, one left out
    std::unique_ptr<platform::Statement> savepoint_, back_to_savepoint_, release_savepoint_;
    std::unordered_map<std::string, std::unique_ptr<TableColumns>, NoCaseHash, NoCaseEqual> tables_;  // null: none
    std::unordered_map<std::string, std::unique_ptr<platform::Statement>> statements_;
};

}  // namespace quadrel
