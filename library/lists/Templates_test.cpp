// Form templates against a scripted QuickBooks: the whole-list load and the
// lookups that trigger it, the transaction types read from TemplateType,
// the read-only answers of a template and its collection, and Delete.
#include "library/lists/Templates.h"

#include <gtest/gtest.h>

#include "library/framework/Errors.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

// Builds one TemplateRet record for a scripted answer. An empty `type` leaves the TemplateType
// element out altogether, which is how a test gets a template that names no type.
std::string TemplateRet(std::string_view id, std::string_view name, std::string_view type,
                        std::string_view active = "true") {
    std::string more = "<IsActive>" + std::string(active) + "</IsActive>";
    if (!type.empty()) more += "<TemplateType>" + std::string(type) + "</TemplateType>";
    return Ret("Template", id, name, more);
}

class TemplatesTest : public ::testing::Test {
protected:
    // Members are constructed in the order of their declaration and destroyed in reverse, so the
    // scripted QuickBooks is there before the collection and outlives it.
    ScriptedQuickBooks qb;
    std::shared_ptr<Templates> templates = std::make_shared<Templates>();
    // The list interface reaches overrides that are private in Templates, such as GetActive with a
    // limit. It must be declared after `templates`, which it is bound to.
    yxList& list = *templates;
};

TEST_F(TemplatesTest, ALookupInAnEmptyListLoadsItOnceAndThenAnswersFromIt) {
    qb.Answer(Response(Rs("TemplateQueryRs", TemplateRet("T-1", "Intuit Product Invoice", "Invoice") +
                                                 TemplateRet("T-2", "Custom Credit Memo", "CreditMemo", "false"))));
    // The name is asked for in lower case while the record has capitals, so a hit shows that names
    // match without regard to case. The template is also inactive, which must not hide it.
    auto found = templates->GetByFullName("custom credit memo", {});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ListID(), "T-2");
    ASSERT_EQ(qb.Requests().size(), 1u);
    EXPECT_EQ(qb.LastBody(), "<TemplateQueryRq requestID = \"1\"></TemplateQueryRq>");

    // Two misses, a hit by ListID and an empty name follow. The collection holds two members by
    // now, so the request count checked at the end must still be 1.
    EXPECT_EQ(list.GetByFullName("Nothing Like It"), nullptr);
    EXPECT_EQ(templates->GetByListID("T-9", {}), nullptr);
    // Member counts from 1, and the comparison is of pointers: both ways must lead to the same
    // object, not to an equal copy.
    EXPECT_EQ(list.GetByListID("T-1"), templates->Member(1));
    EXPECT_EQ(list.GetByFullName(""), nullptr);
    EXPECT_EQ(qb.Requests().size(), 1u);
}

// Seven records come in and six stay, because "invoice" and "Invoice" are one name. Between them
// they cover known types, a missing type and a type that has no code.
TEST_F(TemplatesTest, TheTemplateTypeGivesTheTransactionType) {
    qb.Answer(Response(Rs("TemplateQueryRs",
                          TemplateRet("T-1", "Invoice", "Invoice") + TemplateRet("T-2", "Credit", "CreditMemo") +
                              TemplateRet("T-3", "Receipt", "SalesReceipt") + TemplateRet("T-4", "Plain", "") +
                              TemplateRet("T-5", "Packing Slip", "PackingSlip") +
                              TemplateRet("T-6", "Order", "Sales Order") +
                              // QuickBooks keeps names unique; a second one is left out.
                              TemplateRet("T-7", "invoice", "CreditMemo"))));
    // Both status queries of the list interface load the whole list,
    // inactive templates too.
    EXPECT_EQ(list.GetActive(10, {}), 6);
    // The limit of 10 given to GetActive leaves no trace in the request, since the override drops
    // it and calls the unfiltered GetAll.
    EXPECT_EQ(qb.LastBody(), "<TemplateQueryRq requestID = \"1\"></TemplateQueryRq>");
    // Plain has no TemplateType and PackingSlip is not a known type, so both read 0. "Sales
    // Order", written with a space, still gives 19.
    const std::pair<const char*, std::int32_t> expected[] = {
        {"Invoice", 13}, {"Credit", 9}, {"Receipt", 20}, {"Plain", 0}, {"Packing Slip", 0}, {"Order", 19},
    };
    for (const auto& [name, applies_to] : expected) EXPECT_EQ(templates->Member(name)->AppliesTo(), applies_to) << name;
    // T-1 and not T-7 under this name proves that the first of the two records was kept.
    EXPECT_EQ(templates->Member("Invoice")->ListID(), "T-1");
    // Neither the unknown type nor the repeated name may leave an entry in the error list.
    EXPECT_EQ(templates->Errors()->Count(), 0);
}

