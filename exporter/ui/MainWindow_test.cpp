// The main window as a user meets it, on a copy of the sample company: the
// program's own session, readers, boxes and file dialogs, driven with the
// mouse and the keyboard through Qt Test on the offscreen platform. A
// retrieval that finds nothing says so, whatever filter led there; the
// field map window applies its map only by its OK; the file choosers open
// where they were last used; an Excel export is named as a workbook; the
// date pickers take a typed date and say why they refuse one; a click on a
// filter entry, box or text, changes it once; Tab walks every control and
// passes each grid in one step; an export loaded as a map is not replaced
// without asking, nor a map of another export type; "get all" gets every
// record; a keyboard-only export writes the format shown checked; a long
// retrieval paints each phase as it goes, and one in pages through the Web
// Connector its count and progress bar; refused switches are shown whole;
// a wait for QuickBooks to call in stands in the splash or the status bar
// with a Cancel that ends it, takes the keyboard (Escape, Return, Space,
// closing the splash end it), keeps the rows and the filter display on
// screen when it is cancelled, lets Exit and the window's close end the
// program, and shows each new text of the wait at once; the keyboard goes
// back to Retrieve Data after a retrieval, never to Clear Filters, and
// "Filters cleared." comes over lists shown cleared; a retrieval that fails
// before its rows come says why over the rows shown before; a file saved
// under a name of one of the three formats is written in that format, shown
// chosen; Clear Filters changes nothing while a retrieval runs; every box
// comes up over the middle of its window.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "exporter/grid/MapFile.h"
#include "exporter/output/ExportWriter.h"
#include "exporter/readers/testing/SandboxExportTest.h"
#include "exporter/ui/DatePicker.h"
#include "exporter/ui/FieldMapWindow.h"
#include "exporter/ui/MainWindow.h"
#include "exporter/ui/QtUserInterface.h"
#include "exporter/ui/SplashWindow.h"
#include "exporter/ui/testing/ProgramProcess.h"
#include "exporter/ui/testing/WindowTestSupport.h"
#include "platform/files/Files.h"
#include "sandbox/Generator.h"
#include "webconnector/StandingService.h"
#include "webconnector/testing/QbwcAutoRun.h"
#include "webconnector/testing/StuckService.h"
#include "webconnector/testing/TestService.h"

namespace tessaly::ui {
namespace {

using testing::ChooseEntry;
using testing::ClickButton;
using testing::WhenModal;

constexpr const char* kNothingFound = "No matching records found. Please check filter criteria and try again";

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Goes to the folder of `path` in the file dialog (as a user would by
// browsing), types its name into the name box and accepts it.
void ChooseInDialog(QFileDialog& dialog, const std::filesystem::path& path) {
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    if (path.has_parent_path()) dialog.setDirectory(Q(path.parent_path()));
    name->selectAll();
    QTest::keyClicks(name, Q(path.filename()));
    static_cast<QDialog&>(dialog).accept();  // its Save or Open button
}

// The main window over the sample company, with the windows' own boxes and
// dialogs: the model's interface is the Qt one, not a recording one.
class MainWindowTest : public SandboxExportTest {
protected:
    // As the program starts: the window first, so that what the model's
    // start says reaches its status bar.
    void OpenWindow(std::vector<std::string> arguments = {}) {
        modelUi_ = &qtUi_;
        MakeModel(std::move(arguments));
        window_ = std::make_unique<MainWindow>(*model_, qtUi_);
        ASSERT_EQ(model_->Init(), MainWindowModel::InitResult::Ready);
        window_->Refresh();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    // As the program starts with its splash shown: the model and the window
    // made behind it, the start itself left to the test.
    void MakeUnderSplash(SplashWindow& splash) {
        qtUi_.AttachSplash(&splash);
        splash.show();
        modelUi_ = &qtUi_;
        MakeModel({});
        window_ = std::make_unique<MainWindow>(*model_, qtUi_);
    }
    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        if (model_) model_->hooks = {};
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    MainWindow& W() { return *window_; }

    // Ends a start made under the splash: the splash closed, the program
    // left, the sandbox host answering again, so that a test can open the
    // window anew.
    void LeaveTheSplashStart(SplashWindow& splash) {
        splash.close();
        qtUi_.AttachSplash(nullptr);
        model_->Unload();
        window_.reset();
        qbsandbox::RegisterSandboxProcessors();
    }

    // Every row of the grid, heading row included.
    std::vector<std::vector<std::string>> GridRows() const {
        std::vector<std::vector<std::string>> rows;
        for (std::size_t row = 0; row < model_->grid.RowCount(); ++row) rows.push_back(Row(row));
        return rows;
    }
    // The programs' request processors are the Web Connector's of `service`
    // until the test puts the sandbox host's back.
    static void AnswerThrough(const webconnector::testing::TestService& service) {
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [&service] { return service.NewProcessor(); });
        }
    }

    // A click on the entry of the export type list.
    void ChooseExportType(const QString& type) {
        QListWidgetItem* item = W().lstTxn->findItems(type, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << type.toStdString();
        W().lstTxn->scrollToItem(item);
        QTest::mouseClick(W().lstTxn->viewport(), Qt::LeftButton, {}, W().lstTxn->visualItemRect(item).center());
        ASSERT_EQ(model_->choices.ExportType(), type.toStdString());
    }

    // A click on a filter list's tab (kNamesFilterTab, kAccountsFilterTab,
    // kClassesFilterTab); the list it shows.
    QListWidget* ShowFilterList(int tab) {
        QTabBar* tabs = W().tabFilter->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        return W().filterLists[tab - kNamesFilterTab];
    }
    QListWidget* ShowNamesFilter() { return ShowFilterList(kNamesFilterTab); }
    QListWidget* NamesList() { return W().filterLists[0]; }

    // The window open on every invoice retrieved, the customer of the first
    // ticked with the mouse in the names filter: its `name` and its `row`
    // in the list.
    void TickTheFirstInvoicesCustomer(std::string& name, int& row) {
        OpenWindow();
        ChooseExportType("Invoice");
        RetrieveEverything();
        const auto customer = model_->grid.FindColumn("Customer");
        ASSERT_TRUE(customer.has_value());
        name = model_->grid.Cell(1, *customer);
        QListWidget* names = ShowNamesFilter();
        QListWidgetItem* entry = names->findItems(QString::fromStdString(name), Qt::MatchStartsWith).value(0);
        ASSERT_NE(entry, nullptr) << name;
        names->scrollToItem(entry);
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(entry).center());
        ASSERT_EQ(entry->checkState(), Qt::Checked);
        row = names->row(entry);
    }

    // "Retrieve Data" with the option "Ref No" and both boxes empty: the
    // question whether to get every record, answered Yes with the mouse.
    // The range that answer leaves in the boxes gets every record unasked.
    void RetrieveEverything() {
        ClickButton(W().optFilter[0]);
        if (!(W().txtRefNoFrom->text().isEmpty() && W().txtRefNoTo->text() == "ZZZZ")) {
            WhenModal<QMessageBox>([](QMessageBox& box) {
                EXPECT_TRUE(box.text().startsWith("No filter criteria was set.")) << box.text().toStdString();
                QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
            }, "the question whether to get every record");
        }
        QTest::mouseClick(W().cmdRetrieveTxns, Qt::LeftButton);
        ASSERT_GT(W().fg->model()->rowCount(), 0);
    }

    // "Retrieve Data" that must end in the box saying nothing was found.
    void RetrieveNothing() {
        bool told = false;
        WhenModal<QMessageBox>([&told](QMessageBox& box) {
            told = box.text() == kNothingFound;
            EXPECT_TRUE(told) << box.text().toStdString();
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        }, "the box \"No matching records found\"");
        QTest::mouseClick(W().cmdRetrieveTxns, Qt::LeftButton);
        EXPECT_TRUE(told);
        EXPECT_EQ(W().fg->model()->rowCount(), 0);
    }

    // "Export to File" into `path`, typed into the save dialog, which must
    // open in `folder`.
    void ExportTo(const std::filesystem::path& path, const std::filesystem::path& folder) {
        WhenModal<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.directory().absolutePath(), Q(folder));
            ChooseInDialog(dialog, path);
        }, "the save dialog");
        QTest::mouseClick(W().cmdExportTxns, Qt::LeftButton);
    }

    // Types `text` over the picker's date and ends with Return.
    void TypeDate(DatePicker* picker, const QString& text) {
        picker->lineEdit()->setFocus();
        picker->lineEdit()->selectAll();
        QTest::keyClicks(picker->lineEdit(), text);
        QTest::keyClick(picker->lineEdit(), Qt::Key_Return);
    }

    // The grid's data rows of the invoice numbered `ref`.
    std::size_t RowsOf(std::string_view ref) const {
        const auto column = model_->grid.FindColumn("RefNumber");
        std::size_t rows = 0;
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) rows += model_->grid.Cell(r, *column) == ref;
        return rows;
    }

    QtUserInterface qtUi_{std::string(kProgramTitle), false};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, ARetrievalThatFindsNothingSaysSoWhateverTheFilter) {
    OpenWindow();
    ChooseExportType("Invoice");
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 0, 0}; });
    RetrieveEverything();

    // At 09:10 the paid invoice 1001 changes; at 09:20 the grid of 09:00 is
    // exported, so the next "Since Last Export" starts at 09:00.
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 10, 0}; });
    ASSERT_NO_FATAL_FAILURE(ChangeInvoiceMemo("1001", "Changed at ten past"));
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 20, 0}; });
    ClickButton(W().optExport[0]);
    if (W().chkOpenExcel->isChecked()) ClickButton(W().chkOpenExcel);
    ExportTo(folders_.documents / "first.csv", folders_.documents);
    ASSERT_TRUE(std::filesystem::exists(folders_.documents / "first.csv"));

    // Since the last export, unpaid: the one changed invoice is paid.
    platform::SetClockForTesting([] { return platform::CivilTime{2024, 3, 1, 9, 30, 0}; });
    ASSERT_TRUE(W().optFilter[2]->isEnabled());
    ClickButton(W().optFilter[2]);
    ChooseEntry(W().cboPaidStatus, "Unpaid");
    ASSERT_EQ(W().cboPaidStatus->currentText(), "Unpaid");
    RetrieveNothing();
    EXPECT_EQ(W().sta->text(), "Idle");

    // Paid as well: the changed invoice is the one row.
    ChooseEntry(W().cboPaidStatus, "Paid");
    QTest::mouseClick(W().cmdRetrieveTxns, Qt::LeftButton);
    EXPECT_GT(RowsOf("1001"), 0u);
    EXPECT_EQ(RowsOf("1001"), model_->grid.DataRowCount());

    // By dates without an invoice.
    ClickButton(W().optFilter[1]);
    ChooseEntry(W().cboPaidStatus, "All");
    TypeDate(W().dtpFrom, "1/1/2001");
    TypeDate(W().dtpTo, "1/31/2001");
    RetrieveNothing();
}

