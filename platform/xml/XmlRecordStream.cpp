// The record stream: a scan of the markup for where each record begins and
// ends, LoadXml over each record and the rest; which bytes of the text are
// held, where each goes, and where a fault stands.
#include "platform/xml/XmlRecordStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/Blank.h"

namespace platform {
namespace {

using Offset = std::uint64_t;

// The depths (the root element at 1) of the message set, the responses and
// the records.
constexpr int kSetDepth = 2;
constexpr int kResponseDepth = 3;
constexpr int kRecordDepth = 4;

// A byte that may start an element's name, as LoadXml reads names: a
// letter, '_', ':' or any byte of a character beyond ASCII.
bool StartsName(unsigned char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// Why this file scans markup itself, twice, and the SOAP call reader
// (webconnector/SoapCallReader.cpp) a third time, instead of sharing one
// incremental scanner: each asks a different question of the text, and a
// scanner general enough for all three would be slower on this, the
// library's hottest path.
//   - The prolog scan (Prolog) runs once, over the text held so far, only
//     to find where the root element starts; it searches on from where it
//     stopped and never looks inside an element.
//   - The markup scan (State::ScanPiece) runs over every byte of a large
//     answer, piece by piece, without holding the text twice: a resumable
//     state machine that counts depth to cut each record out for LoadXml,
//     and jumps over a record that stands whole in the piece
//     (ReadWholeRecord). It never resolves a reference or keeps a name.
//   - The SOAP call reader scans a small opening held whole (the envelope
//     up to one parameter, namespace prefixes and all), then unescapes that
//     parameter's text on the fly: names, references and CDATA are its
//     work, depth and records are not.
// What they do share is the blank test (platform/text/Blank.h). The tag
// reader of the texts read whole (Markup.h) is not used here: the markup
// scan resumes in the middle of a tag where a piece ends, which a reader of
// whole tags cannot; so the shared cases of start tags
// (testing/MarkupCases.h) run through this scan too, in every piece size.

// The prolog before the root element: a byte order mark, blanks, the
// declaration, processing instructions, comments, the document type. It is
// loaded with the rest of the text by LoadXml; the markup is scanned from
// the root element on.
class Prolog {
public:
    // Where the root element starts in `text` (the text so far, which only
    // grows), or npos while the prolog may go on past its end. Whatever
    // else starts the text ends the prolog there, for the parsers to judge.
    std::size_t RootStart(std::string_view text) {
        if (at_ == 0 && text.starts_with("\xEF\xBB\xBF")) at_ = 3;
        for (;;) {
            while (at_ < text.size() && IsBlank(text[at_])) ++at_;
            if (at_ + 4 > text.size()) return std::string_view::npos;
            const std::string_view rest = text.substr(at_);
            if (rest[0] != '<' || (rest[1] != '?' && rest[1] != '!')) return at_;
            std::size_t end = std::string_view::npos;
            if (rest[1] == '?') {
                end = Find(text, "?>");
            } else if (rest.starts_with("<!--")) {
                end = Find(text, "-->");
            } else {
                end = DocumentTypeEnd(text);
            }
            if (end == std::string_view::npos) return std::string_view::npos;
            at_ = end;
            searched_ = 0;
        }
    }

private:
    // The end of the construct at at_ closed by `close`, searching on from
    // where the last search stopped.
    std::size_t Find(std::string_view text, std::string_view close) {
        const std::size_t from = std::max(at_ + 2, searched_);
        const std::size_t found = text.find(close, from);
        if (found == std::string_view::npos) {
            searched_ = text.size() >= close.size() ? text.size() - close.size() + 1 : 0;
            return found;
        }
        return found + close.size();
    }
    // The end of a document type: its closing '>', past quoted literals and
    // the internal subset in brackets.
    std::size_t DocumentTypeEnd(std::string_view text) const {
        char quote = 0;
        bool in_subset = false;
        for (std::size_t i = at_ + 2; i < text.size(); ++i) {
            const char c = text[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                in_subset = true;
            } else if (c == ']') {
                in_subset = false;
            } else if (c == '>' && !in_subset) {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }

    std::size_t at_ = 0;        // after the last whole construct
    std::size_t searched_ = 0;  // how far the current construct's end was looked for
};

// A line of the text and where it starts, for a failure's line and column.
struct LinePosition {
    Offset line = 1;
    Offset line_start = 0;
};

}  // namespace

struct XmlRecordStream::State {
    explicit State(Reader& r) : reader(r) {}

    Reader& reader;
    Prolog prolog;
    bool in_prolog = true;
    XmlLoadFailure failure;
    bool failed = false;

    // The text: `fed` bytes given so far. The bytes from `held_from` on
    // are held, in `held` up to `piece_from` and in `piece` (the bytes
    // being scanned now) beyond. The bytes before `resolved` have gone
    // where they belong: into the shell, or into a record.
    Offset fed = 0;
    std::string held;
    Offset held_from = 0;
    std::string_view piece;
    Offset piece_from = 0;
    Offset resolved = 0;
    LinePosition at_resolved;

    // Where the scan stands: in text, or in a piece of markup that began
    // at `markup_begin`. Markup is told apart by its opening bytes; a tag
    // ends at the first '>' outside its quoted values, a comment at "-->",
    // a CDATA section at "]]>", a processing instruction at "?>". The scan
    // reads the root element; what follows it (or follows markup that is
    // not well-formed) is left to LoadXml whole.
    static constexpr std::string_view kCommentOpening = "--";
    static constexpr std::string_view kCDataOpening = "[CDATA[";
    enum class Scan { Text, Opened, StartTag, EndTag, Exclamation, Comment, CData, Instruction, Rest };
    Scan scan = Scan::Text;
    Offset markup_begin = 0;
    char quote = 0;           // in a start tag: the quote of the value being read, if any
    bool slash = false;       // in a start tag: the last byte outside quotes was '/'
    std::string_view opening;  // after "<!": the opening being read
    std::size_t matched = 0;   // of its bytes, so far; in a comment or CDATA section, the closing '-' or ']' in a row
    bool question = false;    // in a processing instruction: the last byte was '?'
    std::optional<Offset> malformed_at;  // where the scan met markup no text holds
    LinePosition at_malformed;

    // The element structure scanned.
    int depth = 0;
    int sets = 0;       // child elements of the root
    int responses = 0;  // child elements of its first
    bool in_first_set = false;
    bool in_first_response = false;
    bool in_record = false;
    std::size_t records = 0;  // of the first response, so far
    Offset record_start = 0;
    LinePosition at_record_start;

    // The text without the first response's records, and where each of its
    // stretches stands in the text.
    std::string shell;
    struct Stretch {
        std::size_t shell_offset = 0;
        Offset text_offset = 0;
        LinePosition at;
    };
    std::vector<Stretch> stretches;

    std::string record_text;
    std::string closing_tag;  // "</" and the name of the record being read
    XmlDocument record, response, document;

    // --- the bytes held --------------------------------------------------------------------

    // Calls use(bytes) for the held bytes [from, to), in order.
    template <class Use>
    void EachHeld(Offset from, Offset to, Use&& use) const {
        if (from < piece_from) {
            const Offset end = std::min(to, piece_from);
            use(std::string_view(held).substr(from - held_from, end - from));
            from = end;
        }
        if (from < to) use(piece.substr(from - piece_from, to - from));
    }

    void AppendHeld(std::string& out, Offset from, Offset to) const {
        EachHeld(from, to, [&](std::string_view bytes) { out.append(bytes); });
    }

    // The line position of `to`, counted on from `at` (the position of `from`).
    LinePosition Advance(LinePosition at, Offset from, Offset to) const {
        EachHeld(from, to, [&](std::string_view bytes) {
            const char* p = bytes.data();
            const char* const end = p + bytes.size();
            while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
                ++p;
                ++at.line;
                at.line_start = from + static_cast<Offset>(p - bytes.data());
            }
            from += bytes.size();
        });
        return at;
    }

    void ResolveTo(Offset to) {
        at_resolved = Advance(at_resolved, resolved, to);
        resolved = to;
    }

    // The bytes up to `to` belong to the shell; blanks between records are
    // left out, as loading would drop them.
    void ShellTo(Offset to, bool blanks_matter) {
        if (to <= resolved) return;
        if (!blanks_matter) {
            bool blank = true;
            EachHeld(resolved, to, [&](std::string_view bytes) { blank = blank && IsAllBlank(bytes); });
            if (blank) {
                ResolveTo(to);
                return;
            }
        }
        stretches.push_back({shell.size(), resolved, at_resolved});
        AppendHeld(shell, resolved, to);
        ResolveTo(to);
    }

    // Drops what the next piece does not need: everything before the
    // record being read, or before the first byte not yet placed (which
    // comes before any markup still being read).
    void KeepWhatIsNeeded() {
        const Offset keep_from = in_record ? record_start : resolved;
        if (keep_from >= piece_from) {
            held.assign(piece.substr(keep_from - piece_from));
        } else {
            held.erase(0, keep_from - held_from);
            held.append(piece);
        }
        held_from = keep_from;
        piece = {};
        piece_from = fed;
    }

    // --- failures ----------------------------------------------------------------------------

    void Fail(std::string reason, Offset offset, LinePosition at) {
        failed = true;
        failure.reason = std::move(reason);
        failure.offset = static_cast<std::size_t>(offset);
        failure.line = static_cast<std::size_t>(at.line);
        failure.column = static_cast<std::size_t>(offset - at.line_start + 1);
        document.Clear();
    }

    // A fault LoadXml found in a text of its own that starts at `begin`.
    void FailWithin(const XmlLoadFailure& inner, Offset begin, LinePosition at_begin) {
        const Offset offset = begin + inner.offset;
        LinePosition at = at_begin;
        if (inner.line > 1) {
            at.line += inner.line - 1;
            at.line_start = offset - (inner.column - 1);
        }
        Fail(inner.reason, offset, at);
    }

    void FailShell(const XmlLoadFailure& inner) {
        auto stretch = std::upper_bound(stretches.begin(), stretches.end(), inner.offset,
                                        [](std::size_t offset, const Stretch& s) { return offset < s.shell_offset; });
        if (stretch == stretches.begin()) {
            Fail(inner.reason, inner.offset, {});
            return;
        }
        --stretch;
        const std::size_t within = inner.offset - stretch->shell_offset;
        LinePosition at = stretch->at;
        const std::string_view before = std::string_view(shell).substr(stretch->shell_offset, within);
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (before[i] == '\n') ++at.line, at.line_start = stretch->text_offset + i + 1;
        }
        Fail(inner.reason, stretch->text_offset + within, at);
    }

    // The scan met markup no well-formed text holds at `at`. What LoadXml
    // says is wrong, and where, may depend on what follows, so the scan
    // ends there: the rest of the text, from the record being read if any,
    // is left to LoadXml with the shell at the end.
    void EndScanAsMalformed(Offset at) {
        malformed_at = at;
        at_malformed = Advance(at_resolved, resolved, at);
        in_record = false;
        scan = Scan::Rest;
    }

    // --- the element structure -----------------------------------------------------------------

    // The records' bytes are gathered once and parsed where they stand. A
    // NUL byte leaves them unread: LoadXml takes a NUL for the end of the
    // text, which in a record alone could read as the record's own end.
    bool LoadRecord(Offset begin, Offset end) {
        record_text.clear();
        AppendHeld(record_text, begin, end);
        if (std::memchr(record_text.data(), '\0', record_text.size()) != nullptr) return false;
        return record.LoadXmlInPlace(record_text.data(), record_text.size());
    }

    void HandOverLoadedRecord(Offset end) {
        ResolveTo(end);
        in_record = false;
        reader.OnRecord(record.RootElement());
    }

    // Only a fault is read again, from the held text, for where it stands
    // in the text as sent.
    void HandOverRecord(Offset begin, Offset end) {
        if (!LoadRecord(begin, end)) {
            record_text.clear();
            AppendHeld(record_text, begin, end);
            // Within the root a NUL ends the text early: LoadXml refuses it
            // with the rest.
            if (const void* nul = std::memchr(record_text.data(), '\0', record_text.size())) {
                return EndScanAsMalformed(begin + static_cast<Offset>(static_cast<const char*>(nul) - record_text.data()));
            }
            record.LoadXml(record_text);
            return FailWithin(record.LoadFailure(), begin, at_record_start);
        }
        HandOverLoadedRecord(end);
    }

    // A record whose start tag ends at `i` of the piece and which stands
    // whole in it is read at once: its end is taken to be the first end
    // tag of its name, and its load says whether it was. (Before an end tag
    // of that name inside a comment, a CDATA section, a value or a nested
    // element of the same name, the text does not load: the record is then
    // scanned as any other.) Where the record ends in the piece, or `i`.
    std::size_t ReadWholeRecord(std::size_t i) {
        if (record_start < piece_from) return i;
        const std::size_t start = static_cast<std::size_t>(record_start - piece_from);
        std::size_t name_end = start + 1;
        while (name_end < i && !IsBlank(piece[name_end]) && piece[name_end] != '>') ++name_end;
        closing_tag.assign("</").append(piece.substr(start + 1, name_end - start - 1));
        for (std::size_t from = i;;) {
            const void* found = memmem(piece.data() + from, piece.size() - from, closing_tag.data(), closing_tag.size());
            if (found == nullptr) return i;
            std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - piece.data()) + closing_tag.size();
            while (end < piece.size() && IsBlank(piece[end])) ++end;
            if (end == piece.size()) return i;
            if (piece[end] != '>') {
                from = end;  // another name that starts with this one
                continue;
            }
            ++end;
            if (!LoadRecord(record_start, piece_from + end)) return i;
            HandOverLoadedRecord(piece_from + end);
            --depth;
            return end;
        }
    }

