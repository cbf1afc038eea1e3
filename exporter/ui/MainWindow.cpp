// The main window's controls and their wiring to the model.
#include "exporter/ui/MainWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "exporter/text/DateText.h"
#include "exporter/ui/AboutBox.h"
#include "exporter/ui/DatePicker.h"
#include "exporter/ui/FieldMapWindow.h"
#include "exporter/ui/GridModel.h"
#include "exporter/ui/GridView.h"
#include "exporter/ui/Keyboard.h"
#include "exporter/ui/Placement.h"
#include "exporter/ui/QtUserInterface.h"
#include "exporter/ui/TypeAheadList.h"

namespace tessaly::ui {

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* GreyLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: grey");
    return label;
}

QDate ToQDate(const CalendarDate& date) { return QDate(date.year, date.month, date.day); }
CalendarDate FromQDate(const QDate& date) { return CalendarDate{date.year(), date.month(), date.day()}; }

// A row of two parts side by side where the window is wide enough for
// both, else the second under the first (at its end): at a large scale on
// a small screen the window's controls stay on the screen.
class RowOfTwoParts : public QWidget {
public:
    RowOfTwoParts(QWidget* first, QWidget* second) : first_(first), second_(second) {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->addWidget(first_, 1);
        layout_->addWidget(second_);
    }

    // As narrow as the wider part, as high as the parts stand now.
    QSize minimumSizeHint() const override {
        const QSize now = QWidget::minimumSizeHint();
        return QSize(std::max(first_->minimumSizeHint().width(), second_->minimumSizeHint().width()), now.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int oneLine =
            first_->minimumSizeHint().width() + layout_->spacing() + second_->minimumSizeHint().width();
        const auto direction = width() >= oneLine ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (layout_->direction() != direction) layout_->setDirection(direction);
    }

private:
    QWidget* first_;
    QWidget* second_;
    QBoxLayout* layout_ = nullptr;
};

// The time of the last export as the user's locale writes a date and time;
// a stored text that is no time is shown as it stands.
QString LastExportShown(const std::string& stored) {
    const std::optional<DateTime> time = ParseDateTime(stored);
    if (!time) return Q(stored);
    const QDateTime shown(ToQDate(time->date), QTime(time->hour, time->minute, time->second));
    return QLocale().toString(shown, QLocale::ShortFormat);
}

}  // namespace

