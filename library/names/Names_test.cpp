// What the name records share and where each departs, against a scripted
// QuickBooks: the checks before a commit (one table for the four records),
// the request bodies by edition and version, the refused commits, the
// custom fields saved after a commit, the mixed list, a vendor's open
// payables, the payroll records and the trace of personal data.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "library/lists/testing/ListsTestSupport.h"
#include "library/names/Customers.h"
#include "library/names/Employees.h"
#include "library/names/Entities.h"
#include "library/names/OtherNames.h"
#include "library/names/PayrollAccess.h"
#include "library/names/Vendors.h"
#include "library/qbxml/xmlBldr.h"
#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"

namespace quadrel {
namespace {

using testing::Response;
using testing::Ret;
using testing::Rs;
using testing::ScriptedQuickBooks;

// Runs one writer against an empty builder and returns its text. A test can so check the elements
// a record writes for itself, without a list, a commit or an answer.
template <class Write>
std::string Body(Write write) {
    xmlBldr b;
    write(b);
    return b.GetXML();
}

// Makes a record as if it had been read from QuickBooks: stored under ListID 10-1 and in the Clean
// state. Further elements come in as text. The load is checked with EXPECT because ASSERT cannot
// be used in a function that returns a value.
template <class T>
std::shared_ptr<T> Parsed(std::string_view kind, std::string_view more = {}, std::string_view name = "Sam") {
    platform::XmlDocument document;
    EXPECT_TRUE(document.LoadXml(Ret(kind, "10-1", name, more)));
    auto object = std::make_shared<T>();
    object->FromDom(document.RootElement());
    return object;
}

// Makes values of an exact length, to go past a field's limit.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// --- checks before a commit -------------------------------------------------------------

TEST(NameChecks, OneTableForTheFourRecords) {
    ScriptedQuickBooks qb;
    // One row of the table. The record is built by a function, so that it is made while the
    // scripted session is in place and each row starts from a fresh object.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ListObjectBase>()> make;
        std::vector<std::pair<std::uint32_t, std::string>> findings;  // number, field
    };
    // The same fault can carry another number in another record: a name of 42 characters gives
    // 0x800405DC for a customer and 0x800403F5 for a vendor. The last row holds a fax of 30
    // characters, longer than the 22 that a new vendor is refused for, and still passes, because a
    // record just read is not checked until it is changed.
    const Case cases[] = {
        {"customer name of 42",
         [] {
             auto c = std::make_shared<Customer>();
             ListObjectAccess::SetName(*c, Repeat('c', 42));
             return c;
         },
         {{0x800405DC, "Name"}}},
        {"1099 vendor with a tax id and no address",
         [] {
             auto v = std::make_shared<Vendor>();
             ListObjectAccess::SetName(*v, "Ink");
             v->SetEligibleFor1099(true);
             v->SetTaxId("12-3456789");
             return v;
         },
         {{0x800406AB, "Eligible For 1099"}}},
        {"vendor fax of 22",
         [] {
             auto v = std::make_shared<Vendor>();
             ListObjectAccess::SetName(*v, "Ink");
             v->SetFax(Repeat('5', 22));
             return v;
         },
         {{0x800405E0, "Fax"}}},
        {"other name Sam/Sam",
         [] {
             auto o = std::make_shared<OtherName>();
             ListObjectAccess::SetName(*o, "Sam");
             o->SetFirstName("Sam");
             o->SetLastName("Sam");
             return o;
         },
         {{0x800405E5, "Last Name"}}},
        {"employee without names", [] { return std::make_shared<Employee>(); },
         {{0x800403F4, "Name"}, {0x800405E5, "Last Name"}}},
        {"vendor name of 42",
         [] {
             auto v = std::make_shared<Vendor>();
             ListObjectAccess::SetName(*v, Repeat('v', 42));
             return v;
         },
         {{0x800403F5, "Name"}}},
        {"a Clean record with every limit passed",
         [] { return Parsed<Vendor>("Vendor", "<Fax>" + Repeat('5', 30) + "</Fax>"); },
         {}},
    };
    for (const Case& c : cases) {
        auto record = c.make();
        // Validate answers true exactly when it files no finding.
        EXPECT_EQ(record->Validate(), c.findings.empty()) << c.name;
        // Collected in the order filed and compared as a whole, so an extra finding or another
        // order fails too. For the employee without names, Name must come before Last Name.
        std::vector<std::pair<std::uint32_t, std::string>> found;
        for (const auto& e : *record->Errors()) found.emplace_back(e->Number(), e->Field());
        EXPECT_EQ(found, c.findings) << c.name;
    }
}

// --- request bodies ------------------------------------------------------------------------

TEST(NameBodies, AVendorWithANameOnlyAndItsModifyBelowQbxml3) {
    // Version 2.0 is below 3.0, from which a vendor's notes travel.
    ScriptedQuickBooks qb(2.0);
    auto vendor = std::make_shared<Vendor>();
    ListObjectAccess::SetName(*vendor, "Ink");
    // An add writes the address elements and the 1099 flag even when nothing was set. The
    // comparison is exact, so a new element or a changed order shows up here.
    EXPECT_EQ(Body([&](xmlBldr& b) { vendor->XMLInsert(b); }),
              "<Name>Ink</Name><IsActive>1</IsActive><VendorAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3>"
              "<Addr4></Addr4><City></City><State></State><PostalCode></PostalCode><Country></Country>"
              "</VendorAddress><IsVendorEligibleFor1099>0</IsVendorEligibleFor1099>");
    // This record holds notes, but the modify must end with the account number: nothing may be
    // written after it at this version.
    auto parsed = Parsed<Vendor>("Vendor", "<AccountNumber>77</AccountNumber><Notes>n</Notes>");
    const std::string mod = Body([&](xmlBldr& b) { parsed->XMLModify(b); });
    EXPECT_TRUE(mod.ends_with("<AccountNumber>77</AccountNumber>")) << mod;
}

TEST(NameBodies, ClearedValuesAreWrittenEmptySoThatNoChangeVanishes) {
    ScriptedQuickBooks qb(13.0);
    auto vendor = Parsed<Vendor>("Vendor", "<Notes>old</Notes><CreditLimit>500.00</CreditLimit>"
                                           "<TermsRef><ListID>T-1</ListID><FullName>Net 15</FullName></TermsRef>");
    // In qbXML an element left out of a modify means "leave as is". A cleared value therefore has
    // to go out as an empty element, or QuickBooks would keep the old one.
    vendor->SetNotes("");
    vendor->SetCreditLimit(Amount{});
    // Terms are set by name, while the record still knows the ListID of the old ones. That id must
    // be dropped: T-1 sent beside "Net 30" would go on pointing at Net 15.
    vendor->SetTerms("Net 30");
    const std::string mod = Body([&](xmlBldr& b) { vendor->XMLModify(b); });
    EXPECT_NE(mod.find("<Notes></Notes>"), std::string::npos) << mod;
    EXPECT_NE(mod.find("<CreditLimit></CreditLimit>"), std::string::npos) << mod;
    EXPECT_NE(mod.find("<TermsRef><FullName>Net 30</FullName></TermsRef>"), std::string::npos)
        << "the old terms' ListID is not sent: " << mod;

    // The same rule for an employee, with a newly set fax beside the cleared values to show that
    // both kinds go out in one modify.
    auto employee = Parsed<Employee>("Employee", "<AccountNumber>9</AccountNumber><Notes>x</Notes>");
    employee->SetAccountNumber("");
    employee->SetNotes("");
    employee->SetFax("555-0111");
    const std::string emod = Body([&](xmlBldr& b) { employee->XMLModify(b); });
    EXPECT_NE(emod.find("<AccountNumber></AccountNumber>"), std::string::npos) << emod;
    EXPECT_NE(emod.find("<Notes></Notes>"), std::string::npos) << emod;
    EXPECT_NE(emod.find("<Fax>555-0111</Fax>"), std::string::npos) << emod;

    // A registration number is another edition's: a US company refuses it.
    auto customer = Parsed<Customer>("Customer");
    EXPECT_THROW(customer->SetTaxRegistrationNumber("GB123"), Error);
    // The refused setter leaves the customer Clean, so no modify would follow from it.
    EXPECT_EQ(customer->ObjectState(), ywObjectStateClean);
}

// An other name departs from the rest in three ways shown here: how it writes its active flag,
// when it takes notes, and when it leaves out its last name.
TEST(NameBodies, AnOtherNamesFlagAndItsLastName) {
    ScriptedQuickBooks qb(13.0);
    auto fresh = std::make_shared<OtherName>();
    ListObjectAccess::SetName(*fresh, "Sam");
    fresh->SetNotes("kept");
    const std::string add = Body([&](xmlBldr& b) { fresh->XMLInsert(b); });
    // The add spells the flag as a word; the modify further down writes it as 1.
    EXPECT_NE(add.find("<IsActive>true</IsActive>"), std::string::npos) << add;
    EXPECT_TRUE(add.ends_with("<Notes>kept</Notes>")) << add;

    auto parsed =
        Parsed<OtherName>("OtherName", "<FirstName>Sam</FirstName><LastName>Sam</LastName><Notes>kept</Notes>");
    EXPECT_EQ(parsed->Notes(), "kept");
    // Notes go out with the add only, so a stored record refuses new ones and keeps those it was
    // read with.
    EXPECT_THROW(parsed->SetNotes("new"), Error);
    parsed->SetPhone("1");
    const std::string mod = Body([&](xmlBldr& b) { parsed->XMLModify(b); });
    EXPECT_NE(mod.find("<IsActive>1</IsActive>"), std::string::npos) << mod;
    // First and last name are equal in this record. The check before a commit refuses such a pair,
    // and the modify leaves the last name out.
    EXPECT_EQ(mod.find("LastName"), std::string::npos) << mod;
}

// Below 3.0 an employee is written under its plain name, and the payroll part closes the add with
// the time data switch turned off.
TEST(NameBodies, AnEmployeeBelowQbxml3WritesItsNameAndTheOldTimeDataSwitch) {
    ScriptedQuickBooks qb(2.1);
    auto ann = std::make_shared<Employee>();
    ListObjectAccess::SetName(*ann, "Ann Lee");
    ann->SetFirstName("Ann");
    const std::string add = Body([&](xmlBldr& b) { ann->XMLInsert(b); });
    EXPECT_TRUE(add.starts_with("<Name>Ann Lee</Name>")) << add;
    EXPECT_TRUE(add.ends_with("<EmployeePayrollInfo><IsUsingTimeDataToCreatePaychecks>false"
                              "</IsUsingTimeDataToCreatePaychecks></EmployeePayrollInfo>"))
        << add;
    // The mobile number is refused at this version, by the setter and not first by the commit.
    EXPECT_THROW(ann->SetMobile("1"), Error);
}

// Goes through edition and version, and checks where the number is written in the add, that it
// stays out of the modify, and that it can be read back.
TEST(NameBodies, TheIdentityNumberByEditionAndOnlyInTheAdd) {
    // For example, version 3.0 with "UK" expects NiNumber and neither SSN nor SIN, while 6.0 with
    // "UK" expects SSN alone.
    struct Case {
        double version;
        const char* edition;
        const char* element;  // null: none
    };
    // From qbXML 6.0 every edition takes the number as SSN.
    const Case cases[] = {{3.0, "", "SSN"},   {3.0, "CA", "SIN"},   {3.0, "UK", "NiNumber"},
                          {6.0, "UK", "SSN"}, {13.0, "UK", "SSN"},  {3.0, "AU", nullptr},
                          {6.0, "AU", "SSN"}, {13.0, "CA", "SSN"}};
    for (const Case& c : cases) {
        ScriptedQuickBooks qb(c.version);
        // Made after the scripted QuickBooks, so that its edition is laid over the version already
        // set; it is also the first of the two to be destroyed.
        ScopedSessionForTesting edition;
        edition.Version(c.version, c.edition).PersonalDataAllowed(true);
        auto e = std::make_shared<Employee>();
        ListObjectAccess::SetName(*e, "Ann Lee");
        e->SetSSN("123456789");
        const std::string add = Body([&](xmlBldr& b) { e->XMLInsert(b); });
        // All three elements are tried in every case, so a number under the wrong one, or under
        // two, fails as well.
        for (const char* element : {"SSN", "SIN", "NiNumber"}) {
            // The null test comes first, because a string_view may not be compared with a null
            // pointer. For "AU" at 3.0 it makes all three expectations false.
            const bool expected = c.element && std::string_view(element) == c.element;
            EXPECT_EQ(add.find(std::string("<") + element + ">123456789") != std::string::npos, expected)
                << c.edition << c.version << " " << element;
        }
        // Put in the state of a stored employee before its modify is written.
        ListObjectAccess::SetObjectState(*e, ywObjectStateClean);
        // The number is looked for without an element name, so it may not turn up anywhere in the
        // modify.
        EXPECT_EQ(Body([&](xmlBldr& b) { e->XMLModify(b); }).find("123456789"), std::string::npos) << c.edition;
        // Each element reads back into the identity number.
        if (c.element) {
            // Read under the same version and edition it was written for.
            auto back = Parsed<Employee>("Employee", std::string("<") + c.element + ">987</" + c.element + ">");
            EXPECT_EQ(back->SSN(), "987") << c.element;
        }
    }
}

// Covers an accrual on its own, the earnings and accruals of an employee that was read, and the
// modify that an accrual change leads to.
TEST(NameBodies, AccrualsAndEarnings) {
    ScriptedQuickBooks qb(13.0);
    // An accrual can be written without an employee around it, which lets its elements be compared
    // exactly.
    empAccruedTime sick;
    sick.AccraulPeriod(qbAccrualPeriodEveryPaycheck);
    EXPECT_THROW(sick.AccraulPeriod(qbAccrualPeriodBeginningOfYear), Error);
    // Hours never set go out as a duration of zero, PT0H0M0S, in the form in which eight hours
    // would be PT8H0M0S. They are not left out.
    EXPECT_EQ(Body([&](xmlBldr& b) { PayrollAccess::WriteAccrual(sick, b, "SickHours"); }),
              "<SickHours><HoursAvailable>PT0H0M0S</HoursAvailable><AccrualPeriod>EveryPaycheck</AccrualPeriod>"
              "<HoursAccrued>PT0H0M0S</HoursAccrued><MaximumHours>PT0H0M0S</MaximumHours>"
              "<IsResettingHoursEachNewYear>0</IsResettingHoursEachNewYear></SickHours>");

    // The rate comes with a percent sign, "12.5%". It is read as a percentage and goes back as
    // 12.50, without the sign and with two decimals.
    auto ann = Parsed<Employee>("Employee",
                                "<EmployeePayrollInfo><Earnings><PayrollItemWageRef><FullName>Hourly</FullName>"
                                "</PayrollItemWageRef><RatePercent>12.5%</RatePercent></Earnings>"
                                "<SickHours><HoursAvailable>PT8H0M0S</HoursAvailable><AccrualPeriod>EveryPaycheck"
                                "</AccrualPeriod></SickHours></EmployeePayrollInfo>");
    ASSERT_EQ(ann->EarningsTypes()->Count(), 1);
    EXPECT_TRUE(ann->EarningsTypes()->Item(1)->RateIsPercent());
    const std::string mod = Body([&](xmlBldr& b) { ann->XMLModify(b); });
    EXPECT_NE(mod.find("<RatePercent>12.50</RatePercent>"), std::string::npos) << mod;
    // A rate to the hundredth of a cent goes back with its digits.
    ann->EarningsTypes()->Item(1)->SetRate(ParseQbAmount("15.1234"));
    // Two decimals are the least written, not the most: 15.1234 keeps all four of its digits.
    const std::string finer = Body([&](xmlBldr& b) { ann->XMLModify(b); });
    EXPECT_NE(finer.find("<RatePercent>15.1234</RatePercent>"), std::string::npos) << finer;
    EXPECT_EQ(mod.find("SickHours"), std::string::npos) << "an unchanged accrual is not sent";

    // A change of an accrual alone makes a Clean employee send a modify.
    Employees employees;
    // Employees made here on its own has to be turned into a list that may commit.
    testing::MakeMaster(employees);
    // Files the parsed employee in the list directly. Add would make a new one, and the commit
    // would then send an add instead of a modify.
    FrameworkAccess::AddObject(employees, ann);
    ann->SickTime()->SetResetEachYear(true);
    // Answers are queued before the call that uses them, because the commit sends and reads its
    // answer in one go.
    qb.Answer(Response(Rs("EmployeeModRs", Ret("Employee", "10-1", "Sam"))));
    EXPECT_EQ(employees.Commit(), 0);
    // One request only: the modify itself, with no query or second modify around it.
    ASSERT_EQ(qb.Requests().size(), 1u);
    EXPECT_NE(qb.LastBody().find("<IsResettingHoursEachNewYear>1</IsResettingHoursEachNewYear>"), std::string::npos);
}

// --- re-reads -----------------------------------------------------------------------------

// A record read into a name QuickBooks holds replaces what the name held:
// what the new record lacks reads empty, the plain fields and the parts the
// records' rows read by hand alike (an address line, the card, the credit
// limit, the payroll data), and so do the custom fields of a set the record
// carries values of.
TEST(NameReReads, ARecordReadAgainLeavesNothingOfTheFirst) {
    ScriptedQuickBooks qb(13.0);
    // Builds one custom field as QuickBooks returns it, under owner 0. The views are turned into
    // strings because this concatenation does not take a string_view.
    const auto value = [](std::string_view name, std::string_view text) {
        return "<DataExtRet><OwnerID>0</OwnerID><DataExtName>" + std::string(name) +
               "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>" + std::string(text) +
               "</DataExtValue></DataExtRet>";
    };
    // The first reading fills each of the parts that the second one will lack.
    auto sam = Parsed<Customer>("Customer", "<IsActive>true</IsActive><BillAddress><Addr1>1 Main St</Addr1><Addr2>"
                                            "Suite 5</Addr2></BillAddress><Phone>555</Phone><CreditLimit>500.00"
                                            "</CreditLimit><CreditCardInfo><CreditCardNumber>4111</CreditCardNumber>"
                                            "<ExpirationMonth>7</ExpirationMonth></CreditCardInfo>" +
                                                value("Colour", "Blue") + value("Size", "L"));
    // Makes sure that the first reading took hold, so that the empty values checked later say
    // something.
    ASSERT_EQ(sam->BillTo()->Line2(), "Suite 5");
    ASSERT_EQ(sam->CreditCard()->CardNumber(), "4111");
    // The second record repeats the first address line and one custom field and leaves the rest
    // out.
    platform::XmlDocument again;
    ASSERT_TRUE(again.LoadXml(Ret("Customer", "10-1", "Sam",
                                  "<IsActive>true</IsActive><BillAddress><Addr1>1 Main St</Addr1></BillAddress>" +
                                      value("Colour", "Red"))));
    // Read into the same object, which is what a lookup does with a record the list holds already.
    sam->FromDom(again.RootElement());
    EXPECT_EQ(sam->BillTo()->Line1(), "1 Main St");
    EXPECT_EQ(sam->BillTo()->Line2(), "");
    EXPECT_EQ(sam->Phone(), "");
    EXPECT_EQ(sam->CreditLimit(), Amount{});
    // The switch falls together with the amount; a limit of nothing must not look like a limit of
    // zero in force.
    EXPECT_FALSE(sam->CreditLimitEnabled());
    EXPECT_EQ(sam->CreditCard()->CardNumber(), "");
    EXPECT_EQ(sam->CreditCard()->ExpirationMonth(), 0);
    EXPECT_EQ(std::get<std::string>(sam->CustomFields()->Item("Colour")->Value()), "Red");
    // Size is still a member of the set but has lost its value. Fields are emptied and not removed
    // when the record carries other fields of that set.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sam->CustomFields()->Item("Size")->Value()));
    // Reading is not a change by the caller, however many values it replaces, so the record stays
    // Clean.
    EXPECT_EQ(sam->ObjectState(), ywObjectStateClean);

    auto ann = Parsed<Employee>("Employee", "<EmployeePayrollInfo><PayPeriod>Weekly</PayPeriod><SickHours>"
                                            "<HoursAvailable>PT8H0M0S</HoursAvailable><AccrualPeriod>EveryPaycheck"
                                            "</AccrualPeriod></SickHours></EmployeePayrollInfo>");
    // The frequency was read from PayPeriod, and 0 is what it reads as when there is none. This
    // makes the 0 checked below a real change.
    ASSERT_NE(ann->PayFrequency(), 0);
    platform::XmlDocument unpaid;
    ASSERT_TRUE(unpaid.LoadXml(Ret("Employee", "10-1", "Sam")));
    // The second record has no payroll part at all, so the reset cannot depend on meeting its
    // elements.
    ann->FromDom(unpaid.RootElement());
    EXPECT_EQ(ann->PayFrequency(), 0);
    EXPECT_EQ(ann->SickTime()->TimeAvailable()->ToQBString(), "PT0H0M0S");
    EXPECT_EQ(ann->SickTime()->AccrualPeriod(), 0);
}

// --- commits ------------------------------------------------------------------------------

TEST(NameCommits, ARefusedCommitIsFiledOnTheMemberAndTheCollection) {
    // One refused add: what QuickBooks answers, which list sends it, and what the member must then
    // report.
    struct Case {
        int status;
        const char* message;
        bool customers;
        std::uint32_t member_number;
        const char* field;
        const char* description;
    };
    // Status 3100 reads alike for both records. For 3140 they part: from "Bad ref. QuickBooks
    // error message: no such terms" a vendor keeps only "no such terms", while a customer keeps
    // the whole text under another field name.
    const Case cases[] = {
        {3100, "in use", true, 0x800403F9, "Name", "Name specified already exists on file"},
        {3100, "in use", false, 0x800403F9, "Name", "Name specified already exists on file"},
        {3140, "Bad ref. QuickBooks error message: no such terms", false, 0x800403E9, "QuickBooks: ",
         "no such terms"},
        {3140, "Bad ref. QuickBooks error message: no such terms", true, 0x800403E9, "QuickBooks response: ",
         "Bad ref. QuickBooks error message: no such terms"},
    };
    for (const Case& c : cases) {
        ScriptedQuickBooks qb(13.0);
        // With error mode off the commit returns, and both sets of errors can be looked at without
        // catching anything. It is set in each round, after that round's scripted session is made.
        Session().ErrorMode = false;
        std::shared_ptr<ListObjectBase> member;
        std::shared_ptr<yxErrors> collection_errors;
        Customers customers;
        Vendors vendors;
        if (c.customers) {
            testing::MakeMaster(customers);
            member = customers.Add({.Name = "Acme"});
            qb.Answer(Response(Rs("CustomerAddRs", "", c.status, c.message)));
            customers.Commit();
            collection_errors = customers.Errors();
        } else {
            testing::MakeMaster(vendors);
            member = vendors.Add({.Name = "Acme"});
            qb.Answer(Response(Rs("VendorAddRs", "", c.status, c.message)));
            vendors.Commit();
            collection_errors = vendors.Errors();
        }
        // The list gets one general error that a member failed, always with the same number; the
        // reason is found on the member.
        ASSERT_EQ(collection_errors->Count(), 1) << c.message;
        EXPECT_EQ(collection_errors->Item(1)->Number(), 0x800403FAu);
        ASSERT_EQ(member->Errors()->Count(), 1);
        EXPECT_EQ(member->Errors()->Item(1)->Number(), c.member_number);
        EXPECT_EQ(member->Errors()->Item(1)->Field(), c.field);
        EXPECT_EQ(member->Errors()->Item(1)->Description(), c.description);
        // A refused add leaves the member New, so a later commit would try it as an add again.
        EXPECT_EQ(member->ObjectState(), ywObjectStateNew);
    }
}

// Two vendors are added together and one is refused. The custom field of the stored one must still
// be saved, although the commit ends by raising.
TEST(NameCommits, CustomFieldsAreSavedForWhatQuickBooksStoredBeforeTheCommitRaises) {
    ScriptedQuickBooks qb(13.0);
    Vendors vendors;
    testing::MakeMaster(vendors);
    auto stored = vendors.Add({.Name = "Stored"});
    auto refused = vendors.Add({.Name = "Refused"});
    // Both vendors get the same field, so only the answers decide whose value is saved.
    for (const auto& v : {stored, refused}) {
        auto region = v->CustomFields()->Add("Region");
        region->SetDataType(qbDataExtTypeSTR255TYPE);
        region->SetValue(std::string("North"));
    }
    // Both adds go out in one request; the refusal is tied to the second by its request id.
    qb.Answer(Response(Rs("VendorAddRs", Ret("Vendor", "V-1", "Stored")) +
                       Rs("VendorAddRs", "", 3100, "in use", "2")));
    // Used up by the save of the field, which is a request of its own after the adds.
    qb.Answer(Response(Rs("DataExtAddRs", "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
                                          "<DataExtType>STR255TYPE</DataExtType><DataExtValue>North</DataExtValue>"
                                          "</DataExtRet>")));
    try {
        vendors.Commit();
        FAIL() << "no error raised";
    } catch (const Error& e) {
        // This is raised only after the save. The two requests counted below prove the order: a
        // raise straight after the adds would have left one.
        EXPECT_EQ(e.Number(), 0x800403FFu);
        EXPECT_EQ(e.Source(), "Vendor");
    }
    ASSERT_EQ(qb.Requests().size(), 2u);
    EXPECT_NE(qb.LastBody().find("<DataExtAddRq requestID = \"1\"><DataExtAdd><OwnerID>0</OwnerID>"), std::string::npos)
        << qb.LastBody();
    // The ListID is the one QuickBooks gave in its answer to the add, so the save cannot be built
    // before that answer has been read.
    EXPECT_NE(qb.LastBody().find("<ListID>V-1</ListID>"), std::string::npos) << qb.LastBody();

    // Either save recording errors is reported.
    Session().ErrorMode = false;
    auto app = stored->ApplicationFields()->Add("Code");
    app->SetDataType(qbDataExtTypeSTR255TYPE);
    app->SetValue(std::string("7"));
    qb.Answer(Response(Rs("DataExtAddRs", "", 3120, "no such field")));
    // Here true means that errors were recorded, not that the save went well.
    EXPECT_TRUE(stored->SaveDataExtensions(stored->ListID()));
}

// --- queries -----------------------------------------------------------------------------

TEST(NameQueries, ListsOfIdsAndSpansSendOnlyWhatTheyName) {
    ScriptedQuickBooks qb(13.0);
    Employees employees;
    const std::vector<std::string> none;
    // An empty list of ids must be stopped before it is sent: a query without any filter asks for
    // all employees.
    EXPECT_EQ(employees.GetByListIDs(none), 0);
    EXPECT_TRUE(qb.Requests().empty());
    qb.Answer(Response(Rs("EmployeeQueryRs", "", 1, "no match", "")));
    // Only the start is given, so no end element may be written. The date goes out with a time, at
    // midnight.
    employees.GetByDateSpan(OleDate::FromParts(2024, 5, 1), {});
    EXPECT_EQ(qb.LastBody(), "<EmployeeQueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>2024-05-01T00:00:00"
                             "</FromModifiedDate></EmployeeQueryRq>");
    // Turned on for the employees only; the query of the other names below must come out without
    // any element for custom fields.
    employees.SetIncludeDataExtensions(true);
    qb.Answer(Response(Rs("OtherNameQueryRs", "", 1, "no match")));
    OtherNames others;
    // The 5 does not appear in the request; the body is compared in full.
    others.GetAll(5);
    EXPECT_EQ(qb.LastBody(), "<OtherNameQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus></OtherNameQueryRq>");
}

TEST(NameQueries, TheMixedListBuildsEachRecordAsItsClassAndKeepsAPartialAnswer) {
    // Checks single lookups first, then a partial answer to a read of everything, then the same
    // answer to lookups by many keys, and last a delete of something not found.
    ScriptedQuickBooks qb(13.0);
    Entities entities;
    qb.Answer(Response(Rs("EntityQueryRs", Ret("Vendor", "V-1", "Ink"), 0, "Status OK", "")));
    auto vendor = entities.GetByFullName("Ink");
    // The cast succeeds only if the object was built as a Vendor, whatever the list's own element
    // type is.
    EXPECT_NE(std::dynamic_pointer_cast<Vendor>(vendor), nullptr);
    EXPECT_EQ(entities.LastEntityKind(), qbVendor);
    EXPECT_EQ(qb.LastBody(), "<EntityQueryRq><FullName>Ink</FullName></EntityQueryRq>");

    qb.Answer(Response(Rs("EntityQueryRs",
                          Ret("Customer", "C-2", "Job", "<FullName>Cust:Job</FullName><ParentRef><FullName>Cust"
                                                     "</FullName></ParentRef><Sublevel>1</Sublevel>"),
                          0, "Status OK", "")));
    // The full name is taken from its own element: the plain name in the answer is just "Job".
    auto job = std::dynamic_pointer_cast<Customer>(entities.GetByFullName("Cust:Job"));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->FullName(), "Cust:Job");
    EXPECT_EQ(entities.LastEntityKind(), qbCustomer);

