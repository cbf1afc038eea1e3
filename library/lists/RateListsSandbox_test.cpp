// Terms, sales tax codes, price levels, tax codes and currencies against the
// sandbox host: a copy of a company is opened through the connection as
// QuickBooks would have it open, and the lists add, query, modify and
// delete through it for real, every request checked against Intuit's
// definitions of its version.
#include <gtest/gtest.h>

#include <filesystem>

#include "library/engine/ListRefAccess.h"
#include "library/engine/ListRefs.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/lists/CurrencyTypes.h"
#include "library/lists/PriceLevels.h"
#include "library/lists/SalesTaxCodes.h"
#include "library/lists/TaxCodes.h"
#include "library/lists/Terms.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// Markup characters and a letter beyond ASCII in one name.
constexpr const char* kOddName = "Zo\xC3\xAB & \"Sons\" <Ltd>";

class RateListsSandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("HOME", folder.Path().string());
        environment.Set("XDG_CONFIG_HOME", (folder / "config").string());
        Module();  // the thread's start-up first: it resets the session's switches
        qbsandbox::RegisterSandboxProcessors();
    }
    void TearDown() override {
        if (connection) connection->CloseConnection();
    }

    // Connects to a copy of `company_file`; the company root afterwards.
    std::shared_ptr<Company> Open(const std::filesystem::path& company_file) {
        if (company_file.empty()) return nullptr;
        const auto copy = folder / company_file.filename();
        std::filesystem::copy_file(company_file, copy);
        connection = std::make_shared<QBConnection>();
        if (connection->Connect("quadrel-test", "Quadrel list tests", 0, copy.string()) != 0) return nullptr;
        return CurrentCompany();
    }
    std::shared_ptr<Company> OpenSample() { return Open(qbsandbox::DefaultSampleCompany()); }

    platform::TemporaryFolder folder;
    platform::ScopedEnvironment environment;
    ScopedSessionForTesting session;
    std::shared_ptr<QBConnection> connection;
};

#define REQUIRE_COMPANY(company) \
    if (!(company)) GTEST_SKIP() << "the sample company is not installed"

TEST_F(RateListsSandboxTest, TermsOfBothKindsAreAddedReadBackUsedAndDeleted) {
    const auto company = OpenSample();
    REQUIRE_COMPANY(company);
    const auto terms = company->Terms();
    ASSERT_GT(terms->GetAll(), 0);
    ASSERT_EQ(terms->Errors()->Count(), 0);

    terms->Clear();
    auto standard = terms->AddStandard("Net 45 test", true, 45, 10, Amount::FromWhole(2));
    auto date_driven = terms->AddDateDriven("20th test", 20, true, 5, Amount::FromUnits(15000), 7);
    EXPECT_EQ(terms->Commit(), 0);
    ASSERT_FALSE(standard->ListID().empty());
    ASSERT_EQ(date_driven->ObjectState(), ywObjectStateClean);

    // Read back by a fresh collection over both kinds, each as its class.
    Terms reader;
    ASSERT_GT(reader.GetAll(), 2);
    ASSERT_EQ(reader.Errors()->Count(), 0);
    const auto standard_back = std::get<std::shared_ptr<StandardTerm>>(Terms::CastObject(reader.Item("Net 45 test")));
    EXPECT_EQ(standard_back->DueDays(), "45");
    EXPECT_EQ(standard_back->DiscountPercent(), Amount::FromWhole(2));
    const auto date_back = std::get<std::shared_ptr<DateDrivenTerm>>(Terms::CastObject(reader.Item("20th test")));
    EXPECT_EQ(date_back->DayOfMonthDue(), 20);
    EXPECT_EQ(date_back->DueNextMonthDays(), 7);
    EXPECT_EQ(date_back->DiscountDayOfMonth(), 5);
    EXPECT_EQ(reader.GetAll(qbDateDrivenTerms), 2);  // with the sample's own

    // As an invoice takes its due date: through a terms reference.
    terms->Clear();
    auto ref = yxListObjectRef::Make(15);
    ListRefAccess::SetFullName(*ref, "20th test");
    const auto term = std::dynamic_pointer_cast<yxTerm>(ref->Object());
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(term->CalculateDueDate(OleDate::FromParts(2024, 3, 14)), OleDate::FromParts(2024, 4, 20));
    EXPECT_EQ(term->CalculateDueDate(OleDate::FromParts(2024, 3, 12)), OleDate::FromParts(2024, 3, 20));

    EXPECT_EQ(terms->Delete(standard->ListID(), qbStandardTerms), 0);
    EXPECT_EQ(terms->Delete(date_driven->ListID(), qbDateDrivenTerms), 0);
    EXPECT_FALSE(terms->ItemExists("20th test"));
    reader.GetAll();
    EXPECT_FALSE(reader.ItemExists("Net 45 test"));
    EXPECT_FALSE(reader.ItemExists("20th test"));
    // The wrong kind is refused by QuickBooks.
    EXPECT_THROW(terms->Delete(standard_back->ListID(), qbDateDrivenTerms), Error);
}

