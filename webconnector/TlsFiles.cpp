// The TLS files read with OpenSSL: the certificate, the key, their match,
// the key's mode, the certificate's dates and names; and loaded as the
// service's TLS library, GnuTLS, loads them, for the keys it signs with.
#include "webconnector/TlsFiles.h"

#include <gnutls/abstract.h>
#include <gnutls/gnutls.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/text/Alternatives.h"

namespace webconnector {
namespace {

// NIST's floor for keys in use today, and OpenSSL's at its security level 2:
// RSA of 2048 bits.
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
        case EVP_PKEY_RSA_PSS: return "an RSA-PSS key";
        case EVP_PKEY_EC: return "an EC key";
        case EVP_PKEY_DSA: return "a DSA key";
        case EVP_PKEY_ED25519: return "an Ed25519 key";
        case EVP_PKEY_ED448: return "an Ed448 key";
        default: return "a key";
    }
}

// A curve as openssl names it ("P-256"), else as GnuTLS does.
std::string CurveName(gnutls_ecc_curve_t curve) {
    const char* oid = gnutls_ecc_curve_get_oid(curve);
    const int nid = oid != nullptr ? OBJ_txt2nid(oid) : NID_undef;
    if (const char* nist = nid != NID_undef ? EC_curve_nid2nist(nid) : nullptr) return nist;
    const char* name = gnutls_ecc_curve_get_name(curve);
    return name != nullptr ? name : "a curve GnuTLS does not know";
}

// The keys the service's TLS signs with, as kTlsPriorities has it: those
// of an algorithm one of its signatures takes, an EC key's curve one of
// its groups.
struct ServiceKeys {
    std::vector<gnutls_sign_algorithm_t> signatures;
    std::vector<gnutls_ecc_curve_t> curves;

    bool Take(gnutls_pk_algorithm_t algorithm, gnutls_ecc_curve_t curve) const {
        const bool signs = std::ranges::any_of(signatures, [algorithm](gnutls_sign_algorithm_t signature) {
            return gnutls_sign_supports_pk_algorithm(signature, algorithm) != 0;
        });
        return signs && (algorithm != GNUTLS_PK_ECDSA || std::ranges::find(curves, curve) != curves.end());
    }

    // What to make instead, as a user chooses it.
    std::string Said() const {
        std::vector<std::string> names;
        for (const gnutls_ecc_curve_t curve : curves) names.push_back(CurveName(curve));
        return "RSA keys of 2048 bits or more, or EC keys on " + platform::Alternatives(names);
    }
};

// Empty when this computer's GnuTLS does not take the priorities.
std::optional<ServiceKeys> ReadServiceKeys() {
    gnutls_priority_t priorities = nullptr;
    if (gnutls_priority_init(&priorities, kTlsPriorities, nullptr) < 0) return std::nullopt;
    ServiceKeys keys;
    const unsigned* list = nullptr;
    const int signatures = gnutls_priority_sign_list(priorities, &list);
    for (int i = 0; i < signatures; ++i) keys.signatures.push_back(static_cast<gnutls_sign_algorithm_t>(list[i]));
    // The groups that are ECDSA curves: a curve's group has the curve's
    // number. The others (finite-field groups, X25519) are numbers no curve
    // has, so they are matched against GnuTLS's list of curves rather than
    // read as one.
    const int groups = gnutls_priority_group_list(priorities, &list);
    for (int i = 0; i < groups; ++i) {
        for (const gnutls_ecc_curve_t* curve = gnutls_ecc_curve_list(); *curve != GNUTLS_ECC_CURVE_INVALID; ++curve) {
            if (static_cast<unsigned>(*curve) == list[i] && gnutls_ecc_curve_get_pk(*curve) == GNUTLS_PK_ECDSA) {
                keys.curves.push_back(*curve);
            }
        }
    }
    gnutls_priority_deinit(priorities);
    return keys;
}

struct CredentialsFree {
    void operator()(gnutls_certificate_credentials_st* credentials) const {
        gnutls_certificate_free_credentials(credentials);
    }
};
struct PublicKeyFree {
    void operator()(gnutls_pubkey_st* key) const { gnutls_pubkey_deinit(key); }
};

gnutls_datum_t Datum(std::string& bytes) {
    return {reinterpret_cast<unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size())};
}

