// The record stream: expat over the element structure, LoadXml over each
// record and the rest; which bytes of the text are held, where each goes,
// and where a fault stands.
#include "platform/xml/XmlRecordStream.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Offset = std::uint64_t;

// The most of a piece expat reads in one call: a large piece is read in
// steps, so that its records are handed over as they end, not all at once
// at its end.
constexpr std::size_t kStep = 64 * 1024;

// The depths (the root element at 1) of the message set, the responses and
// the records.
constexpr int kSetDepth = 2;
constexpr int kResponseDepth = 3;
constexpr int kRecordDepth = 4;

bool IsBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsAllBlank(std::string_view text) noexcept { return std::all_of(text.begin(), text.end(), IsBlank); }

// A control character XML does not allow. Expat refuses them; LoadXml, and
// so the stream, takes them as text, so expat reads a blank in their place.
bool IsControl(unsigned char c) noexcept { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

bool HoldsControls(std::string_view bytes) noexcept {
    unsigned found = 0;  // no early exit: the loop runs over whole vectors
    for (const char c : bytes) found |= static_cast<unsigned>(IsControl(static_cast<unsigned char>(c)));
    return found != 0;
}

// The prolog before the root element: a byte order mark, blanks, the
// declaration, processing instructions, comments, the document type. It is
// loaded with the rest of the text by LoadXml; expat reads from the root
// element on, so that the prolog reads as LoadXml reads it (a document type
// without a system identifier, a declared encoding).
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
    ~State() {
        if (expat != nullptr) XML_ParserFree(expat);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    Reader& reader;
    XML_Parser expat = nullptr;
    Prolog prolog;
    XmlLoadFailure failure;
    bool failed = false;

    // The text: `fed` bytes given so far. The bytes from `held_from` on
    // are held, in `held` up to `piece_from` and in `piece` (the bytes
    // expat is reading now) beyond. The bytes before `resolved` have gone
    // where they belong: into the shell, or into a record.
    Offset fed = 0;
    std::string held;
    Offset held_from = 0;
    std::string_view piece;
    Offset piece_from = 0;
    Offset origin = 0;  // where expat's text (the root element) starts
    Offset resolved = 0;
    LinePosition at_resolved;

    // The element structure expat has read.
    int depth = 0;
    int sets = 0;       // child elements of the root
    int responses = 0;  // child elements of its first
    bool in_first_set = false;
    bool in_first_response = false;
    bool in_record = false;
    std::size_t records = 0;  // of the first response, so far
    Offset record_start = 0;
    LinePosition at_record_start;

    // What expat found in its last step, handed to the reader after it.
    struct Found {
        bool record = false;  // else the first response's start tag
        Offset begin = 0, end = 0;
        LinePosition at;
    };
    std::vector<Found> found;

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
    std::string blanked;  // expat's copy of a step holding control characters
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

    // Drops what the next step does not need: everything before the record
    // being read, or before the first byte not yet placed.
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

    // --- expat -------------------------------------------------------------------------------

    Offset Here() const { return origin + static_cast<Offset>(XML_GetCurrentByteIndex(expat)); }
    Offset HereEnd() const { return Here() + static_cast<Offset>(XML_GetCurrentByteCount(expat)); }

    static void XMLCALL OnStart(void* data, const XML_Char* /*name*/, const XML_Char** /*attributes*/) {
        State& s = *static_cast<State*>(data);
        ++s.depth;
        if (s.depth == kSetDepth) {
            s.in_first_set = s.sets++ == 0;
        } else if (s.depth == kResponseDepth && s.in_first_set) {
            s.in_first_response = s.responses++ == 0;
            if (s.in_first_response) {
                const Offset begin = s.Here();
                s.found.push_back({false, begin, s.HereEnd(), s.Advance(s.at_resolved, s.resolved, begin)});
                s.ShellTo(s.HereEnd(), true);
            }
        } else if (s.depth == kRecordDepth && s.in_first_response) {
            // Blanks beside a record are dropped as loading drops them.
            s.ShellTo(s.Here(), false);
            ++s.records;
            s.in_record = true;
            s.record_start = s.resolved;
            s.at_record_start = s.at_resolved;
        }
    }

    static void XMLCALL OnEnd(void* data, const XML_Char* /*name*/) {
        State& s = *static_cast<State*>(data);
        if (s.depth == kRecordDepth && s.in_first_response) {
            // The end tag's bytes (none for an empty-element tag, read whole
            // at its start) close the record.
            const Offset end = s.HereEnd();
            s.found.push_back({true, s.record_start, end, s.at_record_start});
            s.ResolveTo(end);
            s.in_record = false;
        } else if (s.depth == kResponseDepth && s.in_first_response) {
            if (s.records > 0) s.ShellTo(s.Here(), false);
            s.in_first_response = false;
        } else if (s.depth == kSetDepth) {
            s.in_first_set = false;
        }
        --s.depth;
    }

    // An undeclared entity is no fault: expat is told of a document type
    // outside the text (read here as empty), which might declare it.
    static int XMLCALL ReadOutsideDocumentType(XML_Parser parser, const XML_Char* context, const XML_Char* /*base*/,
                                               const XML_Char* /*system_id*/, const XML_Char* /*public_id*/) {
        XML_Parser outside = XML_ExternalEntityParserCreate(parser, context, nullptr);
        if (outside == nullptr) return XML_STATUS_ERROR;
        const XML_Status read = XML_Parse(outside, "", 0, XML_TRUE);
        XML_ParserFree(outside);
        return read;
    }

    void StartExpat() {
        // The bytes are read one by one as characters (ISO-8859-1): the
        // structure is all ASCII, and text is taken as it comes.
        expat = XML_ParserCreate("ISO-8859-1");
        XML_SetUserData(expat, this);
        XML_SetElementHandler(expat, &OnStart, &OnEnd);
        XML_UseForeignDTD(expat, XML_TRUE);
        XML_SetParamEntityParsing(expat, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
        XML_SetExternalEntityRefHandler(expat, &ReadOutsideDocumentType);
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

    void FailExpat() {
        std::string reason = XML_ErrorString(XML_GetErrorCode(expat));
        if (!reason.empty()) reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        const Offset at = std::clamp(Here(), resolved, fed);
        Fail(std::move(reason), at, Advance(at_resolved, resolved, at));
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

    // --- reading -----------------------------------------------------------------------------

    // What expat found in its last step, to the reader.
    void HandOver() {
        std::vector<Found> now;
        now.swap(found);
        for (const Found& f : now) {
            if (f.record) {
                // The record's bytes are gathered once and parsed where
                // they stand. Only a fault is read again, from the held
                // text, for where it stands in the text as sent.
                record_text.clear();
                AppendHeld(record_text, f.begin, f.end);
                if (!record.LoadXmlInPlace(record_text.data(), record_text.size())) {
                    record_text.clear();
                    AppendHeld(record_text, f.begin, f.end);
                    record.LoadXml(record_text);
                    return FailWithin(record.LoadFailure(), f.begin, f.at);
                }
                reader.OnRecord(record.RootElement());
            } else {
                // The start tag alone, as an empty element.
                std::string tag;
                AppendHeld(tag, f.begin, f.end);
                if (!tag.ends_with("/>")) {
                    tag.back() = '/';
                    tag += '>';
                }
                if (!response.LoadXml(tag)) return FailWithin(response.LoadFailure(), f.begin, f.at);
                reader.OnResponse(response.RootElement());
            }
        }
    }

    // One step of expat's text, at [fed, fed + size).
    void Step(std::string_view bytes) {
        piece = bytes;
        piece_from = fed;
        fed += bytes.size();
        const char* text = bytes.data();
        if (HoldsControls(bytes)) {
            blanked.assign(bytes);
            for (char& c : blanked) {
                if (IsControl(static_cast<unsigned char>(c))) c = ' ';
            }
            text = blanked.data();
        }
        if (XML_Parse(expat, text, static_cast<int>(bytes.size()), XML_FALSE) == XML_STATUS_ERROR) {
            FailExpat();
            return;
        }
        HandOver();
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
        origin = root;
        StartExpat();
        // expat reads on from the root: what is held past it is its first step.
        std::string first = held.substr(root);
        held.clear();
        held_from = fed = piece_from = root;
        for (std::size_t at = 0; at < first.size() && !failed; at += kStep) {
            Step(std::string_view(first).substr(at, kStep));
        }
    }

    void Append(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size() && !failed; at += kStep) {
            const std::string_view step = bytes.substr(at, kStep);
            if (expat == nullptr) {
                ReadProlog(step);
            } else {
                Step(step);
            }
        }
    }

    bool Finish() {
        if (failed) return false;
        if (expat != nullptr) {
            piece = {};
            piece_from = fed;
            if (XML_Parse(expat, "", 0, XML_TRUE) == XML_STATUS_ERROR) {
                FailExpat();
                return false;
            }
            HandOver();
            if (failed) return false;
        }
        ShellTo(fed, true);
        held.clear();
        held.shrink_to_fit();
        if (!document.LoadXml(shell)) {
            FailShell(document.LoadFailure());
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
