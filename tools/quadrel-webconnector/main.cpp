// quadrel-webconnector: sets up the QuickBooks Web Connector service.
//
//   quadrel-webconnector password [--user NAME]   stores the user name and the password's hash
//   quadrel-webconnector qwc [FILE]               writes the .qwc file to add in QBWC
//   quadrel-webconnector check                    says whether the settings, certificate and
//                                                 key are usable, and the URL QBWC calls
//   quadrel-webconnector serve                    runs the standing service until SIGTERM or
//                                                 SIGINT (the systemd user unit runs it)
//
// The settings are webconnector.ini of the user's configuration folder
// (webconnector/Settings.h). `password` reads the password twice from the
// terminal without echo, or one line from standard input when that is not a
// terminal; without --user it keeps the stored user name, and asks for one
// on a terminal when none is stored. Exit statuses: 0 done, 1 failed (the
// message says why), 2 the command line was wrong.
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "webconnector/Password.h"
#include "webconnector/LocalSocket.h"
#include "webconnector/QwcFile.h"
#include "webconnector/Settings.h"
#include "webconnector/StandingService.h"
#include "webconnector/WebConnectorProcessor.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kUsageText =
    "Usage: quadrel-webconnector password [--user NAME]\n"
    "       quadrel-webconnector qwc [FILE]\n"
    "       quadrel-webconnector check\n"
    "       quadrel-webconnector serve\n"
    "\n"
    "  password  stores the Web Connector user name and a salted hash of its password in the\n"
    "            settings file; the password is read twice from the terminal (not shown), or\n"
    "            as one line from standard input when that is not a terminal. Without --user\n"
    "            the stored user name is kept (asked for on a terminal when there is none).\n"
    "  qwc       writes the .qwc file to add in the QuickBooks Web Connector (to standard\n"
    "            output without FILE).\n"
    "  check     says whether the settings, the certificate and the private key are usable,\n"
    "            and the URL the Web Connector must call.\n"
    "  serve     runs the standing service until stopped (SIGTERM or SIGINT): it answers the\n"
    "            Web Connector's every call, \"none\" when no program has work, and serves the\n"
    "            programs of this user one update at a time, through a socket under\n"
    "            $XDG_RUNTIME_DIR (unset: /run/user/UID when it is this user's, mode 0700).\n"
    "            The systemd user unit quadrel-webconnector runs it.\n"
    "\n"
    "Settings file: $XDG_CONFIG_HOME/quadrel/webconnector.ini (default ~/.config/quadrel/...).\n"
    "Exit status: 0 done, 1 failed (the message says why), 2 wrong command line.\n";

int Usage(std::string_view why) {
    std::cerr << "quadrel-webconnector: " << why << "\n\n" << kUsageText;
    return kUsage;
}

int Fail(std::string_view why) {
    std::cerr << "quadrel-webconnector: " << why << '\n';
    return kFailed;
}

// --- password ------------------------------------------------------------------------------

// Terminal echo off for as long as it lives.
class EchoOff {
public:
    EchoOff() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// One line of standard input without its line end; nullopt at its end.
std::optional<std::string> ReadLine() {
    std::string line;
    if (!std::getline(std::cin, line)) {
        if (line.empty()) return std::nullopt;
    }
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

// Echo goes off before the prompt shows, so that nothing typed after it is
// shown or dropped.
std::optional<std::string> AskHidden(const char* prompt) {
    EchoOff quiet;
    std::cerr << prompt << std::flush;
    return ReadLine();
}

// The user name: the option, else the stored one, else asked on a terminal.
std::optional<std::string> UserName(const std::optional<std::string>& option, const std::string& stored,
                                    bool terminal, std::string& why) {
    if (option) return option;
    if (!stored.empty()) return stored;
    if (!terminal) {
        why = "no user name is stored: give it with --user NAME.";
        return std::nullopt;
    }
    std::cerr << "Web Connector user name: " << std::flush;
    return ReadLine();
}

int Password(const std::vector<std::string_view>& arguments) {
    std::optional<std::string> userOption;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--user" && i + 1 < arguments.size()) {
            userOption = std::string(arguments[++i]);
        } else if (arguments[i].starts_with("--user=")) {
            userOption = std::string(arguments[i].substr(7));
        } else {
            return Usage("password takes --user NAME only; \"" + std::string(arguments[i]) + "\" is not taken.");
        }
    }
    const std::filesystem::path file = webconnector::SettingsPath();
    if (file.empty()) return Fail("neither XDG_CONFIG_HOME nor HOME is set: there is no settings file to store in.");
    const webconnector::Settings settings = webconnector::LoadSettings(file);
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    std::string why;
    const std::optional<std::string> user = UserName(userOption, settings.userName, terminal, why);
    if (!user) return Fail(why.empty() ? "no user name was given; nothing was stored." : why);
    if (user->empty() || user->find_first_of("\r\n") != std::string::npos) {
        return Fail("the user name is empty or holds a line end; nothing was stored.");
    }
    std::optional<std::string> password;
    if (terminal) {
        password = AskHidden("Password: ");
        const std::optional<std::string> again = AskHidden("Password again: ");
        if (password && again && *password != *again) return Fail("the two passwords differ; nothing was stored.");
    } else {
        password = ReadLine();
    }
    if (!password || password->empty()) return Fail("no password was given; nothing was stored.");
    webconnector::SaveCredentials(file, *user, webconnector::HashPassword(*password));
    std::cout << "The password of the Web Connector user \"" << *user << "\" is stored in " << file.string()
              << ".\nType the same password into the Web Connector for this application.\n";
    return kDone;
}

