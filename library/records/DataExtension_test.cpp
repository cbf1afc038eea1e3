// Tests of custom-field values and definitions: request forms by state and
// data type, lookups, the definition's add and modify bodies.
#include "library/records/CustomFieldAccess.h"
#include "library/records/DataExtension.h"

#include <gtest/gtest.h>

#include "library/framework/SessionState.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/DataExtensionDefinition.h"
#include "platform/error/Error.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"

namespace quadrel {
namespace {

// Checks the request text, states and errors of custom-field values and definitions without a
// company file. Doc parses literal XML, Request renders the single request a value would send in
// its current state, and the fixture supplies a session at version 6.0 with a customer-owned
// collection. Tests change a value or definition and compare the rendered text with the expected
// add, modify or delete form. One test queues canned responses in a recording processor to drive a
// whole commit, and the last one takes definitions through a file.
platform::XmlDocument Doc(const std::string& text) {
    platform::XmlDocument doc;
    // A literal that does not parse is recorded as a failure here, but the test goes on with
    // whatever the document holds.
    EXPECT_TRUE(doc.LoadXml(text));
    return doc;
}

// Renders the request for one value and sends nothing. The text is empty when the value's state
// calls for no request, which InvoiceLineValuesAreModifiesOfTheTransaction relies on.
std::string Request(DataExtension& value, long id = 1) {
    xmlBldr b;
    CustomFieldAccess::AppendRequest(value, b, id);
    return b.Text();
}

class DataExtensionTest : public ::testing::Test {
protected:
    DataExtensionTest() {
        // The session object restores nothing by itself during a test, so tests that need another
        // version set it again in their own body.
        session.Version(6.0);
        customer.SetOwnerId("0");
        // Owner type 14 is the one written as "Customer" in the requests expected below.
        customer.SetOwnerType(14);
    }
    ScopedSessionForTesting session;
    DataExtensions customer;
};

// Emptying a value that was read turns it into a delete request instead of a modify with empty
// text. The lookup uses "color" and the request still says "Color", so names match without regard
// to case and keep the spelling they were loaded with.
TEST_F(DataExtensionTest, ReadTextClearedIsDeleted) {
    customer.LoadValue("Color", "Blue");
    auto value = customer.Item("color");
    EXPECT_EQ(value->ObjectState(), ywObjectStateClean);
    value->SetListOrTxnId("80000001-1");
    value->SetValue(std::string());
    EXPECT_EQ(value->ObjectState(), ywObjectStateDirty);
    EXPECT_EQ(Request(*value, 3),
              "<DataExtDelRq requestID = \"3\"><DataExtDel><OwnerID>0</OwnerID><DataExtName>Color</DataExtName>"
              "<ListDataExtType>Customer</ListDataExtType><ListObjRef><ListID>80000001-1</ListID></ListObjRef>"
              "</DataExtDel></DataExtDelRq>");
}

// Prices, quantities and percentages carry five decimals in an add and a
// modify alike, and a value read is written back as it was read.
TEST_F(DataExtensionTest, DecimalTypesKeepFiveDecimalsInAddAndModify) {
    struct Case {
        std::int32_t type;
        DataExtVariant value;
        const char* text;
    };
    // The expected text has seven digits before the point, zero-padded, and five after it.
    // 12.345678 is rounded to 12.34568 and becomes 0000012.34568, while 0.00001 must keep its last
    // digit. Numbers and numeric text go through the same formatting.
    const Case cases[] = {
        {qbDataExtTypePRICETYPE, 12.345678, "0000012.34568"},
        {qbDataExtTypeQUANTYPE, std::string("0.00001"), "0000000.00001"},
        {qbDataExtTypeQUANTYPE, 12345.678, "0012345.67800"},
        {qbDataExtTypePERCENTTYPE, std::string("99999.99999"), "0099999.99999"},
    };
    for (const Case& c : cases) {
        // An entry made by Add is New, so the first request rendered is an add.
        auto value = customer.Add("F");
        value->SetDataType(c.type);
        value->SetValue(c.value);
        const std::string add = Request(*value);
        EXPECT_NE(add.find("<DataExtAddRq requestID = \"1\"><DataExtAdd><OwnerID>0</OwnerID>"), std::string::npos);
        EXPECT_NE(add.find(std::string("<DataExtValue>") + c.text + "</DataExtValue>"), std::string::npos) << add;
        // Forcing the state to Dirty gives the modify form of the same value, so both forms are
        // compared with one expected text.
        value->SetObjectState(ywObjectStateDirty);
        const std::string mod = Request(*value);
        EXPECT_NE(mod.find("<DataExtModRq"), std::string::npos);
        EXPECT_NE(mod.find(std::string("<DataExtValue>") + c.text + "</DataExtValue>"), std::string::npos) << mod;
        // Empties the collection so that the next case can add "F" again.
        customer.Clear();
    }

    // The text reading of a response's DataExtValue keeps them too.
    auto value = customer.Add("Length");
    value->SetDataType(qbDataExtTypeQUANTYPE);
    // This path sets the value from text instead of a variant; 0.00001 would show as zeros if it
    // were cut to fewer decimals.
    value->SetValueAsString("0.00001");
    EXPECT_NE(Request(*value).find("<DataExtValue>0000000.00001</DataExtValue>"), std::string::npos);
}

TEST_F(DataExtensionTest, TextFormsOfTheOtherTypes) {
    struct Case {
        std::int32_t type;
        DataExtVariant value;
        const char* text;
    };
    // Amounts take two decimals, so 10.5 becomes 10.50, and quantities take the padded
    // five-decimal form. A date-time value made from a date alone is written without a time, and
    // the ampersand must be escaped exactly once.
    const Case cases[] = {
        {qbDataExtTypeINTTYPE, std::string("42"), "42"},
        {qbDataExtTypeAMTTYPE, 10.5, "10.50"},
        {qbDataExtTypeQUANTYPE, std::string("3.25"), "0000003.25000"},
        {qbDataExtTypeDATETIMETYPE, OleDate::FromParts(2024, 3, 9), "2024-03-09"},
        {qbDataExtTypeSTR1024TYPE, std::string("a&b"), "a&amp;b"},
    };
    for (const Case& c : cases) {
        DataExtensions values;
        values.SetOwnerId("0");
        values.SetOwnerType(5);  // an inventory item: written as an item
        auto v = values.Add("F");
        v->SetDataType(c.type);
        v->SetValue(c.value);
        const std::string text = Request(*v);
        EXPECT_NE(text.find(std::string("<DataExtValue>") + c.text + "</DataExtValue>"), std::string::npos) << text;
        EXPECT_NE(text.find("<ListDataExtType>Item</ListDataExtType>"), std::string::npos);
    }
}

TEST_F(DataExtensionTest, ValueChangedThroughTheTextSetterIsStillWritten) {
    customer.LoadValue("Color", "Blue");
    auto value = customer.Item(1);
    value->SetValueAsString("Red");
    // The text setter leaves the stored state Clean, yet a modify is still produced. Code that
    // decides whether to write a value therefore cannot go by the stored state alone.
    EXPECT_EQ(CustomFieldAccess::StoredState(*value), ywObjectStateClean);
    EXPECT_NE(Request(*value).find("<DataExtModRq requestID = \"1\"><DataExtMod>"), std::string::npos);
    EXPECT_NE(Request(*value).find("<DataExtValue>Red</DataExtValue>"), std::string::npos);
}

// A value on an invoice line is written as a modify even when it is new, unlike a customer value,
// which starts with an add. The request names the transaction and the line, so both ids are set
// before it is rendered.
TEST_F(DataExtensionTest, InvoiceLineValuesAreModifiesOfTheTransaction) {
    DataExtensions line;
    line.SetOwnerId("0");
    line.SetOwnerType(36);
    auto value = line.Item("Note");
    EXPECT_EQ(value->DataType(), qbDataExtTypeSTR255TYPE);
    // Looking a field up creates an entry, but until it is given a value there is nothing to send.
    EXPECT_EQ(Request(*value), "");
    value->SetValue(std::string("x"));
    value->SetListOrTxnId("T-1");
    value->SetTxnLineId("L-1");
    EXPECT_NE(Request(*value).find("<DataExtModRq requestID = \"1\"><DataExtMod><OwnerID>0</OwnerID>"
                                   "<DataExtName>Note</DataExtName><TxnDataExtType>Invoice</TxnDataExtType>"
                                   "<TxnID>T-1</TxnID><TxnLineID>L-1</TxnLineID>"),
              std::string::npos);
}

// Three failures with different numbers: a name unknown to an owner other than "0", a position out
// of range, and a value set before its data type. FAIL leaves the test at once if the expected
// error is not raised.
TEST_F(DataExtensionTest, LookupFailures) {
    DataExtensions application;
    application.SetOwnerId("{app}");
    application.SetOwnerType(14);
    try {
        application.Item("X");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040AF4u);
        EXPECT_EQ(e.Source(), "DataExtensions");
        EXPECT_EQ(e.Description(), "Specified data extension in not defined for this object type.");
    }
    // The refused lookup must not leave an entry behind, although the same lookup under owner "0"
    // does create one.
    EXPECT_EQ(application.Count(), 0);
    try {
        customer.Item(99);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040AF0u);
    }
    // Add gives no data type, so the type is still 0 and SetValue cannot tell how to hold the
    // text; the message reports that 0.
    auto untyped = customer.Add("Raw");
    try {
        untyped->SetValue(std::string("x"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EBu);
        EXPECT_EQ(e.Description(), "Unknown Data Type: 0");
    }
}

TEST_F(DataExtensionTest, CommitWithNothingChangedSendsNothing) {
    customer.LoadValue("Color", "Blue");
    // This entry is New but has no value, so like the unchanged "Color" it is left out of the
    // commit.
    customer.Item("New one");
    EXPECT_EQ(customer.Commit("80000001-1"), 0);
    // The owner's id is still handed to the values when no request goes out.
    EXPECT_EQ(customer.Item(1)->ListOrTxnId(), "80000001-1");
}

TEST_F(DataExtensionTest, AResponseWithoutAReadableStatusIsAFailedValueNotASavedOne) {
    auto processor = std::make_shared<platform::testing::RecordingProcessor>();
    Session().RequestProcessor = processor;
    // The status code is absent, empty, or a prefix without digits. Severity and message say OK in
    // all three cases, so only the code can make the value count as failed.
    for (const char* code : {"", " statusCode=\"\"", " statusCode=\"0x\""}) {
        SCOPED_TRACE(code);
        DataExtensions values;
        values.SetOwnerId("0");
        values.SetOwnerType(14);
        values.LoadValue("Color", "Blue");
        // Changing the loaded value makes the commit send a modify, which the queued DataExtModRs
        // answers.
        values.Item("Color")->SetValue(std::string("Red"));
        processor->QueueResponse(std::string("<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><DataExtModRs requestID=\"1\"") +
                                 code + " statusSeverity=\"Info\" statusMessage=\"Status OK\"/></QBXMLMsgsRs></QBXML>");
        try {
            values.Commit("80000001-1");
            // Records a failure without leaving the test, so the remaining codes are still tried.
            ADD_FAILURE() << "the commit reads as a success";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), 0x800403FFu);  // errors were recorded
        }
        // The failure is recorded on the value and on the collection. The value stays Dirty, so
        // the change is not lost and a later commit can send it again.
        EXPECT_EQ(values.Errors()->Count(), 1);
        EXPECT_EQ(values.Item("Color")->Errors()->Count(), 1);
        EXPECT_EQ(values.Item("Color")->ObjectState(), ywObjectStateDirty);
    }
}

