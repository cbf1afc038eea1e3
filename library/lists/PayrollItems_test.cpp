// Wage and non-wage payroll items against a scripted QuickBooks: the types
// read from their texts, the wage item's account check, add body and commit,
// the guards of a stored item, and the read-only non-wage list.
#include <gtest/gtest.h>

#include "library/framework/Errors.h"
#include "library/lists/PayrollItemNonWages.h"
#include "library/lists/PayrollItemWages.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/testing/RecordsTestLists.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

std::uint32_t NumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.Number();
    }
    return 0;
}

class PayrollItemsTest : public ::testing::Test {
protected:
    PayrollItemsTest() {
        testing::MakeMaster(*wages);
        lists.accounts->Put(std::make_shared<testing::FakeListObject>("Payroll Expenses", 1, 13));
    }

    ScriptedQuickBooks qb;
    testing::FakeCompanyLists lists;
    std::shared_ptr<PayrollItemWages> wages = std::make_shared<PayrollItemWages>();
    std::shared_ptr<PayrollItemNonWages> non_wages = std::make_shared<PayrollItemNonWages>();
};

TEST_F(PayrollItemsTest, TypesAreReadFromTheirTexts) {
    struct Case {
        double version;
        const char* kind;
        const char* text;
        std::int32_t code;
    };
    const Case cases[] = {
        {1.1, "PayrollItemWage", "Salary", 4},
        {1.1, "PayrollItemWage", "Hourly", 1},
        {13.0, "PayrollItemWage", "Salary", 0},  // no such type from qbXML 2.0 on
        {13.0, "PayrollItemWage", "Hourly Regular", 1},
        {13.0, "PayrollItemWage", "HOURLYREGULAR", 1},
        {13.0, "PayrollItemWage", "HourlyOvertime", 9},
        {13.0, "PayrollItemNonWage", "Company Contribution", 3},
        {13.0, "PayrollItemNonWage", "DirectDeposit", 5},
        {13.0, "PayrollItemNonWage", "Tax", 4},
        {13.0, "PayrollItemNonWage", "Garnishment", 0},
    };
    for (const Case& c : cases) {
        Session().SessionVersion = Amount::FromDouble(c.version);
        const std::string kind = c.kind;
        const std::string element = kind == "PayrollItemWage" ? "WageType" : "NonWageType";
        // The type the catalogue lacks does not end the load: the item after it is read.
        const std::string records = Ret(kind, "1-1", "First", "<" + element + ">" + c.text + "</" + element + ">") +
                                    Ret(kind, "2-1", "Second");
        qb.Answer(Response(Rs(kind + "QueryRs", records)));
        if (kind == "PayrollItemWage") {
            ASSERT_EQ(wages->GetAll(), 2) << c.text;
            EXPECT_EQ(wages->Member(1)->WageType(), c.code) << c.version << " " << c.text;
        } else {
            ASSERT_EQ(non_wages->GetAll(), 2) << c.text;
            EXPECT_EQ(non_wages->Member(1)->NonWageType(), c.code) << c.text;
        }
    }
}

TEST_F(PayrollItemsTest, AWageItemIsAddedWithItsAccountAndCommitted) {
    auto item = wages->Add("Regular", "Payroll Expenses", qbWageTypeHourlyRegular);
    EXPECT_EQ(wages->Member("regular"), item);
    EXPECT_EQ(item->ExpenseAccount(), "Payroll Expenses");
    qb.Answer(Response(Rs("PayrollItemWageAddRs",
                          Ret("PayrollItemWage", "W-1", "Regular", "<IsActive>true</IsActive><WageType>HourlyRegular"
                                                                   "</WageType>"))));
    EXPECT_EQ(wages->Commit(), 0);
    EXPECT_EQ(qb.LastBody(), "<PayrollItemWageAddRq requestID = \"1\"><PayrollItemWageAdd><Name>Regular</Name>"
                             "<IsActive>true</IsActive><WageType>HourlyRegular</WageType><ExpenseAccountRef>"
                             "<FullName>Payroll Expenses</FullName></ExpenseAccountRef></PayrollItemWageAdd>"
                             "</PayrollItemWageAddRq>");
    EXPECT_EQ(item->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(item->ListID(), "W-1");

    // A stored item keeps its type and account.
    EXPECT_EQ(NumberOf([&] { item->SetWageType(qbWageTypeBonus); }), 0x800403EAu);
    EXPECT_EQ(NumberOf([&] { item->SetExpenseAccount("Payroll Expenses"); }), 0x800403EAu);
    EXPECT_EQ(item->WageType(), qbWageTypeHourlyRegular);

    // The record holds no account.
    xmlBldr b;
    item->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID>W-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                        "</TimeModified><EditSequence>1709316900</EditSequence><Name>Regular</Name><IsActive>true"
                        "</IsActive><WageType>HourlyRegular</WageType>");
    EXPECT_EQ(NumberOf([&] { item->XMLModify(b); }), 0x800403EBu);
}

