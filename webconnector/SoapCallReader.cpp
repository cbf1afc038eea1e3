// The call read as it arrives: a scan of the envelope's opening up to the
// answer's text, that text unescaped on the fly, the rest read whole.
#include "webconnector/SoapCallReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/text/Blank.h"
#include "platform/text/LargeText.h"
#include "platform/xml/Escaping.h"
#include "platform/xml/Markup.h"

namespace webconnector {
namespace {

// The opening of an envelope is a few hundred bytes; one that runs longer
// before the answer's text (or a call that brings none) is read whole.
constexpr std::size_t kHeadLimit = 64 * 1024;
// The longest reference the text can hold: "&#x10FFFF;" with room to spare.
constexpr std::size_t kReferenceLimit = 12;

constexpr std::string_view kComment = "<!--";
constexpr std::string_view kCdata = "<![CDATA[";

using platform::IsBlank;
bool IsNameEnd(char c) noexcept { return IsBlank(c) || c == '/' || c == '>'; }

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The characters a word of the text holds, read and written at once.
constexpr std::size_t kWord = sizeof(std::uint64_t);

// The characters of `word` equal to `c`, each marked by its high bit: the
// mark of the first (in the text's order) is exact, those after it may be
// false.
std::uint64_t Marks(std::uint64_t word, char c) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x & kHighs;
}

// How many characters of a word come before its first mark.
std::size_t BeforeFirstMark(std::uint64_t marks) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
    }
}

// Unescapes characters from `at` into `out` (room for kWord more than
// them) up to '<', the end, or a reference other than "&lt;", "&gt;" and
// "&amp;" or one the end cuts; returns where it stopped. A word at a time:
// the runs between an answer's references are short, and a library search
// for each next '&' took a third longer than this loop over the same text.
// So the three references every answer is full of are read here, and the
// rest by platform::AppendReferenced (Reference below); the shared cases
// of platform/xml/testing/EscapeCases.h run through both.
const char* UnescapeRun(const char* at, const char* end, char*& out) noexcept {
    for (;;) {
        std::size_t run = 0;
        if (static_cast<std::size_t>(end - at) >= kWord) {
            std::uint64_t word;
            std::memcpy(&word, at, kWord);
            std::memcpy(out, &word, kWord);
            const std::uint64_t marks = Marks(word, '&') | Marks(word, '<');
            run = marks == 0 ? kWord : BeforeFirstMark(marks);
        } else {
            while (at + run < end && at[run] != '&' && at[run] != '<') {
                out[run] = at[run];
                ++run;
            }
        }
        at += run;
        out += run;
        if (at == end || *at == '<') return at;
        if (run == kWord) continue;
        const std::size_t left = static_cast<std::size_t>(end - at);
        if (left >= 4 && at[2] == 't' && at[3] == ';' && (at[1] == 'l' || at[1] == 'g')) {
            *out++ = at[1] == 'l' ? '<' : '>';
            at += 4;
        } else if (left >= 5 && std::memcmp(at, "&amp;", 5) == 0) {
            *out++ = '&';
            at += 5;
        } else {
            return at;
        }
    }
}


}  // namespace

SoapCallReader::SoapCallReader(std::size_t limit, std::size_t expected, std::size_t pieceSize)
    : limit_(limit), content_length_(expected), expected_(std::min(expected, limit)),
      piece_size_(std::max<std::size_t>(pieceSize, 1)) {}

void SoapCallReader::LimitByTicket(LimitOf limitOf) { limit_of_ = std::move(limitOf); }

void SoapCallReader::Relimit(std::size_t limit) {
    limit_ = limit;
    expected_ = std::min(content_length_, limit);
    if (received_ > limit || content_length_ > limit) over_ = true;
}

bool SoapCallReader::Add(std::string_view bytes) {
    // Read up to the limit: the ticket read there may raise it for the rest.
    while (!bytes.empty() && !over_) {
        const std::size_t room = limit_ - received_;
        if (room == 0) {
            over_ = true;
            break;
        }
        const std::string_view part = bytes.substr(0, room);
        AddPart(part);
        bytes.remove_prefix(part.size());
    }
    return !over_;
}

