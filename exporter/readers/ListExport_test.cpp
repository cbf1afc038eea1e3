// The list exports end to end against the sandbox host: the unattended
// run's file read back equals the company file's records, the requests the
// readers send, the all-records readers' own range test, the cells of known
// records and a refused query.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <map>

#include "exporter/readers/testing/SandboxExportTest.h"
#include "exporter/settings/ProgramSettings.h"
#include "library/framework/Catalogue.h"
#include "platform/files/Files.h"
#include "platform/requestprocessor/ProcessorRegistry.h"

namespace tessaly {
namespace {

// The sandbox host that keeps the requests it is sent, and refuses the
// query named by `refused` with status 3250.
class WatchingHost : public qbsandbox::SandboxProcessor {
public:
    // These are static because the registered factory makes its own hosts, which a test never gets
    // hold of. They outlive each host and each test, so the fixture's constructor has to reset
    // them.
    static inline std::vector<std::string> requests;
    static inline std::string refused;
    static inline bool denyPersonalData = false;
    // Counts down once for each request that names the refused query. With 1, the first match
    // finds 1 and is answered, the second finds 0 and is refused. After that it is negative, so
    // further matches stay refused.
    static inline int refusedAfter = 0;  // the queries of `refused` answered before the refusals

    platform::ResponsePieces Answer(const std::string& ticket, const std::string& request,
                                    platform::ResponseSink* pieces) override {
        // Recorded before the refusal is decided, so that a refused query still counts as sent.
        requests.push_back(request);
        // The leading "<" ties the match to an opening tag: "<ItemQueryRq" is not found in an item
        // group query, nor in a closing tag. The countdown stands last in the condition so that
        // unrelated requests do not use it up.
        if (!refused.empty() && request.find("<" + refused) != std::string::npos && refusedAfter-- <= 0) {
            // Dropping the last two characters turns the request's name into the response's:
            // "AccountQueryRq" becomes "AccountQuery" and then "AccountQueryRs". The name in
            // `refused` must therefore end in "Rq".
            return {"<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><" + refused.substr(0, refused.size() - 2) +
                    "Rs requestID=\"1\" statusCode=\"3250\" statusSeverity=\"Error\" statusMessage=\"This feature is "
                    "not enabled or not available in this version of QuickBooks.\"/></QBXMLMsgsRs></QBXML>"};
        }
        // The pieces are joined first so that the element searched for below is found whole
        // wherever the pieces divide.
        std::string response = platform::JoinPieces(qbsandbox::SandboxProcessor::Answer(ticket, request, pieces));
        const std::string allowed = "<IsPersonalDataAccessAllowed>true</IsPersonalDataAccessAllowed>";
        // Only a response that carries the element is changed, and only its first occurrence; all
        // others pass through as the sandbox gave them.
        if (const auto at = response.find(allowed); denyPersonalData && at != std::string::npos) {
            response.replace(at, allowed.size(), "<IsPersonalDataAccessAllowed>false</IsPersonalDataAccessAllowed>");
        }
        return {response};
    }
};

// An amount as the export writes it: no trailing zeros, no lone point.
std::string Plain(std::string amount) {
    // Without a point the zeros are significant: "100" must not shrink to "1". This also returns
    // an empty text before back() is called on it.
    if (amount.find('.') == std::string::npos) return amount;
    while (amount.back() == '0') amount.pop_back();
    // "25.00" loses its zeros and stands as "25." here, so the point goes too; "-75.50" has
    // already ended as "-75.5" and keeps it.
    if (amount.back() == '.') amount.pop_back();
    return amount;
}

// The notes of the sample's vendor, employee and other name past the
// customers: a comma, quotes, a TAB and a CR LF.
const std::string kHostileNotes = "Dock\tB, \"rear\"\r\ngate two";

// Anything other than "false" counts as active, a record without the element included.
std::string Active(const pugi::xml_node record) {
    return std::string_view(record.child_value("IsActive")) == "false" ? "N" : "Y";
}

// What a list's row holds of a company record, cell by cell.
using Expected = std::function<std::vector<std::string>(const pugi::xml_node)>;
// The cells of an export row compared with Expected.
using Picked = std::function<std::vector<std::string>(const std::vector<std::string>&)>;

// One list's comparison. `expected` builds cells from the company record and `picked` takes cells
// from the export row; both must give the same cells in the same order, because the results are
// compared as whole vectors. A cell added to one has to be added to the other.
struct RoundTrip {
    std::string exportType;
    std::string recordElement;
    std::vector<std::string> firstTitles;
    Expected expected;
    Picked picked;
};

// Uses at(), so a row shorter than a wanted column throws instead of reading past its end.
std::vector<std::string> Cells(const std::vector<std::string>& row, std::initializer_list<std::size_t> columns) {
    std::vector<std::string> cells;
    for (const std::size_t c : columns) cells.push_back(row.at(c));
    return cells;
}

// The column numbers in the `picked` functions count from 0 in the fixed layout of each list.
// Inserting a fixed column shifts every number after it. Columns after the fixed ones, such as
// custom fields, are not picked here.
const RoundTrip kRoundTrips[] = {
    {"Account List",
     "AccountRet",
     {"ListID", "Is Active", "Account Type", "Account Name", "Account Number", "Description", "Bank Number",
      "Balance"},
     [](const pugi::xml_node a) {
         // The account type goes from the XML tag to the library's code and from there to its
         // description, so the expected text follows the library's own table.
         // VendorAccountAndOtherNameCells pins two of these texts as literals.
         const std::int32_t code = quadrel::EnumXmlTagToCode(a.child_value("AccountType"), quadrel::yweAccountType);
         return std::vector<std::string>{a.child_value("ListID"),
                                         Active(a),
                                         quadrel::EnumCodeToDescription(code, quadrel::yweAccountType),
                                         a.child_value("FullName"),
                                         a.child_value("AccountNumber"),
                                         a.child_value("Desc"),
                                         a.child_value("BankNumber"),
                                         Plain(a.child("Balance") ? a.child_value("Balance") : "0")};
     },
     [](const std::vector<std::string>& row) { return row; }},
    {"Customer List",
     "CustomerRet",
     {"ListID", "Is Active", "Customer", "Company Name", "Bill To Address Line1"},
     [](const pugi::xml_node c) {
         const pugi::xml_node bill = c.child("BillAddress");
         return std::vector<std::string>{c.child_value("ListID"),       Active(c),
                                         c.child_value("FullName"),     c.child_value("CompanyName"),
                                         bill.child_value("Addr1"),     bill.child_value("City"),
                                         bill.child_value("State"),     bill.child_value("Country"),
                                         bill.child_value("PostalCode"), c.child("ShipAddress").child_value("Addr1"),
                                         c.child_value("Phone"),        Plain(c.child_value("Balance")),
                                         c.child_value("Notes"),        c.child("TermsRef").child_value("FullName")};
     },
     [](const std::vector<std::string>& row) { return Cells(row, {0, 1, 2, 3, 4, 9, 10, 11, 12, 13, 26, 33, 35, 36}); }},
    {"Vendor List",
     "VendorRet",
     {"ListID", "Is Active", "Vendor", "Company Name", "Address Line1"},
     [](const pugi::xml_node v) {
         const pugi::xml_node address = v.child("VendorAddress");
         const bool eligible = std::string_view(v.child_value("IsVendorEligibleFor1099")) == "true";
         // Vendors are compared by Name, accounts and customers by FullName. A vendor without a
         // balance element is expected to show "0", and one without the 1099 element "N".
         return std::vector<std::string>{v.child_value("ListID"),
                                         Active(v),
                                         v.child_value("Name"),
                                         v.child_value("CompanyName"),
                                         address.child_value("Addr1"),
                                         address.child_value("City"),
                                         address.child_value("State"),
                                         address.child_value("PostalCode"),
                                         Plain(v.child("Balance") ? v.child_value("Balance") : "0"),
                                         v.child_value("NameOnCheck"),
                                         v.child_value("Notes"),
                                         v.child("TermsRef").child_value("FullName"),
                                         v.child("VendorTypeRef").child_value("FullName"),
                                         v.child_value("VendorTaxIdent"),
                                         eligible ? "Y" : "N"};
     },
     [](const std::vector<std::string>& row) {
         // Column 11, the country, and column 25 are left out, so the numbers jump from 10 to 12
         // and from 24 to 26. From 26 on they run without a gap: name on check, notes, terms,
         // type, tax number and the 1099 flag.
         return Cells(row, {0, 1, 2, 3, 4, 9, 10, 12, 24, 26, 27, 28, 29, 30, 31});
     }},
    {"Other Name List",
     "OtherNameRet",
     {"ListID", "Is Active", "Other Name", "Company Name", "Address Line1"},
     [](const pugi::xml_node o) {
         // The address element has a different name for each kind of record; a name that does not
         // exist would give empty cells rather than an error, since pugixml answers a missing
         // child with a null node.
         const pugi::xml_node address = o.child("OtherNameAddress");
         return std::vector<std::string>{o.child_value("ListID"),     Active(o),
                                         o.child_value("Name"),       o.child_value("CompanyName"),
                                         address.child_value("Addr1"), address.child_value("City"),
                                         o.child_value("AccountNumber"), o.child_value("Phone")};
     },
     [](const std::vector<std::string>& row) { return Cells(row, {0, 1, 2, 3, 4, 9, 13, 17}); }},
    {"Employee List",
     "EmployeeRet",
     {"ListID", "Is Active", "Employee Type", "Employee", "SSN", "DOB", "Gender"},
     [](const pugi::xml_node e) {
         const std::string_view gender = e.child_value("Gender");
         // Gender is expected as a code: "2" for Female, "1" for Male, "0" for anything else or
         // nothing. The SSN and DOB columns, 4 and 5, are not compared here; the employee test
         // checks them with literal values.
         return std::vector<std::string>{e.child_value("ListID"),    Active(e),
                                         e.child_value("EmployeeType"), e.child_value("Name"),
                                         gender == "Female" ? "2" : gender == "Male" ? "1" : "0",
                                         e.child_value("FirstName"), e.child_value("LastName"),
                                         e.child_value("Notes")};
     },
     [](const std::vector<std::string>& row) { return Cells(row, {0, 1, 2, 3, 6, 25, 27, 32}); }},
};

// Runs the whole program against WatchingHost. Export drives an unattended run and reads its CSV
// file back, while Retrieve drives the window and leaves the rows in the grid. Tests that need
// another company rewrite company.xml in home_ before they open the program.
class ListExportTest : public SandboxExportTest {
protected:
    // GoogleTest builds a new fixture for each test, so this clears whatever the previous test
    // left in the host's static members.
    ListExportTest() {
        WatchingHost::requests.clear();
        WatchingHost::refused.clear();
        WatchingHost::denyPersonalData = false;
        WatchingHost::refusedAfter = 0;
        // Both request processor names lead to the watching host, so whichever one the program
        // creates, its requests are recorded. Each creation gives a new host, and they all share
        // the static members.
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [] { return std::make_shared<WatchingHost>(); });
        }
    }

