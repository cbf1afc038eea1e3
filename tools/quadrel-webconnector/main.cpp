// quadrel-webconnector: sets up the QuickBooks Web Connector service and
// runs it (kUsageText below says each command and option).
//
// The settings are webconnector.ini of the user's configuration folder
// (webconnector/Settings.h). `password` reads the password twice from the
// terminal without echo, or one line from standard input when that is not a
// terminal; without --user it keeps the stored user name, and asks for one
// on a terminal when none is stored. `check` and `serve` refuse alike what
// is not set up yet (no password stored; HTTPS needed but no certificate;
// a certificate or key TLS or its owner should refuse: TlsFiles.h); `serve`
// then says in one line what to do and ends with EX_CONFIG (78), which the
// systemd unit does not restart. `serve` writes nothing into the home (the
// unit has it read-only); `password` makes the settings and the FileID.
// Under the journal (JOURNAL_STREAM names standard error) the lines carry
// no program name: the journal adds it.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sysexits.h>
#include <systemd/sd-daemon.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
#include "webconnector/TlsFiles.h"
#include "webconnector/WebConnectorProcessor.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kNotSetUp = EX_CONFIG;  // 78: serve cannot run until the user sets it up

// "program (package) version", as tessaly-exporter says it and help2man reads it.
constexpr std::string_view kVersionText = "quadrel-webconnector (Quadrel) " QUADREL_VERSION "\n";

constexpr std::string_view kUsageText =
    "Usage: quadrel-webconnector password [--user NAME]\n"
    "  or:  quadrel-webconnector qwc [FILE]\n"
    "  or:  quadrel-webconnector check\n"
    "  or:  quadrel-webconnector serve\n"
    "  or:  quadrel-webconnector --help | --version\n"
    "Sets up and runs the service that the QuickBooks Web Connector (QBWC) on the\n"
    "QuickBooks computer calls, through which this user's programs reach QuickBooks.\n"
    "\n"
    "Commands:\n"
    "  password     store the QBWC user name and a salted hash of its password in\n"
    "               the settings file; the password is read twice from the\n"
    "               terminal (not shown), or as one line from standard input when\n"
    "               that is not a terminal\n"
    "  qwc [FILE]   write the .qwc file to add in QBWC (Add an application) into\n"
    "               FILE, or to standard output\n"
    "  check        say whether the settings, the certificate and the private key\n"
    "               are usable, and print the URL QBWC must call\n"
    "  serve        run the standing service until stopped (SIGTERM or SIGINT): it\n"
    "               answers QBWC's every call (\"none\" while no program has work)\n"
    "               and serves this user's programs one update at a time, through\n"
    "               a socket under $XDG_RUNTIME_DIR (unset: /run/user/UID when it\n"
    "               is this user's, mode 0700); the systemd user unit\n"
    "               quadrel-webconnector runs it and is told when it listens\n"
    "\n"
    "Options:\n"
    "  --user NAME  (password) the user name QBWC sends; without it the stored one is\n"
    "               kept, and asked for on a terminal when none is stored\n"
    "  -h, --help   print this help and end\n"
    "  --version    print the program's name and version and end\n"
    "\n"
    "Settings file: $XDG_CONFIG_HOME/quadrel/webconnector.ini (default\n"
    "~/.config/quadrel/webconnector.ini).\n"
    "\n"
    "Exit status:\n"
    "  0   done\n"
    "  1   failed (the message says why; check: the settings are not usable yet)\n"
    "  2   the command line was wrong\n"
    "  78  serve: the service is not set up yet (no password stored, no certificate\n"
    "      where HTTPS is needed, a certificate or key TLS refuses, a key others can\n"
    "      read); the message says what to do\n";

