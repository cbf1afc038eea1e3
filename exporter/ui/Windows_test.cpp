// The windows on the offscreen platform, driven with Qt Test: the main
// window shows the model's start state and hands clicks to it, the field
// map window opens modal or modeless and its buttons work, the About box
// shows its facts, the main window's first size takes its screen's room for
// rows, and typing a name in the list of export types chooses that entry.
// Each window is also rendered to a PNG under the build folder
// (screenshots/) so its look can be checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <map>
#include <string>

#include "exporter/program/testing/ProgramTestSupport.h"
#include "exporter/ui/AboutBox.h"
#include "exporter/ui/DatePicker.h"
#include "exporter/ui/FieldMapWindow.h"
#include "exporter/ui/MainWindow.h"
#include "exporter/ui/QtUserInterface.h"
#include "exporter/ui/SplashWindow.h"
#include "exporter/ui/testing/WindowTestSupport.h"

namespace tessaly::ui {
namespace {

void Render(QWidget& widget, const QString& name) {
    QDir().mkpath(TESSALY_SCREENSHOT_DIR);
    if (qobject_cast<QMainWindow*>(&widget) != nullptr) widget.resize(1000, 720);
    else widget.adjustSize();
    ASSERT_TRUE(widget.grab().save(QString(TESSALY_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// The main window over a model with a fake session and driver; boxes are
// recorded by the model's own recording interface, the window's status
// label by the Qt interface.
class WindowsTest : public testing::ProgramTest {
protected:
    void Open(std::vector<std::string> arguments, ProgramEdition edition = {}) {
        Make(std::move(arguments), edition);
        window_ = std::make_unique<MainWindow>(*model_, qtUi_);
        model_->hooks.wait = [](std::chrono::milliseconds) {};
        ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
        window_->Refresh();
    }
    QtUserInterface qtUi_{std::string(kProgramTitle), true};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowsTest, MainWindowShowsTheStartState) {
    Open({});
    MainWindow& w = *window_;
    EXPECT_EQ(w.windowTitle(), "Tessaly Exporter 5.0");
    EXPECT_EQ(w.lstTxn->count(), 31);
    EXPECT_EQ(w.lstTxn->currentItem()->text(), "Account List");
    EXPECT_TRUE(w.optFilter[0]->isChecked());
    EXPECT_FALSE(w.optFilter[2]->isEnabled());
    EXPECT_TRUE(w.optExport[1]->isChecked());
    EXPECT_EQ(w.dtpFrom->date(), QDate::currentDate());
    EXPECT_FALSE(w.dtpFrom->isEnabled());
    EXPECT_FALSE(w.chkSuppress->isChecked());
    EXPECT_FALSE(w.chkOpenExcel->isChecked());
    EXPECT_TRUE(w.optBasis[0]->isChecked());
    EXPECT_EQ(w.cmdExportTxns->toolTip(), "Exports records to a TAB delimited flat text file");
    EXPECT_EQ(w.fg->model()->columnCount(), int(model_->grid.ColumnCount()));
    EXPECT_EQ(w.fg->model()->headerData(0, Qt::Horizontal).toString().toStdString(), model_->grid.Title(0));

    // Clicks reach the model.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A transaction type: the date filter is open.
    w.lstTxn->setCurrentItem(w.lstTxn->findItems("Invoice", Qt::MatchExactly).value(0));
    EXPECT_EQ(model_->choices.ExportType(), "Invoice");
    EXPECT_EQ(w.fg->model()->columnCount(), int(model_->grid.ColumnCount()));
    ASSERT_TRUE(w.optFilter[1]->isEnabled() && w.optFilter[1]->isVisible()) << w.tabFilter->currentIndex();
    w.optFilter[1]->click();
    EXPECT_EQ(model_->choices.Filter(), FilterOption::Date);
    EXPECT_TRUE(w.dtpFrom->isEnabled());
    EXPECT_FALSE(w.txtRefNoFrom->isEnabled());
    QTest::mouseClick(w.optExport[0], Qt::LeftButton);
    EXPECT_EQ(w.cmdExportTxns->toolTip(), "Exports records to a CSV delimited flat text file");

    driver_.records = 3;
    QTest::mouseClick(w.cmdRetrieveTxns, Qt::LeftButton);
    EXPECT_EQ(w.fg->model()->rowCount(), 3);
    Render(w, "main-window-" + w.lstTxn->currentItem()->text().replace('/', '-').replace(' ', '-'));
    w.fg->selectRow(0);
    QTest::keyClick(w.fg, Qt::Key_Delete);
    EXPECT_EQ(w.fg->model()->rowCount(), 2);
    QTest::mouseClick(w.cmdExit, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// At its first show the window takes the available area of its screen,
// never more, and its grid rows are one line of its font high: on a screen
// of 1280x800 or more the grid shows at least 18 rows; the names filter
// takes a share of a larger screen's room.
TEST_F(WindowsTest, TheFirstSizeUsesTheScreensRoomForRows) {
    std::map<std::string, int> namesShown;  // by screen
    for (QScreen* screen : QGuiApplication::screens()) {
        SCOPED_TRACE(screen->name().toStdString());
        Open({});
        MainWindow& w = *window_;
        ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
        driver_.records = 60;
        model_->RetrieveData();
        for (int name = 0; name < 600; ++name) model_->lists.names.Add("Customer " + std::to_string(name) + " [C]");
        w.Refresh();
        w.move(screen->geometry().topLeft() + QPoint(20, 20));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect area = screen->availableGeometry();
        EXPECT_TRUE(area.contains(w.frameGeometry())) << "frame " << w.frameGeometry().width() << "x"
                                                        << w.frameGeometry().height();
        EXPECT_GE(w.frameGeometry().width(), area.width() - 8);
        EXPECT_GE(w.frameGeometry().height(), area.height() - 40);
        // The names filter's list shows what room the window gives it.
        w.tabFilter->setCurrentIndex(kNamesFilterTab);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QListWidget* names = w.filterLists[0];
        namesShown[screen->name().toStdString()] = names->viewport()->height() / names->sizeHintForRow(0);
        w.tabFilter->setCurrentIndex(kSearchFilterTab);
        const int rowHeight = w.fg->rowHeight(0);
        EXPECT_LE(rowHeight, w.fg->fontMetrics().height() + 8) << "one line of the grid's font";
        const int lastShown = w.fg->rowAt(w.fg->viewport()->height() - 1);
        const int rowsShown = lastShown < 0 ? w.fg->model()->rowCount() : lastShown;  // whole rows
        if (area.height() >= 800) {
            EXPECT_GE(rowsShown, 18) << "rows of " << rowHeight << " px";
        }
        QDir().mkpath(TESSALY_SCREENSHOT_DIR);
        EXPECT_TRUE(w.grab().save(QString(TESSALY_SCREENSHOT_DIR) + "/first-size-" + screen->name() + ".png"));
        w.close();
        window_.reset();
    }
    // A larger screen shows more names too, as it shows more of the grid.
    EXPECT_GE(namesShown["netbook"], 4);
    EXPECT_GE(namesShown["laptop"], namesShown["netbook"]);
    EXPECT_GE(namesShown["desktop"], namesShown["laptop"] + 2);
}

// Typing a whole name in the list of export types chooses the entry of that
// name, also the one chosen already; a retrieval then reads that type.
TEST_F(WindowsTest, TypingANameChoosesTheEntryOfThatName) {
    Open({});
    MainWindow& w = *window_;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // One search however slowly the machine takes the keys.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(600000);
    const auto click = [&w](const QString& type) {
        QListWidgetItem* item = w.lstTxn->findItems(type, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        w.lstTxn->scrollToItem(item);
        QTest::mouseClick(w.lstTxn->viewport(), Qt::LeftButton, {}, w.lstTxn->visualItemRect(item).center());
    };
    const struct {
        const char* chosen;
        const char* typed;
        const char* result;
    } cases[] = {
        {"Invoice", "Invoice", "Invoice"},
        {"Invoice", "Invoice w/ Payments", "Invoice w/ Payments"},
        {"Invoice w/ Payments", "Invoice", "Invoice"},
        {"Account List", "item list", "Item List"},
        {"Item List", "Item Receipt", "Item Receipt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " <- " + c.typed);
        click(c.chosen);
        ASSERT_EQ(model_->choices.ExportType(), c.chosen);
        QTest::keyClicks(w.lstTxn, c.typed);
        EXPECT_EQ(w.lstTxn->currentItem()->text(), c.result);
        EXPECT_EQ(model_->choices.ExportType(), c.result);
    }
    driver_.called.clear();
    model_->choices.refFrom = "1";
    QTest::mouseClick(w.cmdRetrieveTxns, Qt::LeftButton);
    EXPECT_EQ(driver_.called, std::vector<std::string>{"GetItemReceipts"});
    QApplication::setKeyboardInputInterval(interval);
    w.close();
}

// "Since Last Export" shows the time of the last export as the user's
// locale writes a date and time, not as the settings store it.
TEST_F(WindowsTest, TheLastExportIsShownAsTheUsersLocaleWritesIt) {
    Open({});
    ASSERT_TRUE(model_->choices.SelectExportTypeNamed("Invoice"));
    model_->choices.RecordLastExport("2024-03-01T09:05:00");
    const struct {
        QLocale locale;
        const char* shown;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/1/24 9:05 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "01.03.24 09:05"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        window_->Refresh();
        EXPECT_EQ(window_->lblLastDate->text().toStdString(), c.shown);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(window_->optFilter[2]->isEnabled());
}

TEST_F(WindowsTest, MainWindowPicturesOfSomeExportTypes) {
    Open({"/DEPOSIT ABA"});
    window_->show();
    for (const char* type : {"Invoice", "Check", "Journal Report", "Deposit ABA"}) {
        ASSERT_TRUE(model_->choices.SelectExportTypeNamed(type));
        driver_.records = 2;
        model_->RetrieveData();
        window_->Refresh();
        Render(*window_, QString("main-window-%1").arg(QString(type).replace(' ', '-')));
    }
    window_->close();
}

TEST_F(WindowsTest, ServerEditionTitles) {
    Open({}, ProgramEdition::FromExecutableName("tessaly-exporter-server-edition"));
    EXPECT_EQ(window_->windowTitle(), "01 Tessaly Export Utility 5.0 Server Edition");
    AboutBox about(model_->Edition(), DefaultMakerAddresses(), window_.get());
    EXPECT_EQ(about.windowTitle(), "About Tessaly Exporter 5.0 Server Edition");
    EXPECT_EQ(about.NameLabel->text(), "Tessaly Exporter 5.0 Server Edition");
    EXPECT_TRUE(about.UpdateAddressText().endsWith("?BUILDNUM=5006"));
}

TEST_F(WindowsTest, FieldMapWindowModalThenCancelReenablesSelectFields) {
    Open({});
    driver_.records = 2;
    model_->RetrieveData();
    bool sawModal = false;
    QTimer::singleShot(0, [&] {
        FieldMapWindow* map = window_->OpenFieldMapWindow();
        ASSERT_NE(map, nullptr);
        sawModal = map->isModal();
        EXPECT_EQ(map->windowTitle(), "Export File Options");
        EXPECT_EQ(map->fg->model()->rowCount(), int(model_->grid.ColumnCount()));
        Render(*map, "field-map");
        QTest::mouseClick(map->CancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(window_->cmdSelectFields, Qt::LeftButton);
    EXPECT_TRUE(sawModal);
    EXPECT_TRUE(window_->cmdSelectFields->isEnabled());
    EXPECT_FALSE(model_->options.FieldsSelected);

    // OK with a blank label keeps the window open and marks the cell.
    QTimer::singleShot(0, [&] {
        FieldMapWindow* map = window_->OpenFieldMapWindow();
        ASSERT_NE(map, nullptr);
        map->Session().map.rows[0].label.clear();
        map->OkClicked();
        EXPECT_TRUE(map->isVisible());
        EXPECT_EQ(map->fg->model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        map->Session().map.rows[0].label = "Label";
        map->Session().map.saveMap = false;
        map->OkClicked();
    });
    QTest::mouseClick(window_->cmdSelectFields, Qt::LeftButton);
    EXPECT_FALSE(window_->cmdSelectFields->isEnabled());
    EXPECT_EQ(model_->grid.Title(0), "Label");
}

TEST_F(WindowsTest, FieldMapWindowIsModelessUnderAutoRun) {
    Open({"/AUTORUN", "/NOEXCEL"});
    driver_.records = 1;
    model_->RetrieveData();
    model_->SelectFields();
    FieldMapWindow* map = window_->OpenFieldMapWindow();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isModal());
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->parentWidget(), nullptr);
    map->OkClicked();
    EXPECT_TRUE(model_->options.FieldsSelected);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window_->OpenFieldMapWindow(), nullptr);
}

TEST_F(WindowsTest, AboutBoxAndSplashPictures) {
    Open({});
    AboutBox about(model_->Edition(), DefaultMakerAddresses(), window_.get());
    EXPECT_EQ(about.windowTitle(), "About Tessaly Exporter 5.0");
    EXPECT_EQ(about.VersionLabel->text(), "Version: 05.00.06");
    EXPECT_TRUE(about.UpdateAddressText().endsWith("?BUILDNUM=5006"));
    EXPECT_NE(about.Texts().freePhysical, "N/A");
    Render(about, "about-box");
    QTest::mouseClick(about.CommandOK, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);

    SplashWindow splash(SplashTextsFor(ProgramEdition{}));
    EXPECT_EQ(splash.processing->text(), "Loading Tessaly Exporter 5.0... Please Wait");
    Render(splash, "splash");
}

TEST_F(WindowsTest, UnattendedBoxesNeverWait) {
    QtUserInterface ui(std::string(kProgramTitle), true);
    MessageBox question;
    question.text = "Overwrite existing file?";
    question.buttons = BoxButtons::YesNo;
    question.defaultAnswer = BoxAnswer::No;
    EXPECT_EQ(ui.Show(question), BoxAnswer::No);
    FileDialog dialog;
    dialog.fileName = "/tmp/x.csv";
    EXPECT_EQ(ui.ChooseFile(dialog), "/tmp/x.csv");
    EXPECT_EQ(QtNameFilter("Comma Delimited (*.csv)|*.csv|Text (*.txt)|*.txt"),
              "Comma Delimited (*.csv);;Text (*.txt)");
}

}  // namespace
}  // namespace tessaly::ui
