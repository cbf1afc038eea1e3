// The SQLite backend: an existing database file, opened read-write.
//
// The file is opened by its path as it stands (no URI, no connection
// string), never created: a missing file is refused before SQLite is asked.
// Metadata comes from the schema table and the table_info pragma, both read
// with bound values.
#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <string>
#include <utility>

#include "platform/database/ColumnKinds.h"
#include "platform/database/Database.h"

namespace platform {
namespace detail {

// Derives kind and length from the words in a declared type; the first matching test wins, so
// their order is part of the rule. VARCHAR(40) gives Text with size 40, TEXT gives LongText. With
// no match the default kind of DeclaredType stays. The ODBC backend uses this too, for type codes
// it does not know.
DeclaredType KindOfDeclaredType(std::string_view type) {
    std::string upper(type);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&upper](std::string_view word) { return upper.find(word) != std::string::npos; };
    DeclaredType declared;
    const std::size_t open = upper.find('(');
    if (open != std::string::npos) {
        std::size_t size = 0;
        const char* begin = upper.data() + open + 1;
        const auto [end, ec] = std::from_chars(begin, upper.data() + upper.size(), size);
        // Only a number directly after the bracket counts. VARCHAR(MAX) or a number too large to
        // hold leaves size 0, and so ends up as LongText.
        if (ec == std::errc() && end != begin) declared.size = size;
    }
    // DATETIME contains DATE, so it has to be tested before it.
    if (has("DATETIME") || has("TIMESTAMP")) {
        declared.kind = ColumnKind::DateTime;
    } else if (has("DATE")) {
        // TINYINT(1) also contains INT and must be caught before that test; TINYINT(4) goes on to
        // Integer.
        declared.kind = ColumnKind::Date;
    } else if (has("BOOL") || has("BIT") || upper.starts_with("TINYINT(1)")) {
        declared.kind = ColumnKind::Boolean;
    } else if (has("INT")) {
        declared.kind = ColumnKind::Integer;
    } else if (has("CHAR") || has("CLOB") || has("TEXT")) {
        declared.kind = declared.size > 0 ? ColumnKind::Text : ColumnKind::LongText;
    } else if (has("REAL") || has("FLOA") || has("DOUB")) {
        declared.kind = ColumnKind::Real;
    } else if (has("DEC") || has("NUMERIC") || has("MONEY") || has("CURRENCY")) {
        declared.kind = ColumnKind::Decimal;
    }
    // A number in brackets is a length for Text alone. DECIMAL(10,2) parsed 10 above and drops it
    // here.
    if (declared.kind != ColumnKind::Text) declared.size = 0;
    return declared;
}

}  // namespace detail

namespace {

[[noreturn]] void RaiseSqlite(sqlite3* db, int code, std::string_view what) {
    // The low byte of an extended result code is its primary code: SQLITE_CONSTRAINT_UNIQUE, 2067,
    // gives 19, SQLITE_CONSTRAINT. The row test needs the full code, which arrives because the
    // database is opened with SQLITE_OPEN_EXRESCODE. A failed NOT NULL or CHECK has the same
    // primary code but is not in the row list, so it becomes kValueRefused.
    const int primary = code & 0xFF;
    const bool row_refused = code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY ||
                             code == SQLITE_CONSTRAINT_FOREIGNKEY || code == SQLITE_CONSTRAINT_ROWID;
    const bool refused = primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
    std::string description = "SQLite: ";
    description.append(what).append(": ").append(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    const std::uint32_t number = row_refused ? database_errors::kRowRefused
                                 : refused   ? database_errors::kValueRefused
                                             : database_errors::kProviderFailure;
    throw quadrel::Error(number, "SQLite", std::move(description));
}

// Wraps one sqlite3_stmt. Execute already takes the first step, so `pending_row_` keeps a row it
// found until Next hands it out, `done_` says there is nothing more to step to, and `stepped_`
// that a reset is due before binding again.
class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
        const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
        // After a failed prepare SQLite leaves the statement null, so nothing needs finalizing
        // even though the destructor will not run.
        if (rc != SQLITE_OK) RaiseSqlite(db_, rc, "cannot prepare a statement");
    }
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's value may go away after
    // the call.
    void Bind(std::size_t position, const DbValue& value) override { BindValue(position, value, SQLITE_TRANSIENT); }
    // Saves the copy: SQLite keeps a pointer into the caller's text, which must stay alive and
    // unchanged until the parameter is bound again or the statement is destroyed.
    void BindInPlace(std::size_t position, const DbValue& value) override {
        BindValue(position, value, SQLITE_STATIC);
    }

