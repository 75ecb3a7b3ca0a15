/*
 * Turns the text roles of a report into concrete fonts, colours and styled strings, and answers
 * palette colours by index. A styled string is built by asking the role for its normal size, its
 * font at that size, its colour and, where it has one, its alignment, then handing these to
 * styledText. The role fonts come from fontForFace, which picks the family and rounds the size to
 * whole pixels. The palettes are loaded on demand into mutable members, so a const method can
 * change the object when a palette is first asked for.
 */
#include "QVTReportStyle.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextCharFormat>

#include <algorithm>

namespace {

const QColor kBlack(0, 0, 0);
// A third of the way from black to white.
const QColor kDarkGray(85, 85, 85);
const QColor kWhite(255, 255, 255);

// The system's own sans face; none without a GUI application, where Qt's
// font matching falls back on the sans-serif hint alone.
QString systemSansFamily()
{
    // This return comes before the static below is initialised, so a call made without a GUI
    // application does not fix an empty family for the rest of the process. A later call with one
    // still looks the family up.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    // Looked up once and reused, so a system font changed while the program runs is not picked up
    // here.
    static const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

// One format range covers the whole string, from 0 to its length, so code that draws the text can
// take font and colour from the first range alone. Without an alignment the paragraph format keeps
// its default.
QVTAttributedString styledText(const QString &text, const QFont &font, const QColor &color,
                               std::optional<QVTTextAlignment> alignment)
{
    QTextCharFormat character;
    character.setFont(font);
    character.setForeground(color);
    QVTAttributedString styled{text, {QTextLayout::FormatRange{0, int(text.size()), character}}, {}};
    if (alignment)
        styled.paragraph.setAlignment(qtAlignment(*alignment));
    return styled;
}

} // namespace

QVTReportStyle::QVTReportStyle() = default;

// Bold and Italic exclude each other here: Bold is upright and Italic has normal weight, so no
// role can ask for both at once.
QFont QVTReportStyle::fontForFace(Face face, qreal size)
{
    QFont font;
    // Qt tries the families in order, so both spellings of Gill Sans come before the system face,
    // which is appended when there is one to name. If none of them matches, the sans-serif hint
    // guides the choice.
    QStringList families{QStringLiteral("GillSans"), QStringLiteral("Gill Sans")};
    if (const QString system = systemSansFamily(); !system.isEmpty())
        families.append(system);
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    // setPixelSize needs a whole number above 0, so the size is rounded and then raised to 1 if
    // necessary: 12.4 gives 12, 12.5 gives 13, and 0.3 or a negative size gives 1. A font sized in
    // pixels answers -1 as its point size, which code that scales it must allow for.
    font.setPixelSize(std::max(1, qRound(size)));
    font.setWeight(face == Face::Bold ? QFont::Bold : QFont::Normal);
    font.setItalic(face == Face::Italic);
    return font;
}

// Rounds and limits the size as fontForFace does, but does not try Gill Sans and leaves weight and
// slant at QFont's defaults.
QFont QVTReportStyle::systemFontForSize(qreal size)
{
    QFont font;
    if (const QString system = systemSansFamily(); !system.isEmpty())
        font.setFamily(system);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

QString QVTReportStyle::assetColorsResourcePath()
{
    return QStringLiteral(":/reportview/asset_colors");
}

QString QVTReportStyle::liabilityColorsResourcePath()
{
    return QStringLiteral(":/reportview/liability_colors");
}

// Styled text. Every maker reads its attributes through the role's own
// operations, so a role changed in one place changes everywhere.

QVTAttributedString QVTReportStyle::reportMainTitleAttribedStringFromString(const QString &text) const
{
    return styledText(text, reportMainTitleFontForSize(reportMainTitleFontNormalSize()), reportMainTitleColor(),
                      reportMainTitleAlignment());
}

QVTAttributedString QVTReportStyle::reportSubtitleAttribedStringFromString(const QString &text) const
{
    return styledText(text, reportSubtitleFontForSize(reportSubtitleFontNormalSize()), reportSubtitleColor(),
                      reportSubtitleAlignment());
}

QVTAttributedString QVTReportStyle::reportParagrpahAttribedStringFromString(const QString &text) const
{
    return styledText(text, reportParagrpahFontForSize(reportParagrpahFontNormalSize()), reportParagrpahColor(),
                      std::nullopt);
}

QVTAttributedString QVTReportStyle::reportPageHeaderAttribedStringFromString(const QString &text) const
{
    return styledText(text, reportPageHeaderFontForSize(reportPageHeaderFontNormalSize()), reportPageHeaderColor(),
                      std::nullopt);
}

QVTAttributedString QVTReportStyle::reportPageFooterAttribedStringFromString(const QString &text) const
{
    // Passing the call on keeps the two identical: a new header font or colour reaches the footer
    // without a second edit.
    return reportPageHeaderAttribedStringFromString(text);
}

QVTAttributedString QVTReportStyle::reportChartAxisAttribedStringFromString(const QString &text,
                                                                            QVTTextAlignment alignment) const
{
    return styledText(text, reportChartAxisFontForSize(reportChartAxisFontNormalSize()), reportChartAxisTextColor(),
                      alignment);
}

std::optional<QVTAttributedString>
QVTReportStyle::reportTableColumnHeaderStringFromString(const QString &text, QVTTextAlignment alignment) const
{
    // Null and empty differ here. QString() gives nothing, so the caller has no text to draw,
    // while an empty string that is not null gives a styled string of length 0.
    if (text.isNull())
        return std::nullopt;
    return styledText(text, reportTableColumnHeaderFontForSize(reportTableColumnHeaderFontNormalSize()),
                      reportTableColumnHeaderTextColor(), alignment);
}

std::optional<QVTAttributedString> QVTReportStyle::reportTableValueStringFromString(const QString &text,
                                                                                    const QColor &color,
                                                                                    const std::optional<QFont> &font,
                                                                                    QVTTextAlignment alignment) const
{
    if (text.isNull())
        return std::nullopt;
    // Font and colour fall back separately, so a row can pass a bold font with an invalid colour
    // and still get the usual text colour. A font passed in keeps the size it arrives with.
    return styledText(text, font ? *font : reportTableValueFontForSize(reportTableValueFontNormalSize()),
                      color.isValid() ? color : reportTableValueTextColor(), alignment);
}

std::optional<QVTAttributedString> QVTReportStyle::reportTableValueStringFromString(const QString &text,
                                                                                    QVTTextAlignment alignment) const
{
    // QColor() is an invalid colour, so both font and colour fall back to the defaults in the
    // longer overload.
    return reportTableValueStringFromString(text, QColor(), std::nullopt, alignment);
}

// Faces.

QFont QVTReportStyle::reportMainTitleFontForSize(qreal size) const
{
    return fontForFace(Face::Bold, size);
}

QFont QVTReportStyle::reportSubtitleFontForSize(qreal size) const
{
    return fontForFace(Face::Regular, size);
}

QFont QVTReportStyle::reportParagrpahFontForSize(qreal size) const
{
    return fontForFace(Face::Regular, size);
}

QFont QVTReportStyle::reportPageHeaderFontForSize(qreal size) const
{
    return fontForFace(Face::Regular, size);
}

QFont QVTReportStyle::reportChartTitleFontForSize(qreal size) const
{
    return fontForFace(Face::Bold, size);
}

QFont QVTReportStyle::reportChartLegendFontForSize(qreal size) const
{
    return fontForFace(Face::Regular, size);
}

QFont QVTReportStyle::reportChartAxisFontForSize(qreal size) const
{
    return fontForFace(Face::Regular, size);
}

QFont QVTReportStyle::reportTableColumnHeaderFontForSize(qreal size) const
{
    return fontForFace(Face::Bold, size);
}

QFont QVTReportStyle::reportTableValueFontForSize(qreal size) const
{
    return fontForFace(Face::Regular, size);
}

QFont QVTReportStyle::reportTableValueTotalFontForSize(qreal size) const
{
    return fontForFace(Face::Bold, size);
}

QFont QVTReportStyle::reportTableValueSubtotalFontForSize(qreal size) const
{
    return fontForFace(Face::Italic, size);
}

QFont QVTReportStyle::reportTableValueInfoFontForSize(qreal size) const
{
    return fontForFace(Face::Italic, size);
}

// Colours.

QColor QVTReportStyle::reportMainTitleColor() const
{
    return kBlack;
}

QColor QVTReportStyle::reportSubtitleColor() const
{
    return kDarkGray;
}

QColor QVTReportStyle::reportParagrpahColor() const
{
    return kBlack;
}

QColor QVTReportStyle::reportPageHeaderColor() const
{
    return kBlack;
}

QColor QVTReportStyle::reportChartTitleColor() const
{
    return QColor(75, 100, 83);
}

QColor QVTReportStyle::reportChartLegendTextColor() const
{
    return kBlack;
}

QColor QVTReportStyle::reportChartAxisTextColor() const
{
    return kBlack;
}

QColor QVTReportStyle::reportTableTitleBackgroundColor() const
{
    return kWhite;
}

QColor QVTReportStyle::reportTableColumnHeaderTextColor() const
{
    return QColor(64, 46, 10);
}

QColor QVTReportStyle::reportTableColumnHeaderBackgroundColor() const
{
    return QColor(209, 195, 151);
}

QColor QVTReportStyle::reportTableValueTextColor() const
{
    return kBlack;
}

QColor QVTReportStyle::reportTableSummaryRowBackgroundColor() const
{
    return QColor(253, 248, 233);
}

QColor QVTReportStyle::reportTableSubtotalRowBackgroundColor() const
{
    return QColor(251, 239, 199);
}

QColor QVTReportStyle::reportTableTotalRowBackgroundColor() const
{
    return QColor(249, 231, 171);
}

QColor QVTReportStyle::reportTableGainBackgroundColor() const
{
    // The alpha of 0.1 makes this a faint tint that lets whatever is already painted under the
    // cell show through. It has to be painted before the cell's text, or it would tint that too.
    return QColor::fromRgbF(0, 0.95f, 0.075f, 0.1f);
}

QColor QVTReportStyle::reportTableLossBackgroundColor() const
{
    return QColor::fromRgbF(1, 0, 0, 0.2f);
}

// Palettes. A palette that cannot be read is empty and answers a neutral
// colour, so a chart still draws; the shipped ones are checked by the tests.

static QVTReportColorList loadColorList(const QString &name, const QString &path)
{
    mirvo::Error error;
    // On failure the reason in `error` goes to the log, and the caller gets a list with the same
    // name and no colours instead of having to handle a missing one.
    if (std::optional<QVTReportColorList> list = QVTReportColorList::fromFile(name, path, &error))
        return *std::move(list);
    qWarning("%s", qPrintable(error.localizedDescription()));
    return QVTReportColorList(name, {});
}

const QVTReportColorList &QVTReportStyle::assetColors() const
{
    // The empty list from a failed load is kept as well, so the file is not tried again and the
    // warning appears once per style object. The returned reference points into this style and
    // must not outlive it.
    if (!m_assetColors)
        m_assetColors = loadColorList(QStringLiteral("asset_colors"), assetColorsResourcePath());
    return *m_assetColors;
}

const QVTReportColorList &QVTReportStyle::liabilityColors() const
{
    // Cached apart from the asset palette, so a chart that needs one of them does not load the
    // other.
    if (!m_liabilityColors)
        m_liabilityColors = loadColorList(QStringLiteral("liability_colors"), liabilityColorsResourcePath());
    return *m_liabilityColors;
}

QColor QVTReportStyle::assetColor(quint64 n) const
{
    return assetColors().colorAtIndex(n);
}

QColor QVTReportStyle::liabilityColor(quint64 n) const
{
    return liabilityColors().colorAtIndex(n);
}
