// Map files, in their three forms, applied to a field map.
//
// The map is the one of a grid with the columns of the first export layout
// (with two "Class" columns and a user-defined one, for the map's own
// rules). After the input is applied, the map's OK is tried on the grid,
// and the map is written and read back into a fresh map: the file form
// keeps every field of every row, commas, quotation marks and line breaks
// included.
#include <set>

#include "exporter/grid/ExportGrid.h"
#include "exporter/grid/FieldMap.h"
#include "exporter/grid/MapFile.h"
#include "exporter/layouts/LayoutCatalogue.h"
#include "exporter/userinterface/testing/RecordingUserInterface.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/error/Error.h"

using namespace quadrel::fuzz;

namespace {

const tessaly::ExportGrid& Grid() {
    static const tessaly::ExportGrid grid = [] {
        std::vector<std::string> titles;
        std::set<std::string_view> seen;
        for (const auto& row : tessaly::layouts::Catalogue().front().columns) {
            if (!row.customFields && seen.insert(row.title).second) titles.emplace_back(row.title);
        }
        for (const char* extra : {"Class", "User Defined 1"}) {
            if (seen.insert(extra).second) titles.emplace_back(extra);
        }
        titles.emplace_back("Class");
        tessaly::ExportGrid g;
        g.SetColumnCount(titles.size());
        for (std::size_t c = 0; c < titles.size(); ++c) g.SetTitle(c, titles[c]);
        g.KeyColumnsByTitle();
        return g;
    }();
    return grid;
}

std::string_view ExportType() { return tessaly::layouts::Catalogue().front().exportType; }

}  // namespace

QUADREL_FUZZ_TARGET(mapfile) {
    tessaly::RecordingUserInterface ui;
    tessaly::FieldMap map = tessaly::FieldMap::FromGrid(Grid(), std::string(ExportType()));
    const std::size_t rows = map.rows.size();
    tessaly::ApplyMapText(map, input, ui);
    Require(map.rows.size() == rows, "a map file changes the rows, never their number");
    try {
        (void)map.Applied(Grid());
    } catch (const quadrel::Error&) {
    }

    tessaly::FieldMap again = tessaly::FieldMap::FromGrid(Grid(), std::string(ExportType()));
    const std::string text = tessaly::MapFileText(map);
    tessaly::ApplyMapText(again, text, ui);
    for (std::size_t r = 0; r < rows; ++r) {
        const tessaly::FieldMapRow& a = map.rows[r];
        const tessaly::FieldMapRow& b = again.rows[r];
        const auto fields = [](const tessaly::FieldMapRow& row) {
            return "[" + row.include + "] [" + row.label + "] [" + row.staticValue + "] [" + row.order + "]";
        };
        Require(a.include == b.include && a.label == b.label && a.staticValue == b.staticValue && a.order == b.order,
                "a saved map reads back as it was saved (row " + std::to_string(r + 1) + " " + fields(a) +
                    " reads " + fields(b) + "):\n" + text);
    }
}