MainWindow::MainWindow(MainWindowModel& model, QtUserInterface& ui, QWidget* parent)
    : QMainWindow(parent), model_(model), ui_(ui) {
    setObjectName("frmMain");
    setWindowTitle(Q(model_.WindowTitle()));

    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);

    layout->addWidget(BoldLabel("Select Export Type", central), 0, 0);
    lstTxn = new TypeAheadList(central);
    lstTxn->setObjectName("lstTxn");
    lstTxn->setToolTip("Select an export type from the list");
    lstTxn->setMaximumWidth(220);
    layout->addWidget(lstTxn, 1, 0);

    tabFilter = new QTabWidget(central);
    tabFilter->setObjectName("tabFilter");
    // A tab's controls scroll where the window is short of room for them.
    tabFilter->addTab(new FittingScrollArea(BuildSearchTab()), "Search Filter");
    tabFilter->addTab(new FittingScrollArea(BuildOptionsTab()), "Options");
    tabFilter->addTab(BuildListTab(kNamesFilterTab, "Names Filter"), "Names Filter");
    tabFilter->addTab(BuildListTab(kAccountsFilterTab, "Accounts Filter"), "Accounts Filter");
    tabFilter->addTab(BuildListTab(kClassesFilterTab, "Classes Filter"), "Classes Filter");
    layout->addWidget(tabFilter, 1, 1);

    QLabel* hint = BoldLabel("Enter a range to query then click Retrieve Data. After reviewing the data click "
                             "Export to File to save. ",
                             central);
    hint->setWordWrap(true);  // on a narrow window, on two lines
    layout->addWidget(hint, 2, 0, 1, 2);
    layout->addWidget(BuildCommands(), 3, 0, 1, 2);

    auto* grid = new GridView(central);
    grid->FitRowsToOneLine();
    fg = grid;
    fg->setObjectName("fg");
    gridModel_ = new GridModel([this]() -> const ExportGrid& { return model_.ShownGrid(); }, this);
    fg->setModel(gridModel_);
    fg->setSelectionBehavior(QAbstractItemView::SelectRows);
    fg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fg->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    fg->installEventFilter(this);
    layout->addWidget(fg, 4, 0, 1, 2);
    // The room a larger window has goes to the grid's rows, and a share of
    // it to the lists above (the export types, a filter list's names).
    layout->setRowStretch(1, 1);
    layout->setRowStretch(4, 3);
    layout->addWidget(BuildBottom(), 5, 0, 1, 2);
    setCentralWidget(central);

    sta = new QLabel(this);
    sta->setObjectName("sta");
    // A long status is cut at the bar's end instead of widening the window;
    // its tooltip holds it whole (QtUserInterface).
    sta->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(sta, 1);
    cmdCancelWait = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancelWait->setObjectName("cmdCancelWait");
    cmdCancelWait->hide();
    statusBar()->addPermanentWidget(cmdCancelWait);
    // The records of a query coming in pages, beside the status.
    pgbReceive = new QProgressBar(this);
    pgbReceive->setObjectName("pgbReceive");
    pgbReceive->setMaximumWidth(160);
    pgbReceive->hide();
    statusBar()->addPermanentWidget(pgbReceive);
    ui_.Attach(this, sta);
    ui_.AttachProgress(pgbReceive);
    // While QuickBooks is awaited only the status bar's Cancel and Exit take
    // input; Exit then does what the window's close does.
    ui_.AttachSessionWait(cmdCancelWait, central, {cmdExit}, [this] { ShowCommandStates(); });

    model_.hooks.gridChanged = [this] {
        gridModel_->Reset();
        fg->resizeColumnsToContents();
    };
    model_.hooks.stateChanged = [this] { Refresh(); };
    model_.hooks.redraw = [this](bool on) { fg->setUpdatesEnabled(on); };
    model_.hooks.showFieldMap = [this](const std::shared_ptr<FieldMapSession>& session, bool modal) {
        ShowFieldMap(session, modal);
    };
    model_.hooks.showAbout = [this] { ShowAbout(); };
    model_.hooks.closeWindow = [this] { close(); };
    model_.hooks.openPage = [](const std::string& page) { QDesktopServices::openUrl(QUrl(Q(page))); };
    model_.hooks.wait = [](std::chrono::milliseconds wait) {
        QEventLoop loop;
        QTimer::singleShot(int(wait.count()), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };

    ConnectControls();
    EnterOptionGroupsOnTheirChoice(this);
    PressButtonsOnReturn(this);
    resize(1000, 720);
    Refresh();
}

