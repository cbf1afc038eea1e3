// The XML document model the system reads its responses with.
//
// Every qbXML response, the library's own record file and the event messages
// are loaded into an XmlDocument and walked by position and by name: the
// document's child 0 is the XML declaration of a loaded response, child 1
// its QBXML element, whose child 0 is the message set, and so on. The model
// is a thin layer over pugixml with these rules:
//
//   - The children of the document are its declaration, processing
//     instructions, document type and root element, in document order.
//     The children of an element are its child elements only: text,
//     comments and processing instructions inside elements are not listed
//     (an element's text is read through Text()). A text of white space
//     alone (the white space between elements) is dropped when the text is
//     loaded, and comments are not kept.
//   - Text() is the text of the node and its descendants, concatenated in
//     document order, entity and character references resolved and line
//     ends read as XML reads them (CR LF as LF), nothing trimmed: a value
//     "  two blanks\t" reads as it was sent.
//   - Markup() is the node serialised as XML: raw, without indentation,
//     attribute values in double quotes with a double quote inside written
//     as &quot;.
//   - A text that is not well-formed does not load: LoadXml returns false,
//     LoadFailure() says why and where, and the document is left empty.
//     Beyond what pugixml checks, a document must have exactly one root
//     element, no text outside it, and its declaration (if any) first.
//     Not checked: duplicate attributes and undeclared entities (an unknown
//     entity reference stays in the text as written).
//
// XmlNode and XmlAttribute are pointer-sized handles copied by value; the
// document owns the tree, and handles stay valid while it lives (moving the
// document keeps them valid). A missing node or attribute is an empty
// handle: its name and text are empty, its children and attributes are
// empty handles, so lookups chain without checks.
//
// Walking children: Child(position) counts from the first child each time,
// which suits the fixed positions callers use (child 0, child 1). For a walk
// over many children use a range (`for (XmlNode n : node.ChildNodes())`) or
// an XmlChildList's Item(i), which remembers where it stopped and so costs
// O(1) per step for walks forwards or backwards. A range knows its parent's
// kind once, so each step looks only at the siblings it passes.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class XmlChildList;

namespace detail {
// The node a pugixml handle points at, read without a call into pugixml
// (whose accessors are not inline): a handle is that one pointer, as
// pugixml.hpp declares it, reached through a member pointer formed in a
// class derived from the handle. Only compared, never dereferenced.
struct PugiHandle : pugi::xml_node {
    static const void* Of(const pugi::xml_node& node) noexcept { return node.*&PugiHandle::_root; }
};

// Whether a child of this type is listed: inside an element only elements
// are; a document also lists its declaration, processing instructions and
// document type. Text, CDATA and comments never are.
inline bool IsListedType(pugi::xml_node_type parent_type, pugi::xml_node_type type) noexcept {
    if (parent_type == pugi::node_document) {
        return type == pugi::node_element || type == pugi::node_declaration || type == pugi::node_pi ||
               type == pugi::node_doctype;
    }
    return type == pugi::node_element;
}
}  // namespace detail

// The kinds of node the model shows.
enum class XmlNodeKind {
    None,                   // an empty handle
    Document,
    Element,
    Declaration,            // <?xml version="1.0"?>
    ProcessingInstruction,  // <?qbxml version="13.0"?>
    DocumentType,           // <!DOCTYPE ...>
    Text,                   // text and CDATA inside elements (not listed as children)
};

// An attribute of an element (or of the XML declaration).
class XmlAttribute {
public:
    XmlAttribute() = default;

    bool Empty() const noexcept { return attribute_.empty(); }
    explicit operator bool() const noexcept { return !Empty(); }

    // The name as written, prefix included ("xmlns:qb").
    std::string_view Name() const noexcept { return attribute_.name(); }
    // The name without its prefix ("qb").
    std::string_view BaseName() const noexcept;
    // The value, references resolved.
    std::string_view Value() const noexcept { return attribute_.value(); }

    // The next attribute of the same element; empty after the last.
    XmlAttribute Next() const noexcept { return XmlAttribute(attribute_.next_attribute()); }

    void SetValue(std::string_view value);

    bool operator==(const XmlAttribute& other) const noexcept { return attribute_ == other.attribute_; }

private:
    friend class XmlNode;
    explicit XmlAttribute(pugi::xml_attribute attribute) noexcept : attribute_(attribute) {}
    pugi::xml_attribute attribute_;
};

// The attributes of a node, for range-for.
class XmlAttributeRange {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlAttribute;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = XmlAttribute;

        Iterator() = default;
        explicit Iterator(XmlAttribute at) noexcept : at_(at) {}
        XmlAttribute operator*() const noexcept { return at_; }
        Iterator& operator++() noexcept {
            at_ = at_.Next();
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const noexcept { return at_ == other.at_; }

    private:
        XmlAttribute at_;
    };

