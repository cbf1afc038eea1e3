// The field table of the SalesTaxCode record, its description rule, and the
// add of the collection.
#include "library/lists/SalesTaxCodes.h"

#include <array>

#include "library/engine/ListRefs.h"
#include "library/framework/LocaleDateText.h"

namespace quadrel {

void ValidateTaxCodeDescription(yxErrors& errors, const std::string& description) {
    if (TextLength(description) > 31) errors.Add(ErrorId::SalesTaxCodeDescTooLong, "Description");
}

std::span<const Field<SalesTaxCode>> SalesTaxCode::Fields() {
    static constexpr std::array<Field<SalesTaxCode>, 9> kRows = {{
        ListIDRow<SalesTaxCode>(),
        TimeCreatedRow<SalesTaxCode>(),
        TimeModifiedRow<SalesTaxCode>(),
        EditSequenceRow<SalesTaxCode>(),
        NameRow<SalesTaxCode>(),
        IsActiveRow<SalesTaxCode>(),
        {"IsTaxable", &SalesTaxCode::is_taxable_, kRecord | kAdd},
        {"Desc", &SalesTaxCode::description_, kRecord | kAdd},
        UserDataRow<SalesTaxCode>(),
    }};
    return kRows;
}

std::string SalesTaxCode::TimeCreated() const { return LocaleDateTimeText(time_created_); }
std::string SalesTaxCode::TimeModified() const { return LocaleDateTimeText(time_modified_); }

std::shared_ptr<yxListObjectRefs> SalesTaxCode::Children() {
    if (!children_) children_ = std::make_shared<yxListObjectRefs>();
    return children_;
}

void SalesTaxCode::ValidateFields() { ValidateTaxCodeDescription(*Errors(), description_); }

SalesTaxCodes::Pointer SalesTaxCodes::Add(std::string name, std::string description, bool is_taxable,
                                         bool is_active) {
    auto code = std::make_shared<SalesTaxCode>();
    code->description_ = std::move(description);
    code->is_taxable_ = is_taxable;
    AddMember(code, std::move(name), is_active, {});
    return code;
}

}  // namespace quadrel
