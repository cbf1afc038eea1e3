// qbXML text writing and node helpers.
#include "sandbox/XmlText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/LargeText.h"
#include "platform/xml/Escaping.h"

namespace qbsandbox {

namespace {

// The escapes of a text and of an attribute value, as QuickBooks writes
// them (platform/xml/Escaping.h).
const platform::EscapeSet& EscapesOf(bool attribute) {
    return attribute ? platform::kAttributeEscapes : platform::kTextEscapes;
}

// The reference of a character that text or an attribute cannot hold as it
// stands; empty for every other character.
std::string_view Replacement(char c, bool attribute) {
    return EscapesOf(attribute).Has(c) ? platform::ReferenceFor(c) : std::string_view();
}

// The characters a scan of a text stops at: its end and those Replacement
// may replace there (in a text, and in an attribute value), the quotation
// mark in both: the scans of stored texts below test these sixteen at a
// time. A test writes every case of the shared table through both scans.
constexpr std::string_view kTextStops("\0&<>\"\r", 6);
constexpr std::string_view kAttributeStops("\0&<>\"\r\t\n", 8);

constexpr std::array<bool, 256> StopTable(std::string_view stops) {
    std::array<bool, 256> table{};
    for (const char c : stops) table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kTextStopTable = StopTable(kTextStops);
constexpr std::array<bool, 256> kAttributeStopTable = StopTable(kAttributeStops);

// Whether a character may need a replacement (one look-up per character on
// the common path).
inline bool MayEscape(char c, bool attribute) {
    return (attribute ? kAttributeStopTable : kTextStopTable)[static_cast<unsigned char>(c)];
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    platform::AppendEscaped(out, text, EscapesOf(attribute));
}

void AppendEscaped(std::string& out, const char* text, bool attribute) {
    const char* plain = text;
    const char* at = text;
    for (; *at != '\0'; ++at) {
        if (!MayEscape(*at, attribute)) continue;
        if (const std::string_view replacement = Replacement(*at, attribute); !replacement.empty()) {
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

// --- the cursor writer ---------------------------------------------------------------------

namespace {

// Room taken from the string at a time: small, since what is taken is
// cleared first, and large enough for many elements.
constexpr std::size_t kRoom = 4096;

// A line end and the deepest indent written in one copy.
constexpr std::string_view kIndents =
    "\n                                                                ";

// The length of a stored text up to its end or its first character
// Replacement may replace (in a text, or in an attribute value), and of a
// name up to its end. Stored texts are short and many: they are scanned
// sixteen characters at a time, in the aligned blocks that hold them. Such
// a block never reaches into another page, but holds characters on either
// side of the text that are not its own, which an address checker would
// report: it is not asked to check these three.
#if defined(__SSE2__)

[[gnu::always_inline]] inline __m128i TextStopsOf(__m128i block) {
    __m128i stops = _mm_cmpeq_epi8(block, _mm_setzero_si128());
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('&')));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('<')));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('>')));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('"')));
    return _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')));
}

[[gnu::always_inline]] inline unsigned StopsIn(__m128i block) {
    return static_cast<unsigned>(_mm_movemask_epi8(TextStopsOf(block)));
}

[[gnu::always_inline]] inline unsigned AttributeStopsIn(__m128i block) {
    __m128i stops = TextStopsOf(block);
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('\t')));
    stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')));
    return static_cast<unsigned>(_mm_movemask_epi8(stops));
}

[[gnu::always_inline]] inline unsigned EndsIn(__m128i block) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
}

template <unsigned (*Found)(__m128i)>
[[gnu::no_sanitize_address]] std::size_t ScanLength(const char* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    const auto* block = reinterpret_cast<const __m128i*>(address & ~std::uintptr_t{15});
    const unsigned skip = static_cast<unsigned>(address & 15);
    if (const unsigned found = Found(_mm_load_si128(block)) >> skip) {
        return static_cast<std::size_t>(__builtin_ctz(found));
    }
    std::size_t length = 16 - skip;
    for (;;) {
        if (const unsigned found = Found(_mm_load_si128(++block))) {
            return length + static_cast<std::size_t>(__builtin_ctz(found));
        }
        length += 16;
    }
}

