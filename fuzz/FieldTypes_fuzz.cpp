// The column-type file "fields.tsy" read into the column-type table.
//
// A text that reads (or fails part way, as the table allows) leaves a table
// whose lookups answer for every row it holds; the column types of the
// shipped layouts are looked up as the grid does.
#include "exporter/grid/FieldTypeTable.h"
#include "exporter/layouts/LayoutCatalogue.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/error/Error.h"

using namespace quadrel::fuzz;

namespace {

void LookUp(const tessaly::FieldTypeTable& table, std::string_view exportType, std::string_view key) {
    try {
        (void)table.DataTypeOf(exportType, key);
    } catch (const quadrel::Error&) {
        // a code that is no whole number: the documented type mismatch
    }
}

}  // namespace

QUADREL_FUZZ_TARGET(fieldtypes) {
    tessaly::FieldTypeTable table;
    try {
        table.LoadText(input);
    } catch (const quadrel::Error&) {
        // more than three fields on a line, or too many lines
    }
    Require(table.IsLoaded(), "a read marks the table loaded");
    Require(table.Rows().size() <= tessaly::FieldTypeTable::kMaxRows, "the table holds at most its row limit");
    for (const auto& row : table.Rows()) LookUp(table, row.exportType, row.title);
    for (const auto& layout : tessaly::layouts::Catalogue()) {
        for (const auto& column : layout.columns) LookUp(table, layout.exportType, column.title);
    }
}
