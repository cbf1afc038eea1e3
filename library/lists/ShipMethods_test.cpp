// The flat list form on its model, the ship method list: queries and what
// they send, loading, validation, Add, Delete and the commit protocol.
#include "library/lists/ShipMethods.h"

#include <gtest/gtest.h>

#include "library/framework/Errors.h"
#include "library/lists/PaymentMethods.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

class ShipMethodsTest : public ::testing::Test {
protected:
    ShipMethodsTest() { testing::MakeMaster(*methods); }

    // Loads the given records through GetAll.
    void Load(std::string_view records) {
        qb.Answer(Response(Rs("ShipMethodQueryRs", records)));
        methods->GetAll();
    }

    ScriptedQuickBooks qb;
    std::shared_ptr<ShipMethods> methods = std::make_shared<ShipMethods>();
};

// --- queries -------------------------------------------------------------------------

TEST_F(ShipMethodsTest, StatusQueriesSendOnlyTheActiveStatusAndLoadInResponseOrder) {
    qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "1-1", "UPS Ground") + Ret("ShipMethod", "2-1", "Fedex") +
                                                    Ret("ShipMethod", "3-1", "DHL"))));
    EXPECT_EQ(methods->GetAll(5), 3);
    EXPECT_EQ(qb.LastBody(),
              "<ShipMethodQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></ShipMethodQueryRq>");

    EXPECT_EQ(methods->Member(1)->Name(), "UPS Ground");
    EXPECT_EQ(methods->Member(2)->Name(), "Fedex");
    EXPECT_EQ(methods->Member(3)->ListID(), "3-1");
    EXPECT_TRUE(methods->ItemExists("UPS GROUND"));
    EXPECT_EQ(methods->Member("ups ground"), methods->Member(1));
    EXPECT_EQ(methods->Member(1)->ObjectState(), ywObjectStateClean);
    EXPECT_TRUE(methods->Member(1)->IsActive());
    EXPECT_EQ(methods->Member(1)->EditSequence(), "1709316900");
    EXPECT_EQ(FormatQbDateTime(methods->Member(1)->TimeCreated()), "2024-03-01T10:15:00");

    auto held = methods->Member(1);
    qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "2-1", "Fedex"))));
    EXPECT_EQ(methods->GetActive(), 1);
    EXPECT_EQ(qb.LastBody(),
              "<ShipMethodQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus></ShipMethodQueryRq>");
    EXPECT_EQ(held->Name(), "UPS Ground");  // a member handed out keeps its values
}

TEST_F(ShipMethodsTest, FilterQueriesWriteMaxReturnedOnlyAboveZero) {
    struct Case {
        long max;
        const char* expected;
    };
    const Case cases[] = {
        {5, "<ShipMethodQueryRq><MaxReturned>5</MaxReturned><NameRangeFilter><FromName>A</FromName><ToName>M</ToName>"
            "</NameRangeFilter></ShipMethodQueryRq>"},
        {0, "<ShipMethodQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName></NameRangeFilter>"
            "</ShipMethodQueryRq>"},
        {-1, "<ShipMethodQueryRq><NameRangeFilter><FromName>A</FromName><ToName>M</ToName></NameRangeFilter>"
             "</ShipMethodQueryRq>"},
    };
    for (const Case& c : cases) {
        qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "1-1", "DHL"), 0, "Status OK", "")));
        EXPECT_EQ(methods->GetByNameRange("A", "M", c.max), 1);
        EXPECT_EQ(qb.LastBody(), c.expected) << "MaxReturned " << c.max;
    }

    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 0, "Status OK", "")));
    methods->GetByNameMatch("Gr", 2);
    EXPECT_EQ(qb.LastBody(), "<ShipMethodQueryRq><NameFilter><MatchCriterion>Contains</MatchCriterion><Name>Gr</Name>"
                             "</NameFilter></ShipMethodQueryRq>");

    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 0, "Status OK", "")));
    methods->GetByDateSpan(OleDate::FromParts(2024, 1, 2, 3, 4, 5), OleDate::FromParts(2024, 2, 1), 3);
    EXPECT_EQ(qb.LastBody(), "<ShipMethodQueryRq><MaxReturned>3</MaxReturned><FromModifiedDate>2024-01-02T03:04:05"
                             "</FromModifiedDate><ToModifiedDate>2024-02-01T00:00:00</ToModifiedDate>"
                             "</ShipMethodQueryRq>");
}

