// The layering check on small trees written for each case, and on this tree.
#include "tools/layercheck/Layers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/testing/TemporaryFolder.h"

namespace layercheck {
namespace {

// One row of the parameterised test: a file, the one quoted include written into it, and whether
// CheckTree must refuse it. The test writes both files into a temporary tree, scans that tree and
// compares the violation with what LayerOf and IsTestSupport say of the same two paths. A row
// therefore exercises the path lookup, the rank rule and the test support rule together. The two
// plain tests further down cover what a row can't express: how an include's text is resolved, and
// how paths are told to be test code.
struct IncludeCase {
    const char* file;
    // Spelled from the tree's top, because the same string serves as the path on disk, the text of
    // the include and the argument to LayerOf. A "../" spelling would give LayerOf no layer to
    // find.
    const char* included;
    // True expects exactly one violation, false expects none.
    bool refused;
};

class LayerCheckTest : public ::testing::TestWithParam<IncludeCase> {};

// Creates the parent folders first, since an ofstream doesn't make them. The stream is a temporary
// that closes at the end of its statement, so the text is on disk before CheckTree opens the file.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST_P(LayerCheckTest, NamesTheFileLineAndBothLayersOfAnUpwardInclude) {
    const IncludeCase& c = GetParam();
    platform::TemporaryFolder top;
    // The scan reads this file too; it holds no include, so it adds no violation to the count.
    Write(top / c.included, "#pragma once\n");
    Write(top / c.file, std::string("// a file\n#include <string>\n  #  include \"") + c.included + "\"\n");

