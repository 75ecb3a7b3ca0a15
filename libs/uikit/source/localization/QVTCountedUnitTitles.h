#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QSpinBox;

// A pop-up of units beside the field of their number ("1 [Week]",
// "2 [Weeks]"): its titles follow the number as it changes, so a language
// never reads a plural after "1". `title` gives item `item`'s title for the
// number `number`.
void qvtKeepUnitTitlesCounted(QComboBox *units, QSpinBox *number,
                              std::function<QString(int item, int number)> title);

// The title of a calendar unit as such a pop-up shows it: "Weeks", "Months",
// "Quarters", "Years", "Days", or their singular for one. `english` is the
// plural ("Weeks"); `translate` looks a title up in the window's table.
QString qvtCountedUnitTitle(const char *english, int number, const std::function<QString(const char *)> &translate);