TEST_F(MainWindowTest, TheFieldMapWindowAppliesItsMapOnlyByItsOk) {
    OpenWindow();
    const std::filesystem::path map = DefaultMapPath(folders_, "Invoice");
    platform::WriteFileAtomically(map, "[TSY 5.0 Map]\r\nTxnId,True,Transaction,,1\r\n");
    ChooseExportType("Invoice");
    ClickButton(W().optFilter[0]);
    // The question answered from the keyboard.
    WhenModal<QMessageBox>([](QMessageBox& box) {
        QWidget* focus = box.focusWidget() != nullptr ? box.focusWidget() : &box;
        QTest::keyClick(focus, Qt::Key_Return);
    }, "the question whether to get every record");
    QTest::mouseClick(W().cmdRetrieveTxns, Qt::LeftButton);
    ASSERT_GT(model_->grid.DataRowCount(), 0u);
    const std::vector<std::string> titles = model_->grid.Row(0);
    const std::string saved = platform::ReadFileBytes(map);

    // The window comes up and stays up: a Return that reaches it (typed
    // for the box, or ending an edit of the option grid) applies nothing.
    bool shown = false;
    WhenModal<FieldMapWindow>([&](FieldMapWindow& window) {
        shown = true;
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(window.fg, Qt::Key_Return);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.lblCurrentMap->text(), Q(map));
        QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    }, "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(model_->grid.Row(0), titles);
    EXPECT_EQ(platform::ReadFileBytes(map), saved);
    EXPECT_TRUE(W().cmdSelectFields->isEnabled());

    // Its OK applies the saved map, writes it again and disables the button.
    WhenModal<FieldMapWindow>([](FieldMapWindow& window) { QTest::mouseClick(window.OKButton, Qt::LeftButton); },
                              "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);
    EXPECT_EQ(model_->grid.Title(0), "Transaction");
    EXPECT_NE(platform::ReadFileBytes(map), saved);
    EXPECT_FALSE(W().cmdSelectFields->isEnabled());
}

TEST_F(MainWindowTest, TheFileChoosersOpenWhereTheyWereLastUsed) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    if (W().chkOpenExcel->isChecked()) ClickButton(W().chkOpenExcel);
    // The first export opens in the program's documents folder.
    std::filesystem::create_directories(home_ / "exports");
    ExportTo(home_ / "exports" / "first.tab", folders_.documents);
    ASSERT_TRUE(std::filesystem::exists(home_ / "exports" / "first.tab"));

    // A map loaded from another folder.
    std::filesystem::create_directories(home_ / "maps");
    platform::WriteFileAtomically(home_ / "maps" / "other.dat", "[TSY 5.0 Map]\r\nTxnId,True,Id,,1\r\n");
    WhenModal<FieldMapWindow>([&](FieldMapWindow& window) {
        WhenModal<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.directory().absolutePath(), Q(folders_.documents));
            ChooseInDialog(dialog, home_ / "maps" / "other.dat");
        }, "the Load Map dialog");
        QTest::mouseClick(window.cmdLoadMap, Qt::LeftButton);
        EXPECT_EQ(window.lblCurrentMap->text(), Q(home_ / "maps" / "other.dat"));
        // Save As has a folder of its own.
        WhenModal<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.directory().absolutePath(), Q(folders_.documents));
            dialog.reject();
        }, "the Save As dialog");
        QTest::mouseClick(window.cmdSaveMap, Qt::LeftButton);
        QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    }, "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);

    // The next export opens where the last export went, not where the map
    // came from; the next Load Map where that map came from.
    ExportTo(home_ / "exports" / "second.tab", home_ / "exports");
    EXPECT_TRUE(std::filesystem::exists(home_ / "exports" / "second.tab"));
    WhenModal<FieldMapWindow>([&](FieldMapWindow& window) {
        WhenModal<QFileDialog>([&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.directory().absolutePath(), Q(home_ / "maps"));
            dialog.reject();
        }, "the Load Map dialog");
        QTest::mouseClick(window.cmdLoadMap, Qt::LeftButton);
        QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    }, "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);
}

TEST_F(MainWindowTest, AnExcelExportTypedAsXlsIsWrittenAsAWorkbookName) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    ClickButton(W().optExport[2]);
    if (W().chkOpenExcel->isChecked()) ClickButton(W().chkOpenExcel);
    ExportTo("report.xls", folders_.documents);
    const std::filesystem::path written = folders_.documents / "report.xlsx";
    EXPECT_FALSE(std::filesystem::exists(folders_.documents / "report.xls"));
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(platform::ReadFileBytes(written).substr(0, 2), "PK");  // a zip: the 2007 workbook
    EXPECT_EQ(W().sta->text(), "Written as " + Q(written));

    const QString office = !QStandardPaths::findExecutable("soffice").isEmpty()
                               ? QStandardPaths::findExecutable("soffice")
                               : QStandardPaths::findExecutable("libreoffice");
    if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed: the workbook was not opened in it";
    const std::filesystem::path out = home_ / "converted";
    QProcess convert;
    convert.start(office, {"--headless", "-env:UserInstallation=file://" + Q(home_ / "office"), "--convert-to",
                           "csv", "--outdir", Q(out), Q(written)});
    ASSERT_TRUE(convert.waitForFinished(120000));
    const std::string text = platform::ReadFileBytes(out / "report.csv");
    EXPECT_NE(text.find("RefNumber"), std::string::npos) << text;
    EXPECT_NE(text.find("1001"), std::string::npos) << text;
}

TEST_F(MainWindowTest, TypedDatesAndTheCalendar) {
    OpenWindow();
    ChooseExportType("Invoice");
    ClickButton(W().optFilter[1]);
    TypeDate(W().dtpFrom, "3/1/2024");
    EXPECT_EQ(model_->choices.dateFrom, (CalendarDate{2024, 3, 1}));
    EXPECT_EQ(W().dtpFrom->lineEdit()->text(), "3/1/2024");
    TypeDate(W().dtpTo, "15 Mar 2024");
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 15}));
    // A text that is no date is refused in the status bar and stays to be
    // corrected; leaving the box puts the date back.
    TypeDate(W().dtpTo, "next week");
    EXPECT_EQ(W().sta->text(), "\"next week\" is not a date. Type a date such as 3/5/2024, 5 Mar 2024 or 2024-03-05.");
    EXPECT_EQ(W().dtpTo->lineEdit()->text(), "next week");
    QTest::keyClick(W().dtpTo->lineEdit(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), W().dtpTo->lineEdit());
    EXPECT_EQ(W().dtpTo->lineEdit()->text(), "3/15/2024");
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 15}));
    // The calendar: a day further with the keyboard, taken with Return.
    QTest::mouseClick(W().dtpTo->calendarButton(), Qt::LeftButton);
    QCalendarWidget* calendar = W().dtpTo->openCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 15));
    QWidget* days = calendar->focusWidget() != nullptr ? calendar->focusWidget() : calendar;
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(W().dtpTo->openCalendar(), nullptr);
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 16}));
}

TEST_F(MainWindowTest, UnderTheCLocaleSlashedDatesAreReadMonthFirst) {
    QLocale::setDefault(QLocale::c());
    OpenWindow();
    ChooseExportType("Invoice");
    ClickButton(W().optFilter[1]);
    TypeDate(W().dtpFrom, "03/05/2024");
    EXPECT_EQ(model_->choices.dateFrom, (CalendarDate{2024, 3, 5}));
    EXPECT_EQ(W().dtpFrom->lineEdit()->text(), "3/5/2024");
    TypeDate(W().dtpTo, "2024-03-06");
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 6}));

    // No 30 February: said in the status bar, the text kept, the date as it
    // was; the corrected text is taken and the message goes.
    TypeDate(W().dtpTo, "02/30/2024");
    EXPECT_TRUE(W().sta->text().startsWith("\"02/30/2024\" is not a date.")) << W().sta->text().toStdString();
    EXPECT_EQ(W().dtpTo->lineEdit()->text(), "02/30/2024");
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 6}));
    TypeDate(W().dtpTo, "3/7/2024");
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 7}));
    EXPECT_EQ(W().sta->text(), "Idle");

    // Alt+Down and F4 open the calendar from the box.
    QLineEdit* box = W().dtpTo->lineEdit();
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* calendar = W().dtpTo->openCalendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 7));
    QWidget* days = calendar->focusWidget() != nullptr ? calendar->focusWidget() : calendar;
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(W().dtpTo->openCalendar(), nullptr);
    QTest::keyClick(box, Qt::Key_F4);
    calendar = W().dtpTo->openCalendar();
    ASSERT_NE(calendar, nullptr);
    days = calendar->focusWidget() != nullptr ? calendar->focusWidget() : calendar;
    QTest::keyClick(days, Qt::Key_Left);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 6}));
}

TEST_F(MainWindowTest, AFilterEntryChangesOnceAClickWhereverItIsClicked) {
    OpenWindow();
    ChooseExportType("Invoice");
    QListWidget* names = ShowNamesFilter();
    ASSERT_GT(names->count(), 1);
    const auto textOf = [names](int row) {
        const QRect entry = names->visualItemRect(names->item(row));
        return QPoint(entry.left() + entry.width() / 2, entry.center().y());
    };
    const auto boxOf = [names](int row) {
        QStyleOptionViewItem option;
        option.initFrom(names->viewport());
        option.rect = names->visualItemRect(names->item(row));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return names->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, names).center();
    };
    ASSERT_FALSE(QRect(boxOf(0), QSize(1, 1)).intersects(QRect(textOf(0), QSize(1, 1))));

    // Checked by its text, then its box clicked three times.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, textOf(0));
    EXPECT_TRUE(model_->lists.names.IsChecked(0));
    std::vector<bool> checks;
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, boxOf(0));
        checks.push_back(model_->lists.names.IsChecked(0));
    }
    EXPECT_EQ(checks, (std::vector<bool>{false, true, false}));
    // And the other way round; and Space on the current entry.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, boxOf(1));
    EXPECT_TRUE(model_->lists.names.IsChecked(1));
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, textOf(1));
    EXPECT_FALSE(model_->lists.names.IsChecked(1));
    ASSERT_EQ(names->currentRow(), 1);
    QTest::keyClick(names, Qt::Key_Space);
    EXPECT_TRUE(model_->lists.names.IsChecked(1));
    QTest::keyClick(names, Qt::Key_Space);
    EXPECT_FALSE(model_->lists.names.IsChecked(1));
    // A press on one entry let go on another changes neither.
    QTest::mousePress(names->viewport(), Qt::LeftButton, {}, textOf(0));
    QTest::mouseRelease(names->viewport(), Qt::LeftButton, {}, textOf(1));
    EXPECT_FALSE(model_->lists.names.IsChecked(0));
    EXPECT_FALSE(model_->lists.names.IsChecked(1));
}

TEST_F(MainWindowTest, TabMovesBetweenTheControlsAndThroughEachGridInOneStep) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    const int rows = W().fg->model()->rowCount();
    W().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));

    // From the export type list to Exit, every control on the way once.
    W().lstTxn->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), W().lstTxn);
    std::vector<QWidget*> reached;
    for (int step = 0; step < 60 && QApplication::focusWidget() != W().cmdExit; ++step) {
        ASSERT_NE(QApplication::focusWidget(), nullptr) << "after " << step << " steps";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    const auto times = [&reached](QWidget* control) { return std::count(reached.begin(), reached.end(), control); };
    EXPECT_EQ(QApplication::focusWidget(), W().cmdExit);
    const std::vector<QWidget*> controls{W().tabFilter->tabBar(), W().txtRefNoFrom,     W().txtRefNoTo,
                                         W().chkSuppress,         W().cboPaidStatus,    W().cmdRetrieveTxns,
                                         W().cmdSelectFields,     W().cmdClearFilters,  W().fg,
                                         W().cmdAbout,            W().chkOpenExcel,     W().cmdExportTxns};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(times(controls[i]), 1) << "control " << i << ", a " << controls[i]->metaObject()->className();
    }
    EXPECT_EQ(times(W().optFilter[0]) + times(W().optFilter[1]) + times(W().optFilter[2]), 1);
    EXPECT_EQ(times(W().optExport[0]) + times(W().optExport[1]) + times(W().optExport[2]), 1);
    EXPECT_TRUE(W().fg->selectionModel()->selectedRows().isEmpty());

    // Into the grid and out again either way; the arrow keys stay inside.
    W().fg->setFocus(Qt::TabFocusReason);
    QTest::keyClick(W().fg, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), W().fg);
    QTest::keyClick(W().fg, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), W().cmdAbout);
    QTest::keyClick(W().cmdAbout, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), W().fg);
    QTest::keyClick(W().fg, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), W().cmdClearFilters);

    // Tabbed into, the grid has no row selected: Delete removes nothing.
    W().fg->clearSelection();
    QTest::keyClick(W().cmdClearFilters, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), W().fg);
    bool told = false;
    WhenModal<QMessageBox>([&told](QMessageBox& box) {
        told = box.text().startsWith("No rows selected.");
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    }, "the box \"No rows selected\"");
    QTest::keyClick(W().fg, Qt::Key_Delete);
    EXPECT_TRUE(told);
    EXPECT_EQ(W().fg->model()->rowCount(), rows);

    // The option grid of the field map window is one stop too, also from a
    // label being edited, which keeps what was typed.
    WhenModal<FieldMapWindow>([](FieldMapWindow& window) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QTableView* options = window.fg;
        const auto outside = [options] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && focus != options && !options->isAncestorOf(focus);
        };
        options->setFocus(Qt::TabFocusReason);
        QTest::keyClick(options, Qt::Key_Tab);
        EXPECT_TRUE(outside());
        options->setFocus(Qt::TabFocusReason);
        options->setCurrentIndex(options->model()->index(0, 2));
        QTest::keyClick(options, Qt::Key_F2);
        if (auto* editor = options->viewport()->findChild<QLineEdit*>(); editor != nullptr) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, "Number");
            QTest::keyClick(editor, Qt::Key_Tab);
            EXPECT_EQ(window.Session().map.rows[0].label, "Number");
            EXPECT_TRUE(outside());
        } else {
            ADD_FAILURE() << "F2 opened no editor on the label";
        }
        QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    }, "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);
}

