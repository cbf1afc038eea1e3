// Test support for the accounts and items: a company root whose master
// account and item lists are the real ones, beside small in-memory lists of
// sales tax codes, vendors and payment methods, installed in the thread's
// session; and the record texts the scripted QuickBooks answers with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "library/items/Accounts.h"
#include "library/items/Items.h"
#include "library/lists/testing/ListsTestSupport.h"
#include "library/qbxml/xmlBldr.h"
#include "library/records/testing/RecordsTestLists.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/SessionAccess.h"
#include "platform/error/testing/RaisedError.h"

namespace quadrel::testing {

inline constexpr CompanyCollectionRow kAccountAndItemRows[] = {
    detail::CollectionRow<Accounts>("Accounts", CollectionMade::Filed, true, "Account", true,
                                    CollectionGuard::AnyEdition, CollectionRole::Plain),
    detail::CollectionRow<Items>("Items", CollectionMade::Filed, true, "Item", true, CollectionGuard::AnyEdition,
                                 CollectionRole::Plain),
};

// The company root of a test: the master Accounts and Items, and fake lists
// that hold what the test puts into them.
struct ItemsCompany {
    ItemsCompany() {
        company = std::make_shared<Company>(kAccountAndItemRows);
        company->Lists()->AddObject(sales_tax_codes, "SalesTaxCode");
        company->Lists()->AddObject(vendors, "Vendor");
        company->Lists()->AddObject(payment_methods, "PaymentMethod");
        Session().CompanyRoot = company;
        accounts = company->Accounts();
        items = company->Items();
    }
    // Turns the company's account numbers on.
    void UseAccountNumbers() {
        platform::XmlDocument d;
        d.LoadXml(
            "<PreferencesRet><AccountingPreferences><IsUsingAccountNumbers>true</IsUsingAccountNumbers>"
            "</AccountingPreferences></PreferencesRet>");
        SessionAccess::ParsePreferences(*company->Preferences(), d.RootElement());
    }

    std::shared_ptr<Company> company;
    std::shared_ptr<Accounts> accounts;
    std::shared_ptr<Items> items;
    std::shared_ptr<FakeList> sales_tax_codes = std::make_shared<FakeList>(2);
    std::shared_ptr<FakeList> vendors = std::make_shared<FakeList>(3);
    std::shared_ptr<FakeList> payment_methods = std::make_shared<FakeList>(11);
};

// One AccountRet.
inline std::string AccountRet(std::string_view list_id, std::string_view name, std::string_view type,
                              std::string_view more = {}) {
    return "<AccountRet><ListID>" + std::string(list_id) + "</ListID><EditSequence>1</EditSequence><Name>" +
           std::string(name) + "</Name><IsActive>true</IsActive>" + std::string(more) + "<AccountType>" +
           std::string(type) + "</AccountType></AccountRet>";
}

// Parses `text` (one record) into `object` through its FromDom.
template <class T>
void ParseInto(T& object, std::string_view text) {
    platform::XmlDocument d;
    ASSERT_TRUE(d.LoadXml(text));
    object.FromDom(d.RootElement());
}

// The body an object writes into a builder of its own: its add, modify or
// Ret body.
inline std::string AddBody(yxBase& object) {
    xmlBldr b;
    object.XMLInsert(b);
    return b.Text();
}
inline std::string ModBody(yxBase& object) {
    xmlBldr b;
    object.XMLModify(b);
    return b.Text();
}
inline std::string RetBody(yxBase& object) {
    xmlBldr b;
    object.XMLQueryRs(b);
    return b.Text();
}

}  // namespace quadrel::testing
