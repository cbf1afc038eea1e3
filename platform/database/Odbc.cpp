// The ODBC backend: a connection through unixODBC, made from a connection
// string without prompting (MariaDB and MySQL through the MariaDB driver).
//
// Texts travel as UTF-8 through the narrow calls; the connection string
// names the character set (CHARSET=utf8mb4 for MariaDB). Metadata comes from
// SQLTables and SQLColumns in the connection's current catalog, the table
// name passed with its pattern characters escaped. The dialect is the
// database's own name (SQL_DBMS_NAME): MariaDB and MySQL follow MySQL's
// rules. Every failure carries the driver's diagnostics ("[SQLSTATE]
// message") and, when connecting, the connection string with its password
// masked.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>

#include "platform/database/ColumnKinds.h"
#include "platform/database/Database.h"
#include "platform/text/CaseFold.h"

namespace platform {
namespace {

// SQL_SUCCESS_WITH_INFO counts as success because a warning, such as cut text, still delivers a
// result. SQL_NO_DATA does not count, so callers for whom the end of the data is normal test for
// it themselves.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// "[SQLSTATE] message" for each diagnostic record of the handle.
// The first record's SQLSTATE and the driver's own number go to `first_state`
// and `first_native` when given.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::string* first_state = nullptr,
                        SQLINTEGER* first_native = nullptr) {
    std::string text;
    // Diagnostic records are numbered from 1 and have no count to ask for, so the loop runs until
    // the driver has no further record. A message longer than the buffer comes back cut with
    // SQL_SUCCESS_WITH_INFO and is still kept.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        if (!Succeeded(SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message, &length))) break;
        if (!text.empty()) text.append(" ");
        text.append("[").append(reinterpret_cast<const char*>(state)).append("] ");
        text.append(reinterpret_cast<const char*>(message));
        if (record == 1 && first_native) *first_native = native;
        // The state is stored while the caller's string is still empty, so that string must be
        // empty on entry or the old text stays.
        if (first_state && first_state->empty()) *first_state = reinterpret_cast<const char*>(state);
    }
    return text.empty() ? std::string("no diagnostics from the driver") : text;
}

// Turns the diagnostics of a failed call into one of three error numbers. State 23000 with native
// 1062 becomes kRowRefused, 23000 with a number not in the list becomes kValueRefused, as does
// 22001, and 08S01 becomes kProviderFailure. The handle must be the one the failed call reported
// on and must still be allocated.
[[noreturn]] void RaiseOdbc(SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    std::string state;
    SQLINTEGER native = 0;
    const std::string diagnostics = Diagnostics(type, handle, &state, &native);
    // Class 22 (data exception) and 23 (constraint violation): a value or
    // the row was refused. Class 23 does not tell the one from the other:
    // the driver's own number does, for a duplicate key and a missing or
    // still referenced row of MariaDB and MySQL (1062, 1586, 1216, 1217,
    // 1451, 1452) and of SQL Server (2601, 2627, 547).
    static constexpr SQLINTEGER kRowRefusals[] = {1062, 1586, 1216, 1217, 1451, 1452, 2601, 2627, 547};
    const bool refused = state.starts_with("22") || state.starts_with("23");
    const bool row_refused =
        state.starts_with("23") && std::find(std::begin(kRowRefusals), std::end(kRowRefusals), native) !=
                                       std::end(kRowRefusals);
    std::string description = "ODBC: ";
    description.append(what).append(": ").append(diagnostics);
    // The order matters: a refused row also satisfies `refused`, so the narrower case is tested
    // first.
    const std::uint32_t number = row_refused ? database_errors::kRowRefused
                                 : refused   ? database_errors::kValueRefused
                                             : database_errors::kProviderFailure;
    throw quadrel::Error(number, "ODBC", std::move(description));
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    if (!Succeeded(rc)) RaiseOdbc(type, handle, what);
}

