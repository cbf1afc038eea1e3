// Cutting the argument vector into switch parts.
#include "exporter/options/CommandLine.h"

#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace tessaly {

bool CommandLinePart::Names(std::string_view word) const {
    return platform::StartsWithNoCase(name, word);
}

CommandLine::CommandLine(std::vector<std::string> arguments) {
    for (std::string& argument : arguments) {
        if (!whole_.empty()) whole_ += ' ';
        whole_ += argument;

        CommandLinePart part;
        std::string_view text = argument;
        if (text.starts_with('/')) text.remove_prefix(1);
        part.text = std::string(text);
        const std::size_t equals = text.find('=');
        part.name = std::string(platform::TrimBlanks(text.substr(0, equals)));
        if (equals != std::string_view::npos) {
            part.hasValue = true;
            part.value = std::string(platform::TrimBlanks(text.substr(equals + 1)));
        }
        parts_.push_back(std::move(part));
    }
}

CommandLine CommandLine::FromMain(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return CommandLine(std::move(arguments));
}

bool CommandLine::LogError() const { return whole_.find("/LOG_ERROR") != std::string::npos; }

bool CommandLine::AutoRun() const { return platform::ContainsNoCase(whole_, "/AUTORUN"); }

bool CommandLine::AutoRunWithFieldMap() const {
    return platform::ContainsNoCase(whole_, "/AUTORUN 1");
}

std::string CommandLine::MapFile() const {
    std::string path;
    for (const CommandLinePart& part : parts_) {
        if (part.Names("MAP_FILE")) path = part.value;
    }
    return path;
}

}  // namespace tessaly