    explicit XmlAttributeRange(XmlAttribute first) noexcept : first_(first) {}
    Iterator begin() const noexcept { return Iterator(first_); }
    Iterator end() const noexcept { return Iterator(); }

private:
    XmlAttribute first_;
};

// A node of a document: the document itself, an element, the declaration...
class XmlNode {
public:
    XmlNode() = default;

    bool Empty() const noexcept { return detail::PugiHandle::Of(node_) == nullptr; }
    explicit operator bool() const noexcept { return !Empty(); }
    XmlNodeKind Kind() const noexcept;

    // The node name as written, prefix included: "QBXML", "qb:Name", "xml"
    // for the declaration, the target of a processing instruction; empty
    // for the document, a document type and text.
    std::string_view Name() const noexcept;
    // The name without its prefix: "Name" for "qb:Name".
    std::string_view BaseName() const noexcept;

    // The text of the node and its descendants (see the file comment); the
    // content of a processing instruction; empty for an empty handle.
    std::string Text() const;
    // The same text without a copy where the document holds it whole (a
    // value element's text, a text node, a declaration's content): a view
    // into the document, valid while the document lives.
    // Any other node's text is assembled in `buffer`, and the view shows
    // that. The parsers of records read their values this way.
    std::string_view TextView(std::string& buffer) const {
        // The usual case, read at once: a value element whose text the
        // element holds (and any node without children: a text node, a
        // declaration).
        if (detail::PugiHandle::Of(node_.first_child()) == nullptr) return node_.value();
        return TextOfChildren(buffer);
    }
    // The node serialised as XML, raw (see the file comment).
    std::string Markup() const;

    // --- children (elements only inside elements; see the file comment) ---

    // The listed children, as a range and by position.
    XmlChildList ChildNodes() const noexcept;
    std::size_t ChildCount() const noexcept;
    bool HasChildren() const noexcept { return !FirstChild().Empty(); }
    // The child at a 0-based position, counted from the first each time;
    // empty when there is none.
    XmlNode Child(std::size_t position) const noexcept;
    // The first child whose base name is `base_name`; empty when none.
    XmlNode Child(std::string_view base_name) const noexcept;
    XmlNode FirstChild() const noexcept;
    XmlNode LastChild() const noexcept;
    // The neighbours in the parent's child list; empty at either end.
    XmlNode NextSibling() const noexcept;
    XmlNode PreviousSibling() const noexcept;
    // The parent element or the document; empty for the document itself.
    XmlNode Parent() const noexcept { return XmlNode(node_.parent()); }

    // --- attributes ---

    std::size_t AttributeCount() const noexcept;
    // The attribute at a 0-based position, in document order; empty when none.
    XmlAttribute Attribute(std::size_t position) const noexcept;
    // The attribute of this exact name (prefix included); empty when none.
    XmlAttribute Attribute(std::string_view name) const noexcept;
    XmlAttribute FirstAttribute() const noexcept { return XmlAttribute(node_.first_attribute()); }
    XmlAttributeRange Attributes() const noexcept { return XmlAttributeRange(FirstAttribute()); }

    // --- building (on a document or an element) ---

    // Appends a child element named `name` (an XML name, as given) and
    // returns it; with `text`, the element holds that text.
    XmlNode AppendElement(std::string_view name);
    XmlNode AppendElement(std::string_view name, std::string_view text);
    // Replaces the element's content with `text`.
    void SetText(std::string_view text);
    // Sets the attribute, adding it after the others when it is new.
    void SetAttribute(std::string_view name, std::string_view value);

    bool operator==(const XmlNode& other) const noexcept {
        return detail::PugiHandle::Of(node_) == detail::PugiHandle::Of(other.node_);
    }

    // The pugixml node underneath, for code that needs more than this model.
    // In a loaded document an element keeps its leading text in itself
    // (pugixml's embedded text: the node's value), not in a text child.
    pugi::xml_node Raw() const noexcept { return node_; }
    explicit XmlNode(pugi::xml_node node) noexcept : node_(node) {}

private:
    friend class XmlChildList;
    // Moves to the next sibling a walk that knows its parent's kind lists;
    // false (and empty) after the last.
    bool StepToNextListed(bool in_document) noexcept {
        const pugi::xml_node_type parent_type = in_document ? pugi::node_document : pugi::node_element;
        pugi::xml_node_type type;
        do {
            node_ = node_.next_sibling();
            type = node_.type();  // node_null past the end
        } while (type != pugi::node_null && !detail::IsListedType(parent_type, type));
        return type != pugi::node_null;
    }
    // TextView of a node with children: one text child, or the text of
    // its descendants assembled in `buffer`.
    std::string_view TextOfChildren(std::string& buffer) const;

