// Loading "fields.tsy" and finding a column's data type.
#include "exporter/grid/FieldTypeTable.h"

#include <charconv>

#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"
#include "platform/text/CaseFold.h"
#include "platform/text/TextLines.h"

namespace tessaly {
namespace {

// Turns comma-separated text into rows and answers which data type a column has. Load checks that
// the file exists and passes its text to LoadText, which has ReadLines fill the rows and Index
// build a hash map from them; DataTypeOf consults only that map. The map has to be rebuilt
// whenever the rows change, and LoadText does so even when reading stops with an error. Load turns
// errors into a message box and a result, while LoadText and DataTypeOf let them reach the caller.
constexpr const char* kSource = "FieldTypeTable";

// A data-type code as a whole number; blanks around are allowed.
std::optional<int> ReadCode(std::string_view text) {
    text = platform::TrimBlanks(text);
    // std::from_chars takes a minus sign but no plus sign, so "+5" has to lose its sign first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer check refuses trailing text such as "5x"; a number too large for int sets
    // the error code and is refused as well.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string FieldTypeTable::IndexKey(std::string_view exportType, std::string_view title) {
    std::string key(exportType);
    // The NUL keeps the two parts apart: without it, type "AB" with title "c" and type "A" with
    // title "Bc" would share a key once the titles are folded.
    key += '\0';
    key += platform::FoldCase(title);
    return key;
}

void FieldTypeTable::Index() {
    index_.clear();
    for (const Row& row : rows_) {
        if (row.exportType.empty()) break;  // the table ends here for its readers
        // Rows with the same key share one Match. A later good code replaces the earlier one, but
        // a bad code stays flagged: codes "5", "x", "8" leave code 8 with badCode set, and
        // DataTypeOf then raises quoting "x", the first bad text.
        Match& match = index_[IndexKey(row.exportType, row.title)];
        if (auto code = ReadCode(row.code)) {
            match.code = *code;
        } else if (!match.badCode) {
            match.badCode = true;
            match.badText = row.code;
        }
    }
}

void FieldTypeTable::LoadText(std::string_view text) {
    rows_.clear();
    index_.clear();
    // Set before reading, so the table counts as loaded even when ReadLines raises.
    loaded_ = true;
    const std::vector<std::string_view> lines = platform::SplitLines(text);
    try {
        ReadLines(lines);
    } catch (...) {
        Index();  // the rows stored before the failure stay usable
        throw;
    }
    Index();
}

void FieldTypeTable::ReadLines(const std::vector<std::string_view>& lines) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (n >= kMaxRows) {
            throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, kSource,
                                 "\"fields.tsy\" holds more than " + std::to_string(kMaxRows) +
                                     " lines; the lines after line " + std::to_string(kMaxRows) +
                                     " were not read");
        }
        std::string_view line = lines[n];
        Row row;
        std::string* fields[] = {&row.exportType, &row.title, &row.code};
        std::size_t field = 0;
        for (;;) {
            // Without a further comma the rest of the line becomes the last field; fields not
            // reached stay empty, and an empty code counts as a bad one.
            const std::size_t comma = line.find(',');
            *fields[field] = std::string(line.substr(0, comma));
            if (comma == std::string_view::npos) break;
            line.remove_prefix(comma + 1);
            // A third comma is enough to raise, even with nothing after it.
            if (++field == 3) {
                rows_.push_back(std::move(row));
                throw quadrel::Error(quadrel::platform_errors::kSubscriptOutOfRange, kSource,
                                     "Line " + std::to_string(n + 1) +
                                         " of \"fields.tsy\" holds more than three fields");
            }
        }
        rows_.push_back(std::move(row));
    }
}

FieldTypeTable::LoadResult FieldTypeTable::Load(const std::filesystem::path& folder,
                                                std::string_view fileName, UserInterface& ui) {
    const std::filesystem::path path = folder / fileName;
    if (!platform::FileExists(path)) {
        MessageBox box;
        box.text = "Could not find the field length file \"fields.tsy\". This file is required by "
                   "the program and must exist in the program directory. Please reinstall the "
                   "program to restore this file.";
        box.icon = BoxIcon::Critical;
        ui.Show(std::move(box));
        return LoadResult::Missing;
    }
    try {
        const std::string text = platform::ReadTextFile(path);
        LoadText(text);
        return LoadResult::Loaded;
    } catch (...) {
        ShowErrorBox(ui, "frmLantern: Function ReadFieldLengths");
        return LoadResult::Failed;
    }
}

std::optional<int> FieldTypeTable::DataTypeOf(std::string_view exportType,
                                              std::string_view key) const {
    const auto found = index_.find(IndexKey(exportType, key));
    if (found == index_.end()) return std::nullopt;
    // Tested before the code is returned, since a flagged match may also hold a valid number from
    // another row.
    if (found->second.badCode) {
        throw quadrel::Error(quadrel::platform_errors::kTypeMismatch, kSource,
                             "Type mismatch: the column type \"" + found->second.badText +
                                 "\" of \"" + std::string(key) + "\" in \"" +
                                 std::string(exportType) + "\" is no whole number");
    }
    return found->second.code;
}

}  // namespace tessaly
