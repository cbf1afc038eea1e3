// The exports of a company made of real QuickBooks records (Intuit's Rock
// Castle sample file as QuickBooks Enterprise 24 answered it), whose
// vendors and items share ListIDs: the Bill export and the Item List hold
// the vendors' names where the real answers do. The answers come from
// QUADREL_REALDATA_DIR.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <map>

#include "exporter/readers/testing/SandboxExportTest.h"
#include "exporter/settings/ProgramSettings.h"
#include "platform/files/Files.h"
#include "sandbox/testing/RealRecords.h"

namespace tessaly {
namespace {

using qbsandbox::testing::kRockCastleBills;
using qbsandbox::testing::kRockCastleItems;
using Cells = std::vector<std::string>;

// What the real answer `name` holds: per record, the text of `key` and
// that of the FullName of the reference `ref` (under `holder`, when given).
std::map<std::string, std::string> RealNames(std::string_view name, const char* key, const char* holder,
                                             const char* ref) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(qbsandbox::testing::RealAnswer(name).c_str()));
    std::map<std::string, std::string> names;
    for (pugi::xml_node record : document.child("QBXML").child("QBXMLMsgsRs").first_child().children()) {
        pugi::xml_node at = record;
        if (holder != nullptr && record.child(holder)) at = record.child(holder);
        names[record.child_value(key)] = at.child(ref).child_value("FullName");
    }
    return names;
}

class RealRecordsExportTest : public WatchedExportTest {
protected:
    void SetUp() override {
        QBSANDBOX_REQUIRE_REAL_ANSWERS(kRockCastleBills, kRockCastleItems);
        platform::WriteFileAtomically(Company(),
                                      qbsandbox::testing::CompanyOfRealAnswers({kRockCastleBills, kRockCastleItems}));
    }

    // Per row of the unattended export of `exportType`, the cells under
    // the titles `key` and `value`.
    std::map<std::string, std::string> Exported(std::string_view exportType, const char* key, const char* value) {
        store_.Remove(kSettingsSection, "RefTo");  // every record, not the range the last run saved
        const Table table = ExportUnattended(exportType, true);
        std::map<std::string, std::string> cells;
        if (table.empty()) return cells;
        const auto column = [&](std::string_view title) {
            const auto at = std::find(table[0].begin(), table[0].end(), title);
            EXPECT_NE(at, table[0].end()) << title;
            return static_cast<std::size_t>(at - table[0].begin());
        };
        const std::size_t k = column(key), v = column(value);
        for (std::size_t r = 1; r < table.size(); ++r) cells[table[r].at(k)] = table[r].at(v);
        return cells;
    }
};

TEST_F(RealRecordsExportTest, TheBillsAndTheItemListHoldTheVendorsNames) {
    // Patton Hardware Supplies shares its ListID with the item Subs:Painting.
    const auto vendors = Exported("Bill", "RefNumber", "Vendor");
    const auto realVendors = RealNames(kRockCastleBills, "RefNumber", nullptr, "VendorRef");
    EXPECT_EQ(vendors, realVendors);
    EXPECT_EQ(vendors.at("3847498"), "Patton Hardware Supplies");

    // Every item of the answer, and its preferred vendor's name; the
    // items made for the bills' lines have none.
    auto preferred = Exported("Item List", "ListID", "Preferred Vendor");
    const auto real = RealNames(kRockCastleItems, "ListID", "SalesAndPurchase", "PrefVendorRef");
    for (const auto& [item, vendor] : real) EXPECT_EQ(preferred[item], vendor) << item;
    // Cabinets, and Subs:Painting, whose ListID is Patton Hardware Supplies'.
    EXPECT_EQ(preferred.at("F0000-933272656"), "Thomas Kitchen & Bath");
    EXPECT_EQ(preferred.at("B0000-933272656"), "Washuta & Son Painting");
}

}  // namespace
}  // namespace tessaly
