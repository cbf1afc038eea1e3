// qbsandbox-gen: writes a deterministic company file of the size asked
// (kHelpText below says each option).
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "sandbox/Generator.h"

namespace {

// "program (package) version", as the other programs say it and help2man reads it.
constexpr std::string_view kVersionText = "qbsandbox-gen (Quadrel) " QUADREL_VERSION "\n";

constexpr std::string_view kHelpText =
    "Usage: qbsandbox-gen [OPTION]... -o FILE\n"
    "  or:  qbsandbox-gen --help | --version\n"
    "Writes a company file for the sandbox host (qbsandbox) of the size asked, the\n"
    "same file for the same options: for trying a client or the exporter on a large\n"
    "company.\n"
    "\n"
    "Options:\n"
    "  --seed N        the seed of the made-up names and amounts (0 or more;\n"
    "                  default 1)\n"
    "  --customers C   how many customers (1 or more; default 100)\n"
    "  --invoices I    how many invoices (1 or more; default 1000)\n"
    "  --lines L       how many lines each invoice has (1 or more; default 5)\n"
    "  --items K       how many items the lines use (1 or more; default 50)\n"
    "  -o FILE         the company file to write (replaced whole, or left as it was)\n"
    "  -h, --help      print this help and end\n"
    "  --version       print the program's name and version and end\n"
    "\n"
    "Exit status:\n"
    "  0  the file was written\n"
    "  1  it could not be written (the message says why)\n"
    "  2  the command line was wrong\n";

int Usage(std::string_view why) {
    std::cerr << "qbsandbox-gen: " << why << "\n\n" << kHelpText;
    return 2;
}

// The options that take a number, each with the values it takes.
struct NumberOption {
    std::string_view name;
    long long least, most;
    void (*set)(qbsandbox::GeneratorOptions&, long long);
};
constexpr long long kMostCount = std::numeric_limits<int>::max();
constexpr NumberOption kNumberOptions[] = {
    {"--seed", 0, std::numeric_limits<long long>::max(),
     [](qbsandbox::GeneratorOptions& o, long long n) { o.seed = static_cast<std::uint64_t>(n); }},
    {"--customers", 1, kMostCount, [](qbsandbox::GeneratorOptions& o, long long n) { o.customers = static_cast<int>(n); }},
    {"--invoices", 1, kMostCount, [](qbsandbox::GeneratorOptions& o, long long n) { o.invoices = static_cast<int>(n); }},
    {"--lines", 1, kMostCount, [](qbsandbox::GeneratorOptions& o, long long n) { o.lines = static_cast<int>(n); }},
    {"--items", 1, kMostCount, [](qbsandbox::GeneratorOptions& o, long long n) { o.items = static_cast<int>(n); }},
};

bool ReadNumber(const char* text, const NumberOption& option, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= option.least && value <= option.most;
}

}  // namespace

int main(int argc, char** argv) {
    qbsandbox::GeneratorOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kHelpText;
            return 0;
        }
        if (argument == "--version") {
            std::cout << kVersionText;
            return 0;
        }
        const auto number = std::find_if(std::begin(kNumberOptions), std::end(kNumberOptions),
                                         [&](const NumberOption& option) { return option.name == argument; });
        if (argument != "-o" && number == std::end(kNumberOptions)) {
            return Usage("\"" + argument + "\" is not an option.");
        }
        if (i + 1 >= argc) return Usage(argument + " needs a value.");
        const char* value = argv[++i];
        if (argument == "-o") {
            output = value;
            continue;
        }
        long long read = 0;
        if (!ReadNumber(value, *number, read)) {
            return Usage(argument + " takes a whole number from " + std::to_string(number->least) + " to " +
                         std::to_string(number->most) + ", not \"" + value + "\".");
        }
        number->set(options, read);
    }
    if (output.empty()) return Usage("-o FILE is needed: the company file to write.");
    try {
        platform::WriteFileAtomically(output, qbsandbox::GenerateCompany(options));
    } catch (const quadrel::Error& error) {
        std::cerr << "qbsandbox-gen: " << error.Description() << "\n";
        return 1;
    }
    return 0;
}
