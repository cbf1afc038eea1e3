// The grids' table view: Tab leaves it.
#include "exporter/ui/GridView.h"

namespace tessaly::ui {

GridView::GridView(QWidget* parent) : QTableView(parent) { setTabKeyNavigation(false); }

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The editor's Tab commits the text and asks for the next cell; here it
    // goes on to the next control instead.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    if (next || previous) focusNextPrevChild(next);
}

}  // namespace tessaly::ui