QWidget* MainWindow::BuildSearchTab() {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    auto* group = new QButtonGroup(tab);
    const char* captions[3] = {"Ref No", "Date", "Since Last Export"};
    const char* tips[3] = {"Filter by Reference Number", "Filter by date", "All transactions since last export"};
    for (int i = 0; i < 3; ++i) {
        optFilter[i] = new QRadioButton(captions[i], tab);
        optFilter[i]->setObjectName(QString("optFilter%1").arg(i));
        optFilter[i]->setToolTip(tips[i]);
        group->addButton(optFilter[i], i);
    }
    txtRefNoFrom = new QLineEdit(tab);
    txtRefNoFrom->setToolTip("Starting Reference Number");
    txtRefNoTo = new QLineEdit(tab);
    txtRefNoTo->setToolTip("Ending Reference Number");
    grid->addWidget(optFilter[0], 0, 0);
    grid->addWidget(new QLabel("From", tab), 0, 1);
    grid->addWidget(txtRefNoFrom, 0, 2);
    grid->addWidget(new QLabel("To", tab), 0, 3);
    grid->addWidget(txtRefNoTo, 0, 4);

    dtpFrom = new DatePicker(tab);
    dtpFrom->setObjectName("dtpFrom");
    dtpFrom->setCaption("Starting Date");
    dtpTo = new DatePicker(tab);
    dtpTo->setObjectName("dtpTo");
    dtpTo->setCaption("Ending Date");
    lblFrom = new QLabel("From", tab);
    lblTo = new QLabel("To", tab);
    grid->addWidget(optFilter[1], 1, 0);
    grid->addWidget(lblFrom, 1, 1);
    grid->addWidget(dtpFrom, 1, 2);
    grid->addWidget(lblTo, 1, 3);
    grid->addWidget(dtpTo, 1, 4);
    chkUseDateModified = new QCheckBox("Use Date Modified", tab);
    grid->addWidget(chkUseDateModified, 2, 2, 1, 3);

    lblLastDate = GreyLabel(QString(), tab);
    grid->addWidget(optFilter[2], 3, 0);
    grid->addWidget(lblLastDate, 3, 1, 1, 4);

    chkSuppress = new QCheckBox("Suppress Transaction Lines", tab);
    grid->addWidget(chkSuppress, 4, 0, 1, 2);
    cboPaidStatus = new QComboBox(tab);
    for (std::string_view entry : kPaidStatusEntries) cboPaidStatus->addItem(Q(entry));
    grid->addWidget(new QLabel("Paid Status", tab), 4, 3);
    grid->addWidget(cboPaidStatus, 4, 4);
    grid->setRowStretch(5, 1);
    return tab;
}

QWidget* MainWindow::BuildOptionsTab() {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    grid->addWidget(new QLabel("Report Basis", tab), 0, 0);
    auto* group = new QButtonGroup(tab);
    optBasis[0] = new QRadioButton("Accrual", tab);
    optBasis[1] = new QRadioButton("Cash", tab);
    group->addButton(optBasis[0], 0);
    group->addButton(optBasis[1], 1);
    grid->addWidget(optBasis[0], 0, 1);
    grid->addWidget(optBasis[1], 0, 2);
    chkIncludeAcctNo = new QCheckBox("Include Customer Acct No", tab);
    chkIncludeAcctNo->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(chkIncludeAcctNo, 1, 0, 1, 2);
    lblCustAcctNo = GreyLabel("Retrieves Customer Acct No from Customer on Sales Reports", tab);
    grid->addWidget(lblCustAcctNo, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    return tab;
}

QWidget* MainWindow::BuildListTab(int tab, const char* caption) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(caption, page));
    auto* list = new TypeAheadList(page);
    // The list takes the room the search filter's controls leave: its own
    // wish for height would take the grid's rows.
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    filterLists[tab - kNamesFilterTab] = list;
    layout->addWidget(list, 1);
    auto* requery = new QPushButton("Requery", page);
    cmdRequery[tab - kNamesFilterTab] = requery;
    layout->addWidget(requery, 0, Qt::AlignRight);
    connect(requery, &QPushButton::clicked, this, [this, tab] { model_.Requery(tab); });
    connect(list, &QListWidget::itemChanged, this, [this, tab, list](QListWidgetItem* item) {
        if (refreshing_) return;
        ListOf(tab - kNamesFilterTab).SetChecked(std::size_t(list->row(item)), item->checkState() == Qt::Checked);
    });
    // The window toggles the entries itself (eventFilter): a click on the
    // box and on the text alike, and Space on the current entry.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    return page;
}

QWidget* MainWindow::BuildCommands() {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    cmdRetrieveTxns = new QPushButton("Retrieve &Data", box);
    cmdRetrieveTxns->setToolTip("Retrieves the transactions from the QuickBooks data file");
    cmdSelectFields = new QPushButton("Select &Fields", box);
    cmdSelectFields->setToolTip("Allows selection of fields and field labels for export file");
    cmdClearFilters = new QPushButton("&Clear Filters", box);
    cmdClearFilters->setToolTip("Clears Name, Account and Class Filters");
    layout->addWidget(cmdRetrieveTxns);
    layout->addWidget(cmdSelectFields);
    layout->addWidget(cmdClearFilters);
    layout->addSpacing(16);
    auto* note = new QLabel("Fields can be selected or removed by clicking Select Fields.", box);
    note->setWordWrap(true);
    layout->addWidget(note, 1);
    return box;
}

