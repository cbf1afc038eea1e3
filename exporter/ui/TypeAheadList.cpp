// Type-ahead over a list's names.
#include "exporter/ui/TypeAheadList.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>

namespace tessaly::ui {

bool TypeAheadList::Typing() const {
    return !typed_.isEmpty() && lastKey_.isValid() && lastKey_.elapsed() <= QApplication::keyboardInputInterval();
}

void TypeAheadList::keyboardSearch(const QString& search) {
    if (search.isEmpty() || count() == 0) return;
    if (!Typing()) {
        typed_.clear();
        typedFrom_ = std::max(currentRow(), 0);
    }
    typed_ += search;
    lastKey_.start();
    const int entry = EntryTyped();
    if (entry >= 0 && entry != currentRow()) setCurrentRow(entry);
}

int TypeAheadList::EntryTyped() const {
    const int entries = count();
    const auto begins = [this](int row, const QString& text) {
        return item(row)->text().startsWith(text, Qt::CaseInsensitive);
    };
    // One key, once or again and again: the next entry it begins.
    if (typed_.count(typed_.front()) == typed_.size()) {
        const QString key = typed_.left(1);
        for (int step = 1; step <= entries; ++step) {
            const int row = (std::max(currentRow(), -1) + step) % entries;
            if (begins(row, key)) return row;
        }
        return -1;
    }
    for (int row = 0; row < entries; ++row) {
        if (item(row)->text().compare(typed_, Qt::CaseInsensitive) == 0) return row;
    }
    for (int step = 0; step < entries; ++step) {
        const int row = (typedFrom_ + step) % entries;
        if (begins(row, typed_)) return row;
    }
    return -1;
}

void TypeAheadList::keyPressEvent(QKeyEvent* event) {
    // A shift on the way to a capital is part of the typing; an arrow is not.
    const int key = event->key();
    const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                          key == Qt::Key_AltGr || key == Qt::Key_Meta || key == Qt::Key_CapsLock;
    const QString text = event->text();
    if (!modifier && (text.isEmpty() || !text.at(0).isPrint())) typed_.clear();
    QListWidget::keyPressEvent(event);
}

void TypeAheadList::mousePressEvent(QMouseEvent* event) {
    typed_.clear();
    QListWidget::mousePressEvent(event);
}

}  // namespace tessaly::ui
