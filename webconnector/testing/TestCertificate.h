// A self-signed certificate for localhost and 127.0.0.1, made when a test
// runs (an EC P-256 key, valid for a day), written as PEM files.
#pragma once

#include <filesystem>

namespace webconnector::testing {

struct TestCertificate {
    std::filesystem::path certificate;  // also the authority a client trusts
    std::filesystem::path privateKey;
};

// Writes "cert.pem" and "key.pem" into `folder`. Raises std::runtime_error.
TestCertificate MakeTestCertificate(const std::filesystem::path& folder);

}  // namespace webconnector::testing