QWidget* MainWindow::BuildBottom() {
    auto* first = new QWidget;
    auto* firstLine = new QHBoxLayout(first);
    firstLine->setContentsMargins(0, 0, 0, 0);
    cmdAbout = new QPushButton("&About", first);
    firstLine->addWidget(cmdAbout);
    firstLine->addStretch(1);
    auto* frame = new QGroupBox(first);
    auto* formats = new QHBoxLayout(frame);
    formats->addWidget(new QLabel("Export Format:", frame));
    auto* group = new QButtonGroup(frame);
    const char* captions[3] = {"CSV", "Tab", "Excel"};
    for (int i = 0; i < 3; ++i) {
        optExport[i] = new QRadioButton(captions[i], frame);
        group->addButton(optExport[i], i);
        formats->addWidget(optExport[i]);
    }
    firstLine->addWidget(frame);
    auto* second = new QWidget;
    auto* secondLine = new QHBoxLayout(second);
    secondLine->setContentsMargins(0, 0, 0, 0);
    secondLine->addStretch(1);
    chkOpenExcel = new QCheckBox("Open Excel after creating file", second);
    secondLine->addWidget(chkOpenExcel);
    cmdExportTxns = new QPushButton("&Export to File", second);
    secondLine->addWidget(cmdExportTxns);
    cmdExit = new QPushButton("E&xit", second);
    cmdExit->setToolTip("Exits the program");
    secondLine->addWidget(cmdExit);
    return new RowOfTwoParts(first, second);
}

FilterList& MainWindow::ListOf(int index) {
    FilterLists& lists = model_.lists;
    return index == 0 ? lists.names : index == 1 ? lists.accounts : lists.classes;
}

void MainWindow::ConnectControls() {
    connect(lstTxn, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!refreshing_ && row >= 0) model_.SelectExportType(std::size_t(row));
    });
    connect(tabFilter, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!refreshing_) model_.ShowFilterTab(tab);
    });
    for (int i = 0; i < 3; ++i) {
        connect(optFilter[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!refreshing_ && on) model_.ChooseFilter(FilterOption(i));
        });
        connect(optExport[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!refreshing_ && on) model_.ChooseExportFormat(ExportFormat(i));
        });
    }
    for (int i = 0; i < 2; ++i) {
        connect(optBasis[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!refreshing_ && on) model_.choices.reportBasis = ReportBasis(i);
        });
    }
    connect(txtRefNoFrom, &QLineEdit::textEdited, this, [this](const QString& t) { model_.choices.refFrom = t.toStdString(); });
    connect(txtRefNoTo, &QLineEdit::textEdited, this, [this](const QString& t) { model_.choices.refTo = t.toStdString(); });
    connect(dtpFrom, &DatePicker::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_) model_.choices.dateFrom = FromQDate(d);
    });
    connect(dtpTo, &DatePicker::dateChanged, this, [this](const QDate& d) {
        if (!refreshing_) model_.choices.dateTo = FromQDate(d);
    });
    // Why a typed date was refused stands in the status bar until a date
    // is taken.
    for (DatePicker* picker : {dtpFrom, dtpTo}) {
        connect(picker, &DatePicker::refused, this, [this](const QString& why) {
            dateRefusal_ = why;
            ui_.SetStatus(why.toStdString());
        });
        connect(picker, &DatePicker::taken, this, [this] {
            if (!dateRefusal_.isEmpty() && sta->text() == dateRefusal_) ui_.SetStatus(kStatusIdle);
            dateRefusal_.clear();
        });
    }
    connect(chkUseDateModified, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) model_.choices.useDateModified = on;
    });
    connect(chkSuppress, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) model_.SetSuppress(on);
    });
    connect(chkIncludeAcctNo, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) model_.SetIncludeAccountNumber(on);
    });
    connect(chkOpenExcel, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) model_.choices.openExcel = on;
    });
    connect(cboPaidStatus, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!refreshing_ && index >= 0) model_.choices.SelectPaidStatus(std::size_t(index));
    });
    connect(cmdRetrieveTxns, &QPushButton::clicked, this, [this] {
        // The keyboard goes back where it was when the retrieval started
        // (on the button when it was clicked), not where Qt moved it while
        // the buttons were locked.
        const QPointer<QWidget> started = QApplication::focusWidget();
        model_.RetrieveData();
        QWidget* back = started && started->window() == this ? started.data() : cmdRetrieveTxns;
        if (isVisible() && back->isEnabled() && back->isVisible()) back->setFocus(Qt::OtherFocusReason);
    });
    connect(cmdSelectFields, &QPushButton::clicked, this, [this] { model_.SelectFields(); });
    connect(cmdClearFilters, &QPushButton::clicked, this, [this] { model_.ClearFilters(); });
    connect(cmdExportTxns, &QPushButton::clicked, this, [this] { model_.ExportToFile(); });
    connect(cmdAbout, &QPushButton::clicked, this, [this] { model_.About(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] {
        // While QuickBooks is awaited the window closes once the wait has
        // given up, never in the middle of the connection.
        if (ui_.AwaitingQuickBooks()) ui_.LeaveAfterTheWait();
        else model_.Exit();
    });
}