TEST_F(MainWindowTest, AnExportLoadedAsAMapIsNeverReplacedByIt) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    ClickButton(W().optExport[1]);
    if (W().chkOpenExcel->isChecked()) ClickButton(W().chkOpenExcel);
    const std::filesystem::path exported = folders_.documents / "invoices.txt";
    ExportTo(exported, folders_.documents);
    const std::string exportedBytes = platform::ReadFileBytes(exported);
    ASSERT_FALSE(exportedBytes.empty());

    // Exported again over it: the question names the file, and its box is
    // as wide as its title.
    const auto fitsItsTitle = [](QMessageBox& box) {
        EXPECT_GE(box.width(), QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(
                                   box.windowTitle()));
    };
    bool asked = false;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            asked = true;
            EXPECT_EQ(box.text(), "Overwrite existing file?\n\n" + Q(exported));
            fitsItsTitle(box);
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        }, "the overwrite question");
        ChooseInDialog(dialog, exported);
    }, "the save dialog");
    QTest::mouseClick(W().cmdExportTxns, Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(platform::ReadFileBytes(exported), exportedBytes);

    // Load Map of the export, Clear Map, OK with "Save Map": asked, No.
    const std::string mapEntry = store_.Get("MapFiles", "Invoice");
    bool replaceAsked = false;
    WhenModal<FieldMapWindow>([&](FieldMapWindow& window) {
        WhenModal<QFileDialog>([&](QFileDialog& dialog) { ChooseInDialog(dialog, exported); }, "the Load Map dialog");
        QTest::mouseClick(window.cmdLoadMap, Qt::LeftButton);
        EXPECT_EQ(window.lblCurrentMap->text(), Q(exported));
        EXPECT_FALSE(window.lblMapStatus->isHidden());
        EXPECT_TRUE(window.lblMapStatus->text().startsWith("This file is not a map of these fields: "))
            << window.lblMapStatus->text().toStdString();
        WhenModal<QMessageBox>([](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); },
                               "the Clear Map question");
        QTest::mouseClick(window.cmdClearMap, Qt::LeftButton);
        ASSERT_TRUE(window.chkSaveMap->isChecked());
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            replaceAsked = true;
            EXPECT_TRUE(box.text().startsWith("The file \"" + Q(exported) + "\" is not a map file.")) << box.text().toStdString();
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
            fitsItsTitle(box);
            QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
        }, "the question whether to replace the export");
        QTest::mouseClick(window.OKButton, Qt::LeftButton);
    }, "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);
    EXPECT_TRUE(replaceAsked);
    EXPECT_EQ(platform::ReadFileBytes(exported), exportedBytes);
    EXPECT_EQ(store_.Get("MapFiles", "Invoice"), mapEntry);
}

// An Invoice map saved as "pivot invoices.dat", loaded in Account List,
// cleared and OK'd with "Save Map": the load says what the file is, the
// save asks first, naming the file and its type, and No keeps both.
TEST_F(MainWindowTest, AMapOfAnotherExportTypeIsExplainedAndNotReplacedUnasked) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    const std::filesystem::path pivot = folders_.documents / "pivot invoices.dat";
    WhenModal<FieldMapWindow>([&](FieldMapWindow& window) {
        WhenModal<QFileDialog>([&](QFileDialog& dialog) { ChooseInDialog(dialog, pivot); }, "the Save As dialog");
        QTest::mouseClick(window.cmdSaveMap, Qt::LeftButton);
        QTest::mouseClick(window.OKButton, Qt::LeftButton);
    }, "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);
    ASSERT_EQ(store_.Get("MapFiles", "Invoice"), pivot.string());
    const std::string invoiceMap = platform::ReadFileBytes(pivot);

    ChooseExportType("Account List");
    RetrieveEverything();
    const std::string accountEntry = store_.Get("MapFiles", "Account List");
    bool asked = false;
    WhenModal<FieldMapWindow>([&](FieldMapWindow& window) {
        WhenModal<QFileDialog>([&](QFileDialog& dialog) { ChooseInDialog(dialog, pivot); }, "the Load Map dialog");
        QTest::mouseClick(window.cmdLoadMap, Qt::LeftButton);
        EXPECT_FALSE(window.lblMapStatus->isHidden());
        EXPECT_EQ(window.lblMapStatus->text(),
                  "\"pivot invoices.dat\" is a map of other fields: none of its lines names a field of this grid.");
        WhenModal<QMessageBox>([](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); },
                               "the Clear Map question");
        QTest::mouseClick(window.cmdClearMap, Qt::LeftButton);
        ASSERT_TRUE(window.chkSaveMap->isChecked());
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            asked = true;
            EXPECT_TRUE(box.text().startsWith("The file \"" + Q(pivot) + "\" holds the map of Invoice, a map of other "
                                              "fields."))
                << box.text().toStdString();
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
            QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
        }, "the question whether to replace the Invoice map");
        QTest::mouseClick(window.OKButton, Qt::LeftButton);
    }, "the field map window");
    QTest::mouseClick(W().cmdSelectFields, Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_EQ(platform::ReadFileBytes(pivot), invoiceMap);
    EXPECT_EQ(store_.Get("MapFiles", "Invoice"), pivot.string());
    EXPECT_EQ(store_.Get("MapFiles", "Account List"), accountEntry);
}

