// A unit pop-up beside its number reads the singular for one and the plural
// otherwise, as the number changes.

#include "localization/QVTCountedUnitTitles.h"

#include <QComboBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Takes the place of a translation: the English text comes back unchanged, so the expected titles
// can be written out.
QString asIs(const char *english)
{
    return QString::fromUtf8(english);
}

TEST(CountedUnitTitles, TheUnitsFollowTheirNumber)
{
    static constexpr const char *kUnits[] = {"Weeks", "Two Weeks", "Months", "Quarters", "Years", "Days"};
    const QStringList singular = {"Week", "Two Weeks", "Month", "Quarter", "Year", "Day"};
    const QStringList plural = {"Weeks", "Two Weeks", "Months", "Quarters", "Years", "Days"};
    QSpinBox number;
    number.setRange(0, 999);
    number.setValue(3);
    QComboBox units;
    for (const char *unit : kUnits)
        units.addItem(QString::fromUtf8(unit));
    units.setCurrentIndex(4);
    qvtKeepUnitTitlesCounted(&units, &number, [](int item, int n) { return qvtCountedUnitTitle(kUnits[item], n, asIs); });
    // The box already holds 3, so the first round sends no change signal and checks the titles set
    // when the two were linked. 11, 21 and 101 end in 1 but stay plural, and the last 1 checks the
    // way back to the singular.
    for (const int n : {3, 1, 0, 2, 1, 11, 21, 101, 1}) {
        number.setValue(n);
        QStringList shown;
        for (int item = 0; item < units.count(); ++item)
            shown << units.itemText(item);
        EXPECT_EQ(shown, n == 1 ? singular : plural) << n;
        // Retitling must change the items in place; clearing and refilling the box would lose the
        // selection.
        EXPECT_EQ(units.currentIndex(), 4) << "the chosen unit stays chosen";
    }
}

} // namespace
