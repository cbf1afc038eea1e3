// The country of the company and the two edition tests.
#include "exporter/options/Edition.h"

#include <string_view>

namespace tessaly {

std::string GetCountry(const SessionInfo& session) {
    const std::string& version = session.qbxmlVersion;
    if (!version.empty() && version[0] >= '0' && version[0] <= '9') {
        return session.versionNumber >= 6.0 ? session.country : std::string("US");
    }
    return version.substr(0, 2);
}

bool IsEarlyForeignEdition(const SessionInfo& session) {
    const std::string& v = session.qbxmlVersion;
    return v == "AU3.0" || v == "UK3.0" || v == "CA3.0";
}

bool IsNonUsEdition(const SessionInfo& session) {
    const std::string_view prefix = std::string_view(session.qbxmlVersion).substr(0, 2);
    const bool foreignPrefix = prefix == "UK" || prefix == "AU" || prefix == "CA";
    // The country is asked for even when the prefix already decides.
    const bool foreignCountry = session.versionNumber >= 6.0 && GetCountry(session) != "US";
    return foreignPrefix || foreignCountry;
}

}  // namespace tessaly