    void BindValue(std::size_t position, const DbValue& value, sqlite3_destructor_type text_lifetime) {
        const int at = static_cast<int>(position);
        // SQLite refuses to bind to a statement that has been stepped and not reset. The reset
        // keeps the other parameters' values, so a new run needs just the changed ones. Rows not
        // yet read are lost, and Next returns false until Execute runs.
        if (stepped_) {
            sqlite3_reset(statement_);
            stepped_ = false;
            pending_row_ = false;
            done_ = true;
        }
        int rc = SQLITE_OK;
        if (const auto* text = std::get_if<std::string>(&value)) {
            rc = sqlite3_bind_text64(statement_, at, text->data(), text->size(), text_lifetime, SQLITE_UTF8);
        } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(statement_, at, *whole);
        } else if (const auto* number = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement_, at, *number);
        } else {
            rc = sqlite3_bind_null(statement_, at);
        }
        if (rc != SQLITE_OK) RaiseSqlite(db_, rc, "cannot bind a value");
    }

    void Execute() override {
        sqlite3_reset(statement_);
        // The first step does the work of a statement without rows, so an INSERT has taken effect
        // when Execute returns. For a query it yields the first row, kept for Next.
        const int rc = sqlite3_step(statement_);
        stepped_ = true;
        if (rc == SQLITE_ROW) {
            pending_row_ = true;
            done_ = false;
        } else if (rc == SQLITE_DONE) {
            pending_row_ = false;
            done_ = true;
            changes_ = sqlite3_changes64(db_);
        } else {
            // The reset ends the failed run; the step's error message is still there for
            // RaiseSqlite afterwards.
            sqlite3_reset(statement_);
            done_ = true;
            RaiseSqlite(db_, rc, "a statement failed");
        }
    }

    bool Next() override {
        if (pending_row_) {
            pending_row_ = false;
            return true;
        }
        // Stepping again after SQLITE_DONE would start the statement anew, repeating its rows or
        // its changes.
        if (done_) return false;
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) return true;
        done_ = true;
        if (rc != SQLITE_DONE) RaiseSqlite(db_, rc, "reading a row failed");
        return false;
    }

    std::size_t ColumnCount() override { return static_cast<std::size_t>(sqlite3_column_count(statement_)); }

    // Returns integers, floating-point numbers and NULL in their own form, by the type stored in
    // this row, as SQLite's types belong to values and not to columns. Text and blobs both come
    // back as strings.
    DbValue Column(std::size_t index) override {
        const int at = static_cast<int>(index);
        switch (sqlite3_column_type(statement_, at)) {
            case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(statement_, at));
            case SQLITE_FLOAT: return sqlite3_column_double(statement_, at);
            case SQLITE_NULL: return std::monostate{};
            default: {
                // The text is fetched before its byte count, because fetching it may convert the
                // value and change its length. The count keeps zero bytes inside the value, and an
                // empty blob, which gives a null pointer, becomes an empty string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, at));
                return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, at)));
            }
        }
    }

    std::int64_t ChangedRows() override { return changes_; }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    bool pending_row_ = false;
    bool done_ = true;
    bool stepped_ = false;
    std::int64_t changes_ = 0;
};

