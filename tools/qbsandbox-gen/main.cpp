// qbsandbox-gen: writes a deterministic company file of the size asked.
//
//   qbsandbox-gen --seed N --customers C --invoices I --lines L [--items K] -o FILE
//   qbsandbox-gen --help | --version
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "sandbox/Generator.h"

namespace {

constexpr const char* kUsage = "usage: qbsandbox-gen --seed N --customers C --invoices I --lines L [--items K] -o FILE\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

void Help() {
    std::cout << kUsage
              << "Writes a company file for the sandbox host (qbsandbox) of the size asked, the same file for the same\n"
                 "options: for trying a client or the exporter on a large company.\n"
                 "\n"
                 "  --seed N        the seed of the made-up names and amounts (0 or more)\n"
                 "  --customers C   how many customers (1 or more)\n"
                 "  --invoices I    how many invoices (1 or more)\n"
                 "  --lines L       how many lines each invoice has (1 or more)\n"
                 "  --items K       how many items the lines use (1 or more; default 50)\n"
                 "  -o FILE         the company file to write (replaced whole, or left as it was)\n"
                 "  --help          print this help and end\n"
                 "  --version       print the program's name and version and end\n"
                 "\n"
                 "Exit status: 0 written, 1 failed (the message says why), 2 wrong command line.\n";
}

bool ReadNumber(const char* text, long long minimum, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= minimum;
}

}  // namespace

int main(int argc, char** argv) {
    qbsandbox::GeneratorOptions options;
    std::string output;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        Help();
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "qbsandbox-gen " QUADREL_VERSION "\n";
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        long long number = 0;
        if (argument == "-o") {
            output = value;
            continue;
        }
        const bool isSeed = argument == "--seed";
        if (!ReadNumber(value, isSeed ? 0 : 1, number)) return Usage();
        if (isSeed) options.seed = static_cast<std::uint64_t>(number);
        else if (argument == "--customers") options.customers = static_cast<int>(number);
        else if (argument == "--invoices") options.invoices = static_cast<int>(number);
        else if (argument == "--lines") options.lines = static_cast<int>(number);
        else if (argument == "--items") options.items = static_cast<int>(number);
        else return Usage();
    }
    if (output.empty()) return Usage();
    try {
        platform::WriteFileAtomically(output, qbsandbox::GenerateCompany(options));
    } catch (const quadrel::Error& error) {
        std::cerr << "qbsandbox-gen: " << error.Description() << "\n";
        return 1;
    }
    return 0;
}
