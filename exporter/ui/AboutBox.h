// The About box `frmAbout`: the program's name, version and notice, the
// computer's facts with memory figures refreshed every second, the maker's
// links and "Check for Updates".
#pragma once

#include <QDialog>

#include "exporter/program/AboutFacts.h"

class QLabel;
class QPushButton;
class QTimer;

namespace tessaly::ui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const ProgramEdition& edition, MakerAddresses addresses, QWidget* owner);

    // The facts shown (tests set them for a stable picture).
    void Show(const AboutTexts& texts);
    const AboutTexts& Texts() const noexcept { return texts_; }
    QString UpdateAddressText() const;

    QLabel* NameLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* CommandOK = nullptr;

private:
    void RefreshMemory();

    ProgramEdition edition_;
    MakerAddresses addresses_;
    AboutTexts texts_;
    QLabel* lines_[13] = {};  // one per AboutTexts line
    QTimer* timer_ = nullptr;
};

}  // namespace tessaly::ui
