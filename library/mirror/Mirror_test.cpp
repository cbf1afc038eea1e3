// The mirror's Overwrite and Append paths on SQLite and on MariaDB: record
// rows with references, addresses, dates and numbers; line groups and their
// lines; custom-field columns; the history stamp; emptying once per run;
// progress, cancel and the database's own failures leaving every table as
// it was; a value the database refuses left out of its row and the run
// going on; a row it refuses as a whole among many records, wherever it
// comes, stopping the run with every row before it kept; the log line of a
// column the table lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/mirror/DBInterface.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/testing/MirrorTestSupport.h"
#include "library/records/testing/TxnTestInvoice.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/clock/Clock.h"

namespace quadrel {
namespace {

using testing::Backend;
using testing::MirrorTest;
using Table = std::vector<std::vector<std::string>>;

std::string ClassRet(std::string_view id, std::string_view name, std::string_view full_name,
                     std::string_view parent_id = {}, std::string_view parent = {},
                     std::string_view modified = "2011-01-02T08:00:00-08:00") {
    std::string text = "<ClassRet><ListID>" + std::string(id) + "</ListID><TimeCreated>2011-01-02T08:00:00-08:00"
                       "</TimeCreated><TimeModified>" + std::string(modified) + "</TimeModified><EditSequence>100"
                       "</EditSequence><Name>" + std::string(name) + "</Name><FullName>" + std::string(full_name) +
                       "</FullName><IsActive>true</IsActive>";
    if (!parent_id.empty()) {
        text += "<ParentRef><ListID>" + std::string(parent_id) + "</ListID><FullName>" + std::string(parent) +
                "</FullName></ParentRef>";
    }
    return text + "<Sublevel>" + std::string(parent_id.empty() ? "0" : "1") + "</Sublevel></ClassRet>";
}

std::string Classes(int count) {
    std::string records;
    for (int i = 1; i <= count; ++i) {
        records += ClassRet("8000" + std::to_string(i) + "-1", "Class " + std::to_string(i), "Class " + std::to_string(i));
    }
    return records;
}

// An invoice with a line group G of two lines and a line L3 after it.
std::string InvoiceRet(std::string_view txn_id, std::string_view customer_id = "80001-1") {
    const std::string id(txn_id);
    return "<InvoiceRet><TxnID>" + id + "</TxnID><TimeCreated>2011-03-01T08:00:00-08:00</TimeCreated>"
           "<TimeModified>2011-03-05T10:22:01-08:00</TimeModified><EditSequence>1</EditSequence><TxnNumber>7"
           "</TxnNumber><CustomerRef><ListID>" + std::string(customer_id) + "</ListID><FullName>Smith Co: Job 1"
           "</FullName></CustomerRef><ARAccountRef><ListID>A1</ListID><FullName>Accounts Receivable</FullName>"
           "</ARAccountRef><TxnDate>2011-03-04</TxnDate><RefNumber>1001</RefNumber><ShipAddress><Addr1>12 Main St"
           "</Addr1><City>Leeds</City><County>West Yorkshire</County><PostalCode>LS1 4AP</PostalCode></ShipAddress>"
           "<ShipAddressBlock><Addr1>12 Main St</Addr1></ShipAddressBlock><IsPending>false</IsPending><Subtotal>130.00"
           "</Subtotal><Memo>Spring order</Memo><LinkedTxn><TxnID>P9</TxnID><TxnType>ReceivePayment</TxnType>"
           "<TxnDate>2011-03-06</TxnDate><RefNumber>55</RefNumber><LinkType>AMTTYPE</LinkType><Amount>-10.00</Amount>"
           "</LinkedTxn><InvoiceLineGroupRet><TxnLineID>G</TxnLineID><ItemGroupRef><ListID>IG</ListID><FullName>Kit"
           "</FullName></ItemGroupRef><Desc>Kit of two</Desc><Quantity>2</Quantity><IsPrintItemsInGroup>true"
           "</IsPrintItemsInGroup><TotalAmount>100.00</TotalAmount><InvoiceLineRet><TxnLineID>L1</TxnLineID><ItemRef>"
           "<ListID>I1</ListID><FullName>Part A</FullName></ItemRef><Desc>Part A</Desc><Quantity>2</Quantity><Rate>20"
           "</Rate><Amount>40.00</Amount></InvoiceLineRet><InvoiceLineRet><TxnLineID>L2</TxnLineID><ItemRef><ListID>"
           "I2</ListID><FullName>Part B</FullName></ItemRef><Desc>Part B</Desc><Quantity>3</Quantity><Rate>20</Rate>"
           "<Amount>60.00</Amount></InvoiceLineRet><DataExtRet><OwnerID>0</OwnerID><DataExtName>A</DataExtName>"
           "<DataExtType>STR255TYPE</DataExtType><DataExtValue>group field</DataExtValue></DataExtRet>"
           "</InvoiceLineGroupRet><InvoiceLineRet><TxnLineID>L3</TxnLineID><ItemRef><ListID>I3</ListID><FullName>"
           "Labour</FullName></ItemRef><Desc>Fitting</Desc><Quantity>1</Quantity><Rate>30</Rate><Amount>30.00"
           "</Amount><ServiceDate>2011-03-02</ServiceDate></InvoiceLineRet></InvoiceRet>";
}

// The test kind of invoices is declared (its class built) in this test binary.
const testing::LinedInvoice kDeclaredInvoice;

TEST_P(MirrorTest, AClassUnderItsParentFillsItsRowAndTheHistory) {
    platform::SetClockForTesting([] { return platform::CivilTime{2026, 3, 7, 9, 15, 30}; });
    Write("ClassQueryRs",
          ClassRet("80000001-1", "Overhead", "Overhead") +
              ClassRet("80000002-1", "Admin Costs", "Overhead:Admin Costs", "80000001-1", "Overhead",
                       "2011-03-05T10:22:01-08:00"),
          "Class", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT Name, FullName, ParentRef_ListID, ParentRef_FullName, Sublevel, TimeModified, IsActive "
                   "FROM class WHERE ListID = '80000002-1'"),
              (Table{{"Admin Costs", "Overhead:Admin Costs", "80000001-1", "Overhead", "1", "2011-03-05", "1"}}));
    EXPECT_EQ(Count("class"), 2);
    EXPECT_EQ(Rows("SELECT TableName, ModifiedDate, QBWFile FROM history"),
              (Table{{"class", "2026-03-07 09:15:30", std::string(testing::kCompanyPath)}}));
    EXPECT_EQ(LogText(), "");
}

TEST_P(MirrorTest, AnInvoiceWritesItsGroupItsLinesAndItsReferences) {
    Write("InvoiceQueryRs", InvoiceRet("T1"), "Invoice", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT CustomerRef_ListID, CustomerRef_FullName, ShipAddress_Addr1, ShipAddress_Province, "
                   "ShipAddress_PostalCode, TxnDate, TimeModified, TxnNumber, Subtotal, IsPending FROM invoice"),
              (Table{{"80001-1", "Smith Co: Job 1", "12 Main St", "West Yorkshire", "LS1 4AP", "2011-03-04",
                     "2011-03-05", "7", OnMariaDb() ? "130.00" : "130", "0"}}));
    EXPECT_EQ(Rows("SELECT IDKey, TxnLineID, ItemGroupRef_ListID, ItemGroupRef_FullName, " + DescColumn() +
                   ", Quantity FROM invoicelinegroupdetail"),
              (Table{{"T1", "G", "IG", "Kit", "Kit of two", "2"}}));
    EXPECT_EQ(Rows("SELECT IDKey, TxnLineID, GroupIDKey, ItemRef_FullName, " + DescColumn() +
                   ", ServiceDate FROM invoicelinedetail ORDER BY TxnLineID"),
              (Table{{"T1", "L1", "G", "Part A", "Part A", ""},
                    {"T1", "L2", "G", "Part B", "Part B", ""},
                    {"T1", "L3", "", "Labour", "Fitting", "2011-03-02"}}));
    EXPECT_EQ(Rows("SELECT IDKey, TxnID, TxnType, TxnDate FROM linkedtxndetail"),
              (Table{{"T1", "P9", "ReceivePayment", "2011-03-06"}}));
    // The group's own custom field is not a row of the group.
    EXPECT_EQ(Count("dataextdetail"), 0);
}

