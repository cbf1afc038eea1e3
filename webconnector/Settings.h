// The Web Connector's settings: where the service listens, who may call it,
// its certificate, how long a session's start waits for the Web Connector,
// and what the .qwc file says. They are read from
// $XDG_CONFIG_HOME/quadrel/webconnector.ini, section [WebConnector]; every
// key has its default.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace webconnector {

inline constexpr const char* kSettingsSection = "WebConnector";

struct Settings {
    std::string requestProcessor;          // RequestProcessor: "sandbox", "webconnector" or "" (sandbox)
    std::string address = "127.0.0.1";     // Address
    std::uint16_t port = 8443;             // Port
    std::string path = "/qbwc";            // Path (starts with "/")
    std::string userName;                  // UserName
    std::string passwordHash;              // PasswordHash (the stored form of Password.h)
    std::filesystem::path certificate;     // Certificate (PEM file)
    std::filesystem::path privateKey;      // PrivateKey (PEM file)
    std::chrono::seconds wait{120};        // WaitSeconds: how long BeginSession waits
    std::string appName = "Tessaly Exporter";  // AppName (for the .qwc and OpenConnection)
    std::string ownerId;                   // OwnerID, a GUID in braces
    std::string fileId;                    // FileID, a GUID in braces

    bool IsLoopback() const;  // address is 127.0.0.0/8, ::1 or "localhost"
    bool UsesTls() const;     // a certificate and key are set
    std::string Url() const;  // "https://host:port/path" with TLS, else "http://..."
};

// $XDG_CONFIG_HOME/quadrel/webconnector.ini ($HOME/.config when unset).
std::filesystem::path SettingsPath();
// Reads the file (a missing file gives the defaults). A wrong value raises
// quadrel::Error naming the key, the value and the file.
Settings LoadSettings();
Settings LoadSettings(const std::filesystem::path& file);
// Writes UserName and PasswordHash into the file, keeping every other key.
void SaveCredentials(const std::filesystem::path& file, const std::string& userName,
                     const std::string& passwordHash);

// The processor that answers the request-processor names:
// QUADREL_REQUEST_PROCESSOR ("sandbox" or "webconnector", any case), else
// the key RequestProcessor, else the sandbox.
enum class ProcessorChoice { kSandbox, kWebConnector };
ProcessorChoice ChosenProcessor();

}  // namespace webconnector
