// The list engine beyond the classification lists: a list with fields of
// every kind, a modify body, a version gate and the re-keying commit form,
// declared the way later lists declare theirs; and the commit status reader.
#include "library/engine/ListEngine.h"

#include <gtest/gtest.h>

#include <functional>

#include "library/engine/ListCollection.h"
#include "library/engine/ListCommit.h"
#include "library/engine/ListObject.h"
#include "library/engine/ListRefs.h"
#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"

namespace quadrel {
namespace {

// A test list with a field of each kind; it adds and modifies, and files a
// stored new member again under its key.
class Gadget final : public ListObject<Gadget> {
public:
    // Gizmo and Sprocket start from a copy of this descriptor, so a changed setting here reaches
    // them too, apart from the names they replace. The BaseRekeying response form is what the
    // commit test relies on when a stored new member is looked up under the name that came back.
    static constexpr ListDescriptor kDescriptor{
        .kind = "Gadget",
        .class_name = "Gadget",
        .collection_context = "Gadgets",
        .object_context = "Gadget",
        .mirror_table = "Gadget",
        .registry_key = "Gadget",
        .object_type = ywObjectTypeOtherName,
        .list_type = 17,
        .shape = ListShape::Flat,
        .name_limit = 41,
        .name_too_long = ErrorId::NameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = {},
        .list_object_modify_refusal = {},
        .commit_family = CommitFamily::AddAndModify,
        .response_form = CommitResponseForm::BaseRekeying,
    };
    // The order of the rows is the order of the elements in every body written, and the tests
    // compare whole bodies and the declared field list against it. Moving a row therefore changes
    // the expected texts. The array is static, so the returned span stays valid after the call.
    static std::span<const Field<Gadget>> Fields() {
        static constexpr Field<Gadget> kRows[] = {
            ListIDRow<Gadget>(),
            TimeCreatedRow<Gadget>(),
            EditSequenceRow<Gadget>(),
            NameRow<Gadget>(),
            IsActiveRow<Gadget>(),
            {"Price", &Gadget::price_, kRecord | kAdd | kMod},
            {"Count", &Gadget::count_, kRecord | kAdd},
            {"Shipped", &Gadget::shipped_, kRecord | kAdd, WriteWhen::Always, FlagText::OneZero, DateText::DateTime},
            {"Note", &Gadget::note_, kRecord | kAdd | kMod, WriteWhen::NotEmpty},
            {"Colour", &Gadget::colour_, kRecord | kAdd, WriteWhen::Always, FlagText::OneZero, DateText::Date,
             Amount::FromWhole(6)},
            UserDataRow<Gadget>(),
        };
        return kRows;
    }

