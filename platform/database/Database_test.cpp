// The database layer on both backends: metadata with kinds and sizes,
// values bound verbatim, transactions, quoting, and the failures raised.
#include "platform/database/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/database/testing/TestDatabases.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace platform {
namespace {

// The parameter of DatabaseTest: each TEST_P below runs once per backend.
enum class Backend { SQLite, MariaDB };

// Gives each test a fresh database holding one empty Sample table, reached only through the
// Database interface, so the same test body serves both backends.
class DatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    // A fatal failure or a skip here keeps the test body from running, so the bodies can rely on
    // db_ being open.
    void SetUp() override {
        if (GetParam() == Backend::SQLite) {
            sqlite_ = std::make_unique<testing::ScratchSqlite>();
            db_ = sqlite_->Open();
        } else {
            const std::string unavailable = testing::MariaDbUnavailable();
            if (!unavailable.empty()) {
                // An unreachable MariaDB skips the test unless the run is set to require it; then
                // it fails, so that missing coverage doesn't pass unnoticed.
                if (testing::MariaDbRequired()) FAIL() << unavailable;
                GTEST_SKIP() << unavailable;
            }
            mariadb_ = std::make_unique<testing::ScratchMariaDb>();
            db_ = mariadb_->Open();
        }
        // The columns cover every ColumnKind except Other. Desc is quoted because DESC is a
        // reserved word in SQL.
        db_->Execute("CREATE TABLE " + db_->QuoteIdentifier("Sample") + " (ListID VARCHAR(36) NOT NULL, " +
                     db_->QuoteIdentifier("Desc") +
                     " VARCHAR(41), Notes TEXT, Amount DECIMAL(15,2), Rate DOUBLE, Sublevel INTEGER, "
                     "IsActive BOOLEAN, TxnDate DATE, ModifiedDate DATETIME)");
    }

    // Returns the first column of the first row as text. NULL reads as "", so a missing row needs
    // its own marker to be told apart from it.
    std::string Read(std::string_view sql) {
        auto statement = db_->Prepare(sql);
        statement->Execute();
        return statement->Next() ? DbValueText(statement->Column(0)) : std::string("<no row>");
    }

    std::unique_ptr<testing::ScratchSqlite> sqlite_;
    std::unique_ptr<testing::ScratchMariaDb> mariadb_;
    // Declared last and so destroyed first: the fixture lets go of its connection before the
    // scratch database it came from is destroyed.
    std::shared_ptr<Database> db_;
};

TEST_P(DatabaseTest, MetadataNamesTablesAndColumnsAsTheDatabaseSpellsThem) {
    EXPECT_EQ(db_->Dialect(), GetParam() == Backend::SQLite ? SqlDialect::SQLite : SqlDialect::MySQL);
    EXPECT_EQ(db_->FindTable("sample"), "Sample");
    EXPECT_EQ(db_->FindTable("SAMPLE"), "Sample");
    // The name is looked up as plain data, so quotes and statement text inside it just make a name
    // no table has.
    EXPECT_EQ(db_->FindTable("Sample'; DROP TABLE Sample;--"), std::nullopt);
    // In a LIKE pattern "_" stands for any one character, so a lookup by pattern would find Sample
    // here.
    EXPECT_EQ(db_->FindTable("Sampl_"), std::nullopt);

    const auto columns = db_->Columns("Sample");
    // Fatal on a mismatch, because the loop below indexes expected by the number of columns
    // returned.
    ASSERT_EQ(columns.size(), 9u);
    struct Expected {
        const char* name;
        ColumnKind kind;
        std::size_t size;
    };
    // MariaDB's BOOLEAN is a TINYINT: a number column, which takes a flag as 1 or 0.
    const ColumnKind flag = GetParam() == Backend::SQLite ? ColumnKind::Boolean : ColumnKind::Integer;
    const Expected expected[] = {
        {"ListID", ColumnKind::Text, 36},       {"Desc", ColumnKind::Text, 41},
        {"Notes", ColumnKind::LongText, 0},     {"Amount", ColumnKind::Decimal, 0},
        {"Rate", ColumnKind::Real, 0},          {"Sublevel", ColumnKind::Integer, 0},
        {"IsActive", flag, 0},   {"TxnDate", ColumnKind::Date, 0},
        {"ModifiedDate", ColumnKind::DateTime, 0},
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(columns[i].name, expected[i].name);
        EXPECT_EQ(columns[i].kind, expected[i].kind);
        EXPECT_EQ(columns[i].size, expected[i].size);
    }
    EXPECT_TRUE(columns[0].not_null);
    EXPECT_FALSE(columns[1].not_null);
}

