// To-dos against a scripted QuickBooks: the check of the notes, the keys
// the collection gives, the done-status query, the add body and record,
// the commit that sends only valid to-dos, lookups and Delete.
#include "library/lists/ToDoList.h"

#include <gtest/gtest.h>

#include "library/framework/Errors.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Rs;
using testing::ScriptedQuickBooks;

std::string ToDoRet(std::string_view id, std::string_view notes, std::string_view more = {}) {
    return "<ToDoRet><ListID>" + std::string(id) +
           "</ListID><TimeCreated>2024-03-01T10:15:00</TimeCreated><TimeModified>2024-03-02T11:00:00</TimeModified>"
           "<EditSequence>5</EditSequence><Notes>" +
           std::string(notes) + "</Notes><IsActive>true</IsActive><IsDone>false</IsDone>" + std::string(more) +
           "</ToDoRet>";
}

class ToDoListTest : public ::testing::Test {
protected:
    ToDoListTest() { testing::MakeMaster(*todos); }

    void Load(std::string_view records) {
        qb.Answer(Response(Rs("ToDoQueryRs", records)));
        todos->GetAll();
    }

    ScriptedQuickBooks qb;
    std::shared_ptr<ToDoList> todos = std::make_shared<ToDoList>();
};

TEST_F(ToDoListTest, NotesMustHoldOneTo4095Characters) {
    struct Case {
        std::size_t length;
        std::vector<std::pair<std::uint32_t, std::string>> findings;
    };
    const Case cases[] = {
        {1, {}},
        {4095, {}},
        {4096, {{0x800409C5, "Notes cannot exceed 4095 characters"}}},
        {0, {{0x800409C4, "Notes cannot be null"}}},
    };
    for (const Case& c : cases) {
        auto todo = todos->Add(std::string(c.length, 'n'));
        EXPECT_EQ(todo->Validate(), c.findings.empty()) << c.length;
        std::vector<std::pair<std::uint32_t, std::string>> found;
        for (const auto& e : *todo->Errors()) {
            found.emplace_back(e->Number(), e->Description());
            EXPECT_EQ(e->Field(), "Notes");
        }
        EXPECT_EQ(found, c.findings) << c.length;
    }
    // Characters, not bytes.
    std::string wide;
    for (int i = 0; i < 4095; ++i) wide += "ø";
    EXPECT_TRUE(todos->Add(wide)->Validate());
}

TEST_F(ToDoListTest, ALoadKeysTheToDosByTheirPlace) {
    Load(ToDoRet("1-1", "First") + ToDoRet("2-1", "Second", "<Name>Called</Name>") + ToDoRet("3-1", "Third"));
    ASSERT_EQ(todos->Count(), 3);
    for (long i = 1; i <= 3; ++i) EXPECT_EQ(todos->Member(i)->CollectionKey(), std::to_string(i) + "~");
    EXPECT_EQ(todos->Member("2~"), todos->Member(2));
    auto second = todos->Member(2);
    EXPECT_EQ(second->Name(), "Second");
    EXPECT_EQ(second->FullName(), "Called");
    EXPECT_EQ(todos->Member(1)->FullName(), "");
    EXPECT_EQ(second->ObjectState(), ywObjectStateClean);

    // Stored to-dos are not changed and validate at once.
    EXPECT_THROW(second->SetNotes("Other"), Error);
    EXPECT_EQ(second->Notes(), "Second");
    xmlBldr b;
    EXPECT_EQ(second->XMLModify(b), 0);
    EXPECT_EQ(FrameworkAccess::ListObjectXMLModify(*second, b), 0);
    EXPECT_EQ(b.Text(), "");

    // A lookup by key answers from the members and asks nothing; QuickBooks
    // looks to-dos up by ListID only.
    const auto sent = qb.Requests().size();
    EXPECT_EQ(todos->GetByFullName("3~", {}), todos->Member(3));
    EXPECT_EQ(todos->GetByFullName("Third", {}), nullptr);
    EXPECT_EQ(qb.Requests().size(), sent);
}