    // Status 3260 arrives together with records. A read of everything keeps both of them and files
    // the status as an error, without raising.
    qb.Answer(Response(Rs("EntityQueryRs", Ret("Customer", "C-1", "Cust") + Ret("OtherName", "O-1", "Sam"), 3260,
                          "not all", "1")));
    EXPECT_EQ(entities.GetAll(), 2);
    ASSERT_EQ(entities.Errors()->Count(), 1);
    EXPECT_EQ(entities.Errors()->Item(1)->Number(), 3260u);
    EXPECT_EQ(entities.Errors()->Item(1)->Field(), "");
    // The text is the library's own and names the kinds that did come back, in place of the
    // answer's "not all".
    EXPECT_EQ(entities.Errors()->Item(1)->Description(),
              "Insufficient permissions to fully perform requested operation. Only Customer and OtherNames returned.");

    // The lookups of many entries take nothing from such an answer.
    const std::vector<std::string> keys = {"C-1", "O-1", "V-9"};
    const std::function<void()> lookups[] = {
        [&] { EXPECT_EQ(entities.GetByListIDs(keys), 0); },
        [&] { EXPECT_EQ(entities.GetByFullNames(keys), 0); },
    };
    for (const auto& lookup : lookups) {
        // Emptied before each lookup, so that a count of 0 means this lookup kept nothing.
        entities.Clear();
        qb.Answer(Response(Rs("EntityQueryRs", Ret("Customer", "C-1", "Cust") + Ret("OtherName", "O-1", "Sam"), 3260,
                              "not all", "")));
        lookup();
        EXPECT_EQ(entities.Count(), 0);
        ASSERT_EQ(entities.Errors()->Count(), 1);
        EXPECT_EQ(entities.Errors()->Item(1)->Number(), 3260u);
        // Here the answer's own text is kept, unlike after GetAll.
        EXPECT_EQ(entities.Errors()->Item(1)->Description(), "not all");
    }

