// qbXML text writing and node helpers.
#include "sandbox/XmlText.h"

#include <algorithm>

namespace qbsandbox {

namespace {

// The replacement of a character that text or an attribute cannot hold as
// it stands; null for every other character.
const char* Replacement(char c, bool attribute) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return attribute ? "&quot;" : nullptr;
        // Raw, a reader's line-end handling would turn CR LF into LF.
        case '\r': return "&#13;";
        default: return nullptr;
    }
}

// Whether a character may need a replacement (one test per character on
// the common path).
constexpr bool MayEscape(char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\r'; }

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!MayEscape(text[i])) continue;
        if (const char* replacement = Replacement(text[i], attribute)) {
            out.append(text.substr(plain, i - plain));
            out.append(replacement);
            plain = i + 1;
        }
    }
    out.append(text.substr(plain));
}

void AppendEscaped(std::string& out, const char* text, bool attribute) {
    const char* plain = text;
    const char* at = text;
    for (; *at != '\0'; ++at) {
        if (!MayEscape(*at)) continue;
        if (const char* replacement = Replacement(*at, attribute)) {
            out.append(plain, static_cast<std::size_t>(at - plain));
            out.append(replacement);
            plain = at + 1;
        }
    }
    out.append(plain, static_cast<std::size_t>(at - plain));
}

void AppendElement(std::string& out, std::string_view name, std::string_view text) {
    out += '<';
    out += name;
    out += '>';
    AppendEscaped(out, text);
    out += "</";
    out += name;
    out += '>';
}

namespace {

void Indent(std::string& out, int depth) {
    out += '\n';
    out.append(static_cast<std::size_t>(depth), ' ');
}

bool OwnerShown(pugi::xml_node dataExt, const RecordView& view) {
    const std::string_view owner = dataExt.child("OwnerID").text().get();
    for (const std::string& id : view.owner_ids) {
        if (id == owner || (id == "0" && owner.empty())) return true;
    }
    return false;
}

bool Shown(pugi::xml_node child, std::string_view name, const RecordView& view, bool topLevel) {
    if (name == "DataExtRet") return OwnerShown(child, view);
    if (!view.include_linked && name == "LinkedTxn") return false;
    if (topLevel) {
        if (!view.include_lines && view.is_line && view.is_line(name)) return false;
        if (!view.only.empty() && !view.only.contains(std::string(name))) return false;
    }
    return true;
}

// `name` is the node's own (read once: each element's name is written twice).
void AppendViewed(std::string& out, pugi::xml_node node, std::string_view name, const RecordView& view,
                  int depth, bool topLevel) {
    Indent(out, depth);
    out += '<';
    out += name;
    out += '>';
    bool hasElements = false;
    const bool isRef = name.size() > 3 && name.ends_with("Ref");
    std::string_view current;
    if (isRef && view.current_name) {
        const std::string_view id = node.child("ListID").text().get();
        if (!id.empty()) current = view.current_name(id);
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            AppendEscaped(out, child.value());
            continue;
        }
        if (type != pugi::node_element) continue;
        const std::string_view childName = child.name();
        if (!Shown(child, childName, view, topLevel)) continue;
        hasElements = true;
        if (!current.empty() && childName == "FullName") {
            Indent(out, depth + 1);
            AppendElement(out, "FullName", current);
            continue;
        }
        AppendViewed(out, child, childName, view, depth + 1, false);
    }
    if (hasElements) Indent(out, depth);
    out += "</";
    out += name;
    out += '>';
}

}  // namespace

void AppendRecord(std::string& out, pugi::xml_node record, const RecordView& view, int depth) {
    AppendViewed(out, record, record.name(), view, depth, true);
}

void AppendNode(std::string& out, pugi::xml_node node, int depth) {
    Indent(out, depth);
    out += '<';
    out += node.name();
    for (pugi::xml_attribute attribute : node.attributes()) {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        AppendEscaped(out, attribute.value(), true);
        out += '"';
    }
    if (!node.first_child()) {
        out += " />";
        return;
    }
    out += '>';
    bool hasElements = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            AppendEscaped(out, child.value());
        } else if (child.type() == pugi::node_element) {
            hasElements = true;
            AppendNode(out, child, depth + 1);
        }
    }
    if (hasElements) Indent(out, depth);
    out += "</";
    out += node.name();
    out += '>';
}

void SetChildText(pugi::xml_node node, const char* name, std::string_view text) {
    pugi::xml_node child = node.child(name);
    if (!child) child = node.append_child(name);
    child.text().set(std::string(text).c_str());
}

pugi::xml_node InsertLeafAfter(pugi::xml_node parent, pugi::xml_node after, const char* name,
                               std::string_view text) {
    pugi::xml_node child = after ? parent.insert_child_after(name, after) : parent.prepend_child(name);
    child.text().set(std::string(text).c_str());
    return child;
}

bool IsAggregate(pugi::xml_node node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) return true;
    }
    return false;
}

}  // namespace qbsandbox
