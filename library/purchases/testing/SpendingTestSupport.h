// Test support for the purchase-side transactions: a company root of the
// test's own whose table files the master collections of checks and of
// credit-card charges and credits (and, made on its first read, the
// collection of sales-tax payment checks), over the records' in-memory lists, with
// a bank account "Checking", an income account "Sales", a credit-card
// account "Visa", the items and the sales tax code "Tax", and the
// application's custom-field definitions (none until a test adds some);
// and a recording request processor whose bodies a test reads
// (RequestTestSupport.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/purchases/Checks.h"
#include "library/purchases/CreditCards.h"
#include "library/purchases/SalesTaxPaymentChecks.h"
#include "library/qbxml/testing/RequestTestSupport.h"
#include "library/records/DataExtensionDefinition.h"
#include "library/records/testing/RecordsTestLists.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/SessionAccess.h"
#include "library/session/testing/SessionTestSupport.h"
#include "platform/requestprocessor/testing/RecordingProcessor.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel::testing {

template <class C>
constexpr CompanyCollectionRow SpendingMasterRow(std::string_view getter) {
    return detail::CollectionRow<C>(getter, CollectionMade::Owned, true, {}, false, CollectionGuard::AnyEdition,
                                    CollectionRole::Plain);
}

inline const CompanyCollectionRow kSpendingCompanyRows[] = {
    kFakeCompanyRows[0],
    SpendingMasterRow<Checks>("Checks"),
    SpendingMasterRow<CreditCardCharges>("CreditCardCharges"),
    SpendingMasterRow<CreditCardCredits>("CreditCardCredits"),
    detail::CollectionRow<SalesTaxPaymentChecks>("SalesTaxPaymentChecks", CollectionMade::OnFirstRead, false, {},
                                                 false, CollectionGuard::AnyEdition, CollectionRole::Plain),
    detail::CollectionRow<DataExtensionDefinitions>("ApplicationFields", CollectionMade::Owned, true, {}, false,
                                                    CollectionGuard::AnyEdition,
                                                    CollectionRole::ApplicationDefinitions),
};

struct SpendingTestCompany : FakeCompanyLists {
    SpendingTestCompany() : FakeCompanyLists(kSpendingCompanyRows) {
        auto checking = std::make_shared<FakeListObject>("Checking", 0, 3);
        accounts->Put(checking);
        accounts->Put(std::make_shared<FakeListObject>("Sales", 0, 11));
        accounts->Put(std::make_shared<FakeListObject>("Visa", 0, 5));
        accounts->Put(std::make_shared<FakeListObject>("Rent", 0, 13));
        sales_tax_codes->Put(std::make_shared<FakeSalesTaxCode>("Tax", true));
        items->Put(std::make_shared<FakeItem>("Parts", 1));
    }
    void MultiCurrency(bool on) {
        document_.LoadXml(std::string("<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>") +
                          (on ? "true" : "false") + "</IsMultiCurrencyOn></MultiCurrencyPreferences></PreferencesRet>");
        SessionAccess::ParsePreferences(*company->Preferences(), document_.RootElement());
    }
    template <class C>
    std::shared_ptr<C> Master(std::string_view getter) const {
        return std::static_pointer_cast<C>(company->CollectionNamed(getter));
    }
    std::shared_ptr<quadrel::Checks> Checks() const { return Master<quadrel::Checks>("Checks"); }
    std::shared_ptr<quadrel::CreditCardCharges> Charges() const {
        return Master<quadrel::CreditCardCharges>("CreditCardCharges");
    }
    std::shared_ptr<quadrel::SalesTaxPaymentChecks> TaxChecks() const {
        return Master<quadrel::SalesTaxPaymentChecks>("SalesTaxPaymentChecks");
    }
    std::shared_ptr<quadrel::CreditCardCredits> Credits() const {
        return Master<quadrel::CreditCardCredits>("CreditCardCredits");
    }
    std::shared_ptr<DataExtensionDefinitions> ApplicationDefinitions() const {
        return Master<DataExtensionDefinitions>("ApplicationFields");
    }

private:
    platform::XmlDocument document_;
};

}  // namespace quadrel::testing
