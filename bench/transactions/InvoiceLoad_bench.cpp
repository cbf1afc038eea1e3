// Loading an invoice query response of many invoices with five item lines
// each into the invoice collection: the response text parsed into a
// document, every record into an invoice with its references, addresses
// and lines. Each size reports the library's time beside pugixml's own
// parse of the same text and their ratio; a load must grow linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <pugixml.hpp>
#include <string>

#include "library/framework/SessionState.h"
#include "library/framework/Startup.h"
#include "library/sales/Invoices.h"
#include "platform/xml/XmlDocument.h"

namespace {

constexpr int kLinesPerInvoice = 5;

std::string InvoiceQueryResponse(long n) {
    std::string s = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs requestID=\"1\" statusCode=\"0\" "
                    "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
    s.reserve(static_cast<std::size_t>(n) * 2900);
    for (long i = 1; i <= n; ++i) {
        const std::string id = std::to_string(i);
        s += "<InvoiceRet><TxnID>" + id + "-1698938100</TxnID><TimeCreated>2024-01-0" + std::to_string(1 + i % 9) +
             "T08:00:00-08:00</TimeCreated><TimeModified>2024-02-01T09:30:00-08:00</TimeModified><EditSequence>"
             "1706808600</EditSequence><TxnNumber>" + id + "</TxnNumber><CustomerRef><ListID>80000001-1698938100"
             "</ListID><FullName>Abercrombie &amp; Kent:Kitchen</FullName></CustomerRef><ClassRef><ListID>"
             "80000002-1698938100</ListID><FullName>Remodel</FullName></ClassRef><ARAccountRef><ListID>"
             "80000003-1698938100</ListID><FullName>Accounts Receivable</FullName></ARAccountRef><TxnDate>"
             "2024-01-15</TxnDate><RefNumber>" + id + "</RefNumber><ShipAddress><Addr1>Kristy Abercrombie</Addr1>"
             "<Addr2>5647 Cypress Hill Rd</Addr2><City>Bayshore</City><State>CA</State><PostalCode>94326"
             "</PostalCode></ShipAddress><ShipAddressBlock><Addr1>Kristy Abercrombie</Addr1><Addr2>5647 Cypress "
             "Hill Rd</Addr2><Addr3>Bayshore, CA 94326</Addr3></ShipAddressBlock><Memo>Thank you for your "
             "business.</Memo><CustomerSalesTaxCodeRef><ListID>80000004-1698938100</ListID><FullName>Tax"
             "</FullName></CustomerSalesTaxCodeRef>";
        for (int line = 1; line <= kLinesPerInvoice; ++line) {
            s += "<InvoiceLineRet><TxnLineID>" + id + "-" + std::to_string(line) + "</TxnLineID><ItemRef><ListID>"
                 "80000010-1698938100</ListID><FullName>Installation</FullName></ItemRef><Desc>Installation labor, "
                 "hour " + std::to_string(line) + "</Desc><Quantity>2</Quantity><Rate>35.00</Rate><Amount>70.00"
                 "</Amount><SalesTaxCodeRef><ListID>80000005-1698938100</ListID><FullName>Non</FullName>"
                 "</SalesTaxCodeRef></InvoiceLineRet>";
        }
        s += "</InvoiceRet>";
    }
    s += "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
    return s;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void BM_LoadInvoices(benchmark::State& state) {
    const long n = state.range(0);
    quadrel::Module();
    quadrel::ScopedSessionForTesting session;
    session.Version(13.0);
    const std::string text = InvoiceQueryResponse(n);

    double pugixml_seconds = 0;
    double library_seconds = 0;
    long loaded = 0;
    for (auto _ : state) {
        {
            const Clock::time_point start = Clock::now();
            pugi::xml_document tree;
            const pugi::xml_parse_result parsed = tree.load_buffer(text.data(), text.size());
            benchmark::DoNotOptimize(parsed.status);
            pugixml_seconds += Seconds(start, Clock::now());
        }
        {
            const Clock::time_point start = Clock::now();
            platform::XmlDocument response;
            if (!response.LoadXml(text)) {
                state.SkipWithError("response did not load");
                return;
            }
            quadrel::Invoices invoices;
            quadrel::TxnCollectionAccess::LoadFromQueryRs(invoices, response.RootElement().Child(0).Child(0));
            const double seconds = Seconds(start, Clock::now());
            library_seconds += seconds;
            state.SetIterationTime(seconds);
            loaded = invoices.Count();
            if (loaded != n || quadrel::TxnObjectAccess::LinesNotLoaded(*invoices.Item(n))) state.SkipWithError("not every invoice loaded");
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.SetComplexityN(n);
    state.counters["pugixml_ms"] = pugixml_seconds / iterations * 1000;
    state.counters["library_ms"] = library_seconds / iterations * 1000;
    state.counters["ratio"] = library_seconds / pugixml_seconds;
    state.counters["us_per_invoice"] = library_seconds / iterations / static_cast<double>(loaded) * 1e6;
}
BENCHMARK(BM_LoadInvoices)->Arg(10000)->Arg(50000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
