// The tree form on its model, the class list: full names, keys, the linking
// of children, the record form and the parent rule of Add and Validate.
#include "library/lists/Classes.h"

#include <gtest/gtest.h>

#include "library/engine/ListRefs.h"
#include "library/lists/CustomerTypes.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;
using testing::TreeRet;

class ClassesTest : public ::testing::Test {
protected:
    ClassesTest() { testing::MakeMaster(*classes); }

    ScriptedQuickBooks qb;
    std::shared_ptr<Classes> classes = std::make_shared<Classes>();
};

TEST_F(ClassesTest, AChildBeforeItsParentIsStillLinked) {
    qb.Answer(Response(Rs("ClassQueryRs", TreeRet("Class", "2-1", "Admin", "Overhead", 1) +
                                              TreeRet("Class", "1-1", "Overhead") + TreeRet("Class", "3-1", "Sales"))));
    ASSERT_EQ(classes->GetAll(), 3);

    auto admin = classes->Member(1);
    EXPECT_EQ(admin->FullName(), "Overhead:Admin");
    EXPECT_EQ(admin->CollectionKey(), "Overhead:Admin");
    EXPECT_EQ(admin->Parent(), "Overhead");
    EXPECT_EQ(admin->Sublevel(), 1);
    EXPECT_EQ(admin->ParentRef()->ListID(), "P-Overhead");
    EXPECT_EQ(classes->Member("overhead:admin"), admin);

    auto children = classes->Member("Overhead")->Children();
    ASSERT_EQ(children->Count(), 1);
    EXPECT_EQ(children->Item(1)->FullName(), "Overhead:Admin");
    EXPECT_EQ(children->Item(1)->List(), 10);
    EXPECT_EQ(children->Item(1)->ListID(), "");
    EXPECT_EQ(classes->Member("Sales")->Children()->Count(), 0);
    EXPECT_TRUE(admin->SupportsChildren());
}

TEST_F(ClassesTest, AChildWhoseParentIsNotLoadedIsLinkedToNothing) {
    qb.Answer(Response(Rs("ClassQueryRs", TreeRet("Class", "2-1", "Admin", "Overhead", 1))));
    ASSERT_EQ(classes->GetActive(), 1);
    EXPECT_EQ(classes->Member(1)->FullName(), "Overhead:Admin");
}

TEST_F(ClassesTest, AddKeysByTheFullNameAndLinksToALoadedParent) {
    qb.Answer(Response(Rs("ClassQueryRs", TreeRet("Class", "1-1", "Overhead") +
                                              TreeRet("Class", "2-1", "Admin", "Overhead", 1))));
    classes->GetAll();

    auto travel = classes->Add("Travel", true, "Overhead:Admin");
    EXPECT_EQ(travel->FullName(), "Overhead:Admin:Travel");
    EXPECT_EQ(travel->Parent(), "Overhead:Admin");
    EXPECT_EQ(travel->ObjectState(), ywObjectStateNew);
    EXPECT_EQ(classes->Member("Overhead:Admin:Travel"), travel);
    ASSERT_EQ(classes->Member("Overhead:Admin")->Children()->Count(), 1);
    EXPECT_EQ(classes->Member("Overhead:Admin")->Children()->Item(1)->FullName(), "Overhead:Admin:Travel");

    xmlBldr b;
    travel->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<Name>Travel</Name><IsActive>1</IsActive><ParentRef><FullName>Overhead:Admin</FullName>"
                        "</ParentRef>");

    // Not loaded: no link, no error.
    auto other = classes->Add("Misc", false, "Elsewhere");
    EXPECT_EQ(other->FullName(), "Elsewhere:Misc");
    EXPECT_THROW(classes->Add("misc", true, "ELSEWHERE"), Error);
}

TEST_F(ClassesTest, TheRecordFormWritesTheReceivedValues) {
    auto added = classes->Add("Travel", true, "Overhead");
    xmlBldr b;
    added->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID></ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
                        "<EditSequence></EditSequence><Name>Travel</Name><FullName></FullName><IsActive>true"
                        "</IsActive><ParentRef><FullName>Overhead</FullName></ParentRef><Sublevel>0</Sublevel>");

    // The customer type list writes its flag as "1".
    auto types = std::make_shared<CustomerTypes>();
    testing::MakeMaster(*types);
    auto retail = types->Add("Retail", false);
    b.Clear();
    retail->XMLQueryRs(b);
    EXPECT_NE(b.Text().find("<IsActive>0</IsActive>"), std::string::npos);
}

TEST_F(ClassesTest, ParseReadsEveryElementAndPassesOverTheRest) {
    auto c = std::make_shared<Class>();
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<ClassRet><ListID>1-1</ListID><Name>Admin</Name><FullName>Top:Admin</FullName>"
                            "<IsActive>false</IsActive><ParentRef><ListID>9</ListID><FullName>Top</FullName>"
                            "</ParentRef><Sublevel>1</Sublevel><Unknown>x</Unknown><UserData>note</UserData>"
                            "<Name>Admin2</Name></ClassRet>"));
    c->FromDom(doc.RootElement());
    EXPECT_EQ(c->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(c->Name(), "Admin2");  // the last of a repeated element wins
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(c->FullName(), "Top:Admin2");
    EXPECT_EQ(c->Sublevel(), 1);
    EXPECT_EQ(c->UserData().Text(), "note");
}

