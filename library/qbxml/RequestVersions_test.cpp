// The table of the writing requests' first qbXML versions held to Intuit's
// definitions, read at test time: every row, and every add, modify, delete
// and void of every kind the library declares, is refused below the first
// version whose definitions hold it, and only there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/engine/RecordKinds.h"
#include "library/framework/Errors.h"
#include "library/qbxml/RequestVersions.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace quadrel {
namespace {

using qbsandbox::Edition;
using qbsandbox::ElementDefinition;
using qbsandbox::MessageDefinitions;

// One ops file, read for the edition of its family.
struct OpsFile {
    double version;
    std::unique_ptr<MessageDefinitions> definitions;
};

// The US desktop definitions, oldest first, and the Canadian ones.
struct Definitions {
    std::vector<OpsFile> us;
    std::vector<OpsFile> canada;
};

const Definitions& Read() {
    static const Definitions read = [] {
        Definitions d;
        for (qbsandbox::testing::DefinitionsFile& file : qbsandbox::testing::ReadEveryDefinitionsFile()) {
            (file.edition == Edition::Canada ? d.canada : d.us).push_back({file.version, std::move(file.definitions)});
        }
        for (auto* family : {&d.us, &d.canada}) {
            std::sort(family->begin(), family->end(),
                      [](const OpsFile& a, const OpsFile& b) { return a.version < b.version; });
        }
        return d;
    }();
    return read;
}

// What one file holds of `name` in `form`: the request's definition, or for
// a type the request naming it (null when it has neither).
const ElementDefinition* Holds(const MessageDefinitions& definitions, WriteForm form, std::string_view name) {
    if (form == WriteForm::Request) return definitions.Request(name);
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"ListDelRq", "ListDelType"}, {"TxnDelRq", "TxnDelType"}, {"TxnVoidRq", "TxnVoidType"}};
    const auto [request, element] = kTypes[static_cast<int>(form) - 1];
    const ElementDefinition* held = definitions.Request(request);
    const ElementDefinition* types = held ? held->content.ChildNamed(element) : nullptr;
    if (!types || std::find(types->values.begin(), types->values.end(), name) == types->values.end()) return nullptr;
    return held;
}

// The first version whose definitions hold `name` for good: the oldest file
// from which every later one holds it, or the version the newest file marks
// it with when that is older (no file of its own: 2.1, 9.0); what the
// oldest file holds without a mark, every version has (1.0). A name the US
// definitions never hold is the Canadian edition's when its file holds it.
std::optional<double> FirstVersionInDefinitions(WriteForm form, std::string_view name) {
    const Definitions& d = Read();
    std::optional<double> held_from;
    for (auto file = d.us.rbegin(); file != d.us.rend() && Holds(*file->definitions, form, name); ++file) {
        held_from = file->version;
    }
    if (held_from) {
        const double mark = form == WriteForm::Request ? Holds(*d.us.back().definitions, form, name)->since : 0;
        if (mark > 0) return std::min(mark, *held_from);
        return *held_from == d.us.front().version ? 1.0 : *held_from;
    }
    for (const OpsFile& file : d.canada) {
        if (const ElementDefinition* held = Holds(*file.definitions, form, name)) {
            return form == WriteForm::Request && held->since > 0 ? held->since : file.version;
        }
    }
    return std::nullopt;
}

std::string Described(std::optional<double> version) {
    return version ? QbxmlVersionText(Amount::FromDouble(*version)) : "none";
}

std::optional<double> InTable(WriteForm form, std::string_view name) {
    const std::optional<Amount> first = FirstVersionOf(form, name);
    if (!first) return std::nullopt;
    return first->ToDouble();
}

class RequestVersionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qbsandbox::DefinitionsProblem().empty()) GTEST_SKIP() << qbsandbox::DefinitionsProblem();
    }
};

TEST_F(RequestVersionsTest, EveryRowIsTheFirstVersionWhoseDefinitionsHoldIt) {
    ASSERT_FALSE(Read().us.empty());
    for (const WriteRequestVersion& row : WriteRequestVersions()) {
        EXPECT_EQ(Described(row.first.ToDouble()), Described(FirstVersionInDefinitions(row.form, row.name)))
            << row.name << " (form " << static_cast<int>(row.form) << ")";
    }
}

TEST_F(RequestVersionsTest, EveryKindTheLibraryDeclaresWritesOnlyWhatItsVersionHas) {
    const std::vector<RecordKind> kinds = DeclaredRecordKinds();
    ASSERT_GT(kinds.size(), 40u);
    for (const RecordKind& kind : kinds) {
        const std::string k(kind.kind);
        std::vector<std::pair<WriteForm, std::string>> writes = {
            {WriteForm::Request, k + "AddRq"},
            {WriteForm::Request, k + "ModRq"},
            {kind.transaction ? WriteForm::TxnDelete : WriteForm::ListDelete, k},
        };
        if (kind.transaction) writes.emplace_back(WriteForm::TxnVoid, k);
        for (const auto& [form, name] : writes) {
            EXPECT_EQ(Described(InTable(form, name)), Described(FirstVersionInDefinitions(form, name)))
                << name << " (form " << static_cast<int>(form) << ")";
        }
    }
}

TEST_F(RequestVersionsTest, ARefusalNamesTheRequestAndBothVersions) {
    struct Case {
        WriteForm form;
        std::string_view name;
        double version;
        std::string_view names;  // empty: accepted
    };
    const Case cases[] = {
        {WriteForm::Request, "CreditMemoModRq", 2.1,
         "QuickBooks takes CreditMemoModRq from qbXML 3.0; this session speaks qbXML 2.1."},
        {WriteForm::Request, "CreditMemoModRq", 3.0, ""},
        {WriteForm::Request, "InvoiceModRq", 2.1, ""},
        {WriteForm::Request, "TimeTrackingModRq", 5.0, "QuickBooks takes TimeTrackingModRq from qbXML 6.0"},
        {WriteForm::Request, "BillPaymentCreditCardModRq", 13.0, "No qbXML version has BillPaymentCreditCardModRq."},
        {WriteForm::TxnVoid, "ItemReceipt", 2.0, "QuickBooks takes a TxnVoidRq of ItemReceipt from qbXML 3.0"},
        {WriteForm::ListDelete, "Template", 13.0, "No qbXML version has a ListDelRq of Template."},
        // No kind of qbXML's at all (a test's own list): not the table's to judge.
        {WriteForm::Request, "GadgetModRq", 2.0, ""},
    };
    for (const Case& c : cases) {
        try {
            RequireWriteRequest(c.form, c.name, Amount::FromDouble(c.version));
            EXPECT_TRUE(c.names.empty()) << c.name << " at " << c.version;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EDu) << c.name;
            EXPECT_EQ(e.Source(), "Quadrel");
            EXPECT_NE(e.Description().find("does not support this feature"), std::string::npos) << e.Description();
            EXPECT_NE(e.Description().find(c.names), std::string::npos) << e.Description();
            EXPECT_FALSE(c.names.empty()) << e.Description();
        }
    }
}

}  // namespace
}  // namespace quadrel