// Text is stored as QuickBooks wrote it, but for the blanks the rules take
// off: a reference's identifier and full name, and the plain values of a
// single table's records written by Overwrite and Append.
TEST_P(MirrorTest, BlanksAtTheEndsStayButWhereTheRulesTakeThemOff) {
    const std::string admin = ClassRet("80000002-1", "  Admin \t", "Overhead:Admin", "80000001-1", " Overhead\t");
    Write("ClassQueryRs", admin, "Class", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT Name, ParentRef_FullName FROM class"), (Table{{"Admin", "Overhead"}}));
    Write("ClassQueryRs", admin, "Class", ywDBUpdate);
    EXPECT_EQ(Rows("SELECT Name, ParentRef_FullName FROM class"), (Table{{"  Admin \t", "Overhead"}}));

    std::string invoice = InvoiceRet("T1");
    const auto replace = [&invoice](std::string_view from, std::string_view to) {
        const std::size_t at = invoice.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        invoice.replace(at, from.size(), to);
    };
    replace("<Memo>Spring order</Memo>", "<Memo>  Spring order\t</Memo>");
    replace("<Addr1>12 Main St</Addr1>", "<Addr1> 12 Main St  </Addr1>");
    replace("<Desc>Fitting</Desc>", "<Desc>\tFitting </Desc>");
    replace("<FullName>Labour</FullName>", "<FullName> Labour </FullName>");
    Write("InvoiceQueryRs", invoice, "Invoice", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT Memo, ShipAddress_Addr1 FROM invoice"), (Table{{"Spring order", " 12 Main St  "}}));
    EXPECT_EQ(Rows("SELECT ItemRef_FullName, " + DescColumn() + " FROM invoicelinedetail WHERE TxnLineID = 'L3'"),
              (Table{{"Labour", "\tFitting "}}));
}

TEST_P(MirrorTest, OverwriteEmptiesEachTableOnceAndAppendAdds) {
    auto& recording = Record();
    const std::string two = InvoiceRet("T1") + InvoiceRet("T2");
    Write("InvoiceQueryRs", two, "Invoice", ywDBOverwrite);
    Write("InvoiceQueryRs", two, "Invoice", ywDBOverwrite);
    EXPECT_EQ(Count("invoice"), 2);
    EXPECT_EQ(Count("invoicelinedetail"), 6);
    EXPECT_EQ(Count("invoicelinegroupdetail"), 2);
    EXPECT_EQ(Count("linkedtxndetail"), 2);
    for (const char* table : {"invoice", "invoicelinedetail", "invoicelinegroupdetail"}) {
        EXPECT_EQ(recording.Runs("DELETE FROM " + Db().QuoteIdentifier(table)), 2) << table;  // once per run
    }
    Write("InvoiceQueryRs", two, "Invoice", ywDBappend);
    EXPECT_EQ(Count("invoice"), 4);
    EXPECT_EQ(Count("invoicelinedetail"), 12);
    EXPECT_EQ(Count("linkedtxndetail"), 4);

    // No mode chosen writes as Overwrite; an empty response empties and
    // stamps, or in Append only stamps.
    Write("ClassQueryRs", Classes(3), "Class", 0);
    EXPECT_EQ(Count("class"), 3);
    platform::SetClockForTesting([] { return platform::CivilTime{2026, 4, 1, 8, 0, 0}; });
    Write("ClassQueryRs", "", "Class", ywDBappend);
    EXPECT_EQ(Count("class"), 3);
    EXPECT_EQ(Value("SELECT ModifiedDate FROM history WHERE TableName = 'class'"), "2026-04-01 08:00:00");
    platform::SetClockForTesting([] { return platform::CivilTime{2026, 4, 2, 8, 0, 0}; });
    Write("ClassQueryRs", "", "Class", ywDBOverwrite);
    EXPECT_EQ(Count("class"), 0);
    EXPECT_EQ(Value("SELECT ModifiedDate FROM history WHERE TableName = 'class'"), "2026-04-02 08:00:00");
    EXPECT_EQ(Count("history"), 2);
}

TEST_P(MirrorTest, ProgressIsReportedForEveryTenthRecordAndRunsOnOverSeveralDocuments) {
    std::vector<std::pair<int, int>> reports;
    QuadrelGlobals::QBConnection()->RecordProcessed2.Connect(
        [&](std::int32_t& current, std::int32_t& total, bool&) { reports.emplace_back(current, total); });
    Write("ClassQueryRs", Classes(25), "Class", ywDBOverwrite);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 25}, {11, 25}, {21, 25}}));

    reports.clear();
    platform::XmlDocument document;
    ASSERT_TRUE(document.LoadXml(testing::Response("ClassQueryRs", Classes(25))));
    bool cancelled = true;
    DBInterface().SendOutputToDB(document, Target(), "Class", 100, 40, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{41, 100}, {51, 100}, {61, 100}}));
    // The running total ends with the call.
    reports.clear();
    Write("ClassQueryRs", Classes(5), "Class", ywDBOverwrite);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 5}}));
}