// --- check -----------------------------------------------------------------------------------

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

// The problems of the certificate and key, none when they are usable.
std::vector<std::string> CheckTls(const webconnector::Settings& settings, std::vector<std::string>& notes) {
    std::vector<std::string> problems;
    std::unique_ptr<std::FILE, FileCloser> certificateFile(std::fopen(settings.certificate.c_str(), "r"));
    if (!certificateFile) {
        problems.push_back("the Certificate file " + settings.certificate.string() + " cannot be read.");
        return problems;
    }
    std::unique_ptr<X509, X509Free> certificate(PEM_read_X509(certificateFile.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        problems.push_back("the Certificate file " + settings.certificate.string() +
                           " holds no PEM certificate: " + OpenSslReason() + ".");
        return problems;
    }
    std::unique_ptr<std::FILE, FileCloser> keyFile(std::fopen(settings.privateKey.c_str(), "r"));
    if (!keyFile) {
        problems.push_back("the PrivateKey file " + settings.privateKey.string() + " cannot be read.");
        return problems;
    }
    // No pass phrase: the service starts without anybody to type one.
    const auto noPassPhrase = [](char*, int, int, void*) { return 0; };
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_PrivateKey(keyFile.get(), nullptr, noPassPhrase, nullptr));
    if (!key) {
        problems.push_back("the PrivateKey file " + settings.privateKey.string() +
                           " holds no PEM private key without a pass phrase: " + OpenSslReason() + ".");
        return problems;
    }
    if (X509_check_private_key(certificate.get(), key.get()) != 1) {
        ERR_clear_error();
        problems.push_back("the private key " + settings.privateKey.string() + " does not belong to the certificate " +
                           settings.certificate.string() + ".");
    }
    if (X509_cmp_current_time(X509_get0_notBefore(certificate.get())) > 0) {
        problems.push_back("the certificate " + settings.certificate.string() + " is not valid yet.");
    }
    if (X509_cmp_current_time(X509_get0_notAfter(certificate.get())) < 0) {
        problems.push_back("the certificate " + settings.certificate.string() + " has expired.");
    }
    const std::string host = settings.UrlHost();
    if (X509_check_host(certificate.get(), host.c_str(), host.size(), 0, nullptr) != 1) {
        notes.push_back("the certificate does not name " + host +
                        ": the Web Connector cannot verify the service (QBWC1048) unless it calls a name the "
                        "certificate holds.");
    }
    if (X509_check_issued(certificate.get(), certificate.get()) == X509_V_OK) {
        notes.push_back("the certificate is self-signed: install it as trusted on the QuickBooks computer.");
    }
    return problems;
}

bool IsIpAddress(const std::string& host) {
    return !host.empty() && (host.front() == '[' || host.find_first_not_of("0123456789.") == std::string::npos);
}