TEST_F(ToDoListTest, TheDoneStatusQuery) {
    qb.Answer(Response(Rs("ToDoQueryRs", ToDoRet("1-1", "Open"), 0, "Status OK", "")));
    EXPECT_EQ(todos->GetByDoneStatus(qbDoneStatusNotDoneOnly), 1);
    EXPECT_EQ(qb.LastBody(), "<ToDoQueryRq><DoneStatus>NotDoneOnly</DoneStatus></ToDoQueryRq>");
    EXPECT_EQ(todos->Member("1~")->Notes(), "Open");

    qb.Answer(Response(Rs("ToDoQueryRs", "", 0, "Status OK", "")));
    todos->GetByDoneStatus(qbDoneStatusAll, 5);
    EXPECT_EQ(qb.LastBody(), "<ToDoQueryRq><MaxReturned>5</MaxReturned><DoneStatus>All</DoneStatus></ToDoQueryRq>");

    for (std::int32_t bad : {0, 4, 70000}) {
        try {
            todos->GetByDoneStatus(bad);
            FAIL() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403EBu);
            EXPECT_EQ(e.Source(), "Quadrel: TypeCodes");
            EXPECT_EQ(e.Description(), "Unknown Code");
        }
    }
    EXPECT_EQ(qb.Requests().size(), 2u);
}

TEST_F(ToDoListTest, TheAddBodyAndTheRecord) {
    auto todo = todos->Add("Ring the bank", true, true);
    EXPECT_EQ(todo->CollectionKey(), "");
    EXPECT_EQ(todos->Member(1), todo);
    xmlBldr b;
    todo->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<Notes>Ring the bank</Notes><IsActive>1</IsActive><IsDone>1</IsDone>");
    b.Clear();
    todo->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID></ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
                        "<EditSequence></EditSequence><Notes>Ring the bank</Notes><IsActive>1</IsActive>"
                        "<IsDone>1</IsDone><ReminderDate>None</ReminderDate>");

    todo->SetReminderDate(OleDate::FromParts(2024, 5, 2));
    todo->SetNotes("");
    b.Clear();
    todo->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<IsActive>1</IsActive><IsDone>1</IsDone><ReminderDate>2024-05-02</ReminderDate>");
}

TEST_F(ToDoListTest, ACommitSendsTheValidToDosOnly) {
    todos->Add("");
    auto good = todos->Add("Send the statements");
    qb.Answer(Response(Rs("ToDoAddRs", ToDoRet("9-1", "Send the statements"), 0, "Status OK", "2")));
    try {
        todos->Commit();
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FFu);
        EXPECT_EQ(e.Source(), "ToDo");
    }
    EXPECT_EQ(qb.LastBody(), "<ToDoAddRq requestID = \"2\"><ToDoAdd><Notes>Send the statements</Notes><IsActive>1"
                             "</IsActive><IsDone>0</IsDone></ToDoAdd></ToDoAddRq>");
    ASSERT_EQ(todos->Errors()->Count(), 1);
    EXPECT_EQ(todos->Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(todos->Errors()->Item(1)->Field(), "");
    EXPECT_EQ(good->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(good->ListID(), "9-1");

    // Add empties the errors even when it refuses.
    ToDoList client_made;
    client_made.Errors()->Add(1, "", "old");
    EXPECT_THROW(client_made.Add("x"), Error);
    EXPECT_EQ(client_made.Errors()->Count(), 0);
}

TEST_F(ToDoListTest, AToDoFetchedByItsIdIsFiledWithoutAKeyAndDeleted) {
    Load(ToDoRet("1-1", "First"));
    qb.Answer(Response(Rs("ToDoQueryRs", ToDoRet("7-1", "Fetched"))));
    auto fetched = todos->GetByListID("7-1", {});
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(qb.LastBody(), "<ToDoQueryRq requestID = \"1\"><ListID>7-1</ListID></ToDoQueryRq>");
    EXPECT_EQ(fetched->CollectionKey(), "");
    EXPECT_EQ(todos->Member(2), fetched);
    // A second fetch files its to-do too.
    qb.Answer(Response(Rs("ToDoQueryRs", ToDoRet("8-1", "Also fetched"))));
    ASSERT_NE(todos->GetByListID("8-1", {}), nullptr);
    EXPECT_EQ(todos->Count(), 3);

    qb.Answer(Response(Rs("ListDelRs", "")));
    EXPECT_EQ(todos->Delete("7-1"), 0);
    EXPECT_EQ(qb.LastBody(), "<ListDelRq requestID = \"1\"><ListDelType>ToDo</ListDelType><ListID>7-1</ListID>"
                             "</ListDelRq>");
    EXPECT_EQ(todos->Count(), 2);
    qb.Answer(Response(Rs("ListDelRs", "")));
    todos->Delete("1-1", false);
    EXPECT_EQ(todos->Count(), 2);
}

}  // namespace
}  // namespace quadrel
