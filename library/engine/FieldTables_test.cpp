// The field tables of every kind the library declares, held to Intuit's
// qbXML definitions read at test time: a value a caller clears on a stored
// record reaches QuickBooks the way its modify element can be cleared, or
// its setter refuses the clearing; every row an edition's requests carry is
// an element that edition's definitions hold, so that a value the edition
// has no place for is refused rather than sent or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/engine/RecordKinds.h"
#include "sandbox/MessageDefinitions.h"
#include "sandbox/testing/sandbox_test_support.h"

namespace quadrel {
namespace {

using qbsandbox::Edition;
using qbsandbox::ElementDefinition;
using qbsandbox::MessageDefinitions;
using qbsandbox::ValueType;

// One ops file, read for one edition.
struct OpsFile {
    double version;
    Edition edition;
    std::unique_ptr<MessageDefinitions> definitions;
};

// The US files of every version, the Canadian file, and the newest US file
// read for the British and the Australian editions; newest first within
// each edition.
const std::vector<OpsFile>& Files() {
    static const std::vector<OpsFile> files = [] {
        std::vector<OpsFile> read;
        std::filesystem::path newest;
        double newest_version = 0;
        for (qbsandbox::testing::DefinitionsFile& file : qbsandbox::testing::ReadEveryDefinitionsFile()) {
            if (file.edition == Edition::US && file.version > newest_version) {
                newest = file.path;
                newest_version = file.version;
            }
            read.push_back({file.version, file.edition, std::move(file.definitions)});
        }
        for (Edition other : {Edition::UK, Edition::Australia}) {
            if (!newest.empty()) read.push_back({newest_version, other, MessageDefinitions::Read(newest, other)});
        }
        std::sort(read.begin(), read.end(), [](const OpsFile& a, const OpsFile& b) {
            return a.edition != b.edition ? a.edition < b.edition : a.version > b.version;
        });
        return read;
    }();
    return files;
}

const char* EditionName(Edition edition) {
    switch (edition) {
        case Edition::US: return "US";
        case Edition::Canada: return "CA";
        case Edition::UK: return "UK";
        case Edition::Australia: return "AU";
    }
    return "?";
}

// The aggregate of a kind's add or modify ("CustomerMod") in one file; null
// when the file has no such request.
const ElementDefinition* Aggregate(const MessageDefinitions& definitions, std::string_view kind, Body body) {
    const std::string name = std::string(kind) + (body == kAdd ? "Add" : "Mod");
    const ElementDefinition* request = definitions.Request(name + "Rq");
    return request ? request->content.ChildNamed(name) : nullptr;
}

// The definition of a modify element in the newest file of any edition that
// holds it; null when none does.
const ElementDefinition* ModifyElement(std::string_view kind, std::string_view element) {
    for (const OpsFile& file : Files()) {
        const ElementDefinition* mod = Aggregate(*file.definitions, kind, kMod);
        if (const ElementDefinition* held = mod ? mod->content.ChildNamed(element) : nullptr) return held;
    }
    return nullptr;
}

// qbXML's way to clear a modify element: an empty text, amount, price,
// percentage, quantity or date, or a reference naming nothing. Floats,
// integers, flags, enumerations and ids have no empty form.
bool Clearable(const ElementDefinition& element) {
    switch (element.type) {
        case ValueType::Text:
        case ValueType::Amount:
        case ValueType::Price:
        case ValueType::Percent:
        case ValueType::Quantity:
        case ValueType::Date:
        case ValueType::DateTime: return true;
        case ValueType::Aggregate: return element.name.ends_with("Ref");
        default: return false;
    }
}

// True when the modify body leaves out a value a caller cleared unless the
// row's Clearing sends it (else it writes the empty value itself).
bool LeavesClearedValueOut(const DeclaredRequestRow& row) {
    switch (row.form) {
        case ValueForm::Text: return row.when == WriteWhen::NotEmpty;
        case ValueForm::Date: return true;
        case ValueForm::Number: return row.when == WriteWhen::NotEmpty || row.when == WriteWhen::Positive;
        case ValueForm::Reference: return row.ref_form != RefForm::ForcedInMod;
        default: return false;
    }
}

class FieldTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qbsandbox::DefinitionsProblem().empty()) GTEST_SKIP() << qbsandbox::DefinitionsProblem();
    }
};

