// The XML document model over pugixml: which nodes are listed as children,
// text and markup, attributes, loading with its well-formedness checks, and
// building.
#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

using detail::IsListedType;

bool IsListed(pugi::xml_node_type parent_type, pugi::xml_node node) noexcept {
    return IsListedType(parent_type, node.type());
}

pugi::xml_node NextListed(pugi::xml_node_type parent_type, pugi::xml_node node) noexcept {
    pugi::xml_node_type type;
    do {
        node = node.next_sibling();
        type = node.type();  // node_null past the end
    } while (type != pugi::node_null && !IsListedType(parent_type, type));
    return node;
}

pugi::xml_node PreviousListed(pugi::xml_node_type parent_type, pugi::xml_node node) noexcept {
    pugi::xml_node_type type;
    do {
        node = node.previous_sibling();
        type = node.type();  // node_null past the end
    } while (type != pugi::node_null && !IsListedType(parent_type, type));
    return node;
}

std::string_view AfterPrefix(std::string_view name) noexcept {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsText(pugi::xml_node node) noexcept {
    const pugi::xml_node_type type = node.type();
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

// Appends the text under `node`, in document order: the text a loaded
// element holds itself (see kLoadFlags), then its children's.
void AppendDescendantText(pugi::xml_node node, std::string& out) {
    out += node.value();
    for (pugi::xml_node child = node.first_child(); child;) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_element) {
            out += child.value();
        }
        if (type == pugi::node_element && child.first_child()) {
            child = child.first_child();
            continue;
        }
        // Climb until a node with a next sibling, stopping at `node`.
        while (child != node && !child.next_sibling()) child = child.parent();
        if (child == node) break;
        child = child.next_sibling();
    }
}

class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& out) : out_(out) {}
    void write(const void* data, std::size_t size) override {
        out_.append(static_cast<const char*>(data), size);
    }

private:
    std::string& out_;
};

// The flags every load uses: references resolved, line ends and attribute
// white space normalised as XML says, the declaration, processing
// instructions and document type kept; comments dropped, and white-space-only
// text dropped between elements but kept as an element's only content (a memo
// of three blanks reads as three blanks). Fragment mode keeps text outside the root element, so that the
// checks below can refuse it. An element's leading text is kept in the
// element itself rather than in a text node of its own: a response's value
// elements then make one node each, not two, which halves the tree and its
// walk. (Text, Markup and SetText read and write it there; no caller sees
// the difference, as text nodes are never listed.)
constexpr unsigned kLoadFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi |
                                pugi::parse_doctype | pugi::parse_fragment | pugi::parse_embed_pcdata |
                                pugi::parse_ws_pcdata_single;

}  // namespace

// ---------------------------------------------------------------------------
// XmlAttribute

std::string_view XmlAttribute::BaseName() const noexcept { return AfterPrefix(Name()); }

void XmlAttribute::SetValue(std::string_view value) { attribute_.set_value(value.data(), value.size()); }

// ---------------------------------------------------------------------------
// XmlNode

XmlNodeKind XmlNode::Kind() const noexcept {
    switch (node_.type()) {
        case pugi::node_document: return XmlNodeKind::Document;
        case pugi::node_element: return XmlNodeKind::Element;
        case pugi::node_declaration: return XmlNodeKind::Declaration;
        case pugi::node_pi: return XmlNodeKind::ProcessingInstruction;
        case pugi::node_doctype: return XmlNodeKind::DocumentType;
        case pugi::node_pcdata:
        case pugi::node_cdata: return XmlNodeKind::Text;
        default: return XmlNodeKind::None;
    }
}

std::string_view XmlNode::Name() const noexcept { return node_.name(); }

// Every parser asks for the base name of every element it reads; the
// library's string routines find the end and a prefix fastest.
std::string_view XmlNode::BaseName() const noexcept {
    const std::string_view name(node_.name());
    const auto* colon = static_cast<const char*>(std::memchr(name.data(), ':', name.size()));
    return colon ? name.substr(static_cast<std::size_t>(colon - name.data()) + 1) : name;
}

