// The About box's texts and the system facts behind them.
#include "exporter/program/AboutFacts.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace tessaly {

// Collects facts about the running computer and turns them, with the program's version and
// edition, into the lines of the About box. ReadSystemFacts fills a SystemFacts and takes its
// memory part from ReadMemoryFacts; a source that fails leaves a default behind, and AboutTextsFor
// replaces an empty owner, organisation or system name with a fixed label. AboutTextsFor leaves
// the four memory lines at their initial labels, so RefreshMemoryTexts has to run before they show
// figures. The formatting functions read nothing from the system, so equal input gives equal text.
MakerAddresses DefaultMakerAddresses() {
    return MakerAddresses{"support@vellacott-rudedazozi.example",
                          "https://www.vellacott-rudedazozi.example/",
                          "https://www.vellacott-rudedazozi.example/order/tessaly-exporter",
                          "https://www.vellacott-rudedazozi.example/update/tessaly-exporter",
                          "https://www.vellacott-rudedazozi.example/update/tessaly-exporter-server"};
}

namespace {

// Pads to at least two digits and never cuts: 5 gives "05", 123 stays "123".
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The carriage return is dropped at the end only, which lets lines with CR LF endings parse
    // like plain ones.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// An os-release value: quotes removed, backslash escapes resolved.
std::string OsReleaseValue(std::string_view value) {
    value = Trim(value);
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return out;
}

std::string GroupThousands(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three. For 2097152 the lead is
        // 1, so commas fall before i = 1 and i = 4: "2,097,152". Adding 3 before subtracting keeps
        // the unsigned sum from wrapping while i is below lead.
        if (i != 0 && (i + 3 - lead) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The leading numbers of a kernel release: "6.1.0-18-amd64" gives 6, 1, 0.
std::vector<int> ReleaseNumbers(std::string_view release) {
    std::vector<int> numbers;
    const char* p = release.data();
    const char* end = p + release.size();
    while (p < end && numbers.size() < 3) {
        int value = 0;
        auto [next, error] = std::from_chars(p, end, value);
        // Text that does not start with a number, or a number too large for int, ends the parse;
        // the numbers found before it are kept, so callers must check the size.
        if (error != std::errc()) break;
        numbers.push_back(value);
        p = next;
        if (p < end && *p == '.') ++p;
        else break;
    }
    return numbers;
}

}  // namespace

// Both names are collected before choosing, so the order of the lines does not matter. A repeated
// key overwrites the earlier value, and an empty PRETTY_NAME falls back to NAME.
std::string SystemNameFromOsRelease(std::string_view text) {
    std::string pretty, name;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string_view view = Trim(line);
        if (view.starts_with("PRETTY_NAME=")) pretty = OsReleaseValue(view.substr(12));
        else if (view.starts_with("NAME=")) name = OsReleaseValue(view.substr(5));
    }
    return pretty.empty() ? name : pretty;
}

std::string FullNameFromGecos(std::string_view gecos) {
    // Without a comma, find gives npos and substr takes the whole field.
    return std::string(Trim(gecos.substr(0, gecos.find(','))));
}

MemoryFacts ReadMemoryFacts() {
    MemoryFacts memory;
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return memory;
    // sysinfo counts in units of mem_unit bytes; a unit of 0 is read as 1 so the figures do not
    // all become zero.
    const std::uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const std::uint64_t total = std::uint64_t(info.totalram) * unit;
    std::uint64_t available = std::uint64_t(info.freeram) * unit;
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        unsigned long long kb = 0;
        // MemAvailable also counts memory the kernel can reclaim, such as page cache, so it
        // replaces the free figure from sysinfo. If the file or the line is absent, that figure
        // stands.
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kb) == 1) {
            available = std::uint64_t(kb) * 1024;
            break;
        }
    }
    memory.freePhysical = available;
    memory.freePaging = std::uint64_t(info.freeswap) * unit;
    memory.freeVirtual = available + memory.freePaging;
    memory.loadPercent =
        total == 0 ? 0 : static_cast<int>((total - std::min(available, total)) * 100 / total);
    return memory;
}

