// A large response read as its text arrives, one record at a time.
//
// A query response can hold hundreds of thousands of records. Loaded whole
// into an XmlDocument, its text and its tree together take several times
// the memory of what the records become. An XmlRecordStream takes the text
// in pieces and hands each record to its reader as soon as the record's end
// tag is read, as a small tree of its own; of the text it holds only what
// it has not yet read to the end of a record.
//
// The records are the child elements of the first response: of the first
// child element of the first child element of the root (QBXML >
// QBXMLMsgsRs > InvoiceQueryRs > its InvoiceRet elements), where the
// library reads them in a loaded document. The text is parsed once: a scan
// of its markup (tags, comments, CDATA sections, processing instructions,
// nothing of their content) finds where each record begins and ends, and
// the record is parsed by XmlDocument::LoadXmlInPlace in the one copy of
// its bytes the stream gathers, by the rules of LoadXml, so it reads
// exactly as the same element of the whole document: its text as sent,
// entities resolved, the white space between elements dropped, a value of
// blanks alone kept. The first response is shown to the reader when its
// start tag is read, as an element with its attributes and without
// children. Everything else of the text (the declaration, the envelope,
// the responses with their attributes, any response after the first) is
// loaded at the end by the same rules into Document(): the whole document
// without the first response's records.
//
// The stream takes exactly the texts LoadXml takes. A text that is not
// well-formed is refused as LoadXml refuses it, in its words and where it
// says: Append or Finish returns false and LoadFailure() says why and where.
// A fault inside a record is found as the record ends; markup no text
// holds ends the scan, and the rest is judged with the envelope at Finish.
// Records handed over before the fault was found are not taken back, so a
// reader keeps what it made of them aside until Finish has said the text
// was whole. As in LoadXml, an undeclared entity reference is none (it
// stays in the text as written), nor are control characters or bytes that
// are not UTF-8: text is taken as it comes.
//
// The nodes a reader is given are valid during its call only. An exception
// a reader raises passes out of Append; the stream is of no use after it.
#pragma once

#include <memory>
#include <string_view>

#include "platform/xml/XmlDocument.h"

namespace platform {

class XmlRecordStream {
public:
    // What a reader of the stream is told, in document order.
    class Reader {
    public:
        virtual ~Reader() = default;
        // The first response, its attributes read, as soon as its start tag is.
        virtual void OnResponse(XmlNode /*response*/) {}
        // A record of the first response.
        virtual void OnRecord(XmlNode record) = 0;
    };

    explicit XmlRecordStream(Reader& reader);
    ~XmlRecordStream();
    XmlRecordStream(const XmlRecordStream&) = delete;
    XmlRecordStream& operator=(const XmlRecordStream&) = delete;

    // The next piece of the text (UTF-8; an encoding named in its
    // declaration is not acted on), read at once: the piece itself is not
    // kept. False once the text is known not to be well-formed; the rest is
    // then ignored.
    bool Append(std::string_view piece);
    // The text has ended. False when it is not well-formed; otherwise
    // Document() holds it without the first response's records.
    bool Finish();

    bool Failed() const noexcept;
    const XmlLoadFailure& LoadFailure() const noexcept;
    // The document without the first response's records (after Finish;
    // empty after a failure).
    XmlDocument& Document() noexcept;

private:
    struct State;  // the scan and what is held of the text (XmlRecordStream.cpp)
    std::unique_ptr<State> state_;
};

}  // namespace platform