    // The records of the company file.
    std::vector<pugi::xml_node> Records(const std::string& element, bool inactiveToo) {
        // The file is parsed once, on the first call in a test. A later change to company.xml is
        // not seen here, so a test that edits or replaces the file has to do it before its first
        // call.
        if (!company_.first_child()) {
            const std::string text = platform::ReadFileBytes(home_ / "company.xml");
            // With parse_eol on, pugixml would turn CR LF into a single LF. It is switched off so
            // that line ends in notes keep the form they have in the file and can be compared with
            // the exported cells.
            EXPECT_TRUE(company_.load_string(text.c_str(), pugi::parse_default & ~pugi::parse_eol));
        }
        std::vector<pugi::xml_node> records;
        // The search covers the whole document, so the records are found wherever the file nests
        // them, in document order.
        for (const pugi::xpath_node found : company_.select_nodes(("//" + element).c_str())) {
            if (inactiveToo || Active(found.node()) == "Y") records.push_back(found.node());
        }
        return records;
    }

    // An unattended CSV export of `exportType`, read back.
    Table Export(const std::string& exportType, std::vector<std::string> more = {}) {
        const auto output = home_ / "list.csv";
        // Removes the file of the previous export, so that a run which writes nothing cannot be
        // mistaken for one that wrote the earlier rows again.
        std::filesystem::remove(output);
        // Each run asks for every record afresh, not for the range the last one saved.
        store_.Remove(kSettingsSection, "RefTo");
        std::vector<std::string> arguments = {"/AUTORUN", "/TXN=" + exportType, "/EXPORTFORMAT=CSV", "/NOEXCEL",
                                              "/FILENAME=" + output.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        closed_ = false;
        Open(arguments);
        model_->Activate();
        // On a failure the text of the last message box is printed, which usually tells why the
        // run ended with another code. The check for empty boxes keeps back() off an empty list.
        EXPECT_EQ(model_->ExitCode(), kExitOk) << (ui_.boxes.empty() ? "" : ui_.boxes.back().text);
        return ParseCsv(platform::ReadFileBytes(output));
    }

    // A windowed retrieval of the name range.
    RetrievalOutcome Retrieve(const std::string& exportType, std::string from, std::string to) {
        EXPECT_TRUE(model_->choices.SelectExportTypeNamed(exportType));
        model_->choices.refFrom = std::move(from);
        model_->choices.refTo = std::move(to);
        // Two empty bounds make the program ask whether all records are wanted. The answer has to
        // be queued before RetrieveData, which asks during its run. It is queued in this case
        // only, since an answer left over would go to some later question.
        if (model_->choices.refFrom.empty() && model_->choices.refTo.empty()) ui_.answers.push_back(BoxAnswer::Yes);
        return model_->RetrieveData();
    }
    std::vector<std::string> Column(std::string_view key) const {
        std::vector<std::string> cells;
        // The key must name a column of the grid as last retrieved, because the result is
        // dereferenced without a test.
        const auto column = model_->grid.FindColumn(key);
        // Row 0 holds the titles, so the data begins at 1.
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) cells.emplace_back(model_->grid.Cell(r, *column));
        return cells;
    }
    // The last request that holds `part`.
    std::string Request(std::string_view part) const {
        // Requests pile up over a whole test, across several openings of the program, so the
        // search runs backwards to find the latest. No match gives an empty string, which tests
        // compare with "" to show that a query was never sent.
        for (auto at = WatchingHost::requests.rbegin(); at != WatchingHost::requests.rend(); ++at) {
            if (at->find(part) != std::string::npos) return *at;
        }
        return {};
    }

    // The host's company file offers no qbXML version after `last`.
    void SpeakAtMost(std::string_view last) {
        // The order must be ascending, because everything listed after `last` is removed. A
        // version missing from this list would stay on offer.
        const std::string_view versions[] = {"1.0", "1.1", "2.0",  "2.1",  "3.0",  "4.0",  "4.1",  "5.0",  "6.0",
                                             "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0", "14.0", "15.0", "16.0"};
        std::string company = platform::ReadFileBytes(home_ / "company.xml");
        bool after = false;
        for (const std::string_view version : versions) {
            if (after) {
                const std::string element = "<SupportedQBXMLVersion>" + std::string(version) + "</SupportedQBXMLVersion>";
                // Searches again after each erase, so that every mention of the version goes,
                // however many times the file lists it.
                for (auto at = company.find(element); at != std::string::npos; at = company.find(element)) {
                    company.erase(at, element.size());
                }
            }
            // Set only after the current version has been handled, so `last` itself stays: "5.0"
            // keeps 1.0 to 5.0 and removes 6.0 to 16.0. A `last` that is not in the list removes
            // nothing.
            after = after || version == last;
        }
        // The removal is permanent for the test, since the next call reads this file again. A test
        // can therefore step down, as from 3.0 to 1.1, but not back up.
        platform::WriteFileAtomically(home_ / "company.xml", company);
    }

    // The nodes that Records returns point into this document, so it has to live as long as they
    // are used.
    pugi::xml_document company_;
};

