// The .qwc file the user adds in the QuickBooks Web Connector.
#pragma once

#include <cstdint>
#include <string>

#include "webconnector/Settings.h"

namespace webconnector {

// From the platform::AuthPreferences set before the session.
struct QwcPreferences {
    bool isReadOnly = false;
    std::int32_t personalDataPref = 0;
    std::int32_t unattendedModePref = 0;
    std::int32_t authFlags = 0;
};

// The .qwc text QBWC loads, AppURL from the settings, the preferences as elements.
std::string QwcText(const Settings& settings, const QwcPreferences& preferences = {});

}  // namespace webconnector
