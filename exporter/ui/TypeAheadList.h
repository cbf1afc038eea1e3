// The lists of the main window (the export types, the filter lists): typing
// a name chooses the entry of that name.
//
// The keys typed in one go (each within the desktop's keyboard input
// interval of the one before) make one search. A key typed once, or again
// and again, steps to the next entry it begins, as in any list. Several
// keys choose the entry whose whole name they are, else the first entry
// they begin, counted from the one chosen when the typing began: so typing
// "Invoice" over "Invoice" keeps it, over "Invoice w/ Payments" chooses
// "Invoice", and "Invoice w" chooses "Invoice w/ Payments"; a blank goes on
// with the name like any other key. A click or a key that is no text (an
// arrow, Home) ends the search.
#pragma once

#include <QElapsedTimer>
#include <QListWidget>

namespace tessaly::ui {

class TypeAheadList : public QListWidget {
    Q_OBJECT
public:
    explicit TypeAheadList(QWidget* parent = nullptr) : QListWidget(parent) {}

    void keyboardSearch(const QString& search) override;
    // True while a search goes on: the last key of one was typed within
    // the keyboard input interval, so that the next key (a blank too)
    // goes on with it.
    bool Typing() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The entry `typed_` chooses; -1 for none.
    int EntryTyped() const;

    QString typed_;
    int typedFrom_ = 0;        // the entry chosen when the typing began
    QElapsedTimer lastKey_;    // since the last key of the search
};

}  // namespace tessaly::ui
