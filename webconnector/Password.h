// The Web Connector user's password, stored as a salted slow hash.
//
// The stored form describes itself: "pbkdf2-sha256$<iterations>$<salt>$<hash>",
// salt and hash in base64, PBKDF2-HMAC-SHA256 through OpenSSL with a 16-byte
// salt from the system's generator (RAND_bytes) and a 32-byte hash. The
// password itself is never kept, logged or traced.
#pragma once

#include <string>
#include <string_view>

namespace webconnector {

// Iterations of new hashes (about a quarter second on a desktop of 2024).
inline constexpr int kPasswordIterations = 600'000;

// A salted slow hash of the password, in the stored form.
std::string HashPassword(std::string_view password);
// Constant-time check of a password against a stored hash; false on a
// malformed hash.
bool VerifyPassword(std::string_view password, std::string_view storedHash);
// True when the text has the stored form (the settings reader checks it).
bool IsPasswordHash(std::string_view storedHash);

}  // namespace webconnector
