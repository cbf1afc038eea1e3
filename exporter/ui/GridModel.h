// The export grid as a Qt table model: the view draws ExportGrid's data
// rows under its titles; the model holds nothing of its own.
#pragma once

#include <QAbstractTableModel>

#include "exporter/grid/ExportGrid.h"

namespace tessaly::ui {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(const ExportGrid& grid, QObject* parent = nullptr);

    // The grid changed (rows, columns or titles).
    void Reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ExportGrid& grid_;
};

}  // namespace tessaly::ui
