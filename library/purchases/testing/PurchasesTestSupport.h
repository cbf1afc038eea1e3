// Test support for the purchase forms and bill payments: a company root of
// the test's own whose table files the master collections of the payables,
// over the records' in-memory lists (accounts, items, sales tax codes,
// names) with a vendor list and a terms list of the library's own classes,
// read from records, so that references resolve without QuickBooks; the
// mixed name list holds a vendor, a customer and an employee, and the
// company has an address.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/lists/Terms.h"
#include "library/names/Customers.h"
#include "library/names/Vendors.h"
#include "library/purchases/BillPayments.h"
#include "library/purchases/Bills.h"
#include "library/purchases/ItemReceipts.h"
#include "library/purchases/PurchaseOrders.h"
#include "library/purchases/VendorCredits.h"
#include "library/records/testing/RecordsTestLists.h"
#include "library/session/Company.h"
#include "library/session/SessionAccess.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel::testing {

// Builds a company whose purchase collections and lists live in memory, so tests can resolve names
// without QuickBooks. The row table tells the base constructor which master collections to make;
// the constructor body then fills the lists and loads the company's address. Library objects go
// through the private Add, which parses a small record and puts the result in a list. Tests reach
// the collections through Master and its typed wrappers, which look them up by the getter name in
// the table.
template <class C>
constexpr CompanyCollectionRow PurchasesMasterRow(std::string_view getter) {
    return detail::CollectionRow<C>(getter, CollectionMade::Owned, true, {}, false, CollectionGuard::AnyEdition,
                                    CollectionRole::Plain);
}

// A getter name here must be the one passed to Master below, and the class beside it the one
// Master casts to.
inline const CompanyCollectionRow kPurchasesCompanyRows[] = {
    kFakeCompanyRows[0],
    PurchasesMasterRow<Bills>("Bills"),
    PurchasesMasterRow<VendorCredits>("VendorCredits"),
    PurchasesMasterRow<ItemReceipts>("ItemReceipts"),
    PurchasesMasterRow<PurchaseOrders>("PurchaseOrders"),
    PurchasesMasterRow<BillPayments>("BillPayments"),
};

