// What the ledger's transactions share: the currency gate.
#include "library/ledger/LedgerTxn.h"

#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"

namespace quadrel {

bool LedgerMultiCurrencyOn() {
    // Without a company root or without its preferences the answer is false, not an error.
    const std::shared_ptr<yxCompanyServices>& company = Session().CompanyRoot;
    const auto preferences = company ? company->CompanyPreferences() : nullptr;
    return preferences && preferences->IsMultiCurrencyOn();
}

bool LedgerCurrencyGate() {
    const SessionState& session = Session();
    // A non-US edition passes without its preferences being read, and so does qbXML 7.0 fail
    // before they are.
    return session.IsNonUS || (session.SessionVersion >= Amount::FromWhole(8) && LedgerMultiCurrencyOn());
}

}  // namespace quadrel
