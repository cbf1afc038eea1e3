// Reading and writing map files, and finding the map of an export type.
#include "exporter/grid/MapFile.h"

#include <optional>
#include <span>
#include <vector>

#include "exporter/output/DelimitedText.h"
#include "exporter/output/TextFiles.h"
#include "exporter/settings/ChooserFolders.h"
#include "exporter/settings/ProgramSettings.h"
#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace fs = std::filesystem;
namespace {

// One line of a map file: its fields, and whether the line was empty.
struct MapLine {
    std::vector<std::string> fields;
    std::string_view raw;
};

// Splits map text into lines of comma-separated fields. A field that starts
// with a quotation mark is read as in comma text (doubled marks, commas and
// line breaks inside); any other field runs to the next comma as it stands.
std::vector<MapLine> ReadMapLines(std::string_view text) {
    std::vector<MapLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        MapLine line;
        const std::size_t start = pos;
        std::string field;
        bool endOfLine = false;
        while (!endOfLine) {
            field.clear();
            std::size_t quoted = 0;  // the length read inside quotation marks
            if (pos < text.size() && text[pos] == '"') {
                ++pos;
                while (pos < text.size()) {
                    if (text[pos] == '"') {
                        if (pos + 1 < text.size() && text[pos + 1] == '"') {
                            field += '"';
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    field += text[pos++];
                }
                quoted = field.size();
            }
            while (pos < text.size() && text[pos] != ',' && text[pos] != '\n') field += text[pos++];
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
            } else {
                endOfLine = true;
                // The CR of a CR LF line end; one inside quotation marks is the field's.
                if (field.size() > quoted && field.back() == '\r') field.pop_back();
            }
            line.fields.push_back(field);
        }
        std::size_t end = pos;
        if (pos < text.size()) ++pos;  // the line feed
        line.raw = text.substr(start, end - start);
        if (!line.raw.empty() && line.raw.back() == '\r') line.raw.remove_suffix(1);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string JoinMapFields(const FieldMapRow& row) {
    std::string line;
    const std::string* fields[] = {&row.fieldName, &row.include, &row.label, &row.staticValue,
                                   &row.order};
    for (std::size_t i = 0; i < 5; ++i) {
        if (i != 0) line += ',';
        AppendDelimitedCell(line, *fields[i], ',');
    }
    return line;
}

// Headed form: lines apply to the rows of their field name.
void LoadMap3(FieldMap& map, std::span<const MapLine> lines, UserInterface& ui) {
    for (const MapLine& line : lines) {
        if (platform::TrimBlanks(line.raw).empty()) continue;
        for (FieldMapRow& row : map.rows) {
            if (line.fields[0] != row.fieldName) continue;
            std::string* targets[] = {&row.include, &row.label, &row.staticValue, &row.order};
            for (std::size_t i = 0; i < 4; ++i) {
                if (i + 1 >= line.fields.size()) {
                    try {
                        throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, "MapFile",
                                             "The map line \"" + std::string(line.raw) +
                                                 "\" holds fewer than five fields");
                    } catch (...) {
                        ShowErrorBox(ui, "frmExportOptions: Sub LoadMap3");
                    }
                    return;
                }
                *targets[i] = line.fields[i + 1];
            }
        }
    }
}

// At most `limit` bytes of `text`, cut before a whole character, with "..."
// when cut.
std::string Shortened(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

// What lines read by position do not fit in the option rows: lines past the
// last row, or a first field that is no include flag. Empty when they fit.
std::string PositionalMisfit(const FieldMap& map, std::span<const MapLine> lines) {
    std::size_t used = lines.size();
    while (used > 0 && platform::TrimBlanks(lines[used - 1].raw).empty()) --used;
    std::vector<std::string> misfits;
    if (used > map.rows.size()) {
        misfits.push_back("it has " + std::to_string(used) + " lines for " + std::to_string(map.rows.size()) +
                          " fields");
    }
    for (std::size_t k = 0; k < used && k < map.rows.size(); ++k) {
        if (lines[k].raw.empty() || IsIncludeFlag(lines[k].fields[0])) continue;
        misfits.push_back("line " + std::to_string(k + 1) + " begins with \"" + Shortened(lines[k].fields[0], 40) +
                          "\" where an include flag (True or False) belongs");
        break;
    }
    if (misfits.empty()) return {};
    std::string note = "This file is not a map of these fields: " + misfits[0];
    if (misfits.size() > 1) note += "; " + misfits[1];
    return note + ".";
}

// Positional form: line k for option row k + 1.
void LoadPositional(FieldMap& map, std::span<const MapLine> lines) {
    for (std::size_t k = 0; k < lines.size() && k < map.rows.size(); ++k) {
        const MapLine& line = lines[k];
        if (line.raw.empty()) continue;  // skipped, but it counts for the position
        FieldMapRow& row = map.rows[k];
        const auto& f = line.fields;
        row.include = f[0];
        if (f.size() >= 2) row.label = f[1];
        row.order = f.size() >= 3 ? f[2] : std::to_string(k + 1);
        row.staticValue = f.size() >= 4 ? f[3] : std::string();
    }
}

// The line that holds `header`: a line of one field (a row's field that
// holds the header's text, quoted or not, is no header).
std::optional<std::size_t> HeaderLine(const std::vector<MapLine>& lines, std::string_view header) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].fields.size() == 1 && lines[n].fields[0].find(header) != std::string::npos) return n;
    }
    return std::nullopt;
}

