// The gates and custom-field save the name records share.
#include "library/names/NameRecord.h"

#include <algorithm>

#include "library/records/DataExtensionDefinition.h"

namespace quadrel {

bool SessionKeepsCurrencies() {
    const SessionState& s = Session();
    // A non-US session is answered here, whatever its qbXML version and even without a company
    // root.
    if (s.IsNonUS) return true;
    // The root test also guards the dereference on the next line.
    if (s.SessionVersion < QbxmlVersion(8) || !s.CompanyRoot) return false;
    const std::shared_ptr<yxCompanyPreferences> preferences = s.CompanyRoot->CompanyPreferences();
    return preferences && preferences->IsMultiCurrencyOn();
}

std::vector<std::string> CustomFieldNamesFor(std::int32_t object_type) {
    std::vector<std::string> names;
    const std::shared_ptr<yxCompanyServices>& root = Session().CompanyRoot;
    if (!root) return names;
    auto definitions = std::static_pointer_cast<DataExtensionDefinitions>(root->CollectionNamed("CustomFields"));
    if (!definitions) return names;
    // Positions run from 1 to Count() inclusive, and the names keep that order.
    for (long position = 1; position <= definitions->Count(); ++position) {
        const std::vector<std::int32_t> assigned = definitions->AssignedObjectTypes(position);
        // A definition can be assigned to several object types; it is taken once if `object_type`
        // is among them.
        if (std::find(assigned.begin(), assigned.end(), object_type) != assigned.end()) {
            names.push_back(definitions->Item(position)->Name());
        }
    }
    return names;
}

bool NameCustomFields::SaveCustomFieldValues(std::string_view list_id) {
    bool recorded = fields_.ApplicationFields()->Commit(list_id, {}) != 0;
    // Commit stands left of `||` so that the public values are saved even when the application
    // save recorded an error; with `recorded` first, short-circuiting would skip them.
    if (SessionFrom(QbxmlVersion(3))) recorded = fields_.CustomFields()->Commit(list_id, {}) != 0 || recorded;
    return recorded;
}

}  // namespace quadrel
