// The quadrel-webconnector command: the password read from standard input
// verifies and another does not, the .qwc it writes names the service and
// the settings' identities, check tells usable settings from broken ones,
// with certificates made here with OpenSSL; serve not set up says in one
// line what to do and writes nothing, in a home mounted read-only too; a
// wrong command line is named.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/testing/TemporaryFolder.h"
#include "platform/folders/testing/ScopedEnvironment.h"
#include "webconnector/Password.h"
#include "webconnector/Settings.h"

namespace {

namespace fs = std::filesystem;

// What one run of the program left behind. exitCode stays -1 when the program did not exit by
// itself, for instance when a signal ended it. A run through RunOnTerminal has both streams mixed
// in out and leaves err empty, as a terminal does not tell them apart.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The exit status of a run whose folder could not be mounted read-only.
constexpr int kNoReadOnlyMount = 125;

// Mounts `folder` read-only for this process and what it starts, as the
// unit's ProtectHome=read-only does: in a mount namespace of its own, and
// a user namespace of its own unless it runs as root. Keeps the flags the
// mount has (a user namespace may not drop them).
bool MountReadOnly(const fs::path& folder) {
    // Both ids are read before unshare: inside a new user namespace that has no mapping yet, the
    // process would see the overflow ids instead of its own, and the maps written below would name
    // the wrong user.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        // Asking for both namespaces in one call makes the kernel create the user namespace first,
        // so that it owns the mount namespace and an ordinary user gains the right to mount there.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // The map files under /proc take their whole content in a single write, so there is no
        // loop for the rest of a short write; anything less than the full text counts as failure.
        const auto write = [](const char* file, const std::string& text) {
            const int descriptor = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool written = descriptor >= 0 && ::write(descriptor, text.data(), text.size()) == ssize_t(text.size());
            if (descriptor >= 0) ::close(descriptor);
            return written;
        };
        // The order matters: without privileges the kernel refuses gid_map until setgroups is
        // denied. The maps are identities of length one, for uid 1000 the text "1000 1000 1", so
        // the program started later keeps its own uid and gid and still owns its files.
        if (!write("/proc/self/setgroups", "deny") ||
            !write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            return false;
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    struct statvfs facts{};
    // Making the tree private comes first, so that the mounts below do not spread to the namespace
    // the tests run in. Binding the folder onto itself turns it into a mount point, which a
    // remount needs. statvfs must come after that bind, so that it reports the flags of the mount
    // about to be changed.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        ::statvfs(folder.c_str(), &facts) != 0) {
        return false;
    }
    unsigned long kept = 0;
    // The ST_ bits that statvfs reports and the MS_ bits that mount takes are not the same numbers
    // throughout: ST_RELATIME is 4096 in glibc, MS_RELATIME is 1 << 21. Each flag is therefore
    // translated by pair instead of passing f_flag on.
    for (const auto& [has, flag] : {std::pair{ST_NOSUID, MS_NOSUID}, std::pair{ST_NODEV, MS_NODEV},
                                   std::pair{ST_NOEXEC, MS_NOEXEC}, std::pair{ST_NOATIME, MS_NOATIME},
                                   std::pair{ST_NODIRATIME, MS_NODIRATIME}, std::pair{ST_RELATIME, MS_RELATIME}}) {
        if ((facts.f_flag & has) != 0) kept |= flag;
    }
    // With MS_BIND, the remount changes the flags of this one mount and not those of the file
    // system behind it. It sets the flags anew, so what is missing from kept would be dropped, and
    // in a user namespace the call would then fail for a flag that is locked.
    return ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | kept, nullptr) == 0;
}

// A self-signed certificate for `host` and its key, written as PEM files.
struct MadeCertificate {
    fs::path certificate;
    fs::path key;
};

