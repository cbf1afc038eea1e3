// Test support for the mirror's tests.
#include "library/mirror/testing/MirrorTestSupport.h"

#include <filesystem>
#include <fstream>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorState.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/clock/Clock.h"
#include "platform/files/Files.h"

namespace quadrel::testing {
namespace {

// Gives a mirror test its database and a scripted QuickBooks session. SetUp resets the shared
// session, run state and log, opens the backend named by the test parameter, creates the fixture
// tables and only then connects. Write sends a response document through QBConnection into
// target_, and Rows, Value and Count read the outcome back through db_, the test's own connection.
// Record moves the mirror onto a recording connection. Requests made after the connect reach the
// responder set in ConnectSession, which asks `answer` first.
std::string Trim(std::string text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const std::size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The request element of a message set.
std::string RequestName(const std::string& request) {
    // The search starts at "MsgsRq", so the next "<" opens the first request inside the set. The
    // name ends at a blank, ">" or "/", which leaves "CustomerQueryRq" without its attributes.
    std::size_t at = request.find("MsgsRq");
    if (at == std::string::npos) return {};
    at = request.find('<', at);
    const std::size_t end = request.find_first_of(" >/", at + 1);
    return request.substr(at + 1, end - at - 1);
}

// The tables of the schema fixture testdata/`fixture`, created in `db`.
void CreateSchema(platform::Database& db, bool mysql, std::string_view fixture) {
    std::ifstream in(std::filesystem::path(QUADREL_SOURCE_DIR) / "library" / "mirror" / "testdata" / fixture);
    ASSERT_TRUE(in) << "the mirror's schema fixture " << fixture << " is missing";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t colon = line.find(':');
        std::string sql = "CREATE TABLE " + db.QuoteIdentifier(Trim(line.substr(0, colon))) + " (";
        // The columns, split at the commas outside parentheses ("DECIMAL(15,2)").
        std::vector<std::string> columns(1);
        // In "Amount DECIMAL(15,2), Memo VARCHAR(9)" the first comma is met at depth 1 and stays
        // in the type; the second is met at depth 0 and starts a new column.
        int depth = 0;
        for (char c : line.substr(colon + 1)) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            if (c == ',' && depth == 0) {
                columns.emplace_back();
            } else {
                columns.back().push_back(c);
            }
        }
        bool first = true;
        for (std::string column : columns) {
            column = Trim(column);
            const std::size_t blank = column.find(' ');
            std::string name = column.substr(0, blank);
            // This renaming has to agree with DescColumn, which tests use to name the same column.
            if (mysql && name == "Desc") name = "Description";
            // The tail from the blank on is the SQL type, leading blank included. A column without
            // a type has no blank, and substr then throws.
            sql += (first ? "" : ", ") + db.QuoteIdentifier(name) + column.substr(blank);
            first = false;
        }
        db.Execute(sql + ")");
    }
}

}  // namespace

// GoogleTest builds test names from this text, so it must be unique per backend and hold no blanks
// or punctuation.
std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::SQLite ? "SQLite" : "MariaDB";
}

std::string Response(std::string_view name, std::string_view records, int status) {
    return QbxmlResponse(StatusResponse(name, status, status == 0 ? "Status OK" : "A query refused", records));
}

const platform::XmlDocument& KindsFixture() {
    static const platform::XmlDocument document = [] {
        platform::XmlDocument loaded;
        const std::string text = platform::ReadFileBytes(std::filesystem::path(QUADREL_SOURCE_DIR) / "library" /
                                                         "mirror" / "testdata" / "kinds.xml");
        // ASSERT_TRUE needs a function returning void, so a failed load is recorded with
        // EXPECT_TRUE. The document is loaded once, at the first call.
        EXPECT_TRUE(loaded.LoadXml(text)) << "testdata/kinds.xml: " << loaded.LoadFailure().reason;
        return loaded;
    }();
    return document;
}

void MirrorTest::SetUp() {
    ResetSession();
    MirrorRun() = MirrorRunState{};
    ClearLog();
    if (GetParam() == Backend::SQLite) {
        sqlite_ = std::make_unique<platform::testing::ScratchSqlite>();
        db_ = sqlite_->Open();
        target_ = sqlite_->File().string();
    } else {
        const std::string unavailable = platform::testing::MariaDbUnavailable();
        if (!unavailable.empty()) {
            // Without a server the test fails where MariaDB is required and is skipped elsewhere.
            // Both macros return from SetUp, so host_ stays null.
            if (platform::testing::MariaDbRequired()) FAIL() << unavailable;
            GTEST_SKIP() << unavailable;
        }
        mariadb_ = std::make_unique<platform::testing::ScratchMariaDb>();
        db_ = mariadb_->Open();
        target_ = "ADOCON";
    }
    for (std::string_view fixture : SchemaFixtures()) {
        CreateSchema(*db_, OnMariaDb(), fixture);
        // A fatal assertion in CreateSchema returns from that function only; this check keeps
        // SetUp from going on without its tables.
        if (HasFatalFailure()) return;
    }
    ConnectSession();
    if (OnMariaDb()) QuadrelGlobals::QBConnection()->SetadoConnStr(mariadb_->ConnectionString());
}

