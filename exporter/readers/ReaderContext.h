// What a reader of an export type is given: the grid as its layout laid it
// out, the window's choices and run options, the lookup tables, the
// custom-field table, the facts of the session and the user interface.
//
// The retrieval driver calls exactly one reader per retrieval, after it has
// laid the grid out, reconnected and loaded the lookup tables the reader
// reads. A reader queries the library by the filter in force and appends
// its rows below the title row; it traps its own failures and shows them in
// its own error box, so that the driver carries on. The readers of a build
// are a table of names ("GetInvoices") and routines; the driver's dispatch
// table names the reader of each export type.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "exporter/filters/FilterLists.h"
#include "exporter/grid/CustomFieldTable.h"
#include "exporter/grid/ExportGrid.h"
#include "exporter/layouts/GridLayout.h"
#include "exporter/lookups/LookupTables.h"
#include "exporter/options/Edition.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/options/RunOptions.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

struct ReaderContext {
    ExportGrid& grid;
    // The layout the grid was laid out with: where each column comes from.
    const GridLayout& layout;
    const ExportChoices& choices;
    const RunOptions& options;
    const LookupTables& lookups;
    const CustomFieldTable& customFields;
    // The session of this retrieval (its qbXML version text decides the
    // edition tests of the readers).
    const SessionInfo& session;
    UserInterface& ui;
    // The names, accounts and classes lists of the window (the report
    // readers' filters); none where a caller has no window.
    const FilterLists* lists = nullptr;
};

struct ReaderEntry {
    std::string_view name;  // the reader's name, as its error box names it
    std::function<void(ReaderContext&)> read;
};

// The entry named `name` (compared exactly); nullptr when the build has none.
inline const ReaderEntry* FindReader(std::span<const ReaderEntry> readers, std::string_view name) noexcept {
    for (const ReaderEntry& entry : readers) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace tessaly
