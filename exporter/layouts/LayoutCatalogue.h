// The catalogue of export layouts: one entry per export type, in the order
// of the main window's list of export types.
//
// An entry names its type, its start group (the filter captions), its
// column table and what it does to the filter controls. "Credit Card
// Charge" and "Credit Card Credit" share one table, as "Bill" and "Orrinth
// Bill" do; every type still has its own entry, since the column-type file
// types the columns of each name apart.
#pragma once

#include <span>
#include <string_view>

#include "exporter/layouts/LayoutTable.h"

namespace tessaly::layouts {

// All 33 layouts, in list order.
std::span<const ExportLayout> Catalogue() noexcept;

// The layout of `exportType` (compared exactly, case and blanks included);
// nullptr for a text that is no export type.
const ExportLayout* FindLayout(std::string_view exportType) noexcept;

}  // namespace tessaly::layouts