// A column of the current row as text (UTF-8); none for NULL.
std::optional<std::string> ColumnText(SQLHSTMT statement, SQLUSMALLINT column) {
    std::string value;
    char buffer[4096];
    // SQLGetData hands out a long value in parts, each call going on where the last one stopped.
    // For 10000 bytes the indicator reads 10000, then 5905, then 1810: two parts of 4095 bytes are
    // appended, then the last 1810, and that call returns SQL_SUCCESS.
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA) break;
        Check(rc, SQL_HANDLE_STMT, statement, "reading a column failed");
        // NULL is told apart from an empty value here: an empty one has indicator 0, appends
        // nothing and is returned as empty text.
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        // The driver ends each part with a zero byte, which takes one of the 4096 places and must
        // not be appended to the value.
        const std::size_t room = sizeof buffer - 1;
        // The indicator holds the length left before this call, not the length delivered, so a
        // larger one means a full buffer. SQL_NO_TOTAL is negative and has to be caught before the
        // cast to an unsigned size.
        const std::size_t got = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room
                                    ? room
                                    : static_cast<std::size_t>(indicator);
        value.append(buffer, got);
        if (rc == SQL_SUCCESS) break;  // the whole value was read
    }
    return value;
}

// NULL, empty text and text that does not start with a number give 0, since from_chars then leaves
// the value alone. For a column size this 0 reads as no known length.
std::int64_t ParseWhole(const std::optional<std::string>& text) {
    std::int64_t value = 0;
    if (text) std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

// A prepared statement that keeps its own copies of the bound values. Bind just stores them;
// Execute hands their addresses to the driver and runs the statement; Next and Column then walk
// the result. It holds a handle made on the database's connection, so it must be destroyed before
// that database is.
class OdbcStatement final : public Statement {
public:
    OdbcStatement(SQLHDBC connection, std::string_view sql) {
        Check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement_), SQL_HANDLE_DBC, connection,
              "cannot make a statement");
        // The view need not end in a zero byte, but SQL_NTS makes the driver look for one, hence
        // the copy.
        const std::string text(sql);
        const SQLRETURN rc =
            SQLPrepare(statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS);
        if (!Succeeded(rc)) {
            std::string state;
            const std::string diagnostics = Diagnostics(SQL_HANDLE_STMT, statement_, &state);
            // The handle is freed by hand because the destructor does not run when a constructor
            // throws. The diagnostics belong to the handle and have to be read before this.
            SQLFreeHandle(SQL_HANDLE_STMT, statement_);
            statement_ = SQL_NULL_HSTMT;
            throw quadrel::Error(database_errors::kProviderFailure, "ODBC",
                                 "ODBC: cannot prepare a statement: " + diagnostics);
        }
    }
    ~OdbcStatement() override {
        if (statement_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, statement_);
    }

    // Positions count from 1, so position 3 is stored at index 2. Binding position 3 first grows
    // the list to three default values, and Execute binds those as well. Values stay for later
    // runs until they are replaced.
    void Bind(std::size_t position, const DbValue& value) override {
        if (values_.size() < position) values_.resize(position);
        values_[position - 1] = value;
    }

    void Execute() override {
        // Closing the cursor of the previous run lets the statement be executed again; without it
        // a leftover result set makes SQLExecute fail. It is no error when no cursor is open. The
        // old parameter addresses are dropped too, since a Bind since then may have moved the
        // values.
        SQLFreeStmt(statement_, SQL_CLOSE);
        SQLFreeStmt(statement_, SQL_RESET_PARAMS);
        // The buffers stay in place until the run is over.
        indicators_.assign(values_.size(), 0);
        // SQLBindParameter stores addresses which the driver reads during SQLExecute. Neither
        // vector may be resized between this loop and that call.
        for (std::size_t i = 0; i < values_.size(); ++i) BindOne(i);
        const SQLRETURN rc = SQLExecute(statement_);
        // An UPDATE or DELETE that matches no row returns SQL_NO_DATA, which is a valid outcome
        // with 0 changed rows.
        if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, statement_, "a statement failed");
        SQLLEN rows = 0;
        // The driver may report -1 when it does not know the count, as for many queries; this
        // becomes 0.
        changes_ = Succeeded(SQLRowCount(statement_, &rows)) && rows > 0 ? rows : 0;
    }

    bool Next() override {
        const SQLRETURN rc = SQLFetch(statement_);
        if (rc == SQL_NO_DATA) return false;
        // A statement without a result set has no rows (24000).
        if (!Succeeded(rc)) {
            std::string state;
            const std::string diagnostics = Diagnostics(SQL_HANDLE_STMT, statement_, &state);
            if (state == "24000") return false;
            throw quadrel::Error(database_errors::kProviderFailure, "ODBC", "ODBC: reading a row failed: " + diagnostics);
        }
        return true;
    }

    std::size_t ColumnCount() override {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_, "cannot count the columns");
        return static_cast<std::size_t>(count);
    }

    // Every value that is not NULL comes back as text, numbers included. The index counts from 0
    // while ODBC columns count from 1. Read each column once per row and in ascending order:
    // SQLGetData uses up a value as it delivers it, and a driver need not support going back.
    DbValue Column(std::size_t index) override {
        std::optional<std::string> text = ColumnText(statement_, static_cast<SQLUSMALLINT>(index + 1));
        if (!text) return std::monostate{};
        return std::move(*text);
    }

    std::int64_t ChangedRows() override { return changes_; }

