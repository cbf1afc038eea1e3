// Sales reps against a scripted QuickBooks: the check of a new rep (its
// initials, its entity and the lookup of the entity among the company's
// names), the add body and the commit, the record of a loaded rep and the
// guards of a stored one.
#include "library/names/SalesReps.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "library/framework/Errors.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;

using Finding = std::tuple<std::uint32_t, std::string, std::string>;  // number, field, text

std::vector<Finding> Findings(yxErrors& errors) {
    std::vector<Finding> found;
    for (const auto& e : errors) found.emplace_back(e->Number(), e->Field(), e->Description());
    return found;
}

// The answer to an EntityQueryRq holding one record of `kind`.
std::string EntityAnswer(std::string_view kind, std::string_view name) {
    const std::string record = "<" + std::string(kind) + "Ret><ListID>E-1</ListID><Name>" + std::string(name) +
                               "</Name></" + std::string(kind) + "Ret>";
    return Response(Rs("EntityQueryRs", record, 0, "Status OK", ""));
}

const std::string kRepRecord =
    "<SalesRepRet><ListID>R-1</ListID><TimeCreated>2024-03-01T10:15:00-08:00</TimeCreated>"
    "<TimeModified>2024-03-02T11:00:00-08:00</TimeModified><EditSequence>17</EditSequence><Initial>JD</Initial>"
    "<IsActive>false</IsActive><SalesRepEntityRef><ListID>E-1</ListID><FullName>Jo Doe</FullName>"
    "</SalesRepEntityRef></SalesRepRet>";

class SalesRepsTest : public ::testing::Test {
protected:
    SalesRepsTest() { testing::MakeMaster(*reps); }

    ScriptedQuickBooks qb;
    std::shared_ptr<SalesReps> reps = std::make_shared<SalesReps>();
};

TEST_F(SalesRepsTest, AnEmptyEntityIsMissingAndNotFoundWithoutALookup) {
    auto rep = reps->Add("JD", true, "");
    EXPECT_FALSE(rep->Validate());
    EXPECT_EQ(Findings(*rep->Errors()),
              (std::vector<Finding>{{0x8004089A, "SalesRepEntityRef", "SalesRep Name or ListID must be provided"},
                                    {0x8004089C, "SalesRepEntityRef", "SalesRepEntity not found"}}));
    EXPECT_TRUE(qb.Requests().empty());
}

TEST_F(SalesRepsTest, InitialsOfSixAreRecordedAndTheEntityIsStillLookedUp) {
    qb.Answer(EntityAnswer("Employee", "Jo Doe"));
    auto rep = reps->Add("ABCDEF", true, "Jo Doe");
    EXPECT_FALSE(rep->Validate());
    EXPECT_EQ(Findings(*rep->Errors()),
              (std::vector<Finding>{{0x80040898, "Initial", "Initials cannot exceed 5 characters"}}));
    ASSERT_EQ(qb.Requests().size(), 1u);
    EXPECT_EQ(qb.LastBody(), "<EntityQueryRq><FullName>Jo Doe</FullName></EntityQueryRq>");
}

TEST_F(SalesRepsTest, TheEntityMustBeAKnownNameThatIsNoCustomer) {
    struct Case {
        const char* what;
        std::string entity;
        std::string answer;
        std::vector<Finding> findings;
    };
    const std::string name31(31, 'n');
    const Case cases[] = {
        {"employee", "Jo Doe", EntityAnswer("Employee", "Jo Doe"), {}},
        {"vendor", "Jo Doe", EntityAnswer("Vendor", "Jo Doe"), {}},
        {"other name", "Jo Doe", EntityAnswer("OtherName", "Jo Doe"), {}},
        {"customer", "Jo Doe", EntityAnswer("Customer", "Jo Doe"),
         {{0x8004089B, "SalesRepEntityRef", "SalesRepEntity is not valid"}}},
        {"no such name", "Nobody", Response(Rs("EntityQueryRs", "", 1, "No match", "")),
         {{0x8004089C, "SalesRepEntityRef", "SalesRepEntity not found"}}},
        // A refused lookup says why, rather than "not found".
        {"refused lookup", "Jo Doe", Response(Rs("EntityQueryRs", "", 3250, "This feature is not enabled", "")),
         {{3250, "", "This feature is not enabled"}}},
        {"name of 31", name31, EntityAnswer("Employee", name31), {}},
        {"name of 32", name31 + "n", EntityAnswer("Employee", name31 + "n"),
         {{0x80040899, "SalesRepEntity:FullName", "SalesRepEntity FullName cannot exceed 31 characters"}}},
    };
    for (const Case& c : cases) {
        reps->Clear();
        qb.Answer(c.answer);
        auto rep = reps->Add("JD", true, c.entity);
        EXPECT_EQ(rep->Validate(), c.findings.empty()) << c.what;
        EXPECT_EQ(Findings(*rep->Errors()), c.findings) << c.what;
    }
    EXPECT_EQ(qb.Requests().size(), std::size(cases));
}