// Compares entire lists, record by record, so a missing, extra or doubled row fails as much as a
// wrong cell does. Other name and employee lists are compared only in the pass without the
// inactive flag.
TEST_F(ListExportTest, TheUnattendedExportsReadBackAsTheCompanyFile) {
    for (const RoundTrip& trip : kRoundTrips) {
        for (const bool inactiveToo : {false, true}) {
            SCOPED_TRACE(trip.exportType + (inactiveToo ? " with inactive records" : ""));
            if (inactiveToo && (trip.exportType == "Other Name List" || trip.exportType == "Employee List")) continue;
            const Table table =
                Export(trip.exportType, inactiveToo ? std::vector<std::string>{"/INCLUDE_INACTIVE"} : std::vector<std::string>{});
            ASSERT_GE(table.size(), 2u);
            std::vector<std::string> titles;
            // The titles come from the layout of the model that has just run, so this row follows
            // the columns added for the company. The literal first titles below pin the wording,
            // which the layout alone could not.
            for (const LayoutColumn& column : model_->Layout().columns) titles.push_back(column.title);
            EXPECT_EQ(table[0], titles);
            EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + trip.firstTitles.size()),
                      trip.firstTitles);

            std::vector<std::vector<std::string>> expected, read;
            for (const pugi::xml_node record : Records(trip.recordElement, inactiveToo)) {
                expected.push_back(trip.expected(record));
            }
            for (std::size_t r = 1; r < table.size(); ++r) {
                // Checked as a fatal assertion before picking, because the pick functions index
                // columns by number.
                ASSERT_EQ(table[r].size(), titles.size()) << r;
                read.push_back(trip.picked(table[r]));
            }
            // The export follows the host's order and the expectation follows the file's, so both
            // are sorted. Equal rows stay separate entries, which means duplicates still have to
            // match in number.
            std::sort(expected.begin(), expected.end());
            std::sort(read.begin(), read.end());
            EXPECT_EQ(read, expected);
        }
    }
}

// Checks cells by literal values, where the round trip compares them with the company file through
// code. The inactive flag is needed because one of the customers looked up is inactive.
TEST_F(ListExportTest, TheCustomerListsTitlesCellsAndHostileNames) {
    const Table table = Export("Customer List", {"/INCLUDE_INACTIVE"});
    ASSERT_GE(table.size(), 2u);
    EXPECT_EQ(table[0][29], "Saluation");
    // The customer fields of the company follow the fixed columns, its
    // item and vendor field "Shelf" does not.
    EXPECT_EQ(std::vector<std::string>(table[0].begin() + 50, table[0].end()),
              (std::vector<std::string>{"Region Code", "Sync Flag", "Spouse's Name"}));
    std::map<std::string, std::vector<std::string>> byName;
    // The title row lands in the map too, under its own title text; the lookups by customer name
    // never meet it.
    for (const auto& row : table) byName[row[2]] = row;
    const auto& abercrombie = byName.at("Abercrombie & Kent");
    EXPECT_EQ(Cells(abercrombie, {33, 34, 43, 44}), (std::vector<std::string>{"-75.5", "", "0", ""}));
    // A field the customer holds, then two it does not, each in its column.
    EXPECT_EQ(Cells(abercrombie, {50, 51, 52}), (std::vector<std::string>{"NW-1", "", ""}));
    EXPECT_TRUE(byName.contains("Abercrombie & Kent:Kitchen Remodel"));
    EXPECT_EQ(byName.at("Fallow Farms")[1], "N");
    // Hostile names, the fifth line, the country before the postal code,
    // and notes with a tab and CR LF, each one intact cell.
    const auto& zoe = byName.at("Zo\xC3\xAB & \"Sons\" <Ltd>");
    // Columns 4 to 8 are the five address lines, so 8 is the fifth. City, state, country and
    // postal code follow as 9 to 12, and 35 is the notes. The tab, the CR LF and the quotes would
    // break the row apart if the CSV writer did not quote them.
    EXPECT_EQ(Cells(zoe, {3, 4, 5, 8, 9, 10, 11, 12, 35}),
              (std::vector<std::string>{"Zo\xC3\xAB & \"Sons\" <Ltd>", "Zo\xC3\xAB & \"Sons\" <Ltd>", "", "Door 5",
                                        "Portland", "OR", "USA", "97204", "Line one\ttabbed\r\nline two"}));
}

TEST_F(ListExportTest, BelowQbxml6TheFifthLinesAndNotesStayEmpty) {
    SpeakAtMost("5.0");
    const Table table = Export("Customer List");
    ASSERT_GE(table.size(), 2u);
    // Fifty fixed columns and three customer fields. The columns of the fifth line and the notes
    // stay in place at this version; only their cells are empty, so column numbers are the same as
    // at later versions.
    EXPECT_EQ(table[0].size(), 53u);
    for (const auto& row : table) {
        if (row[2] != "Zo\xC3\xAB & \"Sons\" <Ltd>") continue;
        // The country in column 11 is still filled, which shows that only the fifth address line
        // in 8 and the notes in 35 depend on the later version.
        EXPECT_EQ(Cells(row, {4, 8, 11, 35}), (std::vector<std::string>{"Zo\xC3\xAB & \"Sons\" <Ltd>", "", "USA", ""}));
    }
}

TEST_F(ListExportTest, TheEmployeeListsCodesDatesAndIdentityNumbers) {
    const Table table = Export("Employee List");
    // The title row and three employees.
    ASSERT_EQ(table.size(), 4u);
    std::map<std::string, std::vector<std::string>> byName;
    for (const auto& row : table) byName[row[3]] = row;
    // Born 1949: the date is written; none: empty; no pay period: "0".
    const auto& emile = byName.at("\xC3\x89mile Zola");
    // The columns are type, date of birth, gender code, pay period code, hire date and the cell
    // after it. Dates are written as month/day/year without leading zeros, so the first of March
    // appears as "3/1".
    EXPECT_EQ(Cells(emile, {2, 5, 6, 28, 29, 30}),
              (std::vector<std::string>{"Regular", "12/31/1949", "1", "0", "3/1/2021", ""}));
    EXPECT_EQ(byName.at("Jane Doe")[5], "");
    // No currency column under multicurrency; the "Customer" fields are not the employees'.
    EXPECT_EQ(table[0].size(), 33u);
    EXPECT_EQ(emile[4], "XXX-XX-1202");
    // A female officer paid semimonthly, hired 1948; her notes one intact cell.
    const auto& ada = byName.at("Ada & \"Ace\" <Officer>");
    // The hire date is a leap day before 1950, so it checks both the calendar and the early year.
    // The gender code is "2" for Female and the pay period code "4" for semimonthly.
    EXPECT_EQ(Cells(ada, {2, 6, 28, 29, 30, 32}),
              (std::vector<std::string>{"Officer", "2", "4", "2/29/1948", "", kHostileNotes}));

    // A company that keeps personal data from the application: no number, no box.
    WatchingHost::denyPersonalData = true;
    const Table denied = Export("Employee List");
    // Refused personal data costs no rows: the same three employees come back, and the loop below
    // finds only the identity number empty.
    ASSERT_EQ(denied.size(), 4u);
    for (std::size_t r = 1; r < denied.size(); ++r) EXPECT_EQ(denied[r][4], "") << r;
    EXPECT_TRUE(ui_.boxes.empty());
}

// The item-type text of each element of the company file.
std::string ItemTypeOf(std::string_view element) {
    // The texts are written out here rather than taken from the library, so a change of wording in
    // the export makes the item test fail.
    const std::pair<std::string_view, std::string_view> types[] = {
        {"ItemServiceRet", "Service"},         {"ItemInventoryRet", "Inventory"},
        {"ItemNonInventoryRet", "Non Inventory"}, {"ItemOtherChargeRet", "Other Charge"},
        {"ItemSubtotalRet", "Subtotal"},       {"ItemGroupRet", "Group"},
        {"ItemDiscountRet", "Discount"},       {"ItemPaymentRet", "Payment"},
        {"ItemSalesTaxRet", "Sales Tax Item"}, {"ItemSalesTaxGroupRet", "Sales Tax Group"},
        {"ItemInventoryAssemblyRet", "Inventory Assembly"}, {"ItemFixedAssetRet", "Fixed Asset"}};
    for (const auto& [name, text] : types) {
        if (name == element) return std::string(text);
    }
    // Marks an element that is no item record. The item test uses it to pass over other elements
    // whose names begin with "Item".
    return "?";
}