// With a company root whose registry holds the master class list, so that
// parents are looked up where every list reference looks them up.
class ClassesInCompanyTest : public ::testing::Test {
protected:
    static constexpr CompanyCollectionRow kRows[] = {detail::CollectionRow<Classes>(
        "Classes", CollectionMade::Filed, true, "Class", true, CollectionGuard::AnyEdition, CollectionRole::Plain)};

    ClassesInCompanyTest() {
        Session().ErrorMode = false;
        Session().CompanyRoot = std::make_shared<Company>(kRows);
        classes = std::static_pointer_cast<Classes>(Session().CompanyRoot->CollectionNamed("Classes"));
        qb.Answer(Response(Rs("ClassQueryRs", TreeRet("Class", "1-1", "Overhead") +
                                                  TreeRet("Class", "2-1", "Admin", "Overhead", 1))));
        classes->GetAll();
    }

    ScriptedQuickBooks qb;
    std::shared_ptr<Classes> classes;
};

TEST_F(ClassesInCompanyTest, ANewClassIsSentWithItsParentByFullName) {
    auto travel = classes->Add("Travel", true, "Overhead:Admin");
    qb.Answer(Response(Rs("ClassAddRs", TreeRet("Class", "3-1", "Travel", "Overhead:Admin", 2), 0, "Status OK", "3")));
    const auto sent = qb.Requests().size();
    EXPECT_EQ(classes->Commit(), 0);
    ASSERT_EQ(qb.Requests().size(), sent + 1);  // the parent is loaded: no lookup
    EXPECT_EQ(qb.LastBody(), "<ClassAddRq requestID = \"3\"><ClassAdd><Name>Travel</Name><IsActive>1</IsActive>"
                             "<ParentRef><FullName>Overhead:Admin</FullName></ParentRef></ClassAdd></ClassAddRq>");
    EXPECT_EQ(travel->ListID(), "3-1");
    EXPECT_EQ(travel->Sublevel(), 2);
    EXPECT_EQ(travel->ObjectState(), ywObjectStateClean);
}

// QuickBooks answers a lookup of a name it lacks with 500 (or, from some
// hosts, 1): either way one error, the member's, naming the parent.
TEST_F(ClassesInCompanyTest, AnUnknownParentIsOneErrorOfTheMemberNamingIt) {
    const std::string answers[] = {
        Response(Rs("ClassQueryRs", "", 500,
                    "The query request has not been fully completed. There was a required element "
                    "(&quot;NoSuchParent&quot;) that could not be found in QuickBooks.")),
        Response(Rs("ClassQueryRs", "", 1, "A query request did not find a matching object in QuickBooks")),
    };
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        classes->Clear();
        auto bad = classes->Add("Bad", true, "NoSuchParent");
        qb.Answer(answer);
        const auto sent = qb.Requests().size();
        EXPECT_EQ(classes->Commit(), 1);
        EXPECT_EQ(qb.Requests().size(), sent + 1);  // the lookup; no add
        EXPECT_EQ(qb.LastBody(), "<ClassQueryRq requestID = \"1\"><FullName>NoSuchParent</FullName></ClassQueryRq>");
        ASSERT_EQ(bad->Errors()->Count(), 1);
        EXPECT_EQ(bad->Errors()->Item(1)->Number(), 0x800403F2u);
        EXPECT_EQ(bad->Errors()->Item(1)->Field(), "Parent");
        EXPECT_EQ(bad->Errors()->Item(1)->Description(), "Invalid parent specified");
        EXPECT_EQ(bad->Errors()->Item(1)->Detail(), "NoSuchParent");
        ASSERT_EQ(classes->Errors()->Count(), 1);
        EXPECT_EQ(classes->Errors()->Item(1)->Number(), 0x800403F3u);
        EXPECT_EQ(classes->Errors()->Item(1)->Field(), "NoSuchParent:Bad");

        qb.Answer(answer);
        EXPECT_FALSE(classes->Validate());
        EXPECT_EQ(classes->Errors()->Count(), 1);
        EXPECT_EQ(bad->Errors()->Count(), 1);
    }
}

TEST_F(ClassesInCompanyTest, AParentLookupKeepsTheErrorsOfOtherMembers) {
    classes->Add(std::string(32, 'x'));
    auto far = classes->Add("Near", true, "Far");
    qb.Answer(Response(Rs("ClassQueryRs", TreeRet("Class", "9-1", "Far"))));
    qb.Answer(Response(Rs("ClassAddRs", TreeRet("Class", "4-1", "Near", "Far", 1), 0, "Status OK", "4")));
    EXPECT_EQ(classes->Commit(), 1);
    ASSERT_EQ(classes->Errors()->Count(), 1);
    EXPECT_EQ(classes->Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(classes->Errors()->Item(1)->Field(), std::string(32, 'x'));
    EXPECT_EQ(far->ListID(), "4-1");
    EXPECT_TRUE(classes->ItemExists("Far"));  // the fetched parent joined the master list
}

}  // namespace
}  // namespace quadrel