TEST_P(DatabaseTest, BoundValuesAreStoredVerbatim) {
    // Each text holds something that would break or change a statement if it were pasted into it:
    // quotes, a backslash at the end, or a "?" that could pass for a parameter.
    const std::string texts[] = {"Robert'); DROP TABLE Sample;--", "Zo\u00eb & \"Sons\" <Ltd>", "\\'", "Why?",
                                 "ends in \\"};
    // One statement is prepared and run five times, so binding must replace the earlier values and
    // a finished run must allow another.
    auto insert = db_->Prepare("INSERT INTO Sample (ListID, Notes, Amount, Rate, Sublevel, TxnDate) "
                               "VALUES (?, ?, ?, ?, ?, ?)");
    int n = 0;
    for (const std::string& text : texts) {
        insert->Bind(1, std::to_string(++n));
        insert->Bind(2, text);
        // The decimal travels as text, which spares it the trip through a binary floating-point
        // number on the way in.
        insert->Bind(3, std::string("1234.56"));
        insert->Bind(4, 0.5);
        insert->Bind(5, std::int64_t{2});
        insert->Bind(6, std::string("2011-03-05"));
        insert->Execute();
        EXPECT_EQ(insert->ChangedRows(), 1);
    }
    auto select = db_->Prepare("SELECT Notes FROM Sample WHERE ListID = ?");
    n = 0;
    for (const std::string& text : texts) {
        select->Bind(1, std::to_string(++n));
        select->Execute();
        ASSERT_TRUE(select->Next());
        EXPECT_EQ(DbValueText(select->Column(0)), text);
        // ListID is different for each row, so a second row would mean the bound value didn't
        // restrict the query.
        EXPECT_FALSE(select->Next());
    }
    EXPECT_EQ(Read("SELECT count(*) FROM Sample"), "5");
    EXPECT_EQ(Read("SELECT TxnDate FROM Sample WHERE ListID = '1'"), "2011-03-05");
    EXPECT_EQ(Read("SELECT Sublevel FROM Sample WHERE ListID = '1'"), "2");
    const std::string amount = Read("SELECT Amount FROM Sample WHERE ListID = '1'");
    // Compared as a number because the text of a DECIMAL may differ between backends, for instance
    // in trailing zeros.
    EXPECT_EQ(std::stod(amount), 1234.56);
    EXPECT_EQ(Read("SELECT Notes FROM Sample WHERE ListID = '9'"), "<no row>");
    auto null = db_->Prepare("UPDATE Sample SET Notes = ? WHERE ListID = '1'");
    // The monostate alternative is SQL NULL. The IS NULL count below would stay 0 if it were
    // stored as an empty text.
    null->Bind(1, std::monostate{});
    null->Execute();
    EXPECT_EQ(Read("SELECT count(*) FROM Sample WHERE Notes IS NULL"), "1");
}

// Runs both endings of a transaction on one connection, so it also shows that Begin works again
// after a Rollback.
TEST_P(DatabaseTest, RollbackUndoesAndCommitKeeps) {
    db_->Begin();
    EXPECT_TRUE(db_->InTransaction());
    db_->Execute("INSERT INTO Sample (ListID) VALUES (?)", {std::string("a")});
    db_->Rollback();
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Read("SELECT count(*) FROM Sample"), "0");
    db_->Begin();
    db_->Execute("INSERT INTO Sample (ListID) VALUES (?)", {std::string("b")});
    db_->Commit();
    EXPECT_EQ(Read("SELECT count(*) FROM Sample"), "1");
    // As a bound value this is one odd ListID that matches no row. Spliced into the statement it
    // would make the condition true for every row and delete "b".
    EXPECT_EQ(db_->Execute("DELETE FROM Sample WHERE ListID = ?", {std::string("x' OR '1'='1")}), 0);
    EXPECT_EQ(Read("SELECT count(*) FROM Sample"), "1");
}

TEST_P(DatabaseTest, QuotedIdentifiersTakeReservedWordsAndQuotes) {
    // The column name holds both quote characters, the double quote and the backtick, so whichever
    // one a backend quotes with has to be escaped inside the name.
    db_->Execute("CREATE TABLE " + db_->QuoteIdentifier("check") + " (" + db_->QuoteIdentifier("we\"ird`") +
                 " INTEGER)");
    EXPECT_EQ(db_->FindTable("CHECK"), "check");
    db_->Execute("INSERT INTO " + db_->QuoteIdentifier("check") + " VALUES (?)", {std::int64_t{7}});
    EXPECT_EQ(Read("SELECT " + db_->QuoteIdentifier("we\"ird`") + " FROM " + db_->QuoteIdentifier("check")), "7");
}

