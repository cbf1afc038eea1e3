// The INI readers: QuickBooks' settings file as the library reads a value
// of it, and the program's settings store.
//
// The store's file form keeps every entry: the input's document written
// and read again is the same document, and an entry set with the awkward
// characters of the form (backslashes, line breaks, "=", "[", "]", ";",
// "#" at the start of a key) reads back as it was set.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/ini/IniFile.h"
#include "platform/requestprocessor/QuickBooksSettings.h"
#include "platform/settings/SettingsStore.h"

using namespace quadrel::fuzz;

namespace {

// The sections a file form shows: an empty section without a name has none.
std::vector<platform::SettingsDocument::Section> Shown(const platform::SettingsDocument& document) {
    std::vector<platform::SettingsDocument::Section> sections;
    for (const auto& section : document.Sections()) {
        if (!section.name.empty() || !section.entries.empty()) sections.push_back(section);
    }
    return sections;
}

bool SameDocument(const platform::SettingsDocument& a, const platform::SettingsDocument& b) {
    const auto x = Shown(a);
    const auto y = Shown(b);
    if (x.size() != y.size()) return false;
    for (std::size_t s = 0; s < x.size(); ++s) {
        if (x[s].name != y[s].name || x[s].entries.size() != y[s].entries.size()) return false;
        for (std::size_t e = 0; e < x[s].entries.size(); ++e) {
            if (x[s].entries[e].key != y[s].entries[e].key || x[s].entries[e].value != y[s].entries[e].value) {
                return false;
            }
        }
    }
    return true;
}

// The document written and read again.
platform::SettingsDocument Written(const platform::SettingsDocument& document) {
    return platform::SettingsDocument::Parse(document.Text());
}

}  // namespace

QUADREL_FUZZ_TARGET(ini) {
    (void)platform::FindIniValue(input, platform::kQuickBooksIniSection, platform::kQuickBooksIniDataFileKey);
    (void)platform::FindIniValue(input, " Settings ", "TxnType");
    (void)platform::FindIniValue(input, "", "");

    platform::SettingsDocument document = platform::SettingsDocument::Parse(input);
    const platform::SettingsDocument once = Written(document);
    Require(SameDocument(once, document), "the settings file written and read again is the same:\n" +
                                              document.Text() + "\n---\n" + once.Text());
    for (const auto& section : once.Sections()) {
        for (const auto& entry : section.entries) {
            Require(once.Find(section.name, entry.key).has_value(), "every entry read is found by its key");
        }
    }

    // Entries set with the form's awkward characters, under the input's
    // first section and under a new one.
    const std::string section = once.Sections().empty() ? std::string("Settings") : once.Sections().front().name;
    const std::string key = "[;#\\=k\r\ney]";
    const std::string value = "\\C:\\Path\\=x;\r\n#[v]\\";
    document.Set(section, key, value);
    document.Set("Map]Files\\", "Invoice w/ Payments", value);
    const platform::SettingsDocument reread = Written(document);
    Require(reread.Find(section, key) == value, "an entry set reads back as it was set:\n" + document.Text());
    Require(reread.Find("Map]Files\\", "Invoice w/ Payments") == value,
            "an entry of a new section reads back as it was set:\n" + document.Text());
}
