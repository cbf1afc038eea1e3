// The request processor's authorisation preferences.
//
// An application states before its session begins whether it needs personal
// data, unattended mode, only reading, and which QuickBooks editions it
// supports; after the session the processor says whether it obeyed. Every
// value is stored and handed back unchanged. The members are virtual so that
// a recording processor can log each call.
#pragma once

#include <cstdint>

namespace platform {

// qbAuthFlags bits.
inline constexpr std::int32_t kSupportQBSimpleStart = 1;
inline constexpr std::int32_t kSupportQBPro = 2;
inline constexpr std::int32_t kSupportQBPremier = 4;
inline constexpr std::int32_t kSupportQBEnterprise = 8;
inline constexpr std::int32_t kForceAuthDialog = static_cast<std::int32_t>(0x80000000u);

class AuthPreferences {
public:
    virtual ~AuthPreferences() = default;

    virtual void PutAuthFlags(std::int32_t flags);
    virtual void PutPersonalDataPref(std::int32_t preference);
    virtual void PutIsReadOnly(bool readOnly);
    virtual void PutUnattendedModePref(std::int32_t preference);
    virtual bool GetIsReadOnly();
    virtual std::int32_t GetPersonalDataPref();
    virtual std::int32_t GetUnattendedModePref();
    virtual bool WasAuthPreferencesObeyed();

    // For the processor that owns the object.
    std::int32_t AuthFlags() const noexcept { return auth_flags_; }
    void SetWasObeyed(bool obeyed) noexcept { obeyed_ = obeyed; }

private:
    std::int32_t auth_flags_ = 0;
    std::int32_t personal_data_ = 0;
    std::int32_t unattended_ = 0;
    bool read_only_ = false;
    bool obeyed_ = false;
};

}  // namespace platform