std::optional<std::string> ReadQuietly(const fs::path& path) {
    try {
        if (path.empty() || !platform::FileExists(path)) return std::nullopt;
        return platform::ReadTextFile(path);
    } catch (...) {
        return std::nullopt;
    }
}

// Writes the option rows to the current map file and records the path
// under "MapFiles" (SaveMap without its question).
bool WriteMap(const FieldMap& map, platform::SettingsStore& store, UserInterface& ui) {
    bool written = false;
    try {
        if (map.currentMapPath.empty()) {
            throw quadrel::Error(quadrel::platform_errors::kPathFileAccess, "MapFile",
                                 "The map cannot be saved: no map file is chosen");
        }
        platform::WriteFileAtomically(map.currentMapPath, MapFileText(map) + "\r\n");
        written = true;
    } catch (...) {
        ShowWriteFailure(ui);
    }
    try {
        store.Set(kMapFilesSection, map.exportType, map.currentMapPath);
    } catch (...) {
        ShowErrorBox(ui, "frmExportOptions: Sub SaveMap");
        return false;
    }
    return written;
}

// True when the lines of a headed map name fields and none of them names
// one of the option rows: a map of another grid's fields.
bool NamesNoRow(const FieldMap& map, std::span<const MapLine> lines) {
    bool namesFields = false;
    for (const MapLine& line : lines) {
        if (platform::TrimBlanks(line.raw).empty()) continue;
        namesFields = true;
        for (const FieldMapRow& row : map.rows) {
            if (line.fields[0] == row.fieldName) return false;
        }
    }
    return namesFields;
}

// The header line of map text: "[TSY 3.0 Map]" first, then "[TSY 5.0 Map]".
std::optional<std::size_t> MapHeaderLine(const std::vector<MapLine>& lines) {
    std::optional<std::size_t> header = HeaderLine(lines, kMapHeader3);
    if (!header) header = HeaderLine(lines, kMapHeader5);
    return header;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    return fs::absolute(a, error).lexically_normal() == fs::absolute(b, error).lexically_normal();
}

// What a save to `path` would replace that the user keeps there.
struct SaveTarget {
    enum class Holds { Nothing, ThisMap, NoMap, OtherFields } holds = Holds::Nothing;
    std::string owner;  // another export type whose "MapFiles" entry names the file
};