// First compares id, type and name of every item with the company file, then checks whole rows for
// one item of several kinds. The second half reads the grid of a windowed retrieval instead of a
// CSV file.
TEST_F(ListExportTest, TheItemListsCellsByKind) {
    for (const bool inactiveToo : {false, true}) {
        const Table table =
            Export("Item List", inactiveToo ? std::vector<std::string>{"/INCLUDE_INACTIVE"} : std::vector<std::string>{});
        ASSERT_GE(table.size(), 2u);
        EXPECT_EQ(table[0].size(), 21u);  // the item field "Shelf" after the fixed cells
        std::vector<std::vector<std::string>> expected, read;
        for (std::size_t r = 1; r < table.size(); ++r) read.push_back(Cells(table[r], {0, 1, 2}));
        // Records is called only for its effect of loading company_, and its result is dropped.
        // The item kinds have many element names, so the document is then searched directly.
        const pugi::xml_node root = [&] {
            Records("ItemServiceRet", true);
            return company_.document_element();
        }();
        // The pattern is wider than the item kinds: it takes any element whose name begins with
        // "Item" and which has a ListID child. The "?" test below narrows it to the known kinds.
        for (const pugi::xpath_node found : root.select_nodes("//*[starts-with(name(), 'Item') and ListID]")) {
            const pugi::xml_node item = found.node();
            if (ItemTypeOf(item.name()) == "?" || (!inactiveToo && Active(item) == "N")) continue;
            // Kinds that can be nested carry a FullName with their parents in it; a kind without
            // that element is listed by its plain Name.
            const std::string name = item.child("FullName") ? item.child_value("FullName") : item.child_value("Name");
            expected.push_back({item.child_value("ListID"), ItemTypeOf(item.name()), name});
        }
        std::sort(expected.begin(), expected.end());
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, expected) << inactiveToo;
    }

    Open({});
    ASSERT_EQ(Retrieve("Item List", "", ""), RetrievalOutcome::Completed);
    std::map<std::string, std::vector<std::string>> byName;
    for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < model_->grid.ColumnCount(); ++c) row.emplace_back(model_->grid.Cell(r, c));
        // The ListID is cut off, so in these vectors index 0 is the type and 1 the name. The row's
        // 21 cells leave 20, and a layout column number here is one higher than the index.
        byName[row[2]] = std::vector<std::string>(row.begin() + 1, row.end());
    }
    using Cells20 = std::vector<std::string>;
    // Type, name, cells 3 to 19 and the item field; qbXML 13.0 fills the 7.0 cells.
    EXPECT_EQ(byName.at("Widget"), (Cells20{"Inventory", "Widget", "Y", "Steel widget", "11", "Steel widget", "25", "",
                                            "Tax", "Sales", "Cost of Goods Sold", "Inventory Asset", "20", "140", "0",
                                            "4", "11", "", "", ""}));
    EXPECT_EQ(byName.at("Brochure"), (Cells20{"Non Inventory", "Brochure", "Y", "", "", "Colour brochure", "2.5", "",
                                              "Tax", "Sales", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(byName.at("Delivery"), (Cells20{"Other Charge", "Delivery", "Y", "", "", "Local delivery", "15", "", "Non",
                                              "Sales", "", "", "", "", "", "", "", "", "", ""}));
    // A group fills type and name only; even the active cell is empty, although the group list
    // itself shows "Y" for the same item.
    EXPECT_EQ(byName.at("Starter Kit"), (Cells20{"Group", "Starter Kit", "", "", "", "", "", "", "", "", "", "", "", "",
                                                 "", "", "", "", "", ""}));
    EXPECT_EQ(byName.at("Gadget"), (Cells20{"Inventory Assembly", "Gadget", "Y", "", "0", "Assembled gadget", "120", "",
                                            "Tax", "Sales", "Cost of Goods Sold", "Inventory Asset", "", "12", "0", "0",
                                            "40", "", "", ""}));
    for (const std::string_view name : {"Subtotal", "Deposit Payment", "State Tax"}) {
        const auto& row = byName.at(std::string(name));
        // Starts after type and name, so every other cell, the active flag included, has to be
        // empty for these kinds.
        EXPECT_TRUE(std::all_of(row.begin() + 2, row.end(), [](const std::string& cell) { return cell.empty(); }))
            << name;
    }
    EXPECT_EQ(byName.at("Subtotal")[0], "Subtotal");
    EXPECT_EQ(byName.at("State Tax")[0], "Sales Tax Item");
}

// With account numbers in use, one retrieval sends the account query twice: once for the numbers
// and once for the list. This checks that when only the second is refused, the accounts already
// loaded by the first do not end up as exported rows.
TEST_F(ListExportTest, ARefusedAccountQueryNeverExportsTheAccountsLoadedForTheirNumbers) {
    std::string company = platform::ReadFileBytes(home_ / "company.xml");
    const std::string off = "<IsUsingAccountNumbers>false</IsUsingAccountNumbers>";
    // Switching account numbers on is what brings about the extra query. The file has to be
    // written before Open, which starts the program on it.
    company.replace(company.find(off), off.size(), "<IsUsingAccountNumbers>true</IsUsingAccountNumbers>");
    platform::WriteFileAtomically(home_ / "company.xml", company);
    Open({});
    ASSERT_EQ(Retrieve("Account List", "", ""), RetrievalOutcome::Completed);
    // A successful retrieval first shows that the company has accounts to export, so the empty
    // grid later cannot come from an empty list.
    const std::size_t accounts = model_->grid.DataRowCount();
    ASSERT_GT(accounts, 0u);

    // The driver's load of the account numbers is answered, the reader's query refused.
    WatchingHost::refused = "AccountQueryRq";
    // The first matching request lowers this to 0 and is answered; the second finds 0 and is
    // refused.
    WatchingHost::refusedAfter = 1;
    WatchingHost::requests.clear();
    ui_.boxes.clear();
    EXPECT_EQ(Retrieve("Account List", "", ""), RetrievalOutcome::Failed);
    // Exactly two account queries confirm that the refusal met the reader's query and not the load
    // before it. The recorded requests were cleared above so that the first retrieval's queries
    // are not counted.
    EXPECT_EQ(std::count_if(WatchingHost::requests.begin(), WatchingHost::requests.end(),
                            [](const std::string& r) { return r.find("<AccountQueryRq") != std::string::npos; }),
              2);
    EXPECT_EQ(model_->grid.DataRowCount(), 0u);
    EXPECT_TRUE(std::any_of(ui_.boxes.begin(), ui_.boxes.end(), [](const MessageBox& box) {
        return box.title == "Error in frmMain: Function GetAccountList" &&
               box.text.find("(Error #3250)") != std::string::npos;
    }));
}

TEST_F(ListExportTest, GroupsAssembliesAndPriceLevelsGiveARowPerLine) {
    const Table groups = Export("Group Item List");
    // The host answers in name order; three lines give three rows, the group without lines none.
    EXPECT_EQ(groups, (Table{{"ListID", "Group Name", "Is Active", "Description", "Group Line Item Name",
                              "Group Line Item Qty", "Shelf"},
                             {"8000E40A-1698938100", "Party Pack", "Y", "Widgets, brochures and delivery", "Widget",
                              "0.5", ""},
                             {"8000E40A-1698938100", "Party Pack", "Y", "Widgets, brochures and delivery", "Brochure",
                              "1", ""},
                             {"8000E40A-1698938100", "Party Pack", "Y", "Widgets, brochures and delivery", "Delivery",
                              "2", ""},
                             {"80000042-1698938100", "Starter Kit", "Y", "Widget pair with brochure", "Widget", "2", ""},
                             {"80000042-1698938100", "Starter Kit", "Y", "Widget pair with brochure", "Brochure", "1",
                              ""}}));
    // The group list has its own query. The general item query must not appear among the requests
    // at all, which the empty result of the next line shows.
    EXPECT_NE(Request("<ItemGroupQueryRq"), "");
    EXPECT_EQ(Request("<ItemQueryRq"), "");

    const Table assemblies = Export("Assembly Item List");
    // The title row, one row for the single component of Gadget and three for Gizmo. Gadget comes
    // first because the host answers in name order.
    ASSERT_EQ(assemblies.size(), 5u);
    EXPECT_EQ(assemblies[0].size(), 15u);  // 14 cells and the item field
    EXPECT_EQ(assemblies[1], (std::vector<std::string>{"80000043-1698938100", "Gadget", "Y", "Sales",
                                                       "Cost of Goods Sold", "Inventory Asset", "0", "", "120",
                                                       "Assembled gadget", "5", "Widget", "3", "Tax", ""}));
    // The eleven cells that every row of this assembly repeats. The loop below adds the component,
    // its quantity, the tax code and the empty item field, which makes the 15 cells of a row.
    const std::vector<std::string> gizmo = {"8000E40C-1698938100", "Gizmo",           "Y",  "Sales",
                                            "Cost of Goods Sold",  "Inventory Asset", "0",  "",
                                            "60",                  "Assembled gizmo", "10"};
    const std::pair<std::string, std::string> components[] = {{"Widget", "0.5"}, {"Brochure", "2"}, {"Banner", "1"}};
    for (std::size_t c = 0; c < std::size(components); ++c) {
        std::vector<std::string> row = gizmo;
        row.insert(row.end(), {components[c].first, components[c].second, "Tax", ""});
        EXPECT_EQ(assemblies[2 + c], row) << c;
    }
    EXPECT_NE(Request("<ItemInventoryAssemblyQueryRq"), "");

    const Table levels = Export("Price Level List");
    const std::string zoe = "Zo\xC3\xAB & \"Sons\" <Ltd> Trade";
    // A fixed-percentage level gives one row with empty item cells; a per-item level gives one row
    // for each of its prices with the percentage empty. The custom prices may be negative, as in
    // the last row.
    EXPECT_EQ(levels, (Table{{"ListID", "Is Active", "Name", "Type", "Fixed Percentage", "Item", "Custom Price"},
                             {"80000047-1698938100", "Y", "Wholesale 10%", "FixedPercentage", "-10", "", ""},
                             {"800000B0-1698938100", "Y", zoe, "PerItem", "", "Widget", "22.5"},
                             {"800000B0-1698938100", "Y", zoe, "PerItem", "", "Brochure", "2"},
                             {"800000B0-1698938100", "Y", zoe, "PerItem", "", "Gadget", "-5"}}));
    EXPECT_EQ(Request("<PriceLevelQueryRq").find("OwnerID"), std::string::npos);
}

// Three stages by version: above 3.0 the fields have columns, at 3.0 they are only asked for, and
// at 1.1 asking fails.
TEST_F(ListExportTest, CustomFieldsAreAskedForWithoutTheirColumnsAndNeedQbxml2) {
    // qbXML 3.0: the program has no custom-field columns, the query asks all the same.
    SpeakAtMost("3.0");
    const Table table = Export("Customer List");
    ASSERT_GE(table.size(), 2u);
    // Just the fixed columns. At 5.0 the same list has 53, three of them custom fields.
    EXPECT_EQ(table[0].size(), 50u);
    EXPECT_NE(Request("<CustomerQueryRq").find("<OwnerID>0</OwnerID>"), std::string::npos) << Request("<CustomerQueryRq");

    // qbXML 1.1: asking for them raises; the box, no rows.
    SpeakAtMost("1.1");
    Open({});
    ui_.boxes.clear();
    EXPECT_EQ(Retrieve("Vendor List", "", ""), RetrievalOutcome::Failed);
    EXPECT_EQ(model_->grid.DataRowCount(), 0u);
    EXPECT_TRUE(std::any_of(ui_.boxes.begin(), ui_.boxes.end(), [](const MessageBox& box) {
        return box.title == "Error in frmMain: Function GetVendorList";
    }));
    // The failure is raised before anything is sent. The search covers the whole test, and no
    // earlier step of it retrieves vendors.
    EXPECT_EQ(Request("<VendorQueryRq"), "");
}

TEST_F(ListExportTest, TheManufacturersPartNumberFromQbxml7On) {
    std::string company = platform::ReadFileBytes(home_ / "company.xml");
    // The literal contains the line breaks and indentation of the sample file, so reformatting
    // that file breaks the match. The assertion below stops the test then, before an insert
    // position is computed from a failed search.
    const std::string widget = "<FullName>Widget</FullName>\n      <IsActive>true</IsActive>\n      <Sublevel>0</Sublevel>";
    ASSERT_NE(company.find(widget), std::string::npos);
    company.insert(company.find(widget) + widget.size(), "\n      <ManufacturerPartNumber>W-100</ManufacturerPartNumber>");
    platform::WriteFileAtomically(home_ / "company.xml", company);
    // Gives an empty row when Widget is not found, so the at(18) of the callers throws and fails
    // the test.
    const auto widgetRow = [](const Table& table) {
        for (const auto& row : table) {
            if (row.size() > 18 && row[2] == "Widget") return row;
        }
        return std::vector<std::string>{};
    };
    EXPECT_EQ(widgetRow(Export("Item List")).at(18), "W-100");
    // The edited company file is read again and written back, so the part number is still in it.
    // Only the version differs between the two exports, and that alone empties the cell.
    SpeakAtMost("6.0");
    EXPECT_EQ(widgetRow(Export("Item List")).at(18), "");
}

// Shows the two ways of applying a name range. Without the inactive flag the range goes into the
// query and the host does the selecting. With the flag the customer query asks for every record
// with ActiveStatus All, and the reader tests the names itself.
TEST_F(ListExportTest, TheRequestsOfTheBaseAndAllRecordsReaders) {
    Open({});
    ASSERT_EQ(Retrieve("Customer List", "A", "M"), RetrievalOutcome::Completed);
    // The whole request is matched, so it also shows that a name range is sent without an
    // ActiveStatus element.
    EXPECT_NE(Request("<CustomerQueryRq").find("<CustomerQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</"
                                               "ToName></NameRangeFilter><OwnerID>0</OwnerID></CustomerQueryRq>"),
              std::string::npos)
        << Request("<CustomerQueryRq");
    ASSERT_EQ(Retrieve("Account List", "A", "M"), RetrievalOutcome::Completed);
    // Account and other name queries do not ask for custom fields, unlike those for customers and
    // vendors.
    EXPECT_EQ(Request("<AccountQueryRq").find("OwnerID"), std::string::npos) << Request("<AccountQueryRq");
    EXPECT_NE(Request("<AccountQueryRq").find("<NameRangeFilter><FromName>A</FromName><ToName>M</ToName>"),
              std::string::npos);
    ASSERT_EQ(Retrieve("Other Name List", "A", "M"), RetrievalOutcome::Completed);
    EXPECT_EQ(Request("<OtherNameQueryRq").find("OwnerID"), std::string::npos) << Request("<OtherNameQueryRq");
    ASSERT_EQ(Retrieve("Vendor List", "A", "M"), RetrievalOutcome::Completed);
    EXPECT_NE(Request("<VendorQueryRq").find("</NameRangeFilter><OwnerID>0</OwnerID>"), std::string::npos)
        << Request("<VendorQueryRq");
    // The names are compared without sorting, so this also fixes the order of the rows, as well as
    // the status text's count of 2.
    EXPECT_EQ(Column("Vendor"), (std::vector<std::string>{"East Bayshore Auto Mall", "Hardware & Co"}));
    const auto vendors = std::find(ui_.statuses.begin(), ui_.statuses.end(), "Loading 2 of 2 vendors..");
    EXPECT_NE(vendors, ui_.statuses.end());

    // Get all: no bound, active records only from the base reader.
    ASSERT_EQ(Retrieve("Customer List", "", ""), RetrievalOutcome::Completed);
    // The To box is filled with "ZZZZ" after the question is answered, yet the request below
    // contains no bound at all.
    EXPECT_EQ(model_->choices.refTo, "ZZZZ");
    EXPECT_EQ(Request("<CustomerQueryRq").find("ToName"), std::string::npos) << Request("<CustomerQueryRq");
    EXPECT_NE(Request("<CustomerQueryRq").find("<ActiveStatus>ActiveOnly</ActiveStatus><OwnerID>0</OwnerID>"),
              std::string::npos)
        << Request("<CustomerQueryRq");

    Open({"/INCLUDE_INACTIVE"});
    // The bounds are lower case and the upper one is the complete name of a job. That job is still
    // exported, which shows that the test ignores case and includes its upper end.
    ASSERT_EQ(Retrieve("Customer List", "e", "evergreen gardens:spring planting"), RetrievalOutcome::Completed);
    EXPECT_NE(Request("<CustomerQueryRq").find("<ActiveStatus>All</ActiveStatus><OwnerID>0</OwnerID>"),
              std::string::npos)
        << Request("<CustomerQueryRq");
    // The reader's own test: by the upper-cased full name, both bounds inside.
    std::vector<std::string> names = Column("Customer");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Eastern XYZ University", "Evergreen Gardens",
                                               "Evergreen Gardens:Spring Planting"}));
    // The status counts all 17 customers received, though only three pass the range test, because
    // the selection takes place after the query has answered.
    const auto loading = std::find(ui_.statuses.begin(), ui_.statuses.end(), "Loading 17 of 17 Customers..");
    EXPECT_NE(loading, ui_.statuses.end());

    // Get all: every record, past "ZZZZ" too.
    ASSERT_EQ(Retrieve("Customer List", "", ""), RetrievalOutcome::Completed);
    EXPECT_EQ(model_->grid.DataRowCount(), 17u);
}

