// A catalogue code as a row of a field table.
//
// Many records hold a value of one of the catalogue's enumerations (a job
// status, an employee type, a wage type, the transaction type of a form
// template) as its code, while qbXML carries it as the text of the value.
// kEnumText is the row codec of such a field: the record's text becomes the
// code of the value whose key it is (blanks ignored, letter case ignored),
// and the bodies write the code back as text, in the form the row's
// EnumForm gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/engine/ListEngine.h"
#include "library/framework/Catalogue.h"
#include "library/qbxml/xmlBldr.h"

namespace quadrel {

// How a catalogue code is read and written as text.
struct EnumForm {
    bool zero_in_mod = false;      // the modify body writes code 0 too ("None")
    bool ret_description = false;  // the record body writes the description, not the key
    bool zero_in_ret = false;      // the record body writes code 0 too
    // A text the enumeration lacks reads as code 0, and the load goes on,
    // instead of ending with the catalogue's lookup error.
    bool unknown_reads_zero = false;
    // The add body writes every code as the value's element text; code 0,
    // or any code the enumeration lacks, raises 0x800403EF before anything
    // is sent.
    bool add_checked = false;
};

namespace detail {
// The code of the value whose key is `text` (spaces ignored); the catalogue's
// lookup error for any other text.
std::int32_t EnumKeyCode(std::string_view text, ywEnumerationType enumeration);
// The same, with 0 for a text the enumeration lacks.
std::int32_t EnumKeyCodeOrZero(std::string_view text, ywEnumerationType enumeration) noexcept;
// The key of the value with `code`; 0x800403EB "Unknown Code" for none.
const std::string& EnumCodeKey(std::int32_t code, ywEnumerationType enumeration);

template <class T, std::int32_t T::*Member, ywEnumerationType Enumeration, EnumForm Form>
void ReadEnumText(T& object, platform::XmlNode child) {
    const std::string text = child.Text();
    if (text.empty()) return;
    object.*Member =
        Form.unknown_reads_zero ? EnumKeyCodeOrZero(text, Enumeration) : EnumKeyCode(text, Enumeration);
}

template <class T, std::int32_t T::*Member, ywEnumerationType Enumeration, EnumForm Form>
void WriteEnumText(const T& object, xmlBldr& builder, std::string_view element, Body body) {
    const std::int32_t code = object.*Member;
    if (body == kRet) {
        if (code == 0 && !Form.zero_in_ret) return;
        builder.CreateElement(element, Form.ret_description ? EnumCodeToDescription(code, Enumeration)
                                                            : EnumCodeKey(code, Enumeration));
        return;
    }
    if (body == kAdd && Form.add_checked) {
        builder.CreateElement(element, EnumCodeToXmlTag(code, Enumeration));
        return;
    }
    if (code == 0 && !(body == kMod && Form.zero_in_mod)) return;
    builder.CreateElement(element, EnumCodeKey(code, Enumeration));
}
}  // namespace detail

// A catalogue code (a job status, an employee type) read from and written as
// the text of its value: the key in requests, code 0 left out unless the
// form writes it; an empty text leaves the code as it was. A re-read of a
// record without the element leaves code 0.
template <class T, std::int32_t T::*Member, ywEnumerationType Enumeration, EnumForm Form>
inline constexpr FieldCodec<T> kEnumText{
    &detail::ReadEnumText<T, Member, Enumeration, Form>,
    &detail::WriteEnumText<T, Member, Enumeration, Form>,
    [](T& object) { object.*Member = 0; },
};

}  // namespace quadrel
