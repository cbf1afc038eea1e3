// The date picker's typed forms in three users' languages, and the picker
// typed into through Qt Test: a whole date is taken, a text that is no
// date is put back.
#include "exporter/ui/DatePicker.h"

#include <gtest/gtest.h>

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
        {britain, "3/1/2024", {2024, 1, 3}},
        {britain, "01 Mar 2024", {2024, 3, 1}},
        {germany, "01.03.2024", {2024, 3, 1}},
        {germany, "01 Mar 2024", {2024, 3, 1}},  // month names in English too
        {us, "2/30/2024", {}},
        {us, "13/1/2024", {}},
        {us, "next week", {}},
        {us, "", {}},
        {us, "3/1/202", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadTypedDate(QString::fromUtf8(c.typed), c.locale), c.read)
            << c.typed << " in " << c.locale.name().toStdString();
    }
}

TEST(DatePickerTest, TakesATypedDateAndPutsBackANonDate) {
    DatePicker picker;
    picker.setDate(QDate(2024, 1, 31));
    EXPECT_EQ(picker.lineEdit()->text(), "31 Jan 2024");
    QSignalSpy changes(&picker, &DatePicker::dateChanged);

    picker.lineEdit()->selectAll();
    QTest::keyClicks(picker.lineEdit(), "3/1/2024");
    EXPECT_EQ(picker.date(), QDate(2024, 3, 1));  // taken as typed
    EXPECT_EQ(picker.lineEdit()->text(), "3/1/2024");
    QTest::keyClick(picker.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(picker.lineEdit()->text(), "01 Mar 2024");
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).toDate(), QDate(2024, 3, 1));

    picker.lineEdit()->selectAll();
    QTest::keyClicks(picker.lineEdit(), "someday");
    QTest::keyClick(picker.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(picker.date(), QDate(2024, 3, 1));
    EXPECT_EQ(picker.lineEdit()->text(), "01 Mar 2024");
}

}  // namespace
}  // namespace tessaly::ui
