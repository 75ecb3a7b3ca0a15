#pragma once

#include "QVTAttributedString.h"

#include <QString>

// The fonts, colours, alignments and row heights of a report by role, and its
// asset and liability palettes. One per coordinator, shared by its objects.
class QVTReportStyle
{
public:
    QVTReportStyle();

    // The page header and footer text.
    QVTAttributedString reportPageHeaderAttribedStringFromString(const QString &text) const;
};