TEST_P(DatabaseTest, FailuresTellWhatTheDatabaseRefused) {
    // A value its column cannot take, or a row breaking a key.
    db_->Execute("CREATE UNIQUE INDEX sample_list_id ON " + db_->QuoteIdentifier("Sample") + " (ListID)");
    db_->Execute("CREATE TABLE Coded (Code VARCHAR(10) CHECK (Code <> 'bad'))");
    // This row is what makes the third case below a duplicate under the unique index.
    db_->Execute("INSERT INTO Sample (ListID) VALUES (?)", {std::string("80000001-1")});
    struct Case {
        const char* what;
        std::string sql;
        DbValue value;
        std::uint32_t number;
        // Null skips the check of the description.
        const char* named;  // what the description names (the backends name a key each their own way)
    };
    const Case cases[] = {
        {"a NULL in a NOT NULL column", "INSERT INTO Sample (ListID) VALUES (?)", std::monostate{},
         database_errors::kValueRefused, "ListID"},
        {"a value breaking a check", "INSERT INTO Coded (Code) VALUES (?)", std::string("bad"),
         database_errors::kValueRefused, "Code"},
        {"a key held already", "INSERT INTO Sample (ListID) VALUES (?)", std::string("80000001-1"),
         database_errors::kRowRefused, nullptr},
    };
    // The loop goes on after a case that doesn't throw, since ADD_FAILURE records the failure
    // without leaving the test.
    for (const Case& c : cases) {
        try {
            db_->Execute(c.sql, {c.value});
            ADD_FAILURE() << c.what << " was taken";
        } catch (const quadrel::Error& e) {
            EXPECT_EQ(e.Number(), c.number) << c.what << ": " << e.Description();
            if (c.named) {
                EXPECT_NE(e.Description().find(c.named), std::string::npos) << e.Description();
            }
        }
    }
    try {
        // Prepare and Execute are chained inside the try because a backend may notice the missing
        // table at either step.
        db_->Prepare("SELECT * FROM NoSuchTable")->Execute();
        FAIL() << "a missing table was read";
    } catch (const quadrel::Error& e) {
        EXPECT_EQ(e.Number(), database_errors::kProviderFailure);
        EXPECT_NE(e.Description().find("NoSuchTable"), std::string::npos) << e.Description();
    }
}

// The lambda replaces the index in the test names, so a failure reads as SQLite or MariaDB rather
// than 0 or 1.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, ::testing::Values(Backend::SQLite, Backend::MariaDB),
                         [](const auto& info) { return info.param == Backend::SQLite ? "SQLite" : "MariaDB"; });

// Covers two files that can't be opened as a database: one that doesn't exist and one whose
// content is plain text.
TEST(SqliteDatabase, AMissingFileIsRefusedAndNotCreated) {
    TemporaryFolder folder;
    const auto missing = folder / "missing.db";
    try {
        OpenSqliteDatabase(missing);
        FAIL() << "a missing file was opened";
    } catch (const quadrel::Error& e) {
        EXPECT_EQ(e.Number(), quadrel::platform_errors::kFileNotFound);
    }
    // SQLite can create a missing file when it opens it, so the error alone wouldn't prove that
    // nothing was left behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
    const auto not_a_database = folder / "notes.txt";
    std::FILE* file = std::fopen(not_a_database.c_str(), "w");
    std::fputs("plain text, long enough to be taken for a database header......................", file);
    std::fclose(file);
    EXPECT_THROW(OpenSqliteDatabase(not_a_database), quadrel::Error);
}

// The limit of parameters the database gives is the one it keeps: a
// statement of that many prepares, one of a parameter more is refused.
TEST(SqliteDatabase, TheParameterLimitIsTheOneSqliteKeeps) {
    testing::ScratchSqlite scratch;
    const std::shared_ptr<Database> db = scratch.Open();
    const std::size_t limit = db->ParameterLimit();
    ASSERT_GE(limit, 999u);
    // Builds a query with exactly `count` parameters: the first is in the opening text, so the
    // loop starts at 1. With 3 it gives "SELECT 1 WHERE 1 IN (?, ?, ?)".
    auto marks = [](std::size_t count) {
        std::string sql = "SELECT 1 WHERE 1 IN (?";
        for (std::size_t i = 1; i < count; ++i) sql += ", ?";
        return sql + ")";
    };
    EXPECT_NO_THROW(db->Prepare(marks(limit)));
    // Preparing is enough to hit the limit, so no values are bound. Together with the line above,
    // it pins the limit from both sides.
    EXPECT_THROW(db->Prepare(marks(limit + 1)), quadrel::Error);
}

TEST(OdbcDatabase, ABadConnectionStringFailsWithItsPasswordMasked) {
    try {
        // The driver name matches no installed driver, so the attempt fails without a server and
        // the test needs no MariaDB.
        OpenOdbcDatabase("DRIVER={No Such Driver};SERVER=nowhere;UID=ann;PWD=s3cret;");
        FAIL() << "connected through a driver that does not exist";
    } catch (const quadrel::Error& e) {
        EXPECT_EQ(e.Description().find("s3cret"), std::string::npos) << e.Description();
        // Checked as well as the absence of the password, because a description that left out the
        // connection string altogether would pass the first check.
        EXPECT_NE(e.Description().find("PWD=****"), std::string::npos) << e.Description();
    }
}

TEST(MaskConnectionString, HidesEveryPasswordForm) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The second case mixes spacing and case: the key " Password " is trimmed only for the
    // comparison, so its spaces stay in the output, while the space before "top" is replaced along
    // with the value. Its closing ";" is kept.
    const Case cases[] = {
        {"DRIVER={MariaDB};UID=ann;PWD=s3cret;DATABASE=x", "DRIVER={MariaDB};UID=ann;PWD=****;DATABASE=x"},
        {"uid=ann; Password = top;", "uid=ann; Password =****;"},
        {"PWD={a;b};SERVER=h", "PWD=****;SERVER=h"},
        {"SERVER=h", "SERVER=h"},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskConnectionString(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform
