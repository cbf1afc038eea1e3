// The shared keyboard rules: option groups entered on their choice, Return
// on a button.
#include "exporter/ui/Keyboard.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

namespace tessaly::ui {
namespace {

// The options that make one group with `option`.
QList<QAbstractButton*> GroupOf(QAbstractButton* option) {
    if (QButtonGroup* group = option->group(); group != nullptr && group->exclusive()) return group->buttons();
    QList<QAbstractButton*> members;
    if (!option->autoExclusive() || option->parentWidget() == nullptr) return {option};
    for (QObject* child : option->parentWidget()->children()) {
        auto* sibling = qobject_cast<QRadioButton*>(child);
        if (sibling != nullptr && sibling->autoExclusive() && sibling->group() == nullptr) members << sibling;
    }
    return members;
}

bool Usable(const QAbstractButton* option) {
    return option->isEnabled() && option->isVisibleTo(option->window());
}

// The option Tab enters the group on: the checked one, else the first
// usable one.
QAbstractButton* StopOf(const QList<QAbstractButton*>& members) {
    for (QAbstractButton* member : members) {
        if (member->isChecked() && Usable(member)) return member;
    }
    for (QAbstractButton* member : members) {
        if (Usable(member)) return member;
    }
    return nullptr;
}

// Only the stop takes the focus by Tab; every option keeps its click focus.
void SetStop(const QList<QAbstractButton*>& members) {
    QAbstractButton* stop = StopOf(members);
    for (QAbstractButton* member : members) {
        const Qt::FocusPolicy policy = member->focusPolicy();
        member->setFocusPolicy(member == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

class OptionGroupFocus final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* option = qobject_cast<QAbstractButton*>(watched);
        if (option == nullptr) return false;
        switch (event->type()) {
            case QEvent::FocusIn: {
                // Qt makes a focused option the group's stop and may have
                // tabbed onto another than the checked one: on to the choice.
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) break;
                QAbstractButton* stop = StopOf(GroupOf(option));
                if (stop == nullptr || stop == option) break;
                stop->setFocus(reason);
                return true;  // the option passed over does not take this focus
            }
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) break;
                int step = 0;
                if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) step = 1;
                if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) step = -1;
                if (step == 0) break;
                const QList<QAbstractButton*> members = GroupOf(option);
                const qsizetype count = members.size();
                const qsizetype at = members.indexOf(option);
                for (qsizetype moved = 1; at >= 0 && moved < count; ++moved) {
                    QAbstractButton* next = members[((at + step * moved) % count + count) % count];
                    if (!Usable(next)) continue;
                    next->click();
                    next->setFocus(Qt::OtherFocusReason);
                    break;
                }
                return true;
            }
            case QEvent::EnabledChange:
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
                SetStop(GroupOf(option));
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

void EnterOptionGroupsOnTheirChoice(QWidget* window) {
    auto* focus = new OptionGroupFocus(window);
    for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
        option->installEventFilter(focus);
        QObject::connect(option, &QAbstractButton::toggled, focus, [option](bool on) {
            if (on) SetStop(GroupOf(option));
        });
        SetStop(GroupOf(option));
    }
}

void PressButtonsOnReturn(QWidget* window) {
    // A button of a main window takes Return only as an auto-default one;
    // outside a dialog that makes it no default of anything.
    for (QPushButton* button : window->findChildren<QPushButton*>()) button->setAutoDefault(true);
}

}  // namespace tessaly::ui
