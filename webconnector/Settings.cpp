// Reading and writing webconnector.ini, and the choice of processor.
#include "webconnector/Settings.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/folders/SpecialFolders.h"
#include "platform/settings/SettingsStore.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"
#include "webconnector/Password.h"

namespace webconnector {
namespace {

namespace fs = std::filesystem;

// Reads webconnector.ini into a checked Settings, writes the credentials and the file ID back, and
// decides which request processor a program uses. Reads and writes go through SettingsFile, which
// holds the parsed document in memory: a change reaches the disk only when Write is called.
// LoadSettings turns the text values into typed ones and raises an error at the first wrong one,
// so a caller gets either a complete Settings or none. An empty path stands for having no settings
// folder: loading then gives the defaults, and Write raises. ChosenProcessor reads just its one
// key, so a mistake elsewhere in the file does not stop it.
constexpr const char* kSource = "WebConnector";

// Puts the key, the value, the file and the reason into one error text. The value is shown in
// full, so a key holding a secret must not be reported through here; PasswordHash raises its own
// error for that reason. Since this never returns, callers may use the checked value on the next
// line without an else.
[[noreturn]] void RaiseWrongValue(const fs::path& file, std::string_view key, std::string_view value,
                                  std::string_view why) {
    throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, kSource,
                         "The setting " + std::string(key) + "=" + std::string(value) + " in \"" +
                             file.string() + "\" [" + kSettingsSection + "] is wrong: " + std::string(why));
}

// The file's entries of the section, keys and values trimmed of blanks.
class SettingsFile {
public:
    // An empty path or a missing file leaves the document empty, so every Find answers nullopt and
    // the defaults stay in force.
    explicit SettingsFile(fs::path file) : file_(std::move(file)) {
        if (!file_.empty() && platform::FileExists(file_)) {
            document_ = platform::SettingsDocument::Parse(platform::ReadTextFile(file_));
        }
    }

    const fs::path& Path() const noexcept { return file_; }
    platform::SettingsDocument& Document() noexcept { return document_; }

    // The first value of the key in the section; nullopt when missing or blank.
    std::optional<std::string> Find(std::string_view key) const {
        for (const auto& section : document_.Sections()) {
            // A section name that appears twice is searched both times, in file order.
            if (!platform::EqualsNoCase(platform::TrimBlanks(section.name), kSettingsSection)) continue;
            for (const auto& entry : section.entries) {
                if (!platform::EqualsNoCase(platform::TrimBlanks(entry.key), key)) continue;
                const std::string_view value = platform::TrimBlanks(entry.value);
                // A blank first entry ends the search: with "Port=" followed by "Port=8080" the
                // answer is nullopt, not 8080.
                if (value.empty()) return std::nullopt;
                return std::string(value);
            }
        }
        return std::nullopt;
    }

    // Sets the key, dropping any other spelling of it (blanks, case) first.
    void Set(std::string_view key, std::string_view value) {
        // The spellings are copied out first and removed afterwards, because removing entries
        // while walking the sections would change the lists being walked. Each is kept exactly as
        // the file has it, such as " port ", since Remove is given that raw form.
        std::vector<std::pair<std::string, std::string>> spellings;
        for (const auto& section : document_.Sections()) {
            if (!platform::EqualsNoCase(platform::TrimBlanks(section.name), kSettingsSection)) continue;
            for (const auto& entry : section.entries) {
                if (platform::EqualsNoCase(platform::TrimBlanks(entry.key), key)) {
                    spellings.emplace_back(section.name, entry.key);
                }
            }
        }
        for (const auto& [section, spelling] : spellings) document_.Remove(section, spelling);
        document_.Set(kSettingsSection, key, value);
    }