    // Assigns the members directly instead of going through Change, so no row's setter rule is
    // consulted and the object has to be marked here. On a member read from QuickBooks this mark
    // is what makes the next Commit send a modify request for it.
    void Set(Amount price, std::int16_t count, OleDate shipped, std::string note, std::string colour) {
        MarkDirty(false);
        price_ = price;
        count_ = count;
        shipped_ = shipped;
        note_ = std::move(note);
        colour_ = std::move(colour);
    }
    Amount Price() const { return price_; }
    std::int16_t Count() const { return count_; }
    OleDate Shipped() const { return shipped_; }
    const std::string& Note() const { return note_; }

private:
    Amount price_;
    // A plain integer has no default value of its own, so without the initialiser a Gadget that
    // was never set would write an indeterminate count.
    std::int16_t count_ = 0;
    OleDate shipped_;
    std::string note_;
    std::string colour_;
};

class Gadgets final : public ListCollection<Gadget> {};

// A list whose rows name their request flag form, number mask, reference
// order, edition and setter rule.
class Gizmo final : public ListObject<Gizmo> {
public:
    // The lambda runs at compile time, copies the Gadget descriptor and replaces two names. The
    // kind stays "Gadget", while errors raised by the setters are expected to name "Gizmo" as
    // their source.
    static constexpr ListDescriptor kDescriptor = [] {
        ListDescriptor d = Gadget::kDescriptor;
        d.class_name = d.object_context = "Gizmo";
        return d;
    }();
    // Two members stand in two rows each. memo_ has one row for the record and another for parsing
    // and requests, and vendor_ goes out as VendorRef on the US edition and as TaxCodeRef on the
    // others, so an add body carries it under one name only.
    static std::span<const Field<Gizmo>> Fields() {
        using G = Gizmo;
        static constexpr Field<G> kRows[] = {
            // The record keeps the memo first; requests write it last, and
            // that row carries the setter's rule.
            {"Memo", &G::memo_, kRet},
            {.element = "IsActive", .slot = &G::is_active_, .bodies = kRecord | kAdd, .request_flag = FlagText::TrueFalse,
             .setter = FieldGuard::NewOnly()},
            {.element = "Price", .slot = &G::price_, .bodies = kRecord | kAdd, .number_form = NumberForm::Fixed5,
             .setter = FieldGuard::MarksDirty()},
            {.element = "Rate", .slot = &G::rate_, .bodies = kRecord | kAdd, .number_form = NumberForm::Fixed5,
             .setter = FieldGuard::FromVersion(6)},
            {.element = "Due", .slot = &G::due_, .bodies = kRecord | kAdd, .when = WriteWhen::NotEmpty,
             .setter = FieldGuard::CheckedFromVersion(6)},
            {.element = "VendorRef", .slot = &G::vendor_, .bodies = kRecord | kAdd, .ref_form = RefForm::ListID,
             .edition = EditionGate::US},
            {.element = "TaxCodeRef", .slot = &G::vendor_, .bodies = kAdd, .edition = EditionGate::NonUS},
            // A rule without a body: the setter's alone.
            {.element = "Note", .slot = &G::note_, .bodies = 0, .setter = FieldGuard::MarksDirty()},
            {.element = "Memo", .slot = &G::memo_, .bodies = kParse | kAdd | kMod, .when = WriteWhen::NotEmpty,
             .setter = FieldGuard::FromVersion(3)},
        };
        return kRows;
    }
    // The setters pass a pointer to the member, the same one a row names as its slot, and that is
    // how the rule for the value is found. A new member needs both a row and a setter built on the
    // same pointer.
    void SetPrice(double v) { Change(&Gizmo::price_, v); }
    void SetRate(Amount v) { Change(&Gizmo::rate_, v); }
    void SetDue(OleDate v) { Change(&Gizmo::due_, v); }
    void SetNote(std::string v) { Change(&Gizmo::note_, std::move(v)); }
    void SetMemo(std::string v) { Change(&Gizmo::memo_, std::move(v)); }
    void SetActive(bool v) { Change(&Gizmo::is_active_, v); }
    void SetVendor(std::string name) { ChangeRef(&Gizmo::vendor_, std::move(name)); }
    const std::shared_ptr<yxListObjectRef>& Vendor() const { return vendor_; }

private:
    double price_ = 0;
    Amount rate_;
    OleDate due_;
    std::string note_;
    std::string memo_;
    std::shared_ptr<yxListObjectRef> vendor_ = yxListObjectRef::Make(3);
};

// A list whose modify rows leave an empty value out, with a rate qbXML
// cannot clear and a tax code only the US edition's requests carry.
class Sprocket final : public ListObject<Sprocket> {
public:
    // Unlike Gizmo, this copy replaces the kind as well, so the class does not share Gadget's.
    static constexpr ListDescriptor kDescriptor = [] {
        ListDescriptor d = Gadget::kDescriptor;
        d.kind = d.class_name = d.object_context = "Sprocket";
        return d;
    }();
    // The rows for values also carry kMod and mostly leave an empty value out. That makes clearing
    // a special case: with the element simply missing from a modify, QuickBooks would keep the old
    // value, so a value the record held has to go out as an empty element.
    static std::span<const Field<Sprocket>> Fields() {
        using S = Sprocket;
        static constexpr FieldGuard kMarks = FieldGuard::MarksDirty();
        static constexpr Field<S> kRows[] = {
            ListIDRow<S>(),
            EditSequenceRow<S>(),
            NameRow<S>(),
            {.element = "Note", .slot = &S::note_, .bodies = kRecord | kAdd | kMod, .when = WriteWhen::NotEmpty,
             .setter = kMarks},
            {.element = "Shipped", .slot = &S::shipped_, .bodies = kRecord | kAdd | kMod,
             .when = WriteWhen::NotEmpty, .setter = kMarks},
            {.element = "Price", .slot = &S::price_, .bodies = kRecord | kAdd | kMod, .when = WriteWhen::NotEmpty,
             .setter = kMarks},
            {.element = "Days", .slot = &S::days_, .bodies = kRecord | kAdd | kMod, .when = WriteWhen::Positive,
             .setter = kMarks},
            {.element = "VendorRef", .slot = &S::vendor_, .bodies = kRecord | kAdd | kMod, .setter = kMarks},
            {.element = "Rate", .slot = &S::rate_, .bodies = kRecord | kAdd | kMod, .when = WriteWhen::NotEmpty,
             .setter = kMarks, .clearing = Clearing::Refused},
            {.element = "SalesTaxCodeRef", .slot = &S::tax_code_, .bodies = kRecord | kAdd | kMod,
             .edition = EditionGate::US, .setter = kMarks},
        };
        return kRows;
    }
    void SetNote(std::string v) { Change(&Sprocket::note_, std::move(v)); }
    void SetShipped(OleDate v) { Change(&Sprocket::shipped_, v); }
    void SetPrice(Amount v) { Change(&Sprocket::price_, v); }
    void SetDays(std::int16_t v) { Change(&Sprocket::days_, v); }
    void SetVendor(std::string name) { ChangeRef(&Sprocket::vendor_, std::move(name)); }
    // Zero is the empty value of a rate, and its row refuses clearing. SetRate(0) therefore throws
    // when the record held a rate, but is accepted when it held none.
    void SetRate(double v) { Change(&Sprocket::rate_, v); }
    // On an edition other than US the one row for this member is gated off, so a name is refused
    // there, while an empty name over an empty reference passes as no change.
    void SetTaxCode(std::string name) { ChangeRef(&Sprocket::tax_code_, std::move(name)); }
    double Rate() const { return rate_; }

private:
    std::string note_;
    OleDate shipped_;
    Amount price_;
    std::int16_t days_ = 0;
    std::shared_ptr<yxListObjectRef> vendor_ = yxListObjectRef::Make(3);
    double rate_ = 0;
    std::shared_ptr<yxListObjectRef> tax_code_ = yxListObjectRef::Make(2);
};

// Requests go to a recording processor instead of QuickBooks. A test queues the answers or sets a
// responder, runs the list, and then reads the requests back. Tests also change the session's
// version and edition halfway through, and the objects follow the session as it stands at each
// call.
class ListEngineTest : public ::testing::Test {
protected:
    // Reads a record without fields, which leaves the object Clean, so the rules for stored
    // objects apply to the next setter. The state itself is not checked here. ASSERT_TRUE needs a
    // void function, and its failure leaves only this helper, not the calling test.
    static void ParsesClean(yxBase& object) {
        platform::XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml("<GizmoRet/>"));
        object.FromDom(doc.RootElement());
    }

