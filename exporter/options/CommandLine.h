// The program's command line and its switches.
//
// The program is started with an argument vector; each argument typed with
// a leading "/" starts one part of the "/"-separated command line the
// program has always taken, that "/" dropped. An argument typed without one
// belongs to the part before it, joined by a blank, as it stood in the line
// before the shell cut it at its blanks: "/DEPOSIT ABA" typed unquoted (two
// arguments) is the one part "DEPOSIT ABA", and "/AUTORUN 1" is "AUTORUN 1"
// however it was typed. Only arguments before the first "/" are parts of
// their own. A part names a switch when the text before its first
// "=", trimmed, starts with the switch word in any case; its value is the
// text after the first "=", trimmed, case kept; a part without "=" is its
// own value, trimmed ("/FILENAME" alone names the file FILENAME). So
// "/FILENAME=/home/ann/out.csv" gives that whole path, and text
// inside a value ("AUTORUN" in a path) never switches anything on.
//
// Three switches stand as words of their own: "/LOG_ERROR" as typed, and
// "/AUTORUN" and "/AUTORUN 1" in any case. Each is an argument typed with
// its "/" whose name is the switch word alone, or the word followed by
// blanks and more ("/AUTORUN 1"); the "1" of "/AUTORUN 1" may also be the
// value of "/AUTORUN=1". A
// path such as "/FILENAME=/home/ann/autorun/out.csv" never starts an
// unattended run, and the first pass sets `AutoRunMode` from AutoRun()
// alone, so that the two always agree.
//
// "--help" (or "-h") and "--version" ask for the switches and the version
// on standard output, without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

struct CommandLinePart {
    std::string text;   // the part without its leading "/"
    std::string name;   // text before the first "=", trimmed
    std::string value;  // text after the first "=", trimmed; the whole part, trimmed, without "="
    bool hasValue = false;  // the part holds "="
    bool slashed = false;   // the part was typed with its leading "/"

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

    // "/LOG_ERROR" as a word of its own, case counting.
    bool LogError() const;
    // "/AUTORUN" as a word of its own, any case: the unattended run.
    bool AutoRun() const;
    // "/AUTORUN 1": the unattended run applies the saved field map.
    bool AutoRunWithFieldMap() const;

    // "--help" or "-h", and "--version".
    bool AsksForHelp() const;
    bool AsksForVersion() const;

    // The value of the last part naming "MAP_FILE"; empty when none.
    std::string MapFile() const;

private:
    // Whether the part at `at` is the switch `word` standing alone; `rest`
    // takes what follows the word in its name, trimmed.
    bool IsWord(std::size_t at, std::string_view word, bool caseCounts, std::string_view* rest = nullptr) const;
    bool IsArgument(std::string_view text) const;

    std::vector<std::string> arguments_;
    std::vector<CommandLinePart> parts_;
    std::string whole_;
};

}  // namespace tessaly
