// The account record and the account list against a scripted QuickBooks:
// names with numbers, the key rules, loads that link sub-accounts by
// ListID, roll-ups, checks, and the add body.
#include "library/items/Accounts.h"

#include <gtest/gtest.h>

#include "library/items/testing/ItemsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::AccountRet;
using testing::Response;
using testing::Rs;

// Each test gets a fresh company and a fresh script. Answers are queued before the call that uses
// them, and qb keeps the bodies sent for comparison.
class AccountsTest : public ::testing::Test {
protected:
    testing::ScriptedQuickBooks qb;
    testing::ItemsCompany company;
    // Refers to the list inside company, so company has to be declared before it.
    Accounts& accounts = *company.accounts;

    // Loads the records into the master list through GetAll.
    void Load(const std::string& records) {
        qb.Answer(Response(Rs("AccountQueryRs", records)));
        accounts.GetAll();
    }
};

TEST_F(AccountsTest, NamesCarryTheirNumbersAndTheKeysFindThem) {
    // Checking and Assets share the number 1000 on purpose, so that a lookup by number has to
    // choose between them.
    Load(AccountRet("A1", "Checking", "Bank", "<AccountNumber>1000</AccountNumber>") +
         AccountRet("A2", "Assets", "OtherCurrentAsset", "<AccountNumber>1000</AccountNumber>") +
         AccountRet("A3", "Cash", "OtherCurrentAsset",
                    "<FullName>Assets:Cash</FullName><ParentRef><ListID>A2</ListID></ParentRef>"
                    "<Sublevel>1</Sublevel><AccountNumber>1100</AccountNumber>"));
    const auto checking = accounts.Member("Checking");
    EXPECT_EQ(checking->NameWithNumber(), "1000 \xC2\xB7 Checking");
    const auto cash = accounts.Member("Assets:Cash");
    ASSERT_NE(cash, nullptr);
    // Account numbers are still off here, so the full name comes without them; the switch below
    // changes the result for the same object.
    EXPECT_EQ(cash->FullNameWithNumber(), "Assets:Cash");
    company.UseAccountNumbers();
    EXPECT_EQ(cash->FullNameWithNumber(), "1000 \xC2\xB7 Assets:1100 \xC2\xB7 Cash");
    EXPECT_EQ(checking->FullNameWithNumber(), checking->NameWithNumber());

    // The member keyed by the name after the dot, else the first of the number.
    EXPECT_EQ(accounts.Item("1000 \xC2\xB7 Checking"), checking);
    // No "Savings" is held, so the number decides, and Checking comes before Assets in the list.
    EXPECT_EQ(accounts.Item("1000 \xC2\xB7 Savings"), checking);
    EXPECT_EQ(accounts.Item("1100"), cash);
    // A text without the dot also counts as a number, so a miss gives null, whereas the text that
    // begins with the dot raises.
    EXPECT_EQ(accounts.Item("9999"), nullptr);
    EXPECT_TRUE(accounts.ItemExists("1000 \xC2\xB7 Anything"));
    EXPECT_FALSE(accounts.ItemExists("\xC2\xB7 Checking"));
    EXPECT_THROW(accounts.Item("\xC2\xB7 Checking"), Error);
    // A position past the three members raises; it isn't tried as a number.
    EXPECT_THROW(accounts.Item(9), Error);
}