TEST_F(SalesRepsTest, TheCommitLooksTheEntityUpAndSendsTheAdd) {
    auto rep = reps->Add("JD", false, "Jo Doe");
    xmlBldr body;
    rep->XMLInsert(body);
    EXPECT_EQ(body.Text(), "<Initial>JD</Initial><IsActive>false</IsActive><SalesRepEntityRef><FullName>Jo Doe"
                           "</FullName></SalesRepEntityRef>");

    qb.Answer(EntityAnswer("Employee", "Jo Doe"));
    qb.Answer(Response(Rs("SalesRepAddRs", kRepRecord)));
    EXPECT_EQ(reps->Commit(), 0);
    ASSERT_EQ(qb.Requests().size(), 2u);
    EXPECT_EQ(qb.LastBody(), "<SalesRepAddRq requestID = \"1\"><SalesRepAdd><Initial>JD</Initial><IsActive>false"
                             "</IsActive><SalesRepEntityRef><FullName>Jo Doe</FullName></SalesRepEntityRef>"
                             "</SalesRepAdd></SalesRepAddRq>");
    EXPECT_EQ(rep->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(rep->ListID(), "R-1");

    // A stored rep keeps its entity and is valid without a lookup.
    try {
        rep->SetEntity("Someone Else");
        FAIL() << "changed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "SalesRep");
    }
    EXPECT_EQ(rep->Entity(), "Jo Doe");
    EXPECT_TRUE(rep->Validate());
    EXPECT_EQ(qb.Requests().size(), 2u);
    EXPECT_EQ(reps->Commit(), 0);  // nothing to send
    EXPECT_EQ(qb.Requests().size(), 2u);

    // An empty Initial is left out of the add.
    body.Clear();
    reps->Add("", true, "Jo Doe")->XMLInsert(body);
    EXPECT_EQ(body.Text(), "<IsActive>true</IsActive><SalesRepEntityRef><FullName>Jo Doe</FullName>"
                           "</SalesRepEntityRef>");
}

TEST_F(SalesRepsTest, ALoadedRepAndItsRecord) {
    qb.Answer(Response(Rs("SalesRepQueryRs", kRepRecord)));
    ASSERT_EQ(reps->GetAll(), 1);
    auto rep = reps->Member("jd");
    EXPECT_EQ(rep->Initial(), "JD");
    EXPECT_EQ(rep->FullName(), "JD");
    EXPECT_EQ(rep->CollectionKey(), "JD");
    EXPECT_EQ(rep->Name(), "");
    EXPECT_EQ(rep->Parent(), "");
    EXPECT_FALSE(rep->IsActive());
    EXPECT_EQ(rep->SalesRepEntityRef()->ListID(), "E-1");
    EXPECT_EQ(rep->Entity(), "Jo Doe");

    xmlBldr b;
    rep->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID>R-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                        "</TimeModified><EditSequence>17</EditSequence><Initial>JD</Initial><IsActive>false"
                        "</IsActive><SalesRepEntityRef><FullName>Jo Doe</FullName></SalesRepEntityRef>");
    try {
        rep->XMLModify(b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
        EXPECT_EQ(e.Source(), "Quadrel: SalesRep");
        EXPECT_EQ(e.Description(), "XMLModify not supported");
    }
    b.Clear();
    EXPECT_EQ(FrameworkAccess::ListObjectXMLModify(*rep, b), 0);
    EXPECT_EQ(b.Text(), "");

    // Held members are found without a request.
    EXPECT_EQ(reps->GetByFullName("JD", {}), rep);
    EXPECT_EQ(reps->GetByListID("R-1", {}), rep);
    EXPECT_EQ(qb.Requests().size(), 1u);
}

TEST_F(SalesRepsTest, AddRefusesAClientCollectionAndInitialsAlreadyHeld) {
    SalesReps client_made;
    client_made.Errors()->Add(1, "", "old");
    try {
        client_made.Add("JD", true, "Jo Doe");
        FAIL() << "added";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FDu);
        EXPECT_EQ(e.Source(), "SalesRep");
    }
    EXPECT_EQ(client_made.Errors()->Count(), 0);
    EXPECT_EQ(client_made.Count(), 0);

    reps->Add("JD", true, "Jo Doe");
    EXPECT_THROW(reps->Add("jd", true, "Someone"), Error);
    EXPECT_EQ(reps->Count(), 1);
}

}  // namespace
}  // namespace quadrel