void SoapCallReader::AddPart(std::string_view bytes) {
    part_start_ = received_;
    received_ += bytes.size();
    switch (mode_) {
        case Mode::kHead:
            kept_.append(bytes);
            ScanHead();
            break;
        case Mode::kWhole: kept_.append(bytes); break;
        case Mode::kText: AddText(bytes.data(), bytes.data() + bytes.size()); break;
        case Mode::kTail: tail_.append(bytes); break;
        case Mode::kFailed: break;
    }
}

// The envelope's opening is scanned here rather than by the record
// stream's scanner (platform/xml/XmlRecordStream.cpp): that one cuts
// records out of a qbXML answer by depth and never reads a name's prefix
// or a reference, while this one reads a small opening held whole, matches
// local names under any namespace prefix (Body, receiveResponseXML,
// ticket, response), and then unescapes one parameter's text as it
// arrives. The two share the blank test of platform/text/, not the scan;
// that file says the same. The opening's tags end where the tag reader of
// platform/xml/Markup.h says, and references read as
// platform/xml/Escaping.h reads them.
void SoapCallReader::ScanHead() {
    const auto readWhole = [this] {
        mode_ = Mode::kWhole;
        kept_.reserve(std::max(expected_, kept_.size()));
    };
    while (scan_ < kept_.size()) {
        if (kept_[scan_] != '<') {
            const std::size_t next = kept_.find('<', scan_);
            scan_ = next == std::string::npos ? kept_.size() : next;
            continue;
        }
        const std::string_view rest = std::string_view(kept_).substr(scan_);
        std::size_t end = std::string::npos;  // the token's last byte
        if (rest.starts_with("<?")) {
            end = kept_.find("?>", scan_ + 2);
            if (end != std::string::npos) ++end;
        } else if (rest.starts_with(kComment)) {
            end = kept_.find("-->", scan_ + kComment.size());
            if (end != std::string::npos) end += 2;
        } else if (rest.starts_with(kCdata)) {
            end = kept_.find("]]>", scan_ + kCdata.size());
            if (end != std::string::npos) end += 2;
        } else if (rest.starts_with("<!")) {
            // A document type declaration, or the opening of a comment or
            // CDATA section not all here yet.
            if (!kComment.starts_with(rest) && !kCdata.starts_with(rest)) return readWhole();
        } else if (rest.starts_with("</")) {
            end = kept_.find('>', scan_);
            if (end != std::string::npos) {
                if (open_.empty()) return readWhole();
                if (open_.size() == 4 && open_.back() == "ticket" && ticket_start_ != std::string::npos) {
                    const std::string_view text = std::string_view(kept_).substr(ticket_start_, scan_ - ticket_start_);
                    if (text.find_first_of("&<") == std::string_view::npos) {
                        ticket_ = std::string(text);
                        if (limit_of_) Relimit(limit_of_(open_[2], *ticket_));
                        if (over_) return;
                    }
                }
                open_.pop_back();
            }
        } else {
            end = platform::TagEnd(kept_, scan_);
            if (end != std::string::npos && kept_[end - 1] != '/') {
                std::size_t nameEnd = scan_ + 1;
                while (nameEnd < end && !IsNameEnd(kept_[nameEnd])) ++nameEnd;
                const std::string_view local = LocalName(std::string_view(kept_).substr(scan_ + 1, nameEnd - scan_ - 1));
                const bool inMethod = open_.size() == 3 && open_[1] == "Body";
                const bool inCall = inMethod && open_[2] == "receiveResponseXML";
                if (inMethod && local == "ticket") ticket_start_ = end + 1;
                if (inCall && local == "response") {
                    // The answer's text begins: what follows of the body so far
                    // is its first part.
                    mode_ = Mode::kText;
                    handing_ = begin_ && ticket_ && begin_(*ticket_);
                    const std::string first = kept_.substr(end + 1);
                    kept_.resize(end + 1);
                    open_.clear();
                    AddText(first.data(), first.data() + first.size());
                    return;
                }
                open_.emplace_back(local);
            }
        }
        if (end == std::string::npos) break;  // the token's end is still to come
        scan_ = end + 1;
    }
    if (kept_.size() > kHeadLimit) readWhole();
}

