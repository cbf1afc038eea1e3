// The certificate and private key the service serves HTTPS with, checked
// as TLS and a key's owner would have them, before anything listens.
//
// Refused: a file that cannot be read or holds no PEM certificate, or no
// PEM private key without a pass phrase (the service starts with nobody to
// type one); a key that is not the certificate's; a key of fewer than 112
// bits of strength (RSA below 2048 bits, EC below 224); a key file others
// may read or write (any group or other permission); a certificate not
// valid yet or expired. Each refusal says how to mend it: most by making a
// new key and certificate, with the command that makes them. Noted, not
// refused: a certificate that does not name the host QBWC calls, or is
// self-signed.
#pragma once

#include <string>
#include <vector>

#include "webconnector/Settings.h"

namespace webconnector {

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
