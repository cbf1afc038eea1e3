// Custom fields against the sandbox host: a field is defined for
// customers, a customer is given a value, and both are read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/DataExtension.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/session/Company.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "sandbox/SandboxProcessor.h"

namespace quadrel {
namespace {

// Runs custom fields end to end against the sandbox host on a private copy of the sample company.
// The constructor copies the file, opens a session and installs the processor and a one-collection
// company in the shared session state, which the record classes then use for their requests. The
// test commits a definition first, because the value written to the customer afterwards belongs to
// that field. Fresh collections do the reading back, so the checks see what the host stored.
class DataExtensionSandboxTest : public ::testing::Test {
protected:
    static constexpr CompanyCollectionRow kRows[] = {
        detail::CollectionRow<DataExtensionDefinitions>("CustomFields", CollectionMade::Owned, true, "", false,
                                                        CollectionGuard::AnyEdition,
                                                        CollectionRole::PublicDefinitions),
    };

    DataExtensionSandboxTest() {
        const std::filesystem::path sample = qbsandbox::DefaultSampleCompany();
        // Leaves company_file empty when there is no sample, which is the sign SetUp uses to skip
        // the test.
        if (sample.empty()) return;
        company_file = folder / "company.xml";
        // The test commits changes, so it works on a copy and leaves the installed sample as it
        // was.
        std::filesystem::copy_file(sample, company_file);
        Module();
        processor->OpenConnection("", "Quadrel record tests");
        session.Version(13.0).Connected(processor->BeginSession(company_file.string(), 2)).ErrorMode(true);
        Session().RequestProcessor = processor;
        Session().CompanyRoot = std::make_shared<Company>(kRows);
    }

    void SetUp() override {
        if (company_file.empty()) GTEST_SKIP() << "the sample company is not installed";
    }

    std::shared_ptr<DataExtensionDefinitions> Definitions() {
        // The cast is unchecked and holds only because kRows creates "CustomFields" as
        // DataExtensionDefinitions; change the two together.
        return std::static_pointer_cast<DataExtensionDefinitions>(
            Session().CompanyRoot->CollectionNamed("CustomFields"));
    }

    // Declared first so that it is destroyed last, after the session and processor that work on
    // the file inside it.
    platform::TemporaryFolder folder;
    std::filesystem::path company_file;
    ScopedSessionForTesting session;
    std::shared_ptr<qbsandbox::SandboxProcessor> processor = std::make_shared<qbsandbox::SandboxProcessor>();
};

TEST_F(DataExtensionSandboxTest, DefinedFieldTakesAValueThatReadsBack) {
    auto definitions = Definitions();
    ASSERT_EQ(definitions->Errors()->Count(), 0);
    auto shade = definitions->Add("Shade", qbDataExtTypeSTR255TYPE);
    shade->AssignedTos()->Add(14);
    EXPECT_EQ(definitions->Commit(), 0);
    EXPECT_EQ(shade->ObjectState(), ywObjectStateClean);

    // A separate collection has nothing in memory, so finding "Shade" here shows that the commit
    // reached the host.
    DataExtensionDefinitions reader;
    reader.GetByAssignedToObject(14);
    ASSERT_TRUE(reader.ItemExists("Shade"));
    EXPECT_EQ(reader.Item("Shade")->DataType(), qbDataExtTypeSTR255TYPE);

    xmlBldr b;
    XmlDom customers = b.QueryFullTableExecute("CustomerQueryRq");
    const std::string list_id = FirstRecord(*customers).Child("ListID").Text();
    ASSERT_FALSE(list_id.empty());

    DataExtensions values;
    values.SetOwnerId("0");
    values.SetOwnerType(14);
    // Item returns an entry for a name that was never loaded, so a first value is set without
    // calling Add.
    values.Item("Shade")->SetValue(std::string("Teal"));
    EXPECT_EQ(values.Commit(list_id), 0);
    EXPECT_EQ(values.Item("Shade")->ObjectState(), ywObjectStateClean);

    XmlDom back = b.QuerySingleExecute("CustomerQueryRq", list_id, "ListID", 0, 14, {}, true);
    DataExtensions read;
    read.SetOwnerId("0");
    read.SetOwnerType(14);
    for (platform::XmlNode child : FirstRecord(*back).ChildNodes()) {
        if (child.BaseName() != "DataExtRet") continue;
        read.LoadValue(child.Child("DataExtName").Text(), child.Child("DataExtValue").Text());
    }
    ASSERT_TRUE(read.ItemExists("Shade"));
    EXPECT_EQ(std::get<std::string>(read.Item("Shade")->Value()), "Teal");

    // Cleared: the value is deleted and no longer comes back.
    read.Item("Shade")->SetValue(std::string());
    EXPECT_EQ(read.Commit(list_id), 0);
    XmlDom gone = b.QuerySingleExecute("CustomerQueryRq", list_id, "ListID", 0, 14, {}, true);
    // Absence is checked on the raw response: no DataExtRet named "Shade" may remain, not even one
    // with an empty value.
    bool found = false;
    for (platform::XmlNode child : FirstRecord(*gone).ChildNodes()) {
        found = found || (child.BaseName() == "DataExtRet" && child.Child("DataExtName").Text() == "Shade");
    }
    EXPECT_FALSE(found);
}

}  // namespace
}  // namespace quadrel
