// The library's way to the internal members of the custom fields (a
// field's value and the definitions of the fields) that its tests reach:
// the reads of a record or a query answer, the value's request and its
// stored state. Not installed: a client reads and sets a custom field
// through the records that hold it.
#pragma once

#include "library/framework/ObjectState.h"
#include "library/records/DataExtension.h"
#include "library/records/DataExtensionDefinition.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

class CustomFieldAccess {
public:
    static ywEnumObjectState StoredState(const DataExtension& v) noexcept { return v.StoredState(); }
    static void AppendRequest(DataExtension& v, xmlBldr& builder, long request_id) {
        v.AppendRequest(builder, request_id);
    }
    static void ParseRet(DataExtensionDefinition& d, platform::XmlNode record) { d.ParseRet(record); }
    static void LoadFromQueryRs(DataExtensionDefinitions& d, platform::XmlNode response) {
        d.LoadFromQueryRs(response);
    }
};

}  // namespace quadrel
