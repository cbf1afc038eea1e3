// Writing the .qwc file with pugixml.
#include "webconnector/QwcFile.h"

#include <pugixml.hpp>

#include <cstdio>
#include <sstream>

#include "platform/error/Error.h"

namespace webconnector {
namespace {

[[noreturn]] void RaisePreference(const char* name, std::int32_t value) {
    throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "WebConnector",
                         std::string("The ") + name + " " + std::to_string(value) +
                             " has no counterpart in the Web Connector's .qwc file.");
}

const char* PersonalDataWord(std::int32_t value) {
    switch (value) {
        case 0: return nullptr;
        case 1: return "pdpRequired";
        case 2: return "pdpOptional";
        case 3: return "pdpNotNeeded";
        default: RaisePreference("PersonalDataPref", value);
    }
}

const char* UnattendedWord(std::int32_t value) {
    switch (value) {
        case 0: return nullptr;
        case 1: return "umpRequired";
        case 2: return "umpOptional";
        default: RaisePreference("UnattendedModePref", value);
    }
}

}  // namespace

std::string QwcText(const Settings& settings, const QwcPreferences& preferences) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    pugi::xml_node root = document.append_child("QBWCXML");
    const auto add = [&root](const char* name, const std::string& value) {
        root.append_child(name).text().set(value.c_str());
    };
    const std::string url = settings.Url();
    add("AppName", settings.appName);
    add("AppID", "");
    add("AppURL", url);
    add("AppDescription", settings.appName + ": QuickBooks records exported on " + settings.UrlHost());
    add("AppSupport", url);
    add("UserName", settings.userName);
    add("OwnerID", settings.ownerId);
    add("FileID", settings.fileId);
    add("QBType", "QBFS");
    add("IsReadOnly", preferences.isReadOnly ? "true" : "false");
    if (const char* word = PersonalDataWord(preferences.personalDataPref)) add("PersonalDataPref", word);
    if (const char* word = UnattendedWord(preferences.unattendedModePref)) add("UnattendedModePref", word);
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%X", static_cast<unsigned>(preferences.authFlags));
    add("AuthFlags", flags);
    std::ostringstream text;
    document.save(text, "  ", pugi::format_default | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
    return text.str();
}

}  // namespace webconnector