// "Get all" takes every customer, names that sort after the "ZZZZ" the To
// box then shows among them; a retrieval from what it left in the boxes
// takes them all again without asking, and the export holds them all.
TEST_F(MainWindowTest, GetAllRetrievesAndExportsEveryCustomerEachTime) {
    AddCustomer("\xCE\xA9mega");
    OpenWindow();
    ChooseExportType("Customer List");
    const auto hasEveryName = [this](std::string_view what) {
        std::vector<std::string> names;
        const auto column = model_->grid.FindColumn("Customer");
        ASSERT_TRUE(column.has_value());
        for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) names.emplace_back(model_->grid.Cell(r, *column));
        for (const std::string_view name : {"Z\xC3\xBCrich Imports", "~x", "\xCE\xA9mega"}) {
            EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " " << what;
        }
    };
    RetrieveEverything();
    EXPECT_EQ(W().txtRefNoTo->text(), "ZZZZ");
    hasEveryName("after get all");

    bool asked = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&asked] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            box->reject();
        }
    });
    guard.start(20);
    QTest::mouseClick(W().cmdRetrieveTxns, Qt::LeftButton);
    guard.stop();
    EXPECT_FALSE(asked);
    hasEveryName("retrieved again");

    ClickButton(W().optExport[0]);
    if (W().chkOpenExcel->isChecked()) ClickButton(W().chkOpenExcel);
    const std::filesystem::path out = folders_.documents / "customers.csv";
    ExportTo(out, folders_.documents);
    const std::string text = platform::ReadFileBytes(out);
    for (const std::string_view name : {"Z\xC3\xBCrich Imports", "~x", "\xCE\xA9mega"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
}

// A whole export by the keyboard: the export type, the filter, Return on
// Retrieve Data, Select Fields and Clear Filters; Tab and Shift+Tab enter
// the format options on the checked one, and the file written is in the
// format shown checked, also after an arrow key changed it.
TEST_F(MainWindowTest, AKeyboardOnlyExportWritesTheFormatShownChecked) {
    OpenWindow();
    ASSERT_TRUE(W().optExport[1]->isChecked());  // "Tab"
    const auto focus = [] { return QApplication::focusWidget(); };
    // After a box or window closes, the main window is active again (as a
    // window manager makes it), its focus where it was.
    const auto backToWindow = [this] {
        W().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
    };
    const auto tabTo = [&](QWidget* target, Qt::Key key = Qt::Key_Tab) {
        for (int step = 0; step < 40 && focus() != target; ++step) {
            ASSERT_NE(focus(), nullptr) << "no focus on the way to a " << target->metaObject()->className();
            QTest::keyClick(focus(), key);
        }
        ASSERT_EQ(focus(), target);
    };
    W().lstTxn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(W().lstTxn, Qt::Key_End);
    QTest::keyClick(W().lstTxn, Qt::Key_Home);
    ASSERT_EQ(model_->choices.ExportType(), W().lstTxn->item(0)->text().toStdString());
    tabTo(W().txtRefNoFrom);
    EXPECT_TRUE(W().optFilter[0]->isChecked());

    // Return on Retrieve Data retrieves (the question answered by Return).
    tabTo(W().cmdRetrieveTxns);
    WhenModal<QMessageBox>([](QMessageBox& box) {
        QTest::keyClick(box.focusWidget() != nullptr ? box.focusWidget() : &box, Qt::Key_Return);
    }, "the question whether to get every record");
    QTest::keyClick(W().cmdRetrieveTxns, Qt::Key_Return);
    ASSERT_GT(model_->grid.DataRowCount(), 0u);
    backToWindow();
    // Return on Select Fields and on Clear Filters; the box that says the
    // filters are cleared is wide enough for its title and a title bar.
    tabTo(W().cmdSelectFields);
    bool mapShown = false;
    WhenModal<FieldMapWindow>([&mapShown](FieldMapWindow& window) {
        mapShown = true;
        QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    }, "the field map window");
    QTest::keyClick(W().cmdSelectFields, Qt::Key_Return);
    EXPECT_TRUE(mapShown);
    backToWindow();
    tabTo(W().cmdClearFilters);
    bool cleared = false;
    WhenModal<QMessageBox>([&cleared](QMessageBox& box) {
        cleared = box.text() == "Filters cleared.";
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        EXPECT_GE(box.width(), title.horizontalAdvance(box.windowTitle()) + QtUserInterface::kTitleBarRoom);
        QTest::keyClick(&box, Qt::Key_Return);
    }, "the box \"Filters cleared.\"");
    QTest::keyClick(W().cmdClearFilters, Qt::Key_Return);
    EXPECT_TRUE(cleared);
    backToWindow();

    // Into the format options either way: on "Tab", the one checked.
    tabTo(W().cmdAbout);
    QTest::keyClick(W().cmdAbout, Qt::Key_Tab);
    EXPECT_EQ(focus(), W().optExport[1]);
    QTest::keyClick(focus(), Qt::Key_Tab);
    ASSERT_EQ(focus(), W().chkOpenExcel);
    if (W().chkOpenExcel->isChecked()) QTest::keyClick(W().chkOpenExcel, Qt::Key_Space);
    QTest::keyClick(W().chkOpenExcel, Qt::Key_Backtab);
    EXPECT_EQ(focus(), W().optExport[1]);
    QTest::keyClick(focus(), Qt::Key_Space);
    EXPECT_TRUE(W().optExport[1]->isChecked());

    const auto exportByKeys = [&](const QString& name) {
        tabTo(W().cmdExportTxns);
        WhenModal<QFileDialog>([&](QFileDialog& dialog) {
            dialog.setDirectory(Q(folders_.documents));
            auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(box, nullptr);
            box->selectAll();
            QTest::keyClicks(box, name);
            QTest::keyClick(box, Qt::Key_Return);
        }, "the save dialog");
        QTest::keyClick(W().cmdExportTxns, Qt::Key_Return);
        backToWindow();
        return platform::ReadFileBytes(folders_.documents / name.toStdString());
    };
    const std::string tabText = exportByKeys("keys.txt");
    EXPECT_NE(tabText.find('\t'), std::string::npos);
    EXPECT_FALSE(tabText.starts_with("PK"));

    // An arrow key, any of them, moves the choice at the first press, round
    // the row: Down to "Excel", shown checked, writes a workbook.
    tabTo(W().optExport[1], Qt::Key_Backtab);
    QTest::keyClick(focus(), Qt::Key_Up);
    EXPECT_TRUE(W().optExport[0]->isChecked());
    QTest::keyClick(focus(), Qt::Key_Left);
    EXPECT_TRUE(W().optExport[2]->isChecked()) << "from the first round to the last";
    QTest::keyClick(focus(), Qt::Key_Right);
    EXPECT_TRUE(W().optExport[0]->isChecked());
    QTest::keyClick(focus(), Qt::Key_Down);
    QTest::keyClick(focus(), Qt::Key_Down);
    ASSERT_TRUE(W().optExport[2]->isChecked());
    EXPECT_EQ(focus(), W().optExport[2]);
    EXPECT_EQ(model_->choices.format, ExportFormat::Excel);
    EXPECT_TRUE(exportByKeys("keys.xlsx").starts_with("PK"));
}

// A Save As with each format chosen and a name of each format typed writes
// the format the name says and shows it chosen; the file reads back as its
// name says, here and (where python3 is installed) in Python's csv module
// or, for a workbook, openpyxl where installed, else its zip.
TEST_F(MainWindowTest, SaveAsWritesTheFormatItsNameSaysAndShowsItChosen) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    if (W().chkOpenExcel->isChecked()) ClickButton(W().chkOpenExcel);
    const std::size_t rows = model_->grid.RowCount();
    const std::size_t columns = model_->grid.ColumnCount();
    // Read back by Python, all in one run (its start is slow on a busy
    // machine): each file's rows, its fewest and most cells and its first
    // title, or for a workbook without openpyxl whether its zip holds one.
    const char* const reader =
        "import sys, csv, zipfile\n"
        "for path in sys.argv[1:]:\n"
        "    if path.endswith('.xlsx'):\n"
        "        try:\n"
        "            import openpyxl\n"
        "        except ImportError:\n"
        "            print('workbook' if 'xl/workbook.xml' in zipfile.ZipFile(path).namelist() else 'none')\n"
        "            continue\n"
        "        table = [list(r) for r in openpyxl.load_workbook(path, read_only=True).active.iter_rows(values_only=True)]\n"
        "    else:\n"
        "        with open(path, newline='', encoding='utf-8') as f:\n"
        "            table = list(csv.reader(f, delimiter='\\t' if path.endswith('.tab') else ','))\n"
        "    print(len(table), min(len(r) for r in table), max(len(r) for r in table), table[0][0])\n";
    const char* const extensions[] = {".csv", ".tab", ".xlsx"};
    QStringList written;
    for (int chosen = 0; chosen < 3; ++chosen) {
        for (int named = 0; named < 3; ++named) {
            const std::string name = "saved-from-" + W().optExport[chosen]->text().toStdString() + extensions[named];
            SCOPED_TRACE(name);
            const std::filesystem::path file = folders_.documents / name;
            ClickButton(W().optExport[chosen]);
            ASSERT_TRUE(W().optExport[chosen]->isChecked());
            QString offered;
            WhenModal<QFileDialog>([&](QFileDialog& dialog) {
                offered = dialog.selectedNameFilter();
                dialog.setDirectory(Q(folders_.documents));
                ChooseInDialog(dialog, file.filename());
            }, "the save dialog");
            QTest::mouseClick(W().cmdExportTxns, Qt::LeftButton);
            EXPECT_EQ(offered, QtNameFilter(ExportFileFilter(ExportFormat(chosen)))) << "the chosen format's type";
            EXPECT_TRUE(W().optExport[named]->isChecked()) << "the format the name says is shown chosen";
            EXPECT_EQ(model_->choices.format, ExportFormat(named));
            if (chosen != named) {
                EXPECT_TRUE(W().sta->text().contains("as its name says")) << W().sta->text().toStdString();
            }
            const std::string bytes = platform::ReadFileBytes(file);
            if (named == 2) {
                EXPECT_TRUE(bytes.starts_with("PK")) << "a zip";
                EXPECT_NE(bytes.find("xl/workbook.xml"), std::string::npos) << "a workbook";
            } else {
                const std::string title = bytes.substr(0, bytes.find("\r\n"));
                EXPECT_EQ(std::size_t(std::count(title.begin(), title.end(), named == 0 ? ',' : '\t')), columns - 1)
                    << title;
            }
            written << Q(file);
        }
    }
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed: the files were not read back in Python";
    QProcess read;
    read.start(python, QStringList{"-c", reader} + written);
    ASSERT_TRUE(read.waitForFinished(120000));
    const QStringList said = QString::fromUtf8(read.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), written.size()) << QString::fromUtf8(read.readAllStandardError()).toStdString();
    const QString whole = QString("%1 %2 %2 ").arg(rows).arg(columns) + Q(model_->grid.Title(0));
    for (qsizetype i = 0; i < said.size(); ++i) {
        if (written[i].endsWith(".xlsx") && said[i] == "workbook") continue;  // without openpyxl: its zip
        EXPECT_EQ(said[i], whole) << written[i].toStdString();
    }
}

// Under en_GB the picker reads and shows dates month first, as the grid
// shows them, and says so; an emptied box says no date was typed, and a
// refusal goes once the box takes a date, the one it held too.
TEST_F(MainWindowTest, DatesGoByTheGridsOrderAndARefusalStaysUntilADateIsTaken) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    OpenWindow();
    ChooseExportType("Invoice");
    ClickButton(W().optFilter[1]);
    TypeDate(W().dtpFrom, "3/5/2024");
    EXPECT_EQ(model_->choices.dateFrom, (CalendarDate{2024, 3, 5}));
    EXPECT_EQ(W().dtpFrom->lineEdit()->text(), "3/5/2024");
    EXPECT_TRUE(W().dtpFrom->lineEdit()->toolTip().contains("month first")) << W().dtpFrom->lineEdit()->toolTip().toStdString();
    TypeDate(W().dtpTo, "3/6/2024");
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 6}));

    QLineEdit* box = W().dtpTo->lineEdit();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(W().sta->text().startsWith("No date was typed.")) << W().sta->text().toStdString();
    EXPECT_EQ(box->text(), "3/6/2024");
    TypeDate(W().dtpTo, "3/7/2024");
    EXPECT_EQ(W().sta->text(), "Idle");

    TypeDate(W().dtpTo, "next week");
    EXPECT_TRUE(W().sta->text().startsWith("\"next week\" is not a date.")) << W().sta->text().toStdString();
    TypeDate(W().dtpTo, "3/7/2024");  // the date it held
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 7}));
    EXPECT_EQ(W().sta->text(), "Idle");
}

// The texts the label showed each time it was painted; `painted` is told
// each as it is painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label_->installEventFilter(this); }
    QStringList texts;
    std::function<void(const QString&)> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint) {
            texts << label_->text();
            if (painted) painted(label_->text());
        }
        return false;
    }

private:
    QLabel* label_;
};

TEST_F(MainWindowTest, ALongRetrievalPaintsItsCountAsItGoes) {
    platform::WriteFileAtomically(Company(), qbsandbox::GenerateCompany({.invoices = 5000, .lines = 1}));
    OpenWindow();
    ChooseExportType("Invoice");
    ClickButton(W().chkSuppress);
    PaintedTexts painted(W().sta);
    RetrieveEverything();
    ASSERT_EQ(model_->grid.DataRowCount(), 5000u);
    const qsizetype counts = std::count_if(painted.texts.begin(), painted.texts.end(), [](const QString& text) {
        return text.startsWith("Loading ") && text.endsWith(" of 5000 transactions..");
    });
    EXPECT_GE(counts, 1) << painted.texts.join(" | ").toStdString();
    // Every phase before the loading is painted too, in its order: the
    // question to QuickBooks, then the answer as it is read, its size so far.
    const auto first = [&painted](const QString& start) {
        return std::find_if(painted.texts.begin(), painted.texts.end(),
                            [&start](const QString& text) { return text.startsWith(start); }) -
               painted.texts.begin();
    };
    const qsizetype asking = first("Asking QuickBooks for Invoice records..");
    const qsizetype receiving = first("Receiving Invoice records from QuickBooks: ");
    const qsizetype loading = first("Loading ");
    EXPECT_LT(asking, receiving) << painted.texts.join(" | ").toStdString();
    EXPECT_LT(receiving, loading) << painted.texts.join(" | ").toStdString();
    const qsizetype sizes = std::count_if(painted.texts.begin(), painted.texts.end(), [](const QString& text) {
        return text.startsWith("Receiving Invoice records from QuickBooks: ") && text.contains(" of ");
    });
    EXPECT_GE(sizes, 1) << painted.texts.join(" | ").toStdString();
}

// The values the progress bar showed each time it was painted.
class PaintedValues : public QObject {
public:
    explicit PaintedValues(QProgressBar* bar) : bar_(bar) { bar_->installEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == bar_ && event->type() == QEvent::Paint && bar_->isVisible()) {
            if (values.empty() || values.back() != bar_->value()) values.push_back(bar_->value());
        }
        return false;
    }

private:
    QProgressBar* bar_;
};

// Through the Web Connector (the QBWC stand-in on loopback HTTPS, QuickBooks
// a sandbox host that takes its time per record), the sample's seven
// invoices in pages of two: the status bar and its progress bar paint the
// count as each page comes, and QBWC's percent rises, 100 only at the end.
TEST_F(MainWindowTest, ARetrievalInPagesPaintsItsCountAndProgressAsThePagesCome) {
    webconnector::testing::TestService service(home_.Path());
    service.settings.pageSize = 2;
    service.settings.port = webconnector::testing::FreeLoopbackPort();
    // The window's start and its retrieval connect one after the other: the second joins the update.
    service.options.times.linger = std::chrono::milliseconds(3000);
    service.options.times.hold = std::chrono::milliseconds(4000);
    AnswerThrough(service);
    webconnector::testing::StandInOptions options = service.StandIn(service.settings.port);
    options.awaitService = std::chrono::seconds(30);
    options.pacePerRecord = std::chrono::milliseconds(40);  // a page of two takes longer than a paint's interval
    webconnector::testing::QbwcStandIn qbwc(options);
    qbwc.Start();
    OpenWindow();
    ChooseExportType("Invoice");
    PaintedTexts painted(W().sta);
    PaintedValues bar(W().pgbReceive);
    RetrieveEverything();
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    const webconnector::testing::UpdateLog log = qbwc.Wait();
    qbsandbox::RegisterSandboxProcessors();
    EXPECT_TRUE(log.failure.empty()) << log.failure;

    QStringList counts;
    for (const QString& text : painted.texts) {
        if (text.startsWith("Receiving Invoice records from QuickBooks: ") && !counts.contains(text)) counts << text;
    }
    EXPECT_EQ(counts, QStringList({"Receiving Invoice records from QuickBooks: 2 of 7..",
                                   "Receiving Invoice records from QuickBooks: 4 of 7..",
                                   "Receiving Invoice records from QuickBooks: 6 of 7..",
                                   "Receiving Invoice records from QuickBooks: 7 of 7.."}))
        << painted.texts.join(" | ").toStdString();
    EXPECT_EQ(bar.values, (std::vector<int>{285, 571, 857, 1000}));
    EXPECT_FALSE(W().pgbReceive->isVisible());
    ASSERT_GE(log.results.size(), 2u);
    EXPECT_TRUE(std::is_sorted(log.results.begin(), log.results.end()));
    EXPECT_LT(log.results[log.results.size() - 2], 100);
    EXPECT_EQ(log.results.back(), 100);
}

