// The mirror's Update and ReSynch paths on SQLite and on MariaDB: a table
// still empty written whole, records replaced by key with all their old
// detail rows, a cancel keeping what was replaced, the deletion sync and
// its window, the stamp, and the mixed lists in the tables of their kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Nothing reads this object. It is here for what building it does: the invoice kind counts as
// declared once an object of its class has been built, and the invoice tests below write records
// of that kind.
const testing::LinedInvoice kDeclaredInvoice;

// Each test sets the clock, writes responses through the base class and then reads the tables
// back. The clock and the answer to requests stay in force until they are set again, so the order
// of the At, Deleted and Write calls within a test matters.
class MirrorUpdateTest : public MirrorTest {
protected:
    void At(int year, int month, int day, int hour, int minute) {
        // The parts are captured by copy because the clock calls the function long after At has
        // returned. Seconds are fixed at 0, so the stamps expected below end in ":00".
        platform::SetClockForTesting([=] { return platform::CivilTime{year, month, day, hour, minute, 0}; });
    }
    // The deleted-entry query answers these ids.
    void Deleted(std::string_view kind, std::vector<std::string> ids) {
        // Both captures are copies: the handler runs during a later Write, when the caller's view
        // and vector may be gone.
        answer = [kind = std::string(kind), ids](const std::string& name, const std::string&) -> std::string {
            const bool list = name == "ListDeletedQueryRq";
            // Requests of other kinds get an empty string, so only the two deletion queries are
            // answered with records.
            if (!list && name != "TxnDeletedQueryRq") return {};
            std::string records;
            for (const std::string& id : ids) {
                // The id goes into the XML unescaped, so it must not hold "<" or "&"; the quotes
                // used by one test below are harmless in element text.
                records += list ? "<ListDeletedRet><ListDelType>" + kind + "</ListDelType><ListID>" + id + "</ListID>"
                                : "<TxnDeletedRet><TxnDelType>" + kind + "</TxnDelType><TxnID>" + id + "</TxnID>";
                records += list ? "</ListDeletedRet>" : "</TxnDeletedRet>";
            }
            return testing::Response(list ? "ListDeletedQueryRs" : "TxnDeletedQueryRs", records, ids.empty() ? 1 : 0);
        };
    }
    std::string Stamp(std::string_view table) {
        // The name is compared as history stores it, in lower case: "class", not "Class".
        return Value("SELECT ModifiedDate FROM history WHERE TableName = '" + std::string(table) + "'");
    }
};

std::string MessageRet(std::string_view id, std::string_view name) {
    return "<CustomerMsgRet><ListID>" + std::string(id) + "</ListID><TimeModified>2026-05-01T10:00:00</TimeModified>"
           "<Name>" + std::string(name) + "</Name><IsActive>true</IsActive></CustomerMsgRet>";
}

std::string ClassRet(std::string_view id, std::string_view name) {
    return "<ClassRet><ListID>" + std::string(id) + "</ListID><Name>" + std::string(name) + "</Name><FullName>" +
           std::string(name) + "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel></ClassRet>";
}

// An invoice with `lines` lines, each with a linked payment when `linked`.
std::string InvoiceRet(std::string_view id, int lines, bool linked) {
    // Line ids are built from the invoice's own: "T1" with 3 lines gives T1-1, T1-2 and T1-3, so a
    // row left behind by an earlier write can be told apart.
    std::string text = "<InvoiceRet><TxnID>" + std::string(id) + "</TxnID><TxnDate>2026-05-01</TxnDate><RefNumber>" +
                       std::string(id) + "</RefNumber>";
    // The link belongs to the invoice and not to a line: T1 gets the single payment P-T1 however
    // many lines it has, which makes one linkedtxndetail row.
    if (linked) {
        text += "<LinkedTxn><TxnID>P-" + std::string(id) + "</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>"
                "2026-05-02</TxnDate><LinkType>AMTTYPE</LinkType><Amount>-5.00</Amount></LinkedTxn>";
    }
    for (int i = 1; i <= lines; ++i) {
        text += "<InvoiceLineRet><TxnLineID>" + std::string(id) + "-" + std::to_string(i) + "</TxnLineID><Desc>line " +
                std::to_string(i) + "</Desc><Amount>10.00</Amount></InvoiceLineRet>";
    }
    return text + "</InvoiceRet>";
}

