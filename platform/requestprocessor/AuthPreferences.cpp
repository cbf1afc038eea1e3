// Stored authorisation preferences, and the default remote form of
// OpenConnection shared by every processor.
#include "platform/requestprocessor/AuthPreferences.h"

#include "platform/requestprocessor/RequestProcessor.h"

namespace platform {

void AuthPreferences::PutAuthFlags(std::int32_t flags) { auth_flags_ = flags; }
void AuthPreferences::PutPersonalDataPref(std::int32_t preference) { personal_data_ = preference; }
void AuthPreferences::PutIsReadOnly(bool readOnly) { read_only_ = readOnly; }
void AuthPreferences::PutUnattendedModePref(std::int32_t preference) { unattended_ = preference; }
bool AuthPreferences::GetIsReadOnly() { return read_only_; }
std::int32_t AuthPreferences::GetPersonalDataPref() { return personal_data_; }
std::int32_t AuthPreferences::GetUnattendedModePref() { return unattended_; }
bool AuthPreferences::WasAuthPreferencesObeyed() { return obeyed_; }

void RequestProcessor::OpenConnection(const std::string& appId, const std::string& appName,
                                      const std::string& /*identifier*/) {
    OpenConnection(appId, appName);
}

}  // namespace platform