    ListEngineTest() {
        Module();  // the thread's start-up first: it resets the session's switches
        // Version 5.0 is the baseline the gate tests are built on: rows from 6.0 are closed and
        // the Memo rule from 3.0 is open. Changing it would overturn their expectations.
        session.Version(5.0).Connected().ErrorMode(false);
        Session().RequestProcessor = processor;
        FrameworkAccess::SetMasterCollection(*gadgets, true);
    }

    // Takes several response elements at once, because a commit sends its requests in one message
    // and expects the answers in one.
    static std::string Response(std::string_view responses) {
        return "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>" + std::string(responses) + "</QBXMLMsgsRs></QBXML>";
    }
    // Returns what stands between the opening and closing tags of the last message set. At least
    // one request must have been sent, and the opening tag has to match to the character,
    // including the blanks around the equals sign.
    std::string LastBody() const {
        const std::string& r = processor->Requests().back();
        const std::string open = "<QBXMLMsgsRq onError = \"continueOnError\">";
        const auto from = r.find(open) + open.size();
        return r.substr(from, r.rfind("</QBXMLMsgsRq>") - from);
    }

    ScopedSessionForTesting session;
    // Held both here and by the session, so a test can queue answers and read requests on the same
    // object the library sends through.
    std::shared_ptr<platform::testing::RecordingProcessor> processor =
        std::make_shared<platform::testing::RecordingProcessor>();
    std::shared_ptr<Gadgets> gadgets = std::make_shared<Gadgets>();
};

TEST_F(ListEngineTest, ParsesEveryKindOfField) {
    Gadget g;
    platform::XmlDocument doc;
    // The record leaves out TimeCreated, EditSequence and Colour and ends with an element no row
    // names; neither may make the parse fail.
    ASSERT_TRUE(doc.LoadXml("<GadgetRet><ListID>7</ListID><Name>Widget</Name><IsActive>0</IsActive>"
                            "<Price>12.3456</Price><Count>-3</Count><Shipped>2024-05-06T07:08:09</Shipped>"
                            "<Note>a &amp; b</Note><Later>newer element</Later></GadgetRet>"));
    g.FromDom(doc.RootElement());
    EXPECT_EQ(g.ObjectState(), ywObjectStateClean);
    EXPECT_EQ(g.ListID(), "7");
    EXPECT_FALSE(g.IsActive());
    // An Amount counts ten-thousandths, so 12.3456 is 123456 units and nothing is rounded.
    EXPECT_EQ(g.Price(), Amount::FromUnits(123456));
    EXPECT_EQ(g.Count(), -3);
    EXPECT_EQ(g.Shipped(), OleDate::FromParts(2024, 5, 6, 7, 8, 9));
    EXPECT_EQ(g.Note(), "a & b");

    // 40000 is above 32767, the largest 16-bit value. It has to raise an error, since a silent
    // narrowing would store -25536.
    ASSERT_TRUE(doc.LoadXml("<GadgetRet><Count>40000</Count></GadgetRet>"));
    EXPECT_THROW(g.FromDom(doc.RootElement()), Error);
    // A flag that is neither a truth word nor a number is an error and does not fall back to
    // false.
    ASSERT_TRUE(doc.LoadXml("<GadgetRet><IsActive>maybe</IsActive></GadgetRet>"));
    EXPECT_THROW(g.FromDom(doc.RootElement()), Error);
}

TEST_F(ListEngineTest, TextsKeepTheirEndsAndValuesOfOtherKindsPassOverWhiteSpace) {
    Gadget g;
    platform::XmlDocument doc;
    // Each kind of value has white space around it here. Only the two texts, Name and Note, may
    // keep it, as blanks can be part of what the user typed.
    ASSERT_TRUE(doc.LoadXml("<GadgetRet><ListID>7</ListID><EditSequence>3</EditSequence><Name> Widget\t</Name>"
                            "<IsActive> true\t</IsActive><Price>\n 12.50 </Price><Count> -3\t</Count>"
                            "<Shipped> 2024-05-06T07:08:09\n</Shipped><Note>  two blanks\t</Note></GadgetRet>"));
    g.FromDom(doc.RootElement());
    EXPECT_EQ(g.Name(), " Widget\t");
    EXPECT_EQ(g.Note(), "  two blanks\t");
    EXPECT_TRUE(g.IsActive());
    EXPECT_EQ(g.Price(), Amount::FromUnits(125000));
    EXPECT_EQ(g.Count(), -3);
    EXPECT_EQ(g.Shipped(), OleDate::FromParts(2024, 5, 6, 7, 8, 9));

    // A modify writes the texts back as they were read.
    xmlBldr b;
    g.XMLModify(b);
    EXPECT_NE(b.Text().find("<Name> Widget\t</Name>"), std::string::npos) << b.Text();
    EXPECT_NE(b.Text().find("<Note>  two blanks\t</Note>"), std::string::npos) << b.Text();
}

TEST_F(ListEngineTest, BodiesFollowTheRowsRules) {
    auto g = gadgets->Add("Widget");
    // 25000 units are 2.50. The note is empty on purpose, to show its NotEmpty rule at work in the
    // add body below.
    g->Set(Amount::FromUnits(25000), 4, OleDate::FromParts(2024, 1, 2, 3, 4, 5), "", "Blue");
    xmlBldr b;
    g->XMLInsert(b);
    // Note is empty and left out; Colour needs qbXML 6.0; Shipped goes out
    // with its time.
    EXPECT_EQ(b.Text(), "<Name>Widget</Name><IsActive>1</IsActive><Price>2.50</Price><Count>4</Count>"
                        "<Shipped>2024-01-02T03:04:05</Shipped>");

    // Only the session changes, not the object. Colour appears in the next body because the row's
    // minimum version is compared when the body is written, not when the value is set.
    Session().SessionVersion = Amount::FromWhole(6);
    b.Clear();
    g->XMLInsert(b);
    EXPECT_NE(b.Text().find("<Colour>Blue</Colour>"), std::string::npos);

    b.Clear();
    // Count, Shipped and Colour have no kMod and stay out, and Note is empty. ListID and
    // EditSequence are written all the same, empty here because the member was never stored.
    g->XMLModify(b);
    EXPECT_EQ(b.Text(), "<ListID></ListID><EditSequence></EditSequence><Name>Widget</Name><IsActive>1</IsActive>"
                        "<Price>2.50</Price>");

    // The record writes every value, dates as dates, the caller's value last.
    b.Clear();
    g->SetUserData(UserDataValue(2.5));
    // The record differs from the requests in three ways: an unset creation time reads "None",
    // Shipped loses its time of day, and the empty Note is written although its row says NotEmpty.
    g->XMLQueryRs(b);
    EXPECT_EQ(b.Text(), "<ListID></ListID><TimeCreated>None</TimeCreated><EditSequence></EditSequence>"
                        "<Name>Widget</Name><IsActive>1</IsActive><Price>2.50</Price><Count>4</Count>"
                        "<Shipped>2024-01-02</Shipped><Note></Note><Colour>Blue</Colour><UserData>2.5</UserData>");
    // An object held as UserData has no text form: nothing is written.
    b.Clear();
    g->SetUserData(UserDataValue(std::make_shared<int>(1)));
    g->XMLQueryRs(b);
    EXPECT_EQ(b.Text().find("UserData"), std::string::npos);
}

TEST_F(ListEngineTest, RowsNameTheirFormsEditionsAndSetterRules) {
    Gizmo g;
    g.SetPrice(123456.78);
    // The rate is accepted at qbXML 5.0 although its rule starts at 6, because the object is still
    // new. The rule belongs to the setter alone, so the add body below carries the Rate element as
    // well.
    g.SetRate(Amount::FromUnits(83750));
    g.SetVendor("Acme");
    xmlBldr b;
    g.XMLInsert(b);
    // Fixed5 pads to seven digits before the point and five after it: 123456.78 becomes
    // 0123456.78000, and 83750 units, which are 8.375, become 0000008.37500. Due and Memo are
    // empty and left out.
    EXPECT_EQ(b.Text(), "<IsActive>true</IsActive><Price>0123456.78000</Price><Rate>0000008.37500</Rate>"
                        "<VendorRef><FullName>Acme</FullName></VendorRef>");
    // The same stored reference now goes out through the TaxCodeRef row. That row sets no
    // ref_form, so it is written by FullName.
    Session().IsNonUS = true;
    b.Clear();
    g.XMLInsert(b);
    EXPECT_NE(b.Text().find("<TaxCodeRef><FullName>Acme</FullName></TaxCodeRef>"), std::string::npos);
    EXPECT_EQ(b.Text().find("VendorRef"), std::string::npos);
    Session().IsNonUS = false;

    platform::XmlDocument doc;
    // With a ListID known, the ListID form writes that alone. The first body above had only a name
    // to go by and fell back to FullName.
    ASSERT_TRUE(doc.LoadXml("<GizmoRet><VendorRef><ListID>V1</ListID><FullName>Acme</FullName></VendorRef></GizmoRet>"));
    g.FromDom(doc.RootElement());
    b.Clear();
    g.XMLInsert(b);
    EXPECT_NE(b.Text().find("<VendorRef><ListID>V1</ListID></VendorRef>"), std::string::npos);
    g.SetVendor("Acme");  // the same name keeps its ListID
    EXPECT_EQ(g.Vendor()->ListID(), "V1");
    g.SetVendor("Bolt Co");  // another drops it
    EXPECT_EQ(g.Vendor()->ListID(), "");

    // The rules on a stored object, at qbXML 5.0.
    ParsesClean(g);
    // The NewOnly rule shows only on a stored object: the flag could be set before the first save,
    // but now the setter throws and leaves the state alone.
    EXPECT_THROW(g.SetActive(false), Error);
    EXPECT_EQ(g.ObjectState(), ywObjectStateClean);
    try {
        g.SetRate(Amount::FromWhole(1));
        FAIL() << "no error raised";
    } catch (const Error& e) {
        // FromVersion and CheckedFromVersion both refuse below their version but raise different
        // numbers, 0x800403EA here and 0x800403ED for Due, so callers can tell them apart.
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "Gizmo");
    }
    try {
        g.SetDue(OleDate::FromParts(2024, 1, 1));
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EDu);
    }
    // Three setters have been refused by now. A refusal must come before the mark, or an unchanged
    // object would be sent as a modify on the next commit.
    EXPECT_EQ(g.ObjectState(), ywObjectStateClean);
    // The Note row belongs to no body, so the Dirty state is the one trace its rule leaves.
    g.SetNote("marks");
    EXPECT_EQ(g.ObjectState(), ywObjectStateDirty);
    // The object is still Dirty from the note, so it is read again before the last check.
    // Otherwise the Dirty state after SetDue would prove nothing.
    Session().SessionVersion = Amount::FromWhole(6);
    ParsesClean(g);
    g.SetDue(OleDate::FromParts(2024, 1, 1));
    EXPECT_EQ(g.ObjectState(), ywObjectStateDirty);
}

