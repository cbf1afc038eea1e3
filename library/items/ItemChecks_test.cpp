// The items' checks before a commit, and the tax the sales-tax kinds
// compute.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/items/Items.h"
#include "library/items/testing/ItemsTestSupport.h"

namespace quadrel {
namespace {

using testing::AccountRet;
using testing::Response;
using testing::Rs;

class ItemChecksTest : public ::testing::Test {
protected:
    ItemChecksTest() {
        // What the references find: two accounts, two items, one tax code.
        qb.Answer(Response(Rs("AccountQueryRs", AccountRet("A1", "Sales", "Income"))));
        company.accounts->GetAll();
        qb.Answer(Response(Rs("ItemQueryRs",
                              "<ItemNonInventoryRet><ListID>N1</ListID><Name>Parts</Name></ItemNonInventoryRet>"
                              "<ItemDiscountRet><ListID>D1</ListID><Name>Promo</Name></ItemDiscountRet>")));
        items.GetAll();
        company.sales_tax_codes->Put(std::make_shared<testing::FakeListObject>("Tax", 2));
    }

    testing::ScriptedQuickBooks qb;
    testing::ItemsCompany company;
    Items& items = *company.items;
};

// Each case makes a New item that fails one check; the entry it must record.
struct CheckCase {
    const char* what;
    std::function<std::shared_ptr<yxItem>(Items&)> make;
    std::uint32_t number;
    std::vector<std::string> fields;
    const char* description;
};

TEST_F(ItemChecksTest, EachCheckRecordsItsEntry) {
    const CheckCase cases[] = {
        {"a service under a non-inventory part",
         [](Items& i) { return i.AddServiceWithSalesOrPurchase("Fitting", "Parts", {}, 0, "Sales"); }, 0x80040450,
         {"Parent"}, "Parent item type must be the same as the child's"},
        {"an unknown tax code",
         [](Items& i) { return i.AddServiceWithSalesOrPurchase("Labor", {}, {}, 0, "Sales", "Zero"); }, 0x800403F7,
         {"SalesTaxCode"}, "Invalid sales tax code specified"},
        {"an inventory part without accounts", [](Items& i) { return i.AddInventory("Bolt"); }, 0x800403F6,
         {"COGSAccount", "Income", "AssetAccount"}, "Invalid account specified"},
        {"a fixed asset without a purchase date",
         [](Items& i) { return i.AddFixedAsset("Van", false, "Sales", {}, {}, 0, {}, {}, {}, 0, {}, "A van"); },
         0x80040451, {"PurchaseDate"}, "Fixed Assets require a purchase date"},
        {"a subtotal without a name", [](Items& i) { return i.AddSubTotal(); }, 0, {"Name"}, "Name must be entered"},
        {"a discount line with a quantity",
         [](Items& i) {
             auto group = i.AddGroup("Kit");
             group->GroupLines()->Add(2, "Promo");
             group->GroupLines()->Add(0, "Promo");
             return group;
         },
         0x80040451, {"GroupLine"}, "Cannot specify Quanity if Item is of type Discount."},
        {"a group line of an unknown item",
         [](Items& i) {
             auto group = i.AddGroup("Set");
             group->GroupLines()->Add(1, "Gizmo");
             return group;
         },
         0x800407D1, {"GroupLine"}, "Invalid item specified"},
        {"a sales-tax group line of 2",
         [](Items& i) {
             auto group = i.AddSalesTaxGroup("Both");
             group->GroupLines()->Add(2, "City");
             return group;
         },
         0x8004044F, {"City"}, "Quantity must be 1 for sales tax group lines"},
        {"a sales-tax group without members", [](Items& i) { return i.AddSalesTaxGroup("Empty"); }, 0x8004044E,
         {"GroupLines"}, "A sales tax group must include at least one sales tax item"},
        {"a discount without an account", [](Items& i) { return i.AddDiscount("Off"); }, 0x800403F6, {"Account"},
         "Invalid account specified"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = c.make(items);
        EXPECT_FALSE(item->Validate());
        const auto errors = item->Errors();
        ASSERT_EQ(errors->Count(), static_cast<long>(c.fields.size()));
        for (long i = 1; i <= errors->Count(); ++i) {
            EXPECT_EQ(errors->Item(i)->Number(), c.number);
            EXPECT_EQ(errors->Item(i)->Field(), c.fields[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(errors->Item(i)->Description(), c.description);
        }
    }
    // The subtotal files its entry under the key "0".
    const auto unnamed = items.AddSubTotal();
    unnamed->Validate();
    EXPECT_EQ(unnamed->Errors()->Item("0")->Description(), "Name must be entered");
}

// Every check runs; the parent's stands after the name (services, the other
// sales and purchase kinds, discounts) or after the accounts (inventory).
TEST_F(ItemChecksTest, TheChecksRecordInTheOrderOfTheirKind) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<yxItem>(Items&)> make;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a service", [](Items& i) { return i.AddServiceWithSalesOrPurchase("Fit", "Parts", {}, 0, "No", "Zero"); },
         {"Parent", "SalesTaxCode", "Account"}},
        {"a non-inventory part",
         [](Items& i) { return i.AddNonInventoryWithSalesOrPurchase("Nut", "Promo", {}, 0, "No", "Zero"); },
         {"Parent", "SalesTaxCode", "Account"}},
        {"a discount", [](Items& i) { return i.AddDiscount("Off", "Parts", {}, {}, 0, false, "Zero"); },
         {"Parent", "ItemDiscount.SalesTaxCode", "Account"}},
        {"an inventory part",
         [](Items& i) { return i.AddInventory("Bolt", {}, {}, {}, "Parts", 0, {}, 0, {}, 0, "Zero", "Nobody"); },
         {"SalesTaxCode", "COGSAccount", "Income", "AssetAccount", "Parent", "Vendor"}},
    };
    for (const Case& c : cases) {
        const auto item = c.make(items);
        EXPECT_FALSE(item->Validate()) << c.what;
        std::vector<std::string> fields;
        for (const auto& e : *item->Errors()) fields.push_back(e->Field());
        EXPECT_EQ(fields, c.fields) << c.what;
    }
}

// QuickBooks answers the lookup of an item it lacks with 500: the commit
// records one error, the group's, naming the item.
TEST_F(ItemChecksTest, AGroupsUnknownItemIsOneErrorOfTheGroupInACommit) {
    Session().ErrorMode = false;
    const auto group = items.AddGroup("Set");
    group->GroupLines()->Add(1, "Gizmo");
    qb.Answer(Response(Rs("ItemQueryRs", "", 500,
                          "The query request has not been fully completed. There was a required element "
                          "(&quot;Gizmo&quot;) that could not be found in QuickBooks.")));
    EXPECT_EQ(items.Commit(), 1);
    EXPECT_EQ(qb.LastBody(), "<ItemQueryRq><FullName>Gizmo</FullName></ItemQueryRq>");
    ASSERT_EQ(group->Errors()->Count(), 1);
    EXPECT_EQ(group->Errors()->Item(1)->Description(), "Invalid item specified");
    EXPECT_EQ(group->Errors()->Item(1)->Detail(), "Gizmo");
    ASSERT_EQ(items.Errors()->Count(), 1);
    EXPECT_EQ(items.Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(items.Errors()->Item(1)->Field(), "Set");
}

TEST_F(ItemChecksTest, AValidItemPassesAndAStoredOneIsNotChecked) {
    const auto labor = items.AddServiceWithSalesOrPurchase("Labor", {}, {}, 0, "Sales", "Tax");
    EXPECT_TRUE(labor->Validate());
    EXPECT_TRUE(items.Member("Parts")->Validate());
    const auto asset =
        items.AddFixedAsset("Van", false, "Sales", {}, {}, 0, {}, {}, {}, 0, OleDate::FromParts(2024, 2, 1), "A van");
    EXPECT_TRUE(asset->Validate());
}

TEST_F(ItemChecksTest, SalesTaxItemsComputeTheirTax) {
    const auto city = items.AddSalesTax("City", {}, Amount::FromUnits(60000));
    const auto state = items.AddSalesTax("State", {}, Amount::FromUnits(15000));
    const auto county = items.AddSalesTax("County", {}, Amount::FromUnits(82500));
    EXPECT_EQ(county->CalculateTax(Amount::FromUnits(199900)), Amount::FromUnits(16492));
    EXPECT_EQ(county->CalculateTax(Amount::FromWhole(100)), Amount::FromUnits(82500));
    EXPECT_TRUE(county->ContainsTax("County"));
    EXPECT_FALSE(county->ContainsTax("county"));
    EXPECT_DOUBLE_EQ(county->SalesCost(), 8.25);
    EXPECT_TRUE(county->SalesCostIsPercent());

    const auto both = items.AddSalesTaxGroup("Both");
    both->GroupLines()->Add(1, "City");
    both->GroupLines()->Add(1, "State");
    EXPECT_EQ(both->TaxRate(), Amount::FromUnits(75000));
    EXPECT_EQ(both->CalculateTaxByMember(Amount::FromWhole(100)), Amount::FromUnits(75000));
    yxItemTax& as_tax = *both;
    EXPECT_EQ(as_tax.CalculateTax(Amount::FromWhole(100)), Amount::FromUnits(75000));
    // They part where each member's rounding loses what one rounding keeps:
    // 0.0007 at 6.0 and 1.5 is 0.0000 by member, 0.0001 at the summed 7.5.
    EXPECT_EQ(both->CalculateTaxByMember(Amount::FromUnits(7)), Amount{});
    EXPECT_EQ(both->CalculateTax(Amount::FromUnits(7)), Amount::FromUnits(1));
    EXPECT_TRUE(as_tax.ContainsTax("State"));
    EXPECT_TRUE(as_tax.ContainsTax("Both"));
    EXPECT_FALSE(as_tax.ContainsTax("state"));

    // A group inside a group adds its sum; the per-member tax refuses it.
    const auto outer = items.AddSalesTaxGroup("All");
    outer->GroupLines()->Add(1, "Both");
    outer->GroupLines()->Add(1, "County");
    EXPECT_EQ(outer->TaxRate(), Amount::FromUnits(157500));
    EXPECT_THROW(outer->CalculateTaxByMember(Amount::FromWhole(100)), Error);
    EXPECT_TRUE(as_tax.IsGroup());
    const auto loop = items.AddSalesTaxGroup("Loop");
    loop->GroupLines()->Add(1, "Loop");
    EXPECT_THROW(loop->TaxRate(), Error);
    (void)city;
    (void)state;
}

}  // namespace
}  // namespace quadrel
