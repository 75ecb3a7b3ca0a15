/*
 * Keeps the titles in a combo box of units matched to the number in a spin box, and picks a unit's
 * singular title when that number is one.
 */
#include "localization/QVTCountedUnitTitles.h"

#include <QComboBox>
#include <QSpinBox>

#include <cstring>

void qvtKeepUnitTitlesCounted(QComboBox *units, QSpinBox *number, std::function<QString(int item, int number)> title)
{
    const auto retitle = [units, title = std::move(title)](int value) {
        for (int item = 0; item < units->count(); ++item) {
            const QString text = title(item, value);
            // Writing back just the titles that differ spares the combo box needless change
            // signals.
            if (units->itemText(item) != text)
                units->setItemText(item, text);
        }
    };
    retitle(number->value());
    // `units` is the connection's context object, so the connection ends with the combo box and
    // its pointer is not used afterwards.
    QObject::connect(number, &QSpinBox::valueChanged, units, retitle);
}

QString qvtCountedUnitTitle(const char *english, int number, const std::function<QString(const char *)> &translate)
{
    // Zero and negative numbers take the plural too.
    if (number != 1)
        return translate(english);
    // Each unit's singular is a text of its own: a translation inflects it.
    static constexpr std::pair<const char *, const char *> kSingulars[] = {
        {"Weeks", "Week"}, {"Two Weeks", "Two Weeks"}, {"Months", "Month"}, {"Quarters", "Quarter"},
        {"Years", "Year"}, {"Days", "Day"},
    };
    for (const auto &[plural, singular] : kSingulars) {
        // Compares the characters, since equal literals may have different addresses.
        if (std::strcmp(plural, english) == 0)
            return translate(singular);
    }
    return translate(english);
}