std::string_view XmlNode::TextOfChildren(std::string& buffer) const {
    const pugi::xml_node first = node_.first_child();
    // A value element whose one child holds the text.
    if (*node_.value() == 0 && IsText(first) && first.next_sibling().type() == pugi::node_null) {
        return first.value();
    }
    buffer.clear();
    AppendDescendantText(node_, buffer);
    return buffer;
}

std::string XmlNode::Text() const {
    std::string buffer;
    const std::string_view text = TextView(buffer);
    if (text.data() == buffer.data()) return buffer;  // assembled here
    return std::string(text);
}

std::string XmlNode::Markup() const {
    std::string markup;
    if (node_) {
        StringWriter writer(markup);
        node_.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    }
    return markup;
}

XmlNode XmlNode::FirstChild() const noexcept {
    pugi::xml_node child = node_.first_child();
    if (child && !IsListed(node_.type(), child)) child = NextListed(node_.type(), child);
    return XmlNode(child);
}

XmlNode XmlNode::LastChild() const noexcept {
    pugi::xml_node child = node_.last_child();
    if (child && !IsListed(node_.type(), child)) child = PreviousListed(node_.type(), child);
    return XmlNode(child);
}

XmlNode XmlNode::NextSibling() const noexcept {
    if (!node_) return {};
    return XmlNode(NextListed(node_.parent().type(), node_));
}

XmlNode XmlNode::PreviousSibling() const noexcept {
    if (!node_) return {};
    return XmlNode(PreviousListed(node_.parent().type(), node_));
}

std::size_t XmlNode::ChildCount() const noexcept {
    std::size_t count = 0;
    for (XmlChildList::Iterator at = ChildNodes().begin(), end; at != end; ++at) ++count;
    return count;
}

XmlNode XmlNode::Child(std::size_t position) const noexcept {
    XmlNode child = FirstChild();
    for (; child && position > 0; --position) child = child.NextSibling();
    return child;
}

XmlNode XmlNode::Child(std::string_view base_name) const noexcept {
    for (XmlNode child = FirstChild(); child; child = child.NextSibling()) {
        if (child.Kind() == XmlNodeKind::Element && child.BaseName() == base_name) return child;
    }
    return {};
}

std::size_t XmlNode::AttributeCount() const noexcept {
    std::size_t count = 0;
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute()) ++count;
    return count;
}

XmlAttribute XmlNode::Attribute(std::size_t position) const noexcept {
    pugi::xml_attribute a = node_.first_attribute();
    for (; a && position > 0; --position) a = a.next_attribute();
    return XmlAttribute(a);
}

XmlAttribute XmlNode::Attribute(std::string_view name) const noexcept {
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute()) {
        if (name == a.name()) return XmlAttribute(a);
    }
    return {};
}

XmlNode XmlNode::AppendElement(std::string_view name) {
    pugi::xml_node element = node_.append_child(pugi::node_element);
    element.set_name(std::string(name).c_str());
    return XmlNode(element);
}

XmlNode XmlNode::AppendElement(std::string_view name, std::string_view text) {
    XmlNode element = AppendElement(name);
    element.SetText(text);
    return element;
}

void XmlNode::SetText(std::string_view text) {
    if (node_.type() != pugi::node_element) return;
    node_.remove_children();
    // A loaded element may hold its text itself; that text is replaced.
    if (*node_.value() != 0) {
        node_.text().set(std::string(text).c_str());
    } else if (!text.empty()) {
        node_.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
    }
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value) {
    XmlAttribute existing = Attribute(name);
    pugi::xml_attribute attribute =
        existing ? existing.attribute_ : node_.append_attribute(std::string(name).c_str());
    attribute.set_value(value.data(), value.size());
}

// ---------------------------------------------------------------------------
// XmlChildList

XmlChildList::Iterator XmlChildList::begin() const noexcept {
    const pugi::xml_node parent = parent_.Raw();
    const pugi::xml_node_type parent_type = parent.type();
    pugi::xml_node first = parent.first_child();
    XmlNode at(first);
    const pugi::xml_node_type type = first.type();  // node_null when there is none
    const bool in_document = parent_type == pugi::node_document;
    const bool listed =
        type != pugi::node_null && (IsListedType(parent_type, type) || at.StepToNextListed(in_document));
    return Iterator(at, in_document, !listed);
}