TEST_F(AccountsTest, AQueryOfAllSendsItsLimitAndALoadRebuildsTheTreeFromListIDs) {
    // The parent references carry ListIDs and no names, so the paths checked below have to come
    // from the names of the ancestors. The empty TotalBalance and Balance elements show that a
    // blank amount doesn't end the load.
    qb.Answer(Response(Rs("AccountQueryRs",
                          AccountRet("ID-A", "A", "Expense", "<Sublevel>0</Sublevel><Balance>100.00</Balance>") +
                              AccountRet("ID-B", "B", "Expense",
                                         "<ParentRef><ListID>ID-A</ListID></ParentRef><Sublevel>1</Sublevel>"
                                         "<Balance>10.00</Balance>") +
                              AccountRet("ID-C", "C", "Expense",
                                         "<ParentRef><ListID>ID-B</ListID></ParentRef><Sublevel>2</Sublevel>"
                                         "<Balance>5.00</Balance>") +
                              AccountRet("ID-D", "D", "Expense",
                                         "<ParentRef><ListID>ID-A</ListID></ParentRef><Sublevel>1</Sublevel>"
                                         "<Balance>20.00</Balance><TotalBalance></TotalBalance>") +
                              // A key held already, letter case aside, keeps the first.
                              AccountRet("ID-E", "a", "Expense", "<Balance></Balance>"))));
    // Five records give four members, since "a" meets the key of "A" and is passed over.
    EXPECT_EQ(accounts.GetAll(500), 4);
    EXPECT_EQ(accounts.Member("a")->ListID(), "ID-A");
    EXPECT_EQ(qb.LastBody(),
              "<AccountQueryRq requestID = \"1\"><MaxReturned>500</MaxReturned><ActiveStatus>All</ActiveStatus>"
              "</AccountQueryRq>");
    ASSERT_TRUE(accounts.ItemExists("A:B:C"));
    // Two levels up from C: the climb finds B and then A, and joins them to "A:B".
    EXPECT_EQ(accounts.Member("A:B:C")->Parent(), "A:B");
    EXPECT_TRUE(accounts.Member("A")->Children()->ItemExists("A:B"));
    EXPECT_TRUE(accounts.Member("A:B")->Children()->ItemExists("A:B:C"));
    // 100 for A, 10 for B, 5 for C below B, and 20 for D.
    EXPECT_EQ(accounts.Member("A")->RollUpBalances(), Amount::FromWhole(135));

    // Parent links that run in a circle end; the accounts keep the names they came with.
    qb.Answer(Response(Rs("AccountQueryRs",
                          AccountRet("ID-X", "X", "Expense",
                                     "<ParentRef><ListID>ID-Y</ListID><FullName>Y</FullName></ParentRef>"
                                     "<Sublevel>1</Sublevel>") +
                              AccountRet("ID-Y", "Y", "Expense",
                                         "<ParentRef><ListID>ID-X</ListID><FullName>X</FullName></ParentRef>"
                                         "<Sublevel>1</Sublevel>"))));
    // A list of its own, so the four members of the master list are still there for the refused
    // query further down.
    Accounts circle;
    EXPECT_EQ(circle.GetAll(), 2);
    // The climb from X never reaches a top level, so X keeps the parent path "Y" it was parsed
    // with and is filed under "Y:X".
    EXPECT_TRUE(circle.ItemExists("Y:X"));

    // A refused query keeps what was loaded and says why.
    qb.Answer(Response(Rs("AccountQueryRs", "", 3000, "Busy")));
    // The count is that of the members kept from the first load, not of the empty answer.
    EXPECT_EQ(accounts.GetActive(), 4);
    ASSERT_EQ(accounts.Errors()->Count(), 1);
    EXPECT_EQ(accounts.Errors()->Item(1)->Number(), 3000u);
}

TEST_F(AccountsTest, TypeAndDateQueriesWriteTheirFilters) {
    qb.Answer(Response(Rs("AccountQueryRs", AccountRet("A9", "Receivables", "AccountsReceivable"))));
    EXPECT_EQ(accounts.GetByAccountType(2), 1);
    EXPECT_EQ(qb.LastBody(), "<AccountQueryRq><AccountType>AccountsReceivable</AccountType></AccountQueryRq>");
    // 17 is no account type. The conversion raises before anything is sent, so no answer is queued
    // for it.
    EXPECT_THROW(accounts.GetByAccountType(17), Error);

    qb.Answer(Response(Rs("AccountQueryRs", "", 1, "No match")));
    // The end date is none, so the expected body has no ToModifiedDate.
    accounts.GetByDateSpan(OleDate::FromParts(2024, 3, 1), OleDate{});
    EXPECT_EQ(qb.LastBody(),
              "<AccountQueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>2024-03-01T00:00:00"
              "</FromModifiedDate></AccountQueryRq>");
}

// The lookup by full name is a query of the request frame; the one by
// ListID a request of its own. Neither is sent for an account held.
TEST_F(AccountsTest, TheLookupByNameHasNoRequestIdAndTheLookupByListIDHasOne) {
    // One lookup with the exact body it has to send; the name only labels a failure.
    struct Case {
        const char* name;
        std::function<void()> lookup;
        const char* body;
    };
    const Case cases[] = {
        {"by full name", [&] { accounts.GetByFullName("Checking"); },
         "<AccountQueryRq><FullName>Checking</FullName></AccountQueryRq>"},
        {"by ListID", [&] { accounts.GetByListID("A1"); },
         "<AccountQueryRq requestID = \"1\"><ListID>A1</ListID></AccountQueryRq>"},
    };
    for (const Case& c : cases) {
        // Each case needs its own answer, as each lookup sends one query.
        qb.Answer(Response(Rs("AccountQueryRs", AccountRet("A1", "Checking", "Bank"))));
        c.lookup();
        EXPECT_EQ(qb.LastBody(), c.body) << c.name;
        // Without this the account from the first case would still be held, and the lookup by
        // ListID would be answered from memory and send nothing.
        accounts.Clear();
    }
    Load(AccountRet("A1", "Checking", "Bank"));
    // Counted after the load, so that the comparison below shows whether either lookup sent a
    // request. The name in capitals also shows that letter case doesn't matter for a held account.
    const std::size_t sent = qb.Requests().size();
    EXPECT_EQ(accounts.GetByFullName("CHECKING"), accounts.Member("Checking"));
    EXPECT_EQ(accounts.GetByListID("A1"), accounts.Member("Checking"));
    EXPECT_EQ(qb.Requests().size(), sent);
}