// A value cleared on a stored record is sent cleared where the record held
// one (an empty element, a reference with an empty FullName); where the
// record held none, nothing is sent for it.
TEST_F(ListEngineTest, AValueClearedWhereTheRecordHeldOneIsSentCleared) {
    // Runs one case on a Sprocket of its own: read the record, apply the change, return the modify
    // body. It uses EXPECT_TRUE because ASSERT_TRUE returns without a value, which a lambda
    // returning text cannot do.
    const auto modify_of = [](std::string_view record, const std::function<void(Sprocket&)>& change) {
        Sprocket s;
        platform::XmlDocument doc;
        EXPECT_TRUE(doc.LoadXml(record));
        s.FromDom(doc.RootElement());
        change(s);
        xmlBldr b;
        s.XMLModify(b);
        return b.Text();
    };
    // Gives each value its empty form: an empty text, an unset date, a zero amount, a zero count
    // and an empty name. Rate is missing because its row refuses to be cleared once the record
    // held one.
    const auto clear_all = [](Sprocket& s) {
        s.SetNote("");
        s.SetShipped({});
        s.SetPrice({});
        s.SetDays(0);
        s.SetVendor("");
    };
    const std::string held =
        modify_of("<SprocketRet><ListID>1</ListID><EditSequence>2</EditSequence><Name>S</Name><Note>n</Note>"
                  "<Shipped>2024-01-02</Shipped><Price>3.00</Price><Days>10</Days>"
                  "<VendorRef><FullName>V</FullName></VendorRef></SprocketRet>",
                  clear_all);
    // Days held 10 and is now 0, yet it goes out as an empty element and not as "0", like the
    // other values.
    for (const char* cleared : {"<Note></Note>", "<Shipped></Shipped>", "<Price></Price>", "<Days></Days>",
                                "<VendorRef><FullName></FullName></VendorRef>"}) {
        EXPECT_NE(held.find(cleared), std::string::npos) << cleared << " in " << held;
    }
    // Set and cleared again on a record that held none: nothing to clear.
    const std::string none = modify_of("<SprocketRet><ListID>1</ListID><Name>S</Name></SprocketRet>", [&](Sprocket& s) {
        // Note and VendorRef get a value first, so that having been set is not mistaken for having
        // been held by the record. The others are cleared without ever having had one.
        s.SetNote("x");
        s.SetVendor("W");
        clear_all(s);
    });
    // The bare element name is searched for, so neither a filled nor an empty element can slip
    // through.
    for (const char* left_out : {"Note", "Shipped", "Price", "Days", "VendorRef"}) {
        EXPECT_EQ(none.find(left_out), std::string::npos) << left_out << " in " << none;
    }
    // A re-read whose record lacks the value holds none any more.
    Sprocket s;
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<SprocketRet><ListID>1</ListID><Note>n</Note></SprocketRet>"));
    s.FromDom(doc.RootElement());
    // The second read has to replace what was noted about the first record. If the old note still
    // counted as held, the last modify would send an empty Note element.
    ASSERT_TRUE(doc.LoadXml("<SprocketRet><ListID>1</ListID></SprocketRet>"));
    s.FromDom(doc.RootElement());
    s.SetNote("y");
    s.SetNote("");
    xmlBldr b;
    s.XMLModify(b);
    EXPECT_EQ(b.Text().find("Note"), std::string::npos) << b.Text();
}