TEST_F(TemplatesTest, NothingIsWrittenCommittedOrChecked) {
    qb.Answer(Response(Rs("TemplateQueryRs", TemplateRet("T-1", "Intuit Product Invoice", "Invoice"))));
    ASSERT_EQ(templates->GetAll(), 1);
    auto form = templates->Member(1);
    EXPECT_EQ(form->ObjectState(), ywObjectStateClean);
    EXPECT_FALSE(form->TimeCreated().empty());

    xmlBldr b;
    EXPECT_EQ(form->XMLInsert(b), 0);
    EXPECT_EQ(form->XMLQueryRs(b), 0);
    EXPECT_EQ(b.Text(), "");
    try {
        form->XMLModify(b);
        // FAIL leaves the test at once, so it is reached only when the call before it did not
        // raise.
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Source(), "Quadrel: Template");
        EXPECT_EQ(e.Description(), "XMLModify not supported");
    }
    try {
        // The same refusal through the list-object interface has a text of its own, taken from a
        // separate descriptor entry.
        FrameworkAccess::ListObjectXMLModify(*form, b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Description(), "Modify not supported");
    }

    // An entry is put in first so that the count of 0 after Validate shows the list being emptied,
    // not one that was empty all along.
    form->Errors()->Add(1, "", "a client's entry");
    EXPECT_TRUE(form->Validate());
    EXPECT_EQ(form->Errors()->Count(), 0);
    EXPECT_TRUE(list.Validate());
    EXPECT_EQ(list.Commit(), 0);
    EXPECT_EQ(list.ListType(), 0);
    EXPECT_FALSE(templates->IsMasterCollection());
    // The one request is the load at the top; Commit and the writers have added none.
    EXPECT_EQ(qb.Requests().size(), 1u);
}

TEST_F(TemplatesTest, ARefusedLoadIsRecordedAndADeleteIsRefusedBeforeAnythingIsSent) {
    // A refused query does not raise: the lookup answers with nothing and the status code is found
    // in the collection's errors.
    qb.Answer(Response(Rs("TemplateQueryRs", "", 3250, "This feature is not supported")));
    EXPECT_EQ(templates->GetByFullName("Anything", {}), nullptr);
    ASSERT_EQ(templates->Errors()->Count(), 1);
    EXPECT_EQ(templates->Errors()->Item(1)->Number(), 3250u);

    // No ListDelRq of qbXML names templates: QuickBooks would refuse the
    // whole message.
    qb.Answer(Response(Rs("TemplateQueryRs", TemplateRet("T-1", "A", "Invoice") + TemplateRet("T-2", "B", "Invoice"))));
    // The refused load left the collection empty, so this lookup loads again and consumes the
    // second scripted answer.
    ASSERT_NE(templates->GetByFullName("A", {}), nullptr);
    // Counted after the load, so that any further request can only come from Delete.
    const std::size_t sent = qb.Requests().size();
    try {
        templates->Delete("T-1");
        FAIL() << "deleted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040402u);
        EXPECT_EQ(e.Source(), "Template");
        EXPECT_EQ(e.Description(), "QuickBooks cannot delete a Template: no qbXML version has such a delete");
    }
    EXPECT_EQ(qb.Requests().size(), sent);
    EXPECT_TRUE(templates->ItemExists("A"));
    EXPECT_TRUE(templates->ItemExists("B"));
}

}  // namespace
}  // namespace quadrel
