// Writing the .qwc file.
#include "webconnector/QwcFile.h"

#include <pugixml.hpp>

#include <cstdio>
#include <sstream>

namespace webconnector {

// Builds the .qwc XML as a pugixml tree and returns it as a string; it touches no file itself. The
// settings supply the names, URL and ids, while the preferences are turned into text before any
// element is appended. Elements come out in the order of the add calls.
std::string QwcText(const Settings& settings, const QwcPreferences& preferences) {
    pugi::xml_document document;
    // Appended before the root, so that it comes out as the first thing in the text.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    pugi::xml_node root = document.append_child("QBWCXML");
    const auto add = [&root](const char* name, const std::string& value) {
        root.append_child(name).text().set(value.c_str());
    };
    char flags[16];
    // The cast prints the bits, so -1 gives 0xFFFFFFFF: ten characters and the terminator, which
    // fit the 16 bytes.
    std::snprintf(flags, sizeof flags, "0x%X", static_cast<unsigned>(preferences.authFlags));
    // The library's values: personal data 1 required, 2 optional, 3 not
    // needed; unattended mode 1 required, 2 optional (0: not set).
    const char* personal = preferences.personalDataPref == 1   ? "pdpRequired"
                           : preferences.personalDataPref == 2 ? "pdpOptional"
                                                               : "pdpNotNeeded";
    const char* unattended = preferences.unattendedModePref == 1 ? "umpRequired" : "umpOptional";
    add("AppName", settings.appName);
    add("AppID", "");
    add("AppURL", settings.Url());
    add("AppDescription", settings.appName + " reads and writes this company");
    add("AppSupport", settings.Url());
    add("UserName", settings.userName);
    add("OwnerID", settings.ownerId);
    add("FileID", settings.fileId);
    add("QBType", "QBFS");
    add("IsReadOnly", preferences.isReadOnly ? "true" : "false");
    add("AuthFlags", flags);
    add("PersonalDataPref", personal);
    add("UnattendedModePref", unattended);
    std::ostringstream out;
    document.save(out, "  ");
    return out.str();
}

}  // namespace webconnector