// Where qbXML has no empty form of an element, a stored value is not
// cleared: the setter refuses, naming the element, and keeps the value and
// the state; a value the record did not hold may be cleared again.
TEST_F(ListEngineTest, AValueQbxmlCannotClearIsRefusedNamingItsElement) {
    Sprocket s;
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<SprocketRet><ListID>1</ListID><Rate>1.5</Rate></SprocketRet>"));
    s.FromDom(doc.RootElement());
    try {
        s.SetRate(0);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        // This is the same number a version refusal raises, so the description, which names the
        // element, is what tells the two apart.
        EXPECT_EQ(e.Number(), 0x800403EAu);
        EXPECT_EQ(e.Source(), "Sprocket");
        EXPECT_NE(e.Description().find("Rate"), std::string::npos) << e.Description();
    }
    // The refusal comes before the assignment, so the old rate is still there and the object is
    // not sent for a change that never happened.
    EXPECT_EQ(s.Rate(), 1.5);
    EXPECT_EQ(s.ObjectState(), ywObjectStateClean);
    // Only the empty value is refused; another rate replaces the stored one as usual.
    s.SetRate(2);
    EXPECT_EQ(s.ObjectState(), ywObjectStateDirty);

    Sprocket fresh;
    ASSERT_TRUE(doc.LoadXml("<SprocketRet><ListID>2</ListID></SprocketRet>"));
    fresh.FromDom(doc.RootElement());
    // The record held no rate, so going to 2 and back to 0 clears nothing QuickBooks knows of, and
    // the setter lets it pass.
    fresh.SetRate(2);
    fresh.SetRate(0);
    EXPECT_EQ(fresh.Rate(), 0);
}

