// The field map window and its option grid.
#include "exporter/ui/FieldMapWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "exporter/ui/GridView.h"
#include "exporter/ui/Keyboard.h"

namespace tessaly::ui {

namespace {

// Shows a session's field map as an editable grid with buttons to clear, load, save, apply or
// cancel it. The model holds no rows of its own: it reads and writes the session's map directly,
// so a finished cell edit is in the map at once. The buttons pass the work to the session, and
// Refresh then copies the map's state back into the labels, check boxes and grid. The session
// closes the window through a callback that the constructor sets and the destructor clears.
constexpr const char* kTitles[5] = {"Field Name", "Include Field", "Field Label", "Static/Default",
                                    "Field Order"};
// Same order as kTitles; columnCount, headerData and the switch in data() rely on it.
enum Column { kName, kInclude, kLabel, kStatic, kOrder };

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Keeps a reference, not a copy, so the map has to stay in place while the model is in use.
FieldMapModel::FieldMapModel(FieldMap& map, QObject* parent) : QAbstractTableModel(parent), map_(map) {}

// The session changes the map without any model signals. This pair makes the views drop their old
// indexes and read everything again, the row count included.
void FieldMapModel::Reset() {
    beginResetModel();
    endResetModel();
}

int FieldMapModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(map_.rows.size());
}

int FieldMapModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant FieldMapModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const FieldMapRow& row = map_.rows[std::size_t(index.row())];
    const int column = index.column();
    if (column == kInclude) {
        // Only the exact text "True" counts as ticked; an empty text or "true" shows as clear. The
        // column has no display text, just the box.
        if (role == Qt::CheckStateRole) return row.include == "True" ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // `marked` may be shorter than the rows, even empty; a row past its end is simply not
    // highlighted.
    if (role == Qt::BackgroundRole && column == kLabel && std::size_t(index.row()) < map_.marked.size() &&
        map_.marked[std::size_t(index.row())]) {
        return QColor(Qt::yellow);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (column) {
        case kName: return Q(row.fieldName);
        case kLabel: return Q(row.label);
        case kStatic: return Q(row.staticValue);
        case kOrder: return Q(row.order);
    }
    return {};
}

bool FieldMapModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    FieldMapRow& row = map_.rows[std::size_t(index.row())];
    if (index.column() == kInclude && role == Qt::CheckStateRole) {
        // A view sends the check state as a number: 2 (Qt::Checked) stores "True", 0 stores
        // "False". These are the texts data() compares with.
        row.include = value.toInt() == Qt::Checked ? "True" : "False";
    } else if (role == Qt::EditRole) {
        const std::string text = value.toString().toStdString();
        if (index.column() == kLabel) row.label = text;
        else if (index.column() == kStatic) row.staticValue = text;
        else if (index.column() == kOrder) row.order = text;
        else return false;
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QVariant FieldMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < 5) return kTitles[section];
    return orientation == Qt::Vertical ? QVariant(section + 1) : QVariant();
}

// The include column is ticked rather than typed into, and field names are read-only, which
// matches what setData accepts.
Qt::ItemFlags FieldMapModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kInclude) flags |= Qt::ItemIsUserCheckable;
    else if (index.column() != kName) flags |= Qt::ItemIsEditable;
    return flags;
}

