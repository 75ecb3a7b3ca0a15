#include "QVTReportStyle.h"

QVTReportStyle::QVTReportStyle() = default;

// Plain text until the style's faces and sizes are in.
static QVTAttributedString plainText(const QString &text)
{
    return QVTAttributedString{text, {}, {}};
}

QVTAttributedString QVTReportStyle::reportMainTitleAttribedStringFromString(const QString &text) const
{
    return plainText(text);
}

QVTAttributedString QVTReportStyle::reportSubtitleAttribedStringFromString(const QString &text) const
{
    return plainText(text);
}

QVTAttributedString QVTReportStyle::reportParagrpahAttribedStringFromString(const QString &text) const
{
    return plainText(text);
}

QVTAttributedString QVTReportStyle::reportPageHeaderAttribedStringFromString(const QString &text) const
{
    return plainText(text);
}
