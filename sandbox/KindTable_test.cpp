// The kind catalogue: every row is consistent with the request names the
// dispatcher derives from it, references point into the lists QuickBooks'
// do, and the item kinds stand in the order QuickBooks answers them.
#include "sandbox/KindTable.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <set>

#include "sandbox/MessageDefinitions.h"
#include "sandbox/testing/sandbox_test_support.h"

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
    // The roles of the SANDBOX_ROLE rows, and none for a kind without one.
    EXPECT_EQ(KindByName("Customer")->role, KindRole::JobTotals);
    EXPECT_EQ(KindByName("PurchaseOrder")->role, KindRole::Order);
    EXPECT_EQ(KindByName("SalesOrder")->role, KindRole::Order);
    EXPECT_EQ(KindByName("Invoice")->role, KindRole::None);
}

TEST(sandbox_KindTable, ReferencesPointIntoTheirLists) {
    const KindInfo& invoice = *KindByName("Invoice");
    const auto kinds = [&](std::string_view element, const KindInfo& owner) {
        const RefTarget* target = RefTargets(element, owner);
        return target == nullptr ? std::vector<const KindInfo*>() : target->kinds;
    };
    const auto kind = [](const char* name) { return std::vector<const KindInfo*>{KindByName(name)}; };
    EXPECT_EQ(kinds("CustomerRef", invoice), kind("Customer"));
    EXPECT_EQ(kinds("ARAccountRef", invoice), kind("Account"));
    EXPECT_EQ(kinds("ItemRef", invoice).size(), 12u);
    EXPECT_EQ(kinds("PayeeEntityRef", invoice).size(), 4u);
    EXPECT_EQ(kinds("ParentRef", *KindByName("Class")), kind("Class"));
    EXPECT_EQ(kinds("PrefVendorRef", *KindByName("ItemInventory")), kind("Vendor"));
    EXPECT_EQ(kinds("DiscountClassRef", *KindByName("ReceivePayment")), kind("Class"));
    EXPECT_EQ(kinds("ItemSalesTaxRef", invoice),
              (std::vector<const KindInfo*>{KindByName("ItemSalesTax"), KindByName("ItemSalesTaxGroup")}));
    EXPECT_EQ(kinds("TermsRef", invoice), (std::vector<const KindInfo*>{KindByName("StandardTerms"),
                                                                       KindByName("DateDrivenTerms")}));
    EXPECT_TRUE(kinds("SomethingUnknownRef", invoice).empty());
    EXPECT_TRUE(kinds("BillingRateRef", *KindByName("Vendor")).empty());
    // ParentRef needs the record holding it.
    EXPECT_EQ(RefTargets("ParentRef"), nullptr);
    // The lists a reference looks in: one list for the kinds of a name
    // space, two for the sales tax codes.
    EXPECT_EQ(RefTargets("ItemRef")->lists, std::vector<std::size_t>{KindByName("ItemGroup")->list});
    EXPECT_EQ(RefTargets("SalesTaxCodeRef")->lists.size(), 2u);
}

TEST(sandbox_KindTable, EachListNumbersItsOwnIds) {
    // The kinds of one name space share a list; every other list and every
    // transaction kind has one of its own.
    std::set<std::size_t> lists;
    for (const KindInfo& kind : AllKinds()) {
        ASSERT_LT(kind.list, ListCount()) << kind.name;
        if (kind.IsList()) {
            EXPECT_EQ(kind.list, ListOfNameSpace(kind.name_space)) << kind.name;
        } else {
            EXPECT_TRUE(lists.insert(kind.list).second) << kind.name;
        }
    }
    EXPECT_EQ(KindByName("Vendor")->list, KindByName("Customer")->list);
    EXPECT_EQ(KindByName("StandardTerms")->list, KindByName("DateDrivenTerms")->list);
    EXPECT_NE(KindByName("Vendor")->list, KindByName("ItemService")->list);
    EXPECT_NE(KindByName("Class")->list, KindByName("StandardTerms")->list);
    EXPECT_EQ(ListOfNameSpace("Nothing"), ListCount());
}

TEST(sandbox_KindTable, ItemKindsRankInTheOrderOfTheItemQueryAnswer) {
    // QuickBooks answers an ItemQueryRq kind by kind, in the order the
    // ItemQueryRs definition lists the item records.
    QBSANDBOX_REQUIRE_DEFINITIONS();
    pugi::xml_document definitions;
    ASSERT_TRUE(definitions.load_file((DefinitionsFolder() / "qbxmlops130.xml").c_str()));
    const pugi::xml_node answer = definitions.find_node(
        [](pugi::xml_node node) { return std::string_view(node.name()) == "ItemQueryRs"; });
    ASSERT_TRUE(answer);
    std::vector<std::string> defined;
    for (pugi::xml_node record : answer.children()) {
        if (record.type() == pugi::node_element) defined.emplace_back(record.name());
    }
    std::vector<const KindInfo*> items = KindsInNameSpace("Item");
    std::vector<std::string> ranked;
    for (const KindInfo* kind : items) {
        EXPECT_EQ(kind->list_rank, static_cast<int>(ranked.size()) + 1) << kind->name;
        ranked.push_back(kind->ret);
    }
    EXPECT_EQ(ranked, defined);
    // Another list's kinds come together, by name.
    for (const KindInfo* kind : KindsInNameSpace("Entity")) EXPECT_EQ(kind->list_rank, 0) << kind->name;
}

TEST(sandbox_KindTable, VersionNumbersDropTheEditionPrefix) {
    EXPECT_DOUBLE_EQ(VersionNumber("13.0"), 13.0);
    EXPECT_DOUBLE_EQ(VersionNumber("CA3.0"), 3.0);
    EXPECT_DOUBLE_EQ(VersionNumber("UK2.0"), 2.0);
    EXPECT_DOUBLE_EQ(VersionNumber(""), 0.0);
}

}  // namespace
}  // namespace qbsandbox
