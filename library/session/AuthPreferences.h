// The application's authorisation preferences, on the library side.
//
// Before its session begins an application tells the request processor
// whether it needs personal data, unattended mode or only reading, which
// QuickBooks editions it supports and whether the authorisation dialog is
// forced. A client fills this object (one per connection object, from
// QBConnection.AuthPreferences) and connects with Connect2 or
// ConnectForSubscriptions2; the connection hands the values to the
// processor and, after a session on a named company file, copies the
// processor's answers back. Every value is stored and handed on unchanged.
#pragma once

#include <cstdint>

namespace quadrel {

// qbPrivateDataAccess
inline constexpr std::int32_t pdpRequired = 1;
inline constexpr std::int32_t pdpOptional = 2;
inline constexpr std::int32_t pdpNotNeeded = 3;
// qbUnattendedMode
inline constexpr std::int32_t umpRequired = 1;
inline constexpr std::int32_t umpOptional = 2;
// qbAuthFlags
inline constexpr std::int32_t SupportQBSimpleStart = 1;
inline constexpr std::int32_t SupportQBPro = 2;
inline constexpr std::int32_t SupportQBPremier = 4;
inline constexpr std::int32_t SupportQBEnterprise = 8;
inline constexpr std::int32_t ForceAuthDialog = static_cast<std::int32_t>(0x80000000u);

class QBConnection;

class AuthPreferences {
public:
    std::int32_t GetPersonalDataPref() const noexcept { return personal_data_; }
    void PutPersonalDataPref(std::int32_t value) noexcept { personal_data_ = value; }
    std::int32_t GetUnattendedModePref() const noexcept { return unattended_mode_; }
    void PutUnattendedModePref(std::int32_t value) noexcept { unattended_mode_ = value; }
    bool GetIsReadOnly() const noexcept { return read_only_; }
    void PutIsReadOnly(bool value) noexcept { read_only_ = value; }
    void PutAuthFlags(std::int32_t flags) noexcept { auth_flags_ = flags; }
    std::int32_t GetAuthFlags() const noexcept { return auth_flags_; }
    bool WasAuthPreferencesObeyed() const noexcept { return obeyed_; }

private:
    friend class QBConnection;
    AuthPreferences() = default;
    void SetWasObeyed(bool value) noexcept { obeyed_ = value; }

    std::int32_t personal_data_ = 0;
    std::int32_t unattended_mode_ = 0;
    bool read_only_ = false;
    std::int32_t auth_flags_ = 0;
    bool obeyed_ = false;
};

}  // namespace quadrel
