// The user interface of a run without a display: unattended runs, tools.
//
// A box's title and text go to standard error and a question takes its
// default answer, so the run never waits for anybody. A file dialog accepts
// the name it was preset with (empty: cancelled). Status texts go nowhere
// unless asked for; log lines go where the boxes go.
#pragma once

#include <ostream>

#include "exporter/userinterface/UserInterface.h"

namespace tessaly {

class ConsoleUserInterface : public UserInterface {
public:
    explicit ConsoleUserInterface(std::string programTitle, std::ostream* errors = nullptr,
                                  bool showStatus = false);

    std::string ChooseFile(const FileDialog& dialog) override;
    void SetStatus(std::string_view text) override;
    void SetBusy(bool) override {}
    void Log(std::string_view line) override;

protected:
    BoxAnswer ShowBox(const MessageBox& box) override;

private:
    std::ostream& errors_;
    bool showStatus_;
};

}  // namespace tessaly
