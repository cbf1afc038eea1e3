// The .qwc file the user adds in the QuickBooks Web Connector.
//
// QBWC reads from it what it needs to call the service: the application's
// name, the service's URL, the user name (never a password), the OwnerID and
// FileID it keeps in the company file, and the authorisation preferences it
// hands QuickBooks' request processor. Every element QBWC requires is
// written (a missing one makes QBWC refuse the file, QBWC1039); AppSupport
// is the service's own URL, which answers QBWC's check of it.
#pragma once

#include <cstdint>
#include <string>

#include "webconnector/Settings.h"

namespace webconnector {

// From platform::AuthPreferences set before the session; the values are the
// library's (pdpRequired 1, pdpOptional 2, pdpNotNeeded 3; umpRequired 1,
// umpOptional 2; 0 for "not set", which leaves the element out).
struct QwcPreferences {
    bool isReadOnly = false;
    std::int32_t personalDataPref = 0;
    std::int32_t unattendedModePref = 0;
    std::int32_t authFlags = 0;
};

// The .qwc text QBWC loads: every element the Web Connector requires,
// AppURL from the settings, the preferences as elements. A preference value
// QBWC has no word for raises quadrel::Error naming it.
std::string QwcText(const Settings& settings, const QwcPreferences& preferences = {});

}  // namespace webconnector