TEST_P(MirrorTest, ACancelOrAFailureLeavesEveryTableAsItWas) {
    platform::SetClockForTesting([] { return platform::CivilTime{2026, 1, 1, 7, 0, 0}; });
    Write("InvoiceQueryRs", InvoiceRet("T0"), "Invoice", ywDBOverwrite);
    Write("ClassQueryRs", Classes(3), "Class", ywDBOverwrite);
    platform::SetClockForTesting([] { return platform::CivilTime{2026, 2, 2, 7, 0, 0}; });
    const Table history = Rows("SELECT TableName, ModifiedDate FROM history ORDER BY TableName");

    auto connection = QuadrelGlobals::QBConnection();
    auto cancel_at_11 = connection->RecordProcessed2.Connect(
        [](std::int32_t& current, std::int32_t&, bool& cancel) { cancel = current == 11; });
    platform::XmlDocument document;
    ASSERT_TRUE(document.LoadXml(testing::Response("ClassQueryRs", Classes(25))));
    bool cancelled = false;
    connection->SetDatabaseMode(ywDBOverwrite);
    DBInterface().SendOutputToDB(document, Target(), "Class", 0, 0, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Count("class"), 3);
    EXPECT_EQ(Rows("SELECT TableName, ModifiedDate FROM history ORDER BY TableName"), history);
    connection->RecordProcessed2.Disconnect(cancel_at_11);

    // A failure in the middle: raised, and nothing of the run stays.
    auto& recording = Record();
    recording.fail_insert = 5;
    try {
        Write("InvoiceQueryRs", InvoiceRet("T1") + InvoiceRet("T2"), "Invoice", ywDBOverwrite);
        FAIL() << "the failure was not raised";
    } catch (const Error& failure) {
        EXPECT_NE(failure.Description().find("an insert failed as the test asked"), std::string::npos);
        EXPECT_NE(failure.Description().find(":   in table "), std::string::npos) << failure.Description();
    }
    EXPECT_EQ(Value("SELECT TxnID FROM invoice"), "T0");
    EXPECT_EQ(Count("invoicelinedetail"), 3);
    EXPECT_EQ(Count("linkedtxndetail"), 1);
    EXPECT_EQ(Rows("SELECT TableName, ModifiedDate FROM history ORDER BY TableName"), history);
    EXPECT_NE(LogText().find("an insert failed as the test asked"), std::string::npos);
}

