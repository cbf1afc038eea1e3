// Sales tax codes: the length rules of name and description, the add body,
// the taxable flag, the date texts, and the empty set of children.
#include "library/lists/SalesTaxCodes.h"

#include <gtest/gtest.h>

#include "library/engine/ListRefs.h"
#include "library/framework/LocaleDateText.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

class SalesTaxCodesTest : public ::testing::Test {
protected:
    SalesTaxCodesTest() { testing::MakeMaster(*codes); }

    ScriptedQuickBooks qb;
    std::shared_ptr<SalesTaxCodes> codes = std::make_shared<SalesTaxCodes>();
};

TEST_F(SalesTaxCodesTest, NameAndDescriptionHaveLimitsOfTheirOwn) {
    struct Expected {
        std::uint32_t number;
        const char* field;
        const char* description;
    };
    const Expected name_long{0x80040578u, "Name", "Sales tax code name cannot exceed 3 characters"};
    const Expected desc_long{0x80040579u, "Description", "Sales tax code description cannot exceed 31 characters"};
    const Expected name_empty{0x800403F4u, "Name", "Name cannot be null"};
    const struct {
        std::size_t name, description;
        std::vector<Expected> errors;
    } cases[] = {
        {3, 31, {}},
        {4, 0, {name_long}},
        {2, 32, {desc_long}},
        {4, 32, {name_long, desc_long}},
        {0, 32, {name_empty, desc_long}},
    };
    for (const auto& c : cases) {
        SalesTaxCodes list;
        testing::MakeMaster(list);
        auto code = list.Add(std::string(c.name, 'T'), std::string(c.description, 'd'));
        EXPECT_EQ(code->Validate(), c.errors.empty()) << c.name << "/" << c.description;
        ASSERT_EQ(code->Errors()->Count(), static_cast<long>(c.errors.size())) << c.name << "/" << c.description;
        for (std::size_t i = 0; i < c.errors.size(); ++i) {
            const auto& entry = code->Errors()->Item(static_cast<long>(i) + 1);
            EXPECT_EQ(entry->Number(), c.errors[i].number);
            EXPECT_EQ(entry->Field(), c.errors[i].field);
            EXPECT_EQ(entry->Description(), c.errors[i].description);
        }
    }
}

TEST_F(SalesTaxCodesTest, AnAddWritesEveryElementAndTheCommitStoresTheCode) {
    auto code = codes->Add("Tax");
    EXPECT_FALSE(code->IsTaxable());
    EXPECT_TRUE(code->IsActive());
    xmlBldr body;
    code->XMLInsert(body);
    EXPECT_EQ(body.Text(), "<Name>Tax</Name><IsActive>1</IsActive><IsTaxable>0</IsTaxable><Desc></Desc>");

    qb.Answer(Response(Rs("SalesTaxCodeAddRs",
                          Ret("SalesTaxCode", "80-1", "Tax", "<IsActive>true</IsActive><IsTaxable>true</IsTaxable>"
                                                             "<Desc>Taxable</Desc>"))));
    EXPECT_EQ(codes->Commit(), 0);
    EXPECT_EQ(qb.LastBody(), "<SalesTaxCodeAddRq requestID = \"1\"><SalesTaxCodeAdd><Name>Tax</Name><IsActive>1"
                             "</IsActive><IsTaxable>0</IsTaxable><Desc></Desc></SalesTaxCodeAdd></SalesTaxCodeAddRq>");
    EXPECT_EQ(code->ObjectState(), ywObjectStateClean);
    EXPECT_TRUE(code->IsTaxable());
    EXPECT_EQ(code->Description(), "Taxable");

    // Stored codes hold nothing to send.
    EXPECT_EQ(codes->Commit(), 0);
    EXPECT_EQ(qb.Requests().size(), 1u);

    xmlBldr record;
    code->XMLQueryRs(record);
    EXPECT_EQ(record.Text(), "<ListID>80-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                             "</TimeModified><EditSequence>1709316900</EditSequence><Name>Tax</Name><IsActive>1"
                             "</IsActive><IsTaxable>1</IsTaxable><Desc>Taxable</Desc>");
}

TEST_F(SalesTaxCodesTest, ALoadedCodeIsTaxableOnlyWhenItsRecordSaysSo) {
    qb.Answer(Response(Rs("SalesTaxCodeQueryRs",
                          Ret("SalesTaxCode", "1-1", "Non") +
                              Ret("SalesTaxCode", "2-1", "Tax", "<IsActive>true</IsActive><IsTaxable>1</IsTaxable>"))));
    EXPECT_EQ(codes->GetAll(), 2);
    EXPECT_FALSE(codes->Member("Non")->IsTaxable());
    EXPECT_TRUE(codes->Member("tax")->IsTaxable());
    // What a transaction and its lines read of a code they resolve.
    const auto kind = std::dynamic_pointer_cast<yxSalesTaxCodeKind>(std::shared_ptr<yxListObject>(codes->Member("tax")));
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->IsTaxable());
    EXPECT_TRUE(codes->Member(1)->Validate());  // stored: no checks

    auto code = codes->Member(1);
    EXPECT_EQ(code->TimeCreated(), LocaleDateTimeText(OleDate::FromParts(2024, 3, 1, 10, 15)));
    EXPECT_EQ(code->TimeModified(), LocaleDateTimeText(OleDate::FromParts(2024, 3, 2, 11, 0)));
    EXPECT_EQ(codes->Add("New")->TimeCreated(), LocaleDateTimeText(OleDate{}));
    EXPECT_FALSE(LocaleDateTimeText(OleDate{}).empty());

    // A flat list whose entries still answer an (empty) set of children.
    ASSERT_NE(code->Children(), nullptr);
    EXPECT_EQ(code->Children()->Count(), 0);
    EXPECT_EQ(code->Children(), code->Children());
    EXPECT_EQ(code->Parent(), "");
    EXPECT_EQ(code->Sublevel(), 0);
    EXPECT_FALSE(code->SupportsChildren());
}

TEST_F(SalesTaxCodesTest, ModifyIsRefusedThroughBothInterfaces) {
    auto code = codes->Add("Tax");
    xmlBldr b;
    try {
        code->XMLModify(b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Source(), "Quadrel: SalesTaxCode");
        EXPECT_EQ(e.Description(), "XMLModify not supported");
    }
    try {
        FrameworkAccess::ListObjectXMLModify(*code, b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Description(), "Modify not supported");
    }
    EXPECT_EQ(b.Text(), "");
}

}  // namespace
}  // namespace quadrel