// The same through the standing service (quadrel-webconnector serve), the
// program's calls on its socket: the pages fetched ahead and the progress
// told as they come share the one link, every record arrives, and QBWC is
// told done once, at the end.
TEST_F(MainWindowTest, ARetrievalInPagesThroughTheStandingServiceGetsEveryRecord) {
    // The rows the sandbox host gives directly, first.
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    const std::vector<std::vector<std::string>> direct = GridRows();

    webconnector::testing::TestService service(home_.Path());
    service.settings.pageSize = 2;
    std::filesystem::create_directories(home_ / "run");
    env_.Set("XDG_RUNTIME_DIR", (home_ / "run").string());
    webconnector::BridgeTimes times = webconnector::testing::ShortTimes();
    times.linger = std::chrono::milliseconds(3000);
    times.hold = std::chrono::milliseconds(4000);
    webconnector::StandingService standing(service.settings, times, webconnector::ServiceLimits{},
                                           home_ / "run" / "quadrel" / "webconnector.socket");
    service.settings.port = standing.Port();
    AnswerThrough(service);
    webconnector::testing::StandInOptions options = service.StandIn(standing.Port());
    options.awaitService = std::chrono::seconds(30);
    options.pacePerRecord = std::chrono::milliseconds(20);  // the next page is asked for while one is read
    webconnector::testing::QbwcStandIn qbwc(options);
    qbwc.Start();
    PaintedTexts painted(W().sta);
    RetrieveEverything();
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    const webconnector::testing::UpdateLog log = qbwc.Wait();
    qbsandbox::RegisterSandboxProcessors();
    EXPECT_TRUE(log.failure.empty()) << log.failure;
    const std::vector<std::vector<std::string>> paged = GridRows();
    EXPECT_EQ(paged, direct);
    EXPECT_GE(log.requests.size(), 4u) << "the seven invoices in pages of two";
    EXPECT_TRUE(painted.texts.contains("Receiving Invoice records from QuickBooks: 7 of 7.."))
        << painted.texts.join(" | ").toStdString();
    ASSERT_FALSE(log.results.empty());
    EXPECT_EQ(std::count(log.results.begin(), log.results.end(), 100), 1);
    EXPECT_EQ(log.results.back(), 100);
    EXPECT_EQ(log.closeAnswer, "Complete");
}

// A window left open holds nothing on the standing service, after its
// start-up as after a retrieval: an unattended export started meanwhile
// (the built program, as a scheduler starts it) is served by QBWC's next
// update once the window's linger is over, and writes what the direct
// export writes; the window's next retrieval is served after it.
TEST_F(MainWindowTest, AWindowLeftOpenLetsTheScheduledExportsThroughTheStandingService) {
    const std::filesystem::path run = home_ / "run";
    std::filesystem::create_directories(run);
    const std::filesystem::path scheduled = home_ / "scheduled";  // the scheduled runs' settings
    // An unattended export of the invoices into `name`, what it wrote.
    const auto exportRun = [&](const std::string& name, const std::string& processor) {
        const std::filesystem::path folder = home_ / name;
        std::filesystem::create_directories(folder);
        std::map<std::string, std::string> environment = {
            {"HOME", home_.Path().string()},
            {"XDG_CONFIG_HOME", scheduled.string()},
            {"XDG_DATA_HOME", (folder / "data").string()},
            {"XDG_RUNTIME_DIR", run.string()},
            {"QBSANDBOX_COMPANY", Company().string()},
            {"QBSANDBOX_QBW_INI", (home_ / "qbw.ini").string()},
            {"QUADREL_REQUEST_PROCESSOR", processor},
            {"PATH", "/usr/bin:/bin"},
        };
        for (const char* passed : {"QBSANDBOX_QBXML_DIR", "TSAN_OPTIONS"}) {
            if (const char* value = std::getenv(passed)) environment[passed] = value;
        }
        const tessaly::testing::ProgramRun exported = tessaly::testing::RunProgram(
            TESSALY_EXPORTER,
            {"/AUTORUN", "/TXN=Invoice", "/EXPORTFORMAT=CSV", "/NOEXCEL", "/FILENAME=" + (folder / "invoices.csv").string()},
            environment, folder, std::chrono::seconds(90));
        EXPECT_EQ(exported.status, 0) << name << ": " << exported.err;
        return platform::FileExists(folder / "invoices.csv") ? platform::ReadFileBytes(folder / "invoices.csv")
                                                             : std::string();
    };
    const std::string direct = exportRun("direct", "sandbox");
    ASSERT_FALSE(direct.empty());

    webconnector::testing::TestService service(home_.Path());
    service.settings.pageSize = 2;
    env_.Set("XDG_RUNTIME_DIR", run.string());
    webconnector::BridgeTimes times = webconnector::testing::ShortTimes();
    times.linger = std::chrono::milliseconds(1000);
    webconnector::StandingService standing(service.settings, times, webconnector::ServiceLimits{},
                                           run / "quadrel" / "webconnector.socket");
    service.settings.port = standing.Port();
    std::filesystem::create_directories(scheduled / "quadrel");
    platform::WriteFileAtomically(
        scheduled / "quadrel" / "webconnector.ini",
        "[WebConnector]\nRequestProcessor=webconnector\nPort=" + std::to_string(standing.Port()) + "\nUserName=" +
            webconnector::testing::kTestUser + "\nPasswordHash=" + webconnector::testing::TestPasswordHash() +
            "\nCertificate=" + service.certificate.certificate.string() + "\nPrivateKey=" +
            service.certificate.privateKey.string() + "\nWaitSeconds=30\nPageSize=2\n");
    AnswerThrough(service);
    webconnector::testing::QbwcAutoRun autoRun([&] { return service.StandIn(standing.Port()); },
                                               std::chrono::milliseconds(100));

    OpenWindow();  // its start-up's session, left open
    EXPECT_EQ(exportRun("after-start-up", "webconnector"), direct);
    ChooseExportType("Invoice");
    RetrieveEverything();
    const std::vector<std::vector<std::string>> rows = GridRows();
    EXPECT_EQ(exportRun("after-retrieval", "webconnector"), direct);
    RetrieveEverything();
    EXPECT_EQ(GridRows(), rows);
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    for (const webconnector::testing::UpdateLog& update : autoRun.Stop()) {
        EXPECT_TRUE(update.failure.empty()) << update.failure;
        EXPECT_NE(update.closeAnswer.rfind("The application failed", 0), 0u) << update.closeAnswer;
    }
    qbsandbox::RegisterSandboxProcessors();
}

TEST_F(MainWindowTest, EveryRefusedSwitchIsShownWhole) {
    OpenWindow({"/TXN=Invoices", "/EXPORTFORMAT=PDF"});
    QTextDocument tooltip;
    tooltip.setHtml(W().sta->toolTip());
    const QStringList messages = tooltip.toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(messages.size(), 2) << tooltip.toPlainText().toStdString();
    EXPECT_TRUE(messages[0].startsWith("TXN=Invoices: no such export type. TXN takes one of \"Account List\", "))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("\".")) << messages[0].toStdString();
    EXPECT_EQ(messages[1], "EXPORTFORMAT=PDF: not an export format. EXPORTFORMAT takes CSV, TAB or EXCEL.");
    EXPECT_EQ(W().sta->text(), messages.join("  "));
    // However long, the status does not widen the window.
    EXPECT_LT(W().minimumSizeHint().width(), W().fontMetrics().horizontalAdvance(messages[0]));
}

// Runs `look` on the window once `cancel` is up, then clicks it unless
// told not to.
void WhenCancelShown(QPushButton* cancel, std::function<void()> look, bool click = true) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, cancel, look = std::move(look), click] {
        if (!cancel->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        look();
        if (click) QTest::mouseClick(cancel, Qt::LeftButton);
    });
    timer->start(10);
}

// Answers the next box with OK, keeping its text.
void WhenBox(QString& text, std::string what) {
    WhenModal<QMessageBox>([&text](QMessageBox& box) {
        text = box.text();
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    }, std::move(what));
}

// The window closed while QBWC has the retrieval's request and never brings
// its answer: the window goes within seconds, no box waits for anybody, and
// QBWC is told the update failed.
TEST_F(MainWindowTest, TheWindowClosedDuringARequestQbwcNeverAnswersGoesAtOnce) {
    webconnector::testing::TestService service(home_.Path());
    service.settings.port = webconnector::testing::FreeLoopbackPort();
    service.options.times.linger = std::chrono::milliseconds(3000);
    AnswerThrough(service);
    std::atomic<bool> held{true};
    webconnector::testing::StandInOptions options = service.StandIn(service.settings.port);
    options.awaitService = std::chrono::seconds(30);
    options.failRequest = [&held](const std::string& request) -> std::optional<webconnector::testing::QuickBooksFailure> {
        if (request.find("<InvoiceQueryRq") == std::string::npos) return std::nullopt;
        for (int i = 0; i < 3000 && held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::nullopt;
    };
    webconnector::testing::QbwcStandIn qbwc(options);
    qbwc.Start();
    OpenWindow();
    ChooseExportType("Invoice");
    std::optional<std::chrono::steady_clock::time_point> closedAt;
    WhenCancelShown(W().cmdCancelWait, [&] {
        closedAt = std::chrono::steady_clock::now();
        W().close();
    }, false);
    ClickButton(W().optFilter[0]);
    WhenModal<QMessageBox>([](QMessageBox& box) {
        QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
    }, "the question whether to get every record");
    QTest::mouseClick(W().cmdRetrieveTxns, Qt::LeftButton);
    ASSERT_TRUE(closedAt.has_value()) << "the request's wait was never shown";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !W().isVisible(); }, 5000)) << "the window stayed";
    EXPECT_LT(std::chrono::steady_clock::now() - *closedAt, std::chrono::seconds(5));
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr) << "a box waits for a user who has left";
    window_.reset();
    model_.reset();
    quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
    held = false;
    const webconnector::testing::UpdateLog log = qbwc.Wait();
    qbsandbox::RegisterSandboxProcessors();
    ASSERT_FALSE(log.results.empty());
    EXPECT_LT(log.results.back(), 0) << "QBWC was not told the update failed";
}

