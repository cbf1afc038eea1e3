// The custom fields of one transaction.
#include "library/records/TxnCustomFields.h"

#include "library/framework/SessionState.h"

namespace quadrel {

std::shared_ptr<DataExtensions> TxnCustomFields::CustomFields() {
    if (!custom_) custom_ = std::make_shared<DataExtensions>();
    custom_->SetOwnerId("0");
    custom_->SetOwnerType(owner_type_);
    return custom_;
}

std::shared_ptr<DataExtensions> TxnCustomFields::ApplicationFields() {
    if (!application_) application_ = std::make_shared<DataExtensions>();
    application_->SetOwnerType(owner_type_);
    application_->SetOwnerId(Session().DataExtOwnerID);
    return application_;
}

void TxnCustomFields::CommitCustomFields(std::string_view txn_id, const txnItemLines* item_lines) {
    CustomFields()->Commit(txn_id, {});
    if (!item_lines) return;
    for (const auto& line : *item_lines) {
        line->SetOwnerType(owner_type_);
        line->CustomFields()->Commit(txn_id, line->TxnLineId());
    }
}

std::int32_t TxnCustomFields::CommitApplicationFields(std::string_view txn_id) {
    return ApplicationFields()->Commit(txn_id, {});
}

}  // namespace quadrel
