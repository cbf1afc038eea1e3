// Tests of the password hash: a salted hash that verifies its password
// only, and stored forms that are malformed or tampered with.
#include "webconnector/Password.h"

#include <gtest/gtest.h>

namespace webconnector {
namespace {

// Both tests make fresh hashes and hand them, or texts edited or built in the same form, to
// VerifyPassword. The first tries near misses, repeated hashing and unusual bytes; the second
// tries damaged stored forms. Salts are random, so no expected hash is written out.
TEST(webconnector_Password, AHashVerifiesItsPasswordOnly) {
    const std::string hash = HashPassword("correct horse");
    EXPECT_TRUE(hash.starts_with("pbkdf2-sha256$600000$")) << hash;
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_TRUE(VerifyPassword("correct horse", hash));
    for (const char* other : {"", "correct hors", "correct horse ", "Correct horse", "correct horsf"}) {
        EXPECT_FALSE(VerifyPassword(other, hash)) << other;
    }
    // Salted: the same password hashes differently each time.
    const std::string again = HashPassword("correct horse");
    EXPECT_NE(again, hash);
    EXPECT_TRUE(VerifyPassword("correct horse", again));
    // Any byte passes, an empty password too.
    const std::string odd = HashPassword(std::string("p\0w\xC3\xA9", 5));
    // The explicit length 5 keeps the zero byte and what follows it; a plain literal would end at
    // "p", the password refused next.
    EXPECT_TRUE(VerifyPassword(std::string("p\0w\xC3\xA9", 5), odd));
    EXPECT_FALSE(VerifyPassword("p", odd));
    EXPECT_TRUE(VerifyPassword("", HashPassword("")));
}

TEST(webconnector_Password, MalformedOrTamperedHashesVerifyNothing) {
    const std::string hash = HashPassword("pw");
    const std::size_t last = hash.rfind('$');
    std::string flipped = hash;
    // Swapping one Base64 letter for another keeps the text decodable, so the right password is
    // refused by the comparison and not by the parsing.
    flipped[last + 1] = flipped[last + 1] == 'A' ? 'B' : 'A';
    std::string fewer = hash;
    fewer.replace(fewer.find("600000"), 6, "600001");
    const std::string salt = "$AAAAAAAAAAAAAAAAAAAAAA==$";
    const std::string zeros = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    // The forms fail at different steps: "sha1" at the prefix, "six" at the number, 10000001 one
    // past the upper bound, "!!!!" in the decoder. A trailing '$' stays in the hash text, whose
    // length is then no multiple of four.
    for (const std::string& stored :
         {std::string(), std::string("pw"), flipped, fewer, hash.substr(0, hash.size() - 4),
          "pbkdf2-sha1$600000" + salt + zeros, "pbkdf2-sha256$9999" + salt + zeros,
          "pbkdf2-sha256$10000001" + salt + zeros, "pbkdf2-sha256$six" + salt + zeros,
          "pbkdf2-sha256$600000" + salt + zeros + "$", "pbkdf2-sha256$600000$!!!!" + zeros.substr(0, 20) + "$" + zeros,
          "pbkdf2-sha256$600000" + salt + "AAAA"}) {
        EXPECT_FALSE(VerifyPassword("pw", stored)) << stored;
    }
    EXPECT_TRUE(IsPasswordHash("pbkdf2-sha256$600000" + salt + zeros));
    EXPECT_FALSE(IsPasswordHash("pbkdf2-sha256$600000" + salt + "AAAA"));
}

}  // namespace
}  // namespace webconnector
