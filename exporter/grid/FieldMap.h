// The field map of an export type: which grid columns go into the export
// file, under which titles, in which order, and which carry one fixed value.
//
// This is the model behind the field map window "Export File Options": one
// option row per grid column (field name, include flag, label, static
// value, order), loaded from the grid and from the type's map file
// (MapFile), and applied to the grid by OK. The window shows it and writes
// the user's edits back into `rows`.
//
// OK checks every row before it changes anything: a blank label marks the
// row and shows "Field Labels cannot be blank. Please correct the cells in
// yellow or click cancel to keep the current selection of fields."; an
// include flag that is not True or False, an order that is not a whole
// number from 1, or a field name no column carries is reported too. Only a
// map that passes is saved (when "Save Map" is ticked) and applied; it is
// applied to a copy of the grid, which then takes the grid's place, so a
// failure never leaves the grid half rewritten.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "exporter/grid/ExportGrid.h"
#include "exporter/options/RunOptions.h"
#include "exporter/userinterface/UserInterface.h"
#include "platform/settings/SettingsStore.h"

namespace tessaly {

struct FieldMapRow {
    std::string fieldName;    // "Field Name": the grid column's title at load
    std::string include;      // "Include Field": "True" or "False"
    std::string label;        // "Field Label": the title in the export
    std::string staticValue;  // "Static/Default": not blank, every data row gets it
    std::string order;        // "Field Order": the wanted position, from 1
};

class FieldMap {
public:
    // The option rows of the grid's columns (`frmExportOptions.Form_Load`
    // before the map file is read): names and labels from the titles,
    // "User Defined" columns not included, orders 1 to n; when several
    // columns are named "Class", the last is named "Class1".
    static FieldMap FromGrid(const ExportGrid& grid, std::string exportType);

    std::string exportType;          // the type whose map this is
    std::vector<FieldMapRow> rows;   // option rows 1 to n
    std::vector<bool> marked;        // cells shown in yellow (blank labels)
    std::string currentMapPath;      // `lblCurrentMap`: where OK saves
    // What the map file last loaded does not fit in these rows (a file of
    // another kind read by position); empty when it fits.
    std::string loadNote;
    bool saveMap = true;             // "Save Map"
    bool selectAll = true;           // "Select/Clear All"

    // The orders the drop-down list offers: "1" to "n".
    std::vector<std::string> OrderChoices() const;

    // "Select/Clear All": every include flag from the box.
    void SetSelectAll(bool selected);

    // "Clear &Map", after the question "This will clear all default/static
    // values and reset all the field labels and the default order.
    // Continue?" (Cancel preselected). True when the rows were reset.
    bool ClearMap(UserInterface& ui);

    enum class OkResult { Applied, BlankLabels, Invalid };
    // OK (`frmExportOptions.OKButton_Click`): checks, saves the map when
    // asked (MapFile's SaveMap), applies it to the grid and sets
    // `FieldsSelected`. Kept columns are keyed label + option row number
    // after the sort ("Amount7").
    OkResult Ok(ExportGrid& grid, RunOptions& options, platform::SettingsStore& store,
                UserInterface& ui);

    // The rewritten grid, without saving or touching `grid`; raises
    // quadrel::Error naming the first row that cannot apply.
    ExportGrid Applied(const ExportGrid& grid) const;
};

// An include flag as OK reads it: "True" or "False" in any case, blanks
// around it aside.
bool IsIncludeFlag(std::string_view text) noexcept;

// The text that marks the "Class" rule's second name.
inline constexpr std::string_view kSecondClassName = "Class1";

}  // namespace tessaly
