// Custom-field definitions and values.
#include <gtest/gtest.h>

#include "sandbox/testing/sandbox_test_support.h"

namespace qbsandbox {
namespace {

using testing::CompanyFixture;

TEST(sandbox_CustomFields, DefinitionsAreFilteredByOwnerAndObject) {
    CompanyFixture sample(testing::SampleCompany());
    EXPECT_EQ(sample.Send("<DataExtDefQueryRq></DataExtDefQueryRq>")->Count(), 7u);
    EXPECT_EQ(sample.Send("<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>")->Count(), 4u);
    auto vendor = sample.Send("<DataExtDefQueryRq><AssignToObject>Vendor</AssignToObject></DataExtDefQueryRq>");
    EXPECT_EQ(vendor->Texts(0, "DataExtName"), std::vector<std::string>{"Shelf"});
}

TEST(sandbox_CustomFields, ValuesAreAddedChangedRenamedAndDeleted) {
    CompanyFixture tiny(testing::TestData("us-13.xml"));
    auto definition = tiny.Send("<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
                                "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject></DataExtDefAdd></DataExtDefAddRq>");
    ASSERT_EQ(definition->Status(), 0);
    EXPECT_EQ(tiny.Send("<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>colour</DataExtName>"
                        "<DataExtType>STR255TYPE</DataExtType></DataExtDefAdd></DataExtDefAddRq>")->Status(), 3100);
    const std::string id = tiny.Send("<CustomerQueryRq><FullName>Cedar Ltd</FullName></CustomerQueryRq>")
                               ->Response().child("CustomerRet").child_value("ListID");
    const std::string owner = "<OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><ListDataExtType>Customer</ListDataExtType>"
                              "<ListObjRef><ListID>" + id + "</ListID></ListObjRef>";
    auto added = tiny.Send("<DataExtAddRq><DataExtAdd>" + owner + "<DataExtValue>Blue</DataExtValue></DataExtAdd></DataExtAddRq>");
    ASSERT_EQ(added->Status(), 0) << added->Response().attribute("statusMessage").value();
    EXPECT_STREQ(added->Response().child("DataExtRet").child_value("DataExtValue"), "Blue");
    tiny.Send("<DataExtModRq><DataExtMod>" + owner + "<DataExtValue>Green</DataExtValue></DataExtMod></DataExtModRq>");
    auto shown = tiny.Send("<CustomerQueryRq><ListID>" + id + "</ListID><OwnerID>0</OwnerID></CustomerQueryRq>");
    EXPECT_STREQ(shown->Response().child("CustomerRet").child("DataExtRet").child_value("DataExtValue"), "Green");

    tiny.Send("<DataExtDefModRq><DataExtDefMod><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
              "<DataExtNewName>Shade</DataExtNewName></DataExtDefMod></DataExtDefModRq>");
    shown = tiny.Send("<CustomerQueryRq><ListID>" + id + "</ListID><OwnerID>0</OwnerID></CustomerQueryRq>");
    EXPECT_STREQ(shown->Response().child("CustomerRet").child("DataExtRet").child_value("DataExtName"), "Shade");

    EXPECT_EQ(tiny.Send("<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Missing</DataExtName>"
                        "<ListDataExtType>Customer</ListDataExtType><ListObjRef><ListID>" + id +
                        "</ListID></ListObjRef><DataExtValue>x</DataExtValue></DataExtAdd></DataExtAddRq>")->Status(), 3120);
    auto removed = tiny.Send("<DataExtDefDelRq><OwnerID>0</OwnerID><DataExtName>Shade</DataExtName></DataExtDefDelRq>");
    EXPECT_EQ(removed->Status(), 0);
    shown = tiny.Send("<CustomerQueryRq><ListID>" + id + "</ListID><OwnerID>0</OwnerID></CustomerQueryRq>");
    EXPECT_FALSE(shown->Response().child("CustomerRet").child("DataExtRet"));
}

TEST(sandbox_CustomFields, TransactionLineValues) {
    CompanyFixture sample(testing::SampleCompany());
    auto invoice = sample.Send("<InvoiceQueryRq><RefNumber>1002</RefNumber><IncludeLineItems>true</IncludeLineItems><OwnerID>0</OwnerID></InvoiceQueryRq>");
    pugi::xml_node record = invoice->Response().child("InvoiceRet");
    EXPECT_STREQ(record.child("DataExtRet").child_value("DataExtValue"), "KR-7781");
    const std::string txn = record.child_value("TxnID");
    const std::string line = record.child("InvoiceLineRet").child_value("TxnLineID");
    auto added = sample.Send("<DataExtModRq><DataExtMod><OwnerID>0</OwnerID><DataExtName>PO Reference</DataExtName><TxnDataExtType>Invoice</TxnDataExtType>"
                             "<TxnID>" + txn + "</TxnID><TxnLineID>" + line + "</TxnLineID><DataExtValue>L-1</DataExtValue></DataExtMod></DataExtModRq>");
    ASSERT_EQ(added->Status(), 0);
    invoice = sample.Send("<InvoiceQueryRq><TxnID>" + txn + "</TxnID><IncludeLineItems>true</IncludeLineItems><OwnerID>0</OwnerID></InvoiceQueryRq>");
    EXPECT_STREQ(invoice->Response().child("InvoiceRet").child("InvoiceLineRet").child("DataExtRet").child_value("DataExtValue"), "L-1");
}

}  // namespace
}  // namespace qbsandbox