// The box names the same function with and without the inactive flag, for instance
// GetCustomerList, whichever reader did the work. With the flag on, only the account, customer,
// vendor and item lists are tried.
TEST_F(ListExportTest, ARefusedQueryFailsTheRetrievalAndNamesTheBaseReader) {
    const std::pair<std::string, std::string> cases[] = {
        {"AccountQueryRq", "GetAccountList"},
        {"CustomerQueryRq", "GetCustomerList"},
        {"VendorQueryRq", "GetVendorList"},
        {"OtherNameQueryRq", "GetOtherNameList"},
        {"EmployeeQueryRq", "GetEmployeeList"},
        {"ItemQueryRq", "GetItemList"},
        {"ItemGroupQueryRq", "GetGroupItemList"},
        {"ItemInventoryAssemblyQueryRq", "GetAssemblyItemList"},
        {"PriceLevelQueryRq", "GetPriceLevelList"}};
    for (const bool inactiveToo : {false, true}) {
        for (const auto& [query, reader] : cases) {
            SCOPED_TRACE(query);
            if (inactiveToo && query != "AccountQueryRq" && query != "CustomerQueryRq" && query != "VendorQueryRq" &&
                query != "ItemQueryRq") {
                continue;
            }
            // refusedAfter starts at 0 and only falls, so each query named here is refused from
            // its first request on, through all the cases.
            WatchingHost::refused = query;
            Open(inactiveToo ? std::vector<std::string>{"/INCLUDE_INACTIVE"} : std::vector<std::string>{});
            // Cleared after Open, so that only boxes raised by the retrieval are judged.
            ui_.boxes.clear();
            const std::map<std::string, std::string> types = {{"AccountQueryRq", "Account List"},
                                                               {"CustomerQueryRq", "Customer List"},
                                                               {"VendorQueryRq", "Vendor List"},
                                                               {"OtherNameQueryRq", "Other Name List"},
                                                               {"EmployeeQueryRq", "Employee List"},
                                                               {"ItemQueryRq", "Item List"},
                                                               {"ItemGroupQueryRq", "Group Item List"},
                                                               {"ItemInventoryAssemblyQueryRq", "Assembly Item List"},
                                                               {"PriceLevelQueryRq", "Price Level List"}};
            const std::string type = types.at(query);
            EXPECT_EQ(Retrieve(type, "", ""), RetrievalOutcome::Failed);
            EXPECT_EQ(model_->grid.DataRowCount(), 0u);
            bool boxed = false;
            for (const MessageBox& box : ui_.boxes) {
                // A refusal must not be told to the user as an empty result; this is checked on
                // every box, not only on the one being looked for.
                EXPECT_NE(box.text, "No matching records found. Please check filter criteria and try again");
                if (box.title != "Error in frmMain: Function " + reader) continue;
                boxed = true;
                EXPECT_NE(box.text.find("(Error #3250)"), std::string::npos) << box.text;
            }
            EXPECT_TRUE(boxed);
        }
    }
}