private:
    // Binds one stored value by its address. The pointers from get_if lead into `values_` itself
    // and the indicator is a reference into `indicators_`; a local copy would be gone by the time
    // SQLExecute reads it.
    void BindOne(std::size_t i) {
        const SQLUSMALLINT position = static_cast<SQLUSMALLINT>(i + 1);
        DbValue& value = values_[i];
        SQLLEN& indicator = indicators_[i];
        SQLRETURN rc = SQL_SUCCESS;
        if (auto* text = std::get_if<std::string>(&value)) {
            indicator = static_cast<SQLLEN>(text->size());
            // Text of up to 4000 bytes goes as SQL_VARCHAR, and from 4001 bytes as
            // SQL_LONGVARCHAR.
            const SQLSMALLINT sql_type = text->size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            // Empty text is declared with column size 1, since a driver may refuse a size of 0.
            // The indicator still says 0 bytes, so the value arrives as empty and not as NULL.
            rc = SQLBindParameter(statement_, position, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type,
                                  text->empty() ? 1 : text->size(), 0, text->data(), indicator, &indicator);
        } else if (auto* whole = std::get_if<std::int64_t>(&value)) {
            // Numbers have a fixed length, so no indicator is needed; a null pointer there tells
            // the driver the value is not NULL.
            rc = SQLBindParameter(statement_, position, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, whole, 0,
                                  nullptr);
        } else if (auto* number = std::get_if<double>(&value)) {
            rc = SQLBindParameter(statement_, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, number, 0,
                                  nullptr);
        } else {
            // The indicator alone makes the value NULL. The character type and size 1 just fill in
            // the declaration ODBC asks for.
            indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(statement_, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                                  &indicator);
        }
        Check(rc, SQL_HANDLE_STMT, statement_, "cannot bind a value");
    }

    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    std::vector<DbValue> values_;
    std::vector<SQLLEN> indicators_;
    std::int64_t changes_ = 0;
};

