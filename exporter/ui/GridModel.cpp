// The export grid's table model.
#include "exporter/ui/GridModel.h"

namespace tessaly::ui {

GridModel::GridModel(std::function<const ExportGrid&()> grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(std::move(grid)) {}

void GridModel::Reset() {
    beginResetModel();
    endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_().DataRowCount());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(grid_().ColumnCount());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const std::string_view cell = grid_().Cell(std::size_t(index.row()) + 1, std::size_t(index.column()));
    return QString::fromUtf8(cell.data(), qsizetype(cell.size()));
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const ExportGrid& grid = grid_();
    if (section < 0 || std::size_t(section) >= grid.ColumnCount()) return {};
    const std::string_view title = grid.Title(std::size_t(section));
    return QString::fromUtf8(title.data(), qsizetype(title.size()));
}

}  // namespace tessaly::ui