TEST_F(FieldTablesTest, AValueClearedOnAStoredRecordIsSentClearedOrRefused) {
    const std::vector<RecordKind> kinds = DeclaredRecordKinds();
    ASSERT_GT(kinds.size(), 40u);
    std::size_t walked = 0;
    for (const RecordKind& kind : kinds) {
        // What a parse marks held is told apart for every row of the table.
        EXPECT_LE(kind.rows, HeldRows::kCapacity) << kind.kind;
        for (const DeclaredRequestRow& row : kind.requests) {
            if (!(row.bodies & kMod) || row.form == ValueForm::Flag || row.form == ValueForm::Other) continue;
            if (!LeavesClearedValueOut(row)) continue;
            const ElementDefinition* element = ModifyElement(kind.kind, row.element);
            if (!element) continue;
            ++walked;
            const bool sends_clearing = row.clearing == Clearing::Sent;
            EXPECT_TRUE(!sends_clearing || Clearable(*element))
                << kind.kind << "Mod " << row.element << ": a cleared value is sent, but qbXML has no empty form "
                << "of it; its row must refuse the clearing";
        }
    }
    EXPECT_GT(walked, 100u) << "the modify rows of the library's kinds were walked";
}

// A row is written for an edition by its own gates: the edition gate, and
// the versions from its minimum and below its upper bound. (A row written
// only under a condition of the object is its setter's to refuse.)
bool GatedFor(const DeclaredRequestRow& row, Edition edition, double version) {
    switch (row.edition) {
        case EditionGate::Any: break;
        case EditionGate::US: if (edition != Edition::US) return false; break;
        case EditionGate::NonUS: if (edition == Edition::US) return false; break;
        case EditionGate::Canada: if (edition != Edition::Canada) return false; break;
        case EditionGate::NotCanada: if (edition == Edition::Canada) return false; break;
    }
    if (row.min_version.ToDouble() > version) return false;
    return row.below_version.IsZero() || version < row.below_version.ToDouble();
}

// The newest file of each edition.
std::vector<const OpsFile*> NewestFiles() {
    std::vector<const OpsFile*> newest;
    for (const OpsFile& file : Files()) {
        if (newest.empty() || newest.back()->edition != file.edition) newest.push_back(&file);
    }
    return newest;
}

// Every row the newest requests of an edition are written with is an
// element of that edition's add or modify: a member whose elements the
// edition lacks is gated off there, so that its setter refuses a value
// (0x80040408) instead of sending what QuickBooks cannot take.
TEST_F(FieldTablesTest, EveryRowAnEditionWritesHasItsPlaceInThatEditionsRequests) {
    for (const RecordKind& kind : DeclaredRecordKinds()) {
        for (const OpsFile* file : NewestFiles()) {
            const ElementDefinition* add = Aggregate(*file->definitions, kind.kind, kAdd);
            const ElementDefinition* mod = Aggregate(*file->definitions, kind.kind, kMod);
            if (!add && !mod) continue;
            for (const DeclaredRequestRow& row : kind.requests) {
                if (row.form == ValueForm::Other || row.conditional) continue;
                const bool in_add = (row.bodies & kAdd) && add;
                const bool in_mod = (row.bodies & kMod) && mod;
                if (!in_add && !in_mod) continue;
                const bool placed = (in_add && add->content.ChildNamed(row.element)) ||
                                    (in_mod && mod->content.ChildNamed(row.element));
                if (placed || !GatedFor(row, file->edition, file->version)) continue;
                ADD_FAILURE() << kind.kind << " " << row.element << " is written for "
                              << EditionName(file->edition) << " " << file->version
                              << ", whose requests have no place for it";
            }
        }
    }
}

}  // namespace
}  // namespace quadrel