TEST_F(MainWindowTest, WhileQuickBooksIsAwaitedAtStartTheSplashShowsTheWaitWithACancel) {
    const auto plan = AwaitQuickBooks({.firstAwaited = 1, .ticks = 2000, .comes = false});
    SplashWindow splash(SplashTextsFor(ProgramEdition{}));
    MakeUnderSplash(splash);
    QString shown;
    QString status;
    WhenCancelShown(splash.cancel, [&] {
        shown = splash.waiting->text();
        status = W().sta->text();
    });
    QString told;
    WhenBox(told, "the box of the cancelled wait");
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    EXPECT_EQ(shown.toStdString(), kAwaitedText);
    EXPECT_EQ(status.toStdString(), kAwaitedText);
    EXPECT_GE(plan->cancelledAt, 0) << "the Cancel ended the wait";
    EXPECT_TRUE(told.contains("Could not access QuickBooks.")) << told.toStdString();
    EXPECT_TRUE(told.contains("cancelled")) << told.toStdString();
    EXPECT_FALSE(splash.cancel->isVisible());
    EXPECT_FALSE(splash.waiting->isVisible());
    model_->Unload();
}

// A standing service that reads the program's hello and never answers:
// the splash shows the wait for it, naming it, and its Cancel ends the
// wait within a second, with the box saying so.
TEST_F(MainWindowTest, AStuckStandingServiceIsShownAsTheWaitAndCancelEndsIt) {
    const std::filesystem::path socketPath = home_ / "run" / "quadrel" / "webconnector.socket";
    std::filesystem::create_directories(socketPath.parent_path());
    std::filesystem::permissions(socketPath.parent_path(), std::filesystem::perms::owner_all);
    env_.Set("XDG_RUNTIME_DIR", (home_ / "run").string());
    std::optional<webconnector::testing::StuckService> stuck(std::in_place, socketPath, true);
    webconnector::testing::TestService service(home_.Path());
    service.settings.port = webconnector::testing::FreeLoopbackPort();
    AnswerThrough(service);

    SplashWindow splash(SplashTextsFor(ProgramEdition{}));
    MakeUnderSplash(splash);
    QString shown;
    std::chrono::steady_clock::time_point cancelledAt;
    WhenCancelShown(splash.cancel, [&] {
        shown = splash.waiting->text();
        cancelledAt = std::chrono::steady_clock::now();
    });
    QString told;
    std::chrono::steady_clock::time_point boxAt;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        boxAt = std::chrono::steady_clock::now();
        told = box.text();
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    }, "the box of the cancelled wait");
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    stuck.reset();
    EXPECT_TRUE(shown.startsWith(Q("Waiting for the standing Web Connector service (quadrel-webconnector serve) at " +
                                   socketPath.string() + ", which does not answer")))
        << shown.toStdString();
    EXPECT_LT(boxAt - cancelledAt, std::chrono::seconds(1));
    EXPECT_TRUE(told.contains("cancelled")) << told.toStdString();
    model_->Unload();
    qbsandbox::RegisterSandboxProcessors();
}

TEST_F(MainWindowTest, WhileQuickBooksIsAwaitedForARetrievalTheStatusBarHoldsTheWaitWithACancel) {
    OpenWindow();
    ChooseExportType("Invoice");
    const auto plan = AwaitQuickBooks({.firstAwaited = 1, .ticks = 2000, .comes = false});
    EXPECT_FALSE(W().cmdCancelWait->isVisible());
    QString shown;
    bool held = false;
    WhenCancelShown(W().cmdCancelWait, [&] {
        shown = W().sta->text();
        held = !W().lstTxn->isEnabled() && W().cmdExit->isEnabled();
    });
    QString told;
    ClickButton(W().optFilter[0]);
    WhenModal<QMessageBox>([&told](QMessageBox& box) {
        QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
        WhenBox(told, "the box of the cancelled wait");
    }, "the question whether to get every record");
    QTest::mouseClick(W().cmdRetrieveTxns, Qt::LeftButton);
    EXPECT_EQ(shown.toStdString(), kAwaitedText);
    EXPECT_TRUE(held) << "only the Cancel and Exit take input while QuickBooks is awaited";
    EXPECT_TRUE(W().isVisible());
    EXPECT_GE(plan->cancelledAt, 0);
    EXPECT_TRUE(told.contains("cancelled")) << told.toStdString();
    EXPECT_FALSE(W().cmdCancelWait->isVisible());
    EXPECT_TRUE(W().lstTxn->isEnabled());
    EXPECT_EQ(model_->grid.DataRowCount(), 0u);
}

TEST_F(MainWindowTest, TheSplashWaitTakesTheKeyboardAndEndsByKeyOrClose) {
    struct Case {
        const char* how;
        std::optional<Qt::Key> key;  // none: the window is closed
    };
    for (const Case& c : {Case{"Escape", Qt::Key_Escape}, Case{"Return", Qt::Key_Return},
                          Case{"Space", Qt::Key_Space}, Case{"closing the splash", std::nullopt}}) {
        SCOPED_TRACE(c.how);
        const auto plan = AwaitQuickBooks({.firstAwaited = 1, .ticks = 2000, .comes = false});
        SplashWindow splash(SplashTextsFor(ProgramEdition{}));
        MakeUnderSplash(splash);
        QString shown;
        bool focused = false;
        WhenCancelShown(splash.cancel, [&] {
            shown = splash.waiting->text();
            focused = QApplication::activeWindow() == &splash && splash.cancel->hasFocus();
            // Where the keyboard is, as a user's key goes.
            QWidget* focused = QApplication::focusWidget();
            if (c.key) QTest::keyClick(focused != nullptr ? focused : splash.cancel, *c.key);
            else splash.close();
        }, false);
        QString told;
        WhenBox(told, "the box of the cancelled wait");
        EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
        EXPECT_EQ(shown.toStdString(), kAwaitedText);
        EXPECT_TRUE(focused) << "the splash and its Cancel take the keyboard with the wait";
        EXPECT_GE(plan->cancelledAt, 0);
        EXPECT_TRUE(told.contains("Could not access QuickBooks.")) << told.toStdString();
        EXPECT_TRUE(told.contains("cancelled")) << told.toStdString();
        EXPECT_FALSE(splash.cancel->isVisible());
        EXPECT_FALSE(splash.waiting->isVisible());
        EXPECT_TRUE(splash.isVisible()) << "the start closes the splash, not the wait";
        model_->Unload();
        window_.reset();
    }
}

// "Retrieve Data" with the filter as it stands (the range get all left:
// no question).
void ClickRetrieve(MainWindow& window) { QTest::mouseClick(window.cmdRetrieveTxns, Qt::LeftButton); }

TEST_F(MainWindowTest, ARetrievalWaitCancelledByEscapeLeavesTheWindowAsItWas) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    const std::vector<std::vector<std::string>> rows = GridRows();
    const int shownRows = W().fg->model()->rowCount();
    ASSERT_GT(shownRows, 0);
    // The window is active again after the question (as a window manager
    // makes it); the user looks at the names filter, then retrieves again.
    W().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
    ShowNamesFilter();
    const auto plan = AwaitQuickBooks({.firstAwaited = 1, .ticks = 2000, .comes = false});
    bool cancelFocused = false;
    bool held = false;
    int rowsDuringWait = -1;
    int tabDuringWait = -1;
    WhenCancelShown(W().cmdCancelWait, [&] {
        cancelFocused = W().cmdCancelWait->hasFocus();
        held = !W().lstTxn->isEnabled() && !W().fg->isEnabled() && !W().cmdRetrieveTxns->isEnabled() &&
               W().cmdExit->isEnabled();
        rowsDuringWait = W().fg->model()->rowCount();
        tabDuringWait = W().tabFilter->currentIndex();
        if (QWidget* focused = QApplication::focusWidget()) QTest::keyClick(focused, Qt::Key_Escape);
        else QTest::keyClick(&W(), Qt::Key_Escape);
    }, false);
    QString told;
    WhenBox(told, "the box of the cancelled wait");
    ClickRetrieve(W());
    EXPECT_GE(plan->cancelledAt, 0) << "Escape cancelled the wait";
    EXPECT_TRUE(cancelFocused);
    EXPECT_TRUE(held) << "only Cancel and Exit take input while QuickBooks is awaited";
    EXPECT_EQ(rowsDuringWait, shownRows) << "the rows stay on screen while QuickBooks is awaited";
    EXPECT_EQ(tabDuringWait, kNamesFilterTab);
    EXPECT_TRUE(told.contains("cancelled")) << told.toStdString();
    // Row for row as before, on screen and in the grid, the filter display too.
    ASSERT_EQ(model_->grid.RowCount(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(Row(r), rows[r]) << "row " << r;
    EXPECT_EQ(W().fg->model()->rowCount(), shownRows);
    EXPECT_EQ(W().tabFilter->currentIndex(), kNamesFilterTab);
    EXPECT_EQ(W().txtRefNoTo->text(), "ZZZZ");
    const QString status = W().sta->text();
    EXPECT_TRUE(status.startsWith("Nothing new was retrieved: Could not access QuickBooks.")) << status.toStdString();
    EXPECT_TRUE(status.contains("cancelled")) << status.toStdString();
    EXPECT_TRUE(W().lstTxn->isEnabled());
    EXPECT_FALSE(W().cmdCancelWait->isVisible());
    EXPECT_EQ(W().focusWidget(), W().cmdRetrieveTxns);
    // The next retrieval that reaches QuickBooks shows its own rows.
    AwaitQuickBooks({.firstAwaited = 1, .ticks = 1, .comes = true});
    ClickRetrieve(W());
    EXPECT_EQ(model_->grid.RowCount(), rows.size());
    EXPECT_EQ(W().tabFilter->currentIndex(), model_->Layout().filterTab);
    EXPECT_EQ(W().sta->text(), "Idle");
}

// QuickBooks behind a Web Connector that stops calling once the session is
// open: every request fails as the Web Connector processor's then fails.
class StoppedCallingSandbox : public qbsandbox::SandboxProcessor {
public:
    platform::ResponsePieces Answer(const std::string&, const std::string&, platform::ResponseSink*) override {
        platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, "WebConnector",
                                      "The QuickBooks Web Connector stopped calling https://localhost:8443/qbwc.");
    }
};