// A key of `kind`: "rsa:BITS", "dsa:BITS", "ED25519", "explicit P-256" (an
// EC key that carries its curve's parameters instead of its name), or an
// EC curve's name.
EVP_PKEY* MakeKey(const std::string& kind) {
    // "rsa:2048" loses its first four characters and becomes 2048. A kind without a number after
    // the colon makes std::stoul throw, which fails the test.
    if (kind.starts_with("rsa:")) return EVP_RSA_gen(std::stoul(kind.substr(4)));
    if (kind == "ED25519") return EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    EVP_PKEY* made = nullptr;
    if (kind.starts_with("dsa:")) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr), EVP_PKEY_CTX_free);
        // DSA takes two steps: a first context generates the domain parameters of the wanted size,
        // a second one, made from them, generates the key. If a step fails, made stays null and
        // MakeCertificate reports the kind.
        EVP_PKEY* parameters = nullptr;
        if (EVP_PKEY_paramgen_init(context.get()) == 1 &&
            EVP_PKEY_CTX_set_dsa_paramgen_bits(context.get(), std::stoi(kind.substr(4))) == 1) {
            EVP_PKEY_paramgen(context.get(), &parameters);
        }
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> keys(
            EVP_PKEY_CTX_new_from_pkey(nullptr, parameters, nullptr), EVP_PKEY_CTX_free);
        if (EVP_PKEY_keygen_init(keys.get()) == 1) EVP_PKEY_keygen(keys.get(), &made);
        // The second context holds a reference of its own to the parameters, so this one can be
        // given up here; on null, EVP_PKEY_free does nothing.
        EVP_PKEY_free(parameters);
        return made;
    }
    // The prefix with its space is nine characters long, so "explicit P-256" leaves the curve name
    // "P-256". Kinds that match no earlier prefix arrive here and are taken as curve names as they
    // stand.
    const bool explicitCurve = kind.starts_with("explicit ");
    // The parameter array below stores pointers into these two strings and copies nothing, so they
    // are named, writable variables that live until the key is generated. The length 0 passed with
    // them lets OpenSSL measure the text itself.
    std::string curve = explicitCurve ? kind.substr(9) : kind;
    std::string encoding = explicitCurve ? "explicit" : "named_curve";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, curve.data(), 0),
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_EC_ENCODING, encoding.data(), 0),
        OSSL_PARAM_construct_end(),
    };
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
    // The parameters can be set only once the context has been initialised for key generation. An
    // unknown curve leaves made null.
    if (EVP_PKEY_keygen_init(context.get()) == 1 && EVP_PKEY_CTX_set_params(context.get(), parameters) == 1) {
        EVP_PKEY_generate(context.get(), &made);
    }
    return made;
}

// A key of `keyKind` (MakeKey), the key file of `keyMode`.
MadeCertificate MakeCertificate(const fs::path& folder, const std::string& name, const std::string& host,
                                long validFromSeconds, long validToSeconds, const std::string& keyKind = "P-256",
                                fs::perms keyMode = fs::perms::owner_read | fs::perms::owner_write) {
    // Owns the key until the function returns. X509_set_pubkey takes its own hold on the public
    // part, so the same key can go on to sign the certificate and be written to its file.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(MakeKey(keyKind), EVP_PKEY_free);
    EXPECT_TRUE(key != nullptr) << keyKind;
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    // The field counts from zero, so 2 stands for X.509 version 3, the version that allows
    // extensions such as the alternative name added below. Everything from here to the signature
    // must be set before X509_sign, as the signature covers it.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Both limits are offsets in seconds from now. 0 and 86400 give a certificate valid for a day
    // from this moment, -7200 and -3600 one that ended an hour ago, 3600 and 7200 one that starts
    // in an hour.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), validFromSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), validToSeconds);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1,
                               -1, 0);
    // Issuer and subject being the same name, together with the signature by its own key, is what
    // makes the certificate self-signed. The subject must be complete by now, since its content is
    // copied.
    X509_set_issuer_name(certificate.get(), subject);
    const std::string alternative = "DNS:" + host;
    X509_EXTENSION* extension =
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, alternative.c_str());
    // Position -1 appends the extension. The certificate gets a copy, so the one made here is
    // still owned by this function and is freed next.
    X509_add_ext(certificate.get(), extension, -1);
    X509_EXTENSION_free(extension);
    // An Edwards key signs the whole certificate, with no digest of its own.
    X509_sign(certificate.get(), key.get(), EVP_PKEY_is_a(key.get(), "ED25519") ? nullptr : EVP_sha256());
    MadeCertificate made{folder / (name + ".crt"), folder / (name + ".key")};
    std::FILE* file = std::fopen(made.certificate.c_str(), "w");
    PEM_write_X509(file, certificate.get());
    std::fclose(file);
    file = std::fopen(made.key.c_str(), "w");
    PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    // The mode is set after writing because fopen creates the file under the umask of whoever runs
    // the tests. Setting it explicitly gives exactly keyMode, which the case of a key that others
    // can read depends on.
    fs::permissions(made.key, keyMode);
    return made;
}

