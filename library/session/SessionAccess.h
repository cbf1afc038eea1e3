// The library's way to the internal members of the company root, its
// preferences and the connection: the loads of their records, which the
// connection runs when it opens a session, the company's check of the
// application's custom fields, and the connection's raise of the
// database mirror's progress. Not installed.
#pragma once

#include <cstdint>

#include "library/session/Company.h"
#include "library/session/Preferences.h"
#include "library/session/QBConnection.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class SessionAccess {
public:
    static std::int32_t LoadFromQueryRs(Company& c, platform::XmlNode response) { return c.LoadFromQueryRs(response); }
    static bool HasApplicationFieldsFor(Company& c, std::int32_t object_type) {
        return c.HasApplicationFieldsFor(object_type);
    }
    static void ParsePreferences(Preferences& p, platform::XmlNode record) { p.ParsePreferences(record); }
    static void RaiseRecordProcessed(QBConnection& c, std::int32_t& current, std::int32_t& total, bool& cancel) {
        c.RaiseRecordProcessed(current, total, cancel);
    }
};

}  // namespace quadrel