    qb.Answer(Response(Rs("EntityQueryRs", "", 1, "no match", "")));
    try {
        // A delete first asks what kind of record the id belongs to. With no match it raises, and
        // no delete request is sent.
        entities.Delete("X-1", 5);
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800403EFu);
    }
    EXPECT_EQ(qb.LastBody().find("ListDelRq"), std::string::npos);
}

TEST(NameQueries, AReadOnlyCommitKeepsItsValidationFindings) {
    ScriptedQuickBooks qb(13.0);
    Entities entities;
    testing::MakeMaster(entities);
    qb.Answer(Response(Rs("EntityQueryRs", Ret("Vendor", "V-1", "Ink") + Ret("OtherName", "O-1", "Sam"), 0,
                          "Status OK", "1")));
    entities.GetAll();
    // A parsed record passes its checks; a stored New one is refused.
    EXPECT_EQ(entities.Commit(), 0);
    // A new record with an empty name, which cannot pass the checks.
    auto fresh = std::make_shared<OtherName>();
    ListObjectAccess::SetName(*fresh, "");
    // Put in directly, as the parsed employee was earlier, to get a New member into this list.
    FrameworkAccess::AddObject(entities, fresh);
    Session().ErrorMode = false;
    // The commit returns 1 and sends nothing further, but the finding has to remain on the list
    // for the caller to read.
    EXPECT_EQ(entities.Commit(), 1);
    EXPECT_EQ(entities.Errors()->Item(1)->Number(), 0x800403F3u);
}

