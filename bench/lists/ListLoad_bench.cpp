// Loading a class list of many members from one response: parsing every
// record, keying it by full name and linking children to their parents.
// Reports the time per member at each size; a load must grow linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "library/engine/ListRefs.h"
#include "library/lists/Classes.h"
#include "platform/xml/XmlDocument.h"

namespace {

// A tree of `n` classes: a hundred top-level classes, each with its share of
// children, every tenth child with grandchildren; children come before their
// parents in the response as often as after.
std::string ClassQueryResponse(long n) {
    std::string s = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><ClassQueryRs requestID=\"1\" statusCode=\"0\" "
                    "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
    s.reserve(static_cast<std::size_t>(n) * 420);
    auto record = [&s](long id, const std::string& name, const std::string& parent, int level) {
        const std::string full = parent.empty() ? name : parent + ":" + name;
        s += "<ClassRet><ListID>" + std::to_string(id) + "-1</ListID><TimeCreated>2024-01-01T08:00:00-08:00"
             "</TimeCreated><TimeModified>2024-01-01T08:00:00-08:00</TimeModified><EditSequence>1704124800"
             "</EditSequence><Name>" + name + "</Name><FullName>" + full + "</FullName><IsActive>true</IsActive>";
        if (!parent.empty()) s += "<ParentRef><ListID>p</ListID><FullName>" + parent + "</FullName></ParentRef>";
        s += "<Sublevel>" + std::to_string(level) + "</Sublevel></ClassRet>";
    };
    const long tops = n < 100 ? 1 : 100;
    long id = 0;
    for (long t = 0; t < tops && id < n; ++t) record(++id, "Top " + std::to_string(t), "", 0);
    while (id < n) {
        const long top = id % tops;
        const std::string parent = "Top " + std::to_string(top);
        const std::string child = "Child " + std::to_string(id);
        record(++id, child, parent, 1);
        if (id % 10 == 0 && id < n) {
            ++id;
            record(id, "Grand " + std::to_string(id), parent + ":" + child, 2);
        }
    }
    s += "</ClassQueryRs></QBXMLMsgsRs></QBXML>";
    return s;
}

void BM_LoadClasses(benchmark::State& state) {
    const long n = state.range(0);
    platform::XmlDocument response;
    if (!response.LoadXml(ClassQueryResponse(n))) {
        state.SkipWithError("response did not load");
        return;
    }
    const platform::XmlNode query_rs = response.RootElement().Child(0).Child(0);
    quadrel::Classes classes;
    for (auto _ : state) {
        quadrel::ListCollectionAccess::LoadFromQueryRs(classes, query_rs);
        benchmark::DoNotOptimize(classes.Count());
    }
    if (classes.Count() != n) state.SkipWithError("not every class was loaded");
    state.SetComplexityN(n);
    state.counters["per_member"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadClasses)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