// Runs the real program as a child process and looks at its exit status, its output and the
// settings file it leaves. GoogleTest makes a new fixture object for each test, so settings stored
// by one test do not reach another; runs within a test share them.
class webconnector_Tool : public ::testing::Test {
protected:
    // The variables are set in the test process itself and reach the program through fork and
    // exec. Both folders lie in the temporary home, so the settings of whoever runs the tests are
    // neither read nor changed.
    void SetUp() override {
        env_.Set("HOME", home_.Path().string());
        env_.Set("XDG_CONFIG_HOME", (home_ / "config").string());
        env_.Set(webconnector::kProcessorVariable, std::nullopt);
    }

    // Runs the program with `args`, standard input from `input`; with
    // `journal`, its standard error is what JOURNAL_STREAM names, as under
    // systemd; `readOnly`, a folder it sees mounted read-only (ends with
    // kNoReadOnlyMount, the reason on standard error, where that cannot be).
    ToolRun Run(const std::vector<std::string>& args, const std::string& input = "", bool journal = false,
                const fs::path& readOnly = {}) {
        // The three files lie directly in home_, and each Run uses them again. A test that wants
        // to see an empty home therefore has to give the program a folder below home_.
        const fs::path inPath = home_ / "stdin.txt";
        const fs::path outPath = home_ / "stdout.txt";
        const fs::path errPath = home_ / "stderr.txt";
        // Input from a file cannot block either side the way a pipe can, and it ends by itself: an
        // empty input is an immediate end of file. It is also no terminal, so the program reads
        // the password without a dialogue.
        platform::WriteFileAtomically(inPath, input);
        const pid_t child = ::fork();
        if (child == 0) {
            const int in = ::open(inPath.c_str(), O_RDONLY);
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            // systemd names the journal's stream as device:inode of standard error, so the stat
            // must be taken after dup2 has put the file on descriptor 2. Otherwise the variable is
            // removed, as the tests may themselves run under systemd and would hand their own
            // value down.
            struct stat stream{};
            if (journal && ::fstat(2, &stream) == 0) {
                const std::string named = std::to_string(stream.st_dev) + ":" + std::to_string(stream.st_ino);
                ::setenv("JOURNAL_STREAM", named.c_str(), 1);
            } else {
                ::unsetenv("JOURNAL_STREAM");
            }
            // Done after the output files are open: their descriptors keep working even if the
            // mount covers them. It happens in the child, so the read-only view ends with the
            // program and the test process keeps its own view of the folder.
            if (!readOnly.empty() && !MountReadOnly(readOnly)) {
                const std::string why = "cannot mount " + readOnly.string() + " read-only here: " + std::strerror(errno);
                (void)!::write(2, why.data(), why.size());
                ::_exit(kNoReadOnlyMount);
            }
            // argv points into tool and copies, which must not change or go away before execv
            // replaces the process. execv wants writable strings and a null pointer at the end. If
            // it returns, _exit leaves with 127 without running the exit handlers and buffers
            // inherited from the test process.
            std::string tool = QUADREL_WEBCONNECTOR_TOOL;
            std::vector<std::string> copies = args;
            std::vector<char*> argv{tool.data()};
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        // Waits without a time limit, so the arguments must make the program end by itself. The
        // output files are read after that, when they are complete.
        int status = 0;
        ::waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, platform::ReadFileBytes(outPath),
                platform::ReadFileBytes(errPath)};
    }

