// The splash window shown while the program starts.
#pragma once

#include <QWidget>

#include "exporter/program/StartUp.h"

class QCloseEvent;
class QKeyEvent;
class QShowEvent;
class QLabel;
class QPushButton;

namespace tessaly::ui {

// While the program waits for QuickBooks to call in (the Web Connector),
// the window shows the wait's text under the processing line, with a
// Cancel. The window then takes the focus, on its Cancel; Return, Enter,
// Escape and Space press Cancel, and so does closing the window. A new
// text of the wait replaces the one shown at once, the window growing to
// hold it whole.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(const SplashTexts& texts, QWidget* parent = nullptr);
    QLabel* processing = nullptr;  // `lblProcessing`
    QLabel* waiting = nullptr;     // the wait's text, hidden without one
    QPushButton* cancel = nullptr; // "Cancel", hidden without a wait

    // Shows the wait's text and the Cancel; EndWait hides them.
    void ShowWait(const QString& text);
    void EndWait();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // How many of the wait's texts ask for the keyboard until the window
    // has it (about two seconds of them).
    static constexpr int kActivations = 8;
    int activationsLeft_ = 0;

    bool Waiting() const;
    // Sized to its content and centred on its screen.
    void FitAndCentre();
};

}  // namespace tessaly::ui