// --- definitions -------------------------------------------------------------------------

const char* kColorRet =
    "<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Color</DataExtName><DataExtType>STR255TYPE</DataExtType>"
    "<AssignToObject>Customer</AssignToObject><AssignToObject>Vendor</AssignToObject></DataExtDefRet>";

// A modify must name the field as the company knows it and carry only what changed. The test
// covers a rename, a changed assignment and the refusal to change the data type of a stored
// definition.
TEST_F(DataExtensionTest, DefinitionRenameAndReassignment) {
    DataExtensionDefinitions definitions;
    CustomFieldAccess::LoadFromQueryRs(definitions, Doc(std::string("<Rs>") + kColorRet + "</Rs>").RootElement());
    auto color = definitions.Item("Color");
    EXPECT_EQ(color->ObjectState(), ywObjectStateClean);

    definitions.Rename(*color, "Colour");
    EXPECT_EQ(color->ObjectState(), ywObjectStateDirty);
    // The collection answers with the new name at once, while the request below still identifies
    // the field by the old one and puts the new one in DataExtNewName.
    EXPECT_EQ(definitions.Item(1)->Name(), "Colour");
    xmlBldr renamed;
    color->XMLModify(renamed);
    EXPECT_EQ(renamed.Text(),
              "<OwnerID>0</OwnerID><DataExtName>Color</DataExtName><DataExtNewName>Colour</DataExtNewName>");

    // Parsing the record again puts the definition back to its stored form, so the rename does not
    // show up in the next request.
    CustomFieldAccess::ParseRet(*color, Doc(kColorRet).RootElement());
    // Position 2 is Vendor, the second assignment in the parsed record. Customer is unchanged and
    // so appears in neither the added nor the removed elements.
    color->AssignedTos()->Remove(2);
    color->AssignedTos()->Add(26);
    EXPECT_EQ(color->ObjectState(), ywObjectStateDirty);
    xmlBldr reassigned;
    color->XMLModify(reassigned);
    EXPECT_EQ(reassigned.Text(),
              "<OwnerID>0</OwnerID><DataExtName>Color</DataExtName><AssignToObject>Employee</AssignToObject>"
              "<RemoveFromObject>Vendor</RemoveFromObject>");

    try {
        color->SetDataType(qbDataExtTypeINTTYPE);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "DataExtDef");
    }
}

