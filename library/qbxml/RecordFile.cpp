// The library's record file: objects kept outside QuickBooks as the query
// responses QuickBooks would give for them, inside <Quadrel>, so that the
// objects' own response parsers read them back. Written with the request
// builder (IOClear, InsertQueryRs or a record writer of its own, SaveToFile)
// and read back with ReadXml. The file has no declaration: its root element
// is child 0 of the document. Its text is escaped as requests are, every
// character beyond ASCII as a reference, so the file is ASCII and reads the
// same as UTF-8 or as the code page. Files of older writers hold the code
// page's characters as references of their byte; reading maps the
// references of the bytes 128-159 back to those characters.
#include "library/qbxml/xmlBldr.h"
#include "platform/files/Files.h"
#include "platform/text/Cp1252.h"

namespace quadrel {

std::int32_t xmlBldr::SaveToFile(const std::filesystem::path& path) {
    EndAggregate("QBXMLMsgsRq");
    EndAggregate("Quadrel");
    std::string content;
    content.reserve(text_.size() + 2);
    content.append(text_).append("\r\n");
    platform::WriteFileAtomically(path, content);
    return 0;
}

XmlDom xmlBldr::ReadXml(const std::filesystem::path& path) {
    auto document = std::make_shared<platform::XmlDocument>();
    if (platform::FileExists(path)) document->LoadXml(CodePageReferencesToText(platform::ReadTextFile(path)));
    return document;
}

std::string xmlBldr::CodePageReferencesToText(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    std::size_t copied = 0;
    for (std::size_t at = xml.find("&#1"); at != std::string_view::npos; at = xml.find("&#1", at + 3)) {
        // Older writers wrote three digits: "&#128;" ... "&#159;".
        if (at + 6 > xml.size() || xml[at + 5] != ';') continue;
        const char tens = xml[at + 3];
        const char units = xml[at + 4];
        if (tens < '0' || tens > '9' || units < '0' || units > '9') continue;
        const int byte = 100 + (tens - '0') * 10 + (units - '0');
        if (byte < 0x80 || byte > 0x9F) continue;
        out.append(xml, copied, at - copied);
        platform::AppendUtf8(out, platform::Cp1252ToUnicode(static_cast<unsigned char>(byte)));
        copied = at + 6;
    }
    out.append(xml, copied);
    return out;
}

}  // namespace quadrel