void SoapCallReader::AddText(const char* at, const char* end) {
    // XML has no NUL character: the text is read up to one, and where the
    // text has not ended before it, the call is refused there.
    const char* nul = static_cast<const char*>(std::memchr(at, '\0', static_cast<std::size_t>(end - at)));
    const char* stop = nul == nullptr ? end : nul;
    while (at < stop && mode_ == Mode::kText) {
        switch (within_) {
            case Within::kChars: at = Chars(at, stop); break;
            case Within::kReference: at = Reference(at, stop); break;
            case Within::kMarkup: at = Markup(at, stop); break;
            case Within::kCdata: at = Cdata(at, stop); break;
            case Within::kComment: at = PassOver(at, stop, '-'); break;
            case Within::kInstruction: at = PassOver(at, stop, '?'); break;
        }
    }
    if (mode_ == Mode::kText && nul != nullptr) {
        Fail("The call is not well-formed XML: the parameter response holds a NUL character.");
        return;
    }
    if (mode_ == Mode::kTail && at < end) tail_.append(at, end);
}

const char* SoapCallReader::Chars(const char* at, const char* end) {
    if (!in_run_) {
        in_run_ = true;
        blank_run_ = true;
        run_start_ = size_;
    }
    // A text of white space only is no text of the parameter: until a
    // character of another kind comes, it is read byte by byte.
    while (blank_run_ && at < end && IsBlank(*at)) Out(at++, 1);
    if (at == end) return at;
    if (blank_run_ && *at != '<') {
        blank_run_ = false;
        StartNode();
        if (mode_ != Mode::kText) return end;
    }
    // The runs between references copied, the references every answer is
    // full of read here when the part holds them whole.
    const std::size_t room = static_cast<std::size_t>(end - at) + kWord;
    if (scratch_.size() < room) scratch_.resize(room);
    char* out = scratch_.data();
    at = UnescapeRun(at, end, out);
    Out(scratch_.data(), static_cast<std::size_t>(out - scratch_.data()));
    if (at == end) return at;
    within_ = *at == '&' ? Within::kReference : Within::kMarkup;
    token_.assign(1, *at);
    if (within_ == Within::kMarkup) EndRun();
    return at + 1;
}

const char* SoapCallReader::Reference(const char* at, const char* end) {
    const char* semicolon = static_cast<const char*>(std::memchr(at, ';', static_cast<std::size_t>(end - at)));
    const char* stop = semicolon == nullptr ? end : semicolon;
    token_.append(at, stop);
    if (token_.size() > kReferenceLimit) {
        Fail("The call is not well-formed XML: the parameter response holds an unfinished reference.");
        return end;
    }
    if (semicolon == nullptr) return end;
    std::string resolved;
    if (!platform::AppendReferenced(resolved, std::string_view(token_).substr(1))) {
        Fail("The call is not well-formed XML: the parameter response holds " + token_ +
             ";, a reference to no character XML can carry.");
        return end;
    }
    Out(resolved.data(), resolved.size());
    within_ = Within::kChars;
    return semicolon + 1;
}

const char* SoapCallReader::Markup(const char* at, const char* end) {
    while (at < end) {
        token_ += *at++;
        const std::string_view opening = token_;
        if (opening == "</") {
            // The parameter's end tag: the rest is the envelope's.
            mode_ = Mode::kTail;
            tail_ = token_;
            return at;
        }
        if (opening == "<?") {
            within_ = Within::kInstruction;
            marks_ = 0;
            return at;
        }
        if (opening == kComment) {
            within_ = Within::kComment;
            marks_ = 0;
            return at;
        }
        if (opening == kCdata) {
            StartNode();
            within_ = Within::kCdata;
            marks_ = 0;
            return at;
        }
        if (opening[1] != '!') {
            Fail("The parameter response holds elements, not text.");
            return end;
        }
        if (!kComment.starts_with(opening) && !kCdata.starts_with(opening)) {
            Fail("The call is not well-formed XML: the parameter response holds markup of no known kind.");
            return end;
        }
    }
    return at;
}

