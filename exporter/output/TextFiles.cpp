// Writing the program's text files, with one message on failure.
#include "exporter/output/TextFiles.h"

#include <string>

#include "exporter/userinterface/ErrorBox.h"
#include "platform/error/Error.h"
#include "platform/files/Files.h"

namespace tessaly {
namespace fs = std::filesystem;

fs::path ProgramFilePath(const ProgramFolders& folders, const fs::path& fileName) {
    // With an empty documents folder a relative name would stay relative to the working directory,
    // so WriteProgramFile rules that case out before it calls this.
    return fileName.is_absolute() ? fileName : folders.documents / fileName;
}

void ShowWriteFailure(UserInterface& ui) {
    MessageBox box;
    // The current exception is set only while a handler runs, so outside a catch block there would
    // be no failure to describe.
    box.text = DescribeFailure(std::current_exception()).description;
    box.icon = BoxIcon::None;
    ui.Show(std::move(box));
}

bool WriteProgramFile(const ProgramFolders& folders, const fs::path& fileName,
                      std::string_view text, WriteMode mode, UserInterface& ui) {
    try {
        if (!fileName.is_absolute()) {
            // This throw lands in the catch below, so an unknown folder is reported like a failed
            // write and gives false.
            if (folders.documents.empty()) {
                throw quadrel::Error(quadrel::platform_errors::kPathFileAccess, "TextFiles",
                                     "Cannot write \"" + fileName.string() +
                                         "\": the documents folder is unknown (HOME is not set)");
            }
            platform::CreateFolders(folders.documents);
        }
        const fs::path path = ProgramFilePath(folders, fileName);
        std::string bytes;
        bytes.reserve(text.size() + 2);
        bytes.append(text);
        // Added even when the text already ends in a line break; "abc" becomes 5 bytes, and empty
        // text becomes 2.
        bytes.append("\r\n");
        if (mode == WriteMode::Append) {
            platform::AppendToFile(path, bytes);
        } else {
            platform::WriteFileAtomically(path, bytes);
        }
        return true;
    } catch (...) {
        ShowWriteFailure(ui);
        return false;
    }
}

}  // namespace tessaly