TEST_P(MirrorUpdateTest, AnEmptyTableIsWrittenWholeAndAFilledOneRecordByRecord) {
    std::vector<std::int32_t> modes;
    auto connection = QuadrelGlobals::QBConnection();
    // The mode is read while the write is under way, since a temporary switch to Overwrite could
    // not be seen afterwards. One entry is expected although two records are written, because
    // Overwrite reports records 1, 11, 21 and so on.
    connection->RecordProcessed2.Connect(
        [&](std::int32_t&, std::int32_t&, bool&) { modes.push_back(connection->DatabaseMode()); });
    At(2026, 5, 3, 12, 0);
    Write("InvoiceQueryRs", InvoiceRet("T1", 3, true) + InvoiceRet("T2", 2, true), "Invoice", ywDBUpdate);
    EXPECT_EQ(modes, (std::vector<std::int32_t>{ywDBOverwrite}));  // written as by Overwrite
    // The switch lasts only for the write; the mode the caller chose is back when it ends.
    EXPECT_EQ(connection->DatabaseMode(), ywDBUpdate);
    EXPECT_EQ(Count("invoicelinedetail"), 5);
    EXPECT_EQ(Stamp("invoice"), "2026-05-03 12:00:00");
    // A table that was empty before the write has no older rows that could have been deleted in
    // QuickBooks, and no deletion query is sent.
    EXPECT_TRUE(Requests("TxnDeletedQueryRq").empty());

    // T1 again with one line and no linked transaction: its old rows go.
    modes.clear();
    At(2026, 5, 4, 12, 0);
    Write("InvoiceQueryRs", InvoiceRet("T1", 1, false), "Invoice", ywDBUpdate);
    EXPECT_EQ(modes, (std::vector<std::int32_t>{ywDBUpdate}));
    // T1-2 and T1-3 must go although the new record does not mention them: the old detail rows are
    // removed by their owner's key, not matched line by line. T2 is not in the response and keeps
    // both lines.
    EXPECT_EQ(Rows("SELECT IDKey, TxnLineID FROM invoicelinedetail ORDER BY TxnLineID"),
              (Table{{"T1", "T1-1"}, {"T2", "T2-1"}, {"T2", "T2-2"}}));
    // T1's link row goes even though the new record brings no link to put in its place.
    EXPECT_EQ(Rows("SELECT IDKey FROM linkedtxndetail"), (Table{{"T2"}}));
    EXPECT_EQ(Count("invoice"), 2);
    EXPECT_EQ(Stamp("invoice"), "2026-05-04 12:00:00");
    EXPECT_EQ(Requests("TxnDeletedQueryRq").size(), 1u);
}