std::size_t PlainLength(const char* text) { return ScanLength<StopsIn>(text); }
std::size_t AttributePlainLength(const char* value) { return ScanLength<AttributeStopsIn>(value); }
std::size_t NameLength(const char* name) { return ScanLength<EndsIn>(name); }

#else

std::size_t ScanLength(const char* text, const std::array<bool, 256>& stops) {
    const char* at = text;
    while (!stops[static_cast<unsigned char>(*at)]) ++at;
    return static_cast<std::size_t>(at - text);
}

std::size_t PlainLength(const char* text) { return ScanLength(text, kTextStopTable); }
std::size_t AttributePlainLength(const char* value) { return ScanLength(value, kAttributeStopTable); }
std::size_t NameLength(const char* name) { return std::strlen(name); }

#endif

// A stored node's name.
std::string_view NameOf(pugi::xml_node node) {
    const char* name = node.name();
    return {name, NameLength(name)};
}

// Copies `count` characters, at least one Word's worth and at most two, as
// the first and the last Word (overlapping where they meet).
template <typename Word>
void CopyOverlapping(char* to, const char* from, std::size_t count) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

}  // namespace

TextOut::TextOut(std::string& out, platform::ResponseSink* pieces, std::size_t piece) noexcept
    : out_(out), pieces_(pieces), piece_(piece), at_(out.data() + out.size()), end_(at_) {}

TextOut::~TextOut() { out_.resize(Size()); }

void TextOut::Reserve(std::size_t size) {
    if (pieces_ != nullptr) size = std::min(size, Size() + piece_ + kRoom);
    const std::size_t used = Size();
    const std::size_t room = static_cast<std::size_t>(end_ - out_.data());
    platform::ReserveLargeText(out_, size);
    at_ = out_.data() + used;
    end_ = out_.data() + room;
}

[[gnu::noinline]] void TextOut::Grow(std::size_t count) {
    if (pieces_ != nullptr && Size() >= piece_) HandOver();
    const std::size_t used = Size();
    out_.resize(used + std::max(count, kRoom));
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

[[gnu::noinline]] void TextOut::HandOver() {
    out_.resize(Size());
    handed_ += out_.size();
    pieces_->Take(std::move(out_));
    out_ = std::string();
    platform::ReserveLargeText(out_, piece_ + kRoom);
    at_ = end_ = out_.data();
}

// A line end and up to kIndentCopy - 1 blanks are written as one copy of
// kIndentCopy characters, of which those past the blanks are written over
// next (room for them is taken with the rest).
[[gnu::always_inline]] inline void TextOut::LineEnd(std::size_t blanks) {
    std::memcpy(at_, kIndents.data(), kIndentCopy);
    at_ += blanks + 1;
}

[[gnu::always_inline]] inline void TextOut::Copy(const char* from, std::size_t count) {
    char* to = at_;
    at_ += count;
    // Most pieces are short: two overlapping fixed-size copies each.
    if (count > 16) {
        std::memcpy(to, from, count);
    } else if (count >= 8) {
        CopyOverlapping<std::uint64_t>(to, from, count);
    } else if (count >= 4) {
        CopyOverlapping<std::uint32_t>(to, from, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
    }
}

void TextOut::Indent(int depth) {
    const auto blanks = static_cast<std::size_t>(depth);
    if (blanks < kIndents.size()) {
        Need(blanks + 1);
        Copy(kIndents.data(), blanks + 1);
        return;
    }
    Char('\n');
    for (std::size_t i = 0; i < blanks; ++i) Char(' ');
}

void TextOut::TagLine(int depth, std::string_view opening, std::string_view name) {
    const auto blanks = static_cast<std::size_t>(depth);
    if (blanks >= kIndentCopy) {
        Indent(depth);
        Text(opening);
        Text(name);
        Char('>');
        return;
    }
    Need(kIndentCopy + opening.size() + name.size() + 1);
    LineEnd(blanks);
    Copy(opening.data(), opening.size());
    Copy(name.data(), name.size());
    *at_++ = '>';
}

void TextOut::OpenLine(int depth, std::string_view name) { TagLine(depth, "<", name); }

void TextOut::CloseLine(int depth, std::string_view name) { TagLine(depth, "</", name); }

void TextOut::Leaf(int depth, std::string_view name, const char* text) {
    const std::size_t plain = PlainLength(text);
    if (text[plain] != '\0') {
        OpenLine(depth, name);
        Escaped(text);
        Close(name);
        return;
    }
    LeafMarkup(depth, name, std::string_view(text, plain));
}

void TextOut::LeafMarkup(int depth, std::string_view name, std::string_view markup) {
    const auto blanks = static_cast<std::size_t>(depth);
    if (blanks >= kIndentCopy) {
        OpenLine(depth, name);
        Text(markup);
        Close(name);
        return;
    }
    Need(kIndentCopy + 2 * name.size() + 5 + markup.size());
    LineEnd(blanks);
    *at_++ = '<';
    Copy(name.data(), name.size());
    *at_++ = '>';
    Copy(markup.data(), markup.size());
    *at_++ = '<';
    *at_++ = '/';
    Copy(name.data(), name.size());
    *at_++ = '>';
}

void TextOut::Open(std::string_view name) {
    Need(name.size() + 2);
    *at_++ = '<';
    Copy(name.data(), name.size());
    *at_++ = '>';
}

void TextOut::Close(std::string_view name) {
    Need(name.size() + 3);
    *at_++ = '<';
    *at_++ = '/';
    Copy(name.data(), name.size());
    *at_++ = '>';
}

void TextOut::Escaped(const char* text, bool attribute) {
    for (;;) {
        const std::size_t plain = attribute ? AttributePlainLength(text) : PlainLength(text);
        Text(std::string_view(text, plain));
        text += plain;
        if (*text == '\0') return;
        if (const std::string_view replacement = Replacement(*text, attribute); !replacement.empty()) {
            Text(replacement);
        } else {
            Char(*text);
        }
        ++text;
    }
}

void TextOut::Escaped(std::string_view text, bool attribute) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!MayEscape(text[i], attribute)) continue;
        if (const std::string_view replacement = Replacement(text[i], attribute); !replacement.empty()) {
            Text(text.substr(plain, i - plain));
            Text(replacement);
            plain = i + 1;
        }
    }
    Text(text.substr(plain));
}

