// The splash window shown while the program starts.
#pragma once

#include <QWidget>

#include "exporter/program/StartUp.h"

class QLabel;
class QPushButton;

namespace tessaly::ui {

// While the program waits for QuickBooks to call in (the Web Connector),
// the window shows the wait's text under the processing line, with a
// Cancel.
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
};

}  // namespace tessaly::ui
