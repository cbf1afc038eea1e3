// Tickets through OpenSSL's generator (seeded by the system's).
#include "webconnector/Ticket.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace webconnector {

std::string NewTicket() {
    unsigned char bits[16];
    if (RAND_bytes(bits, sizeof bits) != 1) throw std::runtime_error("the system's random generator failed");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string ticket;
    for (const unsigned char byte : bits) {
        ticket += kDigits[byte >> 4];
        ticket += kDigits[byte & 15];
    }
    OPENSSL_cleanse(bits, sizeof bits);
    return ticket;
}

bool SameTicket(std::string_view given, std::string_view expected) {
    if (expected.empty() || given.size() != expected.size()) return false;
    return CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace webconnector