TEST_F(AccountsTest, ChecksRecordWhatIsWrong) {
    Load(AccountRet("A1", "Checking", "Bank"));
    // Eight characters, one over the limit; the account has no parent, so the length is the only
    // error.
    const auto long_number = accounts.Add(3, "Till", {}, {}, {}, true, "12345678");
    EXPECT_FALSE(long_number->Validate());
    ASSERT_EQ(long_number->Errors()->Count(), 1);
    EXPECT_EQ(long_number->Errors()->Item(1)->Number(), 0x80040514u);
    EXPECT_EQ(long_number->Errors()->Item(1)->Description(), "Account number cannot exceed 7 characters");

    // Type 7 under Checking, which is a bank account of type 3: Add files and links it without
    // comparing the types, and only Validate records the mismatch.
    const auto other_type = accounts.Add(7, "Fees", "Checking");
    EXPECT_EQ(other_type->Sublevel(), 1);
    EXPECT_TRUE(accounts.Member("Checking")->Children()->ItemExists("Checking:Fees"));
    EXPECT_FALSE(other_type->Validate());
    EXPECT_EQ(other_type->Errors()->Item(1)->Number(), 0x80040517u);
    EXPECT_EQ(other_type->Errors()->Item(1)->Description(), "Parent account type must be the same as childs");
    // The parent is checked before the lengths.
    other_type->SetNumber("12345678");
    EXPECT_FALSE(other_type->Validate());
    // Two errors and not three: the mismatch from the earlier Validate is not carried over into
    // this one.
    ASSERT_EQ(other_type->Errors()->Count(), 2);
    EXPECT_EQ(other_type->Errors()->Item(1)->Field(), "Parent");
    EXPECT_EQ(other_type->Errors()->Item(2)->Field(), "Number");

    xmlBldr b;
    try {
        // The refusal doesn't depend on the errors found above; accounts have no modify body at
        // all.
        other_type->XMLModify(b);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
        EXPECT_EQ(e.Source(), "Quadrel: Account");
        EXPECT_EQ(e.Description(), "XMLModify not supported");
    }
}

TEST_F(AccountsTest, AStoredAccountRefusesEveryChange) {
    Load(AccountRet("A1", "Checking", "Bank", "<AccountNumber>1000</AccountNumber>"));
    const auto checking = accounts.Member("Checking");
    // Covers both ways a setter is guarded: SetAccountType calls the guard itself, and the other
    // three go through Change.
    for (const auto& change : std::initializer_list<std::function<void()>>{
             [&] { checking->SetNumber("2000"); }, [&] { checking->SetIsActive(false); },
             [&] { checking->SetAccountType(7); }, [&] { checking->SetOpeningBalance(Amount::FromWhole(1)); }}) {
        try {
            change();
            // ADD_FAILURE lets the loop go on to the remaining setters, where FAIL would leave the
            // test at the first one that doesn't raise.
            ADD_FAILURE() << "no error raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EAu);
            EXPECT_EQ(e.Source(), "Account");
        }
    }
    // The refused calls must leave no trace, neither in the values nor in the object's state.
    EXPECT_EQ(checking->Number(), "1000");
    EXPECT_TRUE(checking->IsActive());
    EXPECT_EQ(checking->ObjectState(), ywObjectStateClean);
}

TEST_F(AccountsTest, AnAddCarriesANegativeOpeningBalanceWithItsDate) {
    // The negative amount is the point: the balance is tested for being zero and not for being
    // above it, so -50 has to be sent with its date.
    const auto loan = accounts.Add(10, "Loan", {}, {}, "Bank loan", true, "2700", Amount::FromWhole(-50),
                                   OleDate::FromParts(2024, 1, 31));
    // Has neither balance nor date, to show that both elements stay out of its add.
    const auto fresh = accounts.Add(10, "Lease");
    // Both adds travel in one request, so one response answers them; the second part carries the
    // request id "2".
    qb.Answer(Response(Rs("AccountAddRs", AccountRet("N1", "Loan", "LongTermLiability")) +
                       Rs("AccountAddRs", AccountRet("N2", "Lease", "LongTermLiability"), 0, "Status OK", "2")));
    EXPECT_EQ(accounts.Commit(), 0);
    const std::string body = qb.LastBody();
    EXPECT_NE(body.find("<AccountAddRq requestID = \"1\"><AccountAdd><Name>Loan</Name><IsActive>1</IsActive>"
                        "<AccountType>LongTermLiability</AccountType><AccountNumber>2700</AccountNumber>"
                        "<BankNumber></BankNumber><Desc>Bank loan</Desc><OpenBalance>-50.00</OpenBalance>"
                        "<OpenBalanceDate>2024-01-31</OpenBalanceDate></AccountAdd></AccountAddRq>"),
              std::string::npos)
        << body;
    // Desc closes the add of Lease directly, so no OpenBalance or OpenBalanceDate follows. The
    // empty element is written, as it is for BankNumber above.
    EXPECT_NE(body.find("<Desc></Desc></AccountAdd>"), std::string::npos) << body;
    // The ListID from the answer has been taken into the object the caller holds.
    EXPECT_EQ(loan->ListID(), "N1");
    EXPECT_EQ(fresh->ObjectState(), ywObjectStateClean);
    // Nothing is left to send.
    EXPECT_EQ(accounts.Commit(), 0);
    // One request in all: the two adds went together, and the second Commit sent nothing.
    EXPECT_EQ(qb.Requests().size(), 1u);
}

}  // namespace
}  // namespace quadrel