// Classes "Class 1" to "Class <count>", every third under a parent (a row
// of more columns) unless `parents` is false, the record at `repeat_at`
// taking the full name of the record at `repeated` (0: none does).
std::string ClassesRepeatingAName(int count, int repeat_at = 0, int repeated = 0, bool parents = true) {
    std::string records;
    for (int i = 1; i <= count; ++i) {
        const std::string id = "8" + std::to_string(1000 + i) + "-1";
        const std::string name = "Class " + std::to_string(i == repeat_at ? repeated : i);
        records += parents && i % 3 == 0 ? ClassRet(id, name, name, "80001-1", "Class 1") : ClassRet(id, name, name);
    }
    return records;
}

// A row the database refuses as a whole (a key it holds already) stops the
// run with that row's own failure, logged with its record's key, wherever
// among the records it comes; every row before it stays, with transactions
// or without.
TEST_P(MirrorTest, ARowTheDatabaseRefusesStopsTheRunWithItsOwnPlaceAndKeepsTheRowsBeforeIt) {
    Db().Execute("CREATE UNIQUE INDEX class_full_name ON class (FullName)");
    struct Case {
        int refused_at;  // of 70 records, every third under a parent (rows of two sets of columns)
        bool transactions;
    };
    for (const Case& c : {Case{5, true}, Case{32, true}, Case{33, true}, Case{64, true}, Case{70, true},
                          Case{40, false}}) {
        SCOPED_TRACE(::testing::Message() << "record " << c.refused_at << (c.transactions ? "" : " without transactions"));
        QuadrelGlobals::QBConnection()->SetDBUseTxns(true);
        Write("ClassQueryRs", Classes(3), "Class", ywDBOverwrite);
        ClearLog();
        QuadrelGlobals::QBConnection()->SetDBUseTxns(c.transactions);
        const std::string key = "8" + std::to_string(1000 + c.refused_at) + "-1";
        try {
            Write("ClassQueryRs", ClassesRepeatingAName(70, c.refused_at, 2), "Class", ywDBOverwrite);
            ADD_FAILURE() << "the refusal was not raised";
        } catch (const Error& failure) {
            EXPECT_EQ(failure.Number(), platform::database_errors::kRowRefused) << failure.Description();
            // The place: the record table (none here), a blank, the column
            // (none: a row is written whole), " in table " and the table.
            EXPECT_TRUE(failure.Description().ends_with(":   in table class")) << failure.Description();
        }
        EXPECT_NE(LogText().find("(GenMakeDBRecs: Class 2  in table class  " + key + ")"), std::string::npos)
            << LogText();
        EXPECT_EQ(Count("class"), c.refused_at - 1);
        EXPECT_EQ(Value("SELECT count(*) FROM class WHERE ListID >= '" + key + "'"), "0");
    }

    // A detail row refused: the place is its record's, and the rows of the
    // records before it and its own rows before it stay.
    QuadrelGlobals::QBConnection()->SetDBUseTxns(true);
    Db().Execute("CREATE UNIQUE INDEX line_key ON invoicelinedetail (IDKey, TxnLineID)");
    std::string invoices;
    for (int i = 1; i <= 40; ++i) {
        std::string invoice = InvoiceRet("T" + std::to_string(i));
        if (i == 37) invoice.replace(invoice.find("<TxnLineID>L3<"), 14, "<TxnLineID>L1<");
        invoices += invoice;
    }
    ClearLog();
    EXPECT_THROW(Write("InvoiceQueryRs", invoices, "Invoice", ywDBOverwrite), Error);
    EXPECT_NE(LogText().find("(GenMakeDBRecs: 1001  in table invoice  T37)"), std::string::npos) << LogText();
    EXPECT_EQ(Count("invoice"), 36);
    EXPECT_EQ(Value("SELECT count(*) FROM invoice WHERE TxnID = 'T37'"), "0");
    EXPECT_EQ(Rows("SELECT TxnLineID FROM invoicelinedetail WHERE IDKey = 'T37' ORDER BY TxnLineID"),
              (Table{{"L1"}, {"L2"}}));
    EXPECT_EQ(Count("invoicelinedetail"), 36 * 3 + 2);
    EXPECT_EQ(Value("SELECT count(*) FROM invoicelinedetail WHERE IDKey = 'T38'"), "0");
}