TEST_F(ShipMethodsTest, AnUnknownMatchTypeRaisesBeforeAnythingIsSent) {
    try {
        methods->GetByNameMatch("Gr", 4);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EFu);
        EXPECT_EQ(e.Source(), "Quadrel");
    }
    EXPECT_TRUE(qb.Requests().empty());
}

TEST_F(ShipMethodsTest, ARefusedQueryIsRecordedAndNoMatchIsNoError) {
    Load(Ret("ShipMethod", "1-1", "UPS"));
    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 3120, "Object &quot;x&quot; specified is invalid")));
    EXPECT_EQ(methods->GetAll(), 0);
    EXPECT_EQ(methods->Count(), 0);
    ASSERT_EQ(methods->Errors()->Count(), 1);
    EXPECT_EQ(methods->Errors()->Item(1)->Number(), 3120u);
    EXPECT_EQ(methods->Errors()->Item(1)->Field(), "");
    EXPECT_EQ(methods->Errors()->Item(1)->Description(), "Object \"x\" specified is invalid");

    // A refused filter query keeps the members it had.
    Load(Ret("ShipMethod", "1-1", "UPS"));
    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 500, "broken", "")));
    EXPECT_EQ(methods->GetByNameRange("A", "Z"), 1);
    EXPECT_EQ(methods->Errors()->Count(), 1);

    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 1, "A query request did not find a matching object")));
    EXPECT_EQ(methods->GetAll(), 0);
    EXPECT_EQ(methods->Errors()->Count(), 0);
}

TEST_F(ShipMethodsTest, FetchesLookAmongTheMembersFirst) {
    Load(Ret("ShipMethod", "A-1", "UPS"));
    const auto before = qb.Requests().size();
    EXPECT_EQ(methods->GetByFullName("ups", {}), methods->Member(1));
    EXPECT_EQ(methods->GetByFullName("", {}), nullptr);
    EXPECT_EQ(methods->GetByListID("", {}), nullptr);
    EXPECT_EQ(qb.Requests().size(), before);

    EXPECT_EQ(methods->GetByListID("A-1", {}), methods->Member(1));
    EXPECT_EQ(qb.Requests().size(), before);
    // A ListID compares exactly: another letter case is fetched.
    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 1, "not found")));
    EXPECT_EQ(methods->GetByListID("a-1", {}), nullptr);
    EXPECT_EQ(qb.Requests().size(), before + 1);

    qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "2-1", "Fedex"))));
    auto fetched = methods->GetByFullName("Fedex", {});
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(qb.LastBody(), "<ShipMethodQueryRq requestID = \"1\"><FullName>Fedex</FullName></ShipMethodQueryRq>");
    EXPECT_EQ(methods->Count(), 2);

    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 1, "not found")));
    EXPECT_EQ(methods->GetByListID("9-9", {}), nullptr);
    EXPECT_EQ(qb.LastBody(), "<ShipMethodQueryRq requestID = \"1\"><ListID>9-9</ListID></ShipMethodQueryRq>");
    EXPECT_EQ(methods->Count(), 2);
}