TEST_P(MirrorUpdateTest, ACancelKeepsTheRecordsReplacedBeforeItAndTheOldStamp) {
    At(2026, 5, 3, 12, 0);
    std::string before, after;
    for (int i = 1; i <= 8; ++i) {
        before += ClassRet("C" + std::to_string(i), "Old " + std::to_string(i));
        after += ClassRet("C" + std::to_string(i), "New " + std::to_string(i));
    }
    // The old rows are written before the handler is connected, so the reports hold the second
    // write alone.
    Write("ClassQueryRs", before, "Class", ywDBOverwrite);
    std::vector<int> reports;
    QuadrelGlobals::QBConnection()->RecordProcessed2.Connect([&](std::int32_t& current, std::int32_t&, bool& cancel) {
        reports.push_back(current);
        // The flag is assigned at each report, so it is false for records 1 to 4 and true at 5.
        cancel = current == 5;
    });
    At(2026, 5, 4, 12, 0);
    Write("ClassQueryRs", after, "Class", ywDBUpdate);
    EXPECT_EQ(reports, (std::vector<int>{1, 2, 3, 4, 5}));  // every record is reported
    // The report comes before the record is written, so a cancel at 5 leaves "Old 5" in place.
    // Records 1 to 4 stay replaced, unlike a cancelled Overwrite, which leaves the table as it
    // was.
    EXPECT_EQ(Rows("SELECT Name FROM class ORDER BY ListID"),
              (Table{{"New 1"}, {"New 2"}, {"New 3"}, {"New 4"}, {"Old 5"}, {"Old 6"}, {"Old 7"}, {"Old 8"}}));
    // With the old stamp kept and no deletion query sent, the next Update still covers the days
    // since the last complete one.
    EXPECT_EQ(Stamp("class"), "2026-05-03 12:00:00");
    EXPECT_TRUE(Requests("ListDeletedQueryRq").empty());
}

TEST_P(MirrorUpdateTest, TheSyncAsksFromTheDayBeforeAStampJustAfterMidnightAndDeletesWhatQuickBooksDeleted) {
    At(2026, 5, 10, 0, 10);
    Write("CustomerMsgQueryRs", MessageRet("M1", "Thanks") + MessageRet("M2", "Cheers") + MessageRet("M3", "Ta"),
          "CustomerMsg", ywDBOverwrite);
    Deleted("CustomerMsg", {"M2"});
    At(2026, 5, 12, 14, 0);
    Write("CustomerMsgQueryRs", MessageRet("M1", "Thank you"), "CustomerMsg", ywDBUpdate);
    // M3 stays although the response lacks it: an Update's response need not hold the whole list,
    // so a row goes only when the deletion query names it. M2 is named and goes.
    EXPECT_EQ(Rows("SELECT ListID, Name FROM customermsg ORDER BY ListID"), (Table{{"M1", "Thank you"}, {"M3", "Ta"}}));
    const std::vector<std::string> asked = Requests("ListDeletedQueryRq");
    ASSERT_EQ(asked.size(), 1u);
    // The stamp is 2026-05-10 00:10, yet the range starts on the 9th; it ends on the day of the
    // write, the 12th.
    EXPECT_NE(asked[0].find("<ListDelType>CustomerMsg</ListDelType><DeletedDateRangeFilter><FromDeletedDate>2026-05-09"
                            "</FromDeletedDate><ToDeletedDate>2026-05-12</ToDeletedDate></DeletedDateRangeFilter>"),
              std::string::npos)
        << asked[0];
    EXPECT_EQ(Stamp("customermsg"), "2026-05-12 14:00:00");

    // ReSynch writes and syncs the same, but leaves the stamp.
    At(2026, 5, 13, 9, 0);
    Write("CustomerMsgQueryRs", MessageRet("M3", "Ta very much"), "CustomerMsg", ywDBReSynch);
    EXPECT_EQ(Value("SELECT Name FROM customermsg WHERE ListID = 'M3'"), "Ta very much");
    EXPECT_EQ(Stamp("customermsg"), "2026-05-12 14:00:00");

    // A failed sync is logged and keeps the stamp, so its days are asked again.
    answer = [](const std::string& name, const std::string&) -> std::string {
        return name == "ListDeletedQueryRq" ? testing::Response("ListDeletedQueryRs", "", 3100) : std::string();
    };
    At(2026, 5, 14, 9, 0);
    Write("CustomerMsgQueryRs", MessageRet("M3", "Ta"), "CustomerMsg", ywDBUpdate);
    // The stamp is still that of the 12th, two days before this write.
    EXPECT_EQ(Stamp("customermsg"), "2026-05-12 14:00:00");
    EXPECT_NE(LogText().find("DoDeleteQuery"), std::string::npos);
}

