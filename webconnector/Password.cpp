// Hashing and checking the Web Connector user's password through OpenSSL.
#include "webconnector/Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace webconnector {
namespace {

// Turns a password into one self-describing text and checks a password against such a text.
// Hashing draws a random salt, derives the hash and joins scheme, iteration count, salt and hash
// with '$'. Checking splits the text again and derives with the salt and count found there, so
// hashes made under another count still verify. No state is kept between calls.
constexpr int kIterations = 200000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string Base64(const unsigned char* data, int size) {
    // Four characters for every three bytes begun: 16 bytes give 24, 32 give 44. EVP_EncodeBlock
    // also writes a closing zero byte, which lands on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, size);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

bool FromBase64(std::string_view text, std::vector<unsigned char>& out) {
    if (text.empty() || text.size() % 4 != 0) return false;
    out.assign(3 * text.size() / 4, 0);
    const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0) return false;
    std::size_t size = static_cast<std::size_t>(written);
    // EVP_DecodeBlock counts padding as decoded bytes: the 24 characters of a 16-byte salt return
    // 18, and the two '=' bring that to 16.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    out.resize(size);
    return true;
}

// The caller sizes `hash` beforehand, as its size sets how many bytes are derived. The password
// goes with its length, so zero bytes inside it count.
bool Derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& hash) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(hash.size()),
                             hash.data()) == 1;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    std::vector<unsigned char> salt(kSaltBytes), hash(kHashBytes);
    // The order matters: when RAND_bytes fails, nothing is derived from the unfilled salt. Failure
    // throws, so no caller gets an unusable hash to store.
    if (RAND_bytes(salt.data(), kSaltBytes) != 1 || !Derive(password, salt, kIterations, hash)) {
        throw std::runtime_error("the system's random generator or OpenSSL failed");
    }
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + Base64(salt.data(), kSaltBytes) + "$" +
           Base64(hash.data(), kHashBytes);
}

bool VerifyPassword(std::string_view password, std::string_view storedHash) {
    constexpr std::string_view kScheme = "pbkdf2-sha256$";
    if (!storedHash.starts_with(kScheme)) return false;
    std::string_view rest = storedHash.substr(kScheme.size());
    const std::size_t first = rest.find('$');
    if (first == std::string_view::npos) return false;
    const std::size_t second = rest.find('$', first + 1);
    if (second == std::string_view::npos) return false;
    // A copy, because strtol needs a terminating zero and the view runs on into the salt.
    const std::string iterationText(rest.substr(0, first));
    char* end = nullptr;
    const long iterations = std::strtol(iterationText.c_str(), &end, 10);
    // The upper bound limits the work a stored text can ask for and keeps the later cast to int in
    // range; a number too large for long comes back as LONG_MAX and fails here too.
    if (iterationText.empty() || *end != '\0' || iterations < 1 || iterations > 10000000) return false;
    std::vector<unsigned char> salt, stored;
    if (!FromBase64(rest.substr(first + 1, second - first - 1), salt) ||
        !FromBase64(rest.substr(second + 1), stored) || stored.empty()) {
        return false;
    }
    std::vector<unsigned char> hash(stored.size());
    if (!Derive(password, salt, static_cast<int>(iterations), hash)) return false;
    // An ordinary memcmp may stop at the first difference, and its timing would then tell how much
    // matched.
    return CRYPTO_memcmp(hash.data(), stored.data(), hash.size()) == 0;
}

}  // namespace webconnector
