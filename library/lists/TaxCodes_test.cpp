// Tax codes of non-US editions: the edition guard of the company root, the
// whole-table query, the rates, the lookups, the delete and what the list
// interface answers for a list that never commits.
#include "library/lists/TaxCodes.h"

#include <gtest/gtest.h>

#include "library/framework/LocaleDateText.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/session/Company.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel {
namespace {

using testing::RaisedBy;
using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

// Runs the tax code list against scripted answers, with no QuickBooks behind it. Each test starts
// on a non-US session that is marked neither British nor Australian, which the delete takes as
// Canadian. Load fills the list with two codes, G and E, and the tests then check the members or
// the text and number of the requests sent. An answer is queued before the call that is to use it.
class TaxCodesTest : public ::testing::Test {
protected:
    TaxCodesTest() { Session().IsNonUS = true; }

    void Load() {
        // G has an empty second rate and no first exemption flag; E has neither rates nor a
        // description. The tests use these gaps to see the fields' defaults.
        qb.Answer(Response(Rs(
            "TaxCodeQueryRs",
            Ret("TaxCode", "1-1", "G", "<IsActive>true</IsActive><Desc>GST</Desc><Tax1Rate>7.5%</Tax1Rate><Tax2Rate>"
                                       "</Tax2Rate><IsTax2Exempt>true</IsTax2Exempt><IsECVatCode>true</IsECVatCode>") +
                Ret("TaxCode", "2-1", "E", "<IsActive>false</IsActive><IsPiggybackRate>1</IsPiggybackRate>"))));
        // A fatal failure here leaves only Load; the calling test would go on.
        ASSERT_EQ(codes->GetAll(), 2);
    }

