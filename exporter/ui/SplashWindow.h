// The splash window shown while the program starts.
#pragma once

#include <QWidget>

#include "exporter/program/StartUp.h"

class QLabel;

namespace tessaly::ui {

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(const SplashTexts& texts, QWidget* parent = nullptr);
    QLabel* processing = nullptr;  // `lblProcessing`
};

}  // namespace tessaly::ui