    pugi::xml_node node_;
};

// The listed children of a node. Item(i) remembers the last child it
// reached, so a walk i = 0..n-1 (or back) costs O(1) per step; Length()
// counts once. A list is a small value; keep one per walk (it is not for
// sharing between threads). Adding or removing children of the node while a
// list is in use needs a fresh list.
class XmlChildList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlNode;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = XmlNode;

        Iterator() = default;  // the end
        // `in_document`: the children of a document, where more than
        // elements are listed.
        Iterator(XmlNode at, bool in_document) noexcept
            : at_(at), in_document_(in_document), at_end_(at.Empty()) {}
        XmlNode operator*() const noexcept { return at_; }
        Iterator& operator++() noexcept {
            at_end_ = !at_.StepToNextListed(in_document_);
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator before = *this;
            ++*this;
            return before;
        }
        // The end is known without asking the node.
        bool operator==(const Iterator& other) const noexcept {
            if (at_end_ || other.at_end_) return at_end_ == other.at_end_;
            return at_ == other.at_;
        }

    private:
        friend class XmlChildList;
        Iterator(XmlNode at, bool in_document, bool at_end) noexcept
            : at_(at), in_document_(in_document), at_end_(at_end) {}

        XmlNode at_;
        bool in_document_ = false;
        bool at_end_ = true;
    };

    XmlChildList() = default;
    explicit XmlChildList(XmlNode parent) noexcept : parent_(parent) {}

    std::size_t Length() const noexcept;
    bool IsEmpty() const noexcept { return parent_.FirstChild().Empty(); }
    // The child at a 0-based position; empty when there is none.
    XmlNode Item(std::size_t position) const noexcept;

    Iterator begin() const noexcept;
    Iterator end() const noexcept { return Iterator(); }

private:
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    XmlNode parent_;
    mutable XmlNode cursor_;
    mutable std::size_t cursor_position_ = 0;
    mutable std::size_t length_ = kUnknown;
};

inline XmlChildList XmlNode::ChildNodes() const noexcept { return XmlChildList(*this); }

// Why a text did not load.
struct XmlLoadFailure {
    std::string reason;       // "Start-end tags mismatch", "No root element" ...
    std::size_t offset = 0;   // byte offset into the text
    std::size_t line = 0;     // 1-based, 0 when loaded
    std::size_t column = 0;   // 1-based, in bytes

    // "The XML text is not well-formed: <reason> (line L, column C)."
    std::string Describe() const;
};

// A document: loaded from text, or built and serialised.
class XmlDocument {
public:
    XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // Replaces the content with the tree of `text` (UTF-8; an encoding named
    // in its declaration is not acted on). Returns false, with the reason in
    // LoadFailure() and an empty document, when the text is not well-formed.
    bool LoadXml(std::string_view text);
    // The same, parsing `text` where it stands: the tree's names and values
    // are written into its bytes, which must outlive the document's tree
    // (until the next load or Clear) and are not left as they were. A
    // fault's offset is exact; its line and column are counted over the
    // bytes as the parse left them, which may differ from the text's (a
    // caller that must say them exactly loads the text again with LoadXml).
    bool LoadXmlInPlace(char* text, std::size_t size);
    bool Loaded() const noexcept { return failure_.reason.empty(); }
    const XmlLoadFailure& LoadFailure() const noexcept { return failure_; }

    // The document as a node, and the common questions forwarded to it.
    XmlNode AsNode() const noexcept { return document_ ? XmlNode(*document_) : XmlNode(); }
    XmlChildList ChildNodes() const noexcept { return AsNode().ChildNodes(); }
    std::size_t ChildCount() const noexcept { return AsNode().ChildCount(); }
    XmlNode Child(std::size_t position) const noexcept { return AsNode().Child(position); }
    XmlNode Child(std::string_view base_name) const noexcept { return AsNode().Child(base_name); }
    // The root element; empty when there is none.
    XmlNode RootElement() const noexcept;
    std::string Text() const { return AsNode().Text(); }
    std::string Markup() const { return AsNode().Markup(); }

    // Building: the declaration <?xml version="1.0"?> (placed first), and
    // the root element.
    XmlNode AppendDeclaration();
    XmlNode AppendElement(std::string_view name) { return XmlNode(Tree()).AppendElement(name); }

    // Empties the document.
    void Clear();

private:
    pugi::xml_document& Tree();  // the tree, made anew after a move
    // Checks what pugixml let through of the text it parsed (`result`);
    // on a fault, empties the document and says where in `text` (the text
    // as given, for the line count) it stands.
    bool CheckLoaded(const pugi::xml_parse_result& result, std::string_view text);

    std::unique_ptr<pugi::xml_document> document_;
    XmlLoadFailure failure_;
};

}  // namespace platform