    // Replaces the file atomically, readable by its owner only, in a folder
    // that, when this makes it, is its owner's alone.
    void Write() {
        if (file_.empty()) {
            throw quadrel::Error(quadrel::platform_errors::kPathFileAccess, kSource,
                                 "The Web Connector settings cannot be stored: neither XDG_CONFIG_HOME nor HOME is set.");
        }
        // A bare file name has no parent folder, so there is none to make.
        if (file_.has_parent_path()) MakeOwnersFolder(file_.parent_path());
        platform::WriteFileAtomically(file_, document_.Text(), platform::FileAccess::kOwnerOnly);
    }

private:
    // The settings folder holds the password's hash and, as a rule, the
    // private key: made with mode 0700, its parents as usual. A folder that
    // is there already is left as it is.
    static void MakeOwnersFolder(const fs::path& folder) {
        if (platform::FolderExists(folder)) return;
        // mkdir makes a single level, so the parents must be there before it is called.
        if (folder.has_parent_path()) platform::CreateFolders(folder.parent_path());
        // CreateFolders raises unless another made it meanwhile.
        if (::mkdir(folder.c_str(), 0700) != 0) platform::CreateFolders(folder);
    }

    // Empty when the user has no settings folder; reading allows that, Write refuses it.
    fs::path file_;
    platform::SettingsDocument document_;
};

// Takes the text only if all of it is one decimal number: "12x", "+5", "1 000" and an empty text
// give nullopt, as does a number too large for long long. A minus sign is accepted, so callers
// must check the lower bound themselves.
std::optional<long long> WholeNumber(std::string_view text) {
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// Compares the text with the shape place by place: "#" takes a hexadecimal digit in either case,
// and braces and hyphens must match exactly. The length check comes first and keeps the index
// within both texts.
bool IsGuidInBraces(std::string_view text) {
    constexpr std::string_view kShape = "{########-####-####-####-############}";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (kShape[i] == '#') {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        } else if (c != kShape[i]) {
            return false;
        }
    }
    return true;
}

// Checks the characters only, not whether the name resolves. The colon lets IPv6 addresses such as
// "::1" through; they are written without brackets, which UrlHost adds.
bool IsHostName(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// "sandbox", "webconnector" or "" in any case, as lower case; nullopt otherwise.
std::optional<std::string> ProcessorName(std::string_view text) {
    const std::string folded = platform::FoldCase(platform::TrimBlanks(text));
    if (folded.empty() || folded == "sandbox" || folded == "webconnector") return folded;
    return std::nullopt;
}

// A relative path counts from the settings file's folder, not from the working directory, so that
// it means the same wherever the program is started. Without a settings file the path stays as
// given.
fs::path BesideFile(const fs::path& file, const std::string& value) {
    const fs::path path(value);
    if (path.is_absolute() || file.empty()) return path;
    return file.parent_path() / path;
}

}  // namespace

// Judges the text alone and asks no resolver, so a host name other than "localhost" gives false
// even if it leads to this computer.
bool Settings::IsLoopback() const {
    if (platform::EqualsNoCase(address, "localhost")) return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
        return std::equal(std::begin(v6.s6_addr), std::end(v6.s6_addr), std::begin(loopback.s6_addr));
    }
    return false;
}

bool Settings::UsesTls() const { return !certificate.empty() && !privateKey.empty(); }

std::string Settings::UrlHost() const {
    if (IsLoopback()) return "localhost";
    if (address == "0.0.0.0" || address == "::") {
        // The computer's full name where the resolver knows one, else its name.
        char name[256] = {};
        // One byte less than the buffer is offered, so the zero-filled last byte still ends the
        // text if a long name is cut off.
        if (::gethostname(name, sizeof name - 1) == 0 && name[0] != '\0') {
            addrinfo hints{};
            hints.ai_flags = AI_CANONNAME;
            addrinfo* found = nullptr;
            std::string full = name;
            if (::getaddrinfo(name, nullptr, &hints, &found) == 0 && found != nullptr) {
                // The name is copied into the string before the list that owns it is freed.
                if (found->ai_canonname != nullptr && *found->ai_canonname != '\0') full = found->ai_canonname;
                ::freeaddrinfo(found);
            }
            return full;
        }
    }
    // In a URL an IPv6 address needs brackets, or its colons would run into the one before the
    // port: "fe80::1" becomes "[fe80::1]".
    if (address.find(':') != std::string::npos) return "[" + address + "]";
    return address;
}

