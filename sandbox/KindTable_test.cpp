// The kind catalogue: every row is consistent with the request names the
// dispatcher derives from it, and references point where QuickBooks' do.
#include "sandbox/KindTable.h"

#include <gtest/gtest.h>

#include <set>

namespace qbsandbox {
namespace {

TEST(sandbox_KindTable, EveryRowDerivesItsElementNames) {
    std::set<std::string> names;
    for (const KindInfo& kind : AllKinds()) {
        EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
        EXPECT_EQ(kind.ret, kind.name + "Ret");
        EXPECT_EQ(KindByRet(kind.ret), &kind);
        EXPECT_EQ(KindByName(kind.name), &kind);
        EXPECT_EQ(kind.id_element, kind.IsList() ? "ListID" : "TxnID");
        EXPECT_GT(kind.min_version_number, 0.0) << kind.name;
        for (const LineInfo* line : kind.lines) {
            EXPECT_EQ(kind.LineByRet(line->ret), line);
            EXPECT_EQ(kind.LineByAdd(line->add), line);
            if (!line->child.empty()) {
                EXPECT_NE(kind.LineByRet(line->child), nullptr) << line->ret;
            }
        }
        if (kind.paid) {
            EXPECT_FALSE(kind.balance.empty()) << kind.name;
        }
    }
    EXPECT_GE(names.size(), 60u);
    // The catalogue's list kinds, the hierarchy and the shared name spaces.
    EXPECT_EQ(KindByName("Customer")->naming, Naming::Hierarchical);
    EXPECT_EQ(KindByName("ShipMethod")->naming, Naming::Flat);
    EXPECT_EQ(KindByName("SalesRep")->NameElement(), "Initial");
    EXPECT_EQ(KindsInNameSpace("Entity").size(), 4u);
    EXPECT_EQ(KindsInNameSpace("Terms").size(), 2u);
    EXPECT_EQ(KindsInNameSpace("Item").size(), 12u);
    EXPECT_EQ(KindByName("JournalEntry")->LinesByMod("JournalLineMod").size(), 2u);
}

TEST(sandbox_KindTable, ReferencesPointIntoTheirLists) {
    const KindInfo& invoice = *KindByName("Invoice");
    EXPECT_EQ(RefTargets("CustomerRef", invoice), std::vector<const KindInfo*>{KindByName("Customer")});
    EXPECT_EQ(RefTargets("ARAccountRef", invoice), std::vector<const KindInfo*>{KindByName("Account")});
    EXPECT_EQ(RefTargets("ItemRef", invoice).size(), 12u);
    EXPECT_EQ(RefTargets("PayeeEntityRef", invoice).size(), 4u);
    EXPECT_EQ(RefTargets("ParentRef", *KindByName("Class")), std::vector<const KindInfo*>{KindByName("Class")});
    EXPECT_TRUE(RefTargets("SomethingUnknownRef", invoice).empty());
}

TEST(sandbox_KindTable, VersionNumbersDropTheEditionPrefix) {
    EXPECT_DOUBLE_EQ(VersionNumber("13.0"), 13.0);
    EXPECT_DOUBLE_EQ(VersionNumber("CA3.0"), 3.0);
    EXPECT_DOUBLE_EQ(VersionNumber("UK2.0"), 2.0);
    EXPECT_DOUBLE_EQ(VersionNumber(""), 0.0);
}

}  // namespace
}  // namespace qbsandbox
