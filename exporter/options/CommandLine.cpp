// Cutting the argument vector into switch parts.
#include "exporter/options/CommandLine.h"

#include <algorithm>

#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace tessaly {

// Cuts the arguments into parts once, in the constructor, and answers the switch questions from
// the stored result. Names accepts a part whose name merely begins with the word, while IsWord
// also needs a slash and the word to end there or be followed by a blank. Help and version are
// matched against the raw arguments instead, since they carry no slash.
bool CommandLinePart::Names(std::string_view word) const {
    return platform::StartsWithNoCase(name, word);
}

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    // The text of each part: a "/" starts one, any other argument goes on
    // the part before it.
    std::vector<std::pair<std::string, bool>> texts;
    for (const std::string& argument : arguments_) {
        if (!whole_.empty()) whole_ += ' ';
        whole_ += argument;
        if (argument.starts_with('/')) {
            texts.emplace_back(argument.substr(1), true);
        } else if (!texts.empty() && texts.back().second) {
            // Only a slashed part takes on later arguments: "x", "/DEPOSIT", "ABA" gives the parts
            // "x" and "DEPOSIT ABA".
            texts.back().first += ' ' + argument;
        } else {
            texts.emplace_back(argument, false);
        }
    }
    for (auto& [text, slashed] : texts) {
        CommandLinePart part;
        part.slashed = slashed;
        part.text = std::move(text);
        // A view into part.text, so name and value are copied out before the part is moved into
        // parts_.
        const std::string_view typed = part.text;
        const std::size_t equals = typed.find('=');
        // Without "=" the position is npos and substr takes the whole text. "MAP_FILE = a=b"
        // splits at the first "=" into "MAP_FILE" and "a=b".
        part.name = std::string(platform::TrimBlanks(typed.substr(0, equals)));
        part.hasValue = equals != std::string_view::npos;
        part.value = part.hasValue ? std::string(platform::TrimBlanks(typed.substr(equals + 1))) : part.name;
        parts_.push_back(std::move(part));
    }
}

CommandLine CommandLine::FromMain(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return CommandLine(std::move(arguments));
}

bool CommandLine::IsWord(std::size_t at, std::string_view word, bool caseCounts, std::string_view* rest) const {
    const CommandLinePart& part = parts_[at];
    if (!part.slashed || part.name.size() < word.size()) return false;
    const std::string_view name = part.name;
    const std::string_view head = name.substr(0, word.size());
    if (caseCounts ? head != word : !platform::EqualsNoCase(head, word)) return false;
    const std::string_view after = name.substr(word.size());
    // "AUTORUNS" stops here, while "AUTORUN 1" passes and leaves "1" as the rest.
    if (!after.empty() && after.front() != ' ' && after.front() != '\t') return false;
    if (rest != nullptr) *rest = platform::TrimBlanks(after);
    return true;
}

bool CommandLine::IsArgument(std::string_view text) const {
    return std::find(arguments_.begin(), arguments_.end(), text) != arguments_.end();
}

bool CommandLine::LogError() const {
    for (std::size_t at = 0; at < parts_.size(); ++at) {
        if (IsWord(at, "LOG_ERROR", true)) return true;
    }
    return false;
}

bool CommandLine::AutoRun() const {
    for (std::size_t at = 0; at < parts_.size(); ++at) {
        if (IsWord(at, "AUTORUN", false)) return true;
    }
    return false;
}

bool CommandLine::AutoRunWithFieldMap() const {
    for (std::size_t at = 0; at < parts_.size(); ++at) {
        std::string_view rest;
        if (!IsWord(at, "AUTORUN", false, &rest)) continue;
        // "/AUTORUN 1" matches through the rest of its name, "/AUTORUN=1" through its value.
        if (rest == "1" || parts_[at].value == "1") return true;
    }
    return false;
}

// Whole arguments are compared with case counting, so "-h" is found even when the constructor also
// joined it to the part before it.
bool CommandLine::AsksForHelp() const { return IsArgument("--help") || IsArgument("-h"); }

bool CommandLine::AsksForVersion() const { return IsArgument("--version"); }

std::string CommandLine::MapFile() const {
    std::string path;
    for (const CommandLinePart& part : parts_) {
        // The loop runs to the end, so a later part replaces an earlier path, even with an empty
        // value.
        if (part.Names("MAP_FILE")) path = part.value;
    }
    return path;
}

}  // namespace tessaly