SystemFacts ReadSystemFacts() {
    SystemFacts facts;
    char host[256] = {};
    // gethostname need not terminate a name it cuts short; the zeroed last byte, held back from
    // the call, does.
    if (::gethostname(host, sizeof host - 1) == 0) facts.computerName = host;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_gecos != nullptr) {
        facts.ownerName = FullNameFromGecos(entry->pw_gecos);
    }
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (!file) continue;
        std::stringstream text;
        text << file.rdbuf();
        facts.systemName = SystemNameFromOsRelease(text.str());
        // The first file that opens decides, even when it yields no name; the second path serves
        // only when the first cannot be opened.
        break;
    }
    struct utsname names {};
    if (::uname(&names) == 0) {
        facts.kernelRelease = names.release;
        facts.processorType = names.machine;
    }
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, so at least one processor is reported.
    facts.processors = processors > 0 ? static_cast<int>(processors) : 1;
    facts.memory = ReadMemoryFacts();
    return facts;
}

std::string ProgramVersionLine(const ProgramVersion& version) {
    return "Version: " + TwoDigits(version.major) + "." + TwoDigits(version.minor) + "." +
           TwoDigits(version.revision);
}

std::string BuildNumber(const ProgramVersion& version) {
    // Only the revision is padded, which keeps the last two digits for it as long as it is below
    // 100.
    return std::to_string(version.major) + std::to_string(version.minor) + TwoDigits(version.revision);
}

std::string FreeMemoryText(std::uint64_t bytes) {
    // Exactly 1024 still counts as bytes. Above that the division rounds down, so 2047 bytes show
    // as 1 KB.
    if (bytes > 1024) return GroupThousands(bytes / 1024) + "  KB Free";
    return std::to_string(bytes) + "  Bytes Free";
}

std::string MemoryLoadText(int percent) { return std::to_string(percent) + " %  in Use"; }

AboutTexts AboutTextsFor(const SystemFacts& facts, const ProgramEdition& edition,
                         const ProgramVersion& version) {
    AboutTexts texts;
    texts.name = edition.isServerEdition ? "Tessaly Exporter 5.0 Server Edition"
                                         : std::string(kProgramTitle);
    texts.caption = "About " + texts.name;
    texts.version = ProgramVersionLine(version);
    texts.copyright = "Copyright: " + std::string(kLegalCopyright);
    texts.computerName = "Computer Name: " + facts.computerName;
    texts.userName = facts.ownerName.empty() ? "User Name" : facts.ownerName;
    texts.companyName = facts.organisation.empty() ? "Company Name" : facts.organisation;
    texts.systemType = facts.systemName.empty() ? "Windows Type" : facts.systemName;
    const std::vector<int> numbers = ReleaseNumbers(facts.kernelRelease);
    // The minor number is padded, the major is not: release 6.1 reads "6.01". Numbers that
    // ReleaseNumbers did not find count as 0, so an empty release gives "0.00".
    texts.systemVersion = "Version:  " + std::to_string(numbers.size() > 0 ? numbers[0] : 0) + "." +
                          TwoDigits(numbers.size() > 1 ? numbers[1] : 0);
    // The third release number is kept within 0 to 65535 by the remainder: 76 stays 76, 65536
    // becomes 0.
    texts.build = "Build:  " + std::to_string((numbers.size() > 2 ? numbers[2] : 0) % 65536);
    texts.cpu = std::to_string(facts.processors) + "  " + facts.processorType + "  Processor";
    return texts;
}

void RefreshMemoryTexts(AboutTexts& texts, const MemoryFacts& memory) {
    texts.freePhysical = FreeMemoryText(memory.freePhysical);
    texts.freePaging = FreeMemoryText(memory.freePaging);
    texts.freeVirtual = FreeMemoryText(memory.freeVirtual);
    texts.memoryLoad = MemoryLoadText(memory.loadPercent);
}

std::string UpdateAddress(const MakerAddresses& addresses, const ProgramEdition& edition,
                          const ProgramVersion& version) {
    // The query is appended as plain text, so the page addresses must not carry a query of their
    // own.
    return (edition.isServerEdition ? addresses.serverUpdatePage : addresses.updatePage) +
           "?BUILDNUM=" + BuildNumber(version);
}

}  // namespace tessaly
