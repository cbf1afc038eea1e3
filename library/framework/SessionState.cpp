// The per-thread session record and its test support.
#include "library/framework/SessionState.h"

#include <charconv>
#include <utility>

namespace quadrel {

// Gives each thread its own record, built at that thread's first call, and lets a test edit it in
// place. The scope copies the record on entry and its setters write to the live one, so the
// destructor's move undoes them all together.
SessionState& Session() noexcept {
    thread_local SessionState state;
    return state;
}

ScopedSessionForTesting::ScopedSessionForTesting() : saved_(Session()) {}

ScopedSessionForTesting::~ScopedSessionForTesting() { Session() = std::move(saved_); }

ScopedSessionForTesting& ScopedSessionForTesting::Version(double version, std::string_view edition) {
    auto& s = Session();
    s.SessionVersion = Amount::FromDouble(version);
    char digits[32];
    // Fixed notation with one decimal keeps the zero: 3.0 with "UK" gives "UK3.0", where the
    // shortest form would give "UK3".
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, version, std::chars_format::fixed, 1);
    (void)ec;
    s.VersionText = std::string(edition) + std::string(digits, end);
    s.IsNonUS = edition == "CA" || edition == "UK" || edition == "AU" || edition == "OZ";
    s.IsUK = edition == "UK";
    s.IsAU = edition == "AU" || edition == "OZ";
    return *this;
}

// Call it after Version, which sets this flag again from the edition.
ScopedSessionForTesting& ScopedSessionForTesting::NonUS(bool non_us) {
    Session().IsNonUS = non_us;
    return *this;
}

ScopedSessionForTesting& ScopedSessionForTesting::PersonalDataAllowed(bool allowed) {
    Session().PersonalDataAllowed = allowed;
    return *this;
}

ScopedSessionForTesting& ScopedSessionForTesting::Connected(std::string ticket) {
    Session().SessionTicket = std::move(ticket);
    return *this;
}

ScopedSessionForTesting& ScopedSessionForTesting::ErrorMode(bool on) {
    Session().ErrorMode = on;
    return *this;
}

}  // namespace quadrel