std::string Settings::Url() const {
    // No slash is added between port and path, because LoadSettings accepts only a path that
    // starts with one.
    return std::string(UsesTls() ? "https://" : "http://") + UrlHost() + ":" + std::to_string(port) + path;
}

fs::path SettingsPath() {
    const std::optional<fs::path> config = platform::ConfigFolder();
    if (!config) return {};
    return *config / "quadrel" / "webconnector.ini";
}

Settings LoadSettings() { return LoadSettings(SettingsPath()); }

// Keys that are missing or blank keep the defaults of Settings. The certificate and key files are
// only named here, not opened.
Settings LoadSettings(const fs::path& file) {
    SettingsFile values(file);
    Settings settings;
    if (auto value = values.Find("RequestProcessor")) {
        const auto name = ProcessorName(*value);
        if (!name) RaiseWrongValue(file, "RequestProcessor", *value, "it is \"sandbox\" or \"webconnector\".");
        settings.requestProcessor = *name;
    }
    if (auto value = values.Find("Address")) {
        if (!IsHostName(*value)) {
            RaiseWrongValue(file, "Address", *value, "it is a host name or an IP address the service listens on.");
        }
        settings.address = *value;
    }
    if (auto value = values.Find("Port")) {
        const auto number = WholeNumber(*value);
        // The range is checked before the cast, which would otherwise wrap silently: 65537 would
        // become port 1.
        if (!number || *number < 1 || *number > 65535) {
            RaiseWrongValue(file, "Port", *value, "it is a port number from 1 to 65535.");
        }
        settings.port = static_cast<std::uint16_t>(*number);
    }
    if (auto value = values.Find("Path")) {
        const bool plain = value->find_first_of(" \t?#") == std::string::npos;
        if (!value->starts_with('/') || !plain) {
            RaiseWrongValue(file, "Path", *value, "it starts with \"/\" and holds no blank, \"?\" or \"#\".");
        }
        settings.path = *value;
    }
    if (auto value = values.Find("UserName")) settings.userName = *value;
    if (auto value = values.Find("PasswordHash")) {
        if (!IsPasswordHash(*value)) {
            // The value itself is not repeated: it is a secret's stored form.
            throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, kSource,
                                 "The setting PasswordHash in \"" + file.string() + "\" [" + kSettingsSection +
                                     "] is not a password hash: set it again with \"quadrel-webconnector password\".");
        }
        settings.passwordHash = *value;
    }
    if (auto value = values.Find("Certificate")) settings.certificate = BesideFile(file, *value);
    if (auto value = values.Find("PrivateKey")) settings.privateKey = BesideFile(file, *value);
    // True when just one of the two is given. The error names the key that is present, since that
    // is the line the user can find in the file.
    if (settings.certificate.empty() != settings.privateKey.empty()) {
        const bool keyMissing = settings.privateKey.empty();
        const std::string given = keyMissing ? settings.certificate.string() : settings.privateKey.string();
        RaiseWrongValue(file, keyMissing ? "Certificate" : "PrivateKey", given,
                        keyMissing ? "a certificate needs its PrivateKey too." : "a private key needs its Certificate too.");
    }
    // The linger ends within the hold of QBWC's last receiveResponseXML
    // (BridgeTimes), so that the end is told there; QBWC calls at least
    // every 25 seconds while it waits for work (a long poll and its pause).
    struct SecondsKey {
        const char* key;
        // Both bounds are allowed values: LingerSeconds=60 passes, 61 raises.
        long long least, most;
        std::chrono::seconds* member;
    };
    for (const SecondsKey& key : {SecondsKey{"WaitSeconds", 1, 86400, &settings.wait},
                                  SecondsKey{"LingerSeconds", 1, 60, &settings.linger},
                                  SecondsKey{"CallSeconds", 30, 86400, &settings.call}}) {
        if (auto value = values.Find(key.key)) {
            const auto number = WholeNumber(*value);
            if (!number || *number < key.least || *number > key.most) {
                RaiseWrongValue(file, key.key, *value,
                                "it is a number of seconds from " + std::to_string(key.least) + " to " +
                                    std::to_string(key.most) + ".");
            }
            *key.member = std::chrono::seconds(*number);
        }
    }
    if (auto value = values.Find("PageSize")) {
        const auto number = WholeNumber(*value);
        if (!number || *number < 1 || *number > 100000) {
            RaiseWrongValue(file, "PageSize", *value, "it is a number of records from 1 to 100000.");
        }
        settings.pageSize = static_cast<std::uint32_t>(*number);
    }
    if (auto value = values.Find("AppName")) settings.appName = *value;
    for (auto [key, member] : {std::pair{"OwnerID", &settings.ownerId}, std::pair{"FileID", &settings.fileId}}) {
        if (auto value = values.Find(key)) {
            if (!IsGuidInBraces(*value)) {
                RaiseWrongValue(file, key, *value, "it is a GUID in braces, like {1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F9}.");
            }
            *member = *value;
        }
    }
    return settings;
}

