// What the item kinds write and read: add, modify and record bodies by
// edition and version, the sub-records, composite lines and numbers kept
// exactly, and the changes that must reach QuickBooks.
#include <gtest/gtest.h>

#include <string>

#include "library/engine/ListRefAccess.h"
#include "library/items/Items.h"
#include "library/items/testing/ItemsTestSupport.h"

namespace quadrel {
namespace {

using testing::AddBody;
using testing::ModBody;
using testing::ParseInto;
using testing::RaisedBy;
using testing::RetBody;

class ItemBodiesTest : public ::testing::Test {
protected:
    testing::ScriptedQuickBooks qb{7.0};
    testing::ItemsCompany company;
    Items& items = *company.items;
};

TEST_F(ItemBodiesTest, AServiceAddsItsNameFlagAndRecord) {
    const auto labor = items.AddServiceWithSalesOrPurchase("Labor");
    EXPECT_EQ(AddBody(*labor), "<Name>Labor</Name><IsActive>true</IsActive><SalesOrPurchase><Price>0000000.00000"
                               "</Price></SalesOrPurchase>");

    const auto fee = items.AddOtherChargeWithSalesOrPurchase("Fee", {}, "Handling", 10, true, "Sales");
    EXPECT_EQ(AddBody(*fee), "<Name>Fee</Name><IsActive>true</IsActive><SalesOrPurchase><Desc>Handling</Desc>"
                             "<PricePercent>0000010.00000</PricePercent><AccountRef><FullName>Sales</FullName>"
                             "</AccountRef></SalesOrPurchase>");

    // A record's modify keeps an empty purchase description (and sends no account).
    const auto both = items.AddServiceWithSalesAndPurchase("Audit", {}, {}, "Fees", "Sales", 40, {}, 123456.78);
    ListObjectAccess::SetObjectState(*both, ywObjectStateClean);
    const std::string mod = ModBody(*both);
    EXPECT_NE(mod.find("<SalesAndPurchaseMod><SalesDesc></SalesDesc><SalesPrice>0123456.78000</SalesPrice>"
                       "<PurchaseDesc></PurchaseDesc><PurchaseCost>0000040.00000</PurchaseCost>"
                       "</SalesAndPurchaseMod>"),
              std::string::npos)
        << mod;
}

// A sub-record's reference read with its ListID is written by it; a name
// given since is written by that name.
TEST_F(ItemBodiesTest, ARecordsReferencesGoByTheirListIDWhileTheyHoldOne) {
    ItemService audit;
    ParseInto(audit, "<ItemServiceRet><ListID>S1</ListID><EditSequence>9</EditSequence><Name>Audit</Name>"
                     "<SalesAndPurchase><IncomeAccountRef><ListID>A1</ListID><FullName>Sales</FullName>"
                     "</IncomeAccountRef><ExpenseAccountRef><ListID>A2</ListID><FullName>Fees</FullName>"
                     "</ExpenseAccountRef><PrefVendorRef><ListID>V1</ListID><FullName>Ink</FullName>"
                     "</PrefVendorRef></SalesAndPurchase></ItemServiceRet>");
    const std::string record = RetBody(audit);
    for (const char* ref : {"<IncomeAccountRef><ListID>A1</ListID></IncomeAccountRef>",
                            "<ExpenseAccountRef><ListID>A2</ListID></ExpenseAccountRef>",
                            "<PrefVendorRef><ListID>V1</ListID></PrefVendorRef>"}) {
        EXPECT_NE(record.find(ref), std::string::npos) << ref << " in " << record;
    }
    audit.SalesAndPurchase()->SetSalesPrice(5);
    EXPECT_NE(ModBody(audit).find("<PrefVendorRef><ListID>V1</ListID></PrefVendorRef>"), std::string::npos);
    audit.SalesAndPurchase()->SetVendor("Toner");
    EXPECT_NE(ModBody(audit).find("<PrefVendorRef><FullName>Toner</FullName></PrefVendorRef>"), std::string::npos);

    ItemNonInventory nut;
    ParseInto(nut, "<ItemNonInventoryRet><ListID>N1</ListID><Name>Nut</Name><SalesOrPurchase><AccountRef>"
                   "<ListID>A3</ListID><FullName>Parts</FullName></AccountRef></SalesOrPurchase>"
                   "</ItemNonInventoryRet>");
    EXPECT_NE(RetBody(nut).find("<AccountRef><ListID>A3</ListID></AccountRef>"), std::string::npos);
}

TEST_F(ItemBodiesTest, ModifiesNeedTheirKindsVersion) {
    const auto fee = items.AddOtherChargeWithSalesOrPurchase("Fee");
    Session().SessionVersion = Amount::FromWhole(2);
    const Error refused = RaisedBy([&] { ModBody(*fee); });
    EXPECT_EQ(refused.Number(), 0x800403EDu);
    EXPECT_EQ(refused.Source(), "Quadrel");
    EXPECT_EQ(RaisedBy([&] { ModBody(*items.AddSubTotal("Total")); }).Number(), 0x800403EDu);
    Session().SessionVersion = Amount::FromWhole(3);
    EXPECT_NE(ModBody(*fee).find("<SalesOrPurchaseMod>"), std::string::npos);

    // Kinds that QuickBooks only adds refuse any modify.
    EXPECT_EQ(RaisedBy([&] { ModBody(*items.AddDiscount("Off")); }).Description(), "Modify not allowed");
    EXPECT_EQ(RaisedBy([&] { ModBody(*items.AddPayment("Cash")); }).Description(), "XMLModify not supported");
}

TEST_F(ItemBodiesTest, ANewInventoryPartBelow7AddsExactlyItsFields) {
    Session().SessionVersion = Amount::FromWhole(6);
    const auto bolt = items.AddInventory("Bolt", "Sales", "Cost of Goods Sold", "Inventory Asset");
    EXPECT_EQ(AddBody(*bolt),
              "<Name>Bolt</Name><IsActive>1</IsActive><SalesDesc></SalesDesc><SalesPrice>0000000.00000</SalesPrice>"
              "<IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef><PurchaseDesc></PurchaseDesc>"
              "<PurchaseCost>0000000.00000</PurchaseCost><COGSAccountRef><FullName>Cost of Goods Sold</FullName>"
              "</COGSAccountRef><AssetAccountRef><FullName>Inventory Asset</FullName></AssetAccountRef>"
              "<QuantityOnHand>0000000.00000</QuantityOnHand><TotalValue>0.00</TotalValue>");
}

TEST_F(ItemBodiesTest, AnAssemblyWritesItsComponentsByFullName) {
    const auto kit = items.AddAssembly("Kit", "Sales", "Cost of Goods Sold", "Inventory Asset");
    const auto line = kit->Components()->Add(1, "Bolt");
    ListRefAccess::SetListID(*line->ItemRef(), "80000001-1");
    kit->Components()->Add(0, "Nut");
    const std::string body = AddBody(*kit);
    EXPECT_NE(body.find("<BuildPoint>0000000.00000</BuildPoint><QuantityOnHand>0000000.00000</QuantityOnHand>"
                        "<TotalValue>0.00</TotalValue><ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Bolt"
                        "</FullName></ItemInventoryRef><Quantity>0000001.00000</Quantity></ItemInventoryAssemblyLine>"
                        "<ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Nut</FullName></ItemInventoryRef>"
                        "</ItemInventoryAssemblyLine>"),
              std::string::npos)
        << body;
}

TEST_F(ItemBodiesTest, DiscountsAndTaxRatesKeepTheirValue) {
    EXPECT_EQ(AddBody(*items.AddDiscount("Ten", {}, "Discounts", {}, 10)),
              "<Name>Ten</Name><IsActive>1</IsActive><ItemDesc></ItemDesc><DiscountRate>0000010.00000</DiscountRate>"
              "<AccountRef><FullName>Discounts</FullName></AccountRef>");
    const auto none = items.AddDiscount("None", {}, "Discounts");
    EXPECT_EQ(AddBody(*none).find("DiscountRate"), std::string::npos);
    EXPECT_NE(RetBody(*none).find("<DiscountRate>0000000.00000</DiscountRate>"), std::string::npos);

    // The rate read back from its own request is the rate set.
    const auto county = items.AddSalesTax("County", "County tax", Amount::FromUnits(83750));
    const std::string body = AddBody(*county);
    EXPECT_NE(body.find("<TaxRate>0000008.37500</TaxRate>"), std::string::npos) << body;
    ItemSalesTax echo;
    ParseInto(echo, "<ItemSalesTaxRet>" + body + "</ItemSalesTaxRet>");
    EXPECT_EQ(echo.TaxRate(), Amount::FromUnits(83750));
}

// Canada's own qbXML writes the tax codes for sale and purchase; the US
// sales tax code has no place there and is refused, as the Canadian codes
// are on a US edition.
// Canada's own qbXML (CA3.0); no edition's items have these from 6.0.
TEST_F(ItemBodiesTest, NonUSEditionsWriteTheirTaxCodes) {
    ScopedSessionForTesting canadian;
    canadian.Version(3.0, "CA");
    const auto fee = items.AddOtherChargeWithSalesOrPurchase("Fee");
    fee->SetTaxCodeForSale("G");
    fee->SetTaxCodeForPurchase("G");
    EXPECT_EQ(RaisedBy([&] { fee->SetSalesTaxCode("Tax"); }).Number(), 0x80040408u);
    EXPECT_EQ(AddBody(*fee), "<Name>Fee</Name><IsActive>true</IsActive><TaxCodeForPurchaseRef><FullName>G</FullName>"
                             "</TaxCodeForPurchaseRef><TaxCodeForSaleRef><FullName>G</FullName></TaxCodeForSaleRef>"
                             "<SalesOrPurchase><Price>0000000.00000</Price></SalesOrPurchase>");
    Session().IsNonUS = false;
    EXPECT_EQ(RaisedBy([&] { fee->SetTaxCodeForSale("S"); }).Number(), 0x80040408u);
}

// Every change of a stored item reaches QuickBooks, or is refused.
TEST_F(ItemBodiesTest, ChangesOfStoredItemsAreSentOrRefused) {
    ItemService service;
    ParseInto(service,
              "<ItemServiceRet><ListID>S1</ListID><EditSequence>9</EditSequence><Name>Labor</Name>"
              "<SalesTaxCodeRef><ListID>T1</ListID><FullName>Tax</FullName></SalesTaxCodeRef></ItemServiceRet>");
    EXPECT_EQ(service.ObjectState(), ywObjectStateClean);  // no record read: still Clean
    service.SetSalesTaxCode("Non");
    EXPECT_EQ(service.ObjectState(), ywObjectStateDirty);
    EXPECT_NE(ModBody(service).find("<SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef>"),
              std::string::npos);

    // A new name drops the ListID of the old one, so the ListID-first modify names the new code.
    ItemOtherCharge fee;
    ParseInto(fee, "<ItemOtherChargeRet><ListID>O1</ListID><EditSequence>9</EditSequence><Name>Fee</Name>"
                   "<SalesTaxCodeRef><ListID>T1</ListID><FullName>Tax</FullName></SalesTaxCodeRef>"
                   "<SalesOrPurchase><Price>5.00</Price></SalesOrPurchase></ItemOtherChargeRet>");
    EXPECT_NE(ModBody(fee).find("<SalesTaxCodeRef><ListID>T1</ListID>"), std::string::npos);
    fee.SetSalesTaxCode("Non");
    EXPECT_NE(ModBody(fee).find("<SalesTaxCodeRef><FullName>Non</FullName>"), std::string::npos);

    ItemInventory bolt;
    ParseInto(bolt, "<ItemInventoryRet><ListID>I1</ListID><EditSequence>9</EditSequence><Name>Bolt</Name>"
                    "<ReorderPoint>4</ReorderPoint><AverageCost></AverageCost><InventoryDate></InventoryDate>"
                    "</ItemInventoryRet>");
    EXPECT_EQ(bolt.ReOrderPoint(), 4);
    EXPECT_EQ(bolt.AverageCost(), 0);
    EXPECT_EQ(ModBody(bolt).find("ReorderPoint"), std::string::npos);
    bolt.SetIncomeAccount("Parts Sales");
    EXPECT_NE(ModBody(bolt).find("<IncomeAccountRef><FullName>Parts Sales</FullName></IncomeAccountRef>"),
              std::string::npos);
    Session().SessionVersion = Amount::FromWhole(6);
    EXPECT_EQ(RaisedBy([&] { bolt.SetIncomeAccount("Other"); }).Number(), 0x800403EAu);
    Session().SessionVersion = Amount::FromWhole(7);

    ItemAssembly kit;
    ParseInto(kit, "<ItemInventoryAssemblyRet><ListID>A1</ListID><EditSequence>9</EditSequence><Name>Kit</Name>"
                   "<ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Bolt</FullName></ItemInventoryRef>"
                   "<Quantity>2</Quantity></ItemInventoryAssemblyLine></ItemInventoryAssemblyRet>");
    kit.Components()->Item(1)->SetQuantity(3);
    EXPECT_EQ(kit.ObjectState(), ywObjectStateDirty);
    EXPECT_NE(ModBody(kit).find("<Quantity>0000003.00000</Quantity>"), std::string::npos);
    kit.Components()->Remove(1);
    EXPECT_NE(ModBody(kit).find("<ClearItemsInGroup>1</ClearItemsInGroup>"), std::string::npos);
    ItemAssembly built;
    ParseInto(built, "<ItemInventoryAssemblyRet><Name>Kit2</Name></ItemInventoryAssemblyRet>");
    built.SetBuildPoint(Amount::FromUnits(25000));
    EXPECT_EQ(built.ObjectState(), ywObjectStateDirty);

    ItemSubtotal total;
    ParseInto(total, "<ItemSubtotalRet><ListID>T1</ListID><EditSequence>9</EditSequence><Name>Total</Name>"
                     "<ItemDesc>Sum</ItemDesc></ItemSubtotalRet>");
    total.SetDescription("");
    EXPECT_EQ(total.ObjectState(), ywObjectStateDirty);
    EXPECT_EQ(ModBody(total), "<ListID>T1</ListID><EditSequence>9</EditSequence><ItemDesc></ItemDesc>");

    ItemFixedAsset van;
    ParseInto(van, "<ItemFixedAssetRet><ListID>F1</ListID><EditSequence>9</EditSequence><Name>Van</Name>"
                   "<CostBasis>100</CostBasis><YearEndBookValue></YearEndBookValue></ItemFixedAssetRet>");
    EXPECT_EQ(van.YearEndBookValue(), Amount{});
    van.SetCostBasis(12000);
    EXPECT_NE(ModBody(van).find("<CostBasis>0012000.00000</CostBasis>"), std::string::npos);
}

TEST_F(ItemBodiesTest, KindsQuickBooksOnlyAddsRefuseChangesOnceStored) {
    ItemDiscount off;
    ParseInto(off, "<ItemDiscountRet><ListID>D1</ListID><Name>Off</Name></ItemDiscountRet>");
    ItemPayment cash;
    ParseInto(cash, "<ItemPaymentRet><ListID>P1</ListID><Name>Cash</Name></ItemPaymentRet>");
    ItemSalesTaxGroup group;
    ParseInto(group, "<ItemSalesTaxGroupRet><ListID>G1</ListID><Name>Both</Name><ItemSalesTaxRef><FullName>City"
                     "</FullName></ItemSalesTaxRef></ItemSalesTaxGroupRet>");
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { off.SetAmount(5); }, [&] { off.SetDescription("x"); }, [&] { cash.SetDescription("x"); },
             [&] { group.SetDescription("x"); }, [&] { group.GroupLines()->Add(1, "State"); },
             [&] { group.GroupLines()->Item(1)->SetItem("State"); }}) {
        EXPECT_EQ(RaisedBy(change).Number(), 0x800403EAu);
    }
    EXPECT_EQ(group.GroupLines()->Count(), 1);
    EXPECT_EQ(group.GroupLines()->Item(1)->Item(), "City");
}

