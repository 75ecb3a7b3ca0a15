#pragma once

#include "QVTAttributedString.h"
#include "QVTReportColorList.h"
#include "QVTTextAlignment.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// The fonts, colours, alignments and row heights of a report by role, and its
// asset and liability palettes. One per coordinator, shared by its objects.
//
// Sizes are in report units, one point each: a role's face at size s has an
// em of s units on every device, so text measures the same on screen, in a
// PDF and on paper (fractions of a unit round to the nearest whole unit).
// The faces are Gill Sans where it is installed and the system's sans
// elsewhere, at the same sizes.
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
    QVTAttributedString reportPageFooterAttribedStringFromString(const QString &text) const;
    QVTAttributedString reportChartAxisAttribedStringFromString(const QString &text,
                                                                QVTTextAlignment alignment) const;
    // These answer nothing for a null string.
    std::optional<QVTAttributedString> reportTableColumnHeaderStringFromString(const QString &text,
                                                                               QVTTextAlignment alignment) const;
    // An invalid colour or no font: the table value's own.
    std::optional<QVTAttributedString> reportTableValueStringFromString(const QString &text, const QColor &color,
                                                                        const std::optional<QFont> &font,
                                                                        QVTTextAlignment alignment) const;
    std::optional<QVTAttributedString> reportTableValueStringFromString(const QString &text,
                                                                        QVTTextAlignment alignment) const;

    // Main title.
    qreal reportMainTitleFontNormalSize() const { return 16; }
    QFont reportMainTitleFontForSize(qreal size) const;
    QColor reportMainTitleColor() const;
    QVTTextAlignment reportMainTitleAlignment() const { return QVTTextAlignment::Center; }
    quint64 reportMainTitleMaxLines() const { return 1; }

    // Subtitle.
    qreal reportSubtitleFontNormalSize() const { return 13; }
    QFont reportSubtitleFontForSize(qreal size) const;
    QColor reportSubtitleColor() const;
    QVTTextAlignment reportSubtitleAlignment() const { return QVTTextAlignment::Center; }
    quint64 reportSubtitleMaxLines() const { return 2; }

    // Paragraph.
    qreal reportParagrpahFontNormalSize() const { return 12; }
    QFont reportParagrpahFontForSize(qreal size) const;
    QColor reportParagrpahColor() const;

    // Page header; the footer is drawn alike.
    qreal reportPageHeaderFontNormalSize() const { return 11; }
    QFont reportPageHeaderFontForSize(qreal size) const;
    QColor reportPageHeaderColor() const;
    qreal reportPageFooterFontNormalSize() const { return reportPageHeaderFontNormalSize(); }
    QFont reportPageFooterFontForSize(qreal size) const { return reportPageHeaderFontForSize(size); }
    QColor reportPageFooterColor() const { return reportPageHeaderColor(); }

    // Chart title.
    qreal reportChartTitleFontNormalSize() const { return 13; }
    QFont reportChartTitleFontForSize(qreal size) const;
    QColor reportChartTitleColor() const;
    QVTTextAlignment reportChartTitleAlignment() const { return QVTTextAlignment::Center; }
    quint64 reportChartTitleMaxLines() const { return 2; }

    // Chart legend.
    qreal reportChartLegendFontNormalSize() const { return 13; }
    QFont reportChartLegendFontForSize(qreal size) const;
    QColor reportChartLegendTextColor() const;

    // Chart axis labels; their alignment is given per label.
    qreal reportChartAxisFontNormalSize() const { return 11; }
    QFont reportChartAxisFontForSize(qreal size) const;
    QColor reportChartAxisTextColor() const;

    // Table title: the chart title's face, size and colour, on white, one line.
    qreal reportTableTitleFontNormalSize() const { return reportChartTitleFontNormalSize(); }
    QFont reportTableTitleFontForSize(qreal size) const { return reportChartTitleFontForSize(size); }
    QColor reportTableTitleTextColor() const { return reportChartTitleColor(); }
    QColor reportTableTitleBackgroundColor() const;
    QVTTextAlignment reportTableTitleAlignment() const { return QVTTextAlignment::Center; }
    quint64 reportTableTitleMaxLines() const { return 1; }

    // Table column headers.
    qreal reportTableColumnHeaderFontNormalSize() const { return 11; }
    QFont reportTableColumnHeaderFontForSize(qreal size) const;
    QColor reportTableColumnHeaderTextColor() const;
    QColor reportTableColumnHeaderBackgroundColor() const;
    qreal reportTableColumnHeaderRowHeight() const { return 20; }

    // Table values, and the faces of total, subtotal and information rows.
    qreal reportTableValueFontNormalSize() const { return 11; }
    QFont reportTableValueFontForSize(qreal size) const;
    QFont reportTableValueTotalFontForSize(qreal size) const;
    QFont reportTableValueSubtotalFontForSize(qreal size) const;
    QFont reportTableValueInfoFontForSize(qreal size) const;
    QColor reportTableValueTextColor() const;
    qreal reportTableDataRowHeight() const { return 20; }

    // Backgrounds of table rows and cells.
    QColor reportTableSummaryRowBackgroundColor() const;
    QColor reportTableSubtotalRowBackgroundColor() const;
    QColor reportTableTotalRowBackgroundColor() const;
    QColor reportTableGainBackgroundColor() const;
    QColor reportTableLossBackgroundColor() const;

    // The n-th colour of a palette, wrapping around: assets and income from
    // the first, liabilities and expenses from the second. Each palette is
    // read at its first use and kept.
    QColor assetColor(quint64 n) const;
    QColor liabilityColor(quint64 n) const;
    const QVTReportColorList &assetColors() const;
    const QVTReportColorList &liabilityColors() const;

    // The faces the roles ask for, by the names a machine with Gill Sans has.
    enum class Face { Regular, Bold, Italic };
    static QFont fontForFace(Face face, qreal size);
    // The system's own face at a size, for text no role dresses.
    static QFont systemFontForSize(qreal size);
    // The shipped palettes, as resource paths.
    static QString assetColorsResourcePath();
    static QString liabilityColorsResourcePath();

private:
    mutable std::optional<QVTReportColorList> m_assetColors;
    mutable std::optional<QVTReportColorList> m_liabilityColors;
};