std::size_t XmlChildList::Length() const noexcept {
    if (length_ == kUnknown) length_ = parent_.ChildCount();
    return length_;
}

XmlNode XmlChildList::Item(std::size_t position) const noexcept {
    if (length_ != kUnknown && position >= length_) return {};

    // Start from whichever known point is nearest: the first child, the
    // child reached last time, or (when the length is known) the last child.
    XmlNode at = parent_.FirstChild();
    std::size_t at_position = 0;
    std::size_t distance = position;
    if (cursor_) {
        const std::size_t from_cursor =
            position >= cursor_position_ ? position - cursor_position_ : cursor_position_ - position;
        if (from_cursor < distance) at = cursor_, at_position = cursor_position_, distance = from_cursor;
    }
    if (length_ != kUnknown && length_ - 1 - position < distance) {
        at = parent_.LastChild(), at_position = length_ - 1;
    }

    while (at && at_position < position) at = at.NextSibling(), ++at_position;
    while (at && at_position > position) at = at.PreviousSibling(), --at_position;
    if (!at) return {};
    cursor_ = at;
    cursor_position_ = at_position;
    return at;
}

// ---------------------------------------------------------------------------
// XmlLoadFailure

std::string XmlLoadFailure::Describe() const {
    return "The XML text is not well-formed: " + reason + " (line " + std::to_string(line) +
           ", column " + std::to_string(column) + ").";
}

// ---------------------------------------------------------------------------
// XmlDocument

XmlDocument::XmlDocument() : document_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

pugi::xml_document& XmlDocument::Tree() {
    if (!document_) document_ = std::make_unique<pugi::xml_document>();
    return *document_;
}

bool XmlDocument::LoadXml(std::string_view text) {
    failure_ = {};
    return CheckLoaded(Tree().load_buffer(text.data(), text.size(), kLoadFlags, pugi::encoding_utf8), text);
}

bool XmlDocument::LoadXmlInPlace(char* text, std::size_t size) {
    failure_ = {};
    const pugi::xml_parse_result result = Tree().load_buffer_inplace(text, size, kLoadFlags, pugi::encoding_utf8);
    return CheckLoaded(result, std::string_view(text, size));
}

bool XmlDocument::CheckLoaded(const pugi::xml_parse_result& result, std::string_view text) {
    std::string reason;
    std::ptrdiff_t offset = result.offset;
    if (!result) {
        reason = result.description();
    } else {
        // What pugixml lets through at the top level.
        std::size_t elements = 0;
        std::size_t position = 0;
        for (pugi::xml_node node = document_->first_child(); node && reason.empty();
             node = node.next_sibling(), ++position) {
            switch (node.type()) {
                case pugi::node_element:
                    if (++elements > 1) reason = "More than one root element";
                    break;
                case pugi::node_pcdata:
                case pugi::node_cdata: reason = "Text outside the root element"; break;
                case pugi::node_declaration:
                    if (position != 0) reason = "XML declaration not at the start";
                    break;
                default: break;
            }
            if (!reason.empty()) offset = node.offset_debug();
        }
        if (reason.empty() && elements == 0) {
            reason = "No root element";
            offset = static_cast<std::ptrdiff_t>(text.size());
        }
    }
    if (reason.empty()) return true;

    document_->reset();
    failure_.reason = std::move(reason);
    failure_.offset = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
    failure_.line = 1;
    failure_.column = 1;
    for (std::size_t i = 0; i < failure_.offset; ++i) {
        if (text[i] == '\n') {
            ++failure_.line;
            failure_.column = 1;
        } else {
            ++failure_.column;
        }
    }
    return false;
}

XmlNode XmlDocument::RootElement() const noexcept {
    for (XmlNode child : ChildNodes()) {
        if (child.Kind() == XmlNodeKind::Element) return child;
    }
    return {};
}

XmlNode XmlDocument::AppendDeclaration() {
    pugi::xml_node declaration = Tree().prepend_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    return XmlNode(declaration);
}

void XmlDocument::Clear() {
    if (document_) document_->reset();
    failure_ = {};
}

}  // namespace platform
