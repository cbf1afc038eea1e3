// The Web Connector's settings: which processor answers, where the service
// listens, who may call it and what the .qwc file says.
//
// One INI file per user, $XDG_CONFIG_HOME/quadrel/webconnector.ini (default
// ~/.config/quadrel/webconnector.ini), section [WebConnector]:
//
//   [WebConnector]
//   RequestProcessor=webconnector
//   Address=qb-bridge.example.lan
//   Certificate=/home/ann/.config/quadrel/bridge.crt
//   PrivateKey=/home/ann/.config/quadrel/bridge.key
//
// Keys compare without regard to case, blanks around keys and values are
// dropped, lines starting with ";" or "#" are comments. Every key has its
// default; a value that does not fit its key raises quadrel::Error naming
// the key, the value and the file. Relative Certificate and PrivateKey
// paths are taken from the settings file's folder. Reading never writes:
// the standing service reads them from a home it may not write. The FileID
// of the .qwc is made once, when the password is first stored (or the first
// .qwc is written without one), and stored in the file, so that every .qwc
// of the user names the same one. Writes replace the file atomically and
// leave it readable by its owner only (it holds the password's hash); the
// folder they make is its owner's alone too (mode 0700).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace webconnector {

inline constexpr const char* kSettingsSection = "WebConnector";
// The environment variable that chooses the processor over the setting.
inline constexpr const char* kProcessorVariable = "QUADREL_REQUEST_PROCESSOR";
// The OwnerID of this system's .qwc files: one for the application.
inline constexpr const char* kDefaultOwnerId = "{578F737A-5BD5-4745-A2E2-0677103A1BEF}";

struct Settings {
    std::string requestProcessor;          // key RequestProcessor: "sandbox", "webconnector" or "" (sandbox)
    std::string address = "127.0.0.1";     // Address
    std::uint16_t port = 8443;             // Port
    std::string path = "/qbwc";            // Path (starts with "/")
    std::string userName;                  // UserName
    std::string passwordHash;              // PasswordHash (the stored form of Password.h)
    std::filesystem::path certificate;     // Certificate (PEM file)
    std::filesystem::path privateKey;      // PrivateKey (PEM file)
    std::chrono::seconds wait{120};        // WaitSeconds: how long BeginSession waits
    std::chrono::seconds linger{30};       // LingerSeconds: an update kept after the program's last work
    std::chrono::seconds call{300};        // CallSeconds: how long QBWC's next call is awaited
    std::uint32_t pageSize = 500;          // PageSize: records a page of a query (QueryPages.h)
    std::string appName = "Tessaly Exporter";  // AppName (for the .qwc and OpenConnection)
    std::string ownerId = kDefaultOwnerId; // OwnerID, a GUID in braces
    std::string fileId;                    // FileID, a GUID in braces (empty until stored: StoreFileId)

    bool IsLoopback() const;               // address is 127.0.0.0/8, ::1 or "localhost"
    bool UsesTls() const;                  // a certificate and key are set
    // The URL QBWC calls: "https://host:port/path" with TLS, else "http://...".
    // The host is the address as set, except that a loopback address reads
    // "localhost" and an any-address (0.0.0.0, ::) the computer's full name:
    // QBWC takes no IP address in a URL (QBWC1001) and plain http only for
    // localhost (QBWC1010).
    std::string Url() const;
    // The host part of Url().
    std::string UrlHost() const;
};

// $XDG_CONFIG_HOME/quadrel/webconnector.ini ($HOME/.config when unset);
// empty when neither is known.
std::filesystem::path SettingsPath();

// Reads the file (a missing file gives the defaults; every key has its
// default), and writes nothing. A wrong value raises quadrel::Error naming
// the key, the value and the file. A file without a FileID leaves fileId
// empty.
Settings LoadSettings();
Settings LoadSettings(const std::filesystem::path& file);

// Writes UserName and PasswordHash into the file, keeping every other key,
// and a new FileID when it has none (atomic write).
void SaveCredentials(const std::filesystem::path& file, const std::string& userName,
                     const std::string& passwordHash);

// Settings read from `file` without a FileID get one before a .qwc is
// written from them: the file's, when another program stored one since,
// else a new one stored in it (kept unstored only when there is no settings
// file). With a FileID nothing is written.
void StoreFileId(const std::filesystem::path& file, Settings& settings);

// The processor that answers the request-processor names:
// QUADREL_REQUEST_PROCESSOR ("sandbox" or "webconnector", any case), else
// the key RequestProcessor, else "sandbox". A wrong value raises
// quadrel::Error naming the variable or key.
enum class ProcessorChoice { kSandbox, kWebConnector };
ProcessorChoice ChosenProcessor();

// A new GUID in braces, upper case, from the system's random generator.
std::string NewGuid();

}  // namespace webconnector
