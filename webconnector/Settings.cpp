// Reading and writing the Web Connector's settings file.
#include "webconnector/Settings.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <optional>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/folders/SpecialFolders.h"
#include "platform/ini/IniFile.h"
#include "platform/text/CaseFold.h"

namespace webconnector {
namespace {

constexpr std::uint32_t kWrongSetting = 0x80040401;  // the connection cannot be made

[[noreturn]] void Wrong(const std::filesystem::path& file, std::string_view key, std::string_view value,
                        std::string_view why) {
    throw quadrel::Error(kWrongSetting, "webconnector",
                         "The setting " + std::string(key) + "=\"" + std::string(value) + "\" of " + file.string() +
                             " is wrong: " + std::string(why));
}

long Number(const std::filesystem::path& file, std::string_view key, const std::string& value, long low, long high) {
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || number < low || number > high) {
        Wrong(file, key, value, "a whole number from " + std::to_string(low) + " to " + std::to_string(high) + " is needed");
    }
    return number;
}

}  // namespace

bool Settings::IsLoopback() const {
    if (platform::EqualsNoCase(address, "localhost") || address == "::1") return true;
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

bool Settings::UsesTls() const { return !certificate.empty() && !privateKey.empty(); }

std::string Settings::Url() const {
    const bool v6 = address.find(':') != std::string::npos;
    return std::string(UsesTls() ? "https://" : "http://") + (v6 ? "[" + address + "]" : address) + ":" +
           std::to_string(port) + path;
}

std::filesystem::path SettingsPath() {
    const std::optional<std::filesystem::path> config = platform::ConfigFolder();
    return (config ? *config : std::filesystem::path(".")) / "quadrel" / "webconnector.ini";
}

Settings LoadSettings() { return LoadSettings(SettingsPath()); }

Settings LoadSettings(const std::filesystem::path& file) {
    Settings settings;
    if (!platform::FileExists(file)) return settings;
    const std::string text = platform::ReadTextFile(file);
    const auto value = [&](std::string_view key) { return platform::FindIniValue(text, kSettingsSection, key); };
    if (auto v = value("RequestProcessor")) {
        if (!v->empty() && !platform::EqualsNoCase(*v, "sandbox") && !platform::EqualsNoCase(*v, "webconnector")) {
            Wrong(file, "RequestProcessor", *v, "\"sandbox\" or \"webconnector\" is needed");
        }
        settings.requestProcessor = *v;
    }
    if (auto v = value("Address")) {
        if (v->empty()) Wrong(file, "Address", *v, "an address to listen on is needed");
        settings.address = *v;
    }
    if (auto v = value("Port")) settings.port = static_cast<std::uint16_t>(Number(file, "Port", *v, 1, 65535));
    if (auto v = value("Path")) {
        if (v->empty() || v->front() != '/') Wrong(file, "Path", *v, "a path starting with \"/\" is needed");
        settings.path = *v;
    }
    if (auto v = value("UserName")) settings.userName = *v;
    if (auto v = value("PasswordHash")) settings.passwordHash = *v;
    if (auto v = value("Certificate")) settings.certificate = *v;
    if (auto v = value("PrivateKey")) settings.privateKey = *v;
    if (auto v = value("WaitSeconds")) settings.wait = std::chrono::seconds(Number(file, "WaitSeconds", *v, 1, 86400));
    if (auto v = value("AppName")) settings.appName = *v;
    if (auto v = value("OwnerID")) settings.ownerId = *v;
    if (auto v = value("FileID")) settings.fileId = *v;
    return settings;
}

void SaveCredentials(const std::filesystem::path& file, const std::string& userName, const std::string& passwordHash) {
    std::string text = platform::FileExists(file) ? platform::ReadTextFile(file) : std::string();
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? std::string() : line.substr(0, equals);
        if (platform::EqualsNoCase(key, "UserName") || platform::EqualsNoCase(key, "PasswordHash")) continue;
        if (platform::EqualsNoCase(line, std::string("[") + kSettingsSection + "]")) continue;
        kept += line + "\n";
    }
    const std::string section = std::string("[") + kSettingsSection + "]\nUserName=" + userName +
                                "\nPasswordHash=" + passwordHash + "\n";
    platform::CreateFolders(file.parent_path());
    platform::WriteFileAtomically(file, section + kept);
}

ProcessorChoice ChosenProcessor() {
    std::string choice;
    std::string from = "QUADREL_REQUEST_PROCESSOR";
    if (const char* variable = std::getenv("QUADREL_REQUEST_PROCESSOR"); variable != nullptr && *variable != '\0') {
        choice = variable;
    } else {
        choice = LoadSettings().requestProcessor;
        from = "RequestProcessor";
    }
    if (choice.empty() || platform::EqualsNoCase(choice, "sandbox")) return ProcessorChoice::kSandbox;
    if (platform::EqualsNoCase(choice, "webconnector")) return ProcessorChoice::kWebConnector;
    throw quadrel::Error(kWrongSetting, "webconnector",
                         from + "=\"" + choice + "\" is wrong: \"sandbox\" or \"webconnector\" is needed");
}

}  // namespace webconnector
