// The program's command line and its two passes of switches.
//
// The input is the argument vector, its arguments separated by NUL bytes.
// Both passes run on a US session of qbXML 13.0 and on an early Canadian
// one (where "MULTICURRENCY" applies). A switch is named by the text
// before a part's "=" alone, so a part whose name is blank switches
// nothing on whatever its value holds.
#include "exporter/options/CommandLine.h"
#include "exporter/options/Edition.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/options/ExportType.h"
#include "exporter/options/RunOptions.h"
#include "exporter/options/Switches.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"

using namespace quadrel::fuzz;

namespace {

void RunPasses(const tessaly::CommandLine& commandLine, const tessaly::SessionInfo& session) {
    tessaly::RunOptions options;
    tessaly::ApplyFirstPass(commandLine, session, options);
    Require(options.UserFieldCount >= 0 && options.UserFieldCount <= tessaly::kMaxUserFields,
            "USER_FIELDS= stays within 0 and the largest number of user fields");
    tessaly::ExportChoices choices;
    choices.SetExportTypes(tessaly::ExportTypeList(options));
    if (!choices.ExportTypes().empty()) choices.SelectExportType(0);
    tessaly::ApplySecondPass(commandLine, options, choices);
}

}  // namespace

QUADREL_FUZZ_TARGET(commandline) {
    std::vector<std::string> arguments;
    for (std::string_view part : SplitParts(input, 64)) arguments.emplace_back(part);
    const tessaly::CommandLine commandLine(arguments);
    (void)commandLine.LogError();
    (void)commandLine.AutoRun();
    (void)commandLine.AutoRunWithFieldMap();
    (void)commandLine.MapFile();
    Require(commandLine.Parts().size() == arguments.size(), "every argument is one part");

    // The same arguments with every name blanked: nothing is switched on.
    std::vector<std::string> valuesOnly;
    for (const tessaly::CommandLinePart& part : commandLine.Parts()) {
        valuesOnly.push_back(part.hasValue ? "=" + part.value : std::string());
    }
    const tessaly::CommandLine blank(valuesOnly);
    tessaly::RunOptions options;
    tessaly::ApplyFirstPass(blank, tessaly::SessionInfo{"13.0", 13.0, "US", "QuickBooks Pro"}, options);
    Require(!options.AutoRunMode && !options.NoCrLf && !options.UserFieldsOn && !options.IncludeInactive,
            "a value alone switches nothing on");

    RunPasses(commandLine, tessaly::SessionInfo{"13.0", 13.0, "US", "QuickBooks Pro"});
    RunPasses(commandLine, tessaly::SessionInfo{"CA3.0", 3.0, "CA", "QuickBooks Pro"});
}
