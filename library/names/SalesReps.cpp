// The field table of the SalesRep record, its check against the company's
// names, and the collection's add.
#include "library/names/SalesReps.h"

#include <array>

#include "library/framework/Errors.h"
#include "library/names/Entities.h"

namespace quadrel {

namespace {
constexpr std::size_t kEntityNameLimit = 31;
constexpr std::string_view kEntityField = "SalesRepEntityRef";
}  // namespace

std::span<const Field<SalesRep>> SalesRep::Fields() {
    using R = SalesRep;
    static constexpr std::array<Field<R>, 8> kRows = {{
        {"ListID", &R::list_id_, kRecord},
        {"TimeCreated", &R::time_created_, kRecord},
        {"TimeModified", &R::time_modified_, kRecord},
        {"EditSequence", &R::edit_sequence_, kRecord},
        {"Initial", &R::name_, kRecord | kAdd, WriteWhen::NotEmpty},
        IsActiveRow<R>(FlagText::TrueFalse, FlagText::TrueFalse),
        {.element = "SalesRepEntityRef", .slot = &R::entity_, .bodies = kRecord | kAdd,
         .setter = FieldGuard::NewOnly()},
        UserDataRow<R>(),
    }};
    return kRows;
}

bool SalesRep::Validate() {
    yxErrors& errors = *Errors();
    errors.Clear();
    if (ObjectState() == ywObjectStateClean) return true;

    if (TextLength(name_) > kDescriptor.name_limit) errors.Add(kDescriptor.name_too_long, "Initial");
    const std::string& entity = entity_->FullName();
    if (entity.empty() && entity_->ListID().empty()) {
        errors.Add(ErrorId::SalesRepNameRequired, std::string(kEntityField));
    } else if (TextLength(entity) > kEntityNameLimit) {
        errors.Add(ErrorId::SalesRepEntityNameTooLong, "SalesRepEntity:FullName");
    }

    // Looked up whatever was found above, in a list of its own: nothing the
    // lookup loads or records stays behind.
    Entities names;
    if (const std::shared_ptr<yxListObject> found = names.GetByFullName(entity)) {
        if (names.LastEntityKind() == qbCustomer) errors.Add(ErrorId::SalesRepEntityInvalid, std::string(kEntityField));
    } else if (names.Errors()->Count() > 0) {
        // QuickBooks refused the lookup: that says more than "not found".
        for (const auto& entry : *names.Errors()) {
            errors.Add(entry->Number(), entry->Field(), entry->Description());
        }
    } else {
        errors.AddNotFound(ErrorId::SalesRepEntityNotFound, std::string(kEntityField), entity_->Named());
    }
    return errors.Count() == 0;
}

SalesReps::Pointer SalesReps::Add(std::string initial, bool is_active, std::string entity_full_name) {
    auto rep = std::static_pointer_cast<SalesRep>(AddMember(std::move(initial), is_active, {}));
    rep->SetEntity(std::move(entity_full_name));
    return rep;
}

}  // namespace quadrel