SaveTarget ExamineSaveTarget(const FieldMap& map, const fs::path& path, const platform::SettingsStore& store) {
    SaveTarget target;
    if (path.empty() || !platform::FileExists(path)) return target;
    std::string text;
    try {
        text = platform::ReadTextFile(path);
    } catch (...) {
        target.holds = SaveTarget::Holds::NoMap;  // unreadable: what it holds is unknown
        return target;
    }
    if (text.empty()) return target;
    if (!StartsAsMap(text)) {
        target.holds = SaveTarget::Holds::NoMap;
        return target;
    }
    const std::vector<MapLine> lines = ReadMapLines(text);
    const std::optional<std::size_t> header = MapHeaderLine(lines);
    const bool otherFields = header && NamesNoRow(map, std::span<const MapLine>(lines).subspan(*header + 1));
    target.holds = otherFields ? SaveTarget::Holds::OtherFields : SaveTarget::Holds::ThisMap;
    try {
        for (const auto& [type, entry] : store.GetSection(kMapFilesSection)) {
            if (platform::FoldCase(type) == platform::FoldCase(map.exportType)) continue;
            const std::string_view named = platform::TrimBlanks(entry);
            if (!named.empty() && SameFile(fs::path(std::string(named)), path)) {
                target.owner = type;
                break;
            }
        }
    } catch (...) {
        // An unreadable store names no owner; the fields still say what the file is.
    }
    return target;
}

// The question before a save replaces what the user keeps in the file;
// none (nullopt) when the file holds nothing or this grid's own map.
std::optional<MessageBox> ReplaceQuestion(const FieldMap& map, const fs::path& path, const SaveTarget& target) {
    const std::string file = "The file \"" + path.string() + "\"";
    std::string text;
    if (target.holds == SaveTarget::Holds::NoMap) {
        text = file + " is not a map file. Saving the map replaces it, and what it holds now is lost."
                      "\r\n\r\nReplace it with the map?";
    } else if (!target.owner.empty()) {
        text = file + " holds the map of " + target.owner +
               (target.holds == SaveTarget::Holds::OtherFields ? ", a map of other fields" : "") +
               ". Saving the map of " + map.exportType + " replaces it, and the map of " + target.owner +
               " is lost.\r\n\r\nReplace it with the map of " + map.exportType + "?";
    } else if (target.holds == SaveTarget::Holds::OtherFields) {
        text = file + " is a map of other fields: none of its lines names a field of this grid. Saving the map "
                      "replaces it, and that map is lost.\r\n\r\nReplace it with the map of " +
               map.exportType + "?";
    } else {
        return std::nullopt;
    }
    MessageBox question;
    question.text = std::move(text);
    question.icon = BoxIcon::Exclamation;
    question.buttons = BoxButtons::YesNo;
    question.defaultAnswer = BoxAnswer::No;
    return question;
}

// Writes the map over what the user agreed to replace: the other type's
// "MapFiles" entry no longer names its map, so it goes.
bool WriteAgreedMap(const FieldMap& map, const SaveTarget& target, platform::SettingsStore& store,
                    UserInterface& ui) {
    const bool written = WriteMap(map, store, ui);
    if (written && !target.owner.empty()) {
        try {
            store.Remove(kMapFilesSection, target.owner);
        } catch (...) {
            ShowErrorBox(ui, "frmExportOptions: Sub SaveMap");
        }
    }
    return written;
}

}  // namespace

fs::path DefaultMapPath(const ProgramFolders& folders, std::string_view exportType) {
    std::string name;
    for (char c : exportType) {
        if (c != '/') name += c;
    }
    name += " map.dat";
    return folders.documents / name;
}

std::string MapFileText(const FieldMap& map) {
    std::string text(kMapHeader5);
    for (const FieldMapRow& row : map.rows) {
        text += "\r\n";
        text += JoinMapFields(row);
    }
    return text;
}

bool SaveMap(const FieldMap& map, platform::SettingsStore& store, UserInterface& ui) {
    const SaveTarget target = ExamineSaveTarget(map, map.currentMapPath, store);
    if (auto question = ReplaceQuestion(map, map.currentMapPath, target)) {
        if (ui.Show(std::move(*question)) != BoxAnswer::Yes) return false;
    }
    return WriteAgreedMap(map, target, store, ui);
}

