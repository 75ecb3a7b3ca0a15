#include "QVTReportStyle.h"

QVTReportStyle::QVTReportStyle() = default;

QVTAttributedString QVTReportStyle::reportPageHeaderAttribedStringFromString(const QString &text) const
{
    return QVTAttributedString{text, {}, {}};
}