// Bills and credits belong to the vendor object but are loaded only on request. The test covers
// the state before, after a good answer and after a failed one.
TEST(NameQueries, AVendorsOpenBillsAndCredits) {
    ScriptedQuickBooks qb(13.0);
    auto vendor = Parsed<Vendor>("Vendor", {}, "V");
    EXPECT_FALSE(vendor->HaveOpenBillsAndCredits());
    try {
        // Asking before the first load raises an error; it does not give an empty list, which
        // would look like a vendor with nothing open.
        vendor->OpenBills();
        FAIL() << "no error raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), 0x800406ACu);
    }
    const auto bill = [](std::string_view id, std::string_view due) {
        return "<BillToPayRet><BillToPay><TxnID>" + std::string(id) +
               "</TxnID><TxnType>Bill</TxnType><TxnDate>2024-01-05</TxnDate><RefNumber>7</RefNumber>"
               "<AmountDue>" + std::string(due) + "</AmountDue></BillToPay></BillToPayRet>";
    };
    // One answer mixes both kinds. Each entry goes to the list that fits the element inside it:
    // BillToPay or CreditToApply.
    qb.Answer(Response(Rs("BillToPayQueryRs",
                          bill("B-1", "100.00") + bill("B-2", "25.50") +
                              "<BillToPayRet><CreditToApply><TxnID>C-1</TxnID><TxnType>VendorCredit</TxnType>"
                              "<TxnDate>2024-01-06</TxnDate><CreditRemaining>10.00</CreditRemaining></CreditToApply>"
                              "</BillToPayRet>",
                          0, "Status OK", "")));
    EXPECT_EQ(vendor->GetBillsAndCredits("Accounts Payable"), 0);
    EXPECT_EQ(qb.LastBody(), "<BillToPayQueryRq><PayeeEntityRef><FullName>V</FullName></PayeeEntityRef>"
                             "<APAccountRef><FullName>Accounts Payable</FullName></APAccountRef></BillToPayQueryRq>");
    ASSERT_EQ(vendor->OpenBills()->Count(), 2);
    // Amounts count in ten-thousandths: 25.50 times 10,000 is 255,000 units.
    EXPECT_EQ(vendor->OpenBills()->Item(2)->GetAmount(), Amount::FromUnits(255000));
    ASSERT_EQ(vendor->OpenCredits()->Count(), 1);
    // The amount of a credit is what remains of it.
    EXPECT_EQ(vendor->OpenCredits()->Item(1)->GetAmount(), Amount::FromWhole(10));
    // Loading payables is no change to the vendor, so no modify follows.
    EXPECT_EQ(vendor->ObjectState(), ywObjectStateClean);

    qb.Answer(Response(Rs("BillToPayQueryRs", "", 3120, "no such account", "")));
    vendor->GetBillsAndCredits("Nowhere");
    // A failed load also empties what the earlier one had brought, so bills of another account are
    // not taken for this one's.
    EXPECT_EQ(vendor->OpenBills()->Count(), 0);
    ASSERT_EQ(vendor->Errors()->Count(), 1);
    EXPECT_EQ(vendor->Errors()->Item(1)->Number(), 3120u);
}

