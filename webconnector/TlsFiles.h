// The certificate and private key the service serves HTTPS with, checked
// as TLS and a key's owner would have them, before anything listens.
//
// Refused: a file that cannot be read or holds no PEM certificate, or no
// PEM private key without a pass phrase (the service starts with nobody to
// type one); a key that is not the certificate's; a pair the service's TLS
// library (GnuTLS) cannot load, though OpenSSL reads it; a key the
// service's TLS cannot sign with (kTlsPriorities: a DSA key, an EC key on a
// curve other than its groups, P-256, P-384 and P-521); a key of fewer
// than 112 bits of strength (RSA below 2048 bits); a key file others may
// read or write (any group or other permission); a certificate not valid
// yet or expired. Each refusal says how to mend it: most by making a new
// key and certificate, with the command that makes them. Noted, not
// refused: a certificate that does not name the host QBWC calls, or is
// self-signed; an Ed25519 or Ed448 key, which the service serves with but
// Windows' TLS, the Web Connector's, does not take.
#pragma once

#include <string>
#include <vector>

#include "webconnector/Settings.h"

namespace webconnector {

// What the service's TLS offers (GnuTLS priorities): TLS 1.3, and 1.2 with
// ephemeral elliptic-curve keys and AEAD ciphers only: no static-RSA key
// exchange, no CBC, no SHA-1 MACs. The keys CheckTlsFiles takes follow
// from it.
inline constexpr const char* kTlsPriorities =
    "SECURE:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-KX-ALL:+ECDHE-ECDSA:+ECDHE-RSA:-CIPHER-ALL:+AES-256-GCM:"
    "+AES-128-GCM:+CHACHA20-POLY1305:-MAC-ALL:+AEAD:%SERVER_PRECEDENCE";

struct TlsFilesCheck {
    std::vector<std::string> problems;  // each refuses the files: the service does not start
    std::vector<std::string> notes;     // worth telling, not refusing
};

// The settings' Certificate and PrivateKey checked (both set).
TlsFilesCheck CheckTlsFiles(const Settings& settings);

// The commands that make a new key and certificate for the host QBWC calls,
// at the settings' paths, the key readable by its owner only.
std::string NewCertificateCommands(const Settings& settings);

}  // namespace webconnector
