// A generator of large, deterministic companies for benchmarks and tools.
//
// The same options always give the same file, byte for byte: a US host,
// the accounts an invoice needs, service items, customers (every tenth
// with a job) and invoices of a few lines each, dated through two years.
#pragma once

#include <cstdint>
#include <string>

namespace qbsandbox {

struct GeneratorOptions {
    std::uint64_t seed = 1;
    int customers = 100;
    int invoices = 1000;
    int lines = 5;      // per invoice
    int items = 50;
};

// The company file text.
std::string GenerateCompany(const GeneratorOptions& options);

}  // namespace qbsandbox
