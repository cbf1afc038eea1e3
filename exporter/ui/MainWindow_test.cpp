// The main window as a user meets it, on a copy of the sample company: the
// program's own session, readers, boxes and file dialogs, driven with the
// mouse and the keyboard through Qt Test on the offscreen platform. A
// retrieval that finds nothing says so, whatever filter led there; the
// field map window applies its map only by its OK; the file choosers open
// where they were last used; an Excel export is named as a workbook; the
// date pickers take a typed date; a click on a filter entry's text checks it.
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
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "exporter/grid/MapFile.h"
#include "exporter/readers/testing/SandboxExportTest.h"
#include "exporter/ui/DatePicker.h"
#include "exporter/ui/FieldMapWindow.h"
#include "exporter/ui/MainWindow.h"
#include "exporter/ui/QtUserInterface.h"
#include "exporter/ui/testing/WindowTestSupport.h"
#include "platform/files/Files.h"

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
    void OpenWindow() {
        modelUi_ = &qtUi_;
        Open({});
        window_ = std::make_unique<MainWindow>(*model_, qtUi_);
        window_->Refresh();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        if (window_) window_->close();
        window_.reset();
        if (model_) model_->hooks = {};
    }

    MainWindow& W() { return *window_; }

    // A click on the entry of the export type list.
    void ChooseExportType(const QString& type) {
        QListWidgetItem* item = W().lstTxn->findItems(type, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << type.toStdString();
        W().lstTxn->scrollToItem(item);
        QTest::mouseClick(W().lstTxn->viewport(), Qt::LeftButton, {}, W().lstTxn->visualItemRect(item).center());
        ASSERT_EQ(model_->choices.ExportType(), type.toStdString());
    }

    // "Retrieve Data" with the option "Ref No" and both boxes empty: the
    // question whether to get every record, answered Yes with the mouse.
    void RetrieveEverything() {
        ClickButton(W().optFilter[0]);
        WhenModal<QMessageBox>([](QMessageBox& box) {
            EXPECT_TRUE(box.text().startsWith("No filter criteria was set.")) << box.text().toStdString();
            QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
        }, "the question whether to get every record");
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

TEST_F(MainWindowTest, TypedDatesAndClickedFilterEntries) {
    OpenWindow();
    ChooseExportType("Invoice");
    ClickButton(W().optFilter[1]);
    TypeDate(W().dtpFrom, "3/1/2024");
    EXPECT_EQ(model_->choices.dateFrom, (CalendarDate{2024, 3, 1}));
    EXPECT_EQ(W().dtpFrom->lineEdit()->text(), "01 Mar 2024");
    TypeDate(W().dtpTo, "15 Mar 2024");
    EXPECT_EQ(model_->choices.dateTo, (CalendarDate{2024, 3, 15}));
    // A text that is no date puts the date back.
    TypeDate(W().dtpTo, "next week");
    EXPECT_EQ(W().dtpTo->lineEdit()->text(), "15 Mar 2024");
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

    // The names filter: a click on an entry's text checks it, a second one
    // clears it; a click on its box checks it once.
    QTabBar* tabs = W().tabFilter->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(kNamesFilterTab).center());
    QListWidget* names = W().filterLists[0];
    ASSERT_GT(names->count(), 1);
    const QRect first = names->visualItemRect(names->item(0));
    const QPoint text(first.left() + first.width() / 2, first.center().y());
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, text);
    EXPECT_TRUE(model_->lists.names.IsChecked(0));
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, text);
    EXPECT_FALSE(model_->lists.names.IsChecked(0));

    QStyleOptionViewItem option;
    option.initFrom(names->viewport());
    option.rect = names->visualItemRect(names->item(1));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = names->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, names);
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(model_->lists.names.IsChecked(1));
}

}  // namespace
}  // namespace tessaly::ui
