// What reaches the mirror from outside, on SQLite and on MariaDB: company
// text stored verbatim and never part of a statement, a table name that is
// no table of the mirror, card numbers, texts longer than their columns,
// the databases the path names and their failures, and the collections'
// queries given a database path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/framework/SessionState.h"
#include "library/lists/Classes.h"
#include "library/mirror/MirrorDatabase.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/testing/MirrorTestSupport.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/records/testing/TxnTestInvoice.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace quadrel {
namespace {

using testing::MirrorTest;
using Table = std::vector<std::vector<std::string>>;

// Escapes the two characters that cannot stand raw in element text; a closing bracket and quotes
// pass as they are, so "<Ltd>" becomes "&lt;Ltd>". The ampersand is replaced character by
// character, so an entity just written is not escaped a second time.
std::string XmlText(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

TEST_P(MirrorTest, CompanyTextIsStoredVerbatimAndNeverBecomesStatementText) {
    // Held by reference because its list of prepared statements is read again after the writes
    // below have added to it.
    auto& recording = Record();
    // Each text would break a statement built by joining strings in its own way: a quote that
    // closes the literal and starts a second statement, markup and non-ASCII letters, a backslash
    // before a quote, a question mark that looks like a placeholder, and a last backslash that
    // could escape the closing quote on MariaDB.
    const std::vector<std::string> texts = {"Robert'); DROP TABLE x;--", "Zo\u00eb & \"Sons\" <Ltd>", "\\'", "Why?",
                                            "ends in \\"};
    std::string records;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The text is part of the key as well, so the delete by key in Update meets the same
        // characters as the insert. The texts differ, so their keys do too, and no record replaces
        // another.
        records += "<ClassRet><ListID>" + XmlText(texts[i]) + "-id</ListID><Name>" + XmlText(texts[i]) +
                   "</Name><FullName>" + XmlText(texts[i]) + "</FullName><IsActive>true</IsActive></ClassRet>";
    }
    Write("ClassQueryRs", records, "Class", ywDBOverwrite);
    Write("ClassQueryRs", records, "Class", ywDBUpdate);  // deleted and written again by key
    for (const std::string& text : texts) {
        // The lookup binds its key like the mirror does, since this statement is recorded too and
        // is searched for the texts below. Parameters count from 1, columns from 0.
        auto select = Db().Prepare("SELECT Name, FullName FROM class WHERE ListID = ?");
        select->Bind(1, text + "-id");
        select->Execute();
        ASSERT_TRUE(select->Next()) << text;
        EXPECT_EQ(platform::DbValueText(select->Column(0)), text);
        EXPECT_EQ(platform::DbValueText(select->Column(1)), text);
    }
    EXPECT_TRUE(Db().FindTable("x"));
    for (const std::string& sql : recording.prepared) {
        // A bound value leaves only its question mark in the SQL, so finding the whole text in a
        // statement means that it was joined in.
        for (const std::string& text : texts) EXPECT_EQ(sql.find(text), std::string::npos) << sql;
        EXPECT_EQ(sql.find("O'Brien"), std::string::npos) << sql;
    }

    // A table name that is no table of the mirror runs no statement at all.
    const std::size_t prepared = recording.prepared.size();
    // The count was taken after the lookups above had prepared their own statements, so only the
    // refused write can change it.
    try {
        Write("ClassQueryRs", records, "Robert'); DROP TABLE x;--", ywDBOverwrite);
        // FAIL records the failure and returns from the test; it throws nothing that the catch
        // below could take for the expected error.
        FAIL() << "the table name was taken";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.Number(), 0x800403F0u);
        EXPECT_EQ(failure.Description(), "An invalid enumeration string was supplied.");
    }
    EXPECT_EQ(recording.prepared.size(), prepared);
    EXPECT_TRUE(Db().FindTable("x"));
}

