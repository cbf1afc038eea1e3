// The stored form of the Web Connector user's password: a salted slow hash.
#pragma once

#include <string>
#include <string_view>

namespace webconnector {

// PBKDF2-HMAC-SHA256 with a random salt, as "pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>".
std::string HashPassword(std::string_view password);
// Constant-time check of a password against a stored hash; false on a malformed hash.
bool VerifyPassword(std::string_view password, std::string_view storedHash);

}  // namespace webconnector