void MainWindow::Refresh() {
    refreshing_ = true;
    const ExportChoices& c = model_.choices;
    const auto& types = c.ExportTypes();
    if (lstTxn->count() != int(types.size())) {
        lstTxn->clear();
        for (const std::string& type : types) lstTxn->addItem(Q(type));
    }
    lstTxn->setCurrentRow(c.ExportTypeIndex() ? int(*c.ExportTypeIndex()) : -1);
    tabFilter->setCurrentIndex(c.filterTab);

    optFilter[0]->setText(Q(c.filterOptionZeroCaption));
    for (int i = 0; i < 3; ++i) {
        optFilter[i]->setEnabled(c.FilterEnabled(FilterOption(i)));
        optFilter[i]->setChecked(c.Filter() == FilterOption(i));
    }
    txtRefNoFrom->setText(Q(c.refFrom));
    txtRefNoTo->setText(Q(c.refTo));
    txtRefNoFrom->setEnabled(c.RangeBoxesEnabled());
    txtRefNoTo->setEnabled(c.RangeBoxesEnabled());
    lblFrom->setText(Q(model_.captions.from));
    lblTo->setText(Q(model_.captions.to));
    if (IsValidDate(c.dateFrom)) dtpFrom->setDate(ToQDate(c.dateFrom));
    if (IsValidDate(c.dateTo)) dtpTo->setDate(ToQDate(c.dateTo));
    dtpFrom->setEnabled(c.DatePickersEnabled());
    dtpTo->setEnabled(c.DatePickersEnabled());
    chkUseDateModified->setChecked(c.useDateModified);
    chkUseDateModified->setEnabled(c.UseDateModifiedEnabled());
    lblLastDate->setText(LastExportShown(c.lastExportText));
    chkSuppress->setChecked(c.Suppress());
    chkSuppress->setEnabled(c.suppressEnabled);
    cboPaidStatus->setCurrentIndex(int(c.PaidStatusIndex()));
    cboPaidStatus->setEnabled(c.PaidStatusApplies());
    optBasis[int(c.reportBasis)]->setChecked(true);
    chkIncludeAcctNo->setChecked(c.includeAccountNumber);
    chkIncludeAcctNo->setVisible(c.includeAccountNumberVisible);
    lblCustAcctNo->setVisible(c.includeAccountNumberVisible);
    optExport[int(c.format)]->setChecked(true);
    chkOpenExcel->setChecked(c.openExcel);

    for (int i = 0; i < 3; ++i) {
        const FilterList& list = ListOf(i);
        filterLists[i]->clear();
        for (std::size_t e = 0; e < list.Count(); ++e) {
            // Its box is drawn from its check state; the view does not
            // toggle it (the window does, see eventFilter).
            auto* item = new QListWidgetItem(Q(list.Entry(e)), filterLists[i]);
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setCheckState(list.IsChecked(e) ? Qt::Checked : Qt::Unchecked);
        }
    }

    ShowCommandStates();
    cmdExportTxns->setToolTip(Q(model_.ExportButtonTooltip()));
    refreshing_ = false;
    repaint();
}

