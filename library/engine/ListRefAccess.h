// The library's way to the internal members of a list reference: the
// setters its parsers, factories and setters use, the parse of a ...Ref
// element and the writer of one. Not installed: a client reads a
// reference and sets it through the records that hold it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "library/engine/ListRefs.h"
#include "library/framework/SharedText.h"
#include "platform/xml/XmlDocument.h"

namespace quadrel {

class xmlBldr;

class ListRefAccess {
public:
    static void SetIsParent(yxListObjectRef& r, bool is_parent) noexcept { r.SetIsParent(is_parent); }
    static void SetListID(yxListObjectRef& r, std::string list_id) { r.SetListID(std::move(list_id)); }
    static void SetFullName(yxListObjectRef& r, std::string full_name) { r.SetFullName(std::move(full_name)); }
    static void SetList(yxListObjectRef& r, std::int32_t list_type) noexcept { r.SetList(list_type); }
    static void SetTexts(yxListObjectRef& r, SharedText list_id, SharedText full_name) noexcept {
        r.SetTexts(std::move(list_id), std::move(full_name));
    }
    static void FromRefNode(yxListObjectRef& r, platform::XmlNode node) { r.FromRefNode(node); }
    static void Clear(yxListObjectRef& r) noexcept { r.Clear(); }
    static void WriteRef(yxListObjectRef& r, xmlBldr& builder, std::string& tag) { r.WriteRef(builder, tag); }
};

}  // namespace quadrel