// The element name BillPaymentCheck must map to type 42 on reading and back to the same name on
// writing, or a definition could not be saved as it was loaded.
TEST_F(DataExtensionTest, DefinitionAssignedToBillPaymentsLoads) {
    auto d = std::make_shared<DataExtensionDefinition>();
    CustomFieldAccess::ParseRet(
        *d, Doc("<DataExtDefRet><DataExtName>Ref</DataExtName><DataExtType>INTTYPE</DataExtType>"
                "<AssignToObject>BillPaymentCheck</AssignToObject></DataExtDefRet>")
                .RootElement());
    ASSERT_EQ(d->AssignedTos()->Count(), 1);
    EXPECT_EQ(d->AssignedTos()->Item(1), 42);
    xmlBldr b;
    d->XMLInsert(b);
    EXPECT_NE(b.Text().find("<AssignToObject>BillPaymentCheck</AssignToObject>"), std::string::npos);
}

TEST_F(DataExtensionTest, DefinitionAddRulesAndValidation) {
    DataExtensionDefinitions definitions;
    // A collection that is not the master collection refuses Add; the flag set further down lifts
    // this.
    try {
        definitions.Add("Shade", qbDataExtTypeSTR255TYPE);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403FDu);
    }
    FrameworkAccess::SetMasterCollection(definitions, true);
    definitions.SetOwnerID("0");
    // Even a master collection refuses new definitions at version 2.0, while 3.0 accepts them.
    session.Version(2.0);
    EXPECT_THROW(definitions.Add("Shade"), Error);
    session.Version(3.0);
    // The name limit is 31 characters. Add accepts 32 as well, and it is Validate that reports the
    // excess.
    auto ok = definitions.Add(std::string(31, 'n'), qbDataExtTypeSTR255TYPE);
    auto too_long = definitions.Add(std::string(32, 'n'), qbDataExtTypeSTR255TYPE);
    EXPECT_TRUE(ok->Validate());
    EXPECT_FALSE(definitions.Validate());
    EXPECT_EQ(too_long->Errors()->Item(1)->Number(), 0x800403F5u);
    // The collection's error carries the position of the failing definition in its field, here the
    // second one added.
    EXPECT_EQ(definitions.Errors()->Item(1)->Field(), "2");
}

}  // namespace
}  // namespace quadrel