    // The first response's start tag alone, as an empty element.
    void HandOverResponse(Offset begin, Offset end) {
        std::string tag;
        AppendHeld(tag, begin, end);
        if (!tag.ends_with("/>")) {
            tag.back() = '/';
            tag += '>';
        }
        if (!response.LoadXml(tag)) {
            return FailWithin(response.LoadFailure(), begin, Advance(at_resolved, resolved, begin));
        }
        ShellTo(end, true);
        reader.OnResponse(response.RootElement());
    }

    void OnStartTag(Offset begin, Offset end) {
        ++depth;
        if (depth == kSetDepth) {
            in_first_set = sets++ == 0;
        } else if (depth == kResponseDepth && in_first_set) {
            in_first_response = responses++ == 0;
            if (in_first_response) HandOverResponse(begin, end);
        } else if (depth == kRecordDepth && in_first_response) {
            // Blanks beside a record are dropped as loading drops them.
            ShellTo(begin, false);
            ++records;
            in_record = true;
            record_start = resolved;
            at_record_start = at_resolved;
        }
    }

    void OnEndTag(Offset begin, Offset end) {
        if (depth == kRecordDepth && in_first_response) {
            HandOverRecord(record_start, end);
        } else if (depth == kResponseDepth && in_first_response) {
            if (records > 0) ShellTo(begin, false);
            in_first_response = false;
        } else if (depth == kSetDepth) {
            in_first_set = false;
        }
        // The root's end ends the scan; an end tag with no element open
        // ends it too, and LoadXml judges the rest.
        if (depth <= 1) scan = Scan::Rest;
        if (depth > 0) --depth;
    }

