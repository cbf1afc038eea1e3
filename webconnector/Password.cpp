// PBKDF2-HMAC-SHA256 password hashes through OpenSSL.
#include "webconnector/Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "platform/error/Error.h"

namespace webconnector {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// The iterations a stored hash may name: fewer is too weak to trust, more
// would let an edited file stall every check.
constexpr int kFewestIterations = 10'000;
constexpr int kMostIterations = 10'000'000;

using Bytes = std::vector<unsigned char>;

std::string Base64(const Bytes& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<Bytes> FromBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    Bytes bytes(text.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (decoded < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    if (text.ends_with("==")) padding = 2;
    else if (text.ends_with('=')) padding = 1;
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    return bytes;
}

Bytes Derive(std::string_view password, const Bytes& salt, int iterations) {
    Bytes hash(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(hash.size()),
                          hash.data()) != 1) {
        throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "WebConnector",
                             "OpenSSL could not derive the password hash.");
    }
    return hash;
}

struct StoredHash {
    int iterations = 0;
    Bytes salt;
    Bytes hash;
};

std::optional<StoredHash> Parse(std::string_view text) {
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t end = text.find('$');
        if ((end == std::string_view::npos) != (i + 1 == parts.size())) return std::nullopt;
        parts[i] = text.substr(0, end);
        if (end != std::string_view::npos) text.remove_prefix(end + 1);
    }
    if (parts[0] != kScheme) return std::nullopt;
    StoredHash stored;
    const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), stored.iterations);
    if (error != std::errc() || end != parts[1].data() + parts[1].size()) return std::nullopt;
    if (stored.iterations < kFewestIterations || stored.iterations > kMostIterations) return std::nullopt;
    auto salt = FromBase64(parts[2]);
    auto hash = FromBase64(parts[3]);
    if (!salt || !hash || salt->size() < 8 || hash->size() != kHashBytes) return std::nullopt;
    stored.salt = std::move(*salt);
    stored.hash = std::move(*hash);
    return stored;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    Bytes salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
        throw quadrel::Error(quadrel::platform_errors::kInvalidProcedureCall, "WebConnector",
                             "The system's random generator gave no salt for the password hash.");
    }
    const Bytes hash = Derive(password, salt, kPasswordIterations);
    return std::string(kScheme) + "$" + std::to_string(kPasswordIterations) + "$" + Base64(salt) + "$" + Base64(hash);
}

bool VerifyPassword(std::string_view password, std::string_view storedHash) {
    const std::optional<StoredHash> stored = Parse(storedHash);
    if (!stored) return false;
    const Bytes hash = Derive(password, stored->salt, stored->iterations);
    return CRYPTO_memcmp(hash.data(), stored->hash.data(), kHashBytes) == 0;
}

bool IsPasswordHash(std::string_view storedHash) { return Parse(storedHash).has_value(); }

}  // namespace webconnector