void TextOut::Text(std::string_view text) {
    Need(text.size());
    Copy(text.data(), text.size());
}

// --- records and nodes -------------------------------------------------------------------------

namespace {

[[gnu::noinline]] bool OwnerShown(pugi::xml_node dataExt, const RecordView& view) {
    const std::string_view owner = dataExt.child("OwnerID").text().get();
    for (const std::string& id : view.owner_ids) {
        if (id == owner || (id == "0" && owner.empty())) return true;
    }
    return false;
}

// IncludeLinkedTxns asks for a transaction's own links; the links of a
// payment's applications (the credits each set) are always answered, as
// the payment queries have no such flag.
bool Shown(pugi::xml_node child, std::string_view name, const RecordView& view, bool topLevel) {
    if (name == "DataExtRet") return OwnerShown(child, view);
    if (topLevel) {
        if (!view.include_linked && name == "LinkedTxn") return false;
        if (!view.include_lines && view.is_line && view.is_line(name)) return false;
        if (!view.only.empty() && !view.only.contains(std::string(name))) return false;
    }
    return true;
}

// An element with children, `first` the first of them; `name` is the
// element's own (read once: each element's name is written twice). A large
// answer's time is spent here, element after element: every step of the
// writer is made in place (flattened), but the rare ones marked noinline
// (taking room, looking up a name not met before, custom fields).
[[gnu::flatten]] void AppendViewed(TextOut& out, pugi::xml_node node, pugi::xml_node first,
                                   std::string_view name, const RecordView& view, int depth, bool topLevel) {
    out.OpenLine(depth, name);
    out.Escaped(node.value());  // a stored leaf's text, held in the element itself
    bool hasElements = false;
    // A reference shows the current name of the record of its own list
    // that it names: its ListID comes before its FullName.
    CurrentNames* names = name.size() > 3 && name.ends_with("Ref") ? view.current_names.get() : nullptr;
    std::string_view current;
    bool looked = false;
    for (pugi::xml_node child = first; child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            out.Escaped(child.value());
            continue;
        }
        if (type != pugi::node_element) continue;
        const std::string_view childName = NameOf(child);
        if (!Shown(child, childName, view, topLevel)) continue;
        hasElements = true;
        if (names != nullptr) {
            if (!looked && childName == "ListID") {
                looked = true;
                const std::string_view id = child.text().get();
                if (!id.empty()) current = names->Of(name, id);
            } else if (childName == "FullName") {
                if (!looked) {
                    looked = true;
                    const std::string_view id = node.child("ListID").text().get();
                    if (!id.empty()) current = names->Of(name, id);
                }
                if (!current.empty()) {
                    out.LeafMarkup(depth + 1, childName, current);
                    continue;
                }
            }
        }
        // Most elements are leaves holding their text.
        if (const pugi::xml_node grandchild = child.first_child()) {
            AppendViewed(out, child, grandchild, childName, view, depth + 1, false);
        } else {
            out.Leaf(depth + 1, childName, child.value());
        }
    }
    if (hasElements) {
        out.CloseLine(depth, name);
    } else {
        out.Close(name);
    }
}