    ScriptedQuickBooks qb;
    std::shared_ptr<TaxCodes> codes = std::make_shared<TaxCodes>();
};

TEST_F(TaxCodesTest, TheCompanyHandsThemOutOnNonUSSessionsOnly) {
    Company company;
    EXPECT_NE(company.TaxCodes(), nullptr);
    EXPECT_FALSE(company.TaxCodes()->IsMasterCollection());
    EXPECT_EQ(company.Lists()->Item("TaxCodes"), company.TaxCodes());

    // The same company object has already handed the list out, so this shows that the edition is
    // checked on each call and not just the first.
    Session().IsNonUS = false;
    const Error e = RaisedBy([&] { company.TaxCodes(); });
    EXPECT_EQ(e.Number(), 0x80040408u);
    EXPECT_EQ(e.Source(), "quadrel");
    EXPECT_EQ(e.Description(), "This property is only supported for non-US versions of QuickBooks.");
}

TEST_F(TaxCodesTest, TheWholeListLoadsInOneRequestWithItsRates) {
    Load();
    EXPECT_EQ(qb.LastBody(), "<TaxCodeQueryRq requestID = \"1\"></TaxCodeQueryRq>");
    // The code is named G: members are found whatever the case of the name.
    auto gst = codes->Member("g");
    EXPECT_EQ(gst->Description(), "GST");
    EXPECT_EQ(gst->Tax1Rate(), 7.5);
    EXPECT_EQ(gst->Tax2Rate(), 0.0);
    EXPECT_FALSE(gst->Tax1Exempt());
    EXPECT_TRUE(gst->Tax2Exempt());
    // The record says true, but the field table has no row for this element and the accessor
    // answers a constant false.
    EXPECT_FALSE(gst->IsECVatCode());
    // The expected text goes through the same formatter, so the check holds under any user's date
    // settings.
    EXPECT_EQ(gst->TimeCreated(), LocaleDateTimeText(OleDate::FromParts(2024, 3, 1, 10, 15)));
    auto exempt = codes->Member(2);
    EXPECT_FALSE(exempt->IsActive());
    EXPECT_TRUE(exempt->IsPiggybackRate());
    EXPECT_EQ(exempt->Tax1Rate(), 0.0);

    // The list interface's status queries load the whole list too.
    yxList& list = *codes;
    qb.Answer(Response(Rs("TaxCodeQueryRs", "")));
    // Called through the base interface because the override is private in TaxCodes. The limit of
    // 5 is ignored, and the two members loaded before are dropped, hence 0.
    EXPECT_EQ(list.GetActive(5, {}), 0);
    EXPECT_EQ(qb.LastBody(), "<TaxCodeQueryRq requestID = \"1\"></TaxCodeQueryRq>");

    qb.Answer(Response(Rs("TaxCodeQueryRs", "", 3250, "not in this version")));
    // A refused query does not throw: it leaves the list empty and records the status as an error
    // on the list.
    EXPECT_EQ(codes->GetAll(), 0);
    ASSERT_EQ(codes->Errors()->Count(), 1);
    EXPECT_EQ(codes->Errors()->Item(1)->Number(), 3250u);
}

TEST_F(TaxCodesTest, LookupsByNameAskOnlyForWhatIsNotHeld) {
    Load();
    const std::size_t sent = qb.Requests().size();
    EXPECT_EQ(codes->GetByFullName(""), nullptr);
    EXPECT_EQ(codes->GetByFullName("G"), codes->Member(1));
    // Null even though G has this ListID: the override answers without looking at the members or
    // asking QuickBooks.
    EXPECT_EQ(static_cast<yxList&>(*codes).GetByListID("1-1"), nullptr);
    EXPECT_EQ(qb.Requests().size(), sent);

    // Status 1 means no match, so the lookup gives null and the two members stay.
    qb.Answer(Response(Rs("TaxCodeQueryRs", "", 1, "A query request did not find a matching object")));
    EXPECT_EQ(codes->GetByFullName("Z"), nullptr);
    EXPECT_EQ(qb.LastBody(), "<TaxCodeQueryRq requestID = \"1\"><FullName>Z</FullName></TaxCodeQueryRq>");
    EXPECT_EQ(codes->Count(), 2);
}

TEST_F(TaxCodesTest, NothingIsCommittedOrChecked) {
    Load();
    yxList& list = *codes;
    EXPECT_EQ(list.ListType(), 0);
    EXPECT_EQ(list.Commit(), 0);
    EXPECT_TRUE(list.Validate());
    xmlBldr b;
    EXPECT_FALSE(FrameworkAccess::AddRequests(list, b, false));
    // The single request is the query made by Load.
    EXPECT_EQ(qb.Requests().size(), 1u);

    // The object's own rules, for a code that did not come from QuickBooks.
    TaxCode fresh;
    // Four characters against the descriptor's name limit of 3.
    FrameworkAccess::SetName(fresh, "GSTX");
    EXPECT_FALSE(fresh.Validate());
    ASSERT_EQ(fresh.Errors()->Count(), 1);
    EXPECT_EQ(fresh.Errors()->Item(1)->Number(), 0x80040578u);

    codes->Member(2)->XMLInsert(b);
    // Only fields marked for adding are written, so E's piggyback flag is left out, while its
    // missing description goes out as an empty element.
    EXPECT_EQ(b.Text(), "<Name>E</Name><IsActive>false</IsActive><Desc></Desc>");
    EXPECT_EQ(RaisedBy([&] { codes->Member(2)->XMLModify(b); }).Description(), "XMLModify not supported");
}

TEST_F(TaxCodesTest, ADeleteNamesTheListAsQuickBooksKnowsItAndDropsTheMember) {
    Load();
    qb.Answer(Response(Rs("ListDelRs", "")));
    EXPECT_EQ(codes->Delete("2-1", false), 0);
    EXPECT_EQ(qb.LastBody(), "<ListDelRq requestID = \"1\"><ListDelType>TaxCode</ListDelType><ListID>2-1</ListID>"
                             "</ListDelRq>");
    EXPECT_EQ(codes->Count(), 2);

    qb.Answer(Response(Rs("ListDelRs", "")));
    // The member is dropped by default. E is still there to drop because the first delete passed
    // false.
    codes->Delete("2-1");
    EXPECT_EQ(codes->Count(), 1);
    EXPECT_FALSE(codes->ItemExists("E"));

    // The refusal is raised while the request is being sent, before the search for a member to
    // remove, and QuickBooks' 3120 reaches the caller as 0x80040402.
    qb.Answer(Response(Rs("ListDelRs", "", 3120, "Object &quot;9-1&quot; specified in the request cannot be found.")));
    const Error e = RaisedBy([&] { codes->Delete("9-1"); });
    EXPECT_EQ(e.Number(), 0x80040402u);
    EXPECT_EQ(e.Source(), "TaxCode");
}

// Only the Canadian editions' qbXML has a ListDelType for tax codes: the
// British and Australian ones send nothing and say why.
TEST_F(TaxCodesTest, OutsideTheCanadianEditionsADeleteIsRefusedUnsent) {
    Load();
    // The first pass is British only, the second Australian only, so each flag is shown to block
    // the delete by itself.
    for (const bool uk : {true, false}) {
        Session().IsUK = uk;
        Session().IsAU = !uk;
        const auto sent = qb.Requests().size();
        const Error e = RaisedBy([&] { codes->Delete("2-1"); });
        EXPECT_EQ(e.Number(), 0x80040402u);
        EXPECT_EQ(e.Source(), "TaxCode");
        EXPECT_NE(e.Description().find("no request that deletes tax codes"), std::string::npos);
        EXPECT_EQ(qb.Requests().size(), sent);
        // The refusal comes before the members are touched, so E stays although removal is the
        // default.
        EXPECT_TRUE(codes->ItemExists("E"));
    }
}

}  // namespace
}  // namespace quadrel