    // Runs the program on a terminal of its own, typing each of `lines` once
    // it has asked; what the terminal showed comes back in `out`.
    ToolRun RunOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& lines) {
        // forkpty gives the child a new terminal as its controlling terminal and as all three
        // standard streams, so that it can ask questions and switch echo off. The parent keeps the
        // other end in terminal, reading what is shown and writing what is typed.
        int terminal = -1;
        const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) {
            std::string tool = QUADREL_WEBCONNECTOR_TOOL;
            std::vector<std::string> copies = args;
            std::vector<char*> argv{tool.data()};
            for (std::string& arg : copies) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        std::string shown;
        // The time limit is one of silence, not of the whole reading: poll starts anew after each
        // piece. On Linux, read fails once the program has closed its side, which ends the loop
        // before the time is up.
        const auto readFor = [&](int milliseconds) {
            pollfd ready{terminal, POLLIN, 0};
            char buffer[512];
            while (::poll(&ready, 1, milliseconds) > 0) {
                const ssize_t got = ::read(terminal, buffer, sizeof buffer);
                if (got <= 0) break;
                shown.append(buffer, std::size_t(got));
            }
        };
        for (const std::string& line : lines) {
            // A pause of 300 ms is taken as the sign that the program has asked and waits. Typing
            // sooner could reach the terminal while echo is still on, and the password would show
            // up in the output.
            readFor(300);
            const std::string typed = line + "\n";
            EXPECT_EQ(::write(terminal, typed.data(), typed.size()), ssize_t(typed.size()));
        }
        // Collects the rest until the program closes the terminal or is silent for three seconds.
        // This comes before waitpid, because a program blocked on a full terminal buffer would not
        // end.
        readFor(3000);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(terminal);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown, ""};
    }

    // Replaces the whole file, so a test that wants to keep a stored user name or hash must put it
    // into body again. Body is lines of the form Name=value, each with its line end, since the
    // section heading is put in front.
    void WriteSettings(const std::string& body) {
        platform::CreateFolders(SettingsFile().parent_path());
        platform::WriteFileAtomically(SettingsFile(), "[WebConnector]\n" + body);
    }
    // Must match the XDG_CONFIG_HOME from SetUp. A test that changes that variable can no longer
    // find the program's settings through this path.
    fs::path SettingsFile() const { return home_ / "config" / "quadrel" / "webconnector.ini"; }

    platform::TemporaryFolder home_;
    platform::ScopedEnvironment env_;
};

