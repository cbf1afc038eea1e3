// What the About box shows: the program's name, version and notice, the
// computer's facts and the maker's addresses, as texts.
//
// The facts are read from the system (/etc/os-release, uname, sysinfo,
// sysconf, gethostname, the password database) into SystemFacts and turned
// into the box's lines by AboutTextsFor, so the texts are tested without
// the box. Memory figures are 64-bit: 2 GB and more are shown as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exporter/settings/ProgramFolders.h"
#include "exporter/settings/ProgramInfo.h"

namespace tessaly {

// The maker's addresses the box links to, and the update pages.
struct MakerAddresses {
    std::string mail;
    std::string homePage;
    std::string orderPage;
    std::string updatePage;
    std::string serverUpdatePage;
};
MakerAddresses DefaultMakerAddresses();

inline constexpr std::string_view kLegalCopyright =
    "(c) Vellacott Rudedazozi. All rights reserved.";

struct MemoryFacts {
    std::uint64_t freePhysical = 0;
    std::uint64_t freePaging = 0;
    std::uint64_t freeVirtual = 0;
    int loadPercent = 0;
};

struct SystemFacts {
    std::string computerName;
    std::string ownerName;     // the user's full name; empty: unknown
    std::string organisation;  // empty: unknown
    std::string systemName;    // from os-release; empty: unknown
    std::string kernelRelease; // uname's release, "6.1.0-18-amd64"
    int processors = 0;
    std::string processorType; // uname's machine, "x86_64"
    MemoryFacts memory;
};

SystemFacts ReadSystemFacts();
MemoryFacts ReadMemoryFacts();

// PRETTY_NAME of an os-release text, else NAME; empty when neither.
std::string SystemNameFromOsRelease(std::string_view text);
// The full name of a password-database GECOS field (its first part).
std::string FullNameFromGecos(std::string_view gecos);

// "Version: 05.00.05".
std::string ProgramVersionLine(const ProgramVersion& version);
// The update link's BUILDNUM: 5.0.5 gives "5005", 5.10.5 "51005".
std::string BuildNumber(const ProgramVersion& version);
// "1024  Bytes Free", "1  KB Free", "2,097,152  KB Free".
std::string FreeMemoryText(std::uint64_t bytes);
// "37 %  in Use".
std::string MemoryLoadText(int percent);

struct AboutTexts {
    std::string caption;       // "About Tessaly Exporter 5.0"
    std::string name;          // "Tessaly Exporter 5.0"
    std::string version;       // "Version: 05.00.05"
    std::string copyright;     // "Copyright: ..."
    std::string computerName;  // "Computer Name: ..."
    std::string userName;      // "User Name" when unknown
    std::string companyName;   // "Company Name" when unknown
    std::string systemType;    // "Windows Type" when unknown
    std::string systemVersion; // "Version:  6.01"
    std::string build;         // "Build:  0"
    std::string cpu;           // "8  x86_64  Processor"
    std::string freePhysical = "Free Physical";
    std::string freePaging = "Free Paging";
    std::string freeVirtual = "Free Virtual";
    std::string memoryLoad = "%  in Use";
};

AboutTexts AboutTextsFor(const SystemFacts& facts, const ProgramEdition& edition,
                         const ProgramVersion& version);
// The four memory lines of the timer's refresh.
void RefreshMemoryTexts(AboutTexts& texts, const MemoryFacts& memory);

// The edition's update page + "?BUILDNUM=" + the build number.
std::string UpdateAddress(const MakerAddresses& addresses, const ProgramEdition& edition,
                          const ProgramVersion& version);

}  // namespace tessaly
