// The custom-field name lists and the columns of custom-field values.
#include "library/mirror/CustomFieldColumns.h"

#include <memory>

#include "library/framework/ServiceInterfaces.h"
#include "library/framework/SessionState.h"
#include "library/qbxml/Editions.h"
#include "library/records/DataExtensionDefinition.h"

namespace quadrel {

void CustomFieldNames::Load() {
    *this = CustomFieldNames{};
    const Amount version = Session().SessionVersion;
    if (version < Amount::FromWhole(2) || !EditionTakesCustomFields(version)) return;
    const std::shared_ptr<yxCompanyServices> company = Session().CompanyRoot;
    if (!company) return;
    const auto definitions = std::static_pointer_cast<DataExtensionDefinitions>(company->CollectionNamed("CustomFields"));
    if (!definitions) return;
    for (const DataExtensionDefinitions::Member& definition : *definitions) {
        for (std::int32_t code : definition->AssignedTos()->Codes()) {
            switch (code) {
                case 45: Append(CustomFieldOwner::Item, definition->Name()); break;
                case 14: Append(CustomFieldOwner::Customer, definition->Name()); break;
                case 20: Append(CustomFieldOwner::Vendor, definition->Name()); break;
                case 26: Append(CustomFieldOwner::Employee, definition->Name()); break;
                default: break;
            }
        }
    }
}

void CustomFieldNames::Append(CustomFieldOwner owner, std::string name) {
    std::vector<std::string>* list = ListOf(owner);
    if (!list) return;
    const std::size_t slots = owner == CustomFieldOwner::Item ? kItemSlots : kNameSlots;
    if (list->size() < slots) list->push_back(std::move(name));
}

std::vector<std::string>* CustomFieldNames::ListOf(CustomFieldOwner owner) {
    switch (owner) {
        case CustomFieldOwner::Item: return &items_;
        case CustomFieldOwner::Customer: return &customers_;
        case CustomFieldOwner::Vendor: return &vendors_;
        case CustomFieldOwner::Employee: return &employees_;
        case CustomFieldOwner::None: return nullptr;
    }
    return nullptr;
}

std::size_t CustomFieldNames::SlotOf(CustomFieldOwner owner, std::string_view name) const {
    const std::vector<std::string>* list = ListOf(owner);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i] == name) return i + 1;
    }
    return 0;
}

std::optional<CustomFieldColumn> CustomFieldColumnOf(platform::XmlNode data_ext, CustomFieldOwner owner,
                                                     const CustomFieldNames& names) {
    if (owner == CustomFieldOwner::None) return std::nullopt;
    const platform::XmlNode owner_id = data_ext.Child("OwnerID");
    if (!owner_id.Empty() && owner_id.Text() != "0") return std::nullopt;  // another application's field
    const platform::XmlNode value = data_ext.Child("DataExtValue");
    if (value.Empty()) return std::nullopt;
    const std::string name = data_ext.Child("DataExtName").Text();
    CustomFieldColumn column;
    column.value = value.Text();
    if (owner == CustomFieldOwner::Item) {
        if (name == "Other1") {
            column.column = "CustomField6";
        } else if (name == "Other2") {
            column.column = "CustomField7";
        }
    } else if (name == "Other" || name == "Other1") {
        column.column = "CustomField8";
    } else if (name == "Other2") {
        column.column = "CustomField9";
        column.quiet_when_missing = true;
    }
    if (column.column.empty()) {
        const std::size_t slot = names.SlotOf(owner, name);
        if (slot == 0) return std::nullopt;
        column.column = "CustomField" + std::to_string(slot);
    }
    return column;
}

}  // namespace quadrel
