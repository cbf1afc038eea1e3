// The main window `frmMain`: the list of export types, the filter tabs,
// the command buttons, the grid and the status bar, over MainWindowModel.
//
// The window keeps no state of its own: Refresh() shows the model, and
// each control's change is handed to the model's reaction. The model's
// hooks open the field map window and the About box and close the window.
// Every control is reached with Tab (the grid is one stop, GridView; a
// group of options one stop, entered on its checked option, Keyboard.h);
// Return on a focused button presses it; a filter entry changes once for
// each click on it, box or text, and for Space (a blank typed within a
// name goes on with the name and changes nothing); why a typed date was
// refused stands in the status bar until a date is taken. After a
// retrieval the keyboard is back where it was when the retrieval started;
// a focused button that is locked hands it to the grid, never to the next
// button. While QuickBooks is awaited the window is held but for the
// status bar's Cancel and Exit (QtUserInterface); Exit and the window's
// close then end the program once the wait has given up. Nothing a user
// does in the window while the program works is carried out, then or
// after (QtUserInterface). While a
// retrieval runs, Clear Filters and the filter tabs' Requery are locked
// with the command buttons. At its first show the window takes the
// available area of its screen and stands in its middle (Placement.h), its
// grid's rows one line of the grid's font high (GridView), so that the
// screen shows as many rows as it has room for; typing a name in a list
// chooses the entry of that name (TypeAheadList).
#pragma once

#include <QMainWindow>

#include "exporter/program/MainWindowModel.h"
#include "exporter/ui/TypeAheadList.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tessaly::ui {

class DatePicker;
class GridModel;
class QtUserInterface;
class FieldMapWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(MainWindowModel& model, QtUserInterface& ui, QWidget* parent = nullptr);

    // Shows the model's state in the controls.
    void Refresh();

    MainWindowModel& Model() noexcept { return model_; }
    FieldMapWindow* OpenFieldMapWindow() const noexcept { return fieldMapWindow_; }

    // The controls, by their names (tests drive them).
    QListWidget* lstTxn = nullptr;
    QTabWidget* tabFilter = nullptr;
    QRadioButton* optFilter[3] = {};
    QLineEdit* txtRefNoFrom = nullptr;
    QLineEdit* txtRefNoTo = nullptr;
    QLabel* lblFrom = nullptr;
    QLabel* lblTo = nullptr;
    DatePicker* dtpFrom = nullptr;
    DatePicker* dtpTo = nullptr;
    QCheckBox* chkUseDateModified = nullptr;
    QLabel* lblLastDate = nullptr;
    QCheckBox* chkSuppress = nullptr;
    QComboBox* cboPaidStatus = nullptr;
    QRadioButton* optBasis[2] = {};
    QCheckBox* chkIncludeAcctNo = nullptr;
    QLabel* lblCustAcctNo = nullptr;
    TypeAheadList* filterLists[3] = {};  // names, accounts, classes
    QPushButton* cmdRequery[3] = {};   // their "Requery" buttons
    QPushButton* cmdRetrieveTxns = nullptr;
    QPushButton* cmdSelectFields = nullptr;
    QPushButton* cmdClearFilters = nullptr;
    QTableView* fg = nullptr;
    QPushButton* cmdAbout = nullptr;
    QRadioButton* optExport[3] = {};
    QCheckBox* chkOpenExcel = nullptr;
    QPushButton* cmdExportTxns = nullptr;
    QPushButton* cmdExit = nullptr;
    QLabel* sta = nullptr;
    // Beside the status while the program waits for QuickBooks to call in.
    QPushButton* cmdCancelWait = nullptr;
    // Beside the status while a query's records come in pages.
    QProgressBar* pgbReceive = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildSearchTab();
    QWidget* BuildOptionsTab();
    QWidget* BuildListTab(int tab, const char* caption);
    QWidget* BuildCommands();
    QWidget* BuildBottom();
    void ConnectControls();
    // The command buttons enabled as the model has them, and as the hold
    // for QuickBooks leaves them.
    void ShowCommandStates();
    void ShowFieldMap(const std::shared_ptr<FieldMapSession>& session, bool modal);
    void ShowAbout();
    FilterList& ListOf(int index);
    // A click (or Space) on an entry of a filter list; true when the
    // event is used up.
    bool FilterEntryEvent(TypeAheadList* list, QObject* watched, QEvent* event);

    MainWindowModel& model_;
    QtUserInterface& ui_;
    GridModel* gridModel_ = nullptr;
    FieldMapWindow* fieldMapWindow_ = nullptr;
    QListWidgetItem* pressedEntry_ = nullptr;  // where the button went down in a filter list
    QString dateRefusal_;                       // why a typed date was last refused
    bool placed_ = false;  // sized and centred for its first show
    bool activated_ = false;
    bool refreshing_ = false;
};

}  // namespace tessaly::ui
