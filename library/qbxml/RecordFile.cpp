// The library's record file: objects kept outside QuickBooks as the query
// responses QuickBooks would give for them, inside <Quadrel>, so that the
// objects' own response parsers read them back. Written with the request
// builder (IOClear, InsertQueryRs or a record writer of its own, SaveToFile)
// and read back with ReadXml. The file has no declaration: its root element
// is child 0 of the document.
#include "library/qbxml/xmlBldr.h"
#include "platform/files/Files.h"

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
    if (platform::FileExists(path)) document->LoadXml(platform::ReadTextFile(path));
    return document;
}

}  // namespace quadrel
