#pragma once

#include <QString>

#include <optional>

// What the date-format chooser hands back, decided without a window: the
// title of a pop-up item or the typed text, written with two-letter day and
// month fields (dd/mm/yyyy, any case), rewritten as a date pattern
// (d/M/yyyy).
class QVTDateFormatChoice
{
public:
    // The pattern used when nothing is chosen.
    static QString defaultFormat() { return QStringLiteral("d/M/yy"); }

    // Every "dd" becomes "d" and every "mm" "M", ignoring case; every "Y"
    // becomes "y" too: upper-case Y is the week-based year in a pattern,
    // which a person typing YY never means (MM.DD.YY gives M.d.yy). The
    // rest stays. A null format is a caller's fault: logged, null back.
    static QString convertTo10_6AndUpFormat(const QString &originalFormat);

    // May the sheet end with OK: not while the custom field is chosen and
    // empty, which would hand back a format that reads no date.
    static bool canChoose(bool customDateFormat, const QString &customText);

    // The pattern for the sheet's state: the typed text when the custom
    // field is chosen (as it stands, still being typed or not), else the
    // selected item's title; "d/M/yy" when there is neither. Nothing while
    // canChoose says no.
    static std::optional<QString> chosenDateFormat(bool customDateFormat, const QString &customText,
                                                   const QString &selectedItemTitle);
};
