// Every landed list kind mirrors by its declaration: the table of tables
// gives each its table, key, custom-field owner and deletion-sync code, and
// one record of each kind (testdata/kinds.xml) goes into its table and
// detail tables on SQLite and on MariaDB, every value where the naming rules
// put it, nothing logged, in Overwrite and again in Update; the mixed lists
// send their records to the tables of their kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/engine/RecordKinds.h"
#include "library/mirror/MirrorDatabase.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorTables.h"
#include "library/mirror/testing/MirrorTestSupport.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {
namespace {

using testing::Backend;
using testing::MirrorTest;

// The list kinds the library has landed, as the table of tables must know
// them: the table, whose custom-field definitions number its columns, and
// the object type the deletion sync asks for (-1: never synced).
struct LandedKind {
    // Compared with the declared kind by exact text, so upper and lower case count.
    std::string_view kind;
    std::string_view table;
    CustomFieldOwner owner;
    std::int32_t sync_code;
};
constexpr CustomFieldOwner kNone = CustomFieldOwner::None;
constexpr CustomFieldOwner kItem = CustomFieldOwner::Item;
// These rows also drive the coverage check in
// OneRecordOfEachKindGoesWholeIntoItsTablesInOverwriteAndAgainInUpdate, so a kind added here needs
// a record in the fixture as well as a declaration.
constexpr LandedKind kLandedKinds[] = {
    {"Class", "class", kNone, 13},
    {"CustomerType", "customertype", kNone, 16},
    {"JobType", "jobtype", kNone, 17},
    {"VendorType", "vendortype", kNone, 18},
    {"ShipMethod", "shipmethod", kNone, 19},
    {"PaymentMethod", "paymentmethod", kNone, 15},
    {"CustomerMsg", "customermsg", kNone, 30},
    {"StandardTerms", "standardterms", kNone, 24},
    {"DateDrivenTerms", "datedriventerms", kNone, 25},
    {"SalesTaxCode", "salestaxcode", kNone, 2},
    {"TaxCode", "taxcode", kNone, 54},
    {"PriceLevel", "pricelevel", kNone, 64},
    {"Currency", "currency", kNone, 53},
    {"Customer", "customer", CustomFieldOwner::Customer, 14},
    {"Vendor", "vendor", CustomFieldOwner::Vendor, 20},
    {"Employee", "employee", CustomFieldOwner::Employee, 26},
    {"OtherName", "othername", kNone, 21},
    {"SalesRep", "salesrep", kNone, 28},
    {"Account", "account", kNone, 1},
    {"ItemService", "itemservice", kItem, 3},
    {"ItemInventory", "iteminventory", kItem, 4},
    {"ItemNonInventory", "itemnoninventory", kItem, 5},
    {"ItemOtherCharge", "itemothercharge", kItem, 6},
    {"ItemSubtotal", "itemsubtotal", kItem, 7},
    {"ItemGroup", "itemgroup", kItem, 8},
    {"ItemDiscount", "itemdiscount", kItem, 9},
    {"ItemPayment", "itempayment", kItem, 10},
    {"ItemSalesTax", "itemsalestax", kItem, 11},
    {"ItemSalesTaxGroup", "itemsalestaxgroup", kItem, 12},
    {"ItemInventoryAssembly", "iteminventoryassembly", kItem, 49},
    {"ItemFixedAsset", "itemfixedasset", kItem, 61},
    {"Template", "template", kNone, 55},  // asked never: templates are not synced
    {"PayrollItemWage", "payrollitemwage", kNone, 37},
    {"PayrollItemNonWage", "payrollitemnonwage", kNone, 60},
    {"ToDo", "todo", kNone, 31},
    {"UnitOfMeasureSet", "unitofmeasureset", kNone, -1},  // an object type the catalogue does not name
    {"InventorySite", "inventorysite", kNone, 71},
};

TEST(MirrorKinds, EveryLandedKindHasItsTableKeyCustomFieldOwnerAndSyncCode) {
    // Held in one local vector so that the iterator found below and the end it is compared with
    // belong to the same container.
    const std::vector<RecordKind> declared = DeclaredRecordKinds();
    for (const LandedKind& landed : kLandedKinds) {
        SCOPED_TRACE(landed.kind);
        const auto kind = std::find_if(declared.begin(), declared.end(),
                                       [&](const RecordKind& k) { return k.kind == landed.kind; });
        // Must stop the test here, because the next line reads through the iterator. An undeclared
        // kind therefore also hides the results of the rows after it.
        ASSERT_NE(kind, declared.end()) << "the kind is not declared";
        const MirrorTable* table = FindMirrorTable(kind->mirror_table);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->name, landed.table);
        ASSERT_NE(table->declared, nullptr);
        // Checks the way back: the kind led to the table, and the table must lead to the same
        // kind, which fails if two kinds claim one table.
        EXPECT_EQ(table->declared->kind, landed.kind);
        EXPECT_EQ(table->key, KeyColumn::ListID);
        EXPECT_EQ(table->owner, landed.owner);
        EXPECT_EQ(TableNameCode(landed.table), landed.sync_code);
        EXPECT_FALSE(table->mixed);
    }
}

