// The TLS files read with OpenSSL: the certificate, the key, their match,
// the key's strength and mode, the certificate's dates and names.
#include "webconnector/TlsFiles.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace webconnector {
namespace {

// NIST's floor for keys in use today, and OpenSSL's at its security level 2:
// RSA of 2048 bits, EC of 224.
constexpr int kLeastSecurityBits = 112;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

std::string OpenSslReason() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "not a PEM file of that kind";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// A path as a POSIX shell reads it.
std::string Quoted(const std::string& text) {
    if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                "/._-+=:@,") == std::string::npos) {
        return text;
    }
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string When(const ASN1_TIME* time) {
    std::tm parts{};
    if (ASN1_TIME_to_tm(time, &parts) != 1) return "a date it cannot read";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
    return text;
}

std::string KeyKind(const EVP_PKEY* key) {
    switch (EVP_PKEY_get_base_id(key)) {
        case EVP_PKEY_RSA: return "an RSA key";
        case EVP_PKEY_EC: return "an EC key";
        case EVP_PKEY_DSA: return "a DSA key";
        default: return "a key";
    }
}

}  // namespace

std::string NewCertificateCommands(const Settings& settings) {
    const std::string host = settings.UrlHost();
    const std::string key = Quoted(settings.privateKey.string());
    return "openssl req -x509 -newkey rsa:3072 -sha256 -days 825 -nodes -keyout " + key + " -out " +
           Quoted(settings.certificate.string()) + " -subj " + Quoted("/CN=" + host) + " -addext " +
           Quoted("subjectAltName=DNS:" + host) + " && chmod 600 " + key;
}

TlsFilesCheck CheckTlsFiles(const Settings& settings) {
    TlsFilesCheck check;
    const std::string certificatePath = settings.certificate.string();
    const std::string keyPath = settings.privateKey.string();
    const std::string makeNew = "make a new key and certificate: " + NewCertificateCommands(settings);

    std::unique_ptr<std::FILE, FileCloser> certificateFile(std::fopen(certificatePath.c_str(), "r"));
    if (!certificateFile) {
        check.problems.push_back("the Certificate file " + certificatePath + " cannot be read.");
        return check;
    }
    std::unique_ptr<X509, X509Free> certificate(PEM_read_X509(certificateFile.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        check.problems.push_back("the Certificate file " + certificatePath + " holds no PEM certificate: " +
                                 OpenSslReason() + ".");
        return check;
    }
    struct stat status{};
    if (::stat(keyPath.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        check.problems.push_back("the private key " + keyPath + " may be read or changed by others (mode " + mode +
                                 "): run chmod 600 " + Quoted(keyPath) +
                                 ", and since others could read it, " + makeNew);
    }
    std::unique_ptr<std::FILE, FileCloser> keyFile(std::fopen(keyPath.c_str(), "r"));
    if (!keyFile) {
        check.problems.push_back("the PrivateKey file " + keyPath + " cannot be read.");
        return check;
    }
    // No pass phrase: the service starts without anybody to type one.
    const auto noPassPhrase = [](char*, int, int, void*) { return 0; };
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_PrivateKey(keyFile.get(), nullptr, noPassPhrase, nullptr));
    if (!key) {
        check.problems.push_back("the PrivateKey file " + keyPath +
                                 " holds no PEM private key without a pass phrase: " + OpenSslReason() + ".");
        return check;
    }
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        ERR_clear_error();
        check.problems.push_back("the private key " + keyPath + " does not belong to the certificate " +
                                 certificatePath + ".");
    }
    if (EVP_PKEY_get_security_bits(key.get()) < kLeastSecurityBits) {
        check.problems.push_back("the private key " + keyPath + " is " + KeyKind(key.get()) + " of " +
                                 std::to_string(EVP_PKEY_get_bits(key.get())) +
                                 " bits, weaker than TLS takes today (RSA of 2048 bits or more, EC of 256): " +
                                 makeNew);
    }
    if (X509_cmp_current_time(X509_get0_notBefore(certificate.get())) > 0) {
        check.problems.push_back("the certificate " + certificatePath + " is valid only from " +
                                 When(X509_get0_notBefore(certificate.get())) +
                                 " (check this computer's clock, or " + makeNew + ")");
    }
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) < 0) {
        check.problems.push_back("the certificate " + certificatePath + " expired on " +
                                 When(X509_get0_notAfter(certificate.get())) + ": " + makeNew);
    }
    const std::string host = settings.UrlHost();
    if (X509_check_host(certificate.get(), host.c_str(), host.size(), 0, nullptr) != 1) {
        check.notes.push_back("the certificate does not name " + host +
                              ": the Web Connector cannot verify the service (QBWC1048) unless it calls a name the "
                              "certificate holds.");
    }
    if (X509_check_issued(certificate.get(), certificate.get()) == X509_V_OK) {
        check.notes.push_back("the certificate is self-signed: install it as trusted on the QuickBooks computer.");
    }
    return check;
}

}  // namespace webconnector