// However a retrieval fails before its rows come (QuickBooks refuses the
// query, the Web Connector stops calling, the wait for it is cancelled),
// the status bar says that nothing new came and why, over the rows shown
// before.
TEST_F(MainWindowTest, ARetrievalThatFailsSaysWhyOverTheRowsShownBefore) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    const std::vector<std::vector<std::string>> rows = GridRows();
    const int shownRows = W().fg->model()->rowCount();
    const auto register_ = [](const platform::RequestProcessorFactory& make) {
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, make);
        }
    };
    struct Case {
        const char* how;
        std::function<void()> arrange;
        const char* reason;
    };
    const auto requests = std::make_shared<std::vector<std::string>>();
    const Case cases[] = {
        {"QuickBooks refuses the query",
         [&] {
             register_([requests] { return std::make_shared<WatchedSandbox>("InvoiceQueryRq", kNotEnabled, requests); });
         },
         kNotEnabled.message},
        {"the Web Connector stops calling",
         [&] { register_([] { return std::make_shared<StoppedCallingSandbox>(); }); },
         "The QuickBooks Web Connector stopped calling"},
        {"the wait is cancelled",
         [&] {
             AwaitQuickBooks({.firstAwaited = 1, .ticks = 2000, .comes = false});
             WhenCancelShown(W().cmdCancelWait, [] {});
         },
         "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.arrange();
        QString told;
        WhenBox(told, "the box of the failure");
        ClickRetrieve(W());
        EXPECT_TRUE(told.contains(c.reason)) << told.toStdString();
        const QString status = W().sta->text();
        EXPECT_TRUE(status.startsWith("Nothing new was retrieved: ")) << status.toStdString();
        EXPECT_TRUE(status.contains(c.reason)) << status.toStdString();
        ASSERT_EQ(model_->grid.RowCount(), rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(Row(r), rows[r]) << "row " << r;
        EXPECT_EQ(W().fg->model()->rowCount(), shownRows);
        qbsandbox::RegisterSandboxProcessors();
    }
}

// Exit and the window's close while the retrieval's session waits for QBWC
// to call in, and while its request waits for QuickBooks' answer (the
// buttons locked for the retrieval): the program ends, no box first.
TEST_F(MainWindowTest, ExitOrClosingWhileQuickBooksIsAwaitedEndsTheProgram) {
    struct Case {
        const char* how;
        bool byExit;
        const char* request;  // the request whose answer is awaited; empty: the session's start
    };
    const Case cases[] = {{"Exit during the session's start", true, ""},
                          {"closing during the session's start", false, ""},
                          {"Exit during a request", true, "InvoiceQueryRq"},
                          {"closing during a request", false, "InvoiceQueryRq"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const bool byExit = c.byExit;
        qbsandbox::RegisterSandboxProcessors();  // the start reaches QuickBooks at once
        OpenWindow();
        ChooseExportType("Invoice");
        const auto plan = AwaitQuickBooks({.firstAwaited = 1, .ticks = 2000, .comes = false, .request = c.request});
        bool exitUsable = false;
        bool keptWhileConnecting = false;
        WhenCancelShown(W().cmdCancelWait, [&] {
            exitUsable = W().cmdExit->isEnabled();
            if (byExit) ClickButton(W().cmdExit);
            else W().close();
            // Nothing is closed under the connection under way.
            keptWhileConnecting = W().isVisible() && model_->Connection().SessionOpened();
        }, false);
        // No box stands between the user and the end: any that came is noted
        // and answered.
        QStringList boxes;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        ClickButton(W().optFilter[0]);
        WhenModal<QMessageBox>([&watch](QMessageBox& box) {
            QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
            watch.start(10);
        }, "the question whether to get every record");
        ClickRetrieve(W());
        EXPECT_TRUE(exitUsable);
        EXPECT_TRUE(keptWhileConnecting);
        EXPECT_GE(plan->cancelledAt, 0) << "the wait was cancelled first";
        EXPECT_TRUE(QTest::qWaitFor([this] { return !W().isVisible(); }, 5000)) << "the window closes";
        watch.stop();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
        EXPECT_FALSE(model_->Connection().SessionOpened()) << "the program's sessions end with the window";
        window_.reset();
    }
}

// Notes and answers every box that comes while it lives: Yes where the box
// has it, else OK.
class EveryBoxAnswered {
public:
    EveryBoxAnswered() {
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->done(box->standardButtons() & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok);
            }
        });
        watch_.start(10);
    }
    QStringList texts;

private:
    QTimer watch_;
};

TEST_F(MainWindowTest, ReturnAfterAMouseStartedRetrievalNeverClearsTheFilters) {
    OpenWindow();
    ChooseExportType("Invoice");
    int retrievals = 0;
    const auto redraw = model_->hooks.redraw;
    model_->hooks.redraw = [&retrievals, redraw](bool on) {
        retrievals += on ? 0 : 1;
        redraw(on);
    };
    RetrieveEverything();
    ASSERT_EQ(retrievals, 1);
    // Any box that comes from here on is noted and answered.
    EveryBoxAnswered answered;
    QStringList& boxes = answered.texts;
    W().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
    EXPECT_EQ(QApplication::focusWidget(), W().cmdRetrieveTxns) << "back where the click left it";
    boxes.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(retrievals, 2) << "Return retrieves again";
    EXPECT_FALSE(boxes.contains("Filters cleared.")) << boxes.join(" | ").toStdString();

    // After the field map's OK locks Select Fields, Return changes nothing.
    WhenModal<FieldMapWindow>([](FieldMapWindow& map) {
        map.Session().map.saveMap = false;
        map.OkClicked();
    }, "the field map window");
    ClickButton(W().cmdSelectFields);
    ASSERT_FALSE(W().cmdSelectFields->isEnabled());
    W().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
    QWidget* focused = QApplication::focusWidget();
    EXPECT_NE(focused, W().cmdClearFilters);
    boxes.clear();
    const std::size_t rows = model_->grid.RowCount();
    if (focused != nullptr) QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_EQ(retrievals, 2);
    EXPECT_EQ(model_->grid.RowCount(), rows);
}

// Clear Filters and Requery are locked while a retrieval runs: a press on
// them then changes neither the filter the retrieval reads nor its rows.
TEST_F(MainWindowTest, ClearFiltersDuringARetrievalChangesNothingItAskedFor) {
    // The invoices of one customer.
    std::string name;
    int checked = -1;
    ASSERT_NO_FATAL_FAILURE(TickTheFirstInvoicesCustomer(name, checked));
    const auto customer = model_->grid.FindColumn("Customer");
    QListWidget* names = NamesList();
    bool lockedMidway = false;
    EveryBoxAnswered answered;
    const QStringList& boxes = answered.texts;
    const auto redraw = model_->hooks.redraw;
    model_->hooks.redraw = [&, redraw](bool on) {
        if (!on) {
            lockedMidway = !W().cmdClearFilters->isEnabled() && !W().cmdRequery[0]->isEnabled();
            ClickButton(W().cmdClearFilters);
            model_->ClearFilters();
            model_->Requery(kNamesFilterTab);
        }
        redraw(on);
    };
    ClickRetrieve(W());
    EXPECT_TRUE(lockedMidway);
    EXPECT_FALSE(boxes.contains("Filters cleared.")) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(model_->lists.names.IsChecked(std::size_t(checked)));
    EXPECT_EQ(names->item(checked)->checkState(), Qt::Checked);
    ASSERT_GT(model_->grid.DataRowCount(), 0u);
    for (std::size_t r = 1; r < model_->grid.RowCount(); ++r) EXPECT_EQ(model_->grid.Cell(r, *customer), name);
    EXPECT_TRUE(W().cmdClearFilters->isEnabled() && W().cmdRequery[0]->isEnabled()) << "free again after it";
}

// The sample's invoices in pages of two through the Web Connector (the
// QBWC stand-in, QuickBooks the sandbox host), a page every 0.1 s.
class PagedInvoices {
public:
    explicit PagedInvoices(const std::filesystem::path& home) : service_(home) {
        service_.settings.pageSize = 2;
        service_.settings.port = webconnector::testing::FreeLoopbackPort();
        service_.options.times.linger = std::chrono::milliseconds(3000);
        service_.options.times.hold = std::chrono::milliseconds(4000);
        for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
            platform::RegisterRequestProcessor(name, [this] { return service_.NewProcessor(); });
        }
        webconnector::testing::StandInOptions options = service_.StandIn(service_.settings.port);
        options.awaitService = std::chrono::seconds(30);
        options.pacePerRecord = std::chrono::milliseconds(50);
        qbwc_.emplace(options);
        qbwc_->Start();
    }
    // The program's session ends; QBWC's update with it.
    ~PagedInvoices() {
        quadrel::QuadrelGlobals::QBConnection()->CloseConnection();
        qbwc_->Wait();
        qbsandbox::RegisterSandboxProcessors();
    }
    PagedInvoices(const PagedInvoices&) = delete;
    PagedInvoices& operator=(const PagedInvoices&) = delete;

private:
    webconnector::testing::TestService service_;
    std::optional<webconnector::testing::QbwcStandIn> qbwc_;
};

// Clicks on another export type and on Clear Filters, made while a
// retrieval runs (posted as a user's clicks reach the program): after it
// the type retrieved and its rows are shown and the filters are as they
// were, whether the rows came at once or in pages through the Web
// Connector.
TEST_F(MainWindowTest, ClicksMadeDuringARetrievalAreNeverCarriedOutAfterIt) {
    // The invoices of one customer.
    std::string name;
    int checked = -1;
    ASSERT_NO_FATAL_FAILURE(TickTheFirstInvoicesCustomer(name, checked));
    QListWidget* names = NamesList();
    EveryBoxAnswered answered;
    const QStringList& boxes = answered.texts;
    ClickRetrieve(W());
    const std::vector<std::vector<std::string>> rows = GridRows();
    ASSERT_GT(model_->grid.DataRowCount(), 0u);
    QListWidgetItem* other = W().lstTxn->findItems("Customer List", Qt::MatchExactly).value(0);
    ASSERT_NE(other, nullptr);
    W().lstTxn->scrollToItem(other);
    const auto clickAway = [this, other] {
        testing::PostClick(W().lstTxn->viewport(), W().lstTxn->visualItemRect(other).center());
        testing::PostClick(W().cmdClearFilters);
    };
    const auto expectNothingDone = [&](const char* how) {
        SCOPED_TRACE(how);
        QApplication::processEvents();  // nothing of the clicks is left to come either
        EXPECT_EQ(model_->choices.ExportType(), "Invoice");
        EXPECT_EQ(W().lstTxn->currentItem()->text(), "Invoice");
        EXPECT_EQ(GridRows(), rows);
        EXPECT_EQ(W().fg->model()->rowCount(), int(rows.size()) - 1);
        EXPECT_TRUE(model_->lists.names.IsChecked(std::size_t(checked)));
        EXPECT_EQ(names->item(checked)->checkState(), Qt::Checked);
        EXPECT_FALSE(boxes.contains("Filters cleared.")) << boxes.join(" | ").toStdString();
    };

    // The rows at once: the clicks come while the rows are read.
    const auto redraw = model_->hooks.redraw;
    model_->hooks.redraw = [&, redraw](bool on) {
        if (!on) clickAway();
        redraw(on);
    };
    ClickRetrieve(W());
    expectNothingDone("the rows at once");
    model_->hooks.redraw = redraw;

    // In pages: the clicks come as the first page is counted.
    {
        PagedInvoices paged(home_.Path());
        PaintedTexts painted(W().sta);
        painted.painted = [&clickAway](const QString& text) {
            if (text.startsWith("Receiving Invoice records from QuickBooks: 2 of ")) clickAway();
        };
        ClickRetrieve(W());
        ASSERT_TRUE(painted.texts.contains("Receiving Invoice records from QuickBooks: 7 of 7.."))
            << painted.texts.join(" | ").toStdString();
    }
    expectNothingDone("in pages");
}

// Pages that come every 0.1 s through the Web Connector: the Cancel shown
// beside their count, pressed while they come, ends the retrieval at the
// next page as a cancel, and the rows shown before stay.
TEST_F(MainWindowTest, CancelWhilePagesComeEndsTheRetrievalAtTheNextPage) {
    OpenWindow();
    ChooseExportType("Invoice");
    RetrieveEverything();
    const std::vector<std::vector<std::string>> rows = GridRows();
    EveryBoxAnswered answered;
    PaintedTexts painted(W().sta);
    std::optional<bool> cancelShown;
    {
        PagedInvoices paged(home_.Path());
        painted.painted = [&](const QString& text) {
            if (cancelShown || text != "Receiving Invoice records from QuickBooks: 4 of 7..") return;
            cancelShown = W().cmdCancelWait->isVisible() && !W().lstTxn->isEnabled();
            testing::PostClick(W().cmdCancelWait);
        };
        ClickRetrieve(W());
    }
    EXPECT_EQ(cancelShown, true) << "the Cancel beside the count, the window held";
    const QStringList counts = painted.texts.filter("Receiving Invoice records from QuickBooks: ");
    EXPECT_TRUE(counts.contains("Receiving Invoice records from QuickBooks: 4 of 7..")) << counts.join(" | ").toStdString();
    EXPECT_FALSE(counts.contains("Receiving Invoice records from QuickBooks: 6 of 7..")) << counts.join(" | ").toStdString();
    const QString status = W().sta->text();
    EXPECT_TRUE(status.startsWith("Nothing new was retrieved: ")) << status.toStdString();
    EXPECT_TRUE(status.contains("cancelled")) << status.toStdString();
    EXPECT_EQ(GridRows(), rows);
    EXPECT_EQ(W().fg->model()->rowCount(), int(rows.size()) - 1);
    EXPECT_FALSE(W().cmdCancelWait->isVisible());
    EXPECT_TRUE(W().lstTxn->isEnabled());
}

