// The system settings readers and the temporary key counter.
#include "library/framework/SystemSettings.h"

#include <limits>

#include "library/framework/ErrorTable.h"
#include "library/framework/Startup.h"
#include "platform/files/Files.h"
#include "platform/folders/SpecialFolders.h"
#include "platform/ini/IniFile.h"

namespace quadrel {

// Wraps the platform's settings reads so that a missing file, value or folder comes back as empty,
// and numbers temporary keys from two counters in the thread's module state.
std::string ReadIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    if (!platform::FileExists(file)) return {};
    std::string value = platform::ReadIniValue(file, section, key).value_or(std::string());
    if (auto nul = value.find('\0'); nul != std::string::npos) value.resize(nul);
    return value;
}

std::filesystem::path CommonAppDataPath() noexcept {
    try {
        return platform::CommonAppDataFolder().value_or(std::filesystem::path());
    } catch (...) {
        // The function is noexcept, so an exception let through would end the program; it becomes
        // the unknown folder instead.
        return {};
    }
}

namespace {

std::string NextKey(std::int32_t& counter, std::string_view prefix) {
    // Tested before the increment, which would overflow a signed integer. The counter stays at
    // 2147483647, so later calls raise the error too.
    if (counter == std::numeric_limits<std::int32_t>::max()) {
        throw Overflow(std::string(prefix) + std::to_string(counter) + "+1");
    }
    ++counter;
    return std::string(prefix) + std::to_string(counter);
}

}  // namespace

std::string NextPendingKey() { return NextKey(Module().PendingKeyCounter, "Pending"); }

std::string NextTemporaryTxnId(std::string_view kind) { return NextKey(Module().NewTxnCounter, kind); }

}  // namespace quadrel