// The column of `title` in the title row of `table`.
std::size_t At(const Table& table, std::string_view title) {
    const auto found = std::find(table[0].begin(), table[0].end(), title);
    EXPECT_NE(found, table[0].end()) << title;
    return static_cast<std::size_t>(found - table[0].begin());
}
// The row of `table` whose cell under `title` is `name`.
std::vector<std::string> RowOf(const Table& table, std::string_view title, std::string_view name) {
    const std::size_t column = At(table, title);
    for (std::size_t r = 1; r < table.size(); ++r) {
        if (table[r][column] == name) return table[r];
    }
    ADD_FAILURE() << "no row " << name;
    return std::vector<std::string>(table[0].size());
}

// A job's full name, its credit balance, its closed status and its dates,
// one before 1950; an unset credit limit is empty, a set one its amount.
TEST_F(ListExportTest, JobsWithBalancesStatusesAndDates) {
    const Table table = Export("Customer List");
    const auto patio = RowOf(table, "Customer", "Abercrombie & Kent:Patio");
    std::vector<std::string> cells;
    for (const std::string_view title : {"Balance", "Credit Limit", "Job Status", "Job Start Date", "Job Projected End",
                                         "Job End Date", "Job Description"}) {
        cells.push_back(patio[At(table, title)]);
    }
    // The job status is written as its code, "4", not as text. A credit balance keeps its minus
    // sign, and dates before 1950 keep their four-digit year.
    EXPECT_EQ(cells, (std::vector<std::string>{"-12.5", "", "4", "6/1/1949", "1/15/1950", "1/31/2024", "Stone patio"}));
    EXPECT_EQ(RowOf(table, "Customer", "Z\xC3\xBCrich Imports")[At(table, "Credit Limit")], "500");
}

// "Get all" has no upper bound: names past "ZZZZ" are exported by the base
// and the all-records readers alike.
TEST_F(ListExportTest, GetAllExportsNamesPastZZZZ) {
    for (const bool inactiveToo : {false, true}) {
        SCOPED_TRACE(inactiveToo ? "with inactive records" : "active only");
        const std::vector<std::string> more =
            inactiveToo ? std::vector<std::string>{"/INCLUDE_INACTIVE"} : std::vector<std::string>{};
        const Table customers = Export("Customer List", more);
        std::vector<std::string> names;
        for (std::size_t r = 1; r < customers.size(); ++r) names.push_back(customers[r][2]);
        // By character code both names sort after "ZZZZ": the first shares the Z, but the first
        // byte of its "ü" is 0xC3 against 0x5A for Z, and "~" is 0x7E. A bound of "ZZZZ" would
        // drop them.
        for (const std::string_view name : {"Z\xC3\xBCrich Imports", "~x"}) {
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        }
        // This name begins with "ZZZZ" and is longer, so it too sorts after that text.
        EXPECT_EQ(RowOf(Export("Vendor List", more), "Vendor", "ZZZZ Supply")[0], "8000E403-1698938100");
    }
}