TEST_P(MirrorTest, TextsLongerThanTheirColumnsAreCutAndLoggedAndCardNumbersKeepTheirLastFour) {
    const std::string long_name(45, 'N');
    // The name is four characters too long for its column, the card number must be masked,
    // NameOnCard has no column to go to, and the notes are long but fit.
    Write("CustomerQueryRs",
          "<CustomerRet><ListID>C1</ListID><Name>" + long_name + "</Name><CreditCardInfo><CreditCardNumber>"
          "4111111111111111</CreditCardNumber><ExpirationMonth>12</ExpirationMonth><NameOnCard>A N Other"
          "</NameOnCard></CreditCardInfo><Notes>" + std::string(3000, 'n') + "</Notes></CustomerRet>",
          "Customer", ywDBOverwrite);
    // 45 letters are cut to 41, and the 16 digits become twelve x and the last four. The notes are
    // asked for by length, which counts the same on both databases because they are plain ASCII.
    EXPECT_EQ(Rows("SELECT Name, CreditCardNumber, ExpirationMonth, length(Notes) FROM customer"),
              (Table{{std::string(41, 'N'), "xxxxxxxxxxxx1111", "12", "3000"}}));
    const std::string log = LogText();
    EXPECT_NE(log.find("longer than the column's 41 characters"), std::string::npos) << log;
    EXPECT_NE(log.find("NameOnCard in table customer"), std::string::npos) << log;  // a column the table lacks
    // The log may name the columns of this record but must not hold the full card number.
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos) << log;

    struct Case {
        const char* column;
        const char* value;
        const char* logged;
    };
    // The card rule also applies to the column name with its aggregate's prefix, and a number of
    // just four digits has nothing left to mask. The SSN gives way to three stars whole, and an
    // ordinary text is logged as it is.
    const Case cases[] = {{"CreditCardNumber", "4111111111111111", "xxxxxxxxxxxx1111"},
                          {"CreditCardInfo_CreditCardNumber", "1234", "1234"},
                          {"SSN", "123-45-6789", "***"},
                          {"Name", "Why?", "Why?"}};
    for (const Case& c : cases) EXPECT_EQ(LoggedValue(c.column, c.value), c.logged) << c.column;
}

TEST_P(MirrorTest, CollectionQueriesGivenADatabasePathWriteTheirResponses) {
    // Stands in for QuickBooks and picks the response by the request's name: the invoice query is
    // refused with status 3100, the other two return one record each, and a request it does not
    // know gets an empty text.
    answer = [](const std::string& name, const std::string&) -> std::string {
        if (name == "InvoiceQueryRq") return testing::Response("InvoiceQueryRs", "", 3100);
        if (name == "ClassQueryRq") {
            return testing::Response("ClassQueryRs", "<ClassRet><ListID>C1</ListID><Name>Overhead</Name><FullName>"
                                                     "Overhead</FullName><IsActive>true</IsActive></ClassRet>");
        }
        if (name == "DataExtDefQueryRq") {
            return testing::Response("DataExtDefQueryRs",
                                     "<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
                                     "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer"
                                     "</AssignToObject></DataExtDefRet>");
        }
        return {};
    };
    Classes classes;
    EXPECT_EQ(classes.GetAll(0, Target()), 0);  // the collection stays empty
    EXPECT_EQ(Rows("SELECT ListID, Name FROM class"), (Table{{"C1", "Overhead"}}));

    // A refused transaction query is an error and mirrors nothing.
    testing::LinedInvoices invoices;
    invoices.GetAll(true, 0, qbPaidStatusAll, Target());
    // The refusal is not thrown: GetAll returns normally and leaves one entry in the collection's
    // own error list. The next two checks show that neither the invoice table nor the history took
    // a row.
    EXPECT_EQ(invoices.Errors()->Count(), 1);
    EXPECT_EQ(Count("invoice"), 0);
    EXPECT_EQ(Value("SELECT count(*) FROM history WHERE TableName = 'invoice'"), "0");

    // Custom-field definitions mirror as "DataExtDef".
    DataExtensionDefinitions definitions;
    definitions.GetByOwner("0", Target());
    EXPECT_EQ(Rows("SELECT OwnerID, DataExtName, AssignToObject FROM dataextdef"),
              (Table{{"0", "Region", "Customer"}}));
}

