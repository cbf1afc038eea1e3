// The relational databases the library writes into, behind one interface.
//
// The database mirror fills the existing tables of a user's database from
// query responses. This layer gives it what it needs of a database and no
// more: transactions, prepared statements whose values always travel as
// bound parameters, rows of a query, and the database's own metadata (which
// tables exist, their columns with kind and size), so that every table and
// column name that goes into a statement text is one the database itself
// reported, quoted by the database's rules.
//
// Two backends: an SQLite file, opened read-write and never created (the
// embedded default, where the Windows system named an Access file), and an
// ODBC connection through unixODBC (MariaDB and MySQL through the MariaDB
// driver, or any other driver the user has). Failures are raised as
// quadrel::Error: a value the database refuses (one its column cannot take:
// too long, out of range, of another type, missing where it is required, or
// breaking a check) with kValueRefused, a row it refuses as a whole (a key
// it holds already, a row it refers to that it lacks) with kRowRefused, every
// other failure of the database with kProviderFailure, each with a
// description naming what failed and the database's own message; connection
// strings in descriptions have their passwords masked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/error/Error.h"

namespace platform {

namespace database_errors {
inline constexpr std::uint32_t kProviderFailure = 0x80004005;  // any failure of the database
inline constexpr std::uint32_t kValueRefused = 0x80040E21;     // a value its column cannot take
inline constexpr std::uint32_t kRowRefused = 0x80040E2F;       // a row breaking a key or a reference
}  // namespace database_errors

// The statement rules a database follows where they differ.
enum class SqlDialect : std::uint8_t { SQLite, MySQL, Other };

// What a column holds, as far as a writer must know to bind a value to it.
enum class ColumnKind : std::uint8_t {
    Integer,   // whole numbers
    Boolean,   // a flag stored as a number (BIT, BOOLEAN, TINYINT(1))
    Real,      // floating-point numbers
    Decimal,   // exact numbers (DECIMAL, NUMERIC, MONEY)
    Text,      // text of a declared size
    LongText,  // text without a declared size (TEXT, CLOB)
    Date,      // a day
    DateTime,  // a day and a time
    Other,     // anything else (binary data, a kind without a declared type)
};

struct ColumnInfo {
    std::string name;  // as the database spells it
    ColumnKind kind = ColumnKind::Other;
    std::size_t size = 0;  // characters a Text column holds; 0 when it declares none
    bool not_null = false;
};

// A value to bind or read: NULL, a whole number, a number or a text
// (UTF-8). Days and times travel as text, "yyyy-mm-dd" and
// "yyyy-mm-dd hh:mm:ss", which both backends store in their date columns.
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A value's text form: "" for NULL, a number in shortest decimal form.
std::string DbValueText(const DbValue& value);

// A prepared statement. Values bound stay bound from one run to the next.
class Statement {
public:
    virtual ~Statement() = default;
    // Binds the parameter at `position` (1-based, the n-th "?").
    virtual void Bind(std::size_t position, const DbValue& value) = 0;
    // The same for a value that stays in place, unchanged, until the
    // statement has run (a backend may then read it where it is).
    virtual void BindInPlace(std::size_t position, const DbValue& value) { Bind(position, value); }
    // Runs the statement with the values bound. For a query, Next then
    // steps through its rows.
    virtual void Execute() = 0;
    // The next row of the query last run; false after the last.
    virtual bool Next() = 0;
    // The columns of the query's rows, and the value of column `index`
    // (0-based) of the current row.
    virtual std::size_t ColumnCount() = 0;
    virtual DbValue Column(std::size_t index) = 0;
    // The rows the last run inserted, changed or deleted.
    virtual std::int64_t ChangedRows() = 0;
};

class Database {
public:
    virtual ~Database() = default;

    virtual SqlDialect Dialect() const noexcept = 0;
    // What the database is, for messages: the file, or the connection
    // string with its password masked.
    virtual const std::string& Describe() const noexcept = 0;

    // `name` as a quoted identifier of this database ("x" or `x`).
    virtual std::string QuoteIdentifier(std::string_view name) const = 0;
    // The name of the table (or view) called `name` without regard to
    // letter case, as the database spells it; none when it has no such table.
    virtual std::optional<std::string> FindTable(std::string_view name) = 0;
    // The columns of a table FindTable found, in the table's order.
    virtual std::vector<ColumnInfo> Columns(std::string_view table) = 0;

    virtual std::unique_ptr<Statement> Prepare(std::string_view sql) = 0;
    // The most parameters ("?") one statement may hold: the database's own
    // limit where it tells it, else 999, which every SQLite build takes.
    virtual std::size_t ParameterLimit() const noexcept { return 999; }

    // Transactions: the database's own; Commit and Rollback end the one
    // Begin started.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const noexcept = 0;

    // Prepares, binds `values` in order and runs `sql`; the rows changed.
    std::int64_t Execute(std::string_view sql, std::initializer_list<DbValue> values = {});
};

// An existing SQLite file, read-write; the file is never created (a missing
// file raises the platform's kFileNotFound and leaves nothing behind).
std::shared_ptr<Database> OpenSqliteDatabase(const std::filesystem::path& file);

// An ODBC connection made from `connection_string` without prompting.
std::shared_ptr<Database> OpenOdbcDatabase(std::string_view connection_string);

// `connection_string` with the values of its PWD and PASSWORD keys (any
// letter case) replaced by "****".
std::string MaskConnectionString(std::string_view connection_string);

}  // namespace platform