TEST_F(webconnector_Tool, PasswordFromStandardInputVerifiesAndAnotherDoesNot) {
    const ToolRun run = Run({"password", "--user", "ann"}, "open sesame\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Neither stream may repeat the password, hence the search through both at once.
    EXPECT_EQ((run.out + run.err).find("open sesame"), std::string::npos);
    const webconnector::Settings settings = webconnector::LoadSettings(SettingsFile());
    EXPECT_EQ(settings.userName, "ann");
    EXPECT_TRUE(webconnector::VerifyPassword("open sesame", settings.passwordHash));
    EXPECT_FALSE(webconnector::VerifyPassword("open sesame!", settings.passwordHash));
    EXPECT_EQ(platform::ReadTextFile(SettingsFile()).find("open sesame"), std::string::npos);
    // The folder password made, and the file, are the user's alone.
    EXPECT_EQ(fs::status(SettingsFile().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // The mask leaves the nine permission bits, so that set-group-ID or similar bits do not
    // disturb the comparison: the folder has to be 0700, the file 0600.
    EXPECT_EQ(fs::status(SettingsFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Without --user the stored name stays; a line end of Windows is no part of the password.
    ASSERT_EQ(Run({"password"}, "second\r\n").exitCode, 0);
    const webconnector::Settings again = webconnector::LoadSettings(SettingsFile());
    EXPECT_EQ(again.userName, "ann");
    // A new password must not bring a new identity: qwc writes this FileID into the .qwc, and one
    // written earlier still has to agree with the settings.
    EXPECT_EQ(again.fileId, settings.fileId);
    EXPECT_TRUE(webconnector::VerifyPassword("second", again.passwordHash));
}

TEST_F(webconnector_Tool, PasswordFromTheTerminalIsAskedTwiceUnseen) {
    // Three lines are typed because nothing is stored yet: the program asks for the user name
    // first, then for the password twice.
    const ToolRun typed = RunOnTerminal({"password"}, {"bob", "hidden words", "hidden words"});
    ASSERT_EQ(typed.exitCode, 0) << typed.out;
    EXPECT_NE(typed.out.find("Password again: "), std::string::npos) << typed.out;
    EXPECT_EQ(typed.out.find("hidden words"), std::string::npos) << "echoed: " << typed.out;
    const webconnector::Settings settings = webconnector::LoadSettings(SettingsFile());
    EXPECT_EQ(settings.userName, "bob");
    EXPECT_TRUE(webconnector::VerifyPassword("hidden words", settings.passwordHash));

    // Now two lines are enough, since bob is stored from the run above. The two passwords differ,
    // so the run ends with 1 and the last check finds the earlier hash still in force.
    const ToolRun differing = RunOnTerminal({"password"}, {"one", "two"});
    EXPECT_EQ(differing.exitCode, 1);
    EXPECT_NE(differing.out.find("the two passwords differ"), std::string::npos) << differing.out;
    EXPECT_TRUE(webconnector::VerifyPassword("hidden words", webconnector::LoadSettings(SettingsFile()).passwordHash));
}

TEST_F(webconnector_Tool, PasswordRefusals) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string says;
    };
    // Status 1 means that the command line was right but could not be carried out, 2 that the
    // command line itself is wrong. An empty input and a bare line end both count as no password,
    // and without a stored name the first case has to ask for --user.
    for (const Case& c : {Case{{"password"}, "pw\n", 1, "--user NAME"}, Case{{"password", "--user", "ann"}, "", 1, "no password"},
                          Case{{"password", "--user", "ann"}, "\n", 1, "no password"},
                          Case{{"password", "--name", "ann"}, "pw\n", 2, "--name"},
                          Case{{"passwd"}, "", 2, "passwd"}, Case{{}, "", 2, "a command"}}) {
        const ToolRun run = Run(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // A refusal may leave a settings file or none, but no password hash in it. The file is
        // loaded only if it exists. The cases share one home, so a hash stored by mistake would
        // also fail the cases after it.
        EXPECT_FALSE(platform::FileExists(SettingsFile()) &&
                     !webconnector::LoadSettings(SettingsFile()).passwordHash.empty())
            << "stored after a refusal: " << c.says;
    }
}

TEST_F(webconnector_Tool, QwcNamesTheServiceAndTheSettingsIdentities) {
    EXPECT_EQ(Run({"qwc"}).exitCode, 1) << "no user name yet";
    const MadeCertificate made = MakeCertificate(home_.Path(), "bridge", "localhost", 0, 86400);
    // The settings name an OwnerID but no user or FileID. The password run below adds to this same
    // file, so finding port, certificate and OwnerID again in the .qwc also shows that password
    // keeps what was there.
    WriteSettings("Port=9443\nCertificate=" + made.certificate.string() + "\nPrivateKey=" + made.key.string() +
                  "\nOwnerID={11111111-2222-3333-4444-555555555555}\n");
    ASSERT_EQ(Run({"password", "--user", "ann"}, "pw\n").exitCode, 0);
    const webconnector::Settings settings = webconnector::LoadSettings(SettingsFile());

    const ToolRun run = Run({"qwc"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path file = home_ / "tessaly.qwc";
    // Without FILE the document goes to standard output, with FILE into that file; the bytes must
    // be the same both ways.
    ASSERT_EQ(Run({"qwc", file.string()}).exitCode, 0);
    EXPECT_EQ(platform::ReadFileBytes(file), run.out);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(run.out.c_str())) << run.out;
    const pugi::xml_node root = document.child("QBWCXML");
    EXPECT_STREQ(root.child_value("AppURL"), "https://localhost:9443/qbwc");
    EXPECT_EQ(root.child_value("AppURL"), settings.Url());
    EXPECT_STREQ(root.child_value("UserName"), "ann");
    EXPECT_STREQ(root.child_value("OwnerID"), "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(root.child_value("FileID"), settings.fileId);
    EXPECT_STREQ(root.child_value("IsReadOnly"), "false");
    EXPECT_EQ(run.out.find("pbkdf2"), std::string::npos);

    // A numeric address with a certificate still gives a .qwc and status 0. The note about it goes
    // to standard error, where it does not mix with the XML on standard output.
    WriteSettings("Address=192.168.1.20\nUserName=ann\n" + std::string("Certificate=") + made.certificate.string() +
                  "\nPrivateKey=" + made.key.string() + "\n");
    const ToolRun numbered = Run({"qwc"});
    EXPECT_EQ(numbered.exitCode, 0);
    EXPECT_NE(numbered.err.find("QBWC1001"), std::string::npos) << numbered.err;

    // A host other than localhost without a certificate would mean plain http over the network, so
    // here qwc refuses with 1 instead of noting it.
    WriteSettings("Address=qb-bridge.example.lan\nUserName=ann\n");
    const ToolRun plain = Run({"qwc"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find("QBWC1010"), std::string::npos) << plain.err;
    EXPECT_EQ(Run({"qwc", "a", "b"}).exitCode, 2);
}

TEST_F(webconnector_Tool, CheckTellsUsableSettingsFromBrokenOnes) {
    const fs::path folder = home_.Path();
    // good and other have the same host and validity and differ in their keys. Pairing the
    // certificate of one with the key of the other therefore fails for that reason alone.
    const MadeCertificate good = MakeCertificate(folder, "good", "localhost", 0, 86400);
    const MadeCertificate other = MakeCertificate(folder, "other", "localhost", 0, 86400);
    const MadeCertificate expired = MakeCertificate(folder, "expired", "localhost", -7200, -3600);
    const MadeCertificate elsewhere = MakeCertificate(folder, "elsewhere", "qb-bridge.example.lan", 0, 86400);
    const MadeCertificate edwards = MakeCertificate(folder, "edwards", "localhost", 0, 86400, "ED25519");
    platform::WriteFileAtomically(folder / "garbage.crt", "not a certificate\n");
    // The hash is made directly by the library, so each body can carry complete credentials
    // without running password first.
    const std::string credentials = "UserName=ann\nPasswordHash=" + webconnector::HashPassword("pw") + "\n";
    const auto tls = [](const MadeCertificate& made) {
        return "Certificate=" + made.certificate.string() + "\nPrivateKey=" + made.key.string() + "\n";
    };
    struct Case {
        std::string body;
        int exitCode;
        std::string says;  // on standard output when usable, else on standard error
    };
    // None of the usable bodies sets Port, so the addresses expected show the default 8443. The
    // scheme follows the certificate: https with one, http without.
    const std::vector<Case> cases = {
        {credentials + tls(good), 0, "The Web Connector must call https://localhost:8443/qbwc"},
        {credentials, 0, "The Web Connector must call http://localhost:8443/qbwc"},
        {credentials + "Address=qb-bridge.example.lan\n" + tls(elsewhere), 0, "https://qb-bridge.example.lan:8443/qbwc"},
        {credentials + tls(edwards), 0, "is an Ed25519 key: the service serves with it, but Windows' TLS"},
        {credentials + "Certificate=" + good.certificate.string() + "\nPrivateKey=" + other.key.string() + "\n", 1,
         "does not belong to the certificate"},
        {credentials + tls(expired), 1, "expired on"},
        {credentials + "Certificate=" + (folder / "garbage.crt").string() + "\nPrivateKey=" + good.key.string() + "\n", 1,
         "holds no PEM certificate"},
        {credentials + "Certificate=" + (folder / "missing.crt").string() + "\nPrivateKey=" + good.key.string() + "\n", 1,
         "cannot be read"},
        {credentials + "Address=qb-bridge.example.lan\n", 1, "QBWC1010"},
        {tls(good), 1, "quadrel-webconnector password"},
        {credentials + "Port=eighty\n", 1, "Port"},
    };
    for (const Case& c : cases) {
        WriteSettings(c.body);
        const ToolRun run = Run({"check"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says << "\n" << run.out << run.err;
        // The full address is looked for on standard output, a refusal on standard error, so a
        // message on the wrong stream fails the case as well.
        const std::string& said = c.exitCode == 0 ? run.out : run.err;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    // A certificate for another name works but is noted.
    WriteSettings(credentials + tls(elsewhere));
    const ToolRun noted = Run({"check"});
    EXPECT_EQ(noted.exitCode, 0);
    EXPECT_NE(noted.out.find("QBWC1048"), std::string::npos) << noted.out;
}

// What TLS or a private key's owner should refuse, check calls unusable
// and serve does not serve (not set up: 78), each saying how to mend it.
TEST_F(webconnector_Tool, CheckAndServeRefuseWhatTlsAndAKeysOwnerShould) {
    const fs::path folder = home_.Path();
    const std::string credentials = "UserName=ann\nPasswordHash=" + webconnector::HashPassword("pw") + "\n";
    const auto tls = [](const MadeCertificate& made) {
        return "Certificate=" + made.certificate.string() + "\nPrivateKey=" + made.key.string() + "\n";
    };
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    struct Case {
        const char* what;
        MadeCertificate files;
        const char* says;   // empty: taken
        const char* mends;  // how to make a new key and certificate, or to mend this one
    };
    // The whole list, with its keys, is made before the first run. All files go into one folder,
    // so each case needs a name of its own or it would overwrite the files of another.
    const std::vector<Case> cases = {
        {"RSA of 2048 bits", MakeCertificate(folder, "rsa2048", "localhost", 0, 86400, "rsa:2048"), "", ""},
        {"EC on P-384", MakeCertificate(folder, "p384", "localhost", 0, 86400, "P-384"), "", ""},
        {"RSA of 1024 bits", MakeCertificate(folder, "rsa1024", "localhost", 0, 86400, "rsa:1024"),
         "is an RSA key of 1024 bits", "openssl req -x509 -newkey rsa:3072"},
        // Strong enough, but no handshake completes with them.
        {"EC on P-224", MakeCertificate(folder, "p224", "localhost", 0, 86400, "P-224"),
         "is an EC key on P-224, which the service's TLS does not sign with (it takes RSA keys of 2048 bits or more, "
         "or EC keys on P-256, P-384 or P-521)",
         "openssl req -x509 -newkey rsa:3072"},
        {"DSA of 2048 bits", MakeCertificate(folder, "dsa2048", "localhost", 0, 86400, "dsa:2048"),
         "is a DSA key, which the service's TLS does not sign with", "openssl req -x509 -newkey rsa:3072"},
        // OpenSSL reads it, GnuTLS does not: the service would not start.
        {"EC with its curve's parameters", MakeCertificate(folder, "explicit", "localhost", 0, 86400, "explicit P-256"),
         "the service's TLS library (GnuTLS) cannot load the certificate", "openssl req -x509 -newkey rsa:3072"},
        {"a key others can read",
         MakeCertificate(folder, "open", "localhost", 0, 86400, "P-256",
                         ownerOnly | fs::perms::group_read | fs::perms::others_read),
         "may be read or changed by others (mode 0644)", "chmod 600"},
        {"an expired certificate", MakeCertificate(folder, "old", "localhost", -7200, -3600), "expired on",
         "openssl req -x509"},
        {"a certificate not valid yet", MakeCertificate(folder, "future", "localhost", 3600, 7200), "is valid only from",
         "openssl req -x509"},
    };
    for (const Case& c : cases) {
        WriteSettings(credentials + tls(c.files));
        const ToolRun check = Run({"check"});
        // An empty says marks settings that check must take. These cases stop before serve,
        // because Run waits for the program to end and settings that are taken give serve no
        // reason to.
        if (*c.says == '\0') {
            EXPECT_EQ(check.exitCode, 0) << c.what << "\n" << check.err;
            continue;
        }
        const ToolRun serve = Run({"serve"});
        EXPECT_EQ(check.exitCode, 1) << c.what;
        EXPECT_EQ(serve.exitCode, 78) << c.what << "\n" << serve.err;
        // Both commands must give the same reason and the same remedy, although they end with
        // different statuses, 1 for check and 78 for serve.
        for (const ToolRun* run : {&check, &serve}) {
            EXPECT_NE(run->err.find(c.says), std::string::npos) << c.what << "\n" << run->err;
            EXPECT_NE(run->err.find(c.mends), std::string::npos) << c.what << "\n" << run->err;
        }
    }
}

// serve on a home that is not set up ends at once with EX_CONFIG (78), the
// unit's sign not to start it again, and says what is missing; under the
// journal its lines do not repeat the program's name.
TEST_F(webconnector_Tool, ServeNotSetUpEndsWithExConfig) {
    const std::string credentials = "UserName=ann\nPasswordHash=" + webconnector::HashPassword("pw") + "\n";
    struct Case {
        const char* what;
        std::optional<std::string> settings;  // none: no settings file at all
        const char* says;
    };
    const std::vector<Case> cases = {
        {"an empty home", std::nullopt, "no user name and password are stored: run \"quadrel-webconnector password\""},
        {"no certificate off loopback", credentials + "Address=0.0.0.0\n", "needs Certificate and PrivateKey"},
        {"a certificate file that is not there",
         credentials + "Certificate=" + (home_ / "none.crt").string() + "\nPrivateKey=" + (home_ / "none.key").string() +
             "\n",
         "cannot be read"},
    };
    for (const Case& c : cases) {
        if (c.settings) {
            WriteSettings(*c.settings);
        } else {
            // Removes what an earlier case wrote, so that a case without settings meets an empty
            // home wherever it stands in the list. WriteSettings makes the folder again.
            fs::remove_all(home_ / "config");
        }
        const ToolRun run = Run({"serve"});
        EXPECT_EQ(run.exitCode, 78) << c.what << "\n" << run.err;
        EXPECT_TRUE(run.err.starts_with("quadrel-webconnector: ")) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("not set up yet"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        const ToolRun journal = Run({"serve"}, "", true);
        EXPECT_EQ(journal.exitCode, 78) << c.what;
        std::string unnamed = run.err;
        // The name with colon and space is 22 characters long. Each round removes one occurrence,
        // so the loop ends. The advice to run "quadrel-webconnector password" is untouched, as no
        // colon follows the name there, and what remains must equal the journal's text exactly.
        for (std::size_t at; (at = unnamed.find("quadrel-webconnector: ")) != std::string::npos;) unnamed.erase(at, 22);
        EXPECT_EQ(journal.err, unnamed);
    }
}

// Enabled before any set-up, the unit's serve meets a home it may only
// read: with nothing set up it writes nothing there, read-only or not, and
// its one line says what to run.
TEST_F(webconnector_Tool, ServeBeforeAnySetUpWritesNothingAndSaysWhatToRun) {
    // Without XDG_CONFIG_HOME the program has to work out its settings folder from HOME, which the
    // loop points at a fresh folder each time.
    env_.Set("XDG_CONFIG_HOME", std::nullopt);
    for (const bool readOnly : {false, true}) {
        // A folder below home_, because Run puts its stdin.txt, stdout.txt and stderr.txt directly
        // into home_, and the check for an empty home would find them.
        const fs::path home = home_ / (readOnly ? "read-only" : "writable");
        fs::create_directories(home);
        env_.Set("HOME", home.string());
        const ToolRun run = Run({"serve"}, "", false, readOnly ? home : fs::path());
        // Where namespaces or mounts are not permitted, as in some containers, the read-only round
        // cannot be run and the test is skipped. The writable round comes first, so it has been
        // checked by then.
        if (run.exitCode == kNoReadOnlyMount) GTEST_SKIP() << run.err;
        EXPECT_EQ(run.exitCode, 78) << "read-only: " << readOnly << "\n" << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_NE(run.err.find("run \"quadrel-webconnector password\""), std::string::npos) << run.err;
        EXPECT_TRUE(fs::is_empty(home)) << "serve wrote into its home (read-only: " << readOnly << ")";
    }
}

// A word a command does not take ends the run with 2 and is named.
TEST_F(webconnector_Tool, WrongCommandLinesEndWithTwoAndAreNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"check", "--verbose"}, "check takes no arguments; \"--verbose\" is not taken."},
        {{"serve", "now"}, "serve takes no arguments; \"now\" is not taken."},
        {{"qwc", "a.qwc", "b.qwc"}, "qwc takes at most one FILE; \"b.qwc\" is a second."},
        {{"qwc", "--force"}, "qwc takes no options; \"--force\" is not one"},
        {{"password", "--user"}, "--user needs a NAME."},
        {{"--bogus"}, "\"--bogus\" is not a command."},
    };
    for (const Case& c : cases) {
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.says << "\n" << run.err;
        // The message must come first, directly after the program's name; the usage follows
        // somewhere after it.
        EXPECT_TRUE(run.err.starts_with("quadrel-webconnector: " + c.says)) << run.err;
        EXPECT_NE(run.err.find("Usage: quadrel-webconnector "), std::string::npos) << run.err;
    }
    // Looked at once after all cases. The home starts without a config folder and no case writes
    // settings itself, so one found here was made by a refused run.
    EXPECT_FALSE(fs::exists(home_ / "config")) << "a refused command line wrote the settings";
}

// --help says every command, option and exit status in lines help2man
// reads; --version the name and version, as tessaly-exporter does.
TEST_F(webconnector_Tool, HelpAndVersion) {
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quadrel-webconnector ")) << help.out;
    // The spaces around 78 tie it to its column in the list of exit statuses, so the same digits
    // elsewhere in the text would not do.
    for (const char* named : {"password", "qwc [FILE]", "check", "serve", "--user NAME", "-h, --help", "--version",
                              "Exit status:", "  78  "}) {
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
    }
    std::istringstream lines(help.out);
    // Keeps the help readable on a terminal of 80 columns. The length counts bytes, so a character
    // outside ASCII counts more than once.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("quadrel-webconnector (Quadrel) ")) << version.out;
    // The name alone is not enough: some digit must appear, whatever the version is, so a new
    // release does not change this test.
    EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos) << version.out;
}

}  // namespace
