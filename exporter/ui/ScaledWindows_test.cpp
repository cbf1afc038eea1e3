// The windows at twice the scale (QT_SCALE_FACTOR=2, this test program's
// own) on a bookkeeper's 1280x800 laptop, 640x400 at that scale: the main
// window at its first size, the About box and the field map window each
// fit the screen's available area, and every button they show lies inside
// them, in sight (or in a part that scrolls it into sight).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include "exporter/program/testing/ProgramTestSupport.h"
#include "exporter/ui/AboutBox.h"
#include "exporter/ui/FieldMapWindow.h"
#include "exporter/ui/MainWindow.h"
#include "exporter/ui/QtUserInterface.h"
#include "exporter/ui/testing/WindowTestSupport.h"

namespace tessaly::ui {
namespace {

using testing::WhenModal;

// True when a scroll area between `widget` and its window brings it into
// sight.
bool Scrolled(const QWidget* widget) {
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr) return true;
    }
    return false;
}

// `window` lies on the available area of its screen, and so does every
// button it shows, whole and uncut, but for those of a part that scrolls.
void ExpectFitsItsScreen(QWidget& window, const std::string& what) {
    SCOPED_TRACE(what);
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "the frame " << frame.width() << "x" << frame.height() << " at "
                                      << frame.x() << "," << frame.y() << " on " << area.width() << "x"
                                      << area.height();
    int buttons = 0;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window) || Scrolled(button)) continue;
        ++buttons;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(at)) << button->text().toStdString() << " lies outside the window";
        EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            << button->text().toStdString() << " lies off the screen";
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect())
            << button->text().toStdString() << " is cut by the window's layout";
    }
    EXPECT_GT(buttons, 0);
}

// The box `Box` that `opener` opens fits its screen; its button `close`
// closes it.
template <class Box>
void ExpectTheBoxFits(QAbstractButton* opener, QPushButton* Box::*close, const std::string& what) {
    bool shown = false;
    WhenModal<Box>([&](Box& box) {
        shown = true;
        ExpectFitsItsScreen(box, what);
        QTest::mouseClick(box.*close, Qt::LeftButton);
    }, what);
    QTest::mouseClick(opener, Qt::LeftButton);
    EXPECT_TRUE(shown) << what;
}

class ScaledWindowsTest : public testing::ProgramTest {
protected:
    QtUserInterface qtUi_{std::string(kProgramTitle), false};
};

TEST_F(ScaledWindowsTest, EveryWindowFitsASmallScreenAtTwiceTheScale) {
    Make({});
    MainWindow w(*model_, qtUi_);
    model_->hooks.wait = [](std::chrono::milliseconds) {};
    ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
    w.Refresh();
    ASSERT_EQ(w.screen()->availableGeometry().size(), QSize(640, 400)) << "the laptop's screen at twice the scale";
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
    driver_.records = 40;
    model_->RetrieveData();
    ExpectFitsItsScreen(w, "the main window");
    EXPECT_GE(w.fg->viewport()->height(), 2 * w.fg->rowHeight(0)) << "the grid shows rows";

    ExpectTheBoxFits(w.cmdAbout, &AboutBox::CommandOK, "the About box");
    ExpectTheBoxFits(w.cmdSelectFields, &FieldMapWindow::CancelButton, "the field map window");
    w.close();
}

}  // namespace
}  // namespace tessaly::ui
