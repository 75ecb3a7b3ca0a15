/*
 * Checks the chooser's state, picks the typed text or the title, and rewrites it as a pattern by
 * plain text replacement.
 */
#include "sheets/QVTDateFormatChoice.h"

#include "base/QVTFLogging.h"

QString QVTDateFormatChoice::convertTo10_6AndUpFormat(const QString &originalFormat)
{
    if (originalFormat.isNull()) {
        qvtfLogConditionFailed("originalFormat!=nil", QStringLiteral("date format should not be nil"));
        return QString();
    }
    QString format = originalFormat;
    // MM/DD/YYYY becomes MM/d/YYYY here, then M/d/YYYY, then M/d/yyyy.
    format.replace(QStringLiteral("dd"), QStringLiteral("d"), Qt::CaseInsensitive);
    format.replace(QStringLiteral("mm"), QStringLiteral("M"), Qt::CaseInsensitive);
    format.replace(QLatin1Char('Y'), QLatin1Char('y'));
    return format;
}

bool QVTDateFormatChoice::canChoose(bool customDateFormat, const QString &customText)
{
    return !customDateFormat || !customText.trimmed().isEmpty();
}

std::optional<QString> QVTDateFormatChoice::chosenDateFormat(bool customDateFormat, const QString &customText,
                                                             const QString &selectedItemTitle)
{
    if (!canChoose(customDateFormat, customText))
        return std::nullopt;
    QString text = customDateFormat ? customText : selectedItemTitle;
    // Only an empty item title gets here, as a blank custom text has already returned nullopt; the
    // default also keeps a null title from reaching the conversion.
    if (text.isEmpty())
        text = defaultFormat();
    return convertTo10_6AndUpFormat(text);
}
