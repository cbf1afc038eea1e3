// The export grid as a Qt table model: the view draws ExportGrid's data
// rows under its titles; the model holds nothing of its own. The grid shown
// is asked for each time (while a retrieval fills a new grid, the window
// shows the one before it).
#pragma once

#include <QAbstractTableModel>

#include <functional>

#include "exporter/grid/ExportGrid.h"

namespace tessaly::ui {

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(std::function<const ExportGrid&()> grid, QObject* parent = nullptr);

    // The grid changed (rows, columns or titles).
    void Reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::function<const ExportGrid&()> grid_;
};

}  // namespace tessaly::ui
