// The per-user settings store: text values under application, section and key.
//
// The exporter remembers its last choices and the map file of each export
// type here. Each application has one INI-style file,
// $XDG_CONFIG_HOME/<application>/settings.ini (default ~/.config/...):
//
//   [Settings]
//   TxnType=Invoice
//   [MapFiles]
//   Invoice w/ Payments=/home/ann/Documents/.../Invoice w Payments map.dat
//
// Section and key names compare without regard to case and may hold "/",
// blanks and any other character (which is why this is not QSettings): a
// key is the text before the first unescaped "=", a value the rest of the
// line, neither trimmed. Backslash escapes keep the line form intact: "\\",
// "\=", "\n", "\r", and "\[", "\;", "\#" at the start of a key, "\]" in a
// section name; any other backslash stands for itself, so a hand-edited
// Windows path reads as typed. Lines starting with ";" or "#" are comments.
// A missing file, section or key reads as empty text. The first spelling
// under which a key was stored is kept when it is written again in another
// case, so "Dateto" and "DateTo" are one entry.
//
// Every write reads the file afresh, changes it and replaces it atomically
// (temporary file and rename) under an advisory lock, so two running
// programs never lose each other's entries and a crash never leaves half a
// file. Files are UTF-8; a file that is not valid UTF-8 is read as
// Windows-1252. Failures raise quadrel::Error naming the path.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The store's file held in memory: ordered sections of ordered entries.
class SettingsDocument {
public:
    static SettingsDocument Parse(std::string_view text);

    // The value under section and key; nullopt when missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // Stores the value, adding the section and the key when missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key; true when it was there.
    bool Remove(std::string_view section, std::string_view key);

    // The file text: LF line ends, one blank line between sections.
    std::string Text() const;

    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const std::vector<Section>& Sections() const noexcept { return sections_; }

private:
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;

    std::vector<Section> sections_;
};

class SettingsStore {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    // The store of `application` in the user's configuration folder. When
    // that folder is unknown (no HOME), reads give empty text and writes
    // raise.
    explicit SettingsStore(std::string application);
    // The store kept in `file` (tests and tools).
    SettingsStore(std::string application, std::filesystem::path file);

    const std::string& Application() const noexcept { return application_; }
    // The file of the store; empty when the configuration folder is unknown.
    const std::filesystem::path& FilePath() const noexcept { return file_; }

    // The value, or empty text when the file, section or key is missing.
    // A file that exists but cannot be read raises.
    std::string Get(std::string_view section, std::string_view key) const;
    // All entries of a section, in file order.
    Values GetSection(std::string_view section) const;

    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Several values of one section in one atomic write.
    void SetMany(std::string_view section, const Values& values);
    void Remove(std::string_view section, std::string_view key);

private:
    SettingsDocument Load() const;
    template <class Change>
    void Update(Change&& change);

    std::string application_;
    std::filesystem::path file_;
};

}  // namespace platform
