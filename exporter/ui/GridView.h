// The table view of the main window's grid and of the field map window's
// option grid: one stop in its window's Tab order.
//
// Tab and Shift+Tab move to the window's next and previous control, from
// the grid and from a cell being edited (whose text is kept, as a Return
// keeps it); the arrow keys, Home, End and the page keys move inside the
// grid. So a user at the keyboard reaches every control of the window, and
// tabbing through a grid selects none of its rows.
#pragma once

#include <QTableView>

namespace tessaly::ui {

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    // Rows from now on as high as the platform's style makes one line of
    // the grid's font (its text and margins), also after the font or the
    // style changes: a screen shows as many rows as it can.
    void FitRowsToOneLine();
    // That height, in pixels.
    int OneLineRowHeight() const;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void changeEvent(QEvent* event) override;

private:
    bool rowsFitted_ = false;
};

}  // namespace tessaly::ui
