// Stored authorisation preferences.
#include "platform/requestprocessor/AuthPreferences.h"

namespace platform {

void AuthPreferences::PutAuthFlags(std::int32_t flags) { auth_flags_ = flags; }
void AuthPreferences::PutPersonalDataPref(std::int32_t preference) { personal_data_ = preference; }
void AuthPreferences::PutIsReadOnly(bool readOnly) { read_only_ = readOnly; }
void AuthPreferences::PutUnattendedModePref(std::int32_t preference) { unattended_ = preference; }
bool AuthPreferences::GetIsReadOnly() { return read_only_; }
std::int32_t AuthPreferences::GetPersonalDataPref() { return personal_data_; }
std::int32_t AuthPreferences::GetUnattendedModePref() { return unattended_; }
bool AuthPreferences::WasAuthPreferencesObeyed() { return obeyed_; }

}  // namespace platform