void AppendWhole(TextOut& out, pugi::xml_node node, int depth) {
    const std::string_view name = node.name();
    out.Indent(depth);
    out.Char('<');
    out.Text(name);
    for (pugi::xml_attribute attribute : node.attributes()) {
        out.Char(' ');
        out.Text(attribute.name());
        out.Text("=\"");
        out.Escaped(attribute.value(), true);
        out.Char('"');
    }
    if (!node.first_child() && !*node.value()) {
        out.Text(" />");
        return;
    }
    out.Char('>');
    out.Escaped(node.value());  // a stored leaf's text, held in the element itself
    bool hasElements = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out.Escaped(child.value());
        } else if (child.type() == pugi::node_element) {
            hasElements = true;
            AppendWhole(out, child, depth + 1);
        }
    }
    if (hasElements) out.Indent(depth);
    out.Close(name);
}

}  // namespace

// --- current names ---------------------------------------------------------------------------

std::size_t CurrentNames::HashOf(std::string_view element, std::string_view listId) noexcept {
    // Every reference element ends in "Ref" and is longer than that.
    const std::size_t size = element.size();
    const std::size_t letters = size > 4 ? (static_cast<unsigned char>(element[0]) |
                                            static_cast<std::size_t>(static_cast<unsigned char>(element[size - 4])) << 8)
                                         : 0;
    const std::size_t tag = (size << 16 | letters) * 0x9E3779B97F4A7C15ULL;
    return std::hash<std::string_view>{}(listId) ^ tag;
}

std::string_view CurrentNames::Of(std::string_view element, std::string_view listId) {
    if (listId.empty()) return {};
    const std::size_t hash = HashOf(element, listId);
    if (!slots_.empty()) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask; !slots_[at].id.empty(); at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.hash == hash && slot.id == listId && slot.element == element) return slot.escaped;
        }
    }
    return Add(element, listId, hash);
}

[[gnu::noinline]] std::string_view CurrentNames::Add(std::string_view element, std::string_view listId,
                                                     std::size_t hash) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (!slots_[at].id.empty()) at = (at + 1) & mask;
    std::string& escaped = names_.emplace_back();
    AppendEscaped(escaped, find_(element, listId));
    Slot& slot = slots_[at];
    slot.hash = hash;
    slot.id = listId;
    slot.element = element;
    slot.escaped = escaped;
    ++used_;
    return escaped;
}

[[gnu::noinline]] void CurrentNames::Grow() {
    std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (Slot& slot : old) {
        if (slot.id.empty()) continue;
        std::size_t at = slot.hash & mask;
        while (!slots_[at].id.empty()) at = (at + 1) & mask;
        slots_[at] = std::move(slot);
    }
}

void AppendRecord(TextOut& out, pugi::xml_node record, const RecordView& view, int depth) {
    if (const pugi::xml_node first = record.first_child()) {
        AppendViewed(out, record, first, NameOf(record), view, depth, true);
    } else {
        out.Leaf(depth, NameOf(record), record.value());
    }
}

void AppendRecord(std::string& out, pugi::xml_node record, const RecordView& view, int depth) {
    TextOut text(out);
    AppendRecord(text, record, view, depth);
}

void AppendNode(std::string& out, pugi::xml_node node, int depth) {
    TextOut text(out);
    AppendWhole(text, node, depth);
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