TEST_P(MirrorUpdateTest, DeletedTransactionsLoseTheirRowsAndDetailRowsAndNothingElseGoes) {
    At(2026, 5, 3, 12, 0);
    Write("InvoiceQueryRs", InvoiceRet("T1", 2, true) + InvoiceRet("T2", 2, true), "Invoice", ywDBOverwrite);
    // The second id must be compared as plain text. Were it pasted into the statement, its quotes
    // would make the condition true for every row, and T2 would be deleted too.
    Deleted("Invoice", {"T1", "x' OR '1'='1"});
    // An empty response: nothing to write, the sync still runs by TxnID.
    Write("InvoiceQueryRs", "", "Invoice", ywDBUpdate);
    EXPECT_EQ(Rows("SELECT TxnID FROM invoice"), (Table{{"T2"}}));
    EXPECT_EQ(Rows("SELECT DISTINCT IDKey FROM invoicelinedetail"), (Table{{"T2"}}));
    EXPECT_EQ(Rows("SELECT IDKey FROM linkedtxndetail"), (Table{{"T2"}}));
}

TEST_P(MirrorUpdateTest, AStampOfAnotherCompanyFileAndTemplatesAreNeverSynced) {
    At(2026, 5, 3, 12, 0);
    Write("ClassQueryRs", ClassRet("C1", "One"), "Class", ywDBOverwrite);
    // There is no WHERE, so every stamp now names another company file, as if the database had
    // last been filled from there.
    Db().Execute("UPDATE history SET QBWFile = ?", {std::string("C:\\Co\\Other.qbw")});
    Deleted("Class", {"C1"});
    Write("ClassQueryRs", ClassRet("C2", "Two"), "Class", ywDBUpdate);
    EXPECT_TRUE(Requests("ListDeletedQueryRq").empty());
    // C1 is still there beside C2 although the deletion query would have named it: without a stamp
    // of this company file the query is not sent.
    EXPECT_EQ(Count("class"), 2);
    // The write took the stamp over for this company file: the next one syncs.
    Write("ClassQueryRs", ClassRet("C2", "Two"), "Class", ywDBUpdate);
    EXPECT_EQ(Requests("ListDeletedQueryRq").size(), 1u);
    EXPECT_EQ(Rows("SELECT ListID FROM class"), (Table{{"C2"}}));

    // The row and its stamp are put in by hand, so that neither an empty table nor another file's
    // stamp can be the reason why no query is sent.
    Db().Execute("INSERT INTO template (ListID, Name) VALUES ('T', 'Intuit Invoice')");
    Db().Execute("INSERT INTO history (TableName, QBWFile) VALUES ('template', ?)", {std::string(testing::kCompanyPath)});
    Write("TemplateQueryRs", "<TemplateRet><ListID>T</ListID><Name>Intuit Invoice</Name></TemplateRet>", "Template",
          ywDBUpdate);
    // Requests counts over the whole test, so 1 is still the query of the class write above.
    EXPECT_EQ(Requests("ListDeletedQueryRq").size(), 1u);
}