// Rows of one set of columns go many to a statement: each row lands in its
// own columns, in the order of the records. A row refused for a value
// wherever it comes in its statement is stored without that value beside
// every other; a row refused as a whole stops the run with its own place
// and the rows before it stored.
TEST_P(MirrorTest, RowsOfOneShapeAreWrittenWholeAndARefusedOneKeepsItsPlace) {
    constexpr int kRecords = 300;
    Write("ClassQueryRs", ClassesRepeatingAName(kRecords, 0, 0, false), "Class", ywDBOverwrite);
    EXPECT_EQ(Count("class"), kRecords);
    EXPECT_EQ(Rows("SELECT ListID, Name, FullName, Sublevel FROM class WHERE Name IN ('Class 1', 'Class 128', "
                   "'Class 129', 'Class 300') ORDER BY ListID"),
              (Table{{"81001-1", "Class 1", "Class 1", "0"},
                     {"81128-1", "Class 128", "Class 128", "0"},
                     {"81129-1", "Class 129", "Class 129", "0"},
                     {"81300-1", "Class 300", "Class 300", "0"}}));
    if (!OnMariaDb()) {  // stored in the order of the records
        EXPECT_EQ(Value("SELECT count(*) FROM class a JOIN class b ON a.rowid < b.rowid AND a.ListID > b.ListID"), "0");
    }

    const int edges[] = {2, 127, 128, 129, 256, 257, 300};
    // Refused for its value: a name the table's check refuses.
    Db().Execute("DROP TABLE class");
    Db().Execute("CREATE TABLE class (ListID VARCHAR(36), TimeCreated DATE, TimeModified DATE, EditSequence "
                 "VARCHAR(16), Name VARCHAR(31) CHECK (Name <> 'Class 0'), FullName VARCHAR(159), IsActive "
                 "BOOLEAN, ParentRef_ListID VARCHAR(36), ParentRef_FullName VARCHAR(159), Sublevel INTEGER)");
    for (const int refused_at : edges) {
        SCOPED_TRACE(::testing::Message() << "record " << refused_at << ", a value refused");
        ClearLog();
        const std::string key = "8" + std::to_string(1000 + refused_at) + "-1";
        Write("ClassQueryRs", ClassesRepeatingAName(kRecords, refused_at, 0, false), "Class", ywDBOverwrite);
        EXPECT_EQ(Count("class"), kRecords);
        EXPECT_EQ(Rows("SELECT ListID, FullName, Sublevel FROM class WHERE Name IS NULL"),
                  (Table{{key, "Class 0", "0"}}));
        EXPECT_EQ(Value("SELECT count(*) FROM class WHERE Name = FullName"), std::to_string(kRecords - 1));
        const std::string log = LogText();
        EXPECT_NE(log.find("(GenMakeDBRecs: Class 0 Name in table class Class 0 " + key + ")"), std::string::npos)
            << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }

    // Refused as a whole: a full name the table holds already.
    Db().Execute("CREATE UNIQUE INDEX class_full_name ON class (FullName)");
    for (const int refused_at : edges) {
        SCOPED_TRACE(::testing::Message() << "record " << refused_at << ", the row refused");
        Write("ClassQueryRs", Classes(3), "Class", ywDBOverwrite);
        ClearLog();
        const std::string key = "8" + std::to_string(1000 + refused_at) + "-1";
        EXPECT_THROW(Write("ClassQueryRs", ClassesRepeatingAName(kRecords, refused_at, 1, false), "Class",
                           ywDBOverwrite),
                     Error);
        EXPECT_NE(LogText().find("(GenMakeDBRecs: Class 1  in table class  " + key + ")"), std::string::npos)
            << LogText();
        EXPECT_EQ(Count("class"), refused_at - 1);
        EXPECT_EQ(Value("SELECT count(*) FROM class WHERE ListID >= '" + key + "'"), "0");
    }
}

