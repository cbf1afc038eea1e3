// The sales tax code list of US companies: short codes (three characters at
// most) that say whether an amount is taxable, with a description of up to
// 31 characters. Codes are added, queried and deleted, never modified.
// Transactions and their lines name a code in a SalesTaxCodeRef (list type
// 2) and copy its IsTaxable; the company preferences name the default
// taxable and non-taxable codes. The times a code was created and modified
// are handed out as the user's date text.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"
#include "library/framework/Errors.h"
#include "library/records/LineSupport.h"

namespace quadrel {

// The description rule of sales tax codes and tax codes: at most 31
// characters, else 0x80040579 on field "Description" in `errors`.
void ValidateTaxCodeDescription(yxErrors& errors, const std::string& description);

class SalesTaxCode final : public ListObject<SalesTaxCode>, public yxSalesTaxCodeKind {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "SalesTaxCode",
        .class_name = "SalesTaxCode",
        .collection_context = "SalesTaxCode",
        .object_context = "SalesTaxCode",
        .mirror_table = "SalesTaxCode",
        .registry_key = "SalesTaxCode",
        .object_type = ywObjectTypeSalesTaxCode,
        .list_type = ywListSalesTaxCodes,
        .shape = ListShape::Flat,
        .name_limit = 3,
        .name_too_long = ErrorId::SalesTaxCodeNameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not supported",
        .list_object_modify_refusal = "Modify not supported",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<SalesTaxCode>> Fields();

    // What a transaction and its lines read of the code.
    bool IsTaxable() const noexcept override { return is_taxable_; }
    const std::string& Description() const noexcept { return description_; }
    // The user's date text of the stored times (LocaleDateText.h).
    std::string TimeCreated() const;
    std::string TimeModified() const;

    // An empty set: codes have no children, but the set is there.
    std::shared_ptr<yxListObjectRefs> Children() override;

protected:
    void ValidateFields() override;

private:
    friend class SalesTaxCodes;  // Add stores the description and the flag

    std::string description_;
    bool is_taxable_ = false;
    std::shared_ptr<yxListObjectRefs> children_;
};

class SalesTaxCodes final : public ListCollection<SalesTaxCode> {
public:
    // A new code (master collection only: 0x800403FD), filed under its name;
    // nothing is checked before Validate and Commit.
    Pointer Add(std::string name = {}, std::string description = {}, bool is_taxable = false,
                bool is_active = true);
};

}  // namespace quadrel
