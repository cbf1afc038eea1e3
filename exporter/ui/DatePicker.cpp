// The date picker: its typed forms, its box and its calendar.
#include "exporter/ui/DatePicker.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace tessaly::ui {
namespace {

// How the box shows a date.
const QString kShownForm = QStringLiteral("dd MMM yyyy");
// Two-digit years fall in this century window, as on the desktop's own
// date settings.
constexpr int kTwoDigitYearStart = 1930;

// A date read with a four-digit year form must have typed all four digits:
// "3/1/2" is the start of "3/1/2024", not the year 2.
bool HasWholeYear(const QDate& date) { return date.isValid() && date.year() >= 1000; }

QDate ReadWithTwoDigitYear(const QString& text, const QString& form, const QLocale& locale) {
    QDate date = locale.toDate(text, form);
    if (!date.isValid()) return {};
    while (date.year() < kTwoDigitYearStart) date = date.addYears(100);
    return date;
}

// The user's form with a four-digit year, and with a two-digit one; days
// and months as one or two digits ("3/1/2024" in a "dd/MM/yyyy" form).
struct YearForms {
    QString fourDigits;
    QString twoDigits;  // empty when the form has four-digit years only
};

YearForms LenientForms(QString form) {
    static const QRegularExpression twoDigitDay(QStringLiteral("(?<!d)dd(?!d)"));
    static const QRegularExpression twoDigitMonth(QStringLiteral("(?<!M)MM(?!M)"));
    form.replace(twoDigitDay, QStringLiteral("d"));
    form.replace(twoDigitMonth, QStringLiteral("M"));
    if (form.contains(QStringLiteral("yyyy"))) return {form, {}};
    if (!form.contains(QStringLiteral("yy"))) return {form, {}};
    QString four = form;
    four.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return {four, form};
}

}  // namespace

QDate ReadTypedDate(const QString& typed, const QLocale& locale) {
    const QString text = typed.simplified();
    if (text.isEmpty()) return {};
    if (const QDate iso = QDate::fromString(text, Qt::ISODate); HasWholeYear(iso)) return iso;

    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const YearForms forms = LenientForms(locale.dateFormat(type));
        if (const QDate date = locale.toDate(text, forms.fourDigits); HasWholeYear(date)) return date;
        if (!forms.twoDigits.isEmpty()) {
            if (const QDate date = ReadWithTwoDigitYear(text, forms.twoDigits, locale); date.isValid()) return date;
        }
    }
    // The day, the month's name and the year, in the user's language or in
    // English.
    for (const QLocale& names : {locale, QLocale::c()}) {
        for (const char* form : {"d MMM yyyy", "d MMMM yyyy", "MMM d yyyy", "MMMM d yyyy"}) {
            if (const QDate date = names.toDate(text, QString::fromLatin1(form)); HasWholeYear(date)) return date;
        }
    }
    return {};
}

DatePicker::DatePicker(QWidget* parent) : QWidget(parent) {
    edit_ = new QLineEdit(this);
    edit_->setObjectName("date");
    button_ = new QToolButton(this);
    button_->setObjectName("calendar");
    button_->setArrowType(Qt::DownArrow);
    button_->setToolTip("Choose the date on a calendar");
    button_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);

    connect(edit_, &QLineEdit::textEdited, this, &DatePicker::Typed);
    connect(edit_, &QLineEdit::editingFinished, this, &DatePicker::Left);
    connect(button_, &QToolButton::clicked, this, &DatePicker::OpenCalendar);
}

QString DatePicker::Shown(const QDate& date) const { return locale().toString(date, kShownForm); }

void DatePicker::setDate(const QDate& date) {
    // The date held is left as it is shown, so that a refresh of the window
    // does not rewrite a date being typed.
    if (!date.isValid() || date == date_) return;
    Take(date);
}

void DatePicker::Take(const QDate& date) {
    const bool changed = date != date_;
    date_ = date;
    edit_->setText(Shown(date_));
    if (changed) emit dateChanged(date_);
}

void DatePicker::Typed(const QString& text) {
    const QDate date = ReadTypedDate(text, locale());
    if (!date.isValid() || date == date_) return;
    date_ = date;
    emit dateChanged(date_);
}

void DatePicker::Left() {
    const QDate date = ReadTypedDate(edit_->text(), locale());
    Take(date.isValid() ? date : date_);
}

QCalendarWidget* DatePicker::openCalendar() const {
    return calendar_ != nullptr && calendar_->isVisible() ? calendar_ : nullptr;
}

void DatePicker::OpenCalendar() {
    if (calendar_ == nullptr) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& date) {
            calendar_->hide();
            Take(date);
        });
        connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& date) {
            calendar_->hide();
            Take(date);
        });
    }
    if (date_.isValid()) calendar_->setSelectedDate(date_);
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

}  // namespace tessaly::ui
