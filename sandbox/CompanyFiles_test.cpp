// Every company the tree holds (the sample company, the test companies)
// and the generator's, held to QuickBooks' own form: each record is what
// its host would answer, by the Ret definition of the host's last qbXML
// version and edition; and to its own books: totals, tax, what payments
// applied, balances and links agree with each other (Consistency.h).
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "platform/files/Files.h"
#include "sandbox/Generator.h"
#include "sandbox/KindTable.h"
#include "sandbox/MessageCheck.h"
#include "sandbox/testing/Consistency.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

// The records of a company file: the single records, the entries of each
// section, and the stored reports' results.
std::vector<pugi::xml_node> RecordsOf(pugi::xml_node root) {
    std::vector<pugi::xml_node> records;
    for (pugi::xml_node child : root.children()) {
        const std::string_view name = child.name();
        if (name.ends_with("Ret")) {
            records.push_back(child);
        } else if (name == "Reports") {
            for (pugi::xml_node stored : child.children("StoredReport")) records.push_back(stored.child("ReportRet"));
        } else {
            for (pugi::xml_node record : child.children()) records.push_back(record);
        }
    }
    return records;
}

// One line per record that breaks its definition.
std::string Problems(const std::string& text) {
    pugi::xml_document document;
    if (!document.load_string(text.c_str())) return "not well-formed";
    const pugi::xml_node root = document.child("QBSandboxCompany");
    const pugi::xml_node host = root.child("HostRet");
    std::string problems;
    std::string_view lastVersion;
    for (pugi::xml_node supported : host.children("SupportedQBXMLVersion")) lastVersion = supported.child_value();
    const MessageDefinitions* definitions = DefinitionsFor(lastVersion, host.child_value("Country"));
    if (definitions == nullptr) return "no definitions for the host's version";
    for (pugi::xml_node record : RecordsOf(root)) {
        const ElementDefinition* definition = definitions->Record(record.name());
        if (definition == nullptr) {
            problems += std::string(record.name()) + ": no such record in qbXML " + definitions->Version() + "\n";
            continue;
        }
        const CheckResult result = CheckElement(*definition, record, VersionNumber(lastVersion), CheckOf::Record);
        if (result.Refused()) problems += result.fault + "\n";
        if (result.status) problems += std::string(record.name()) + ": " + result.status->message + "\n";
    }
    return problems;
}

TEST(sandbox_CompanyFiles, EveryRecordIsInItsHostsForm) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    const std::vector<std::filesystem::path> files = testing::TreeCompanies();
    EXPECT_GE(files.size(), 5u);
    for (const std::filesystem::path& file : files) {
        EXPECT_EQ(Problems(platform::ReadFileBytes(file)), "") << file;
    }
}

TEST(sandbox_CompanyFiles, GeneratedCompaniesAreInTheirHostsFormToo) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    GeneratorOptions options;
    options.customers = 30;
    options.invoices = 40;
    EXPECT_EQ(Problems(GenerateCompany(options)), "");
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(sandbox_CompanyFiles, EveryCompanyAgreesWithItself) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    const std::vector<std::filesystem::path> files = testing::TreeCompanies();
    EXPECT_GE(files.size(), 5u);
    for (const std::filesystem::path& file : files) {
        EXPECT_EQ(Joined(testing::Inconsistencies(*Company::Load(file))), "") << file;
    }
    GeneratorOptions options;
    options.customers = 30;
    options.invoices = 40;
    EXPECT_EQ(Joined(testing::Inconsistencies(*Company::FromText(GenerateCompany(options), "generated.xml"))), "");
}

// The walk finds what a company's records contradict: an invoice that
// says it is open while a payment paid it, the payment's customer whose
// balance misses it, a bill for more than its lines, a journal entry whose
// debits are not its credits.
TEST(sandbox_CompanyFiles, TheWalkNamesWhatTheRecordsContradict) {
    QBSANDBOX_REQUIRE_DEFINITIONS();
    std::string text = platform::ReadFileBytes(testing::SampleCompany());
    const auto replace = [&](std::string_view from, std::string_view to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("<AppliedAmount>-50.00</AppliedAmount>\n      <BalanceRemaining>0.00</BalanceRemaining>",
            "<AppliedAmount>0.00</AppliedAmount>\n      <BalanceRemaining>50.00</BalanceRemaining>");
    replace("<AmountDue>610.00</AmountDue>", "<AmountDue>620.00</AmountDue>");
    replace("<Amount>200.00</Amount>\n        <Memo>Monthly depreciation</Memo>\n      </JournalDebitLine>",
            "<Amount>210.00</Amount>\n        <Memo>Monthly depreciation</Memo>\n      </JournalDebitLine>");
    const std::string faults = Joined(testing::Inconsistencies(*Company::FromText(text, "broken.xml")));
    for (const char* fault : {
             "Invoice 1006 (130-1698938100): BalanceRemaining is 50.00; its records make it 0.00",
             "Invoice 1006 (130-1698938100): AppliedAmount is 0.00; its records make it -50.00",
             "Customer \"Zoë & \"Sons\" <Ltd>\" (80000060-1698938100): Balance is",
             "Bill H-2231 (118-1698938100): AmountDue is 620.00; its records make it 610.00",
             "JournalEntry GJ-1 (124-1698938100): debits 210.00 and credits 200.00",
         }) {
        EXPECT_NE(faults.find(fault), std::string::npos) << fault << "\n" << faults;
    }
}

}  // namespace
}  // namespace qbsandbox