// Owns the SQLite connection. Metadata queries run through SqliteStatement like any other
// statement, and the transaction flag is checked against SQLite's own state.
class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(const std::filesystem::path& file) : description_("SQLite file " + file.string()) {
        std::error_code error;
        // The error_code form keeps a failing file query from throwing its own exception. A
        // directory is refused here as well.
        if (!std::filesystem::is_regular_file(file, error)) {
            throw quadrel::Error(quadrel::platform_errors::kFileNotFound, "SQLite",
                                 "The database file \"" + file.string() + "\" does not exist");
        }
        // With SQLITE_OPEN_NOMUTEX SQLite does not lock the connection itself, so two threads must
        // not use it, or its statements, at the same time.
        const int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                        nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still returns a handle, which holds the message and has to be
            // closed. The message is copied first; without a handle the text for the code is used.
            const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw quadrel::Error(database_errors::kProviderFailure, "SQLite",
                                 "SQLite: cannot open \"" + file.string() + "\": " + message);
        }
        // A lock held by another connection is waited for up to 5000 milliseconds before a call
        // fails as busy.
        sqlite3_busy_timeout(db_, 5000);
        // A file that is not a database fails here, not at the first write;
        // the destructor does not run for a constructor that throws.
        try {
            Execute("SELECT count(*) FROM sqlite_master");
        } catch (...) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~SqliteDatabase() override {
        if (in_transaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // Unlike sqlite3_close, this form does not refuse while statements are unfinished: the
        // connection is really closed with the last of them.
        sqlite3_close_v2(db_);
    }

    SqlDialect Dialect() const noexcept override { return SqlDialect::SQLite; }
    const std::string& Describe() const noexcept override { return description_; }

    std::string QuoteIdentifier(std::string_view name) const override {
        std::string quoted = "\"";
        for (char c : name) {
            if (c == '"') quoted.push_back('"');
            quoted.push_back(c);
        }
        quoted.push_back('"');
        return quoted;
    }

    // Returns the name as the schema spells it, whatever the case of the argument. NOCASE folds
    // the ASCII letters alone, so other letters must match exactly.
    std::optional<std::string> FindTable(std::string_view name) override {
        SqliteStatement find(db_,
                             "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                             "COLLATE NOCASE");
        find.Bind(1, std::string(name));
        find.Execute();
        if (!find.Next()) return std::nullopt;
        return DbValueText(find.Column(0));
    }

    std::vector<ColumnInfo> Columns(std::string_view table) override {
        SqliteStatement info(db_, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1)");
        info.Bind(1, std::string(table));
        info.Execute();
        std::vector<ColumnInfo> columns;
        while (info.Next()) {
            const detail::DeclaredType declared = detail::KindOfDeclaredType(DbValueText(info.Column(1)));
            columns.push_back({DbValueText(info.Column(0)), declared.kind, declared.size,
                               DbValueText(info.Column(2)) == "1"});
        }
        return columns;
    }

    std::unique_ptr<Statement> Prepare(std::string_view sql) override {
        return std::make_unique<SqliteStatement>(db_, sql);
    }
    std::size_t ParameterLimit() const noexcept override {
        // The argument -1 reads the limit without changing it.
        const int limit = sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        return limit > 0 ? static_cast<std::size_t>(limit) : Database::ParameterLimit();
    }

    void Begin() override {
        Run("BEGIN");
        in_transaction_ = true;
    }
    void Commit() override {
        // The flag falls after success: a COMMIT that fails as busy leaves the transaction open,
        // to be tried again or rolled back.
        Run("COMMIT");
        in_transaction_ = false;
    }
    void Rollback() override {
        // The flag falls first here, because ROLLBACK fails when SQLite has already ended the
        // transaction on its own, and the object must not go on claiming one.
        in_transaction_ = false;
        Run("ROLLBACK");
    }
    // A statement can end the transaction (a trigger's RAISE(ROLLBACK), a
    // failure SQLite rolls back on its own): SQLite's own state says so.
    bool InTransaction() const noexcept override { return in_transaction_ && sqlite3_get_autocommit(db_) == 0; }

private:
    // The SQL text also names the failed step in the error, as in "SQLite: COMMIT: " and the
    // message.
    void Run(const char* sql) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) RaiseSqlite(db_, rc, sql);
    }

    sqlite3* db_ = nullptr;
    std::string description_;
    bool in_transaction_ = false;
};

}  // namespace

// The file has been opened and its schema read once when this returns; a missing file throws
// kFileNotFound.
std::shared_ptr<Database> OpenSqliteDatabase(const std::filesystem::path& file) {
    return std::make_shared<SqliteDatabase>(file);
}

}  // namespace platform