TEST_F(ShipMethodsTest, ADatabasePathHandsTheResponseToTheMirror) {
    struct Handed {
        std::string element, path, table;
    };
    std::vector<Handed> handed;
    RegisterQueryMirror([&](platform::XmlNode response, std::string_view path, std::string_view table) {
        handed.push_back({std::string(response.Name()), std::string(path), std::string(table)});
    });
    Load(Ret("ShipMethod", "1-1", "UPS"));
    qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "2-1", "DHL"), 0, "Status OK", "")));
    EXPECT_EQ(methods->GetByNameRange("A", "Z", 0, "ADOCON"), 1);  // the members held before
    qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "2-1", "DHL"))));
    EXPECT_EQ(methods->GetAll(0, "/data/company.mdb"), 0);
    RegisterQueryMirror(nullptr);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].element, "ShipMethodQueryRs");
    EXPECT_EQ(handed[0].path, "ADOCON");
    EXPECT_EQ(handed[1].path, "/data/company.mdb");
    EXPECT_EQ(handed[1].table, "ShipMethod");

    // Without a mirror in the library the hand-off is refused, not lost.
    qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "2-1", "DHL"))));
    EXPECT_THROW(methods->GetAll(0, "ADOCON"), Error);
}

// --- bodies and validation ---------------------------------------------------------------

TEST_F(ShipMethodsTest, BodiesComeFromTheFieldTable) {
    auto ups = methods->Add("UPS", false);
    xmlBldr b;
    ups->XMLInsert(b);
    EXPECT_EQ(b.Text(), "<Name>UPS</Name><IsActive>0</IsActive>");

    b.Clear();
    ups->SetUserData(UserDataValue(std::string("mine")));
    ups->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID></ListID><TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
                        "<EditSequence></EditSequence><Name>UPS</Name><IsActive>0</IsActive><UserData>mine</UserData>");

    try {
        ups->XMLModify(b);
        FAIL() << "modify written";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
        EXPECT_EQ(e.Source(), "Quadrel: ShipMethod");
        EXPECT_EQ(e.Description(), "Modify not allowed");
    }
    try {
        FrameworkAccess::ListObjectXMLModify(*ups, b);
        FAIL() << "modify written";
    } catch (const Error& e) {
        EXPECT_EQ(e.Description(), "Modify not supported");
    }
}

TEST_F(ShipMethodsTest, ValidationChecksTheNameOfObjectsNotYetStored) {
    struct Case {
        std::size_t length;
        std::uint32_t error;  // 0: passes
        const char* description;
    };
    const Case cases[] = {
        {31, 0, ""},
        {32, 0x800403F5, "Name cannot exceed 31 characters"},
        {0, 0x800403F4, "Name cannot be null"},
    };
    for (const Case& c : cases) {
        auto m = methods->Add(std::string(c.length, 'x'));
        EXPECT_EQ(m->Validate(), c.error == 0) << c.length;
        if (c.error != 0) {
            ASSERT_EQ(m->Errors()->Count(), 1);
            EXPECT_EQ(m->Errors()->Item(1)->Number(), c.error);
            EXPECT_EQ(m->Errors()->Item(1)->Field(), "Name");
            EXPECT_EQ(m->Errors()->Item(1)->Description(), c.description);
        }
    }
    // Characters, not bytes: 31 letters of two bytes each pass.
    std::string accented;
    for (int i = 0; i < 31; ++i) accented += "\xC3\xA9";
    EXPECT_TRUE(methods->Add(accented)->Validate());

    // A stored object passes without checks.
    Load(Ret("ShipMethod", "1-1", std::string(40, 'y')));
    EXPECT_TRUE(methods->Member(1)->Validate());
    EXPECT_EQ(methods->Member(1)->Errors()->Count(), 0);
}

// --- Add and Delete ----------------------------------------------------------------------

TEST_F(ShipMethodsTest, AddIsForTheMasterCollectionAndRefusesADuplicateKey) {
    ShipMethods client_made;
    try {
        client_made.Add("UPS");
        FAIL() << "added";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FDu);
        EXPECT_EQ(e.Source(), "ShipMethod");
        EXPECT_EQ(e.Description(), "This operation is only permitted on the master collection");
    }
    EXPECT_EQ(client_made.Count(), 0);

    auto ups = methods->Add("UPS");
    EXPECT_EQ(ups->ObjectState(), ywObjectStateNew);
    EXPECT_TRUE(ups->IsActive());
    EXPECT_THROW(methods->Add("ups"), Error);
    EXPECT_EQ(methods->Count(), 1);
}