namespace quadrel {
namespace {

// Definitions loaded from a file come back New, not Clean, since a file says nothing about what
// the open company holds. Type, name and the order of assignments survive the round trip, and
// loading works on a collection that was never made a master collection.
TEST(DataExtensionDefinitionFile, SavedDefinitionsLoadBackAsNew) {
    ScopedSessionForTesting session;
    session.Version(6.0);
    platform::TemporaryFolder folder;
    const std::string path = (folder / "fields.xml").string();
    DataExtensionDefinitions definitions;
    FrameworkAccess::SetMasterCollection(definitions, true);
    definitions.SetOwnerID("0");
    auto color = definitions.Add("Color", qbDataExtTypeSTR255TYPE);
    color->AssignedTos()->Add(14);
    color->AssignedTos()->Add(42);
    definitions.SaveToXml(path);

    DataExtensionDefinitions loaded;
    loaded.LoadFromXml(path);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Item(1)->ObjectState(), ywObjectStateNew);
    EXPECT_EQ(loaded.Item("color")->DataType(), qbDataExtTypeSTR255TYPE);
    EXPECT_EQ(loaded.AssignedObjectTypes(1), (std::vector<std::int32_t>{14, 42}));
    // A missing file raises an error before the collection is emptied, so the definition loaded
    // earlier is still there.
    EXPECT_THROW(loaded.LoadFromXml((folder / "missing.xml").string()), Error);
    EXPECT_EQ(loaded.Count(), 1);
}

}  // namespace
}  // namespace quadrel