TEST_P(MirrorUpdateTest, MixedListsGoToTheTablesOfTheirKinds) {
    auto standard = [](std::string_view id, std::string_view name) {
        return "<StandardTermsRet><ListID>" + std::string(id) + "</ListID><Name>" + std::string(name) +
               "</Name><IsActive>true</IsActive><StdDueDays>30</StdDueDays><DiscountPct>2.5</DiscountPct>"
               "</StandardTermsRet>";
    };
    const std::string date_driven =
        "<DateDrivenTermsRet><ListID>D1</ListID><Name>15th</Name><IsActive>true</IsActive><DayOfMonthDue>15"
        "</DayOfMonthDue></DateDrivenTermsRet>";
    // The kinds are interleaved, so the table has to be chosen for each record and not once for
    // the response.
    Write("TermsQueryRs", standard("S1", "Net 30") + date_driven + standard("S2", "Net 60"), "Terms", ywDBOverwrite);
    EXPECT_EQ(Rows("SELECT ListID, Name, StdDueDays, DiscountPct FROM standardterms ORDER BY ListID"),
              (Table{{"S1", "Net 30", "30", "2.5"}, {"S2", "Net 60", "30", "2.5"}}));
    EXPECT_EQ(Rows("SELECT Name, DayOfMonthDue FROM datedriventerms"), (Table{{"15th", "15"}}));
    // The index has one row per record of either kind. These records carry no FullName, so their
    // Name stands in that column, and TableName says where the full record is.
    EXPECT_EQ(Rows("SELECT ListID, FullName, TableName FROM terms ORDER BY ListID"),
              (Table{{"D1", "15th", "datedriventerms"}, {"S1", "Net 30", "standardterms"},
                     {"S2", "Net 60", "standardterms"}}));
    // Each kind's table written gets a stamp of its own beside that of the mixed list.
    EXPECT_EQ(Rows("SELECT TableName FROM history ORDER BY TableName"),
              (Table{{"datedriventerms"}, {"standardterms"}, {"terms"}}));

    // In Update each kind is replaced in its own table.
    Write("TermsQueryRs", date_driven + standard("S1", "Net 45"), "Terms", ywDBUpdate);
    EXPECT_EQ(Value("SELECT Name FROM standardterms WHERE ListID = 'S1'"), "Net 45");
    // S2 is not in this response and stays; S1 is replaced, not added a second time.
    EXPECT_EQ(Count("standardterms"), 2);
    EXPECT_EQ(Count("datedriventerms"), 1);

    // Items replaced record by record and entered in the items index.
    auto item = [](std::string_view kind, std::string_view id, std::string_view name) {
        // The kind is the element name, and the table follows from it: "ItemServiceRet" goes to
        // itemservice.
        return "<" + std::string(kind) + "><ListID>" + std::string(id) + "</ListID><Name>" + std::string(name) +
               "</Name><FullName>" + std::string(name) + "</FullName><IsActive>true</IsActive></" + std::string(kind) +
               ">";
    };
    Write("ItemQueryRs",
          item("ItemServiceRet", "I1", "Fitting") + item("ItemServiceRet", "I2", "Survey") +
              item("ItemInventoryRet", "I3", "Tap"),
          "Items", ywDBUpdate);
    EXPECT_EQ(Count("itemservice"), 2);
    EXPECT_EQ(Rows("SELECT Name FROM iteminventory"), (Table{{"Tap"}}));
    EXPECT_EQ(Rows("SELECT ListID, TableName, FullName FROM items ORDER BY ListID"),
              (Table{{"I1", "itemservice", "Fitting"}, {"I2", "itemservice", "Survey"}, {"I3", "iteminventory", "Tap"}}));
    Write("ItemQueryRs", item("ItemServiceRet", "I1", "Fitting and testing"), "Items", ywDBUpdate);
    EXPECT_EQ(Count("itemservice"), 2);
    // The index row is replaced together with the record. Without that, a renamed item would keep
    // its old name here or, as the count below rules out, be listed twice.
    EXPECT_EQ(Value("SELECT FullName FROM items WHERE ListID = 'I1'"), "Fitting and testing");
    EXPECT_EQ(Count("items"), 3);
}

// Every test runs once on each database, so an expected text must read the same from both.
// Decimals may not: a Subtotal of 130.00 reads back as "130" on SQLite.
INSTANTIATE_TEST_SUITE_P(Backends, MirrorUpdateTest, ::testing::Values(Backend::SQLite, Backend::MariaDB),
                         testing::BackendName);

}  // namespace
}  // namespace quadrel