// Takes the hash, not the password, and changes the file as text without checking its other
// settings, so credentials can be set even while another value is wrong. All keys are set before
// the single Write, so they reach the disk together.
void SaveCredentials(const fs::path& file, const std::string& userName, const std::string& passwordHash) {
    SettingsFile values(file);
    values.Set("UserName", userName);
    values.Set("PasswordHash", passwordHash);
    // An ID already in the file is kept; a new one is made only when there is none.
    if (!values.Find("FileID")) values.Set("FileID", NewGuid());
    values.Write();
}

// Makes sure that settings carries a file ID and that, where there is a settings file, the same ID
// is stored there for the next run. Does nothing if settings has one already.
void StoreFileId(const fs::path& file, Settings& settings) {
    if (!settings.fileId.empty()) return;
    SettingsFile values(file);
    // Another program of the user may have stored one since these were read.
    if (auto stored = values.Find("FileID")) {
        settings.fileId = *stored;
        return;
    }
    settings.fileId = NewGuid();
    // Without a settings file (no HOME) the one made serves this .qwc alone.
    if (file.empty()) return;
    values.Set("FileID", settings.fileId);
    values.Write();
}

// The environment variable goes before the file, and without either the sandbox is chosen. An
// unset or empty variable leaves the decision to the file, but one holding only blanks counts as a
// choice of the sandbox, and the file is not read.
ProcessorChoice ChosenProcessor() {
    std::string name;
    if (const char* variable = std::getenv(kProcessorVariable); variable != nullptr && *variable != '\0') {
        const auto chosen = ProcessorName(variable);
        if (!chosen) {
            throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, kSource,
                                 std::string("The environment variable ") + kProcessorVariable + "=" + variable +
                                     " is wrong: it is \"sandbox\" or \"webconnector\".");
        }
        name = *chosen;
    } else {
        // Only the one key: choosing the sandbox must not write the file.
        const fs::path file = SettingsPath();
        if (auto value = SettingsFile(file).Find("RequestProcessor")) {
            const auto chosen = ProcessorName(*value);
            if (!chosen) RaiseWrongValue(file, "RequestProcessor", *value, "it is \"sandbox\" or \"webconnector\".");
            name = *chosen;
        }
    }
    return name == "webconnector" ? ProcessorChoice::kWebConnector : ProcessorChoice::kSandbox;
}

// Builds a random GUID in the braced, upper-case form that IsGuidInBraces accepts. A failing
// generator raises an error, so no ID is ever made from the zeroed buffer.
std::string NewGuid() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, kSource,
                             "The system's random generator gave no bytes for a GUID.");
    }
    // Only the upper four bits are replaced: 0xAB becomes 0x4B, so the third group always starts
    // with 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string text = "{";
    char digits[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The hyphens go before bytes 4, 6, 8 and 10; at two digits a byte this gives groups of 8,
        // 4, 4, 4 and 12.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text + "}";
}

}  // namespace webconnector