// A member whose every request row is gated to other editions takes no
// value on this one: 0x80040408 naming its element, nothing stored.
TEST_F(ListEngineTest, AValueTheEditionsRequestsHaveNoPlaceForIsRefused) {
    // The fixture's session is a US one, where the row is open, so the same setter takes a name
    // without an error.
    Sprocket s;
    s.SetTaxCode("Tax");
    // The edition changes before the second object is built, so everything that object does falls
    // under the Canadian rules.
    session.Version(3.0, "CA");
    Sprocket canadian;
    try {
        canadian.SetTaxCode("E");
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x80040408u);
        EXPECT_NE(e.Description().find("SalesTaxCodeRef"), std::string::npos) << e.Description();
    }
    // The refusal is meant for values that would be lost. An empty name on an empty reference
    // loses nothing and must not throw, so that callers can clear a field on any edition.
    canadian.SetTaxCode("");  // no change
    xmlBldr b;
    canadian.XMLInsert(b);
    EXPECT_EQ(b.Text().find("SalesTaxCodeRef"), std::string::npos) << b.Text();
}

// A member whose first row carries no rule takes the rule of the row that
// does, wherever that row stands.
TEST_F(ListEngineTest, ASetterFindsItsRuleOnAnyRowOfItsMember) {
    // The first row for memo_ serves the record and has no rule; the rule from version 3 stands on
    // the last row. A search that stopped at the first row would miss it, and the refusal at
    // version 2 below would not come.
    Gizmo g;
    ParsesClean(g);
    g.SetMemo("from 3.0");
    EXPECT_EQ(g.ObjectState(), ywObjectStateDirty);
    xmlBldr b;
    g.XMLModify(b);
    EXPECT_NE(b.Text().find("<Memo>from 3.0</Memo>"), std::string::npos) << b.Text();

    // The setter that passed at 5.0 is now below its limit of 3, and the object must stay Clean
    // after the refusal.
    Session().SessionVersion = Amount::FromWhole(2);
    ParsesClean(g);
    EXPECT_THROW(g.SetMemo("refused"), Error);
    EXPECT_EQ(g.ObjectState(), ywObjectStateClean);
}

// Every rule a row of the library's field tables carries is the one its
// member's setter applies: no member has two rows that disagree.
TEST(FieldTables, EveryRowsSetterRuleIsTheOneItsSetterApplies) {
    // Counted because both loops would pass without a single check if the tables came back empty.
    std::size_t rules = 0;
    for (const RecordKind& kind : DeclaredRecordKinds()) {
        for (const SetterRuleOfRow& rule : kind.setter_rules) {
            EXPECT_EQ(rule.applied, rule.carried) << kind.kind << " " << rule.element;
            ++rules;
        }
    }
    EXPECT_GT(rules, 100u) << "the library's kinds are declared with their rules";
}

