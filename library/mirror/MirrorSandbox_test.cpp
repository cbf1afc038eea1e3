// The mirror end to end against the sandbox host, on SQLite and on
// MariaDB: every landed list kind and the test kind of invoices mirrored
// through their collections, and a class deleted in QuickBooks leaving the
// table at the next Update.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "library/lists/Classes.h"
#include "library/mirror/MirrorSettings.h"
#include "library/mirror/MirrorTestSupport.h"
#include "library/records/TxnTestInvoice.h"
#include "library/session/Company.h"
#include "library/session/QBConnection.h"
#include "library/session/QuadrelGlobals.h"
#include "platform/files/TemporaryFolder.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

using testing::Backend;

class MirrorSandboxTest : public testing::MirrorTest {
protected:
    void ConnectSession() override {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        ASSERT_FALSE(sample.empty()) << "the sample company is not installed";
        company_file_ = folder_ / "company.xml";
        std::filesystem::copy_file(sample, company_file_);
        qbsandbox::RegisterSandboxProcessors();
        ASSERT_EQ(QuadrelGlobals::QBConnect("quadrel-mirror-test", "Quadrel mirror tests", 2, company_file_.string()),
                  0);
    }
    platform::TemporaryFolder folder_;
    std::filesystem::path company_file_;
};

TEST_P(MirrorSandboxTest, EveryLandedListKindMirrorsThroughItsCollection) {
    const auto company = QuadrelGlobals::Company();
    struct Kind {
        const char* getter;
        const char* table;
    };
    const Kind kinds[] = {{"Classes", "class"},           {"CustomerTypes", "customertype"},
                          {"JobTypes", "jobtype"},         {"VendorTypes", "vendortype"},
                          {"ShipMethods", "shipmethod"},   {"PaymentMethods", "paymentmethod"},
                          {"CustomerMessages", "customermsg"}, {"SalesTaxCodes", "salestaxcode"},
                          {"PriceLevels", "pricelevel"},   {"Terms", "terms"},
                          {"CurrencyTypes", "currency"}};
    QuadrelGlobals::QBConnection()->SetDatabaseMode(ywDBOverwrite);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.getter);
        const std::shared_ptr<yxList> list = company->ListCollectionNamed(kind.getter);
        ASSERT_NE(list, nullptr);
        const long held = list->GetAll(0, {});
        list->GetAll(0, Target());
        EXPECT_EQ(list->Errors()->Count(), 0);
        EXPECT_EQ(Count(kind.table), held);
        EXPECT_EQ(Value("SELECT count(*) FROM history WHERE TableName = '" + std::string(kind.table) + "'"), "1");
    }
    EXPECT_EQ(Count("standardterms") + Count("datedriventerms"), Count("terms"));

    testing::LinedInvoices invoices;
    const long held = invoices.GetAll(true);
    ASSERT_GT(held, 0);
    invoices.GetAll(true, 0, qbPaidStatusAll, Target());
    EXPECT_EQ(Count("invoice"), held);
    EXPECT_GT(Count("invoicelinedetail"), 0);
}

TEST_P(MirrorSandboxTest, AClassDeletedInQuickBooksLeavesTheTableAtTheNextUpdate) {
    const auto connection = QuadrelGlobals::QBConnection();
    connection->SetDatabaseMode(ywDBUpdate);
    Classes reader;
    reader.GetAll(0, Target());
    const std::int64_t mirrored = Count("class");
    ASSERT_GT(mirrored, 1);

    const auto classes = QuadrelGlobals::Classes();
    const auto added = classes->Add("Mirror Test Class");
    ASSERT_EQ(classes->Commit(), 0);
    reader.GetAll(0, Target());
    ASSERT_EQ(Count("class"), mirrored + 1);

    classes->Delete(added->ListID());
    reader.GetAll(0, Target());
    EXPECT_EQ(Count("class"), mirrored);
    EXPECT_EQ(Value("SELECT count(*) FROM class WHERE ListID = '" + added->ListID() + "'"), "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, MirrorSandboxTest, ::testing::Values(Backend::SQLite, Backend::MariaDB),
                         testing::BackendName);

}  // namespace
}  // namespace quadrel
