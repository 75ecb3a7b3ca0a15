#pragma once

#include "QVTAttributedString.h"

#include <QString>

// The fonts, colours, alignments and row heights of a report by role, and its
// asset and liability palettes. One per coordinator, shared by its objects.
class QVTReportStyle
{
public:
    QVTReportStyle();

    // Styled text of each role of a report's text.
    QVTAttributedString reportMainTitleAttribedStringFromString(const QString &text) const;
    QVTAttributedString reportSubtitleAttribedStringFromString(const QString &text) const;
    QVTAttributedString reportParagrpahAttribedStringFromString(const QString &text) const;
    // The page header and footer text.
    QVTAttributedString reportPageHeaderAttribedStringFromString(const QString &text) const;
};