// Whatever a test refers to by name, such as an account or a vendor, has to be put in a list here
// or by the test itself.
struct PurchasesTestCompany : FakeCompanyLists {
    PurchasesTestCompany() : FakeCompanyLists(kPurchasesCompanyRows) {
        company->Lists()->AddObject(terms, "Terms");
        company->Lists()->AddObject(vendors, "Vendor");
        // Names are what references match, so changing a spelling here breaks the tests that use
        // it.
        accounts->Put(std::make_shared<FakeListObject>("Accounts Payable", 0, 1));
        accounts->Put(std::make_shared<FakeListObject>("Sales", 0, 11));
        accounts->Put(std::make_shared<FakeListObject>("Rent Expense", 0, 13));
        accounts->Put(std::make_shared<FakeListObject>("Checking", 0, 3));
        accounts->Put(std::make_shared<FakeListObject>("Visa", 0, 5));
        accounts->Put(std::make_shared<FakeListObject>("Discounts Taken", 0, 15));
        sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("G", true));
        auto widget = std::make_shared<FakeItem>("Widget", 4);
        // A known cost of 11 lets a test tell an amount taken from the item from one it set
        // itself.
        widget->purchase_cost = 11;
        items->Put(widget);
        Add<StandardTerm>(terms, "StandardTermsRet",
                          "<Name>Net 30</Name><StdDueDays>30</StdDueDays><StdDiscountDays>10</StdDiscountDays>"
                          "<DiscountPct>2.00</DiscountPct>");
        // Differs from Net 30 in name and discount only: 3.00 percent instead of 2.00, with the
        // same 10 and 30 days.
        Add<StandardTerm>(terms, "StandardTermsRet",
                          "<Name>3% 10 Net 30</Name><StdDueDays>30</StdDueDays><StdDiscountDays>10</StdDiscountDays>"
                          "<DiscountPct>3.00</DiscountPct>");
        Add<DateDrivenTerm>(terms, "DateDrivenTermsRet",
                            "<Name>15th</Name><DayOfMonthDue>15</DayOfMonthDue><DueNextMonthDays>10</DueNextMonthDays>");
        // Day 31 is missing from the shorter months, which the 15th above never meets.
        Add<DateDrivenTerm>(terms, "DateDrivenTermsRet",
                            "<Name>31st</Name><DayOfMonthDue>31</DayOfMonthDue><DueNextMonthDays>10</DueNextMonthDays>");
        // The same object goes into both the vendor list and the mixed name list. Its name parses
        // to one with a plain ampersand, and its terms reference names Net 30, added above.
        names->Put(Add<Vendor>(vendors, "VendorRet",
                               "<Name>Hardware &amp; Co</Name><VendorAddress><Addr1>1 Forge Lane</Addr1>"
                               "<City>Portland</City><PostalCode>97201</PostalCode></VendorAddress>"
                               "<TermsRef><FullName>Net 30</FullName></TermsRef>"));
        // Has neither address nor terms, and is left out of the mixed name list, so it is found
        // among the vendors only.
        Add<Vendor>(vendors, "VendorRet", "<Name>Plain Vendor</Name>");
        // Billing and shipping addresses differ, so a test can see which one was used.
        names->Put(Add<Customer>(customers, "CustomerRet",
                                 "<Name>Acme</Name><BillAddress><Addr1>Acme billing</Addr1></BillAddress>"
                                 "<ShipAddress><Addr1>Acme dock</Addr1><City>Salem</City></ShipAddress>"));
        names->Put(std::make_shared<FakeListObject>("Pat Employee", 26));
        // The company's own address, as its record brings it.
        platform::XmlDocument record;
        // Unlike the records Add keeps, this document lasts only until the constructor ends.
        record.LoadXml("<CompanyQueryRs><CompanyRet><Address><Addr1>Our office</Addr1><City>Eugene</City>"
                       "<PostalCode>97401</PostalCode></Address></CompanyRet></CompanyQueryRs>");
        SessionAccess::LoadFromQueryRs(*company, record.RootElement());
    }

    template <class C>
    std::shared_ptr<C> Master(std::string_view getter) const {
        // The cast is unchecked: C must be the class filed under this getter in the table.
        return std::static_pointer_cast<C>(company->CollectionNamed(getter));
    }
    // The method hides the class of the same name inside this struct, hence the quadrel::
    // qualification here and in the wrappers below.
    std::shared_ptr<quadrel::Bills> Bills() const { return Master<quadrel::Bills>("Bills"); }
    std::shared_ptr<quadrel::VendorCredits> VendorCredits() const {
        return Master<quadrel::VendorCredits>("VendorCredits");
    }
    std::shared_ptr<quadrel::ItemReceipts> ItemReceipts() const { return Master<quadrel::ItemReceipts>("ItemReceipts"); }
    std::shared_ptr<quadrel::PurchaseOrders> PurchaseOrders() const {
        return Master<quadrel::PurchaseOrders>("PurchaseOrders");
    }
    std::shared_ptr<quadrel::BillPayments> BillPayments() const { return Master<quadrel::BillPayments>("BillPayments"); }

    // Initialized after the base class but before the constructor body, which can therefore
    // register and fill both lists.
    std::shared_ptr<FakeList> terms = std::make_shared<FakeList>(15);
    std::shared_ptr<FakeList> vendors = std::make_shared<FakeList>(3);

private:
    // An object of the library read from the children of a record.
    template <class T>
    std::shared_ptr<T> Add(const std::shared_ptr<FakeList>& list, std::string_view name, std::string_view children) {
        // Held by pointer, so growth of the vector never moves a document that an element was
        // taken from.
        documents_.push_back(std::make_shared<platform::XmlDocument>());
        // The children are inserted as they stand, so they must be well-formed markup with special
        // characters already escaped.
        documents_.back()->LoadXml("<" + std::string(name) + ">" + std::string(children) + "</" + std::string(name) +
                                   ">");
        auto object = std::make_shared<T>();
        // Read before Put, so the list receives an object that already has its name.
        object->FromDom(documents_.back()->RootElement());
        list->Put(object);
        return object;
    }
    std::vector<std::shared_ptr<platform::XmlDocument>> documents_;
};

}  // namespace quadrel::testing