TEST_F(ListEngineTest, DirtyMembersAreModifiedAndStoredNewMembersRekeyedInPlace) {
    // Answers are used up in the order they are queued: this one serves GetAll, and the next one
    // serves Commit.
    processor->QueueResponse(Response(
        "<GadgetQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
        "<GadgetRet><ListID>1</ListID><EditSequence>10</EditSequence><Name>Old</Name></GadgetRet>"
        "</GadgetQueryRs>"));
    gadgets->GetAll();
    // A member that came from QuickBooks turns Dirty and is sent as a modify, while the two added
    // below go out as adds. Their request ids, 1 to 3, are their positions in the collection.
    gadgets->Member(1)->Set(Amount::FromWhole(3), 1, OleDate(), "", "");
    auto first = gadgets->Add("first");
    auto second = gadgets->Add("second");

    // QuickBooks stores the new ones under names of its own; the responses
    // come with their attributes in another order.
    processor->QueueResponse(Response(
        "<GadgetModRs statusCode=\"0\" requestID=\"1\" statusMessage=\"Status OK\" statusSeverity=\"Info\">"
        "<GadgetRet><ListID>1</ListID><EditSequence>11</EditSequence><Name>Old</Name></GadgetRet>"
        "</GadgetModRs>"
        "<GadgetAddRs statusMessage=\"Status OK\" requestID=\"2\" statusCode=\"0\" statusSeverity=\"Info\">"
        "<GadgetRet><ListID>2</ListID><Name>FIRST</Name></GadgetRet></GadgetAddRs>"
        "<GadgetAddRs requestID=\"3\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
        "<GadgetRet><ListID>3</ListID><Name>Second One</Name></GadgetRet></GadgetAddRs>"));
    EXPECT_EQ(gadgets->Commit(), 0);
    // Comparing the position with 0 checks that the body begins with the modify. It must carry
    // EditSequence 10 as it was read, since QuickBooks uses it to notice a record changed in the
    // meantime.
    EXPECT_EQ(LastBody().find("<GadgetModRq requestID = \"1\"><GadgetMod><ListID>1</ListID><EditSequence>10"
                              "</EditSequence><Name>Old</Name><IsActive>1</IsActive><Price>3.00</Price>"),
              0u);
    EXPECT_EQ(gadgets->Member(1)->ObjectState(), ywObjectStateClean);
    // The pointer is compared, not just the name: the caller's object is updated in place and
    // filed under its new key, so a reference taken from Add stays good after the commit.
    EXPECT_EQ(gadgets->Member("FIRST"), first);
    EXPECT_EQ(first->ListID(), "2");
    EXPECT_EQ(second->ListID(), "3");
    EXPECT_EQ(gadgets->Count(), 3);
    EXPECT_EQ(gadgets->Member(3), second);  // filed again where it stood
    // The key was stored as "Second One"; the lookup ignores case. The old key must be gone, or
    // one member could be found under two names.
    EXPECT_EQ(gadgets->Member("second one"), second);
    EXPECT_FALSE(gadgets->ItemExists("second"));
}

TEST_F(ListEngineTest, MembersPastPosition32767KeepTheirOwnRequestIds) {
    // Three more than 32767, the largest 16-bit number, so the last members have ids that a 16-bit
    // integer cannot hold.
    constexpr long kMembers = 32770;
    for (long i = 1; i <= kMembers; ++i) gadgets->Add("G" + std::to_string(i));
    // QuickBooks answers each request with its own id and a fresh ListID.
    processor->SetResponder([](const std::string& request) {
        // Walks through the request and answers each id it finds, so the answers stand in the
        // order of the requests. The search mark has blanks around the equals sign, as the library
        // writes it.
        std::string answer = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>";
        const std::string mark = "requestID = \"";
        for (auto at = request.find(mark); at != std::string::npos; at = request.find(mark, at + 1)) {
            const auto from = at + mark.size();
            const std::string id = request.substr(from, request.find('"', from) - from);
            answer += "<GadgetAddRs requestID=\"" + id + "\" statusCode=\"0\" statusSeverity=\"Info\" "
                      "statusMessage=\"Status OK\"><GadgetRet><ListID>L" + id + "</ListID><Name>G" + id +
                      "</Name></GadgetRet></GadgetAddRs>";
        }
        return answer + "</QBXMLMsgsRs></QBXML>";
    });
    EXPECT_EQ(gadgets->Commit(), 0);
    EXPECT_EQ(processor->Requests().size(), 1u);
    // Had the id been narrowed to 16 bits, 32770 would have become -32766 and the answer would not
    // have reached this member.
    EXPECT_EQ(gadgets->Member(kMembers)->ListID(), "L32770");
    EXPECT_EQ(gadgets->Member(32768)->ObjectState(), ywObjectStateClean);
}

TEST(CommitStatusTest, ReadsTheAttributesByName) {
    platform::XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<XAddRs statusMessage=\"Say &quot;hi&quot; &amp; go\" statusSeverity=\"Error\" "
                            "statusCode=\"3100\" requestID=\"12\"/>"));
    // The attributes stand in an unusual order and the message holds entities, so reading by
    // position or taking the raw text would give wrong values.
    const CommitStatus s = ReadCommitStatus(doc.RootElement());
    EXPECT_EQ(s.request_id, 12);
    EXPECT_EQ(s.code, 3100);
    EXPECT_EQ(s.message, "Say \"hi\" & go");

    // Zero means success, so a missing statusCode must not read as 0; otherwise an answer without
    // a status would mark its member as stored.
    ASSERT_TRUE(doc.LoadXml("<XAddRs requestID=\"1\"/>"));
    EXPECT_NE(ReadCommitStatus(doc.RootElement()).code, 0);  // no status is no success
}

