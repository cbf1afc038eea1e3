// The start-up routine: switches, the catalogue from its tables, the log.
#include "library/framework/Startup.h"

#include "library/framework/ReportDescriptor.h"
#include "library/framework/SessionState.h"
#include "library/framework/SystemSettings.h"

namespace quadrel {
namespace {

// Keeps one module state per thread and builds it on first use. The accessors at the end go
// through Module(), which runs the start-up once and hands back the state; InitLibrary runs it
// again on request. Start-up sets the session switches on each run, but fills the catalogue and
// makes the log only while the catalogue is empty.
ModuleState& RawModule() {
    thread_local ModuleState state;
    return state;
}

void BuildCatalogue(ModuleState& m) {
    // The enumeration that Value rows go to. The table must open with an Enumeration or Detached
    // row, since a Value row needs one before it.
    YXEnum* current = nullptr;
    for (const CatalogueRow& row : kEnumCatalogue) {
        switch (row.kind) {
            case CatalogueRowKind::Enumeration: {
                auto& slot = m.Enums[static_cast<std::size_t>(row.code)];
                if (!slot) slot = std::make_shared<YXEnum>();
                m.Catalogue->AddObject(slot, row.text);
                current = slot.get();
                break;
            }
            case CatalogueRowKind::Detached:
                if (!m.DoneStatusEnum) m.DoneStatusEnum = std::make_shared<YXEnum>();
                current = m.DoneStatusEnum.get();
                break;
            case CatalogueRowKind::Value:
                current->Add(row.code, std::string(row.text), std::string(row.element_text));
                break;
        }
    }
    BuildReportCatalogue(*m.Enums[yweReport]);
}

void MakeDatabaseLog(ModuleState& m) {
    // Made before the folder is known, so that DatabaseLog() has an object to return even when the
    // log is off.
    m.DatabaseLog = std::make_shared<LogFile>();
    m.DatabaseLog->SetMaxKB(100);
    m.DatabaseLog->SetSource("ModAccess");
    const std::filesystem::path folder = CommonAppDataPath();
    // Unknown folder: the log stays off, rather than writing to a
    // "Calvexa" folder below whatever the current directory is.
    if (folder.empty()) return;
    try {
        m.DatabaseLog->SetLogPath(folder / "Calvexa" / "QuadrelDB.Log");
    } catch (...) {
        // The folder or file cannot be made: the log writes nothing.
    }
}

void Start(ModuleState& m) {
    auto& session = Session();
    session.ErrorMode = true;
    session.DBUseTxns = true;
    session.DBNoRecursiveUpdates = true;
    if (m.Catalogue->Count() > 0) return;
    BuildCatalogue(m);
    MakeDatabaseLog(m);
}

}  // namespace

ModuleState& Module() {
    ModuleState& m = RawModule();
    if (!m.Started) {
        // Set before Start, so a call of Module() made during start-up gets the state back instead
        // of starting again.
        m.Started = true;
        Start(m);
    }
    return m;
}

void InitLibrary() {
    ModuleState& m = RawModule();
    m.Started = true;
    Start(m);
}

Enumerations& Catalogue() { return *Module().Catalogue; }

YXEnum& CatalogueEnum(ywEnumerationType enumeration) {
    auto& enums = Module().Enums;
    // Codes index the array directly and slot 0 stays unused: 0 and 57 are refused, 56 takes the
    // last slot.
    if (enumeration < 1 || enumeration > kCatalogueEnumerationCount) {
        throw Error(platform_errors::kSubscriptOutOfRange, "Quadrel",
                    "No catalogue enumeration " + std::to_string(enumeration));
    }
    return *enums[static_cast<std::size_t>(enumeration)];
}

YXEnum& DoneStatusEnum() { return *Module().DoneStatusEnum; }

LogFile& DatabaseLog() { return *Module().DatabaseLog; }

}  // namespace quadrel
