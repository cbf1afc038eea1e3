// The date picker: its typed forms, its box and its calendar.
#include "exporter/ui/DatePicker.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

namespace tessaly::ui {
namespace {

// Dates as the grid shows them, and the box too: the month first.
const QString kMonthFirst = QStringLiteral("M/d/yyyy");
const QString kMonthFirstTwoDigits = QStringLiteral("M/d/yy");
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
// and months as one or two digits ("3/1/2024" in a "MM/dd/yyyy" form).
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

// A form of the user's that puts the month before the day, as the grid
// does ("M/d/yy", "yyyy/MM/dd"), or that names the month ("d MMMM yyyy"):
// no date it reads is read the other way round by the grid's order.
bool KeepsTheGridsOrder(const QString& form) {
    const qsizetype month = form.indexOf(QLatin1Char('M'));
    const qsizetype day = form.indexOf(QLatin1Char('d'));
    if (month < 0 || day < 0) return false;
    return month < day || form.contains(QStringLiteral("MMM"));
}

}  // namespace

QDate ReadTypedDate(const QString& typed, const QLocale& locale) {
    const QString text = typed.simplified();
    if (text.isEmpty()) return {};
    if (const QDate iso = QDate::fromString(text, Qt::ISODate); HasWholeYear(iso)) return iso;

    // Numbers month first, as the grid shows dates; the user's own forms
    // where they keep that order.
    const QLocale english = QLocale::c();
    if (const QDate date = english.toDate(text, kMonthFirst); HasWholeYear(date)) return date;
    if (const QDate date = ReadWithTwoDigitYear(text, kMonthFirstTwoDigits, english); date.isValid()) return date;
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString own = locale.dateFormat(type);
        if (!KeepsTheGridsOrder(own)) continue;
        const YearForms forms = LenientForms(own);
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

QString DateRefusal(const QString& typed, const QLocale& locale) {
    // One date in each form the box reads it in for this user, without
    // repeats.
    const QDate example(2024, 3, 5);
    QStringList examples;
    const auto add = [&](const QString& text) {
        if (!examples.contains(text) && ReadTypedDate(text, locale) == example) examples << text;
    };
    add(QLocale::c().toString(example, kMonthFirst));
    add(locale.toString(example, LenientForms(locale.dateFormat(QLocale::ShortFormat)).fourDigits));
    add(QLocale::c().toString(example, QStringLiteral("d MMM yyyy")));
    add(example.toString(Qt::ISODate));
    QString forms = examples.value(0);
    for (qsizetype i = 1; i < examples.size(); ++i) {
        forms += (i + 1 == examples.size() ? QStringLiteral(" or ") : QStringLiteral(", ")) + examples[i];
    }
    const QString what = typed.trimmed().isEmpty() ? QStringLiteral("No date was typed.")
                                                   : QStringLiteral("\"%1\" is not a date.").arg(typed.trimmed());
    return what + QStringLiteral(" Type a date such as ") + forms + QStringLiteral(".");
}

QString DateOrderNote() {
    return QStringLiteral("Dates are month first, as the grid shows them: 3/5/2024 is 5 March 2024.");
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
    connect(edit_, &QLineEdit::returnPressed, this, [this] { Finished(false); });
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &DatePicker::OpenCalendar);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // The calendar taking the focus is no leaving.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) Finished(true);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool f4 = key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier;
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier;
        if (f4 || altDown) {
            OpenCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString DatePicker::Shown(const QDate& date) const { return QLocale::c().toString(date, kMonthFirst); }

void DatePicker::setDate(const QDate& date) {
    // The date held is left as it is shown, so that a refresh of the window
    // does not rewrite a date being typed.
    if (!date.isValid() || date == date_) return;
    Take(date);
}

void DatePicker::Take(const QDate& date, bool taken) {
    const bool changed = date != date_;
    date_ = date;
    shownDate_ = date;
    refusedText_.reset();
    edit_->setText(Shown(date_));
    if (changed) emit dateChanged(date_);
    if (taken) emit this->taken(date_);
}

void DatePicker::setCaption(const QString& caption) {
    const QString tip = caption + QStringLiteral(". ") + DateOrderNote();
    setToolTip(tip);
    edit_->setToolTip(tip);
}

void DatePicker::Typed(const QString& text) {
    const QDate date = ReadTypedDate(text, locale());
    if (!date.isValid()) return;
    if (date != date_) {
        date_ = date;
        emit dateChanged(date);
    }
    emit taken(date);
}

void DatePicker::Finished(bool leaving) {
    const QString text = edit_->text();
    if (const QDate date = ReadTypedDate(text, locale()); date.isValid()) {
        Take(date);
        return;
    }
    const bool told = refusedText_ && text == *refusedText_;
    // What was taken while the text was typed ("3/1/20" on the way to
    // "3/1/2024") goes with it, also while the text stays to be corrected.
    if (leaving) {
        Take(shownDate_, false);  // put back, not taken: the refusal stands
    } else if (date_ != shownDate_) {
        date_ = shownDate_;
        emit dateChanged(date_);
    }
    if (told) return;
    if (!leaving) refusedText_ = text;
    emit refused(DateRefusal(text, locale()));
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