// A filter list filled while QuickBooks' answer does not come (QBWC does
// not call): the wait's text stands in the status bar beside its Cancel,
// the window held but for Exit; Cancel ends the wait within a second, and
// the window's close and Exit end the program within seconds, no box
// standing in the way.
TEST_F(MainWindowTest, AFilterListAwaitingQuickBooksCanBeLeftAsARetrievalCan) {
    struct Case {
        const char* how;
        std::function<void(MainWindow&)> leave;
        bool ends;  // the program ends
    };
    const Case cases[] = {
        {"Cancel", [](MainWindow& w) { testing::PostClick(w.cmdCancelWait); }, false},
        {"the window's close", [](MainWindow& w) { w.close(); }, true},
        {"Exit", [](MainWindow& w) { testing::PostClick(w.cmdExit); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The window's own session asks for the names.
        const auto plan = AwaitQuickBooks({.ticks = 2000, .request = "CustomerQueryRq"});
        OpenWindow();
        ChooseExportType("Invoice");
        QString shown;
        bool held = false;
        std::chrono::steady_clock::time_point leftAt;
        WhenCancelShown(W().cmdCancelWait, [&] {
            shown = W().sta->text();
            held = !W().lstTxn->isEnabled() && !W().tabFilter->isEnabled() && W().cmdExit->isEnabled();
            leftAt = std::chrono::steady_clock::now();
            c.leave(W());
        }, false);
        QStringList boxes;
        std::optional<std::chrono::steady_clock::time_point> boxAt;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (!boxAt) boxAt = std::chrono::steady_clock::now();
                boxes << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        watch.start(10);
        ShowNamesFilter();
        EXPECT_EQ(shown.toStdString(), kAnswerAwaitedText);
        EXPECT_TRUE(held) << "only the Cancel and Exit take input while QuickBooks is awaited";
        EXPECT_GE(plan->cancelledAt, 0) << "the wait was given up";
        if (c.ends) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !W().isVisible(); }, 5000)) << "the window closes";
            EXPECT_LT(std::chrono::steady_clock::now() - leftAt, std::chrono::seconds(5));
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&boxAt] { return boxAt.has_value(); }, 5000)) << "the failure's box";
            if (boxAt) {
                EXPECT_LT(*boxAt - leftAt, std::chrono::seconds(1));
            }
            EXPECT_TRUE(W().isVisible());
            EXPECT_FALSE(W().cmdCancelWait->isVisible());
            EXPECT_TRUE(W().lstTxn->isEnabled());
        }
        watch.stop();
        window_.reset();
    }
}

// Names with blanks typed into each filter list and into the export list:
// each reaches its entry, and no entry is ticked or unticked by the typing;
// Space alone, once the typing ended, still ticks the current entry.
TEST_F(MainWindowTest, NamesWithBlanksTypedIntoTheListsReachTheirEntriesAndTickNothing) {
    OpenWindow();
    ChooseExportType("Check");  // a type whose accounts are listed
    // One search however slowly the machine takes the keys.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(600000);
    const auto checks = [this] {
        std::vector<bool> all;
        for (const FilterList* list : {&model_->lists.names, &model_->lists.accounts, &model_->lists.classes}) {
            for (std::size_t e = 0; e < list->Count(); ++e) all.push_back(list->IsChecked(e));
        }
        return all;
    };
    struct Case {
        int tab;  // the filter list's tab; -1 the export list
        const char* typed;
        const char* entry;
    };
    const Case cases[] = {
        {kNamesFilterTab, "Keith P", "Keith Palmer [C]"},
        {kNamesFilterTab, "abercrombie & kent:p", "Abercrombie & Kent:Patio [C]"},
        {kAccountsFilterTab, "Bank Account 2", "Bank Account 2"},
        {kAccountsFilterTab, "Sales Tax", "Sales Tax Payable"},
        {kClassesFilterTab, "Retired D", "Retired Division"},
        {-1, "Sales Receipt", "Sales Receipt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QListWidget* list = c.tab < 0 ? W().lstTxn : ShowFilterList(c.tab);
        ASSERT_GT(list->count(), 0);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);  // the search starts afresh
        const std::vector<bool> before = checks();
        QTest::keyClicks(list, c.typed);
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(list->currentItem()->text(), c.entry);
        EXPECT_EQ(checks(), before);
    }
    EXPECT_EQ(model_->choices.ExportType(), "Sales Receipt");
    QListWidget* classes = ShowFilterList(kClassesFilterTab);
    classes->setFocus();
    QTest::keyClick(classes, Qt::Key_End);  // no text: the typing ends
    const std::size_t last = std::size_t(classes->currentRow());
    QTest::keyClick(classes, Qt::Key_Space);
    EXPECT_TRUE(model_->lists.classes.IsChecked(last));
    QApplication::setKeyboardInputInterval(interval);
}

// Every box comes up over the middle of the window it belongs to: the
// splash while the program starts (itself in the middle of the screen),
// the main window after, which comes up on the screen's available area.
TEST_F(MainWindowTest, EveryBoxComesUpOverTheMiddleOfItsWindow) {
    const auto offCentre = [](const QWidget& box, const QWidget& window) {
        return (box.frameGeometry().center() - window.frameGeometry().center()).manhattanLength();
    };
    constexpr int kFewPixels = 4;
    AwaitQuickBooks({.firstAwaited = 1, .ticks = 2000, .comes = false});
    SplashWindow splash(SplashTextsFor(ProgramEdition{}));
    MakeUnderSplash(splash);
    EXPECT_LE((splash.frameGeometry().center() - splash.screen()->availableGeometry().center()).manhattanLength(),
              kFewPixels);
    WhenCancelShown(splash.cancel, [] {});
    int overSplash = -1;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        overSplash = offCentre(box, splash);
        box.done(QMessageBox::Ok);
    }, "the box of the cancelled wait");
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    EXPECT_GE(overSplash, 0);
    EXPECT_LE(overSplash, kFewPixels) << "over the splash";
    LeaveTheSplashStart(splash);

    OpenWindow();
    EXPECT_TRUE(W().screen()->availableGeometry().contains(W().frameGeometry()));
    ChooseExportType("Invoice");
    std::map<std::string, int> off;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        off["a message box"] = offCentre(box, W());
        box.done(QMessageBox::Ok);
    }, "the box asking for records first");
    ClickButton(W().cmdSelectFields);
    RetrieveEverything();
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        off["the save dialog"] = offCentre(dialog, W());
        dialog.reject();
    }, "the save dialog");
    ClickButton(W().cmdExportTxns);
    WhenModal<FieldMapWindow>([&](FieldMapWindow& window) {
        off["the field map window"] = offCentre(window, W());
        window.move(window.pos() + QPoint(40, 30));  // moved aside by the user
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            off["a box of the field map window"] = offCentre(box, window);
            box.reject();
        }, "the Clear Map question");
        QTest::mouseClick(window.cmdClearMap, Qt::LeftButton);
        QTest::mouseClick(window.CancelButton, Qt::LeftButton);
    }, "the field map window");
    ClickButton(W().cmdSelectFields);
    WhenModal<QDialog>([&](QDialog& about) {
        off["the About box"] = offCentre(about, W());
        about.accept();
    }, "the About box");
    ClickButton(W().cmdAbout);
    ASSERT_EQ(off.size(), 5u);
    for (const auto& [box, pixels] : off) EXPECT_LE(pixels, kFewPixels) << box;
}

TEST_F(MainWindowTest, FiltersClearedIsSaidOverListsShownCleared) {
    OpenWindow();
    ChooseExportType("Invoice");
    QListWidget* names = ShowNamesFilter();
    ASSERT_GT(names->count(), 0);
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(0)).center());
    ASSERT_EQ(names->item(0)->checkState(), Qt::Checked);
    int checkedUnderBox = -1;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.text(), "Filters cleared.");
        checkedUnderBox = 0;
        for (int e = 0; e < names->count(); ++e) checkedUnderBox += names->item(e)->checkState() == Qt::Checked;
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    }, "the box \"Filters cleared.\"");
    ClickButton(W().cmdClearFilters);
    EXPECT_EQ(checkedUnderBox, 0);
}

// A host whose wait for the Web Connector changes its words: after a few
// calls the Web Connector has called with a wrong password.
inline constexpr const char* kWrongPasswordText =
    "The QuickBooks Web Connector called with a user name or password that does not match: enter the password "
    "of the Web Connector's settings in QBWC for this application, then run Update Selected again";

class RetextedSandbox : public qbsandbox::SandboxProcessor {
public:
    std::string BeginSession(const std::string&, std::int32_t) override {
        for (int tick = 0; tick < 2000; ++tick) {
            if (!platform::NotifySessionWait(tick < 3 ? kAwaitedText : kWrongPasswordText)) {
                platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, "WebConnector",
                                              "The wait for the Web Connector was cancelled.");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        platform::RaiseProcessorError(platform::processor_errors::kCouldNotAccessQuickBooks, "WebConnector",
                                      "The QuickBooks Web Connector did not call.");
    }
};

// Runs `look` once `shows` holds, then clicks `cancel`.
void WhenShown(std::function<bool()> shows, QPushButton* cancel, std::function<void()> look) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (!cancel->isVisible() || !shows()) return;
        timer->stop();
        timer->deleteLater();
        look();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    timer->start(10);
}

TEST_F(MainWindowTest, TheWaitsNewWordsShowAtOnceInTheSplashAndTheStatusBar) {
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(name, [] { return std::make_shared<RetextedSandbox>(); });
    }
    const QString wrong = kWrongPasswordText;
    SplashWindow splash(SplashTextsFor(ProgramEdition{}));
    MakeUnderSplash(splash);
    bool whole = false;
    QString status;
    WhenShown([&] { return splash.waiting->text() == wrong; }, splash.cancel, [&] {
        // The longer words wrap to more lines: the window holds them all.
        const QLabel* label = splash.waiting;
        whole = label->isVisible() && label->height() >= label->heightForWidth(label->width()) &&
                splash.rect().contains(label->geometry());
        status = W().sta->text();
    });
    QString told;
    WhenBox(told, "the box of the cancelled wait");
    EXPECT_EQ(model_->Init(), MainWindowModel::InitResult::EndProgram);
    EXPECT_TRUE(whole) << "the new words stand whole in the splash";
    EXPECT_EQ(status, wrong);

    // In the status bar, with the window up.
    LeaveTheSplashStart(splash);
    OpenWindow();
    ChooseExportType("Invoice");
    for (std::string_view name : {platform::kRequestProcessor1ProgId, platform::kRequestProcessor2ProgId}) {
        platform::RegisterRequestProcessor(name, [] { return std::make_shared<RetextedSandbox>(); });
    }
    QString first;
    QString latest;
    WhenCancelShown(W().cmdCancelWait, [&] { first = W().sta->text(); }, false);
    WhenShown([&] { return W().sta->text() == wrong; }, W().cmdCancelWait, [&] { latest = W().sta->text(); });
    ClickButton(W().optFilter[0]);
    WhenModal<QMessageBox>([&told](QMessageBox& box) {
        QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
        WhenBox(told, "the box of the cancelled wait");
    }, "the question whether to get every record");
    ClickRetrieve(W());
    EXPECT_EQ(first.toStdString(), kAwaitedText);
    EXPECT_EQ(latest, wrong) << "the status bar shows the wait's latest words";
    EXPECT_TRUE(told.contains("cancelled")) << told.toStdString();
}

}  // namespace
}  // namespace tessaly::ui
