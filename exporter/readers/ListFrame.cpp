// The list frame's steps that are the same for every list.
#include "exporter/readers/ListFrame.h"

#include "library/session/QuadrelGlobals.h"

namespace tessaly::readers {

void ShowListProgress(UserInterface& ui, long position, long count, std::string_view word) {
    ui.SetStatus("Loading " + std::to_string(position) + " of " + std::to_string(count) + std::string(word));
}

std::string ActiveCell(bool active) { return active ? "Y" : "N"; }

std::string EnumTextCell(std::int32_t code, quadrel::ywEnumerationType enumeration) {
    return quadrel::QuadrelGlobals::EStr(code, enumeration);
}

}  // namespace tessaly::readers
