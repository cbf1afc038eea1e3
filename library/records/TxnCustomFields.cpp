// The custom fields of one transaction.
#include "library/records/TxnCustomFields.h"

#include "library/framework/SessionState.h"
#include "library/records/LineAccess.h"

namespace quadrel {

// Makes a transaction's two value sets on demand and stores them. The transaction's own commits go
// through the two getters, so the owner id and owner type are set afresh just before the values
// are stored. A save stores the public values first, then each line's, then the application's, and
// adds up the errors.
std::shared_ptr<DataExtensions> TxnCustomFields::CustomFields() {
    std::shared_ptr<DataExtensions>& custom = values_.Edit().custom;
    if (!custom) custom = std::make_shared<DataExtensions>();
    custom->SetOwnerId("0");
    custom->SetOwnerType(owner_type_);
    return custom;
}

std::shared_ptr<DataExtensions> TxnCustomFields::ApplicationFields() {
    std::shared_ptr<DataExtensions>& application = values_.Edit().application;
    if (!application) application = std::make_shared<DataExtensions>();
    application->SetOwnerType(owner_type_);
    application->SetOwnerId(Session().DataExtOwnerID);
    return application;
}

std::int32_t TxnCustomFields::CommitCustomFields(std::string_view txn_id, const txnItemLines* item_lines) {
    std::int32_t errors = CustomFields()->Commit(txn_id, {});
    if (!item_lines) return errors;
    for (const auto& line : *item_lines) {
        LineAccess::SetOwnerType(*line, owner_type_);
        errors += line->CustomFields()->Commit(txn_id, line->TxnLineId());
    }
    return errors;
}

bool TxnCustomFields::Save(std::string_view txn_id, const txnItemLines* item_lines) {
    // This count is taken in a statement of its own because C++ leaves the order of the operands
    // of + open, and the public values must be stored first.
    const std::int32_t errors = CommitCustomFields(txn_id, item_lines);
    return errors + CommitApplicationFields(txn_id) != 0;
}

std::int32_t TxnCustomFields::CommitApplicationFields(std::string_view txn_id) {
    return ApplicationFields()->Commit(txn_id, {});
}

}  // namespace quadrel