TEST_F(PayrollItemsTest, AnUnknownAccountIsRefusedAndAddsNothing) {
    for (const char* account : {"Nowhere", ""}) {
        try {
            wages->Add("Regular", account, qbWageTypeHourlyRegular);
            FAIL() << "added with " << account;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800407E3u);
            EXPECT_EQ(e.Source(), "Quadrel:PayrollItemWage");
            EXPECT_EQ(e.Description(), "Invalid account specified");
        }
    }
    EXPECT_EQ(wages->Count(), 0);

    // A New item keeps the account it had, and takes any type as it is.
    auto item = wages->Add("Bonus", "Payroll Expenses", 10);
    EXPECT_EQ(NumberOf([&] { item->SetExpenseAccount("Nowhere"); }), 0x800407E3u);
    EXPECT_EQ(item->ExpenseAccount(), "Payroll Expenses");
    item->SetWageType(0);
    EXPECT_EQ(item->WageType(), 0);
}

TEST_F(PayrollItemsTest, AWageItemWithoutATypeIsRefusedBeforeAnythingIsSent) {
    wages->Add("Regular", "Payroll Expenses");
    try {
        wages->Commit();
        FAIL() << "committed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EFu);
        EXPECT_EQ(e.Source(), "Quadrel");
    }
    EXPECT_TRUE(qb.Requests().empty());

    // Added on any instance; committed on the master only.
    PayrollItemWages client_made;
    client_made.Add("Regular", "Payroll Expenses", 1);
    EXPECT_EQ(NumberOf([&] { client_made.Commit(); }), 0x800403FDu);
}

TEST_F(PayrollItemsTest, ANameInUseStaysOnTheMemberUntilItsErrorsAreCleared) {
    Session().ErrorMode = false;
    auto item = wages->Add("Salary", "Payroll Expenses", qbWageTypeSalaryRegular);
    qb.Answer(Response(Rs("PayrollItemWageAddRs", "", 3100, "The name &quot;Salary&quot; is already in use.")));
    EXPECT_EQ(wages->Commit(), 1);
    ASSERT_EQ(item->Errors()->Count(), 1);
    EXPECT_EQ(item->Errors()->Item(1)->Number(), 0x800403F9u);
    EXPECT_EQ(wages->Commit(), 1);
    EXPECT_EQ(wages->Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(qb.Requests().size(), 1u);
}

TEST_F(PayrollItemsTest, StatusQueriesNeverSendMaxReturnedAndAccountsNamedByIdReadEmpty) {
    qb.Answer(Response(Rs("PayrollItemWageQueryRs",
                          Ret("PayrollItemWage", "W-1", "Salary",
                              "<WageType>SalaryRegular</WageType><ExpenseAccountRef><ListID>A-9</ListID>"
                              "</ExpenseAccountRef>"))));
    EXPECT_EQ(wages->GetAll(50000), 1);
    EXPECT_EQ(qb.LastBody(),
              "<PayrollItemWageQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></PayrollItemWageQueryRq>");
    EXPECT_EQ(wages->Member(1)->ExpenseAccount(), "");
    EXPECT_EQ(wages->Member(1)->FullName(), "Salary");
    EXPECT_TRUE(wages->Member(1)->Validate());

    // A type outside the catalogue has no record text.
    auto made = wages->Add("Nothing", "Payroll Expenses");
    xmlBldr b;
    EXPECT_EQ(NumberOf([&] { made->XMLQueryRs(b); }), 0x800403EBu);
}

TEST_F(PayrollItemsTest, NonWageItemsAreReadOnly) {
    qb.Answer(Response(Rs("PayrollItemNonWageQueryRs",
                          Ret("PayrollItemNonWage", "N-1", "Federal Withholding",
                              "<IsActive>false</IsActive><NonWageType>Tax</NonWageType><ExpenseAccountRef><ListID>A-1"
                              "</ListID></ExpenseAccountRef><LiabilityAccountRef><ListID>A-2</ListID><FullName>"
                              "Payroll Liabilities</FullName></LiabilityAccountRef>") +
                              Ret("PayrollItemNonWage", "N-2", "Health"))));
    EXPECT_EQ(non_wages->GetAll(), 2);
    EXPECT_EQ(qb.LastBody(), "<PayrollItemNonWageQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus>"
                             "</PayrollItemNonWageQueryRq>");
    auto item = non_wages->Member("Federal Withholding");
    EXPECT_EQ(item->ExpenseAccount(), "");
    EXPECT_EQ(item->LiabilityAccount(), "Payroll Liabilities");
    EXPECT_EQ(non_wages->Member(2)->LiabilityAccount(), "");

    xmlBldr b;
    EXPECT_EQ(item->XMLInsert(b), 0);
    EXPECT_EQ(b.Text(), "");
    item->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID>N-1</ListID><TimeCreated>2024-03-01</TimeCreated><TimeModified>2024-03-02"
                        "</TimeModified><EditSequence>1709316900</EditSequence><Name>Federal Withholding</Name>"
                        "<IsActive>false</IsActive><NonWageType>Tax</NonWageType>");
    try {
        item->XMLModify(b);
        FAIL() << "modified";
    } catch (const Error& e) {
        EXPECT_EQ(e.Source(), "Quadrel: PayrollItemNonWage");
        EXPECT_EQ(e.Description(), "XMLModify not allowed");
    }
    EXPECT_TRUE(item->Validate());

    yxList& list = *non_wages;
    EXPECT_EQ(list.ListType(), 24);
    EXPECT_EQ(list.Commit(), 0);
    EXPECT_TRUE(list.Validate());
    EXPECT_EQ(qb.Requests().size(), 1u);
}

}  // namespace
}  // namespace quadrel
