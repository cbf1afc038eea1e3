// The tax code list of non-US editions: codes with a description, two tax
// rates, two exemption flags and a piggyback flag, read whole in one
// request and looked up by name; nothing is added, changed or committed
// through them. The company root hands the list out only on a non-US
// session (0x80040408 on a US one) and files it under "TaxCodes", where the
// references of list type 54 (the Canadian customer tax codes of sales
// transactions) find it. Creation and modification times are handed out
// as the user's date text.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/engine/ListCollection.h"
#include "library/engine/ListObject.h"

namespace quadrel {

class TaxCode final : public ListObject<TaxCode> {
public:
    static constexpr ListDescriptor kDescriptor{
        .kind = "TaxCode",
        .class_name = "TaxCode",
        .collection_context = "TaxCode",
        .object_context = "TaxCode",
        .mirror_table = "TaxCode",
        .registry_key = "TaxCodes",
        .object_type = ywObjectTypeTaxCodes,
        .list_type = 0,
        .shape = ListShape::Flat,
        .name_limit = 3,
        .name_too_long = ErrorId::SalesTaxCodeNameTooLong,
        .setters = SetterRule::Direct,
        .modify_refusal = "XMLModify not supported",
        .list_object_modify_refusal = "Modify not supported",
        .commit_family = CommitFamily::AddOnly,
        .response_form = CommitResponseForm::Base,
    };
    static std::span<const Field<TaxCode>> Fields();

    const std::string& Description() const noexcept { return description_; }
    // The rates as percentages ("7.5%" reads 7.5).
    double Tax1Rate() const noexcept { return tax1_rate_; }
    double Tax2Rate() const noexcept { return tax2_rate_; }
    bool Tax1Exempt() const noexcept { return tax1_exempt_; }
    bool Tax2Exempt() const noexcept { return tax2_exempt_; }
    bool IsPiggybackRate() const noexcept { return is_piggyback_rate_; }
    // No record sets it.
    bool IsECVatCode() const noexcept { return false; }
    // The user's date text of the stored times (LocaleDateText.h).
    std::string TimeCreated() const;
    std::string TimeModified() const;

protected:
    void ValidateFields() override;

private:
    std::string description_;
    double tax1_rate_ = 0;
    double tax2_rate_ = 0;
    bool tax1_exempt_ = false;
    bool tax2_exempt_ = false;
    bool is_piggyback_rate_ = false;
};

class TaxCodes final : public ListCollection<TaxCode> {
public:
    // The whole list in one request (TaxCodeQueryRq without a filter),
    // inactive codes too; a database path hands the answer to the mirror.
    // The members are dropped first. Returns the member count.
    long GetAll(std::string_view mdb_path = {});
    // The member of that name, else the code QuickBooks has under it (then
    // a member); none for an empty name, a refused query or an unknown code.
    using ListCollection<TaxCode>::GetByFullName;
    // Deletes the code in QuickBooks (0x80040402 when refused); with
    // `remove`, also a member of that ListID. No lookup is made. Only the
    // Canadian editions' qbXML deletes a tax code: in the others nothing is
    // sent and 0x80040402 says so. Returns 0.
    std::int32_t Delete(std::string_view list_id, bool remove = true);

    // The list holds nothing to commit or check: Commit sends nothing and
    // answers 0, Validate answers true.
    std::int32_t Commit() override { return 0; }
    bool Validate() override { return true; }

    // What the list has not: it never adds, commits or filters.
    Pointer Add(std::string, bool) = delete;
    std::int32_t Commit(std::shared_ptr<yxListObject>) = delete;
    std::int32_t Commit2() = delete;
    long GetByNameRange(std::string_view, std::string_view, long, std::string_view) = delete;
    long GetByNameMatch(std::string_view, std::int32_t, long, std::string_view) = delete;
    long GetByDateSpan(OleDate, OleDate, long, std::string_view) = delete;

private:
    // yxList: both status queries load the whole list; a lookup by ListID
    // finds nothing and asks nothing.
    long GetAll(long, std::string_view mdb_path) override { return GetAll(mdb_path); }
    long GetActive(long, std::string_view mdb_path) override { return GetAll(mdb_path); }
    std::shared_ptr<yxListObject> GetByListID(std::string_view) override { return nullptr; }
    bool AddRequests(xmlBldr&, bool) override { return false; }
    bool AddRequest(std::shared_ptr<yxListObject>, xmlBldr&, bool, std::int16_t) override { return false; }
};

}  // namespace quadrel
