// The request processor's answers as the session reads them when it
// connects: the host record, the company record and the preferences.
//
// The input holds up to four texts separated by NUL bytes: the answers to
// HostQueryRq, CompanyQueryRq and PreferencesQueryRq, and the answer to
// every other request (unit-of-measure sets, accounts, company activity,
// custom-field definitions). A text left out is the host's ordinary answer.
// After a connect that succeeds, everything the session read is read back
// through the company root, its addresses and its preferences.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/LibraryDriver.h"
#include "library/records/Address.h"
#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QBConnection.h"

using namespace quadrel;
using namespace quadrel::fuzz;

namespace {

void ReadAddress(const std::shared_ptr<Address>& address) {
    if (!address) return;
    (void)address->Line1();
    (void)address->City();
    (void)address->PostalCode();
}

void ReadPreferences(Preferences& p) {
    Attempt([&] { (void)p.IsAutomaticLoginAllowed(); });
    Attempt([&] { (void)p.AutomaticLoginUserName(); });
    Attempt([&] { (void)p.IsSensitiveDataAccessAllowed(); });
    Attempt([&] { (void)p.FinanceChargeAccount(); });
    Attempt([&] { (void)p.DefaultDiscountAccount(); });
    Attempt([&] { (void)p.DefaultShipMethod(); });
    Attempt([&] { (void)p.DefaultItemSalesTax(); });
    Attempt([&] { (void)p.DefaultTaxableSalesTaxCode(); });
    Attempt([&] { (void)p.DefaultNonTaxableSalesTaxCode(); });
    Attempt([&] { (void)p.IsUOMEnabled(); });
    (void)p.ClosingDate().Days();
    (void)p.AnnualInterestRate().ToDouble();
    (void)p.DefaultMarkup().ToDouble();
}

}  // namespace

QUADREL_FUZZ_TARGET(session) {
    UseTemporaryHome();
    ResetLibrarySession();
    const auto parts = SplitParts(input, 4);
    HostAnswers answers;
    std::optional<std::string>* slots[] = {&answers.host, &answers.company, &answers.preferences, &answers.other};
    for (std::size_t i = 0; i < parts.size(); ++i) *slots[i] = std::string(parts[i]);
    ScriptHost(std::move(answers));

    if (auto connection = Connect(kScriptedHostProgId)) {
        (void)connection->ProductName();
        (void)connection->qbxmlVersion();
        (void)connection->qbXMLVersionNumber();
        Attempt([&] { (void)connection->QBMajorVersion(); });
        Attempt([&] { (void)connection->QBMinorVersion(); });
        (void)connection->IsUSProduct();
        (void)connection->Country();
        (void)connection->QBFileMode();
        if (auto company = connection->Company()) {
            (void)company->Name();
            (void)company->FirstMonthFiscalYear();
            (void)company->FirstMonthIncomeTaxYear();
            ReadAddress(company->Address());
            ReadAddress(company->AddressForCustomers());
            ReadAddress(company->LegalAddress());
            Attempt([&] { ReadPreferences(*company->Preferences()); });
            Attempt([&] { (void)company->DefaultARAccount(); });
            Attempt([&] { (void)company->LastCondenseTime(); });
            Attempt([&] { (void)company->CustomFields(); });
            Attempt([&] { company->Refresh(); });
        }
        Attempt([&] { connection->CloseConnection(); });
    }
    ResetLibrarySession();
}