// A value the database refuses (a note longer than its column) is logged
// with its table, column, value and record and left out of its row; every
// other row and value is stored and the run returns normally.
TEST_P(MirrorTest, AValueTheDatabaseRefusesIsLoggedAndLeftOutAndTheRunGoesOn) {
    // MariaDB's TEXT holds 65,535 bytes; SQLite holds any text, so there the
    // table's own check refuses a longer one.
    Db().Execute("DROP TABLE customer");
    Db().Execute(std::string("CREATE TABLE customer (ListID VARCHAR(36), Name VARCHAR(41), FullName VARCHAR(209), "
                             "Notes TEXT") +
                 (OnMariaDb() ? "" : " CHECK (length(Notes) <= 65535)") + ")");
    constexpr int kCustomers = 1000;
    constexpr int kLong = 500;  // the customer whose note is too long
    const std::string long_note(70000, 'n');
    std::string records;
    for (int i = 1; i <= kCustomers; ++i) {
        const std::string n = std::to_string(i);
        records += "<CustomerRet><ListID>C" + n + "</ListID><Name>Customer " + n + "</Name><FullName>Customer " + n +
                   "</FullName>";
        // Every other customer has a note, the last element of the record.
        if (i == kLong) records += "<Notes>" + long_note + "</Notes>";
        if (i != kLong && i % 2 == 1) records += "<Notes>Note " + n + "</Notes>";
        records += "</CustomerRet>";
    }
    Write("CustomerQueryRs", records, "Customer", ywDBOverwrite);

    EXPECT_EQ(Count("customer"), kCustomers);
    EXPECT_EQ(Value("SELECT count(*) FROM customer WHERE Notes LIKE 'Note %'"), std::to_string(kCustomers / 2));
    EXPECT_EQ(Rows("SELECT ListID, Name, FullName, COALESCE(Notes, '') FROM customer WHERE ListID IN ('C1', 'C2', "
                   "'C499', 'C500', 'C501', 'C502') ORDER BY ListID"),
              (Table{{"C1", "Customer 1", "Customer 1", "Note 1"},
                     {"C2", "Customer 2", "Customer 2", ""},
                     {"C499", "Customer 499", "Customer 499", "Note 499"},
                     {"C500", "Customer 500", "Customer 500", ""},
                     {"C501", "Customer 501", "Customer 501", "Note 501"},
                     {"C502", "Customer 502", "Customer 502", ""}}));
    const std::string log = LogText();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log.substr(0, 300);
    EXPECT_NE(log.find("\t-2147217887\t"), std::string::npos) << log.substr(0, 300);
    EXPECT_NE(log.find("(GenMakeDBRecs: Customer 500 Notes in table customer " + long_note + " C500)"),
              std::string::npos)
        << log.substr(0, 300);
}