// --- the trace --------------------------------------------------------------------------------

TEST(NameTrace, PersonalNumbersAreTracedMaskedOnly) {
    // The cases all write to one trace, which is read once at the end.
    platform::TemporaryFolder folder;
    const std::string trace = (folder / "trace.txt").string();
    struct Case {
        double version;
        const char* edition;
        const char* number;
    };
    // The Canadian number goes as SIN in Canada's own qbXML, the British as
    // NiNumber below qbXML 6.0.
    const Case cases[] = {{13.0, "", "123-45-6789"}, {3.0, "CA", "046-454-286"}, {5.0, "UK", "QQ1234566C"}};
    for (const Case& c : cases) {
        ScriptedQuickBooks qb(c.version);
        ScopedSessionForTesting edition;
        edition.Version(c.version, c.edition).PersonalDataAllowed(true);
        // Set in each round, since each round sets up its own session.
        Session().TracePath = trace;
        Employees employees;
        testing::MakeMaster(employees);
        // The add carries the number in full to QuickBooks; only its copy in the trace is masked.
        employees.Add({.Name = "Ann", .FirstName = "Ann", .LastName = "Lee", .SSN = c.number});
        qb.Answer(Response(Rs("EmployeeAddRs", Ret("Employee", "E-1", "Ann"))));
        employees.Commit();
    }
    {
        // The braces end this session before the trace is read.
        ScriptedQuickBooks qb(13.0);
        Session().TracePath = trace;
        Customers customers;
        testing::MakeMaster(customers);
        auto c = customers.Add({.Name = "Card"});
        c->CreditCard()->SetCardNumber("4111111111111111");
        qb.Answer(Response(Rs("CustomerAddRs", Ret("Customer", "C-1", "Card"))));
        customers.Commit();
    }
    const std::string text = platform::ReadFileBytes(trace);
    // All but the last four characters become stars: a card number of 16 digits shows 12 stars and
    // then 1111.
    EXPECT_NE(text.find("<CreditCardNumber>************1111</CreditCardNumber>"), std::string::npos) << text;
    for (const char* number : {"4111111111111111", "123-45-6789", "046-454-286", "QQ1234566C"}) {
        // The whole file is searched for the plain number, so it may not stand under any other
        // element or in any other message either.
        EXPECT_EQ(text.find(number), std::string::npos) << number;
    }
    // Shows that the Canadian add did reach the trace; otherwise the number could be missing just
    // because nothing was written.
    EXPECT_NE(text.find("<SIN>"), std::string::npos);
    // The ten characters of QQ1234566C become six stars and the last four, letters counted like
    // digits.
    EXPECT_NE(text.find("<NiNumber>******566C</NiNumber>"), std::string::npos) << text;
}

}  // namespace
}  // namespace quadrel