// Multicurrency: the customer and vendor lists gain their currency column,
// each list keeps its own owner's fields only.
TEST_F(ListExportTest, MultiCurrencyAddsTheCurrencyAndEachOwnersFields) {
    std::string company = platform::ReadFileBytes(home_ / "company.xml");
    const std::string off = "<IsMultiCurrencyOn>false</IsMultiCurrencyOn>";
    // Changes the preference in the company file before the first export, since it decides which
    // columns the layout has.
    company.replace(company.find(off), off.size(), "<IsMultiCurrencyOn>true</IsMultiCurrencyOn>");
    platform::WriteFileAtomically(home_ / "company.xml", company);

    const Table customers = Export("Customer List");
    ASSERT_GE(customers.size(), 2u);
    EXPECT_EQ(customers[0].size(), 54u);  // 50, the currency, three "Customer" fields
    // The currency takes column 50 directly after the fixed ones and moves the custom fields on by
    // one, so their numbers in the other tests hold only without multicurrency.
    EXPECT_EQ(std::vector<std::string>(customers[0].begin() + 50, customers[0].end()),
              (std::vector<std::string>{"Currency", "Region Code", "Sync Flag", "Spouse's Name"}));
    EXPECT_EQ(RowOf(customers, "Customer", "Z\xC3\xBCrich Imports")[At(customers, "Currency")], "Euro");
    for (const auto& row : customers) EXPECT_EQ(row.size(), customers[0].size());

    const Table vendors = Export("Vendor List");
    ASSERT_GE(vendors.size(), 2u);
    const auto zzzz = RowOf(vendors, "Vendor", "ZZZZ Supply");
    EXPECT_EQ(zzzz[At(vendors, "Currency")], "Euro");
    EXPECT_EQ(zzzz[At(vendors, "Shelf")], "V-7");
    // "Region Code" belongs to customers, so it must not show up among the vendors, while "Shelf"
    // above is a vendor field and does.
    EXPECT_EQ(std::find(vendors[0].begin(), vendors[0].end(), "Region Code"), vendors[0].end());
}

// Vendor cells 24 to 31; an account's cells, a non-posting account's type
// text; an other name's 24 cells with its hostile name intact; a
// subaccount range-tested by its full name.
TEST_F(ListExportTest, VendorAccountAndOtherNameCells) {
    const Table vendors = Export("Vendor List");
    const auto zzzz = RowOf(vendors, "Vendor", "ZZZZ Supply");
    // Column 24 is the balance, written as "0". From 26 on come the name on the check, notes,
    // terms, vendor type, tax number and 1099 flag, and 27 holds the tab, quotes and CR LF in one
    // cell.
    EXPECT_EQ(Cells(zzzz, {24, 25, 26, 27, 28, 29, 30, 31}),
              (std::vector<std::string>{"0", "", "ZZZZ Supply GmbH", kHostileNotes, "Net 30", "Suppliers",
                                        "12-3456789", "Y"}));

    const Table accounts = Export("Account List");
    EXPECT_EQ(RowOf(accounts, "Account Name", "Cost of Goods Sold:Parts"),
              (std::vector<std::string>{"8000E40F-1698938100", "Y", "Cost Of Goods Sold", "Cost of Goods Sold:Parts",
                                        "5010", "", "", "12.5"}));
    EXPECT_EQ(RowOf(accounts, "Account Name", "Estimates")[2], "Non Posting");

    const Table others = Export("Other Name List");
    EXPECT_EQ(others[0].size(), 24u);
    // The literal is split after \x96 because "d" is a hexadecimal digit: written together, the
    // escape would take it in and no longer mean a single byte.
    const auto lessor = RowOf(others, "Other Name", "\xC3\x96""d\xC3\xB6n & \"Partner\" <Lessor>");
    EXPECT_EQ(Cells(lessor, {3, 4, 9, 13, 17}),
              (std::vector<std::string>{"\xC3\x96""d\xC3\xB6n & \"Partner\" <Lessor>", "Ring 4", "Wien", "L-77",
                                        "+43 1 555 0100"}));

    // The all-records reader tests a subaccount by its full name.
    Open({"/INCLUDE_INACTIVE"});
    // The subaccount's full name is the parent's name with ":PARTS" added, so it is longer than
    // this upper bound and falls outside. The bound ending in ":q" below lets it in, because "P"
    // sorts before "Q".
    ASSERT_EQ(Retrieve("Account List", "cost", "cost of goods sold"), RetrievalOutcome::Completed);
    EXPECT_EQ(Column("Account Name"), (std::vector<std::string>{"Cost of Goods Sold"}));
    ASSERT_EQ(Retrieve("Account List", "cost", "cost of goods sold:q"), RetrievalOutcome::Completed);
    std::vector<std::string> names = Column("Account Name");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cost of Goods Sold", "Cost of Goods Sold:Parts"}));
}

// The item kinds the sample adds: a sales-tax group and a fixed asset give
// three cells; a non-inventory item with both sides reads the seven block
// cells from them; a service for sales at 12.5 with its income account;
// a 5 percent discount; the 7.0 cells by kind, empty at 6.0.
TEST_F(ListExportTest, TheItemListsBlocksKindsAndUnitsOfMeasure) {
    const auto byName = [](const Table& table) {
        std::map<std::string, std::vector<std::string>> rows;
        for (std::size_t r = 1; r < table.size(); ++r) rows[table[r][2]] = table[r];
        return rows;
    };
    using Row = std::vector<std::string>;
    const std::string zoe = "Zo\xC3\xAB & \"Sons\" <Fitting>";
    const std::string fitting = "Fitting, \"on site\"\tby the hour\r\nsecond line";
    const auto items = byName(Export("Item List"));
    // Columns 3 to 19 are 17 cells, and the one item field makes 18.
    const Row blank(18, "");  // cells 3 to 19 and the item field
    for (const auto& [name, type] : {std::pair<std::string, std::string>{"Combined Tax", "Sales Tax Group"},
                                     {"Pickup Truck", "Fixed Asset"}}) {
        const Row& row = items.at(name);
        EXPECT_EQ(row[1], type);
        EXPECT_EQ(Row(row.begin() + 3, row.end()), blank) << name;
    }
    // This item has a purchase side and a sales side, so both descriptions, the cost of 12.5 and
    // the price of 40, the vendor and the expense account are all filled. Brochure, the same kind
    // with one side, leaves its purchase cells empty.
    EXPECT_EQ(Row(items.at("Banner").begin() + 1, items.at("Banner").end()),
              (Row{"Non Inventory", "Banner", "Y", "Banner blank", "12.5", "Printed banner", "40", "Hardware & Co",
                   "Tax", "Sales", "Cost of Goods Sold", "", "", "", "", "", "", "BN-2", "Count Units", ""}));
    // Without a purchase side, the description and the price of 12.5 go to the sales columns 6 and
    // 7, and columns 4 and 5 stay empty. The text with tab, quotes and CR LF must stay one cell.
    EXPECT_EQ(Row(items.at(zoe).begin() + 1, items.at(zoe).end()),
              (Row{"Service", zoe, "Y", "", "", fitting, "12.5", "", "Tax", "Sales:Consulting Income", "", "", "", "", "", "",
                   "", "", "Count Units", ""}));
    EXPECT_EQ(items.at("Gizmo")[18], "");
    EXPECT_EQ(items.at("Gizmo")[19], "Count Units");
    // The discount's percentage stands in the sales price column as a bare number, without a
    // percent sign.
    EXPECT_EQ(items.at("Loyalty Discount")[7], "5");

    SpeakAtMost("6.0");
    const auto early = byName(Export("Item List"));
    for (const std::string& name : {std::string("Banner"), zoe, std::string("Gizmo"), std::string("Widget")}) {
        // Takes columns 18 and 19, the part number and the unit of measure, since the end position
        // 20 is not included. The columns remain at 6.0 and only their cells are empty.
        EXPECT_EQ(Row(early.at(name).begin() + 18, early.at(name).begin() + 20), (Row{"", ""})) << name;
    }
}

// The type text decides exactly: "fixedpercentage" is not "FixedPercentage",
// so the level takes the per-item branch, and without item prices it gives
// no row.
TEST_F(ListExportTest, APriceLevelTypeOfAnotherCaseIsPerItem) {
    std::string company = platform::ReadFileBytes(home_ / "company.xml");
    const std::string fixed = "<PriceLevelType>FixedPercentage</PriceLevelType>";
    // Only the first occurrence is replaced, which changes the single fixed level of the sample.
    company.replace(company.find(fixed), fixed.size(), "<PriceLevelType>fixedpercentage</PriceLevelType>");
    platform::WriteFileAtomically(home_ / "company.xml", company);
    const Table levels = Export("Price Level List");
    // The unchanged sample gives five: titles, one row for the fixed level and three item prices.
    // The altered level loses its row, which leaves four.
    ASSERT_EQ(levels.size(), 4u);
    for (std::size_t r = 1; r < levels.size(); ++r) EXPECT_EQ(levels[r][3], "PerItem") << r;
}