int Check(const std::vector<std::string_view>& arguments) {
    if (!arguments.empty()) return Usage("check takes no arguments.");
    const std::filesystem::path file = webconnector::SettingsPath();
    const webconnector::Settings settings = webconnector::LoadSettings(file);
    std::vector<std::string> problems;
    std::vector<std::string> notes;
    if (settings.userName.empty() || settings.passwordHash.empty()) {
        problems.push_back("no user name and password are stored: run \"quadrel-webconnector password\".");
    }
    if (settings.UsesTls()) {
        const std::vector<std::string> tls = CheckTls(settings, notes);
        problems.insert(problems.end(), tls.begin(), tls.end());
    } else if (!settings.IsLoopback()) {
        problems.push_back("the service listens on " + settings.address +
                           ", which is not loopback, so it needs Certificate and PrivateKey (HTTPS): "
                           "the Web Connector calls plain http on localhost only (QBWC1010).");
    }
    if (IsIpAddress(settings.UrlHost())) {
        notes.push_back("the Web Connector takes no IP address in the URL (QBWC1001): set Address to the "
                        "computer's name.");
    }
    std::cout << "Settings file: " << file.string() << '\n';
    for (const std::string& note : notes) std::cout << "Note: " << note << '\n';
    if (!problems.empty()) {
        for (const std::string& problem : problems) std::cerr << "quadrel-webconnector: " << problem << '\n';
        std::cerr << "quadrel-webconnector: the settings are not usable yet.\n";
        return kFailed;
    }
    std::cout << "The settings are usable. The Web Connector must call " << settings.Url() << '\n';
    return kDone;
}

// --- qwc ---------------------------------------------------------------------------------------

int Qwc(const std::vector<std::string_view>& arguments) {
    if (arguments.size() > 1) return Usage("qwc takes at most one FILE.");
    const webconnector::Settings settings = webconnector::LoadSettings();
    if (settings.userName.empty()) {
        return Fail("no user name is stored: run \"quadrel-webconnector password\" first; no .qwc was written.");
    }
    if (!settings.UsesTls() && !settings.IsLoopback()) {
        return Fail("the service on " + settings.address +
                    " needs Certificate and PrivateKey: the Web Connector calls plain http on localhost only "
                    "(QBWC1010); no .qwc was written.");
    }
    if (IsIpAddress(settings.UrlHost())) {
        std::cerr << "quadrel-webconnector: note: the Web Connector takes no IP address in the URL (QBWC1001): "
                     "set Address to the computer's name.\n";
    }
    const std::string text = webconnector::QwcText(settings);
    if (arguments.empty()) {
        std::cout << text;
        return kDone;
    }
    const std::filesystem::path target(arguments[0]);
    platform::WriteFileAtomically(target, text);
    std::cout << "Wrote " << target.string() << ": add it in the Web Connector (Add an application); it calls "
              << settings.Url() << '\n';
    return kDone;
}

// --- serve ---------------------------------------------------------------------------------

int Serve(const std::vector<std::string_view>& arguments) {
    if (!arguments.empty()) return Usage("serve takes no arguments.");
    const webconnector::Settings settings = webconnector::LoadSettings();
    if (settings.userName.empty() || settings.passwordHash.empty()) {
        return Fail("no user name and password are stored: run \"quadrel-webconnector password\" first.");
    }
    const std::filesystem::path socket = webconnector::StandingSocketPath();
    if (socket.empty()) {
        return Fail("XDG_RUNTIME_DIR is not set and /run/user/" + std::to_string(::geteuid()) +
                    " is not this user's: the programs find the standing service through a socket there "
                    "(systemd sets it for a user's services).");
    }
    // The stop signals are taken by this thread alone, so every thread the
    // service starts must have them blocked from the start.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::mutex logMutex;
    const auto log = [&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << "quadrel-webconnector: " << line << std::endl;
    };
    webconnector::StandingService service(settings, webconnector::SettingsTimes(settings),
                                          webconnector::SettingsLimits(settings), socket, log);
    log("the standing service answers the Web Connector at " + service.Used().Url() + " and this user's programs at " +
        socket.string() + ".");
    int received = 0;
    sigwait(&stop, &received);
    log("stopping: a lingering update is told it is done.");
    service.Stop();
    log("stopped.");
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    if (arguments.empty()) return Usage("a command is needed.");
    const std::string_view command = arguments.front();
    arguments.erase(arguments.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsageText;
        return kDone;
    }
    try {
        if (command == "password") return Password(arguments);
        if (command == "qwc") return Qwc(arguments);
        if (command == "check") return Check(arguments);
        if (command == "serve") return Serve(arguments);
        return Usage("\"" + std::string(command) + "\" is not a command.");
    } catch (const quadrel::Error& error) {
        return Fail(error.Description());
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
