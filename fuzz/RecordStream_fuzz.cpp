// A qbXML response read two ways: by the record stream, in pieces of every
// size from one byte (one byte, growing, one the input chooses, the whole),
// and by XmlDocument::LoadXml as a whole text.
//
// Wherever both take the text, the stream hands over the records of the
// first response (the first child element of the first child element of
// the root) that the whole document holds there: the same records in the
// same order, each with the same texts and attributes, after the response
// itself with the attributes its start tag shows. A text the whole document
// refuses the stream refuses, in any pieces, and one it takes the stream
// takes.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlRecordStream.h"

using namespace quadrel::fuzz;

namespace {

using platform::XmlAttribute;
using platform::XmlDocument;
using platform::XmlNode;

// What a reading shows: the response's start tag, then each record, as markup.
struct Reading {
    bool loaded = false;
    platform::XmlLoadFailure failure;
    std::vector<std::string> events;
};

// A response as its start tag shows it: its name and its attributes, in
// order (a name given twice is shown twice, as both readings keep it).
std::string ResponseEvent(XmlNode response) {
    std::string event = "response: " + std::string(response.Name());
    for (XmlAttribute attribute : response.Attributes()) {
        event.append(" ").append(attribute.Name()).append("=\"").append(attribute.Value()).append("\"");
    }
    return event;
}

class Recorder final : public platform::XmlRecordStream::Reader {
public:
    explicit Recorder(std::vector<std::string>& events) : events_(events) {}
    void OnResponse(XmlNode response) override { events_.push_back(ResponseEvent(response)); }
    void OnRecord(XmlNode record) override {
        Require(record.Parent().Kind() == platform::XmlNodeKind::Document && record.NextSibling().Empty(),
                "a record is handed over standing alone");
        events_.push_back(record.Markup());
    }

private:
    std::vector<std::string>& events_;
};

// The text in pieces: `next` gives the size of each piece in turn.
template <typename NextSize>
Reading Stream(std::string_view text, NextSize next) {
    Reading reading;
    Recorder recorder(reading.events);
    platform::XmlRecordStream stream(recorder);
    bool going = true;
    for (std::size_t at = 0; at < text.size() && going;) {
        const std::size_t size = std::min(next(), text.size() - at);
        going = stream.Append(text.substr(at, size));
        at += size;
    }
    reading.loaded = going && stream.Finish();
    Require(stream.Failed() != reading.loaded, "the stream's failure agrees with what Append and Finish said");
    reading.failure = stream.LoadFailure();
    return reading;
}

Reading Whole(std::string_view text) {
    Reading reading;
    XmlDocument document;
    reading.loaded = document.LoadXml(text);
    if (!reading.loaded) return reading;
    XmlNode set;
    if (const XmlNode root = document.RootElement(); !root.Empty()) set = root.Child(0);
    const XmlNode response = set.Empty() ? XmlNode() : set.Child(0);
    if (response.Empty()) return reading;
    // The response as its start tag shows it, then its records.
    reading.events.push_back(ResponseEvent(response));
    for (XmlNode record : response.ChildNodes()) reading.events.push_back(record.Markup());
    return reading;
}

}  // namespace

QUADREL_FUZZ_TARGET(recordstream) {
    const Reading whole = Whole(input);
    auto compare = [&](const Reading& streamed) {
        if (!whole.loaded) {
            Require(!streamed.loaded, "a text the whole document refuses is refused by the stream");
            return;
        }
        Require(streamed.loaded, "a text the whole document takes is taken by the stream: " +
                                     streamed.failure.Describe());
        Require(streamed.events == whole.events,
                "the stream hands over the response and records the whole document holds");
    };
    // Pieces of one byte; growing by a byte each, from one byte (every size
    // in turn); of one size the input chooses (over the corpus, every size
    // up to 64); the whole text in one piece.
    compare(Stream(input, [] { return std::size_t{1}; }));
    std::size_t growing = 0;
    compare(Stream(input, [&growing] { return ++growing; }));
    const std::size_t chosen = std::hash<std::string_view>{}(input) % 64 + 1;
    compare(Stream(input, [chosen] { return chosen; }));
    compare(Stream(input, [&input] { return input.size(); }));
}