void MainWindow::ShowCommandStates() {
    const CommandButtons& b = model_.buttons;
    // While QuickBooks is awaited every button is held but Exit, which then
    // ends the program as the window's close does.
    const bool held = ui_.AwaitingQuickBooks();
    // A focused button that is locked would hand the keyboard to the next
    // control in the Tab order ("Clear Filters", whose Return clears the
    // filters): it rests on the grid instead.
    const std::pair<QPushButton*, bool> states[] = {
        {cmdExit, b.exit || held},
        {cmdExportTxns, b.exportTxns && !held},
        {cmdRetrieveTxns, b.retrieve && !held},
        {cmdAbout, b.about && !held},
        {cmdSelectFields, b.selectFields && !held},
        {cmdClearFilters, b.filters && !held},
        {cmdRequery[0], b.filters && !held},
        {cmdRequery[1], b.filters && !held},
        {cmdRequery[2], b.filters && !held}};
    for (const auto& [button, enabled] : states) {
        if (!enabled && button == focusWidget()) fg->setFocus(Qt::OtherFocusReason);
    }
    for (const auto& [button, enabled] : states) button->setEnabled(enabled);
}

void MainWindow::ShowFieldMap(const std::shared_ptr<FieldMapSession>& session, bool modal) {
    if (modal) {
        CentredOverParent<FieldMapWindow> window(session, this);
        fieldMapWindow_ = &window;
        window.exec();
        fieldMapWindow_ = nullptr;
        return;
    }
    // Unattended: without an owner and without waiting; the run applies the
    // map through the window's OK.
    auto* window = new CentredOverParent<FieldMapWindow>(session, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    fieldMapWindow_ = window;
    connect(window, &QObject::destroyed, this, [this] { fieldMapWindow_ = nullptr; });
    window->show();
}

void MainWindow::ShowAbout() {
    CentredOverParent<AboutBox> box(model_.Edition(), DefaultMakerAddresses(), this);
    box.exec();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!placed_) {
        // The first show: the screen's room for rows, in the middle of it.
        placed_ = true;
        FillAvailableArea(this);
    }
    if (activated_) return;
    activated_ = true;
    QTimer::singleShot(0, this, [this] {
        model_.Activate();
        if (model_.ExitCode()) QCoreApplication::exit(*model_.ExitCode());
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    model_.Unload();
    event->accept();
}

bool MainWindow::FilterEntryEvent(TypeAheadList* list, QObject* watched, QEvent* event) {
    const auto toggle = [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    };
    if (watched == list->viewport()) {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease) {
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        QListWidgetItem* item = list->itemAt(mouse->position().toPoint());
        if (type != QEvent::MouseButtonRelease) {
            pressedEntry_ = item;
        } else {
            // Pressed and let go on the same entry: one change, wherever on
            // it. The view still makes the entry current.
            if (item != nullptr && item == pressedEntry_) toggle(item);
            pressedEntry_ = nullptr;
        }
        return false;
    }
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool space = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select;
        if (!space || key->modifiers() != Qt::NoModifier || list->currentItem() == nullptr) return false;
        // A blank typed in the middle of a name goes on with the name.
        if (key->key() == Qt::Key_Space && list->Typing()) return false;
        toggle(list->currentItem());
        return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    for (TypeAheadList* list : filterLists) {
        if (list != nullptr && FilterEntryEvent(list, watched, event)) return true;
    }
    if (watched == fg && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            model_.grid.ClearSelection();
            for (const QModelIndex& row : fg->selectionModel()->selectedRows()) {
                model_.grid.SelectRow(std::size_t(row.row()) + 1);
            }
            model_.GridKeyDown(46);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tessaly::ui
