// A user interface for tests: it records every box, dialog and status text
// and answers from scripts, so a test can check exactly what the user saw.
//
// Boxes without a scripted answer take their default; dialogs without a
// scripted path return the preset name.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "exporter/settings/ProgramInfo.h"
#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

class RecordingUserInterface : public UserInterface {
public:
    explicit RecordingUserInterface(std::string programTitle = std::string(kProgramTitle))
        : UserInterface(std::move(programTitle)) {}

    std::vector<MessageBox> boxes;
    std::vector<FileDialog> dialogs;
    std::vector<std::string> statuses;
    std::vector<std::string> logged;  // the lines for standard error
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;  // the progress bar: done, total
    std::deque<BoxAnswer> answers;     // taken from the front, one per box
    std::deque<std::string> chosenFiles;  // taken from the front, one per dialog
    int busyDepth = 0;

    std::string ChooseFile(const FileDialog& dialog) override {
        dialogs.push_back(dialog);
        if (chosenFiles.empty()) return dialog.fileName;
        std::string path = std::move(chosenFiles.front());
        chosenFiles.pop_front();
        return path;
    }
    void SetStatus(std::string_view text) override { statuses.emplace_back(text); }
    void SetBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void SetProgress(std::uint64_t done, std::uint64_t total) override { progress.emplace_back(done, total); }
    void Log(std::string_view line) override { logged.emplace_back(line); }
    bool Logged(std::string_view line) const {
        for (const std::string& entry : logged) {
            if (entry == line) return true;
        }
        return false;
    }

    // The texts of the boxes shown, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes) texts.push_back(box.text);
        return texts;
    }
    std::string LastStatus() const { return statuses.empty() ? std::string() : statuses.back(); }

protected:
    BoxAnswer ShowBox(const MessageBox& box) override {
        boxes.push_back(box);
        if (answers.empty()) return DefaultAnswer(box);
        const BoxAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace tessaly