// A text the document holds in pieces (CDATA, a comment between) is put
// together for its row; every row written many to a statement keeps its own.
TEST_P(MirrorTest, TextsInPiecesKeepTheirOwnRowsWhenRowsGoManyToAStatement) {
    std::string records;
    Table expected;
    for (int i = 1; i <= 200; ++i) {
        const std::string n = std::to_string(i);
        records += ClassRet("8" + std::to_string(1000 + i) + "-1", "Class <![CDATA[" + n + "]]>",
                            "Full<!-- a note -->" + n, "80001-1", "Par<![CDATA[ent ]]>" + n);
        expected.push_back({"Class " + n, "Full" + n, "Parent " + n, "80001-1"});
    }
    Write("ClassQueryRs", records, "Class", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT Name, FullName, ParentRef_FullName, ParentRef_ListID FROM class ORDER BY ListID"), expected);
}

// A table that ignores a row breaking its rule keeps every other row, in
// the order of the records, rows of different columns mixed.
TEST_P(MirrorTest, ATableIgnoringARowKeepsEveryOtherInTheOrderOfTheRecords) {
    if (OnMariaDb()) GTEST_SKIP() << "a table's own conflict rule is SQLite's";
    Db().Execute("DROP TABLE class");
    Db().Execute("CREATE TABLE class (ListID VARCHAR(36), TimeCreated DATE, TimeModified DATE, EditSequence "
                 "VARCHAR(16), Name VARCHAR(31), FullName VARCHAR(159) UNIQUE ON CONFLICT IGNORE, IsActive BOOLEAN, "
                 "ParentRef_ListID VARCHAR(36), ParentRef_FullName VARCHAR(159), Sublevel INTEGER)");
    Write("ClassQueryRs", ClassesRepeatingAName(100, 50, 20), "Class", ywDBOverwrite);
    Table expected;
    for (int i = 1; i <= 100; ++i) {
        if (i != 50) expected.push_back({"8" + std::to_string(1000 + i) + "-1", "Class " + std::to_string(i)});
    }
    EXPECT_EQ(Rows("SELECT ListID, FullName FROM class ORDER BY rowid"), expected);
    EXPECT_EQ(Value("SELECT count(*) FROM class WHERE ParentRef_ListID = '80001-1'"), "33");
    EXPECT_EQ(LogText(), "");
}

TEST_P(MirrorTest, AColumnTheTableLacksIsLoggedForEachRecordAndTheRestIsWritten) {
    Db().Execute("ALTER TABLE class DROP COLUMN Sublevel");
    Write("ClassQueryRs",
          ClassRet("80000001-1", "Overhead", "Overhead") +
              ClassRet("80000002-1", "Admin Costs", "Overhead:Admin Costs", "80000001-1", "Overhead"),
          "Class", ywDBOverwrite);
    EXPECT_EQ(Count("class"), 2);
    EXPECT_EQ(Value("SELECT ParentRef_FullName FROM class WHERE ListID = '80000002-1'"), "Overhead");
    const std::string log = LogText();
    EXPECT_NE(log.find("\t3265\tModAccess\tERROR: The table has no column of this name(GenMakeDBRecs: Overhead "
                       "Sublevel in table class 0 80000001-1)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(GenMakeDBRecs: Overhead:Admin Costs Sublevel in table class 1 80000002-1)"), std::string::npos)
        << log;

    // So is a part of an address, the address's other parts written.
    Db().Execute("ALTER TABLE invoice DROP COLUMN ShipAddress_Province");
    ClearLog();
    Write("InvoiceQueryRs", InvoiceRet("T1") + InvoiceRet("T2"), "Invoice", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT TxnID, ShipAddress_Addr1, ShipAddress_City, ShipAddress_PostalCode FROM invoice "
                   "ORDER BY TxnID"),
              (Table{{"T1", "12 Main St", "Leeds", "LS1 4AP"}, {"T2", "12 Main St", "Leeds", "LS1 4AP"}}));
    for (const std::string key : {"T1", "T2"}) {
        const std::string line =
            "(GenMakeDBRecs: 1001 ShipAddress_Province in table invoice West Yorkshire " + key + ")";
        EXPECT_NE(LogText().find(line), std::string::npos)
            << LogText();
    }
}