    const auto violations = CheckTree(top.Path());
    if (!c.refused) {
        // The message after << is evaluated only when the expectation fails, so front() is never
        // called on an empty vector.
        EXPECT_TRUE(violations.empty()) << Describe(violations.front());
        return;
    }
    // ASSERT rather than EXPECT: it leaves the test on a wrong count, before violations[0] is
    // read.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].file, c.file);
    EXPECT_EQ(violations[0].line, 3);
    EXPECT_EQ(violations[0].included, c.included);
    // The layer is the longest folder with a row, so "exporter/charts/Chart.cpp" is reported as
    // "exporter".
    EXPECT_EQ(violations[0].from, LayerOf(c.file));
    EXPECT_EQ(violations[0].to, LayerOf(c.included));
    // Holds for rows whose including file is production code. A test file refused for reaching
    // test support of a higher component gets a plain upward violation with test_support false, so
    // such a row would fail here.
    EXPECT_EQ(violations[0].test_support, IsTestSupport(c.included));
    EXPECT_NE(Describe(violations[0]).find(std::string(c.file) + ":3:"), std::string::npos);
    if (violations[0].test_support) {
        EXPECT_NE(Describe(violations[0]).find("may not include test support"), std::string::npos);
    }
}

// Ranks decide most library and exporter rows: library/engine (12) may not include library/records
// (13), but the reverse passes, and exporter/grid and exporter/layouts (both 30) may include each
// other. A test file reaches its component's top rank instead, so
// library/framework/Convert_test.cpp gets to library/session (22) but not to exporter/grid (30).
// Test support is checked before the ranks, which is why even a downward include of it is refused
// to production code.
INSTANTIATE_TEST_SUITE_P(
    Includes, LayerCheckTest,
    ::testing::Values(
        IncludeCase{"library/framework/Fixture.cpp", "library/session/Company.h", true},
        IncludeCase{"library/session/Company.cpp", "library/framework/Errors.h", false},
        IncludeCase{"library/engine/ListObject.cpp", "library/records/Address.h", true},
        IncludeCase{"library/records/Address.cpp", "library/engine/ObjLib.h", false},
        IncludeCase{"library/qbxml/xmlBldr.cpp", "library/engine/ListEngine.h", true},
        IncludeCase{"library/sales/Invoice.cpp", "library/names/Customer.h", false},
        IncludeCase{"library/names/Customer.cpp", "library/sales/Invoice.h", true},
        IncludeCase{"library/session/Company.cpp", "exporter/grid/ExportGrid.h", true},
        IncludeCase{"platform/xml/XmlDocument.cpp", "library/framework/Amount.h", true},
        IncludeCase{"exporter/grid/ExportGrid.cpp", "exporter/layouts/Layout.h", false},
        IncludeCase{"exporter/layouts/Layout.cpp", "exporter/grid/ExportGrid.h", false},
        IncludeCase{"exporter/lookups/LookupTables.cpp", "exporter/readers/InvoiceReader.h", true},
        IncludeCase{"exporter/program/Start.cpp", "exporter/ui/MainWindow.h", true},
        // A folder under exporter/ without a row of its own ranks with the core.
        IncludeCase{"exporter/charts/Chart.cpp", "exporter/readers/InvoiceReader.h", true},
        IncludeCase{"exporter/charts/Chart.cpp", "exporter/grid/ExportGrid.h", false},
        IncludeCase{"exporter/ui/MainWindow.cpp", "library/session/QBConnection.h", false},
        IncludeCase{"library/framework/Foo.cpp", "sandbox/Company.h", true},
        IncludeCase{"sandbox/Company.cpp", "library/framework/Amount.h", true},
        IncludeCase{"sandbox/Company.cpp", "platform/xml/XmlDocument.h", false},
        IncludeCase{"library/engine/ListEngine.cpp", "tools/layercheck/Layers.h", true},
        // The Web Connector processor stands beside the sandbox host, over the
        // platform only; its stand-in and tests forward to the sandbox host.
        IncludeCase{"webconnector/Bridge.cpp", "platform/xml/XmlDocument.h", false},
        IncludeCase{"webconnector/Bridge.cpp", "library/framework/Amount.h", true},
        IncludeCase{"webconnector/Bridge.cpp", "sandbox/Company.h", true},
        IncludeCase{"webconnector/testing/QbwcStandIn.cpp", "sandbox/SandboxProcessor.h", false},
        IncludeCase{"webconnector/Processor_test.cpp", "library/session/Company.h", true},
        IncludeCase{"sandbox/Company.cpp", "webconnector/Bridge.h", true},
        IncludeCase{"library/session/QBConnection.cpp", "webconnector/Bridge.h", true},
        IncludeCase{"exporter/ui/main.cpp", "webconnector/Registration.h", false},
        IncludeCase{"exporter/program/WebConnectorRun_test.cpp", "webconnector/testing/QbwcStandIn.h", false},
        // Tests reach their whole component and the sandbox host they run
        // against, nothing of a component above.
        IncludeCase{"library/framework/Convert_test.cpp", "library/session/Company.h", false},
        IncludeCase{"library/records/testing/RecordsTestLists.h", "sandbox/SandboxProcessor.h", false},
        IncludeCase{"library/framework/Convert_test.cpp", "exporter/grid/ExportGrid.h", true},
        IncludeCase{"sandbox/Company_test.cpp", "library/session/Company.h", true},
        IncludeCase{"platform/xml/XmlDocument_test.cpp", "sandbox/Company.h", true},
        IncludeCase{"bench/transactions/main.cpp", "exporter/ui/MainWindow.h", false},
        IncludeCase{"tools/qbsandbox/main.cpp", "sandbox/Company.h", false},
        // The fuzz targets drive every parser of the tree; nothing reaches them.
        IncludeCase{"fuzz/LibraryDriver.cpp", "library/session/Company.h", false},
        IncludeCase{"fuzz/Dispatcher_fuzz.cpp", "sandbox/Dispatcher.h", false},
        IncludeCase{"library/engine/ListEngine.cpp", "fuzz/FuzzTarget.h", true},
        // Test support lives in testing/ folders and may include upward as
        // tests do; test support outside one is production code. No
        // production file includes test support, upward or not; the
        // benchmarks and the fuzz targets may.
        IncludeCase{"library/records/testing/RecordsTestLists.h", "library/session/Company.h", false},
        IncludeCase{"library/records/RecordsTestLists.h", "library/session/Company.h", true},
        IncludeCase{"library/records/testing/RecordsTestLists.h", "exporter/grid/ExportGrid.h", true},
        IncludeCase{"library/session/Company_test.cpp", "library/session/testing/SessionTestSupport.h", false},
        IncludeCase{"library/engine/ListEngine.cpp", "library/session/testing/SessionTestSupport.h", true},
        IncludeCase{"library/session/Company.cpp", "library/framework/testing/TestHome.h", true},
        IncludeCase{"platform/xml/XmlDocument.cpp", "platform/xml/testing/Fixture.h", true},
        IncludeCase{"exporter/ui/MainWindow.cpp", "exporter/userinterface/testing/RecordingUserInterface.h", true},
        IncludeCase{"tools/qbsandbox/main.cpp", "sandbox/testing/sandbox_test_support.h", true},
        IncludeCase{"bench/mirror/Mirror_bench.cpp", "library/records/testing/TxnTestInvoice.h", false},
        IncludeCase{"fuzz/LibraryDriver.cpp", "platform/requestprocessor/testing/RecordingProcessor.h", false}));

TEST(LayerCheck, ReadsIncludesBesideTheFileAndIgnoresAngleIncludes) {
    platform::TemporaryFolder top;
    Write(top / "library/session/Company.h", "#pragma once\n");
    // Has to exist: Resolve takes the path beside the including file only when it finds a file
    // there. Otherwise "../session/Table.def" would stay as written, match no layer and raise
    // nothing.
    Write(top / "library/session/Table.def", "\n");
    // Both lines name library/session from library/framework, so only the angle brackets spare the
    // first one.
    Write(top / "library/framework/Errors.cpp", "#include <library/session/Company.h>\n#include \"../session/Table.def\"\n");
    const auto violations = CheckTree(top.Path());
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].line, 2);
    // Shows that the layer comes from the resolved path, library/session/Table.def, and not from
    // the include's text.
    EXPECT_EQ(violations[0].to, "library/session");
}

// A path is test code through a testing/ folder or through a file name that ends in "_test" before
// its extension; test support needs the folder.
TEST(LayerCheck, TellsTestCodeByNameAndFolder) {
    EXPECT_TRUE(IsTestFile("library/framework/Convert_test.cpp"));
    EXPECT_TRUE(IsTestFile("tools/qbsandbox/qbsandbox_tool_test.cpp"));
    EXPECT_TRUE(IsTestFile("library/session/testing/SessionTestSupport.cpp"));
    EXPECT_TRUE(IsTestFile("sandbox/testing/sandbox_test_support.h"));
    EXPECT_TRUE(IsTestFile("platform/requestprocessor/testing/RecordingProcessor.h"));
    EXPECT_TRUE(IsTestSupport("platform/files/testing/TemporaryFolder.h"));
    // A test by name alone is test code but not test support.
    EXPECT_FALSE(IsTestSupport("library/framework/Convert_test.cpp"));
    // Outside a testing/ folder a name does not make test code.
    EXPECT_FALSE(IsTestFile("library/framework/Convert.cpp"));
    // The next three names contain "test" without ending in "_test", so a looser match on the name
    // would wrongly accept them.
    EXPECT_FALSE(IsTestFile("library/records/TxnTestInvoice.h"));
    EXPECT_FALSE(IsTestFile("sandbox/sandbox_test_support.h"));
    EXPECT_FALSE(IsTestFile("library/framework/testdrive.cpp"));
}

}  // namespace
}  // namespace layercheck