// (The backends of MirrorTest are instantiated in Mirror_test.cpp.)

// The databases a path names, and how their failures read.
class MirrorTargetTest : public testing::SessionTest {
protected:
    // The document is well formed and holds a record, so a failure raised here comes from the
    // path. The ASSERT returns from this helper only, not from the test that called it.
    void Write(std::string_view path) {
        platform::XmlDocument document;
        ASSERT_TRUE(document.LoadXml(testing::Response("ClassQueryRs", "<ClassRet><ListID>C1</ListID></ClassRet>")));
        QuadrelGlobals::QBConnection()->UpdateDatabase(document, path, "Class");
    }
    // A new fixture object is made for each test, so each gets its own folder and no file of
    // another test is found in it.
    platform::TemporaryFolder folder;
};

// A document without the response to write fails as a missing object, and
// nothing reaches the database.
TEST_F(MirrorTargetTest, ADocumentWithoutAResponseIsAMissingObject) {
    const std::filesystem::path path = folder / "mirror.db";
    // The response is missing at three depths: no document at all, a root without the message
    // element, and a message element with nothing in it.
    const std::string documents[] = {
        "",
        "<?xml version=\"1.0\" ?><QBXML></QBXML>",
        "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs></QBXMLMsgsRs></QBXML>",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        platform::XmlDocument document;
        // For the empty text the document stays as constructed and goes to the writer without ever
        // being loaded.
        if (!text.empty()) {
            ASSERT_TRUE(document.LoadXml(text));
        }
        try {
            QuadrelGlobals::QBConnection()->UpdateDatabase(document, path.string(), "Class");
            FAIL() << "a document without a response was written";
        } catch (const Error& failure) {
            EXPECT_EQ(failure.Number(), 0x800A005Bu);
            EXPECT_EQ(failure.Source(), "QBConnection");
        }
        // The path named no file beforehand, so this also shows that the failed write did not
        // create one.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(MirrorTargetTest, AMissingFileAMissingConnectionAndABadConnectionStringAreRaised) {
    const std::filesystem::path missing = folder / "missing.db";
    try {
        Write(missing.string());
        FAIL() << "a missing file was written";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.Number(), 0x800403F3u);
        // The source is the table name given to the write here, while a document without a
        // response is reported by QBConnection.
        EXPECT_EQ(failure.Source(), "Class");
        EXPECT_EQ(failure.Description(),
                  "Could not find the database file specified. Make sure you typed the path and filename correctly.");
    }
    // SQLite by default creates a file it is asked to open, so a missing path must be refused
    // before that happens.
    EXPECT_FALSE(std::filesystem::exists(missing));

    try {
        // Runs before the connection string is set further down; once that is set, the same path
        // fails for another reason.
        Write("ADOCON");
        FAIL() << "no connection was taken for one";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.Number(), 0x800403E9u);
        EXPECT_NE(failure.Description().find("adoConnection"), std::string::npos);
    }
    // "adocon" in lower case is a file's name.
    EXPECT_THROW(Write("adocon"), Error);

    // The named driver does not exist, so the attempt fails without a server, and the string
    // carries a password whose masking can be checked.
    QuadrelGlobals::QBConnection()->SetadoConnStr("DRIVER={No Such Driver};SERVER=db;UID=ann;PWD=s3cret");
    try {
        Write("ADOCON");
        FAIL() << "a bad connection string connected";
    } catch (const Error& failure) {
        EXPECT_EQ(failure.Number(), 0x800403E9u);
        EXPECT_TRUE(failure.Description().starts_with("Unable to open database connection.")) << failure.Description();
        // The password must be gone while its key still shows with four stars, which proves that
        // the string is reported masked and not simply left out.
        EXPECT_EQ(failure.Description().find("s3cret"), std::string::npos);
        EXPECT_NE(failure.Description().find("PWD=****"), std::string::npos) << failure.Description();
    }
}

}  // namespace
}  // namespace quadrel