// A library's sentence without its full stop, to stand inside another.
std::string Clause(const char* text) {
    std::string clause = text != nullptr ? text : "no reason given";
    while (!clause.empty() && clause.back() == '.') clause.pop_back();
    return clause;
}

// The pair, whose key OpenSSL read as `key`, loaded as the listener hands
// it to GnuTLS (the files' bytes); then its key checked against the keys
// the service's TLS signs with, and against the least strength.
void CheckAsTheServiceTakesIt(const Settings& settings, const EVP_PKEY* key, const std::string& makeNew,
                              TlsFilesCheck& check) {
    const std::string certificatePath = settings.certificate.string();
    const std::string keyPath = settings.privateKey.string();
    std::string certificateBytes;
    std::string keyBytes;
    try {
        certificateBytes = platform::ReadFileBytes(settings.certificate);
        keyBytes = platform::ReadFileBytes(settings.privateKey);
    } catch (const quadrel::Error& error) {
        check.problems.push_back(error.Description() + ".");
        return;
    }
    gnutls_certificate_credentials_t made = nullptr;
    int loaded = gnutls_certificate_allocate_credentials(&made);
    const std::unique_ptr<gnutls_certificate_credentials_st, CredentialsFree> credentials(made);
    const gnutls_datum_t certificateDatum = Datum(certificateBytes);
    const gnutls_datum_t keyDatum = Datum(keyBytes);
    if (loaded >= 0) {
        loaded = gnutls_certificate_set_x509_key_mem2(credentials.get(), &certificateDatum, &keyDatum,
                                                     GNUTLS_X509_FMT_PEM, nullptr, 0);
    }
    gnutls_pubkey_t read = nullptr;
    if (loaded >= 0) loaded = gnutls_pubkey_init(&read);
    const std::unique_ptr<gnutls_pubkey_st, PublicKeyFree> publicKey(read);
    if (loaded >= 0) loaded = gnutls_pubkey_import_x509_raw(publicKey.get(), &certificateDatum, GNUTLS_X509_FMT_PEM, 0);
    if (loaded < 0) {
        check.problems.push_back("the service's TLS library (GnuTLS) cannot load the certificate " + certificatePath +
                                 " with the private key " + keyPath + ", though OpenSSL reads them (" +
                                 Clause(gnutls_strerror(loaded)) + "): " + makeNew);
        return;
    }
    const std::optional<ServiceKeys> taken = ReadServiceKeys();
    if (!taken) {
        check.problems.push_back(std::string("this computer's GnuTLS does not take the service's TLS priorities (") +
                                 kTlsPriorities + "): install the GnuTLS of this system's release.");
        return;
    }
    unsigned bits = 0;
    const int number = gnutls_pubkey_get_pk_algorithm(publicKey.get(), &bits);  // negative: an error
    const gnutls_pk_algorithm_t algorithm = number < 0 ? GNUTLS_PK_UNKNOWN : static_cast<gnutls_pk_algorithm_t>(number);
    gnutls_ecc_curve_t curve = GNUTLS_ECC_CURVE_INVALID;
    if (algorithm == GNUTLS_PK_ECDSA) gnutls_pubkey_export_ecc_raw2(publicKey.get(), &curve, nullptr, nullptr, 0);
    if (!taken->Take(algorithm, curve)) {
        const std::string kind = algorithm == GNUTLS_PK_ECDSA ? "an EC key on " + CurveName(curve) : KeyKind(key);
        check.problems.push_back("the private key " + keyPath + " is " + kind +
                                 ", which the service's TLS does not sign with (it takes " + taken->Said() +
                                 "): " + makeNew);
        return;
    }
    if (EVP_PKEY_get_security_bits(key) < kLeastSecurityBits) {
        check.problems.push_back("the private key " + keyPath + " is " + KeyKind(key) + " of " +
                                 std::to_string(EVP_PKEY_get_bits(key)) + " bits, weaker than TLS takes today (" +
                                 taken->Said() + "): " + makeNew);
    }
    if (algorithm == GNUTLS_PK_EDDSA_ED25519 || algorithm == GNUTLS_PK_EDDSA_ED448) {
        check.notes.push_back("the private key " + keyPath + " is " + KeyKind(key) +
                              ": the service serves with it, but Windows' TLS, which the Web Connector uses, takes "
                              "certificates of RSA and EC keys only; if the Web Connector cannot connect, " + makeNew);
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
    } else {
        CheckAsTheServiceTakesIt(settings, key.get(), makeNew, check);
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
