// The list frame's steps that are the same for every list.
#include "exporter/readers/ListFrame.h"

#include "library/session/QuadrelGlobals.h"
#include "platform/text/CaseFold.h"

namespace tessaly::readers {

NameRange::NameRange(std::string_view from, std::string_view to, bool unbounded)
    : from_(platform::UpperCase(from)), to_(platform::UpperCase(to)), unbounded_(unbounded) {}

bool NameRange::Holds(std::string_view fullName) const {
    if (unbounded_) return true;
    // Byte order of UTF-8 text is the order of its character codes.
    const std::string name = platform::UpperCase(fullName);
    return name >= from_ && name <= to_;
}

void ShowListProgress(UserInterface& ui, long position, long count, std::string_view word) {
    ui.SetStatus("Loading " + std::to_string(position) + " of " + std::to_string(count) + std::string(word));
}

std::string ActiveCell(bool active) { return active ? "Y" : "N"; }

std::string EnumTextCell(std::int32_t code, quadrel::ywEnumerationType enumeration) {
    return quadrel::QuadrelGlobals::EStr(code, enumeration);
}

}  // namespace tessaly::readers
