// The per-user settings store: parsing and writing its INI-style file, and
// the locked read-change-replace cycle of every write.
#include "platform/settings/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/folders/SpecialFolders.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Settings are held as text in a SettingsDocument, which turns file text into ordered sections and
// back, while SettingsStore ties such a document to a path. Each read loads the file anew, and
// each write goes through Update, which locks, loads, changes and replaces the file, so no state
// is cached between calls. The escaping helpers and the parser must agree: whatever Text writes,
// Parse has to read back as the same names and values.
constexpr const char* kSource = "SettingsStore";
constexpr const char* kFileName = "settings.ini";

// Appends `text` with the escapes of the file form; `special` lists the
// characters escaped besides backslash, CR and LF.
void AppendEscaped(std::string& out, std::string_view text, std::string_view special) {
    // With "=" as special, the key a=b comes out as a\=b; with an empty list, as for values, "="
    // passes unchanged.
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (special.find(c) != std::string_view::npos) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
}

// Parse judges a line by its raw first character, so a key starting with a section or comment mark
// needs a backslash there. Further in, these marks are harmless: "[x=1" becomes "\[x\=1".
std::string EscapeKey(std::string_view key) {
    std::string out;
    if (!key.empty() && (key.front() == '[' || key.front() == ';' || key.front() == '#')) {
        out += '\\';
        out += key.front();
        key.remove_prefix(1);
    }
    AppendEscaped(out, key, "=");
    return out;
}

// Reads escaped text from `pos` up to the unescaped `stop` character (or the
// end when `stop` is 0); leaves `pos` on the stop character. Returns false
// when the stop character was never found.
bool ReadEscaped(std::string_view line, std::size_t& pos, char stop, std::string& out) {
    while (pos < line.size()) {
        const char c = line[pos];
        // Only an unescaped stop gets here, since an escape pair is consumed whole below.
        if (stop != 0 && c == stop) return true;
        // A lone backslash at the end of the line has no partner and is kept as an ordinary
        // character.
        if (c == '\\' && pos + 1 < line.size()) {
            const char next = line[pos + 1];
            switch (next) {
                case '\\': out += '\\'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case '=': case '[': case ';': case '#': case ']': out += next; break;
                // An unknown pair keeps both characters, so the "\m" in C:\maps reads as typed.
                default: out += '\\'; out += next; break;
            }
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
    }
    return stop == 0;
}

// Holds an exclusive advisory lock on the store's lock file while alive.
class StoreLock {
public:
    explicit StoreLock(const fs::path& file) {
        // The lock sits on a file of its own because the settings file is replaced by rename; a
        // lock on that one would stay with the old file.
        const fs::path lock_path = file.string() + ".lock";
        // Close-on-exec keeps a program started meanwhile from inheriting the descriptor, and with
        // it the lock.
        fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            throw quadrel::Error(quadrel::platform_errors::kPathFileAccess, kSource,
                                 "Cannot lock the settings file \"" + file.string() +
                                     "\": " + std::strerror(errno));
        }
        // Blocks until the other holder lets go; a signal that interrupts the wait starts it
        // again.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // A copy would close the same descriptor a second time and drop the lock early.
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock() { ::close(fd_); }

private:
    int fd_ = -1;
};

}  // namespace

// ---------------------------------------------------------------------------
// SettingsDocument

SettingsDocument SettingsDocument::Parse(std::string_view text) {
    SettingsDocument document;
    // Points into sections_, which may move its elements when it grows, so it is set again after
    // each insertion.
    Section* current = nullptr;
    for (std::string_view line : SplitLines(text)) {
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            std::size_t pos = 1;
            std::string name;
            // The current section stays in force after such a line, so entries that follow still
            // join it.
            if (!ReadEscaped(line, pos, ']', name)) continue;  // not a header
            // A repeated header, in whatever case, continues the earlier section instead of
            // opening a second one.
            current = document.FindSection(name);
            if (current == nullptr) {
                document.sections_.push_back(Section{std::move(name), {}});
                current = &document.sections_.back();
            }
            continue;
        }
        std::size_t pos = 0;
        std::string key;
        if (!ReadEscaped(line, pos, '=', key)) continue;  // no "=": not an entry
        ++pos;
        std::string value;
        ReadEscaped(line, pos, 0, value);
        if (current == nullptr) {
            current = document.FindSection("");
            if (current == nullptr) {
                // Placed first so that Text can write these entries at the top without a header.
                document.sections_.insert(document.sections_.begin(), Section{});
                current = &document.sections_.front();
            }
        }
        bool known = false;
        for (const Entry& entry : current->entries) {
            // TxnType=Invoice followed by TXNTYPE=Bill leaves Invoice.
            if (EqualsNoCase(entry.key, key)) {
                known = true;  // the first occurrence of a key counts
                break;
            }
        }
        if (!known) current->entries.push_back(Entry{std::move(key), std::move(value)});
    }
    return document;
}

