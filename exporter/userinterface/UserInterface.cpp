// Default answers of message boxes, the overwrite question, and log lines
// on standard error.
#include "exporter/userinterface/UserInterface.h"

#include <iostream>

namespace tessaly {

BoxAnswer DefaultAnswer(const MessageBox& box) noexcept {
    if (box.defaultAnswer) return *box.defaultAnswer;
    switch (box.buttons) {
        case BoxButtons::YesNo: return BoxAnswer::Yes;
        case BoxButtons::OkCancel:
        case BoxButtons::Ok: break;
    }
    return BoxAnswer::Ok;
}

std::string OnOneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const bool lineEnd = c == '\r' || c == '\n';
        if (!lineEnd) line += c;
        else if (!line.empty() && line.back() != ' ') line += ' ';
    }
    return line;
}

MessageBox OverwriteQuestion(std::string_view path) {
    MessageBox question;
    question.text = "Overwrite existing file?\r\n\r\n";
    question.text += path;
    question.icon = BoxIcon::Question;
    question.buttons = BoxButtons::OkCancel;
    return question;
}

void UserInterface::Log(std::string_view line) {
    std::cerr << line << '\n';
    std::cerr.flush();
}

}  // namespace tessaly
