// Between the main window's state and the layout engine: what a layout
// reads (the choices, run options, session facts and custom fields) and
// how its result is put into the grid and the filter controls.
#pragma once

#include <string>

#include "exporter/grid/CustomFieldTable.h"
#include "exporter/grid/ExportGrid.h"
#include "exporter/layouts/GridLayout.h"
#include "exporter/options/Edition.h"
#include "exporter/options/ExportChoices.h"
#include "exporter/options/RunOptions.h"

namespace tessaly {

// The captions a layout sets that ExportChoices does not hold.
struct LayoutCaptions {
    std::string from = "From";
    std::string to = "To";
};

LayoutContext LayoutContextFor(const ExportChoices& choices, const RunOptions& options,
                               const SessionInfo& session, const CustomFieldTable& customFields);

// Applies the layout: the grid becomes its title row with the layout's
// columns, keys and types; the captions, the tab and the filter controls
// follow, the selection first (its reaction enables the inputs), then the
// enabled states, the suppress box ticked before it is disabled. Ticking
// the box asks for one more layout, which the LayoutRunner serves after
// this one.
void ApplyLayout(const GridLayout& layout, ExportGrid& grid, ExportChoices& choices,
                 LayoutCaptions& captions);

}  // namespace tessaly
