// Test support for the sales forms: a company root of the test's own whose
// table files the master collections of invoices, sales receipts, credit
// memos, estimates, sales orders, payments, charges and time entries, over the records' in-memory lists (accounts, customers, items,
// sales tax codes, tax codes) and a terms list, so that references resolve
// without QuickBooks. Customers and terms are the library's own classes,
// read from records; the preferences are read from a record too.
#pragma once

#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/lists/Terms.h"
#include "library/lists/UnitOfMeasureSets.h"
#include "library/names/Customers.h"
#include "library/records/testing/RecordsTestLists.h"
#include "library/sales/CreditMemos.h"
#include "library/sales/Estimates.h"
#include "library/sales/Invoices.h"
#include "library/sales/ReceivePayments.h"
#include "library/sales/SalesOrders.h"
#include "library/sales/SalesReceipts.h"
#include "library/sales/StatementCharges.h"
#include "library/sales/TimeTrackings.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/SessionAccess.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel::testing {

template <class C>
constexpr CompanyCollectionRow SalesMasterRow(std::string_view getter) {
    return detail::CollectionRow<C>(getter, CollectionMade::Owned, true, {}, false, CollectionGuard::AnyEdition,
                                    CollectionRole::Plain);
}

inline const CompanyCollectionRow kSalesCompanyRows[] = {
    kFakeCompanyRows[0],
    SalesMasterRow<Invoices>("Invoices"),
    SalesMasterRow<SalesReceipts>("SalesReceipts"),
    SalesMasterRow<CreditMemos>("CreditMemos"),
    SalesMasterRow<Estimates>("Estimates"),
    SalesMasterRow<SalesOrders>("SalesOrders"),
    SalesMasterRow<ReceivePayments>("ReceivePayments"),
    SalesMasterRow<StatementCharges>("StatementCharges"),
    SalesMasterRow<TimeTrackings>("TimeTrackings"),
};

// The same table with the library's own unit-of-measure sets, which ask
// QuickBooks, in place of the fake list that answers without it.
inline const std::vector<CompanyCollectionRow> kSalesCompanyRowsWithUnits = [] {
    std::vector<CompanyCollectionRow> rows(std::begin(kSalesCompanyRows), std::end(kSalesCompanyRows));
    rows.front() = detail::CollectionRow<UnitOfMeasureSets>("UnitOfMeasureSets", CollectionMade::OnFirstRead, false, {},
                                                            false, CollectionGuard::AnyEdition, CollectionRole::Plain);
    return rows;
}();

// The preferences of the test company: FOB "Origin", ship method "UPS",
// taxable code "Tax", no default tax item, nothing marked to be printed.
inline constexpr std::string_view kSalesPreferences =
    "<SalesAndCustomersPreferences><DefaultShipMethodRef><FullName>UPS</FullName></DefaultShipMethodRef>"
    "<DefaultFOB>Origin</DefaultFOB></SalesAndCustomersPreferences><SalesTaxPreferences>"
    "<DefaultTaxableSalesTaxCodeRef><FullName>Tax</FullName></DefaultTaxableSalesTaxCodeRef></SalesTaxPreferences>"
    "<FinanceChargePreferences><IsMarkedToBePrinted>false</IsMarkedToBePrinted></FinanceChargePreferences>";

// What QuickBooks answers when a form asks for the company's receivables
// account (a response element, without the document around it).
inline constexpr std::string_view kReceivablesAnswer =
    "<AccountQueryRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\"><AccountRet>"
    "<ListID>80000005-1</ListID><Name>Accounts Receivable</Name><FullName>Accounts Receivable</FullName>"
    "<AccountType>AccountsReceivable</AccountType></AccountRet></AccountQueryRs>";

