// The date picker's typed forms in four users' languages (the C locale of
// a bare Linux machine among them): numbers month first as the grid shows
// dates, whatever the language; and the picker typed into through Qt Test:
// a whole date is taken, a text that is no date (an emptied box too) is
// refused with the reason and put back when the box is left.
#include "exporter/ui/DatePicker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "exporter/ui/testing/WindowTestSupport.h"

namespace tessaly::ui {
namespace {

TEST(DatePickerTest, ReadsAWholeDateInTheUsersForms) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale britain(QLocale::English, QLocale::UnitedKingdom);
    const QLocale germany(QLocale::German, QLocale::Germany);
    const QLocale c = QLocale::c();
    const struct {
        const QLocale& locale;
        const char* typed;
        QDate read;
    } cases[] = {
        {us, "3/1/2024", {2024, 3, 1}},
        {us, "03/01/2024", {2024, 3, 1}},
        {us, " 3/1/24 ", {2024, 3, 1}},
        {us, "3/1/29", {2029, 3, 1}},
        {us, "3/1/30", {1930, 3, 1}},
        {us, "01 Mar 2024", {2024, 3, 1}},
        {us, "1 March 2024", {2024, 3, 1}},
        {us, "March 1 2024", {2024, 3, 1}},
        {us, "2024-03-01", {2024, 3, 1}},
        {us, "Friday, March 1, 2024", {2024, 3, 1}},
        {britain, "3/1/2024", {2024, 3, 1}},  // as the grid shows 1 March
        {britain, "01 Mar 2024", {2024, 3, 1}},
        {britain, "1 March 2024", {2024, 3, 1}},
        {germany, "01.03.2024", {}},  // day first: not the grid's order
        {germany, "1 M\xC3\xA4rz 2024", {2024, 3, 1}},
        {germany, "01 Mar 2024", {2024, 3, 1}},  // month names in English too
        {us, "2/30/2024", {}},
        {us, "13/1/2024", {}},
        {us, "next week", {}},
        {us, "", {}},
        {us, "3/1/202", {}},
        // Where the user's own form reads no slashed date, month first.
        {c, "03/05/2024", {2024, 3, 5}},
        {c, "3/5/24", {2024, 3, 5}},
        {c, "2024-03-05", {2024, 3, 5}},
        {c, "5 Mar 2024", {2024, 3, 5}},
        {c, "02/30/2024", {}},
        {c, "13/5/2024", {}},
        {britain, "13/5/2024", {}},
        {britain, "5/13/2024", {2024, 5, 13}},
        {germany, "3/5/2024", {2024, 3, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadTypedDate(QString::fromUtf8(c.typed), c.locale), c.read)
            << c.typed << " in " << c.locale.name().toStdString();
    }
}

TEST(DatePickerTest, TakesATypedDateAndPutsBackANonDate) {
    DatePicker picker;
    picker.setDate(QDate(2024, 1, 31));
    EXPECT_EQ(picker.lineEdit()->text(), "1/31/2024");
    QSignalSpy changes(&picker, &DatePicker::dateChanged);

    picker.lineEdit()->selectAll();
    QTest::keyClicks(picker.lineEdit(), "3/1/2024");
    EXPECT_EQ(picker.date(), QDate(2024, 3, 1));  // taken as typed
    EXPECT_EQ(picker.lineEdit()->text(), "3/1/2024");
    QTest::keyClick(picker.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(picker.lineEdit()->text(), "3/1/2024");
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toDate(), QDate(2024, 3, 1));

    // Refused: Return keeps the text, with the reason; leaving the box
    // puts back the date held before the typing, also one read on the way
    // ("3/9/20" of "3/9/20x").
    QSignalSpy refusals(&picker, &DatePicker::refused);
    picker.lineEdit()->selectAll();
    QTest::keyClicks(picker.lineEdit(), "3/9/20");
    EXPECT_EQ(picker.date(), QDate(2020, 3, 9));
    QTest::keyClicks(picker.lineEdit(), "x");
    QTest::keyClick(picker.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(picker.date(), QDate(2024, 3, 1));
    EXPECT_EQ(picker.lineEdit()->text(), "3/9/20x");
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals[0].at(0).toString(), "\"3/9/20x\" is not a date. Type a date such as 3/5/2024, 5 Mar 2024 or "
                                           "2024-03-05.");
    QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(picker.lineEdit(), &left);
    EXPECT_EQ(picker.lineEdit()->text(), "3/1/2024");
    EXPECT_EQ(picker.date(), QDate(2024, 3, 1));
    EXPECT_EQ(refusals.size(), 1);  // said once
    EXPECT_EQ(changes.last().at(0).toDate(), QDate(2024, 3, 1));

    // An emptied box is refused as one, when left too; the date it held
    // comes back, and taking it again is signalled though it is no change.
    QSignalSpy taken(&picker, &DatePicker::taken);
    picker.lineEdit()->clear();
    QCoreApplication::sendEvent(picker.lineEdit(), &left);
    ASSERT_EQ(refusals.size(), 2);
    EXPECT_TRUE(refusals[1].at(0).toString().startsWith("No date was typed.")) << refusals[1].at(0).toString().toStdString();
    EXPECT_EQ(picker.lineEdit()->text(), "3/1/2024");
    EXPECT_TRUE(taken.isEmpty());  // put back, not taken
    picker.lineEdit()->selectAll();
    QTest::keyClicks(picker.lineEdit(), "3/1/2024");
    QTest::keyClick(picker.lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(taken.isEmpty());
    EXPECT_EQ(taken.last().at(0).toDate(), QDate(2024, 3, 1));
}

TEST(DatePickerTest, ARefusalGivesTheFormsOfTheUsersLanguage) {
    const struct {
        QLocale locale;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {QLocale::c(), "02/30/2024", "\"02/30/2024\" is not a date. Type a date such as 3/5/2024, 5 Mar 2024 or 2024-03-05."},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "March 11, 2024",
         "\"March 11, 2024\" is not a date. Type a date such as 3/5/2024, 5 Mar 2024 or 2024-03-05."},
        {QLocale(QLocale::German, QLocale::Germany), " ", "No date was typed. Type a date such as 3/5/2024, "
                                                         "5 Mar 2024 or 2024-03-05."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateRefusal(QString::fromUtf8(c.typed), c.locale).toStdString(), c.refusal) << c.typed;
    }
}

}  // namespace
}  // namespace tessaly::ui