TEST_F(ShipMethodsTest, DeleteSendsListDelAndRaisesARefusal) {
    Load(Ret("ShipMethod", "X", "UPS"));
    qb.Answer(Response(Rs("ListDelRs", "<ListDelType>ShipMethod</ListDelType><ListID>X</ListID>")));
    EXPECT_EQ(methods->Delete("X"), 0);
    EXPECT_EQ(qb.LastBody(),
              "<ListDelRq requestID = \"1\"><ListDelType>ShipMethod</ListDelType><ListID>X</ListID></ListDelRq>");
    EXPECT_EQ(methods->Count(), 0);

    // Unknown to both: the fetch fails quietly, the delete is still sent.
    qb.Answer(Response(Rs("ShipMethodQueryRs", "", 1, "not found")));
    qb.Answer(Response(Rs("ListDelRs", "", 3120, "Object &quot;Y&quot; specified in the request cannot be found.")));
    try {
        methods->Delete("Y");
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040402u);
        EXPECT_EQ(e.Source(), "ShipMethod");
        EXPECT_EQ(e.Description(), "Object \"Y\" specified in the request cannot be found.");
    }
    EXPECT_EQ(qb.Requests().size(), 4u);  // GetAll, delete of X, the fetch of Y, delete of Y

    // Without bRemove the member stays.
    Load(Ret("ShipMethod", "Z", "DHL"));
    qb.Answer(Response(Rs("ListDelRs", "")));
    methods->Delete("Z", false);
    EXPECT_EQ(methods->Count(), 1);
}

// --- commit ------------------------------------------------------------------------------

class ShipMethodsCommitTest : public ShipMethodsTest {
protected:
    // [New "UPS", Clean "Fedex", New "DHL"]
    void Prepare() {
        methods->Add("UPS");
        qb.Answer(Response(Rs("ShipMethodQueryRs", Ret("ShipMethod", "2-1", "Fedex"))));
        methods->GetByFullName("Fedex", {});
        methods->Add("DHL");
    }
    void AnswerCommit(std::string_view second) {
        qb.Answer(Response(Rs("ShipMethodAddRs", Ret("ShipMethod", "80000001-1", "UPS", "<IsActive>true</IsActive>")) +
                           std::string(second)));
    }
};