// Goes through whatever is declared, transactions included, where the test before it asks only for
// the kinds it lists.
TEST(MirrorKinds, EveryDeclaredKindFindsItsTableByItsNameAndItsLinesTheirDetailTables) {
    for (const RecordKind& kind : DeclaredRecordKinds()) {
        SCOPED_TRACE(kind.kind);
        const MirrorTable* table = FindMirrorTable(kind.mirror_table);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(FindMirrorTable(kind.kind), table);  // the kind's own name leads to the same table
        ASSERT_NE(table->declared, nullptr);
        EXPECT_EQ(table->declared->kind, kind.kind);
        // Transactions are keyed by TxnID and lists by ListID.
        EXPECT_EQ(table->key, kind.transaction ? KeyColumn::TxnID : KeyColumn::ListID);
        for (const DeclaredLine& line : kind.lines) {
            // A line family several kinds share (applied-to lines) has one
            // shared detail table; the others are the kind's own.
            const std::string detail = DetailTableOf(line.element, table->name);
            const auto holds = [&](const std::vector<std::string>& details) {
                return std::find(details.begin(), details.end(), detail) != details.end();
            };
            // Either list will do, but a detail table found in neither fails with its name.
            EXPECT_TRUE(holds(table->owned_details) || holds(table->shared_details)) << detail;
        }
    }
}

// --- one record of each kind ----------------------------------------------------------

std::vector<platform::XmlNode> KindRecords() {
    // Each child of the fixture's root is one record, named like "ClassRet"; the tests derive the
    // kind, the table and the response name from that element name.
    std::vector<platform::XmlNode> records;
    for (platform::XmlNode record : testing::KindsFixture().RootElement().ChildNodes()) records.push_back(record);
    return records;
}

// One row of a table: its columns as the database reports them, values as text.
struct StoredRow {
    // The two vectors run in parallel: values[i] is the text of columns[i].
    std::vector<platform::ColumnInfo> columns;
    std::vector<std::string> values;

    // Ignores case, as the fixture's element names and the database's column names may differ in
    // it. When no column matches, the result is null and the position is left untouched, so
    // callers must test the pointer first. The pointer leads into this row and lasts no longer
    // than it does.
    const platform::ColumnInfo* Column(std::string_view name, std::size_t* at) const {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (EqualsNoCase(columns[i].name, name)) {
                *at = i;
                return &columns[i];
            }
        }
        return nullptr;
    }
};