void MirrorTest::ConnectSession() {
    FakeHost fake;
    fake.supported_versions = {"1.0", "2.0", "13.0"};
    host_ = std::make_unique<ScriptedHost>(fake);
    host_->processor().SetCompanyFileName(std::string(kCompanyPath));
    const auto connection = QuadrelGlobals::QBConnection();
    connection->SetRequestProcessorProgId(ScriptedHost::kProgId);
    ASSERT_EQ(connection->Connect("quadrel-mirror-test", "Quadrel mirror tests", 2), 0);
    // After the connect, the mirror's own requests.
    host_->processor().SetResponder([this](const std::string& request) {
        const std::string name = RequestName(request);
        if (answer) {
            std::string text = answer(name, request);
            if (!text.empty()) return text;
        }
        // Swaps the last letter: "CustomerQueryRq" becomes "CustomerQueryRs".
        const std::string response = name.substr(0, name.size() - 1) + "s";
        return QbxmlResponse(StatusResponse(response, 0, "Status OK"));
    });
}

void MirrorTest::TearDown() {
    platform::SetClockForTesting(nullptr);
    // The session is reset while the scripted host still exists; the host goes last.
    ResetSession();
    MirrorRun() = MirrorRunState{};
    host_.reset();
}

void MirrorTest::Write(std::string_view response_name, std::string_view records, std::string_view table,
                       std::int32_t mode) {
    platform::XmlDocument document;
    ASSERT_TRUE(document.LoadXml(Response(response_name, records)));
    const auto connection = QuadrelGlobals::QBConnection();
    // The mode is set on the shared connection and must be in place before UpdateDatabase runs.
    connection->SetDatabaseMode(mode);
    connection->UpdateDatabase(document, target_, table);
}

std::vector<std::vector<std::string>> MirrorTest::Rows(std::string_view sql) {
    std::vector<std::vector<std::string>> rows;
    auto statement = db_->Prepare(sql);
    statement->Execute();
    while (statement->Next()) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < statement->ColumnCount(); ++i) {
            row.push_back(platform::DbValueText(statement->Column(i)));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string MirrorTest::Value(std::string_view sql) {
    auto statement = db_->Prepare(sql);
    statement->Execute();
    // The marker tells a query without rows from one whose first value is NULL or empty.
    if (!statement->Next()) return "<no row>";
    std::string value = platform::DbValueText(statement->Column(0));
    // Steps through the remaining rows so that the statement is run to its end; only the first row
    // counts.
    while (statement->Next()) {
    }
    return value;
}

std::int64_t MirrorTest::Count(std::string_view table) {
    return std::stoll(Value("SELECT count(*) FROM " + db_->QuoteIdentifier(table)));
}

platform::testing::RecordingDatabase& MirrorTest::Record() {
    // Opens a further connection to the same database, so db_ keeps reading unrecorded. The local
    // pointer ends with this method: the returned reference is good only while QBConnection holds
    // the decorator.
    auto recording = std::make_shared<platform::testing::RecordingDatabase>(
        OnMariaDb() ? mariadb_->Open() : sqlite_->Open());
    QuadrelGlobals::QBConnection()->SetadoConnection(recording);
    target_ = "ADOCON";
    return *recording;
}

std::string MirrorTest::LogText() const {
    const std::filesystem::path& path = DatabaseLog().LogPath();
    if (path.empty() || !std::filesystem::exists(path)) return {};
    return platform::ReadFileBytes(path);
}

void MirrorTest::ClearLog() const {
    const std::filesystem::path& path = DatabaseLog().LogPath();
    // SetUp empties the log through this, so LogText shows what the current test wrote.
    if (!path.empty()) platform::WriteFileAtomically(path, "");
}

std::vector<std::string> MirrorTest::Requests(std::string_view name) const {
    std::vector<std::string> found;
    if (!host_) return found;
    for (const std::string& request : host_->processor().Requests()) {
        if (RequestName(request) == name) found.push_back(request);
    }
    return found;
}

}  // namespace quadrel::testing
