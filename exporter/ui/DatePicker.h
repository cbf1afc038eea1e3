// The main window's date pickers ("From" and "To" of the date filter): a
// box that takes a whole typed date and a button that opens a calendar.
//
// The box shows and reads dates in one order with the grid: numbers month
// first ("3/1/2024" or "3/1/24" is 1 March, whatever the user's language),
// the day with the month's name ("01 Mar 2024", "1 March 2024"), the
// user's own forms where they put the month before the day or name it, and
// "2024-03-01"; its tooltip says so (setCaption). A typed text that reads
// as a date is taken at once; when the box is left (Tab or a click
// elsewhere) it shows the date as the grid does, "3/1/2024". A text that
// reads as no date, an emptied box too, is refused with a message that
// says why (signal `refused`, shown in the status bar): Return keeps it in
// the box to be corrected, leaving the box puts back the date it held
// before the typing. Each date the box takes is signalled (`taken`), also
// one it held already. F4 and Alt+Down (the keys of Qt's own date editor
// and combo box) and the calendar button open a month calendar on the
// date; a click on a day, or Return on it, takes it and closes the
// calendar.
#pragma once

#include <QDate>
#include <QLocale>
#include <QWidget>

#include <optional>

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

// The order the box reads and shows dates in, as its tooltip says it.
QString DateOrderNote();

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    QDate date() const { return date_; }
    // Holds and shows `date`, and emits dateChanged; an invalid date, or
    // the date already held, changes nothing.
    void setDate(const QDate& date);
    // The tooltip: what the date is for, and the order of its numbers.
    void setCaption(const QString& caption);

    // The parts a user meets (tests drive them).
    QLineEdit* lineEdit() const noexcept { return edit_; }
    QToolButton* calendarButton() const noexcept { return button_; }
    // The calendar, while it is open; null when closed.
    QCalendarWidget* openCalendar() const;

signals:
    void dateChanged(const QDate& date);
    // The box took a date (typed, chosen, put back or set), changed or not.
    void taken(const QDate& date);
    // A typed text that names no date, and why.
    void refused(const QString& why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Holds and shows `date`; `taken` false for a date put back after a
    // refusal, which is not signalled as taken.
    void Take(const QDate& date, bool taken = true);
    void Typed(const QString& text);
    // Return (`leaving` false) or the box left.
    void Finished(bool leaving);
    void OpenCalendar();
    QString Shown(const QDate& date) const;

    QDate date_;
    QDate shownDate_;       // the date the box showed before the typing
    std::optional<QString> refusedText_;  // the text last refused, said once
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace tessaly::ui
