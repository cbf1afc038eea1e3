// Test support for the mirror's tests: a fresh database per test on each
// backend (an SQLite file, and a database of its own on the tests' MariaDB
// server through ODBC) holding the tables of its schema fixtures
// (testdata/schema.txt and invoices.txt unless the test names others), a
// session connected to a scripted QuickBooks whose company file is
// C:\Co\O'Brien.qbw, and readers of the rows and the database log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/session/testing/SessionTestSupport.h"
#include "platform/database/Database.h"
#include "platform/database/testing/RecordingDatabase.h"
#include "platform/database/testing/TestDatabases.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel::testing {

enum class Backend { SQLite, MariaDB };
std::string BackendName(const ::testing::TestParamInfo<Backend>& info);

inline constexpr std::string_view kCompanyPath = "C:\\Co\\O'Brien.qbw";

// A response document around one response element.
std::string Response(std::string_view name, std::string_view records, int status = 0);

// testdata/kinds.xml: one record of every landed list kind, the children
// of its root element.
const platform::XmlDocument& KindsFixture();

class MirrorTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the session the mirror runs in: by default a scripted
    // QuickBooks (see `answer`).
    virtual void ConnectSession();
    // The schema fixtures of testdata/ whose tables the test's database
    // holds (no table in two of them).
    virtual std::vector<std::string_view> SchemaFixtures() const { return {"schema.txt", "invoices.txt"}; }

    // The path the mirror is given: the SQLite file, or "ADOCON" (MariaDB,
    // through adoConnStr).
    const std::string& Target() const noexcept { return target_; }
    // The test's own connection to the same database.
    platform::Database& Db() { return *db_; }
    bool OnMariaDb() const { return GetParam() == Backend::MariaDB; }
    // The column a "Desc" element fills on this backend.
    std::string DescColumn() const { return OnMariaDb() ? "Description" : "Desc"; }

    // The response element `records` of `response_name` through
    // QBConnection.UpdateDatabase in `mode`.
    void Write(std::string_view response_name, std::string_view records, std::string_view table, std::int32_t mode);
    // The rows of a query, each value as text ("" for NULL).
    std::vector<std::vector<std::string>> Rows(std::string_view sql);
    std::string Value(std::string_view sql);
    std::int64_t Count(std::string_view table);

    // The mirror writes through a recording decorator from now on (as
    // "ADOCON"); the decorator is returned.
    platform::testing::RecordingDatabase& Record();

    // The database log.
    std::string LogText() const;
    void ClearLog() const;

    // What the scripted QuickBooks answers to requests the session does not
    // make itself (null: an empty answer, status 0); and every request it
    // was sent.
    std::function<std::string(const std::string& request_name, const std::string& request)> answer;
    std::vector<std::string> Requests(std::string_view name) const;

    std::unique_ptr<platform::testing::ScratchSqlite> sqlite_;
    std::unique_ptr<platform::testing::ScratchMariaDb> mariadb_;
    std::shared_ptr<platform::Database> db_;
    std::string target_;
    std::unique_ptr<ScriptedHost> host_;
};

}  // namespace quadrel::testing
