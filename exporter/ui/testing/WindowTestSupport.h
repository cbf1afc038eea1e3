// What the window tests share: one application on the offscreen platform
// for the whole test program, and a user at the keyboard and the mouse who
// answers the next modal window (a box, a file dialog, the field map
// window) once it is up, as a person would, while the code under test waits
// in that window's own event loop; a click that reaches the program as a
// user's does, posted to its event loop.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaly::testing {

// The offscreen screens of the window tests, side by side: the first (the
// one windows open on) as a bookkeeper's laptop, then a smaller and a
// larger one. A test program built with TESSALY_WINDOW_TEST_SCALE sees them
// at that scale (QT_SCALE_FACTOR).
struct TestScreen {
    const char* name;
    int x, width, height;
};
inline constexpr TestScreen kTestScreens[] = {
    {"laptop", 0, 1280, 800},
    {"netbook", 1280, 1024, 600},
    {"desktop", 2304, 1920, 1080},
};

// One application for the whole test program, made before the first test
// and ended before the program's own statics go (ending it in a static's
// destructor would run after Qt's own globals are gone), on the screens
// above. Dates are in the US form ("3/1/2024" is 1 March), whatever the
// machine's locale.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        screens_ = std::filesystem::temp_directory_path() /
                   ("window-test-screens-" + std::to_string(QCoreApplication::applicationPid()) + ".json");
        std::string config = "{\"screens\": [";
        for (const TestScreen& screen : kTestScreens) {
            if (config.back() == '}') config += ", ";
            config += "{\"name\": \"" + std::string(screen.name) + "\", \"x\": " + std::to_string(screen.x) +
                      ", \"y\": 0, \"width\": " + std::to_string(screen.width) +
                      ", \"height\": " + std::to_string(screen.height) + "}";
        }
        config += "]}";
        std::ofstream(screens_) << config;
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens_.string().c_str());
#ifdef TESSALY_WINDOW_TEST_SCALE
        // A test program of the windows at another scale.
        qputenv("QT_SCALE_FACTOR", TESSALY_WINDOW_TEST_SCALE);
#endif
        app_ = std::make_unique<QApplication>(argc_, argv_);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        app_.reset();
        std::error_code ignored;
        std::filesystem::remove(screens_, ignored);
    }

private:
    std::filesystem::path screens_;
    int argc_ = 1;
    char name_[13] = "windows_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
inline ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs `action` on the next modal window of type Window once it is shown
// and active. A window that does not come within ten seconds fails the
// test, and the modal window then up (if any) is closed so that the test
// goes on.
template <class Window>
void WhenModal(std::function<void(Window&)> action, std::string what = "the window") {
    auto* timer = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, action = std::move(action), what] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(*window);
            return;
        }
        if (++*waited < 1000) return;
        timer->stop();
        timer->deleteLater();
        ADD_FAILURE() << what << " never came";
        if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
    });
    timer->start(10);
}

// A click on `button` where a user clicks it: a check box or an option on
// its indicator (its middle may lie in the empty room a layout gave it,
// where a click does nothing), any other button in its middle.
inline void ClickButton(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    QStyle::SubElement indicator = QStyle::SE_CustomBase;
    if (qobject_cast<QRadioButton*>(button) != nullptr) indicator = QStyle::SE_RadioButtonIndicator;
    if (qobject_cast<QCheckBox*>(button) != nullptr) indicator = QStyle::SE_CheckBoxIndicator;
    const QPoint at = indicator == QStyle::SE_CustomBase
                          ? button->rect().center()
                          : button->style()->subElementRect(indicator, &option, button).center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// A user's click on `widget` at `at` (its middle by default) as it reaches
// the program: posted, and carried out whenever the program next handles
// its events (at once, or only after the work under way, or never).
inline void PostClick(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
    const QPointF local(at.value_or(widget->rect().center()));
    const QPointF global(widget->mapToGlobal(local.toPoint()));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(widget, new QMouseEvent(type, local, global, Qt::LeftButton, held, Qt::NoModifier));
    }
}

// Chooses the entry `text` of `box` from the keyboard, as a user steps
// through its entries with the arrow keys.
inline void ChooseEntry(QComboBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int step = 0; step < box->count() && box->currentText() != text; ++step) QTest::keyClick(box, Qt::Key_Down);
}

}  // namespace tessaly::testing
