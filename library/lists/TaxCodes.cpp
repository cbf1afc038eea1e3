// The field table of the TaxCode record, the whole-table query and the
// delete of the tax code list.
#include "library/lists/TaxCodes.h"

#include <array>

#include "library/framework/Convert.h"
#include "library/framework/LocaleDateText.h"
#include "library/framework/SessionState.h"
#include "library/lists/SalesTaxCodes.h"
#include "library/qbxml/ResponseNav.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

std::span<const Field<TaxCode>> TaxCode::Fields() {
    static constexpr std::array<Field<TaxCode>, 13> kRows = {{
        ListIDRow<TaxCode>(),
        TimeCreatedRow<TaxCode>(),
        TimeModifiedRow<TaxCode>(),
        EditSequenceRow<TaxCode>(),
        NameRow<TaxCode>(),
        IsActiveRow<TaxCode>(FlagText::TrueFalse, FlagText::TrueFalse),
        {"Desc", &TaxCode::description_, kRecord | kAdd},
        {"Tax1Rate", &kReadOnlyCodec<TaxCode, &TaxCode::tax1_rate_, &ParseQbPercent>, kParse},
        {"Tax2Rate", &kReadOnlyCodec<TaxCode, &TaxCode::tax2_rate_, &ParseQbPercent>, kParse},
        {"IsTax1Exempt", &TaxCode::tax1_exempt_, kParse},
        {"IsTax2Exempt", &TaxCode::tax2_exempt_, kParse},
        {"IsPiggybackRate", &TaxCode::is_piggyback_rate_, kParse},
        UserDataRow<TaxCode>(),
    }};
    return kRows;
}

std::string TaxCode::TimeCreated() const { return LocaleDateTimeText(time_created_); }
std::string TaxCode::TimeModified() const { return LocaleDateTimeText(time_modified_); }

void TaxCode::ValidateFields() { ValidateTaxCodeDescription(*Errors(), description_); }

long TaxCodes::GetAll(std::string_view mdb_path) { return QueryWholeList(mdb_path); }

std::int32_t TaxCodes::Delete(std::string_view list_id, bool remove) {
    // Only the Canadian editions' own qbXML (CA2.0, CA3.0) deletes tax
    // codes, under the list's qbXML name, "TaxCode"; no other edition or
    // version has a ListDelType for them.
    const SessionState& s = Session();
    const bool canadian = s.IsNonUS && !s.IsUK && !s.IsAU;
    if (!canadian) RefuseDelete("tax codes outside its Canadian editions");
    SendListDelete(TaxCode::kDescriptor.kind, list_id);
    // The caller's `remove` is honoured as in every list's delete: a member
    // left behind would go on naming a code QuickBooks no longer has.
    if (!remove) return 0;
    long position = 0;
    for (const MemberPtr& member : MemberStore()) {
        ++position;
        if (member->ListID() == list_id) {
            Remove(position);
            break;
        }
    }
    return 0;
}

}  // namespace quadrel