TEST_F(ItemBodiesTest, AParseReplacesTheLinesItReads) {
    ItemGroup group;
    const std::string record =
        "<ItemGroupRet><ListID>G1</ListID><Name>Kit</Name><IsActive>true</IsActive><ItemGroupLine><ItemRef>"
        "<FullName>Bolt</FullName>"
        "</ItemRef><Quantity>2</Quantity></ItemGroupLine><ItemGroupLine><ItemRef><FullName>Nut</FullName></ItemRef>"
        "</ItemGroupLine></ItemGroupRet>";
    ParseInto(group, record);
    ParseInto(group, record);
    ASSERT_EQ(group.GroupLines()->Count(), 2);
    EXPECT_EQ(group.GroupLines()->Item(2)->Item(), "Nut");
    EXPECT_EQ(group.ObjectState(), ywObjectStateClean);
    group.GroupLines()->Item(2)->SetQuantity(4);
    EXPECT_EQ(group.ObjectState(), ywObjectStateDirty);
    ParseInto(group, record);
    group.SetDescription("Bolt and nut");
    EXPECT_EQ(group.ObjectState(), ywObjectStateDirty);
    EXPECT_EQ(AddBody(group), "<Name>Kit</Name><IsActive>1</IsActive><ItemDesc>Bolt and nut</ItemDesc>"
                              "<IsPrintItemsInGroup>0</IsPrintItemsInGroup><ItemGroupLine><ItemRef><FullName>Bolt"
                              "</FullName></ItemRef><Quantity>0000002.00000</Quantity></ItemGroupLine><ItemGroupLine>"
                              "<ItemRef><FullName>Nut</FullName></ItemRef></ItemGroupLine>");
    EXPECT_EQ(RaisedBy([&] { group.SetPrintItemsInGroup(true); }).Number(), 0x800403EAu);
}

}  // namespace
}  // namespace quadrel