const char* SoapCallReader::Cdata(const char* at, const char* end) {
    while (at < end) {
        if (marks_ == 0) {
            const char* bracket = static_cast<const char*>(std::memchr(at, ']', static_cast<std::size_t>(end - at)));
            if (bracket == nullptr) {
                Out(at, static_cast<std::size_t>(end - at));
                return end;
            }
            Out(at, static_cast<std::size_t>(bracket - at));
            marks_ = 1;
            at = bracket + 1;
            continue;
        }
        const char c = *at;
        if (c == ']') {
            ++marks_;
            ++at;
            continue;
        }
        // The brackets held back belong to the text, but the two before "]]>".
        const bool closes = c == '>' && marks_ >= 2;
        for (int i = closes ? 2 : 0; i < marks_; ++i) Out("]", 1);
        marks_ = 0;
        if (closes) {
            within_ = Within::kChars;
            return at + 1;
        }
    }
    return at;
}

const char* SoapCallReader::PassOver(const char* at, const char* end, char mark) {
    const std::size_t needed = mark == '-' ? 2 : 1;  // "-->" or "?>"
    while (at < end) {
        const char c = *at++;
        if (c == '>' && static_cast<std::size_t>(marks_) >= needed) {
            within_ = Within::kChars;
            return at;
        }
        marks_ = c == mark ? marks_ + 1 : 0;
    }
    return at;
}

void SoapCallReader::Out(const char* text, std::size_t size) {
    while (size > 0) {
        if (piece_.empty()) {
            // Room for a whole piece, or for what is left of the body when
            // that is less (the text is never longer than its escaped form),
            // of its own: the piece is let go on the thread that reads it.
            const std::size_t left = expected_ > part_start_ ? expected_ - part_start_ : 0;
            platform::ReserveRoomOfItsOwn(piece_, left > 0 ? std::min(piece_size_, left) : piece_size_);
        }
        const std::size_t take = std::min(size, piece_size_ - piece_.size());
        piece_.append(text, take);
        text += take;
        size -= take;
        size_ += take;
        if (piece_.size() == piece_size_) {
            pieces_.push_back(std::move(piece_));
            piece_ = std::string();
            if (handing_) HandOver();
        }
    }
}

void SoapCallReader::HandOver() {
    // White space the text may still end with is cut off at its end: the
    // pieces before such a run are final.
    const std::size_t final = in_run_ && blank_run_ ? run_start_ : size_;
    while (!pieces_.empty() && handed_ + pieces_.front().size() <= final) {
        handed_ += pieces_.front().size();
        take_(std::move(pieces_.front()));
        pieces_.pop_front();
    }
}

void SoapCallReader::HandPiecesOver(std::function<bool(const std::string& ticket)> begin,
                                    std::function<void(std::string&&)> take) {
    begin_ = std::move(begin);
    take_ = std::move(take);
}

void SoapCallReader::Truncate(std::size_t size) {
    while (size_ - piece_.size() > size) {
        size_ -= piece_.size();
        piece_ = std::move(pieces_.back());
        pieces_.pop_back();
    }
    piece_.resize(piece_.size() - (size_ - size));
    size_ = size;
}

void SoapCallReader::StartNode() {
    if (++nodes_ > 1) Fail("The parameter response mixes text with CDATA or comments.");
}

void SoapCallReader::EndRun() {
    if (in_run_ && blank_run_) Truncate(run_start_);
    in_run_ = false;
}

void SoapCallReader::Fail(std::string why) {
    fault_ = std::move(why);
    mode_ = Mode::kFailed;
    pieces_.clear();
    piece_ = std::string();
    kept_ = std::string();
    tail_ = std::string();
}

SoapCall SoapCallReader::Finish() {
    switch (mode_) {
        case Mode::kFailed: throw SoapFault(true, fault_);
        case Mode::kHead:
        case Mode::kWhole: return ReadSoapCall(std::move(kept_));
        case Mode::kText:
            // The body ended inside the answer's text: the envelope is not
            // closed, which the reading of its opening tells.
            ReadSoapCall(std::move(kept_));
            throw SoapFault(true, "The call is not well-formed XML: the parameter response is not closed.");
        case Mode::kTail: break;
    }
    SoapCall call = ReadSoapCall(kept_ + tail_);
    if (!piece_.empty() || pieces_.empty()) pieces_.push_back(std::move(piece_));
    call.inPieces = "response";
    call.pieces = std::move(pieces_);
    return call;
}

}  // namespace webconnector