    // --- the scan ----------------------------------------------------------------------------

    // Scans the piece, whose bytes stand at [piece_from, fed).
    void ScanPiece() {
        const char* const bytes = piece.data();
        const std::size_t size = piece.size();
        std::size_t i = 0;
        while (i < size && !failed) {
            switch (scan) {
                case Scan::Text: {
                    const void* open = std::memchr(bytes + i, '<', size - i);
                    if (open == nullptr) return;
                    i = static_cast<std::size_t>(static_cast<const char*>(open) - bytes);
                    markup_begin = piece_from + i++;
                    scan = Scan::Opened;
                    break;
                }
                case Scan::Opened: {
                    const unsigned char c = static_cast<unsigned char>(bytes[i++]);
                    if (c == '/') {
                        scan = Scan::EndTag;
                    } else if (c == '?') {
                        scan = Scan::Instruction;
                        question = false;
                    } else if (c == '!') {
                        scan = Scan::Exclamation;
                        matched = 0;
                    } else if (StartsName(c)) {
                        scan = Scan::StartTag;
                        quote = 0;
                        slash = false;
                    } else {
                        return EndScanAsMalformed(markup_begin);
                    }
                    break;
                }
                case Scan::StartTag: {
                    for (; i < size; ++i) {
                        const char c = bytes[i];
                        if (quote != 0) {
                            if (c == quote) quote = 0;
                        } else if (c == '>') {
                            break;
                        } else if (c == '"' || c == '\'') {
                            quote = c;
                            slash = false;
                        } else if (c == '<') {
                            return EndScanAsMalformed(piece_from + i);
                        } else {
                            slash = c == '/';
                        }
                    }
                    if (i == size) return;
                    const Offset end = piece_from + ++i;
                    scan = Scan::Text;
                    OnStartTag(markup_begin, end);
                    if (failed) return;
                    if (slash) {
                        // An empty-element tag closes what it opened.
                        OnEndTag(markup_begin, end);
                    } else if (in_record && depth == kRecordDepth) {
                        // The record's own start tag.
                        i = ReadWholeRecord(i);
                    }
                    break;
                }
                case Scan::EndTag: {
                    const void* close = std::memchr(bytes + i, '>', size - i);
                    if (close == nullptr) return;
                    i = static_cast<std::size_t>(static_cast<const char*>(close) - bytes) + 1;
                    scan = Scan::Text;
                    OnEndTag(markup_begin, piece_from + i);
                    break;
                }
                case Scan::Exclamation: {
                    // "<!--" opens a comment and "<![CDATA[" a CDATA
                    // section; inside the root nothing else may follow "<!".
                    const char c = bytes[i++];
                    if (matched == 0) opening = c == '-' ? kCommentOpening : kCDataOpening;
                    if (c != opening[matched]) return EndScanAsMalformed(markup_begin);
                    if (++matched == opening.size()) {
                        scan = opening == kCommentOpening ? Scan::Comment : Scan::CData;
                        matched = 0;
                    }
                    break;
                }
                case Scan::Comment:
                case Scan::CData: {
                    // The end is two closing bytes in a row and '>'.
                    const char closing = scan == Scan::Comment ? '-' : ']';
                    for (; i < size; ++i) {
                        const char c = bytes[i];
                        if (c == closing) {
                            ++matched;
                        } else if (c == '>' && matched >= 2) {
                            break;
                        } else {
                            matched = 0;
                        }
                    }
                    if (i == size) return;
                    ++i;
                    scan = Scan::Text;
                    break;
                }
                case Scan::Instruction: {
                    for (; i < size; ++i) {
                        const char c = bytes[i];
                        if (c == '>' && question) break;
                        question = c == '?';
                    }
                    if (i == size) return;
                    ++i;
                    scan = Scan::Text;
                    break;
                }
                case Scan::Rest: return;
            }
        }
    }

