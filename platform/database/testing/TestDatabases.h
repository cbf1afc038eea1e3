// Test support: the databases a test writes into, one fresh database each.
//
// An SQLite file in a temporary folder, and, when a MariaDB server is
// running for the tests, a database of its own on that server: scripts/test
// starts a private server and names it in QUADREL_TEST_MARIADB (an ODBC
// connection string without a database), and sets QUADREL_REQUIRE_MARIADB,
// under which a missing server fails the test instead of skipping it. Each
// scratch database is created with a name of its own and dropped at the
// end, so tests run in parallel against one server.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/database/Database.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace platform::testing {

// The server's connection string (without a database); empty when no
// server runs for the tests.
inline std::string MariaDbServer() {
    const char* server = std::getenv("QUADREL_TEST_MARIADB");
    return server ? std::string(server) : std::string();
}

// True when the run must have the server (scripts/test and CI).
inline bool MariaDbRequired() {
    const char* required = std::getenv("QUADREL_REQUIRE_MARIADB");
    return required && *required && std::string(required) != "0";
}

// The reason a MariaDB test cannot run, or "" when it can. Under
// QUADREL_REQUIRE_MARIADB a missing server is a failure, reported by the
// caller.
inline std::string MariaDbUnavailable() {
    if (!MariaDbServer().empty()) return {};
    return "no MariaDB server for the tests: QUADREL_TEST_MARIADB is not set (scripts/test starts one)";
}

// A database of its own on the tests' server, dropped when the object goes.
class ScratchMariaDb {
public:
    ScratchMariaDb() {
        static std::atomic<int> counter{0};
        name_ = "quadrel_t" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        server_ = OpenOdbcDatabase(MariaDbServer());
        server_->Execute("CREATE DATABASE " + server_->QuoteIdentifier(name_) + " CHARACTER SET utf8mb4");
        connection_string_ = MariaDbServer() + ";DATABASE=" + name_;
    }
    ~ScratchMariaDb() {
        try {
            server_->Execute("DROP DATABASE " + server_->QuoteIdentifier(name_));
        } catch (...) {
        }
    }
    ScratchMariaDb(const ScratchMariaDb&) = delete;
    ScratchMariaDb& operator=(const ScratchMariaDb&) = delete;

    const std::string& ConnectionString() const noexcept { return connection_string_; }
    std::shared_ptr<Database> Open() const { return OpenOdbcDatabase(connection_string_); }

private:
    std::string name_;
    std::shared_ptr<Database> server_;
    std::string connection_string_;
};

// An empty SQLite database file in a temporary folder.
class ScratchSqlite {
public:
    ScratchSqlite() : file_(folder_ / "mirror.db") {
        // SQLite makes a database of an empty file.
        std::FILE* made = std::fopen(file_.c_str(), "w");
        if (made) std::fclose(made);
    }
    const std::filesystem::path& File() const noexcept { return file_; }
    std::shared_ptr<Database> Open() const { return OpenSqliteDatabase(file_); }

private:
    TemporaryFolder folder_;
    std::filesystem::path file_;
};

}  // namespace platform::testing
