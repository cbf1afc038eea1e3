// The field map window "Export File Options" over a FieldMapSession: the
// current map file and what its text did not fit, the option grid (a table
// model over the map's rows, one stop of the Tab order), the hint, the two
// boxes and the five buttons.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

#include "exporter/program/FieldMapSession.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tessaly::ui {

// The option rows: "Field Name", "Include Field" (a check box), "Field
// Label" (yellow when marked blank), "Static/Default", "Field Order".
class FieldMapModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FieldMapModel(FieldMap& map, QObject* parent = nullptr);
    void Reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    FieldMap& map_;
};

class FieldMapWindow : public QDialog {
    Q_OBJECT
public:
    FieldMapWindow(std::shared_ptr<FieldMapSession> session, QWidget* owner);
    // The session can no longer close a window that is gone.
    ~FieldMapWindow() override;

    FieldMapSession& Session() noexcept { return *session_; }
    // `OKButton_Click`, also called by the unattended run.
    void OkClicked();
    void CancelClicked();

    QLabel* lblCurrentMap = nullptr;
    QLabel* lblMapStatus = nullptr;  // the map file's load note; hidden when empty
    QTableView* fg = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QCheckBox* chkSaveMap = nullptr;
    QPushButton* cmdClearMap = nullptr;
    QPushButton* cmdLoadMap = nullptr;
    QPushButton* cmdSaveMap = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;

private:
    void Refresh();

    std::shared_ptr<FieldMapSession> session_;
    FieldMapModel* model_ = nullptr;
};

}  // namespace tessaly::ui
