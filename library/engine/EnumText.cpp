// The catalogue lookups behind the code rows of the field tables.
#include "library/engine/EnumText.h"

#include <cstdint>

#include "library/framework/Errors.h"
#include "library/framework/Startup.h"

namespace quadrel::detail {

std::int32_t EnumKeyCode(std::string_view text, ywEnumerationType enumeration) {
    // Item raises the lookup error itself when no key matches, so its result is dereferenced
    // without a null test.
    return CatalogueEnum(enumeration).Item(text)->Code();
}

std::int32_t EnumKeyCodeOrZero(std::string_view text, ywEnumerationType enumeration) noexcept {
    // FindKey reports a missing key as null instead of raising, which lets a load go on with code
    // 0.
    const yxEnumValue* value = CatalogueEnum(enumeration).FindKey(text);
    return value ? value->Code() : 0;
}

const std::string& EnumCodeKey(std::int32_t code, ywEnumerationType enumeration) {
    // The range is tested before the cast to 16 bits: 65537 would otherwise narrow to 1 and return
    // the key of an unrelated value.
    if (code < INT16_MIN || code > INT16_MAX) RaiseLibraryError("TypeCodes", "Unknown Code");
    return CatalogueEnum(enumeration).ItemByCode(static_cast<std::int16_t>(code))->CollectionKey();
}

}  // namespace quadrel::detail