    // --- reading -----------------------------------------------------------------------------

    // The next piece of the root element and what follows it.
    void Step(std::string_view bytes) {
        piece = bytes;
        piece_from = fed;
        fed += bytes.size();
        ScanPiece();
        if (!failed) KeepWhatIsNeeded();
    }

    // The prolog's bytes, until the root element starts.
    void ReadProlog(std::string_view bytes) {
        held.append(bytes);
        fed += bytes.size();
        piece_from = fed;
        const std::size_t root = prolog.RootStart(held);
        if (root == std::string_view::npos) return;
        ShellTo(root, true);
        in_prolog = false;
        // The scan reads on from the root: what is held past it is its first piece.
        std::string first = held.substr(root);
        held.clear();
        held_from = fed = piece_from = root;
        Step(first);
    }

    void Append(std::string_view bytes) {
        // The prolog is short: it is held in small steps until the root
        // starts, and the rest of the piece is scanned where it stands.
        constexpr std::size_t kPrologStep = 4096;
        std::size_t at = 0;
        for (; in_prolog && at < bytes.size(); at += kPrologStep) ReadProlog(bytes.substr(at, kPrologStep));
        if (!failed && at < bytes.size()) Step(bytes.substr(at));
    }

    bool Finish() {
        if (failed) return false;
        ShellTo(fed, true);
        held.clear();
        held.shrink_to_fit();
        if (!document.LoadXml(shell)) {
            FailShell(document.LoadFailure());
            return false;
        }
        if (malformed_at) {
            // Not reached as LoadXml reads markup; should it take the text
            // after all, its records are not in the shell's place.
            Fail("Could not determine tag type", *malformed_at, at_malformed);
            return false;
        }
        return true;
    }
};

XmlRecordStream::XmlRecordStream(Reader& reader) : state_(std::make_unique<State>(reader)) {}
XmlRecordStream::~XmlRecordStream() = default;

bool XmlRecordStream::Append(std::string_view piece) {
    if (!state_->failed) state_->Append(piece);
    return !state_->failed;
}

bool XmlRecordStream::Finish() { return state_->Finish(); }

bool XmlRecordStream::Failed() const noexcept { return state_->failed; }

const XmlLoadFailure& XmlRecordStream::LoadFailure() const noexcept { return state_->failure; }

XmlDocument& XmlRecordStream::Document() noexcept { return state_->document; }

}  // namespace platform