struct SalesTestCompany : FakeCompanyLists {
    explicit SalesTestCompany(std::span<const CompanyCollectionRow> rows = kSalesCompanyRows)
        : FakeCompanyLists(rows) {
        company->Lists()->AddObject(terms, "Terms");
        SetPreferences(kSalesPreferences);
        accounts->Put(std::make_shared<FakeListObject>("Accounts Receivable", 0, 2));
        accounts->Put(std::make_shared<FakeListObject>("Checking", 0, 4));
        sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("Tax", true));
        sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("Non", false));
        AddItem("Consulting", 1, 100, "Tax");
        AddItem("Parts", 1, 50, "Non");
        auto state_tax = AddItem("State Tax", 9, 0, {});
        state_tax->tax_rate = Amount::FromWhole(8);
        state_tax->tax_members = {"State Tax"};
        auto county_tax = AddItem("County Tax", 9, 0, {});
        county_tax->tax_rate = Amount::FromWhole(1);
        county_tax->tax_members = {"County Tax"};
        auto combined = AddItem("Combined Tax", 10, 0, {});
        combined->tax_rate = Amount::FromWhole(9);
        combined->tax_members = {"Combined Tax", "State Tax", "County Tax"};
        // An item bought for the business, sold without a sales side.
        auto freight = AddItem("Freight", 4, 15, "Non");
        freight->has_sales_and_purchase = false;
        freight->contains_expense_account = true;
        // A customer known by its name alone.
        customers->Put(std::make_shared<FakeListObject>("Abercrombie & Kent", 2));
        AddTerms("<Name>Net 30</Name><StdDueDays>30</StdDueDays><StdDiscountDays>10</StdDiscountDays>"
                 "<DiscountPct>2.00</DiscountPct>");
        AddCustomer("<Name>Acme</Name><BillAddress><Addr1>Acme Inc.</Addr1><Addr4>Dock 4</Addr4><City>Springfield"
                    "</City></BillAddress><ShipAddress><Addr1>Acme Yard</Addr1><City>Shelbyville</City>"
                    "</ShipAddress><TermsRef><FullName>Net 30</FullName></TermsRef><SalesTaxCodeRef><FullName>Tax"
                    "</FullName></SalesTaxCodeRef><ItemSalesTaxRef><FullName>State Tax</FullName></ItemSalesTaxRef>");
    }

    std::shared_ptr<FakeItem> AddItem(std::string name, std::int32_t type, double cost, std::string tax_code) {
        auto item = std::make_shared<FakeItem>(std::move(name), type);
        item->sales_cost = cost;
        item->sales_tax_code = std::move(tax_code);
        items->Put(item);
        return item;
    }
    // A customer read from the children of a CustomerRet record.
    std::shared_ptr<Customer> AddCustomer(std::string_view children) {
        auto customer = std::make_shared<Customer>();
        customer->FromDom(Record("CustomerRet", children));
        customers->Put(customer);
        return customer;
    }
    void AddTerms(std::string_view children) {
        auto term = std::make_shared<StandardTerm>();
        term->FromDom(Record("StandardTermsRet", children));
        terms->Put(term);
    }
    void SetPreferences(std::string_view children) {
        SessionAccess::ParsePreferences(*company->Preferences(), Record("PreferencesRet", children));
    }

    template <class C>
    std::shared_ptr<C> Master(std::string_view getter) const {
        return std::static_pointer_cast<C>(company->CollectionNamed(getter));
    }
    std::shared_ptr<quadrel::Invoices> Invoices() const { return Master<quadrel::Invoices>("Invoices"); }
    std::shared_ptr<quadrel::SalesReceipts> SalesReceipts() const {
        return Master<quadrel::SalesReceipts>("SalesReceipts");
    }
    std::shared_ptr<quadrel::CreditMemos> CreditMemos() const { return Master<quadrel::CreditMemos>("CreditMemos"); }

    std::shared_ptr<FakeList> terms = std::make_shared<FakeList>(15);

private:
    // The record element, kept alive with its document.
    platform::XmlNode Record(std::string_view name, std::string_view children) {
        documents_.push_back(std::make_shared<platform::XmlDocument>());
        const std::string text = "<" + std::string(name) + ">" + std::string(children) + "</" + std::string(name) + ">";
        documents_.back()->LoadXml(text);
        return documents_.back()->RootElement();
    }
    std::vector<std::shared_ptr<platform::XmlDocument>> documents_;
};

}  // namespace quadrel::testing