TEST_F(ShipMethodsCommitTest, OneMessageSetWithTheMembersPositionsAsRequestIds) {
    Prepare();
    AnswerCommit(Rs("ShipMethodAddRs", Ret("ShipMethod", "80000002-1", "DHL"), 0, "Status OK", "3"));
    EXPECT_EQ(methods->Commit(), 0);
    EXPECT_EQ(qb.LastBody(),
              "<ShipMethodAddRq requestID = \"1\"><ShipMethodAdd><Name>UPS</Name><IsActive>1</IsActive>"
              "</ShipMethodAdd></ShipMethodAddRq><ShipMethodAddRq requestID = \"3\"><ShipMethodAdd><Name>DHL</Name>"
              "<IsActive>1</IsActive></ShipMethodAdd></ShipMethodAddRq>");
    EXPECT_EQ(methods->Member(1)->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(methods->Member(1)->ListID(), "80000001-1");
    EXPECT_EQ(methods->Member(3)->ListID(), "80000002-1");

    // All Clean now: nothing is sent.
    const auto sent = qb.Requests().size();
    EXPECT_EQ(methods->Commit2(), 0);
    EXPECT_EQ(qb.Requests().size(), sent);
}

TEST_F(ShipMethodsCommitTest, AWarningWithTheStoredRecordCountsAsStored) {
    Prepare();
    std::string warned = Rs("ShipMethodAddRs", Ret("ShipMethod", "80000002-1", "DHL"), 530, "Stored with a note", "3");
    warned.replace(warned.find("\"Error\""), 7, "\"Warn\"");
    AnswerCommit(warned);
    EXPECT_EQ(methods->Commit(), 0);
    EXPECT_EQ(methods->Member(3)->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(methods->Member(3)->ListID(), "80000002-1");
    EXPECT_EQ(methods->Errors()->Count(), 0);
    const auto sent = qb.Requests().size();
    EXPECT_EQ(methods->Commit(), 0);  // not added a second time
    EXPECT_EQ(qb.Requests().size(), sent);
}

TEST_F(ShipMethodsCommitTest, ANameInUseIsRecordedAndRaisedWhileErrorModeIsOn) {
    Prepare();
    AnswerCommit(Rs("ShipMethodAddRs", "", 3100, "The name &quot;DHL&quot; of the list element is already in use.", "3"));
    try {
        methods->Commit();
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FFu);
        EXPECT_EQ(e.Source(), "ShipMethod");
        EXPECT_EQ(e.Description(), "Error(s) occurred during commit.  Check each object's Errors for details.");
    }
    auto ups = methods->Member(1);
    auto dhl = methods->Member(3);
    EXPECT_EQ(ups->ObjectState(), ywObjectStateClean);
    EXPECT_EQ(ups->ListID(), "80000001-1");
    EXPECT_EQ(dhl->ObjectState(), ywObjectStateNew);
    ASSERT_EQ(dhl->Errors()->Count(), 1);
    EXPECT_EQ(dhl->Errors()->Item(1)->Number(), 0x800403F9u);
    EXPECT_EQ(dhl->Errors()->Item(1)->Field(), "Name");
    EXPECT_EQ(dhl->Errors()->Item(1)->Description(), "Name specified already exists on file");
    ASSERT_EQ(methods->Errors()->Count(), 1);
    EXPECT_EQ(methods->Errors()->Item(1)->Number(), 0x800403FAu);
    EXPECT_EQ(methods->Errors()->Item(1)->Field(), "DHL");
    EXPECT_EQ(methods->Errors()->Item(1)->Description(),
              "Indicated object failed commit.  Check object's errors for details.");
}

TEST_F(ShipMethodsCommitTest, WithErrorModeOffTheCommitReturnsTheErrorCount) {
    Session().ErrorMode = false;
    Prepare();
    AnswerCommit(Rs("ShipMethodAddRs", "", 3100, "in use", "3"));
    EXPECT_EQ(methods->Commit(), 1);
    EXPECT_EQ(methods->Member(3)->ObjectState(), ywObjectStateNew);
}

TEST_F(ShipMethodsCommitTest, QuickBooksMessagesAreRecordedDecodedAndCut) {
    Session().ErrorMode = false;
    struct Case {
        const char* sent;      // as the response writes it
        const char* recorded;  // the member's description
    };
    const Case cases[] = {
        {"There was an error. QuickBooks error message: The name is in use", "The name is in use"},
        {"Smith &amp; Sons &lt;old&gt; is invalid", "Smith & Sons <old> is invalid"},
    };
    for (const Case& c : cases) {
        methods->Clear();
        auto m = methods->Add("Truck");
        qb.Answer(Response(Rs("ShipMethodAddRs", "", 3180, c.sent, "1")));
        EXPECT_EQ(methods->Commit(), 1);
        ASSERT_EQ(m->Errors()->Count(), 1);
        EXPECT_EQ(m->Errors()->Item(1)->Number(), 0x800403E9u);
        EXPECT_EQ(m->Errors()->Item(1)->Field(), "QuickBooks: ");
        EXPECT_EQ(m->Errors()->Item(1)->Description(), c.recorded);
    }
}

TEST_F(ShipMethodsCommitTest, ValidationFailuresLeaveGapsInTheRequestIds) {
    Session().ErrorMode = false;
    methods->Add("One");
    methods->Add(std::string(32, 'x'));
    methods->Add("Three");
    qb.Answer(Response(Rs("ShipMethodAddRs", Ret("ShipMethod", "1-1", "One")) +
                       Rs("ShipMethodAddRs", Ret("ShipMethod", "3-1", "Three"), 0, "Status OK", "3")));
    EXPECT_EQ(methods->Commit(), 1);
    EXPECT_NE(qb.LastBody().find("<ShipMethodAddRq requestID = \"3\"><ShipMethodAdd><Name>Three</Name>"),
              std::string::npos);
    EXPECT_EQ(methods->Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(methods->Errors()->Item(1)->Field(), std::string(32, 'x'));
    EXPECT_EQ(methods->Member(3)->ListID(), "3-1");
}

TEST_F(ShipMethodsCommitTest, CommitOfOneMember) {
    Session().ErrorMode = false;
    auto ups = methods->Add("UPS");
    auto dhl = methods->Add("DHL");
    qb.Answer(Response(Rs("ShipMethodAddRs", Ret("ShipMethod", "2-1", "DHL"), 0, "Status OK", "2")));
    EXPECT_EQ(methods->Commit(dhl), 0);
    EXPECT_EQ(qb.LastBody(), "<ShipMethodAddRq requestID = \"2\"><ShipMethodAdd><Name>DHL</Name><IsActive>1</IsActive>"
                             "</ShipMethodAdd></ShipMethodAddRq>");
    EXPECT_EQ(ups->ObjectState(), ywObjectStateNew);

    // Not a member: recorded, nothing sent; invalid: field "0".
    auto elsewhere = std::make_shared<ShipMethod>();
    FrameworkAccess::SetName(*elsewhere, "Other");
    const auto sent = qb.Requests().size();
    EXPECT_EQ(methods->Commit(elsewhere), 1);
    EXPECT_EQ(methods->Errors()->Item(1)->Number(), 0x800403FEu);
    EXPECT_EQ(methods->Errors()->Item(1)->Field(), "ShipMethod");
    auto bad = methods->Add("");
    EXPECT_EQ(methods->Commit(bad), 1);
    EXPECT_EQ(methods->Errors()->Item(1)->Number(), 0x800403F3u);
    EXPECT_EQ(methods->Errors()->Item(1)->Field(), "0");
    EXPECT_EQ(qb.Requests().size(), sent);

    Session().ErrorMode = true;
    EXPECT_THROW(methods->Commit(elsewhere), Error);
}

TEST_F(ShipMethodsCommitTest, CommitIsForTheMasterCollection) {
    ShipMethods client_made;
    try {
        client_made.Commit();
        FAIL() << "committed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FDu);
        EXPECT_EQ(e.Source(), "ShipMethod");
    }
}

// The payment method list is the ship method list with its own names.
TEST(PaymentMethodsTest, SendsItsOwnElements) {
    ScriptedQuickBooks qb;
    auto methods = std::make_shared<PaymentMethods>();
    testing::MakeMaster(*methods);
    qb.Answer(Response(Rs("PaymentMethodQueryRs", Ret("PaymentMethod", "1-1", "Cash"))));
    EXPECT_EQ(methods->GetAll(), 1);
    EXPECT_EQ(qb.LastBody(),
              "<PaymentMethodQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></PaymentMethodQueryRq>");
    EXPECT_EQ(methods->Member(1)->ObjectType(), 15);
    EXPECT_EQ(methods->ListType(), 11);
    methods->Add("Barter");
    qb.Answer(Response(Rs("PaymentMethodAddRs", Ret("PaymentMethod", "2-1", "Barter"), 0, "Status OK", "2")));
    methods->Commit();
    EXPECT_EQ(qb.LastBody(), "<PaymentMethodAddRq requestID = \"2\"><PaymentMethodAdd><Name>Barter</Name><IsActive>1"
                             "</IsActive></PaymentMethodAdd></PaymentMethodAddRq>");
}

}  // namespace
}  // namespace quadrel
