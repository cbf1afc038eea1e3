// Inventory sites against a scripted QuickBooks: a loaded site and its
// record, Add with every value and the add body that carries them, the
// name rule, the commit and delete that name the kind, and the queries
// that take no MaxReturned.
#include "library/lists/InventorySites.h"

#include <gtest/gtest.h>

#include "library/framework/Errors.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/Address.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

const std::string kDepot =
    Ret("InventorySite", "S-1", "Depot",
        "<FullName>Yard:Depot</FullName><IsActive>true</IsActive><ParentSiteRef><FullName>Yard</FullName>"
        "</ParentSiteRef><Sublevel>3</Sublevel><SiteDesc>Back lot</SiteDesc><Contact>Ann</Contact>"
        "<Phone>555-0100</Phone><Email>depot@example.com</Email><SiteAddress><Addr1>1 Dock Road</Addr1>"
        "<City>Portland</City></SiteAddress>");

class InventorySitesTest : public ::testing::Test {
protected:
    InventorySitesTest() { testing::MakeMaster(*sites); }

    ScriptedQuickBooks qb;
    std::shared_ptr<InventorySites> sites = std::make_shared<InventorySites>();
};

TEST_F(InventorySitesTest, ALoadedSiteAndItsRecord) {
    qb.Answer(Response(Rs("InventorySiteQueryRs", kDepot)));
    ASSERT_EQ(sites->GetAll(), 1);
    auto site = sites->Member("depot");
    EXPECT_EQ(site->SiteDesc(), "Back lot");
    EXPECT_EQ(site->Contact(), "Ann");
    EXPECT_EQ(site->Email(), "depot@example.com");
    EXPECT_EQ(site->Address()->Line1(), "1 Dock Road");
    EXPECT_EQ(site->Address()->ObjectState(), ywObjectStateClean);
    // No hierarchy is read.
    EXPECT_EQ(site->FullName(), "Depot");
    EXPECT_EQ(site->Parent(), "");
    EXPECT_EQ(site->Sublevel(), 0);
    EXPECT_EQ(site->Children(), nullptr);
    EXPECT_FALSE(site->SupportsChildren());

    xmlBldr b;
    site->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID>S-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                        "</TimeModified><EditSequence>1709316900</EditSequence><Name>Depot</Name><FullName>Depot"
                        "</FullName><IsActive>1</IsActive><Sublevel>0</Sublevel>");

    try {
        site->SetSiteDesc("Front lot");
        FAIL() << "changed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "InventorySite");
    }
    EXPECT_EQ(site->SiteDesc(), "Back lot");
    EXPECT_TRUE(site->Validate());
    try {
        site->XMLModify(b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Source(), "Quadrel: InventorySite");
        EXPECT_EQ(e.Description(), "XMLModify not allowed");
    }
}

TEST_F(InventorySitesTest, AddTakesEveryValueAndTheAddBodyCarriesThem) {
    InventorySiteValues v;
    v.name = "Annex";
    v.site_desc = "Cold store";
    v.contact = "Bo";
    v.phone = "555-0101";
    v.fax = "555-0102";
    v.email = "annex@example.com";
    v.line1 = "L1";
    v.line2 = "L2";
    v.line3 = "L3";
    v.line4 = "L4";
    v.line5 = "L5";
    v.city = "Salem";
    v.state = "OR";
    v.postal_code = "97301";
    v.country = "US";
    auto site = sites->Add(v);
    EXPECT_TRUE(site->IsActive());
    EXPECT_EQ(site->ObjectState(), ywObjectStateNew);
    const Address& a = *site->Address();
    EXPECT_EQ(a.Line1() + a.Line2() + a.Line3() + a.Line4() + a.Line5(), "L1L2L3L4L5");
    EXPECT_EQ(a.City() + a.State() + a.PostalCode() + a.Country(), "SalemOR97301US");
    site->SetFax("555-0103");  // a New site takes changes

    qb.Answer(Response(Rs("InventorySiteAddRs", Ret("InventorySite", "S-2", "Annex"))));
    EXPECT_EQ(sites->Commit(), 0);
    EXPECT_EQ(qb.LastBody(),
              "<InventorySiteAddRq requestID = \"1\"><InventorySiteAdd><Name>Annex</Name><IsActive>1</IsActive>"
              "<SiteDesc>Cold store</SiteDesc><Contact>Bo</Contact><Phone>555-0101</Phone><Fax>555-0103</Fax>"
              "<Email>annex&#64;example.com</Email><SiteAddress><Addr1>L1</Addr1><Addr2>L2</Addr2><Addr3>L3</Addr3>"
              "<Addr4>L4</Addr4><Addr5>L5</Addr5><City>Salem</City><State>OR</State><PostalCode>97301</PostalCode>"
              "<Country>US</Country></SiteAddress></InventorySiteAdd></InventorySiteAddRq>");
    EXPECT_EQ(site->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(site->ListID(), "S-2");

    // A site given its name alone is added with its name and flag alone.
    xmlBldr b;
    sites->Add("Bare", false)->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<Name>Bare</Name><IsActive>0</IsActive>");
}

TEST_F(InventorySitesTest, TheNameRuleAndTheMasterCheck) {
    struct Case {
        std::string name;
        std::uint32_t finding;
    };
    const Case cases[] = {{std::string(31, 's'), 0}, {std::string(32, 's'), 0x800403F5}, {"", 0x800403F4}};
    for (const Case& c : cases) {
        auto site = sites->Add(c.name);
        EXPECT_EQ(site->Validate(), c.finding == 0) << c.name.size();
        if (c.finding != 0) {
            EXPECT_EQ(site->Errors()->Item(1)->Number(), c.finding);
        }
    }
    InventorySites client_made;
    try {
        client_made.Add("Yard");
        FAIL() << "added";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FDu);
        EXPECT_EQ(e.Source(), "InventorySite");
    }
}

TEST_F(InventorySitesTest, QueriesTakeNoMaxReturnedAndDeleteNamesTheKind) {
    qb.Answer(Response(Rs("InventorySiteQueryRs", kDepot, 0, "Status OK", "")));
    EXPECT_EQ(sites->GetByNameRange("A", "M", 25), 1);
    EXPECT_EQ(qb.LastBody(), "<InventorySiteQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName>"
                             "</NameRangeFilter></InventorySiteQueryRq>");
    qb.Answer(Response(Rs("InventorySiteQueryRs", kDepot, 0, "Status OK", "")));
    sites->GetByDateSpan(OleDate::FromParts(2024, 1, 1), OleDate{}, 5);
    EXPECT_EQ(qb.LastBody(), "<InventorySiteQueryRq><FromModifiedDate>2024-01-01T00:00:00</FromModifiedDate>"
                             "</InventorySiteQueryRq>");
    qb.Answer(Response(Rs("InventorySiteQueryRs", kDepot)));
    sites->GetActive(10);
    EXPECT_EQ(qb.LastBody(), "<InventorySiteQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus>"
                             "</InventorySiteQueryRq>");

    qb.Answer(Response(Rs("ListDelRs", "")));
    EXPECT_EQ(sites->Delete("S-1"), 0);
    EXPECT_EQ(qb.LastBody(), "<ListDelRq requestID = \"1\"><ListDelType>InventorySite</ListDelType><ListID>S-1"
                             "</ListID></ListDelRq>");
    EXPECT_EQ(sites->Count(), 0);
}

}  // namespace
}  // namespace quadrel
