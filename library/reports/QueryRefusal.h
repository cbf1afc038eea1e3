// How the report-area classes keep a refused query.
//
// The deleted-entry queries, the two entry readers and the subscription
// queries hold no records of their own when QuickBooks refuses them, so the
// refusal is kept in their Errors as (status, "", message): a refusal never
// reads as an empty answer. Status 0 and 1 (nothing matched) are no error.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/framework/Errors.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel::detail {

// Files (code, "", message) unless the code is 0 or 1.
void RecordRefusal(yxErrors& errors, std::int32_t code, std::string_view message);
// The same for a response element's statusCode and statusMessage; a response
// without a readable status is filed as unreadable.
void RecordRefusal(yxErrors& errors, platform::XmlNode response);

}  // namespace quadrel::detail