void ApplyMapText(FieldMap& map, std::string_view text, UserInterface& ui) {
    const std::vector<MapLine> lines = ReadMapLines(text);
    const std::optional<std::size_t> header = MapHeaderLine(lines);
    if (header) {
        const std::span<const MapLine> body = std::span<const MapLine>(lines).subspan(*header + 1);
        map.loadNote.clear();
        if (NamesNoRow(map, body)) {
            const std::string name = fs::path(map.currentMapPath).filename().string();
            map.loadNote = (name.empty() ? std::string("This file") : "\"" + name + "\"") +
                           " is a map of other fields: none of its lines names a field of this grid.";
        }
        LoadMap3(map, body, ui);
    } else {
        map.loadNote = PositionalMisfit(map, lines);
        LoadPositional(map, lines);
    }
}

bool StartsAsMap(std::string_view text) noexcept {
    return text.starts_with(kMapHeader5) || text.starts_with(kMapHeader3);
}

void LoadMap(FieldMap& map, const CommandLine& commandLine, const platform::SettingsStore& store,
             const ProgramFolders& folders, UserInterface& ui) {
    fs::path path;
    const std::string fromCommandLine = commandLine.MapFile();
    if (!fromCommandLine.empty() && platform::FileExists(fromCommandLine)) {
        path = fromCommandLine;
        map.currentMapPath = fromCommandLine;
    } else {
        std::string entry;
        try {
            entry = store.Get(kMapFilesSection, map.exportType);
        } catch (...) {
            entry.clear();  // an unreadable store is passed over like a missing entry
        }
        if (!entry.empty()) {
            path = std::string(platform::TrimBlanks(entry));
            map.currentMapPath = entry;
        } else {
            path = DefaultMapPath(folders, map.exportType);
            map.currentMapPath = path.string();
        }
    }
    map.loadNote.clear();
    const auto text = ReadQuietly(path);
    if (!text || text->empty()) return;
    ApplyMapText(map, *text, ui);
}

void LoadSavedMap(FieldMap& map, const fs::path& path, UserInterface& ui) {
    for (FieldMapRow& row : map.rows) {
        row.include.clear();
        row.label.clear();
        row.staticValue.clear();
    }
    map.currentMapPath = path.string();
    map.loadNote.clear();
    const auto text = ReadQuietly(path);
    if (!text || text->empty()) return;
    ApplyMapText(map, *text, ui);
}

bool SaveMapAs(FieldMap& map, platform::SettingsStore& store, const ProgramFolders& folders, UserInterface& ui) {
    fs::path folder = ChooserFolder(store, folders, FileChooser::MapSaveAs);
    for (;;) {
        FileDialog dialog;
        dialog.kind = FileDialog::Kind::Save;
        dialog.filter = std::string(kMapFileFilter);
        dialog.folder = folder.string();
        const std::string path = ui.ChooseFile(dialog);
        if (path.empty()) return false;
        SaveTarget target;
        if (platform::FileExists(path)) {
            // A file that holds what is no map of this grid gets the
            // question that says what, in place of the overwrite question.
            target = ExamineSaveTarget(map, path, store);
            auto question = ReplaceQuestion(map, path, target);
            const bool agreed = question ? ui.Show(std::move(*question)) == BoxAnswer::Yes
                                         : ui.Show(OverwriteQuestion(path)) == BoxAnswer::Ok;
            if (!agreed) {
                folder = fs::path(path).parent_path();
                continue;
            }
        }
        map.currentMapPath = path;
        if (WriteAgreedMap(map, target, store, ui)) RememberChooserFolder(store, FileChooser::MapSaveAs, path);
        return true;
    }
}

bool LoadMapFromDialog(FieldMap& map, platform::SettingsStore& store, const ProgramFolders& folders,
                       UserInterface& ui) {
    FileDialog dialog;
    dialog.kind = FileDialog::Kind::Open;
    dialog.filter = std::string(kMapFileFilter);
    dialog.folder = ChooserFolder(store, folders, FileChooser::LoadMap).string();
    const std::string path = ui.ChooseFile(dialog);
    if (path.empty()) return false;
    LoadSavedMap(map, path, ui);
    RememberChooserFolder(store, FileChooser::LoadMap, path);
    return true;
}

}  // namespace tessaly