// The "Item" fields close an item row after "Unit of Measure", each in its
// column (a second field the items carry no value of stays empty); with no
// "Item" field the row ends there.
TEST_F(ListExportTest, TheItemFieldsCloseTheRowAfterTheUnitOfMeasure) {
    const std::string company = platform::ReadFileBytes(home_ / "company.xml");
    // The two elements are matched together with the line break and indentation between them, so
    // the text has to agree with the sample file exactly; the assertion below guards both uses.
    const std::string shelf = "<AssignToObject>Item</AssignToObject>\n      <AssignToObject>Vendor</AssignToObject>";
    ASSERT_NE(company.find(shelf), std::string::npos);
    const std::string bin = "    <DataExtDefRet>\n      <OwnerID>0</OwnerID>\n      <DataExtID>9</DataExtID>\n"
                            "      <DataExtName>Bin</DataExtName>\n      <DataExtType>STR255TYPE</DataExtType>\n"
                            "      <AssignToObject>Item</AssignToObject>\n    </DataExtDefRet>\n";
    std::string twoFields = company;
    // The new definition goes in ahead of the first existing one. Its column is expected before
    // "Shelf" below.
    twoFields.insert(twoFields.find("    <DataExtDefRet>"), bin);
    platform::WriteFileAtomically(home_ / "company.xml", twoFields);
    const Table two = Export("Item List");
    ASSERT_GE(two.size(), 2u);
    // Column 19 is the last fixed one, so everything from there on is the unit of measure and the
    // item fields.
    EXPECT_EQ(std::vector<std::string>(two[0].begin() + 19, two[0].end()),
              (std::vector<std::string>{"Unit of Measure", "Bin", "Shelf"}));
    const auto fitting = RowOf(two, "Item Name", "Zo\xC3\xAB & \"Sons\" <Fitting>");
    EXPECT_EQ(std::vector<std::string>(fitting.begin() + 19, fitting.end()),
              (std::vector<std::string>{"Count Units", "", ""}));

    // Starts again from the text read at the beginning, not from the variant just written, so the
    // added field "Bin" is not in it.
    std::string noField = company;
    noField.replace(noField.find(shelf), shelf.size(), "<AssignToObject>Vendor</AssignToObject>");
    platform::WriteFileAtomically(home_ / "company.xml", noField);
    const Table none = Export("Item List");
    ASSERT_GE(none.size(), 2u);
    // Twenty fixed columns and nothing after them; the title row is checked for the same width in
    // the loop below.
    EXPECT_EQ(none[0].size(), 20u);
    EXPECT_EQ(none[0].back(), "Unit of Measure");
    for (const auto& row : none) EXPECT_EQ(row.size(), 20u);
}

// An employee without a type or a gender: "" and "0".
TEST_F(ListExportTest, AnEmployeeWithoutTypeOrGender) {
    std::string company = platform::ReadFileBytes(home_ / "company.xml");
    // Both elements are removed in one piece, with their line breaks, so that the record really
    // lacks them rather than holding empty ones.
    const std::string jane = "<EmployeeType>Regular</EmployeeType>\n      <Gender>Female</Gender>\n";
    ASSERT_NE(company.find(jane), std::string::npos);
    company.erase(company.find(jane), jane.size());
    platform::WriteFileAtomically(home_ / "company.xml", company);
    const Table table = Export("Employee List");
    const auto row = RowOf(table, "Employee", "Jane Doe");
    // The type is a text and stays empty when missing, whereas the gender is a code and falls back
    // to "0".
    EXPECT_EQ(Cells(row, {2, 6}), (std::vector<std::string>{"", "0"}));
}

// QuickBooks' Australian edition at qbXML 6.0 (sandbox/testdata/au-6.xml),
// whose list queries take no ActiveStatus and no custom fields and which
// has no custom-field definitions query: the program starts without a box
// and without custom fields, and the customer, vendor, account and item
// lists export the company's records; all records with the inactive ones is
// refused, naming the edition, with nothing sent.
TEST_F(ListExportTest, AnAustralianQbxml60CompanyExportsItsLists) {
    // The fixture's folder already holds a company.xml, so overwriting has to be allowed. The copy
    // comes before the first Records call, which would otherwise keep the sample company in
    // memory.
    std::filesystem::copy_file(std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / "au-6.xml",
                               home_ / "company.xml", std::filesystem::copy_options::overwrite_existing);
    for (const RoundTrip& trip : kRoundTrips) {
        if (trip.exportType != "Customer List" && trip.exportType != "Vendor List" &&
            trip.exportType != "Account List") {
            continue;
        }
        SCOPED_TRACE(trip.exportType);
        const Table table = Export(trip.exportType);
        // GoogleTest evaluates the streamed message only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().title << ": " << ui_.boxes.front().text;
        EXPECT_FALSE(model_->options.CustomFieldsEnabled);
        std::vector<std::vector<std::string>> expected, read;
        for (const pugi::xml_node record : Records(trip.recordElement, false)) {
            expected.push_back(trip.expected(record));
        }
        for (std::size_t r = 1; r < table.size(); ++r) read.push_back(trip.picked(table[r]));
        std::sort(expected.begin(), expected.end());
        std::sort(read.begin(), read.end());
        // Two empty lists would compare equal, so this makes sure that the company really has such
        // records.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(read, expected);
    }
    const Table items = Export("Item List");
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.boxes.front().title << ": " << ui_.boxes.front().text;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1][At(items, "Item Name")], "Catering");
    // Every request since the start of the test is searched, so the three checks cover all four
    // exports above together.
    EXPECT_EQ(Request("<DataExtDefQueryRq"), "");
    EXPECT_EQ(Request("<ActiveStatus>"), "");
    EXPECT_EQ(Request("<OwnerID>"), "");

    // The other lists export, or are refused for the edition, never by
    // QuickBooks' parser.
    int refused = 0;
    for (const char* type : {"Employee List", "Other Name List", "Group Item List", "Assembly Item List",
                             "Price Level List"}) {
        Open({});
        ui_.boxes.clear();
        // The outcome is not checked, because the lists differ in it; the boxes tell which were
        // refused.
        Retrieve(type, "", "");
        for (const MessageBox& box : ui_.boxes) {
            // Boxes with other titles, such as a notice that nothing was found, are no refusals
            // and are not counted.
            if (!box.title.starts_with("Error in")) continue;
            ++refused;
            EXPECT_NE(box.text.find("Australian edition (qbXML AU6.0)"), std::string::npos) << type << ": " << box.text;
        }
    }
    EXPECT_EQ(refused, 4);  // all but the employees

    Open({"/INCLUDE_INACTIVE"});
    ui_.boxes.clear();
    // Marked after Open, so the loop at the end looks only at what the retrieval itself sent.
    const std::size_t sent = WatchingHost::requests.size();
    EXPECT_EQ(Retrieve("Customer List", "", ""), RetrievalOutcome::Failed);
    EXPECT_EQ(model_->grid.DataRowCount(), 0u);
    const auto box = std::find_if(ui_.boxes.begin(), ui_.boxes.end(), [](const MessageBox& b) {
        return b.title == "Error in frmMain: Function GetCustomerList";
    });
    ASSERT_NE(box, ui_.boxes.end());
    EXPECT_NE(box->text.find("Australian edition (qbXML AU6.0) takes no ActiveStatus"), std::string::npos) << box->text;
    // The customer query must be absent from the new requests, which shows that the program
    // refused by itself before asking the host. Other requests are allowed.
    for (std::size_t r = sent; r < WatchingHost::requests.size(); ++r) {
        EXPECT_EQ(WatchingHost::requests[r].find("<CustomerQueryRq"), std::string::npos) << WatchingHost::requests[r];
    }
}

}  // namespace
}  // namespace tessaly