FieldMapWindow::FieldMapWindow(std::shared_ptr<FieldMapSession> session, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), session_(std::move(session)) {
    setObjectName("frmExportOptions");
    setWindowTitle(QString::fromUtf8(kFieldMapCaption.data(), qsizetype(kFieldMapCaption.size())));

    lblCurrentMap = new QLabel(this);
    lblCurrentMap->setStyleSheet("color: red");
    lblMapStatus = new QLabel(this);
    lblMapStatus->setObjectName("lblMapStatus");
    lblMapStatus->setWordWrap(true);
    fg = new GridView(this);
    model_ = new FieldMapModel(session_->map, this);
    fg->setModel(model_);
    QFont bold = fg->horizontalHeader()->font();
    bold.setBold(true);
    fg->horizontalHeader()->setFont(bold);
    auto* hint = new QLabel(
        "Tip: Need to include fields not in QuickBooks? See the help file section on enabling "
        "user defined fields.",
        this);
    hint->setStyleSheet("color: #404040");
    hint->setWordWrap(true);
    chkSelectAll = new QCheckBox("Select/Clear All", this);
    chkSaveMap = new QCheckBox("Save Map", this);
    cmdClearMap = new QPushButton("Clear &Map", this);
    cmdLoadMap = new QPushButton("&Load Map", this);
    cmdSaveMap = new QPushButton("&Save As", this);
    CancelButton = new QPushButton("&Cancel", this);
    OKButton = new QPushButton("O&K", this);
    // No button answers Return: a Return typed for another window (a box
    // just answered) or to end an edit in the option grid must not apply
    // the map. The map is applied by a click on OK (or its access key) only.
    for (QPushButton* button : {cmdClearMap, cmdLoadMap, cmdSaveMap, CancelButton, OKButton}) {
        // Push buttons in a dialog are auto-default from the start, so clearing the default alone
        // would still let a focused one answer Return.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblCurrentMap, 0, 0, 1, 2);
    layout->addWidget(lblMapStatus, 1, 0, 1, 2);
    layout->addWidget(fg, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);
    layout->addWidget(hint, 3, 0, 1, 2);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(chkSelectAll);
    boxes->addWidget(chkSaveMap);
    boxes->addStretch(1);
    layout->addLayout(boxes, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdClearMap);
    buttons->addWidget(cmdLoadMap);
    buttons->addWidget(cmdSaveMap);
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    buttons->addWidget(OKButton);
    layout->addLayout(buttons, 5, 0, 1, 2);

    // Select all changes the rows behind the model's back, so the grid has to be read again; the
    // save box below changes a flag that no other widget shows.
    connect(chkSelectAll, &QCheckBox::toggled, this, [this](bool on) {
        session_->map.SetSelectAll(on);
        Refresh();
    });
    connect(chkSaveMap, &QCheckBox::toggled, this, [this](bool on) { session_->map.saveMap = on; });
    connect(cmdClearMap, &QPushButton::clicked, this, [this] {
        session_->ClearMap();
        Refresh();
    });
    connect(cmdLoadMap, &QPushButton::clicked, this, [this] {
        session_->LoadMapFromDialog();
        Refresh();
    });
    connect(cmdSaveMap, &QPushButton::clicked, this, [this] {
        session_->SaveMapAs();
        Refresh();
    });
    connect(CancelButton, &QPushButton::clicked, this, &FieldMapWindow::CancelClicked);
    connect(OKButton, &QPushButton::clicked, this, &FieldMapWindow::OkClicked);

    EnterOptionGroupsOnTheirChoice(this);
    // Whichever session call runs this, the dialog ends with Accepted, so that result alone does
    // not tell which button was used.
    session_->close = [this] { done(QDialog::Accepted); };
    Refresh();
    resize(720, 480);
}

// The session is shared and may outlive the window; its callback holds `this` and must not stay
// behind.
FieldMapWindow::~FieldMapWindow() { session_->close = nullptr; }

void FieldMapWindow::Refresh() {
    lblCurrentMap->setText(Q(session_->map.currentMapPath));
    lblMapStatus->setText(Q(session_->map.loadNote));
    lblMapStatus->setVisible(!session_->map.loadNote.empty());
    {
        // Without the blockers, a changed select-all flag would emit toggled here, run
        // SetSelectAll over rows the session has just set, for example after a load, and enter
        // Refresh a second time.
        const QSignalBlocker a(chkSelectAll), b(chkSaveMap);
        chkSelectAll->setChecked(session_->map.selectAll);
        chkSaveMap->setChecked(session_->map.saveMap);
    }
    // The reset comes first, so that the column widths are measured on the new contents.
    model_->Reset();
    fg->resizeColumnsToContents();
}

void FieldMapWindow::OkClicked() {
    // Commit the cell being edited before the rows are checked.
    // (moving the current cell away commits its editor).
    fg->setCurrentIndex(QModelIndex());
    session_->Ok();
    // Ok may have closed the window through the callback. If it did not, the map is shown again
    // with any note or marked rows it now holds.
    if (!session_->Closed()) Refresh();
}

// Finished edits are already in the session's map, so the window has nothing of its own to discard
// and leaves cancelling to the session.
void FieldMapWindow::CancelClicked() { session_->Cancel(); }

}  // namespace tessaly::ui
