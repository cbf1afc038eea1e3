// The main window's date pickers ("From" and "To" of the date filter): a
// box that takes a whole typed date and a button that opens a calendar.
//
// The box reads what the user types as a date in any of the usual forms:
// the user's own short form with a two- or four-digit year ("3/1/2024" or
// "3/1/24" where months come first), the day with the month's name
// ("01 Mar 2024", "1 March 2024"), the user's long form, and "2024-03-01".
// A typed text that reads as a date is taken at once; when the box is left
// (Return, Tab or a click elsewhere) it shows the date as "01 Mar 2024",
// and a text that reads as no date is put back to the date it held. The
// calendar button opens a month calendar on the date; a click on a day
// takes it and closes the calendar.
#pragma once

#include <QDate>
#include <QLocale>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace tessaly::ui {

// The date `typed` names in one of the forms above, read in `locale` (and
// month names also in English); an invalid date when it names none. Two-digit
// years fall in 1930 to 2029.
QDate ReadTypedDate(const QString& typed, const QLocale& locale);

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QDate date() const { return date_; }
    // Holds and shows `date`, and emits dateChanged; an invalid date, or
    // the date already held, changes nothing.
    void setDate(const QDate& date);

    // The parts a user meets (tests drive them).
    QLineEdit* lineEdit() const noexcept { return edit_; }
    QToolButton* calendarButton() const noexcept { return button_; }
    // The calendar, while it is open; null when closed.
    QCalendarWidget* openCalendar() const;

signals:
    void dateChanged(const QDate& date);

private:
    void Take(const QDate& date);
    void Typed(const QString& text);
    void Left();
    void OpenCalendar();
    QString Shown(const QDate& date) const;

    QDate date_;
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace tessaly::ui
