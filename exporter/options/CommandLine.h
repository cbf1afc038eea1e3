// The program's command line and its switches.
//
// The program is started with an argument vector; each argument is one
// part of the "/"-separated command line the program has always taken, its
// leading "/" dropped. A part names a switch when the text before its first
// "=", trimmed, starts with the switch word in any case; its value is the
// text after the first "=", trimmed, case kept (empty when the part has no
// "="). So "/FILENAME=/home/ann/out.csv" gives that whole path, and text
// inside a value ("AUTORUN" in a path) never switches anything on.
//
// Three switches are sought in the whole command line, the arguments joined
// by single blanks: "/LOG_ERROR" as typed, "/AUTORUN" and "/AUTORUN 1" in
// any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

struct CommandLinePart {
    std::string text;   // the argument without its leading "/"
    std::string name;   // text before the first "=", trimmed
    std::string value;  // text after the first "=", trimmed; empty without "="
    bool hasValue = false;  // the part holds "="

    // True when the part names the switch `word`.
    bool Names(std::string_view word) const;
};

class CommandLine {
public:
    CommandLine() = default;
    // The arguments after the program's own name.
    explicit CommandLine(std::vector<std::string> arguments);
    static CommandLine FromMain(int argc, const char* const* argv);

    const std::vector<CommandLinePart>& Parts() const noexcept { return parts_; }
    // The arguments joined by single blanks.
    const std::string& Whole() const noexcept { return whole_; }

    // "/LOG_ERROR" in the whole command line, case counting.
    bool LogError() const;
    // "/AUTORUN" in the whole command line, any case: the unattended run.
    bool AutoRun() const;
    // "/AUTORUN 1": the unattended run applies the saved field map.
    bool AutoRunWithFieldMap() const;

    // The value of the last part naming "MAP_FILE"; empty when none.
    std::string MapFile() const;

private:
    std::vector<CommandLinePart> parts_;
    std::string whole_;
};

}  // namespace tessaly