// Whether a stored value is the element's text as the value rules store it:
// the day of a date, 1 or 0 for a flag, a number as a number, a text as it
// came (a card number with its last four digits only).
bool SameValue(const platform::ColumnInfo& column, std::string_view expected, std::string_view stored) {
    using platform::ColumnKind;
    switch (column.kind) {
        case ColumnKind::Date:
        // Compares only the first ten characters, the year, month and day: "2024-03-05T10:00:00"
        // equals a stored "2024-03-05 00:00:00". A shorter text is compared whole, since substr
        // from 0 does not throw.
        case ColumnKind::DateTime: return expected.substr(0, 10) == stored.substr(0, 10);
        case ColumnKind::Integer:
        case ColumnKind::Boolean:
        case ColumnKind::Real:
        case ColumnKind::Decimal: {
            // Flags become 1 or 0 first, because std::stod throws on a text that does not begin
            // with a number.
            const double want = expected == "true" ? 1 : expected == "false" ? 0 : std::stod(std::string(expected));
            // The empty value is ruled out before the conversion, which would throw on it.
            // Comparing numbers lets "35.00" match a stored "35", and the small tolerance absorbs
            // differences in how a double is printed.
            return !stored.empty() && std::fabs(std::stod(std::string(stored)) - want) < 1e-9;
        }
        default:
            // The fixture holds the full number, so the expectation is masked the same way before
            // the two are compared.
            if (EqualsNoCase(column.name, "CreditCardNumber")) return stored == MaskCardNumber(expected);
            return expected == stored;
    }
}

// What one row must hold: column name to the element's text.
using Expected = std::map<std::string, std::string>;

// Works out from a record's XML alone what the database must hold, then compares. Expect and
// ExpectDetail turn the elements into maps of column to text, RowsOf reads the stored rows by key,
// Holds compares one row with one map, and ExpectStored ties them together. The naming rules are
// written out here a second time on purpose of comparison, so a change to how the mirror names
// columns or detail tables needs the same change here.
class MirrorKindsTest : public MirrorTest {
protected:
    std::vector<std::string_view> SchemaFixtures() const override { return {"kinds.txt"}; }

