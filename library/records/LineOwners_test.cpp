// The table of line owners against the classes the library declares: each
// row's line elements are the ones its class reads, and every class that
// reads item lines has its row.
#include "library/records/LineOwners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/engine/RecordKinds.h"
#include "library/records/LineSupport.h"

namespace quadrel {
namespace {

// The element name and the group flag must both match on the same declared line, so a line
// declared under the right name but with the wrong flag counts as not there.
bool HasLine(const RecordKind& kind, const std::string& element, bool group) {
    return std::any_of(kind.lines.begin(), kind.lines.end(), [&](const DeclaredLine& line) {
        return line.element == element && line.is_group == group;
    });
}

// The result points into the caller's vector, so that vector must outlive it and stay unchanged. A
// type that no kind declares gives null, which the caller has to check before use.
const RecordKind* KindOfType(const std::vector<RecordKind>& kinds, std::int32_t type) {
    for (const RecordKind& kind : kinds) {
        if (kind.object_type == type) return &kind;
    }
    return nullptr;
}

TEST(LineOwnersTest, EachRowNamesTheLineElementsItsClassReads) {
    const std::vector<RecordKind> kinds = DeclaredRecordKinds();
    for (const LineOwner& owner : kLineOwners) {
        const RecordKind* kind = KindOfType(kinds, owner.type);
        // A fatal check, unlike the expectations below it: the next line dereferences the pointer,
        // so the test has to stop here when the row's type has no class.
        ASSERT_NE(kind, nullptr) << "no class declares object type " << owner.type;
        SCOPED_TRACE(std::string(kind->kind));
        const std::string line(owner.line);
        // The group element is built in two ways. "InvoiceLine" gives "InvoiceLineGroup", so
        // "InvoiceLineGroupRet" is looked up, while "ItemLine" takes the irregular "ItemGroupLine"
        // and looks up "ItemGroupLineRet".
        const std::string group = line == "ItemLine" ? "ItemGroupLine" : line + "Group";
        EXPECT_TRUE(HasLine(*kind, line + "Ret", false));
        EXPECT_TRUE(HasLine(*kind, group + "Ret", true));
        // Equality checks both directions: a row that claims expense lines its class doesn't read
        // fails, and so does a row that leaves out ones it does read.
        EXPECT_EQ(HasLine(*kind, "ExpenseLineRet", false), owner.expense_lines);
        EXPECT_NE(owner.side, LineSide::None);
        EXPECT_NE(owner.form, LineForm::None);
    }
}

// A transaction reads item lines where it reads group lines.
TEST(LineOwnersTest, EveryTransactionWithItemLinesHasARow) {
    for (const RecordKind& kind : DeclaredRecordKinds()) {
        const bool item_lines = kind.transaction && std::any_of(kind.lines.begin(), kind.lines.end(),
                                                                [](const DeclaredLine& line) { return line.is_group; });
        // A type without a row falls back to side None, so a missing row shows up as false against
        // true. A row for a class that reads no group lines fails the other way round.
        EXPECT_EQ(LineOwnerOf(kind.object_type).side != LineSide::None, item_lines) << kind.kind;
    }
}

TEST(LineOwnersTest, AnOwnerWithoutLinesHasNothingButItsLink) {
    const LineOwner none = LineOwnerOf(0);
    EXPECT_EQ(none.side, LineSide::None);
    EXPECT_EQ(none.form, LineForm::None);
    EXPECT_TRUE(none.line.empty());
    EXPECT_TRUE(none.link_to_txn);
    EXPECT_FALSE(none.others || none.inventory_site || none.billable || none.percent_cost || none.markup);
    EXPECT_EQ(none.sales_tax_code, LineTaxCodeRule::Never);
    // A journal entry has no row, so its side is None and the sales test answers false rather than
    // raising.
    EXPECT_FALSE(IsSalesOwnerType(ywObjectTypeJournalEntry));
    EXPECT_TRUE(IsSalesOwnerType(ywObjectTypeEstimate));
    EXPECT_TRUE(IsPurchaseOwnerType(ywObjectTypeItemReceipt));
}

}  // namespace
}  // namespace quadrel
