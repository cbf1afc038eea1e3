// The program's version, taken from the build.
#include "exporter/settings/ProgramInfo.h"

namespace tessaly {

ProgramVersion CurrentProgramVersion() noexcept {
    return ProgramVersion{TESSALY_VERSION_MAJOR, TESSALY_VERSION_MINOR, TESSALY_VERSION_REVISION};
}

}  // namespace tessaly
