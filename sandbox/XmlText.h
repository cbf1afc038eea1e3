// Writing qbXML text and small pugixml helpers shared by the handlers.
//
// Responses are written straight into a string rather than built as a
// document: a large query answer is serialised from the company's own
// nodes without copying them. A RecordView says which parts of a record a
// query wants (lines, linked transactions, custom fields of some owners,
// chosen top-level elements) and, through CurrentNames, the names its
// references show.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/requestprocessor/RequestProcessor.h"

namespace qbsandbox {

// Appends `text` with the characters markup cannot hold as they stand
// replaced: "&", "<", ">" and CR (written as &#13;: raw, a reader's
// line-end handling would turn CR LF into LF), in an attribute value also
// the quotation mark, and the tab and the line feed (&#9;, &#10;), which a
// reader takes for blanks there; a text keeps its tabs and line feeds.
void AppendEscaped(std::string& out, std::string_view text, bool attribute = false);
// The same for a stored node's text, read in the one pass that writes it.
void AppendEscaped(std::string& out, const char* text, bool attribute = false);

// Appends <name>text</name>.
void AppendElement(std::string& out, std::string_view name, std::string_view text);

// The current full names of referenced list records, so that a reference
// shows a rename made since it was stored. A ListID names a record of one
// list only (a vendor and an item may share one), and the reference
// element says which list: the table is keyed by the element and the id.
// An answer names the same few list records over and over: each pair is
// asked of `find` once, and its name kept here as markup text, ready to be
// written.
class CurrentNames {
public:
    // Gives the current full name of the record a reference element
    // ("VendorRef") names by its ListID; empty when unknown, or when the
    // element names no list the host keeps.
    using Find = std::function<std::string_view(std::string_view element, std::string_view listId)>;

    explicit CurrentNames(Find find) : find_(std::move(find)) {}

    // The escaped current name of what `element` names by `listId`; empty
    // when unknown. It stays valid as long as this table.
    std::string_view Of(std::string_view element, std::string_view listId);

private:
    struct Slot {
        std::size_t hash = 0;
        std::string id;            // empty: a free slot
        std::string element;
        std::string_view escaped;  // in names_
    };

    // The reference elements are few and told apart by their length and a
    // few letters: that, not a hash of the whole name, goes into the slot's
    // hash (the slot compares the whole name).
    static std::size_t HashOf(std::string_view element, std::string_view listId) noexcept;
    // Asks for the name of a pair the table does not hold yet.
    std::string_view Add(std::string_view element, std::string_view listId, std::size_t hash);
    void Grow();

    Find find_;
    std::vector<Slot> slots_;  // open addressing; the size a power of two
    std::size_t used_ = 0;
    std::deque<std::string> names_;
};

// What a query response shows of a record.
struct RecordView {
    bool include_lines = true;
    bool include_linked = true;
    std::vector<std::string> owner_ids;        // DataExtRet owners shown; empty: none
    std::unordered_set<std::string> only;      // top-level elements kept; empty: all
    // Names of line elements (dropped when include_lines is false).
    std::function<bool(std::string_view)> is_line;
    // The current names references show; none: references as stored.
    std::shared_ptr<CurrentNames> current_names;
};

// Writes into the end of a string through a cursor: room is taken from the
// string a few kilobytes at a time, and each piece is copied in place
// instead of appended (an append per name, bracket and blank is most of
// the cost of a large answer). What was not written is cut off when the
// writer goes.
//
// Given `pieces`, a large text is handed over as it is written: each time
// the string holds a piece's worth (kPiece unless told), it is handed to
// `pieces` and the string starts again empty, so that the reader of the
// answer reads each piece, and lets it go, before the next is written. The
// string then holds what follows the pieces handed over.
class TextOut {
public:
    static constexpr std::size_t kPiece = std::size_t{32} << 20;

    explicit TextOut(std::string& out, platform::ResponseSink* pieces = nullptr,
                     std::size_t piece = kPiece) noexcept;
    ~TextOut();
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // What the string holds (the pieces handed over not counted).
    std::size_t Size() const noexcept { return static_cast<std::size_t>(at_ - out_.data()); }
    // What was written through the writer and before it, the pieces handed
    // over counted.
    std::size_t Written() const noexcept { return handed_ + Size(); }
    // Room for `size` characters in all, without copying on the way there
    // (handing over pieces: room for the piece being written).
    void Reserve(std::size_t size);

    void Char(char c) {
        Need(1);
        *at_++ = c;
    }
    void Text(std::string_view text);
    // A line end and `depth` blanks.
    void Indent(int depth);
    void Open(std::string_view name);   // <name>
    void Close(std::string_view name);  // </name>
    // A line end, `depth` blanks and <name>, in one step.
    void OpenLine(int depth, std::string_view name);
    // A line end, `depth` blanks and </name>, in one step.
    void CloseLine(int depth, std::string_view name);
    // A line end, `depth` blanks and <name>text</name>, the text escaped.
    void Leaf(int depth, std::string_view name, const char* text);
    // The same with markup text, written as it is.
    void LeafMarkup(int depth, std::string_view name, std::string_view markup);
    // Text with the characters markup cannot hold replaced (as
    // AppendEscaped replaces them).
    void Escaped(const char* text, bool attribute = false);
    void Escaped(std::string_view text, bool attribute = false);

private:
    void Need(std::size_t count) {
        if (static_cast<std::size_t>(end_ - at_) < count) Grow(count);
    }
    void Grow(std::size_t count);
    void HandOver();
    // Copies `count` characters that Need has made room for.
    inline void Copy(const char* from, std::size_t count);
    // A line end and `blanks` blanks, fewer than kIndentCopy, in room for
    // kIndentCopy characters.
    inline void LineEnd(std::size_t blanks);
    // A line end, `depth` blanks, `opening` ("<" or "</"), name and ">".
    void TagLine(int depth, std::string_view opening, std::string_view name);
    static constexpr std::size_t kIndentCopy = 16;

    std::string& out_;
    platform::ResponseSink* pieces_;
    std::size_t piece_;
    std::size_t handed_ = 0;  // characters in the pieces handed over
    char* at_;
    char* end_;
};

// Serialises a stored record (element and children, no attributes) as the
// view shows it, indented by `depth`.
void AppendRecord(std::string& out, pugi::xml_node record, const RecordView& view, int depth);
void AppendRecord(TextOut& out, pugi::xml_node record, const RecordView& view, int depth);

// Serialises any node exactly as stored, attributes included (reports).
void AppendNode(std::string& out, pugi::xml_node node, int depth);

// Text of a child element; empty when missing.
inline std::string_view ChildText(pugi::xml_node node, const char* name) {
    return node.child(name).text().get();
}

// Sets (creating or replacing) a leaf child's text.
void SetChildText(pugi::xml_node node, const char* name, std::string_view text);

// Inserts a leaf child after `after` (or first when `after` is empty).
pugi::xml_node InsertLeafAfter(pugi::xml_node parent, pugi::xml_node after, const char* name,
                               std::string_view text);

// Whether an element holds element children (an aggregate).
bool IsAggregate(pugi::xml_node node);

}  // namespace qbsandbox