// One connection with the environment it needs. The constructor connects and then asks the driver
// for its dialect, quote character, pattern escape and current catalog; quoting and the metadata
// calls work from these stored answers without asking again.
class OdbcDatabase final : public Database {
public:
    explicit OdbcDatabase(std::string_view connection_string)
        : description_("ODBC connection " + MaskConnectionString(connection_string)) {
        if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
            throw quadrel::Error(database_errors::kProviderFailure, "ODBC",
                                 "ODBC: the driver manager could not be set up");
        }
        // The version has to be set before a connection handle is made: the driver manager refuses
        // the allocation otherwise.
        SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        Check(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_), SQL_HANDLE_ENV, environment_,
              "cannot make a connection");
        std::string text(connection_string);
        SQLCHAR completed[1024];
        SQLSMALLINT completed_length = 0;
        const SQLRETURN rc = SQLDriverConnect(connection_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                              completed, sizeof completed, &completed_length, SQL_DRIVER_NOPROMPT);
        if (!Succeeded(rc)) {
            const std::string diagnostics = Diagnostics(SQL_HANDLE_DBC, connection_);
            // The destructor will not run after the throw, so the handles are released here, after
            // the diagnostics were copied out of the connection. As `connected_` is still false,
            // no disconnect is tried.
            Release();
            throw quadrel::Error(database_errors::kProviderFailure, "ODBC",
                                 "ODBC: cannot connect (" + MaskConnectionString(connection_string) + "): " +
                                     diagnostics);
        }
        connected_ = true;
        const std::string dbms = InfoText(SQL_DBMS_NAME);
        dialect_ = ContainsNoCase(dbms, "MySQL") || ContainsNoCase(dbms, "MariaDB") ? SqlDialect::MySQL
                                                                                    : SqlDialect::Other;
        quote_ = InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
        // A single space is ODBC's way to say that quoting is not supported. Emptied, it makes
        // QuoteIdentifier return names unchanged.
        if (quote_ == " ") quote_.clear();
        escape_ = InfoText(SQL_SEARCH_PATTERN_ESCAPE);
        SQLCHAR catalog[256] = {};
        SQLINTEGER catalog_length = 0;
        // If the driver gives no catalog, `catalog_` stays empty and the metadata calls pass a
        // null catalog, which sets no limit on it.
        if (Succeeded(SQLGetConnectAttr(connection_, SQL_ATTR_CURRENT_CATALOG, catalog, sizeof catalog,
                                        &catalog_length))) {
            catalog_ = reinterpret_cast<const char*>(catalog);
        }
    }
    ~OdbcDatabase() override {
        // The rollback comes before the disconnect because SQLDisconnect fails while a transaction
        // is open. Its result is ignored, as a destructor has nobody to report to.
        if (in_transaction_) {
            SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
        }
        Release();
    }

    SqlDialect Dialect() const noexcept override { return dialect_; }
    const std::string& Describe() const noexcept override { return description_; }

    std::string QuoteIdentifier(std::string_view name) const override {
        if (quote_.empty()) return std::string(name);
        std::string quoted = quote_;
        for (char c : name) {
            // A quote character inside the name is doubled: with quote " the name a"b becomes
            // "a""b". A quote of several characters is put around the name without doubling.
            if (quote_.size() == 1 && c == quote_[0]) quoted.push_back(c);
            quoted.push_back(c);
        }
        quoted.append(quote_);
        return quoted;
    }

    // Lists the catalog's tables and views and compares the names here, ignoring case, instead of
    // leaving the match to the driver's own case rules. The first match wins and is returned in
    // the database's spelling, which Columns needs since it compares exactly.
    std::optional<std::string> FindTable(std::string_view name) override {
        SQLHSTMT statement = NewStatement();
        std::optional<std::string> found;
        try {
            SQLCHAR types[] = "TABLE,VIEW";
            Check(SQLTables(statement, CatalogArgument(), CatalogLength(), nullptr, 0, nullptr, 0, types, SQL_NTS),
                  SQL_HANDLE_STMT, statement, "cannot list the tables");
            while (!found && Succeeded(SQLFetch(statement))) {
                std::optional<std::string> table = ColumnText(statement, 3);
                if (table && EqualsNoCase(*table, name)) found = std::move(table);
            }
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            throw;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return found;
    }

    std::vector<ColumnInfo> Columns(std::string_view table) override {
        SQLHSTMT statement = NewStatement();
        std::vector<ColumnInfo> columns;
        try {
            std::string pattern = EscapedPattern(table);
            Check(SQLColumns(statement, CatalogArgument(), CatalogLength(), nullptr, 0,
                             reinterpret_cast<SQLCHAR*>(pattern.data()), SQL_NTS, nullptr, 0),
                  SQL_HANDLE_STMT, statement, "cannot list the columns of " + std::string(table));
            // The columns of the result are read in ascending order (3, 4, 5, 6, 7, 11), as
            // SQLGetData may demand. A new one has to be added at its place in that order.
            while (Succeeded(SQLFetch(statement))) {
                const std::optional<std::string> in_table = ColumnText(statement, 3);
                // The table name was passed as a pattern and can match more than one table, above
                // all when the driver has no escape character. Rows of other tables are dropped
                // here.
                if (!in_table || *in_table != table) continue;
                ColumnInfo column;
                column.name = ColumnText(statement, 4).value_or("");
                const auto data_type = static_cast<SQLSMALLINT>(ParseWhole(ColumnText(statement, 5)));
                const std::optional<std::string> type_name = ColumnText(statement, 6);
                const std::int64_t size = ParseWhole(ColumnText(statement, 7));
                // Unknown nullability (SQL_NULLABLE_UNKNOWN) differs from SQL_NO_NULLS and so
                // counts as nullable.
                column.not_null = ParseWhole(ColumnText(statement, 11)) == SQL_NO_NULLS;
                column.kind = KindOf(data_type, type_name.value_or(""), size);
                if (column.kind == ColumnKind::Text) column.size = size > 0 ? static_cast<std::size_t>(size) : 0;
                columns.push_back(std::move(column));
            }
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            throw;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return columns;
    }

    std::unique_ptr<Statement> Prepare(std::string_view sql) override {
        return std::make_unique<OdbcStatement>(connection_, sql);
    }

    // ODBC has no call to begin a transaction. With autocommit off, the next statement opens one,
    // and it lasts until SQLEndTran.
    void Begin() override {
        Check(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, connection_, "cannot begin a transaction");
        in_transaction_ = true;
    }
    void Commit() override { EndTransaction(SQL_COMMIT, "cannot commit"); }
    void Rollback() override { EndTransaction(SQL_ROLLBACK, "cannot roll back"); }
    bool InTransaction() const noexcept override { return in_transaction_; }

private:
    void EndTransaction(SQLSMALLINT how, std::string_view what) {
        // The flag falls before the call, so after a failed end InTransaction is false and the
        // destructor tries no further rollback.
        in_transaction_ = false;
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, connection_, how);
        // Autocommit comes back on after SQLEndTran, never before: switching it on commits an open
        // transaction, which would turn a rollback into a commit.
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        Check(rc, SQL_HANDLE_DBC, connection_, what);
    }

    static ColumnKind KindOf(SQLSMALLINT data_type, const std::string& type_name, std::int64_t size) {
        switch (data_type) {
            case SQL_CHAR:
            case SQL_VARCHAR:
            case SQL_WCHAR:
            // A character column without a usable length is treated as long text: VARCHAR with
            // size 40 is Text, with size 0 LongText.
            case SQL_WVARCHAR: return size > 0 ? ColumnKind::Text : ColumnKind::LongText;
            case SQL_LONGVARCHAR:
            case SQL_WLONGVARCHAR: return ColumnKind::LongText;
            case SQL_BIT: return ColumnKind::Boolean;
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
            case SQL_BIGINT: return ColumnKind::Integer;
            case SQL_DECIMAL:
            case SQL_NUMERIC: return ColumnKind::Decimal;
            case SQL_REAL:
            case SQL_FLOAT:
            case SQL_DOUBLE: return ColumnKind::Real;
            // Both the ODBC 3 codes and the older ODBC 2 codes for dates and timestamps are
            // accepted, since they have different values.
            case SQL_TYPE_DATE:
            case SQL_DATE: return ColumnKind::Date;
            case SQL_TYPE_TIMESTAMP:
            case SQL_TIMESTAMP: return ColumnKind::DateTime;
            // A type code not listed here is judged by the driver's type name, with the same word
            // rules the SQLite backend uses for declared types.
            default: return detail::KindOfDeclaredType(type_name).kind;
        }
    }

    // An answer the driver cannot give becomes empty text, which the callers take as "not
    // supported" or "unknown". Answers are cut at 255 bytes.
    std::string InfoText(SQLUSMALLINT info) const {
        SQLCHAR value[256] = {};
        SQLSMALLINT length = 0;
        if (!Succeeded(SQLGetInfo(connection_, info, value, sizeof value, &length))) return {};
        return reinterpret_cast<const char*>(value);
    }

    std::string EscapedPattern(std::string_view name) const {
        std::string pattern;
        for (char c : name) {
            if ((c == '_' || c == '%') && !escape_.empty()) pattern.append(escape_);
            pattern.push_back(c);
        }
        return pattern;
    }

    // Points into `catalog_`, so the pointer holds as long as that text is unchanged.
    // CatalogLength goes with it: a null pointer is passed with 0, a name with SQL_NTS.
    SQLCHAR* CatalogArgument() {
        return catalog_.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(catalog_.data());
    }
    SQLSMALLINT CatalogLength() const { return catalog_.empty() ? 0 : SQL_NTS; }

    // The caller owns the returned handle and must free it.
    SQLHSTMT NewStatement() {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        Check(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement), SQL_HANDLE_DBC, connection_,
              "cannot make a statement");
        return statement;
    }

    // Works for a half-built object as well as a connected one, and a second call does nothing
    // because the handles are nulled. The order is fixed: disconnect, free the connection, then
    // the environment, which cannot be freed while it still has a connection.
    void Release() noexcept {
        if (connection_ != SQL_NULL_HDBC) {
            if (connected_) SQLDisconnect(connection_);
            SQLFreeHandle(SQL_HANDLE_DBC, connection_);
            connection_ = SQL_NULL_HDBC;
        }
        if (environment_ != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, environment_);
            environment_ = SQL_NULL_HENV;
        }
    }

    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
    bool connected_ = false;
    bool in_transaction_ = false;
    SqlDialect dialect_ = SqlDialect::Other;
    std::string description_;
    std::string quote_ = "\"";
    std::string escape_;
    std::string catalog_;
};

}  // namespace

std::shared_ptr<Database> OpenOdbcDatabase(std::string_view connection_string) {
    return std::make_shared<OdbcDatabase>(connection_string);
}

}  // namespace platform
