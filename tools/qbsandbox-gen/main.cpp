// qbsandbox-gen: writes a deterministic company file of the size asked.
//
//   qbsandbox-gen --seed N --customers C --invoices I --lines L [--items K] -o FILE
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "sandbox/Generator.h"

namespace {

int Usage() {
    std::cerr << "usage: qbsandbox-gen --seed N --customers C --invoices I --lines L [--items K] -o FILE\n";
    return 2;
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