// The pointer holds only until a section is added.
SettingsDocument::Section* SettingsDocument::FindSection(std::string_view name) {
    for (Section& section : sections_) {
        if (EqualsNoCase(section.name, name)) return &section;
    }
    return nullptr;
}

const SettingsDocument::Section* SettingsDocument::FindSection(std::string_view name) const {
    for (const Section& section : sections_) {
        if (EqualsNoCase(section.name, name)) return &section;
    }
    return nullptr;
}

std::optional<std::string> SettingsDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return std::nullopt;
    for (const Entry& entry : found->entries) {
        // An entry stored with an empty value gives empty text here, not nullopt.
        if (EqualsNoCase(entry.key, key)) return entry.value;
    }
    return std::nullopt;
}

void SettingsDocument::Set(std::string_view section, std::string_view key,
                           std::string_view value) {
    Section* found = FindSection(section);
    if (found == nullptr) {
        sections_.push_back(Section{std::string(section), {}});
        found = &sections_.back();
    }
    for (Entry& entry : found->entries) {
        if (EqualsNoCase(entry.key, key)) {
            entry.value = value;  // the stored spelling of the key stays
            return;
        }
    }
    found->entries.push_back(Entry{std::string(key), std::string(value)});
}

bool SettingsDocument::Remove(std::string_view section, std::string_view key) {
    Section* found = FindSection(section);
    if (found == nullptr) return false;
    for (auto it = found->entries.begin(); it != found->entries.end(); ++it) {
        if (EqualsNoCase(it->key, key)) {
            // Erasing invalidates the iterator, so the loop must end here. The section stays, even
            // when it has no entries left.
            found->entries.erase(it);
            return true;
        }
    }
    return false;
}

std::string SettingsDocument::Text() const {
    std::string out;
    for (const Section& section : sections_) {
        // Set adds sections at the end, so an unnamed one may follow others and then gets the "[]"
        // header.
        if (section.name.empty() && section.entries.empty()) continue;
        if (!out.empty()) out += '\n';
        // Entries without a section are headless at the top of the file;
        // after another section they need the empty header "[]".
        if (!section.name.empty() || !out.empty()) {
            out += '[';
            AppendEscaped(out, section.name, "]");
            out += "]\n";
        }
        for (const Entry& entry : section.entries) {
            out += EscapeKey(entry.key);
            out += '=';
            AppendEscaped(out, entry.value, "");
            out += '\n';
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// SettingsStore

SettingsStore::SettingsStore(std::string application) : application_(std::move(application)) {
    // Without a configuration folder the path stays empty, which Load and Update both test for.
    if (auto config = ConfigFolder()) file_ = *config / application_ / kFileName;
}

SettingsStore::SettingsStore(std::string application, fs::path file)
    : application_(std::move(application)), file_(std::move(file)) {}

SettingsDocument SettingsStore::Load() const {
    // No lock is needed to read: the file is replaced by rename, so a reader sees the old text or
    // the new, never a mixture.
    if (file_.empty() || !FileExists(file_)) return SettingsDocument{};
    return SettingsDocument::Parse(ReadTextFile(file_));
}

std::string SettingsStore::Get(std::string_view section, std::string_view key) const {
    return Load().Find(section, key).value_or(std::string());
}

SettingsStore::Values SettingsStore::GetSection(std::string_view section) const {
    Values values;
    const SettingsDocument document = Load();
    for (const auto& found : document.Sections()) {
        // Names are compared as in FindSection, so "SETTINGS" finds "Settings".
        if (!EqualsNoCase(found.name, section)) continue;
        for (const auto& entry : found.entries) values.emplace_back(entry.key, entry.value);
    }
    return values;
}

// The single path for writes. The template can live in this source file because its callers are
// all here.
template <class Change>
void SettingsStore::Update(Change&& change) {
    if (file_.empty()) {
        throw quadrel::Error(quadrel::platform_errors::kPathFileAccess, kSource,
                             "The settings of " + application_ +
                                 " cannot be saved: the configuration folder is unknown "
                                 "(HOME is not set).");
    }
    // The lock file lies in the same folder, so the folder must exist before the lock is taken.
    CreateFolders(file_.parent_path());
    StoreLock lock(file_);
    // Loaded only under the lock; read earlier, it could miss another program's write, and the
    // replacement below would then undo that write.
    SettingsDocument document = Load();
    change(document);
    // The lock is held until the new file is in place, and is released on leaving the scope, also
    // when something throws.
    WriteFileAtomically(file_, document.Text());
}

void SettingsStore::Set(std::string_view section, std::string_view key, std::string_view value) {
    Update([&](SettingsDocument& document) { document.Set(section, key, value); });
}

void SettingsStore::SetMany(std::string_view section, const Values& values) {
    Update([&](SettingsDocument& document) {
        // When a key occurs twice in the list, the later value wins.
        for (const auto& [key, value] : values) document.Set(section, key, value);
    });
}

void SettingsStore::Remove(std::string_view section, std::string_view key) {
    // Whether the key was there is ignored; the file is written either way.
    Update([&](SettingsDocument& document) { document.Remove(section, key); });
}

}  // namespace platform
