// The main window's date pickers ("From" and "To" of the date filter): a
// box that takes a whole typed date and a button that opens a calendar.
//
// The box reads what the user types as a date in any of the usual forms:
// the user's own short form with a two- or four-digit year ("3/1/2024" or
// "3/1/24" where months come first), the day with the month's name
// ("01 Mar 2024", "1 March 2024"), the user's long form, and "2024-03-01".
// Where the user's short form does not read a slashed text (the C locale
// of a bare Linux machine writes "1 Mar 2024"), it is read month first, as
// the program writes dates ("3/1/2024" is 1 March). A typed text that reads
// as a date is taken at once; when the box is left (Tab or a click
// elsewhere) it shows the date as "01 Mar 2024". A text that reads as no
// date is refused with a message that says why (signal `refused`, shown in
// the status bar): Return keeps it in the box to be corrected, leaving the
// box puts back the date it held before the typing. F4 and Alt+Down (the
// keys of Qt's own date editor and combo box) and the calendar button open
// a month calendar on the date; a click on a day, or Return on it, takes
// it and closes the calendar.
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

// Why `typed` is refused, with examples of dates the box reads in `locale`.
QString DateRefusal(const QString& typed, const QLocale& locale);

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
    // A typed text that names no date, and why.
    void refused(const QString& why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Take(const QDate& date);
    void Typed(const QString& text);
    // Return (`leaving` false) or the box left.
    void Finished(bool leaving);
    void OpenCalendar();
    QString Shown(const QDate& date) const;

    QDate date_;
    QDate shownDate_;       // the date the box showed before the typing
    QString refusedText_;   // the text last refused, said once
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace tessaly::ui