TEST_F(RateListsSandboxTest, ASalesTaxCodeOfMarkupCharactersIsAddedAndReadBack) {
    const auto company = OpenSample();
    REQUIRE_COMPANY(company);
    const auto codes = company->SalesTaxCodes();
    ASSERT_EQ(codes->GetAll(), 2);
    EXPECT_TRUE(codes->Member("Tax")->IsTaxable());
    EXPECT_FALSE(codes->Member("Non")->IsTaxable());

    auto added = codes->Add("&<\"", kOddName, true);
    EXPECT_EQ(codes->Commit(), 0);
    EXPECT_EQ(added->ObjectState(), ywObjectStateClean);

    SalesTaxCodes reader;
    auto back = reader.GetByFullName("&<\"", {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ListID(), added->ListID());
    EXPECT_EQ(back->Description(), kOddName);
    EXPECT_TRUE(back->IsTaxable());

    // A name beyond three characters stops at the list's own check.
    codes->Add("Long", "four letters");
    EXPECT_THROW(codes->Commit(), Error);
    EXPECT_EQ(codes->Member("Long")->ObjectState(), ywObjectStateNew);
}

TEST_F(RateListsSandboxTest, APerItemPriceLevelIsAddedReadBackAndModified) {
    const auto company = OpenSample();
    REQUIRE_COMPANY(company);
    const auto levels = company->PriceLevels();
    auto level = levels->Add(kOddName, true, "PerItem");
    level->PriceLevelsPerItem()->Add("Widget", 12.5);
    level->PriceLevelsPerItem()->Add("Consulting", 95);
    EXPECT_EQ(levels->Commit(), 0);
    ASSERT_EQ(level->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(level->PriceLevelsPerItem()->Count(), 2);

    // Read back into the emptied master collection.
    levels->Clear();
    auto back = levels->GetByFullName(kOddName, {});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PriceLevelType(), "PerItem");
    EXPECT_EQ(back->ObjectState(), ywObjectStateClean);
    ASSERT_EQ(back->PriceLevelsPerItem()->Count(), 2);
    EXPECT_EQ(back->PriceLevelsPerItem()->Item("Widget")->CustomPrice(), 12.5);
    const std::string sequence = back->EditSequence();
    EXPECT_EQ(levels->Commit(), 0);  // nothing changed, nothing sent
    EXPECT_EQ(back->EditSequence(), sequence);

    back->PriceLevelsPerItem()->Item("Consulting")->SetCustomPrice(99.75);
    EXPECT_EQ(back->ObjectState(), ywObjectStateDirty);
    EXPECT_EQ(levels->Commit(), 0);
    EXPECT_EQ(back->ObjectState(), ywObjectStateClean);
    EXPECT_NE(back->EditSequence(), sequence);

    PriceLevels again;
    auto read_again = again.GetByFullName(kOddName, {});
    ASSERT_NE(read_again, nullptr);
    EXPECT_EQ(read_again->PriceLevelsPerItem()->Item("Consulting")->CustomPrice(), 99.75);
    EXPECT_EQ(read_again->PriceLevelsPerItem()->Item("Widget")->CustomPrice(), 12.5);

    // The sample's fixed level, by name range as the exporter reads it.
    EXPECT_GE(again.GetByNameRange("A", "Z"), 1);
    EXPECT_EQ(again.Member("Wholesale 10%")->PriceLevelFixedPercentage(), -10.0);
}

TEST_F(RateListsSandboxTest, ACanadianCompanyLoadsItsTaxCodesWhole) {
    const auto company = Open(std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / "ca-3.xml");
    REQUIRE_COMPANY(company);
    const auto codes = company->TaxCodes();
    // The request names no active status, and QuickBooks answers such a
    // query with the active codes.
    ASSERT_EQ(codes->GetAll(), 1);
    EXPECT_EQ(codes->Errors()->Count(), 0);
    EXPECT_EQ(codes->Member("G")->Tax1Rate(), 7.0);
    EXPECT_TRUE(codes->Member("G")->Tax2Exempt());
    EXPECT_EQ(codes->Member("G")->Description(), "GST");

    // As a sales transaction's customer tax code finds it: by reference.
    codes->Clear();
    auto ref = yxListObjectRef::Make(54);
    ListRefAccess::SetFullName(*ref, "e");
    auto found = ref->Object();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ListID(), "80000021-1698938100");
    EXPECT_FALSE(codes->Member("E")->IsActive());
    EXPECT_EQ(codes->Count(), 1);

    EXPECT_EQ(codes->Delete("80000021-1698938100"), 0);
    EXPECT_EQ(codes->Count(), 0);
    EXPECT_EQ(codes->GetByFullName("E"), nullptr);
}

TEST_F(RateListsSandboxTest, AnAustralianCompanyDeletesNoTaxCodeAndSendsNothing) {
    const auto company = Open(std::filesystem::path(QUADREL_SOURCE_DIR) / "sandbox" / "testdata" / "au-6.xml");
    REQUIRE_COMPANY(company);
    // From here every request is counted on its way to the host.
    const auto host = Session().RequestProcessor;
    const std::string ticket = Session().SessionTicket;
    const auto recorder = std::make_shared<platform::testing::RecordingProcessor>();
    recorder->SetResponder([host, ticket](const std::string& request) { return host->ProcessRequest(ticket, request); });
    Session().RequestProcessor = recorder;
    try {
        company->TaxCodes()->Delete("80000021-1698938100");
        ADD_FAILURE() << "deleted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040402u);
        EXPECT_EQ(e.Source(), "TaxCode");
    }
    EXPECT_TRUE(recorder->Requests().empty());
    Session().RequestProcessor = host;
}

TEST_F(RateListsSandboxTest, CurrenciesAreRead) {
    const auto company = OpenSample();
    REQUIRE_COMPANY(company);
    const auto currencies = company->CurrencyTypes();
    EXPECT_GE(currencies->GetAll(), 0);
    EXPECT_EQ(currencies->Errors()->Count(), 0);
    EXPECT_THROW(company->TaxCodes(), Error);  // a US company
}

}  // namespace
}  // namespace quadrel