TEST(CommitStatusTest, FilesFailuresByForm) {
    struct Case {
        CommitResponseForm form;
        const char* field;
        const char* text;
    };
    // All four forms get the same failure. Base keeps only what follows "QuickBooks error message:
    // ", the next two keep the whole text, and the item list form replaces it with a fixed
    // sentence about the name being in use.
    const Case cases[] = {
        {CommitResponseForm::Base, "QuickBooks: ", "Bad"},
        {CommitResponseForm::Unescaping, "QuickBooks response: ", "x QuickBooks error message: Bad"},
        {CommitResponseForm::Transaction, "QuickBooks: ", "x QuickBooks error message: Bad"},
        {CommitResponseForm::UnescapingItemList, "QuickBooks",
         "There was an error when saving this Items list.  The name of this list element is already in use."},
    };
    for (const Case& c : cases) {
        yxErrors collection, member;
        FileCommitFailure(collection, member, "Key", {1, 3180, "x QuickBooks error message: Bad"}, c.form);
        // The collection's entry has the same number in every form and names the member's key as
        // its field, so a caller can go from the entry to the member. Only the member's own entry
        // depends on the form.
        EXPECT_EQ(collection.Item(1)->Number(), 0x800403FAu);
        EXPECT_EQ(collection.Item(1)->Field(), "Key");
        EXPECT_EQ(member.Item(1)->Number(),
                  c.form == CommitResponseForm::UnescapingItemList ? 0x80040400u : 0x800403E9u);
        EXPECT_EQ(member.Item(1)->Field(), c.field);
        EXPECT_EQ(member.Item(1)->Description(), c.text);
    }
}

TEST(FieldReadersTest, FlagsAndNumbers) {
    EXPECT_TRUE(ReadQbFlag("TRUE"));
    EXPECT_FALSE(ReadQbFlag("false"));
    // Numbers count as flags too, and any sign will do: -1 is the usual true of COM and Visual
    // Basic.
    EXPECT_TRUE(ReadQbFlag("-1"));
    EXPECT_FALSE(ReadQbFlag("0"));
    // Empty input is treated differently by the two readers: a flag has no sensible default and
    // throws, while an empty number reads as 0.
    EXPECT_THROW(ReadQbFlag(""), Error);
    EXPECT_EQ(ReadQbInt16(""), 0);
    EXPECT_EQ(ReadQbInt16("-32768"), -32768);
    EXPECT_THROW(ReadQbInt16("32768"), Error);
    EXPECT_THROW(ReadQbInt16("1.5"), Error);
    // The text takes five bytes in UTF-8, as each accented letter needs two, but it has three
    // characters. Limits such as the 41 of a name are counted in characters.
    EXPECT_EQ(TextLength("\xC3\xA9t\xC3\xA9"), 3u);
}

// Each built class is an entry of the table of record kinds, with the form
// of every parsed field; the library's own classes are there from its load.
TEST(RecordKinds, EveryBuiltClassDeclaresItsKindAndFieldForms) {
    Gadgets gadgets;  // the class is built
    // The result is a copy held for the whole test. The lambda below returns pointers into this
    // vector, so it must outlive them and must not be changed.
    const std::vector<RecordKind> kinds = DeclaredRecordKinds();
    auto find = [&kinds](std::string_view kind) -> const RecordKind* {
        for (const RecordKind& k : kinds) {
            if (k.kind == kind) return &k;
        }
        return nullptr;
    };
    const RecordKind* gadget = find("Gadget");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->mirror_table, "Gadget");
    EXPECT_EQ(gadget->object_type, 21);
    EXPECT_FALSE(gadget->transaction);
    EXPECT_TRUE(gadget->lines.empty());
    struct Expected {
        std::string_view element;
        ValueForm form;
    };
    // Listed in the order of Gadget's rows, because the loop compares by index. Amounts and 16-bit
    // counts share the Number form, and UserData is Other since it may hold a text, a number or an
    // object.
    const Expected expected[] = {{"ListID", ValueForm::Text},   {"TimeCreated", ValueForm::Date},
                                 {"EditSequence", ValueForm::Text}, {"Name", ValueForm::Text},
                                 {"IsActive", ValueForm::Flag}, {"Price", ValueForm::Number},
                                 {"Count", ValueForm::Number},  {"Shipped", ValueForm::Date},
                                 {"Note", ValueForm::Text},     {"Colour", ValueForm::Text},
                                 {"UserData", ValueForm::Other}};
    // This has to stop the test on a mismatch: the loop runs over the declared fields and would
    // read past the end of the expected array if there were more of them.
    ASSERT_EQ(gadget->fields.size(), std::size(expected));
    for (std::size_t i = 0; i < gadget->fields.size(); ++i) {
        EXPECT_EQ(gadget->fields[i].element, expected[i].element);
        EXPECT_EQ(gadget->fields[i].form, expected[i].form) << expected[i].element;
    }
    const RecordKind* classes = find("Class");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->object_type, 13);
}

}  // namespace
}  // namespace quadrel