TEST_P(MirrorTest, CustomFieldDefinitionsNumberTheColumnsOfCustomersAndInvoices) {
    answer = [](const std::string& name, const std::string&) -> std::string {
        if (name != "DataExtDefQueryRq") return {};
        std::string definitions;
        for (const char* field : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
            definitions += std::string("<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>") + field +
                           "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer"
                           "</AssignToObject></DataExtDefRet>";
        }
        return testing::Response("DataExtDefQueryRs", definitions);
    };
    auto field = [](std::string_view name, std::string_view value, std::string_view owner = "0") {
        return "<DataExtRet><OwnerID>" + std::string(owner) + "</OwnerID><DataExtName>" + std::string(name) +
               "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>" + std::string(value) +
               "</DataExtValue></DataExtRet>";
    };
    const std::string fields = field("A", "a") + field("B", "b") + field("C", "c") + field("Other", "o") +
                               field("Other2", "o2") + field("H", "h") + field("B", "private", "{app}");
    Write("CustomerQueryRs",
          "<CustomerRet><ListID>80001-1</ListID><Name>Smith Co</Name><FullName>Smith Co</FullName><BillAddress>"
          "<Addr1>1 Quay</Addr1><City>Hull</City><County>East Riding</County></BillAddress>" + fields +
              "</CustomerRet>",
          "Customer", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT CustomField1, CustomField2, CustomField3, CustomField4, CustomField7, CustomField8, "
                   "CustomField9, BillAddress_Province FROM customer"),
              (Table{{"a", "b", "c", "", "", "o", "o2", "East Riding"}}));
    // Every field, private ones too, is a detail row of its owner.
    EXPECT_EQ(Count("dataextdetail"), 7);
    EXPECT_EQ(Value("SELECT count(*) FROM dataextdetail WHERE OwnerType = 'customer' AND IDKey = '80001-1'"), "7");

    const std::string invoice = InvoiceRet("T1");
    Write("InvoiceQueryRs", invoice.substr(0, invoice.size() - 13) + fields + "</InvoiceRet>", "Invoice",
          ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT CustomField1, CustomField2, CustomField3, CustomField8, CustomField9 FROM invoice"),
              (Table{{"a", "b", "c", "o", "o2"}}));
    // The invoice's overwrite took only its own custom-field rows.
    EXPECT_EQ(Value("SELECT count(*) FROM dataextdetail WHERE OwnerType = 'customer'"), "7");
    EXPECT_EQ(Value("SELECT count(*) FROM dataextdetail WHERE OwnerType = 'invoice'"), "7");
}

INSTANTIATE_TEST_SUITE_P(Backends, MirrorTest, ::testing::Values(Backend::SQLite, Backend::MariaDB),
                         testing::BackendName);

}  // namespace
}  // namespace quadrel
