// Message boxes and status texts on standard error.
#include "exporter/userinterface/ConsoleUserInterface.h"

#include <iostream>

namespace tessaly {

ConsoleUserInterface::ConsoleUserInterface(std::string programTitle, std::ostream* errors,
                                           bool showStatus)
    : UserInterface(std::move(programTitle)),
      errors_(errors ? *errors : std::cerr),
      showStatus_(showStatus) {}

BoxAnswer ConsoleUserInterface::ShowBox(const MessageBox& box) {
    errors_ << box.title << ": " << box.text << '\n';
    errors_.flush();
    return DefaultAnswer(box);
}

void ConsoleUserInterface::Log(std::string_view line) {
    errors_ << line << '\n';
    errors_.flush();
}

std::string ConsoleUserInterface::ChooseFile(const FileDialog& dialog) { return dialog.fileName; }

void ConsoleUserInterface::SetStatus(std::string_view text) {
    if (showStatus_) errors_ << "[" << text << "]\n";
}

}  // namespace tessaly
