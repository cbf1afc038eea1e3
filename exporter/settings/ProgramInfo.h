// Who the program is: its names, its version and the names it is known by
// to QuickBooks and to the settings store.
#pragma once

#include <string_view>

namespace tessaly {

// The program's title; the server edition adds " Server" (ProgramEdition).
inline constexpr std::string_view kProgramTitle = "Tessaly Exporter 5.0";
inline constexpr std::string_view kServerProgramTitle = "Tessaly Exporter 5.0 Server";
// The product folder under the user's documents and data folders.
inline constexpr std::string_view kProductFolderName = "01 Tessaly Exporter 5.0";
inline constexpr std::string_view kServerProductFolderName = "01 Tessaly Exporter 5.0 Server";
// The application of the per-user settings store.
inline constexpr std::string_view kSettingsApplication = "VRZ_TSY5";
// The application name given to QuickBooks when the program connects.
inline constexpr std::string_view kQuickBooksApplicationName = "Vellacott Rudedazozi";

struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The version the program was built as (the project's version).
ProgramVersion CurrentProgramVersion() noexcept;

}  // namespace tessaly
