// What the ledger's transactions share: journal entries, deposits and
// inventory adjustments carry the values of the application's own custom
// fields (no public ones: a public value a response carries is passed
// over) and save them after a commit; journal entries and deposits carry a
// currency when the company keeps more than one, which the currency gate
// below decides.
#pragma once

#include <memory>
#include <string_view>

#include "library/engine/TxnObject.h"
#include "library/records/DataExtension.h"
#include "library/records/TxnCustomFields.h"

namespace quadrel {

class LedgerTxnBase : public TxnObjectBase {
public:
    // The session's registered owner id and the kind's type at every read.
    std::shared_ptr<DataExtensions> ApplicationFields() { return fields_.ApplicationFields(); }
    // Stores the changed application values for transaction `txn_id`;
    // true when that commit recorded errors.
    bool SaveDataExtensions(std::string_view txn_id) override {
        return fields_.CommitApplicationFields(txn_id) > 0;
    }

    // yxDataExtOwner
    std::shared_ptr<yxDataExtValues> ApplicationFieldValues() override { return fields_.ApplicationFields(); }

protected:
    LedgerTxnBase(const TxnDescriptor& descriptor, bool with_event_sink)
        : TxnObjectBase(descriptor, with_event_sink), fields_(descriptor.object_type) {}

private:
    TxnCustomFields fields_;
};

// The company keeps amounts in more than one currency (its preferences).
bool LedgerMultiCurrencyOn();
// A transaction takes a currency: a non-US edition, or qbXML 8.0 and up
// with multicurrency on; both read at each call.
bool LedgerCurrencyGate();

}  // namespace quadrel