    // The rows of `table` whose `key_column` is `key`.
    std::vector<StoredRow> RowsOf(std::string_view table, std::string_view key_column, const std::string& key) {
        const std::optional<std::string> name = Db().FindTable(table);
        if (!name) {
            // Records the failure and returns no rows, since an ASSERT cannot be used in a
            // function that returns a value. Callers then fail on their row count as well.
            ADD_FAILURE() << "the fixture has no table " << table;
            return {};
        }
        const std::vector<platform::ColumnInfo> columns = Db().Columns(*name);
        // Names cannot be bound as parameters, so they are quoted, and only the key is bound. The
        // star returns the columns in the table's order, which must be the order of the column
        // list, because the two are paired by position below.
        auto statement = Db().Prepare("SELECT * FROM " + Db().QuoteIdentifier(*name) + " WHERE " +
                                      Db().QuoteIdentifier(key_column) + " = ?");
        statement->Bind(1, key);
        statement->Execute();
        std::vector<StoredRow> rows;
        while (statement->Next()) {
            StoredRow row{columns, {}};
            for (std::size_t i = 0; i < columns.size(); ++i) row.values.push_back(platform::DbValueText(statement->Column(i)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // On MariaDB a Desc element is expected in the column Description. Only plain elements pass
    // through here; the parts of references and nested aggregates keep their names.
    std::string ColumnOf(std::string_view element) const {
        return element == "Desc" && OnMariaDb() ? std::string("Description") : std::string(element);
    }

    // The parts of an aggregate in the columns prefix_part (an address's
    // County in prefix_Province).
    void ExpectNested(Expected& row, const std::string& prefix, platform::XmlNode aggregate, bool address) {
        for (platform::XmlNode part : aggregate.ChildNodes()) {
            // An address's County is looked for under Province at whatever depth it stands, as the
            // flag is handed down: a County in ShipAddress is expected in ShipAddress_Province.
            const std::string_view name = address && part.BaseName() == "County" ? "Province" : part.BaseName();
            const std::string column = prefix + "_" + std::string(name);
            if (part.HasChildren()) {
                // The column built so far becomes the prefix of the next level, so a part C in B
                // in A ends up as A_B_C.
                ExpectNested(row, column, part, address);
            } else {
                row[column] = part.Text();
            }
        }
    }
    static void ExpectReference(Expected& row, std::string_view element, platform::XmlNode reference) {
        // References are one level deep: the ListID in AccountRef is expected in
        // AccountRef_ListID.
        for (platform::XmlNode part : reference.ChildNodes()) row[std::string(element) + "_" + std::string(part.BaseName())] = part.Text();
    }

    // The detail rows `record` must leave: table to the rows' expectations.
    using Details = std::map<std::string, std::vector<Expected>>;

    // The expectations of a record's own row, and of its detail rows.
    void Expect(platform::XmlNode record, const std::string& table, Expected& row, Details& details) {
        // The order of the branches matters. TaxLineInfoRet and DataExtRet also end in "Ret" and
        // must be taken before the suffix test, the sales tax group's references before references
        // in general, and CreditCardInfo before the test for children, which would give its parts
        // a prefix.
        for (platform::XmlNode child : record.ChildNodes()) {
            const std::string name(child.BaseName());
            if (name == "TaxLineInfoRet") {
                row["TaxLineID"] = child.Child("TaxLineID").Text();
                // The column TaxLineInfo takes the element TaxLineName, so the names differ here.
                row["TaxLineInfo"] = child.Child("TaxLineName").Text();
            } else if (name == "DataExtRet") {
                // Custom fields of different kinds share one detail table, so each row also has to
                // carry the owning table's name in OwnerType.
                Expected custom{{"OwnerType", table}};
                for (platform::XmlNode part : child.ChildNodes()) custom[std::string(part.BaseName())] = part.Text();
                details["dataextdetail"].push_back(custom);
            } else if (name.ends_with("Ret") || name.ends_with("Line") || name == "SalesOrPurchase" ||
                       name == "SalesAndPurchase" || name == "EmployeePayrollInfo" ||
                       name == "FixedAssetSalesInfo" || name == "RelatedUnit" || name == "DefaultUnit") {
                // The detail table is the element's name without a closing "Ret", in lower case,
                // with "detail" added: SalesOrPurchase gives salesorpurchasedetail. The three
                // characters are cut only where "Ret" is there.
                ExpectDetail(child, Lower(name.ends_with("Ret") ? name.substr(0, name.size() - 3) : name) + "detail",
                             details);
            } else if (name.ends_with("Ref") && table == "itemsalestaxgroup") {
                // In a sales tax group a reference is no column of the record but a line of its
                // own, so each one makes a detail row.
                Expected line;
                ExpectReference(line, name, child);
                details["itemsalestaxgrouplinedetail"].push_back(line);
            } else if (name.ends_with("Ref")) {
                ExpectReference(row, name, child);
            } else if (name.ends_with("AddressBlock")) {
                // The block form of an address is passed over: no column is expected for it.
                // Without this branch its lines would count as a nested aggregate.
                continue;
            } else if (name.ends_with("Address")) {
                ExpectNested(row, name, child, true);
            } else if (name == "CreditCardInfo") {
                // The card's parts go into the record's row under their bare names, such as
                // CreditCardNumber, which is also the name SameValue masks by.
                for (platform::XmlNode part : child.ChildNodes()) row[std::string(part.BaseName())] = part.Text();
            } else if (child.HasChildren()) {
                ExpectNested(row, name, child, false);
            } else {
                row[ColumnOf(name)] = child.Text();
            }
        }
    }
    // One aggregate makes one detail row, with its references and nested parts spread into that
    // row's columns.
    void ExpectDetail(platform::XmlNode aggregate, const std::string& table, Details& details) {
        Expected row;
        for (platform::XmlNode child : aggregate.ChildNodes()) {
            const std::string name(child.BaseName());
            if (name.ends_with("Ref")) {
                ExpectReference(row, name, child);
            } else if (name == "Earnings" || name == "SickHours" || name == "VacationHours") {
                // These payroll parts have detail tables of their own, such as earningsdetail, so
                // they leave the current row. All of them are looked up later by the record's key,
                // not by their parent row.
                ExpectDetail(child, Lower(name) + "detail", details);
            } else if (child.HasChildren()) {
                ExpectNested(row, name, child, name.ends_with("Address"));
            } else {
                row[ColumnOf(name)] = child.Text();
            }
        }
        details[table].push_back(row);
    }

    // True when `row` holds every expected value; the first difference in `why`.
    static bool Holds(const StoredRow& row, const Expected& expected, std::string& why) {
        // Only the expected columns are looked at, so a column the record says nothing about may
        // hold anything.
        for (const auto& [column, text] : expected) {
            std::size_t at = 0;
            const platform::ColumnInfo* info = row.Column(column, &at);
            if (!info) {
                why = "no column " + column;
                return false;
            }
            if (!SameValue(*info, text, row.values[at])) {
                why = column + " holds \"" + row.values[at] + "\", not \"" + text + "\"";
                return false;
            }
        }
        return true;
    }

    // The record's row and detail rows hold every value of the record.
    void ExpectStored(platform::XmlNode record, const std::string& table) {
        // The ListID finds the record's own row and, as IDKey, its detail rows.
        const std::string key = record.Child("ListID").Text();
        Expected own;
        Details details;
        Expect(record, table, own, details);
        const std::vector<StoredRow> rows = RowsOf(table, "ListID", key);
        // Exactly one row is needed: the next check reads the first, and a second would mean that
        // Update added the record without removing the old one. A failure here returns from this
        // helper only, so the calling test goes on.
        ASSERT_EQ(rows.size(), 1u);
        std::string why;
        EXPECT_TRUE(Holds(rows[0], own, why)) << table << ": " << why;
        for (const auto& [detail, expected_rows] : details) {
            const std::vector<StoredRow> stored = RowsOf(detail, "IDKey", key);
            // The count catches detail rows left over from the write before, which the search
            // below would not notice.
            EXPECT_EQ(stored.size(), expected_rows.size()) << detail;
            for (const Expected& expected : expected_rows) {
                // Rows may come back in any order, so each expectation is searched for among all
                // of them. When none fits, the message tells only what was wrong with the last row
                // tried.
                const bool found = std::any_of(stored.begin(), stored.end(),
                                               [&](const StoredRow& r) { return Holds(r, expected, why); });
                EXPECT_TRUE(found) << detail << ": " << why;
            }
        }
    }
};

TEST_P(MirrorKindsTest, OneRecordOfEachKindGoesWholeIntoItsTablesInOverwriteAndAgainInUpdate) {
    // Collects the kinds met in the fixture, so that the check after the loop can tell a kind with
    // no record from one that passed.
    std::set<std::string> covered;
    for (platform::XmlNode record : KindRecords()) {
        const std::string element(record.BaseName());
        SCOPED_TRACE(element);
        const MirrorTable* table = FindMirrorTable(RecordTableOf(element));
        ASSERT_NE(table, nullptr);
        ASSERT_NE(table->declared, nullptr) << "a record of a kind no class declares";
        covered.insert(std::string(table->declared->kind));
        // Cuts the three letters of "Ret" and adds the response ending: "ClassRet" becomes
        // "ClassQueryRs".
        const std::string response = element.substr(0, element.size() - 3) + "QueryRs";
        // The order counts: Update runs on the row Overwrite has just written, so it must replace
        // it and not add another.
        for (const std::int32_t mode : {ywDBOverwrite, ywDBUpdate}) {
            // Emptied before each write, so that whatever the log holds afterwards comes from this
            // mode and this record.
            ClearLog();
            Write(response, record.Markup(), table->declared->mirror_table, mode);
            EXPECT_EQ(LogText(), "") << "mode " << mode;
            ExpectStored(record, table->name);
        }
    }
    for (const LandedKind& landed : kLandedKinds) EXPECT_TRUE(covered.count(std::string(landed.kind))) << landed.kind;
}

TEST_P(MirrorKindsTest, TheMixedListsSendEachRecordToTheTableOfItsKind) {
    struct Mixed {
        const char* response;
        const char* table;
        std::vector<std::string_view> kinds;
    };
    // The last column decides which fixture records go into the list, and its length is the number
    // of records that must be found.
    const Mixed lists[] = {
        {"ItemQueryRs", "Items",
         {"ItemServiceRet", "ItemInventoryRet", "ItemNonInventoryRet", "ItemOtherChargeRet", "ItemSubtotalRet",
          "ItemGroupRet", "ItemDiscountRet", "ItemPaymentRet", "ItemSalesTaxRet", "ItemSalesTaxGroupRet",
          "ItemInventoryAssemblyRet", "ItemFixedAssetRet"}},
        {"EntityQueryRs", "Entity", {"CustomerRet", "VendorRet", "EmployeeRet", "OtherNameRet"}},
        {"TermsQueryRs", "Terms", {"StandardTermsRet", "DateDrivenTermsRet"}},
    };
    for (const Mixed& list : lists) {
        SCOPED_TRACE(list.table);
        std::string records;
        std::vector<platform::XmlNode> written;
        for (platform::XmlNode record : KindRecords()) {
            // Skips records of other lists; those kept are joined into a single response, so one
            // write has to spread them over several tables.
            if (std::find(list.kinds.begin(), list.kinds.end(), record.BaseName()) == list.kinds.end()) continue;
            records += record.Markup();
            written.push_back(record);
        }
        // The totals agree only if the fixture supplies as many records as kinds are named; a
        // missing one would otherwise go unnoticed.
        ASSERT_EQ(written.size(), list.kinds.size());
        for (const std::int32_t mode : {ywDBOverwrite, ywDBUpdate}) {
            ClearLog();
            Write(list.response, records, list.table, mode);
            EXPECT_EQ(LogText(), "") << "mode " << mode;
            for (platform::XmlNode record : written) {
                SCOPED_TRACE(record.BaseName());
                // The write was given the list's name, so the table each record belongs in has to
                // come from its element name.
                const std::string table = RecordTableOf(record.BaseName());
                ExpectStored(record, table);
                // The index row of the list: the record's table by its ListID.
                const auto index = RowsOf(Lower(list.table), "ListID", record.Child("ListID").Text());
                // One index row per record, also after Update, which therefore must not add a
                // second one for the same ListID.
                ASSERT_EQ(index.size(), 1u);
                std::string why;
                EXPECT_TRUE(MirrorKindsTest::Holds(index[0], {{"TableName", table}}, why)) << why;
            }
        }
    }
}

// A mixed list keeps its records' values as QuickBooks wrote them and takes
// the blanks off its detail rows' values and every reference's parts.
TEST_P(MirrorKindsTest, AMixedListTakesTheBlanksOffItsDetailRowsOnly) {
    // The blanks stand in three places that are treated differently: around the record's own Name,
    // around a detail value, and around the parts of a reference inside the detail.
    Write("ItemQueryRs",
          "<ItemServiceRet><ListID>S1</ListID><Name>  Mowing\t</Name><FullName>  Mowing\t</FullName>"
          "<IsActive>true</IsActive><Sublevel>0</Sublevel><SalesOrPurchase><Desc> Weekly mowing \t</Desc>"
          "<Price>25.00</Price><AccountRef><ListID> A4 </ListID><FullName> Income</FullName></AccountRef>"
          "</SalesOrPurchase></ItemServiceRet>",
          "Items", ywDBOverwrite);
    EXPECT_EQ(LogText(), "");
    // The record's own value keeps its two leading spaces and its tab.
    EXPECT_EQ(Rows("SELECT Name FROM itemservice"), (std::vector<std::vector<std::string>>{{"  Mowing\t"}}));
    // The detail value and both reference parts lose theirs: " A4 " is stored as "A4". The
    // description's column is named by a call because the databases name it differently.
    EXPECT_EQ(Rows("SELECT " + DescColumn() + ", AccountRef_ListID, AccountRef_FullName FROM salesorpurchasedetail"),
              (std::vector<std::vector<std::string>>{{"Weekly mowing", "A4", "Income"}}));
}

// GoogleTest instantiates by suite name, so this class needs its own line even though its base is
// instantiated elsewhere; each test above then runs once per database.
INSTANTIATE_TEST_SUITE_P(Backends, MirrorKindsTest, ::testing::Values(Backend::SQLite, Backend::MariaDB),
                         testing::BackendName);

}  // namespace
}  // namespace quadrel