// Standard error is the journal's stream (systemd.exec(5): JOURNAL_STREAM
// holds its device and inode): the journal names the program itself.
bool ToTheJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    unsigned long long device = 0, inode = 0;
    if (stream == nullptr || std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
    struct stat status{};
    return ::fstat(STDERR_FILENO, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// One line of the program's own on standard error, whole among the lines
// the service's threads write.
void Say(std::string_view line) {
    static const bool journal = ToTheJournal();
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::cerr << (journal ? "" : "quadrel-webconnector: ") << line << std::endl;
}

int Usage(std::string_view why) {
    Say(why);
    std::cerr << '\n' << kUsageText;
    return kUsage;
}

int Fail(std::string_view why) {
    Say(why);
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
        if (arguments[i] == "--user") {
            if (i + 1 >= arguments.size()) return Usage("--user needs a NAME.");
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

bool IsIpAddress(const std::string& host) {
    return !host.empty() && (host.front() == '[' || host.find_first_not_of("0123456789.") == std::string::npos);
}

// What keeps the service from serving as set, each a sentence; `notes` is
// told what is worth knowing.
std::vector<std::string> SetUpProblems(const webconnector::Settings& settings, std::vector<std::string>& notes) {
    std::vector<std::string> problems;
    if (settings.userName.empty() || settings.passwordHash.empty()) {
        problems.push_back("no user name and password are stored: run \"quadrel-webconnector password\".");
    }
    if (settings.UsesTls()) {
        webconnector::TlsFilesCheck tls = webconnector::CheckTlsFiles(settings);
        problems.insert(problems.end(), tls.problems.begin(), tls.problems.end());
        notes.insert(notes.end(), tls.notes.begin(), tls.notes.end());
    } else if (!settings.IsLoopback()) {
        problems.push_back("the service listens on " + settings.address +
                           ", which is not loopback, so it needs Certificate and PrivateKey (HTTPS): "
                           "the Web Connector calls plain http on localhost only (QBWC1010).");
    }
    if (IsIpAddress(settings.UrlHost())) {
        notes.push_back("the Web Connector takes no IP address in the URL (QBWC1001): set Address to the "
                        "computer's name.");
    }
    return problems;
}

// The command line's words a command does not take, named.
int NotTaken(std::string_view command, std::string_view argument) {
    return Usage(std::string(command) + " takes no arguments; \"" + std::string(argument) + "\" is not taken.");
}

int Check(const std::vector<std::string_view>& arguments) {
    if (!arguments.empty()) return NotTaken("check", arguments.front());
    const std::filesystem::path file = webconnector::SettingsPath();
    const webconnector::Settings settings = webconnector::LoadSettings(file);
    std::vector<std::string> notes;
    const std::vector<std::string> problems = SetUpProblems(settings, notes);
    std::cout << "Settings file: " << file.string() << '\n';
    for (const std::string& note : notes) std::cout << "Note: " << note << '\n';
    if (!problems.empty()) {
        for (const std::string& problem : problems) Say(problem);
        Say("the settings are not usable yet.");
        return kFailed;
    }
    std::cout << "The settings are usable. The Web Connector must call " << settings.Url() << '\n';
    return kDone;
}

// --- qwc ---------------------------------------------------------------------------------------

int Qwc(const std::vector<std::string_view>& arguments) {
    if (arguments.size() > 1) {
        return Usage("qwc takes at most one FILE; \"" + std::string(arguments[1]) + "\" is a second.");
    }
    if (!arguments.empty() && arguments[0].size() > 1 && arguments[0].starts_with('-')) {
        return Usage("qwc takes no options; \"" + std::string(arguments[0]) +
                     "\" is not one (a FILE whose name starts with \"-\" is written as ./NAME).");
    }
    const std::filesystem::path file = webconnector::SettingsPath();
    webconnector::Settings settings = webconnector::LoadSettings(file);
    if (settings.userName.empty()) {
        return Fail("no user name is stored: run \"quadrel-webconnector password\" first; no .qwc was written.");
    }
    if (!settings.UsesTls() && !settings.IsLoopback()) {
        return Fail("the service on " + settings.address +
                    " needs Certificate and PrivateKey: the Web Connector calls plain http on localhost only "
                    "(QBWC1010); no .qwc was written.");
    }
    if (IsIpAddress(settings.UrlHost())) {
        Say("note: the Web Connector takes no IP address in the URL (QBWC1001): set Address to the computer's name.");
    }
    // Every .qwc of the user names the FileID stored in the settings.
    webconnector::StoreFileId(file, settings);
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

// What systemd shows of the running service (`systemctl --user status`,
// sd_notify's STATUS=; nothing is sent without NOTIFY_SOCKET): where it
// listens, and whether an update runs. The service tells it each update's
// start and end (UpdateBegan, UpdateEnded), from any of its threads; it is
// made before the service, from the settings the service listens by (their
// port is the one it listens on).
class SystemdStatus {
public:
    explicit SystemdStatus(const webconnector::Settings& served)
        : listening_("answers the Web Connector at " + served.Url()) {}

    // The port and the socket listen: a unit of Type=notify has started.
    void Ready() const { Send("READY=1\n", "no update runs"); }
    // `program` names the program whose update QBWC runs.
    void UpdateBegan(const std::string& program) const { Send("", "an update runs for " + program); }
    void UpdateEnded() const { Send("", "no update runs"); }

private:
    void Send(std::string_view state, std::string_view update) const {
        const std::string message = std::string(state) + "STATUS=" + listening_ + "; " + std::string(update);
        sd_notify(0, message.c_str());
    }

    std::string listening_;
};

int Serve(const std::vector<std::string_view>& arguments) {
    if (!arguments.empty()) return NotTaken("serve", arguments.front());
    const webconnector::Settings settings = webconnector::LoadSettings();
    std::vector<std::string> notes;
    const std::vector<std::string> problems = SetUpProblems(settings, notes);
    if (!problems.empty()) {
        // One line, which `systemctl --user status` shows whole.
        std::string line = "the service is not set up yet:";
        for (const std::string& problem : problems) {
            line += ' ';
            line += problem.ends_with('.') ? problem : problem + ".";
        }
        Say(line + " When \"quadrel-webconnector check\" finds the settings usable, start it again "
                   "(systemctl --user restart quadrel-webconnector).");
        return kNotSetUp;
    }
    for (const std::string& note : notes) Say("note: " + note);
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

    const SystemdStatus status(settings);
    webconnector::StandingService service(
        settings, webconnector::SettingsTimes(settings), webconnector::SettingsLimits(settings), socket, Say,
        [&status](const std::string& program) { program.empty() ? status.UpdateEnded() : status.UpdateBegan(program); });
    Say("the standing service answers the Web Connector at " + service.Used().Url() + " and this user's programs at " +
        socket.string() + ".");
    status.Ready();
    int received = 0;
    sigwait(&stop, &received);
    sd_notify(0, "STOPPING=1");
    Say("stopping.");
    service.Stop();
    Say("stopped.");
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
    if (command == "--version") {
        std::cout << kVersionText;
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
