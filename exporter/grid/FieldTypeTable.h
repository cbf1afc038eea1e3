// The column-type table: the data type of every column of every export
// type, from the file "fields.tsy" beside the executable.
//
// Each line of the file holds up to three fields separated by "," (export
// type, column title, data-type code), without quoting; blanks are part of
// a field. Line n is row n, empty lines included; the table ends, for its
// readers, at the first row whose export type is empty. A column's type is
// found by its export type (exact, case counts) and its key (the title
// without blanks around, case ignored); the last matching row wins. The
// file must exist: without it the program cannot start.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

inline constexpr std::string_view kFieldTypeFileName = "fields.tsy";

class FieldTypeTable {
public:
    static constexpr std::size_t kMaxRows = 5001;

    struct Row {
        std::string exportType;
        std::string title;
        std::string code;
    };

    enum class LoadResult {
        Loaded,   // the whole file was read
        Missing,  // no file: the message was shown and start-up must end
        Failed,   // read in part or not at all: the error box was shown
    };

    // Reads `fileName` in `folder` (`frmMain.ReadFieldLengths`).
    LoadResult Load(const std::filesystem::path& folder, std::string_view fileName,
                    UserInterface& ui);
    // Reads the file's text. A line with a fourth field, or a line past the
    // 5,001st, raises after the rows before it (and the first three fields
    // of the bad line) were stored.
    void LoadText(std::string_view text);

    // The data type of the column keyed `key` in `exportType`; nullopt when
    // no row applies. A matching row whose code is not a whole number
    // raises the type-mismatch error, as the layout's scan met it.
    std::optional<int> DataTypeOf(std::string_view exportType, std::string_view key) const;

    const std::vector<Row>& Rows() const noexcept { return rows_; }
    bool IsLoaded() const noexcept { return loaded_; }

private:
    struct Match {
        int code = 0;
        bool badCode = false;  // some matching row's code is no number
        std::string badText;
    };
    static std::string IndexKey(std::string_view exportType, std::string_view title);
    void Index();
    void ReadLines(const std::vector<std::string_view>& lines);

    std::vector<Row> rows_;
    std::unordered_map<std::string, Match> index_;
    bool loaded_ = false;
};

}  // namespace tessaly
