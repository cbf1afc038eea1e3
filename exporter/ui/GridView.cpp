// The grids' table view: Tab leaves it.
#include "exporter/ui/GridView.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionViewItem>

#include <algorithm>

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

int GridView::OneLineRowHeight() const {
    // A row header's one line (the font's height and the header's margins),
    // and no less than a cell of one line and the grid's line under it.
    const int header = fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int cell = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    return std::max(header, cell + (showGrid() ? 1 : 0));
}

void GridView::FitRowsToOneLine() {
    rowsFitted_ = true;
    const int height = OneLineRowHeight();
    verticalHeader()->setMinimumSectionSize(std::min(verticalHeader()->minimumSectionSize(), height));
    verticalHeader()->setDefaultSectionSize(height);
}

void GridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (rowsFitted_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        FitRowsToOneLine();
    }
}

}  // namespace tessaly::ui
