/*
 * Checks a QVTReportStyle against literal values: the font, size, colour, alignment and line limit
 * of its text roles, the background colours and row heights, and the attributed strings it makes.
 * The first test walks two parallel tables, one read from the style and one written out by hand.
 * The later tests call the makers and look into the first format range of the result through two
 * small helpers. Each test builds its own style or calls a static method, so no state passes
 * between tests and their order does not matter.
 */
#include "QVTReportStyle.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Face = QVTReportStyle::Face;

// One text role as the style answers it. The face is the exception: it is written by hand in the
// table and checked against the font that comes back.
struct RoleCase
{
    const char *role;
    // Holds a pointer to a member function, so the style is passed as the first argument, as in
    // c.font(s, size).
    std::function<QFont(const QVTReportStyle &, qreal)> font;
    qreal normalSize;
    Face face;
    QColor color;
    // nullopt here and in maxLines stands for a role whose row reads no such value from the style;
    // the expected row must then say nullopt too.
    std::optional<QVTTextAlignment> alignment;
    std::optional<quint64> maxLines;
};

const QColor kBlack(0, 0, 0);
// Shared by the chart title and the table title, so a change here moves the expectation for both.
const QColor kChartTitleGreen(75, 100, 83);

// Every text role: its face, size, colour, alignment and line limit.
TEST(ReportStyle, RolesHaveTheirFacesSizesColoursAndLimits)
{
    const QVTReportStyle s;
    const RoleCase cases[] = {
        {"main title", &QVTReportStyle::reportMainTitleFontForSize, s.reportMainTitleFontNormalSize(), Face::Bold,
         s.reportMainTitleColor(), s.reportMainTitleAlignment(), s.reportMainTitleMaxLines()},
        {"subtitle", &QVTReportStyle::reportSubtitleFontForSize, s.reportSubtitleFontNormalSize(), Face::Regular,
         s.reportSubtitleColor(), s.reportSubtitleAlignment(), s.reportSubtitleMaxLines()},
        {"paragraph", &QVTReportStyle::reportParagrpahFontForSize, s.reportParagrpahFontNormalSize(), Face::Regular,
         s.reportParagrpahColor(), std::nullopt, std::nullopt},
        {"page header", &QVTReportStyle::reportPageHeaderFontForSize, s.reportPageHeaderFontNormalSize(),
         Face::Regular, s.reportPageHeaderColor(), std::nullopt, std::nullopt},
        {"page footer", &QVTReportStyle::reportPageFooterFontForSize, s.reportPageFooterFontNormalSize(),
         Face::Regular, s.reportPageFooterColor(), std::nullopt, std::nullopt},
        {"chart title", &QVTReportStyle::reportChartTitleFontForSize, s.reportChartTitleFontNormalSize(), Face::Bold,
         s.reportChartTitleColor(), s.reportChartTitleAlignment(), s.reportChartTitleMaxLines()},
        {"chart legend", &QVTReportStyle::reportChartLegendFontForSize, s.reportChartLegendFontNormalSize(),
         Face::Regular, s.reportChartLegendTextColor(), std::nullopt, std::nullopt},
        {"chart axis", &QVTReportStyle::reportChartAxisFontForSize, s.reportChartAxisFontNormalSize(), Face::Regular,
         s.reportChartAxisTextColor(), std::nullopt, std::nullopt},
        {"table title", &QVTReportStyle::reportTableTitleFontForSize, s.reportTableTitleFontNormalSize(), Face::Bold,
         s.reportTableTitleTextColor(), s.reportTableTitleAlignment(), s.reportTableTitleMaxLines()},
        {"column header", &QVTReportStyle::reportTableColumnHeaderFontForSize,
         s.reportTableColumnHeaderFontNormalSize(), Face::Bold, s.reportTableColumnHeaderTextColor(), std::nullopt,
         std::nullopt},
        {"table value", &QVTReportStyle::reportTableValueFontForSize, s.reportTableValueFontNormalSize(),
         Face::Regular, s.reportTableValueTextColor(), std::nullopt, std::nullopt},
    };
    // Matched to the cases by position alone: row 0 is the main title, row 1 the subtitle, and so
    // on. A role added or moved above must be added or moved here at the same place.
    const struct {
        qreal size;
        QColor color;
        std::optional<QVTTextAlignment> alignment;
        std::optional<quint64> maxLines;
    } expected[] = {
        {16, kBlack, QVTTextAlignment::Center, 1},
        {13, QColor(85, 85, 85), QVTTextAlignment::Center, 2},
        {12, kBlack, std::nullopt, std::nullopt},
        {11, kBlack, std::nullopt, std::nullopt},
        {11, kBlack, std::nullopt, std::nullopt},
        {13, kChartTitleGreen, QVTTextAlignment::Center, 2},
        {13, kBlack, std::nullopt, std::nullopt},
        {11, kBlack, std::nullopt, std::nullopt},
        {13, kChartTitleGreen, QVTTextAlignment::Center, 1},
        {11, QColor(64, 46, 10), std::nullopt, std::nullopt},
        {11, kBlack, std::nullopt, std::nullopt},
    };
    // Catches a row missing from one table at compile time, which would otherwise read past the
    // end. It cannot see two rows swapped.
    static_assert(std::size(cases) == std::size(expected));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const RoleCase &c = cases[i];
        // Names the role in a failure message, since the loop's line numbers are the same for all
        // of them.
        SCOPED_TRACE(c.role);
        EXPECT_EQ(c.normalSize, expected[i].size);
        EXPECT_EQ(c.color, expected[i].color);
        EXPECT_EQ(c.alignment, expected[i].alignment);
        EXPECT_EQ(c.maxLines, expected[i].maxLines);
        // The face answers any size; its em is that many units.
        for (const qreal size : {c.normalSize, 40.0}) {
            const QFont font = c.font(s, size);
            // pixelSize() is a whole number, and is -1 for a font sized in points, so this also
            // proves the size was set in pixels. The cast would cut off a fraction, but the sizes
            // used here, such as 16 and 40, are whole.
            EXPECT_EQ(font.pixelSize(), int(size));
            EXPECT_EQ(font.bold(), c.face == Face::Bold);
            EXPECT_EQ(font.italic(), c.face == Face::Italic);
        }
    }
}

TEST(ReportStyle, ValueFacesOfTotalsSubtotalsAndInformation)
{
    const QVTReportStyle style;
    const QFont total = style.reportTableValueTotalFontForSize(11);
    const QFont subtotal = style.reportTableValueSubtotalFontForSize(11);
    const QFont info = style.reportTableValueInfoFontForSize(9);
    // Both flags are tested for each face, so a font that is bold and italic at once would fail.
    EXPECT_TRUE(total.bold() && !total.italic());
    EXPECT_TRUE(subtotal.italic() && !subtotal.bold());
    EXPECT_TRUE(info.italic() && !info.bold());
    EXPECT_EQ(info.pixelSize(), 9);
}

TEST(ReportStyle, BackgroundsAndRowHeights)
{
    const QVTReportStyle style;
    EXPECT_EQ(style.reportTableTitleBackgroundColor(), QColor(255, 255, 255));
    EXPECT_EQ(style.reportTableColumnHeaderBackgroundColor(), QColor(209, 195, 151));
    EXPECT_EQ(style.reportTableSummaryRowBackgroundColor(), QColor(253, 248, 233));
    EXPECT_EQ(style.reportTableSubtotalRowBackgroundColor(), QColor(251, 239, 199));
    EXPECT_EQ(style.reportTableTotalRowBackgroundColor(), QColor(249, 231, 171));
    // Gain and loss tint what lies below them.
    EXPECT_EQ(style.reportTableGainBackgroundColor().rgba(), qRgba(0, 242, 19, 26));
    EXPECT_EQ(style.reportTableLossBackgroundColor().rgba(), qRgba(255, 0, 0, 51));
    EXPECT_EQ(style.reportTableColumnHeaderRowHeight(), 20);
    EXPECT_EQ(style.reportTableDataRowHeight(), 20);
}

// Gill Sans where it is installed, else the system's sans at the same size.
TEST(ReportStyle, FacesFallBackOnTheSystemSans)
{
    const QFont font = QVTReportStyle::fontForFace(Face::Bold, 16);
    // Stops the test here, because first() must not be called on an empty list.
    ASSERT_FALSE(font.families().isEmpty());
    // families() gives the names asked for, not the font found, so this holds whether or not the
    // font is installed.
    EXPECT_EQ(font.families().first(), QStringLiteral("GillSans"));
    // QFontInfo tells which font is really used after matching, which the QFont itself does not.
    const QFontInfo resolved(font);
    // The family may be registered under either spelling, so the fallback is expected only when
    // neither is there.
    if (!QFontDatabase::hasFamily(QStringLiteral("GillSans")) && !QFontDatabase::hasFamily(QStringLiteral("Gill Sans"))) {
        const QFontInfo system(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        EXPECT_EQ(resolved.family(), system.family()) << qPrintable(resolved.family());
    }
    // Size and weight must survive the matching, whichever family was chosen.
    EXPECT_EQ(resolved.pixelSize(), 16);
    EXPECT_TRUE(resolved.bold());
}

// Reads the first format range only, so the text must have at least one; callers that are unsure
// assert on formats first.
QColor foreground(const QVTAttributedString &text)
{
    return text.formats.first().format.foreground().color();
}

QFont font(const QVTAttributedString &text)
{
    return text.formats.first().format.font();
}

TEST(ReportStyle, MakersDressTheWholeTextInTheirRole)
{
    const QVTReportStyle style;
    const QString text = QStringLiteral("Net Worth");

    const QVTAttributedString title = style.reportMainTitleAttribedStringFromString(text);
    EXPECT_EQ(title.text, text);
    ASSERT_EQ(title.formats.size(), 1);
    EXPECT_EQ(title.formats.first().start, 0);
    // Together with the start of 0 and the single range, this shows that no character is left
    // undressed.
    EXPECT_EQ(title.formats.first().length, text.size());
    // The maker takes no size, so equality with the font for 16 shows that it uses the role's
    // normal size.
    EXPECT_EQ(font(title), style.reportMainTitleFontForSize(16));
    EXPECT_EQ(foreground(title), kBlack);
    EXPECT_EQ(title.paragraph.alignment(), Qt::AlignHCenter);

    const QVTAttributedString subtitle = style.reportSubtitleAttribedStringFromString(text);
    EXPECT_EQ(font(subtitle), style.reportSubtitleFontForSize(13));
    EXPECT_EQ(foreground(subtitle), style.reportSubtitleColor());
    EXPECT_EQ(subtitle.paragraph.alignment(), Qt::AlignHCenter);

    // Paragraphs and page headers keep the default paragraph.
    for (const QVTAttributedString &plain : {style.reportParagrpahAttribedStringFromString(text),
                                             style.reportPageHeaderAttribedStringFromString(text)}) {
        // Asks for the property itself, because alignment() answers left for an unset one and
        // could not tell the two apart.
        EXPECT_FALSE(plain.paragraph.hasProperty(QTextFormat::BlockAlignment));
        EXPECT_EQ(foreground(plain), kBlack);
    }
    EXPECT_EQ(font(style.reportParagrpahAttribedStringFromString(text)).pixelSize(), 12);
    EXPECT_EQ(font(style.reportPageHeaderAttribedStringFromString(text)).pixelSize(), 11);

    const QVTAttributedString footer = style.reportPageFooterAttribedStringFromString(text);
    const QVTAttributedString header = style.reportPageHeaderAttribedStringFromString(text);
    // Text, formats and paragraph are compared in turn, so for the same text the footer must come
    // out exactly like the header.
    EXPECT_EQ(footer.text, header.text);
    EXPECT_EQ(footer.formats, header.formats);
    EXPECT_EQ(footer.paragraph, header.paragraph);

    const QVTAttributedString axis = style.reportChartAxisAttribedStringFromString(text, QVTTextAlignment::Right);
    EXPECT_EQ(font(axis), style.reportChartAxisFontForSize(11));
    // The mask drops vertical flags but keeps AlignAbsolute, which holds the text at the right
    // even in a right-to-left layout, where plain AlignRight would be mirrored.
    EXPECT_EQ(axis.paragraph.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);

    // An empty text still carries its role's font, so it measures a line.
    const QVTAttributedString empty = style.reportMainTitleAttribedStringFromString(QString());
    // One range must exist although there is no character for it to cover.
    ASSERT_EQ(empty.formats.size(), 1);
    EXPECT_EQ(font(empty), style.reportMainTitleFontForSize(16));
}

TEST(ReportStyle, TableMakersAnswerNothingForNoText)
{
    const QVTReportStyle style;
    const auto value = style.reportTableValueStringFromString(QStringLiteral("1,234.56"), QVTTextAlignment::Right);
    // The result may hold nothing, so it is asserted before it is dereferenced below.
    ASSERT_TRUE(value);
    EXPECT_EQ(font(*value), style.reportTableValueFontForSize(11));
    EXPECT_FALSE(font(*value).bold());
    EXPECT_EQ(foreground(*value), kBlack);
    EXPECT_EQ(value->paragraph.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    // A null QString gives no attributed string at all, unlike the main title maker, which still
    // answers with its font.
    EXPECT_FALSE(style.reportTableValueStringFromString(QString(), QVTTextAlignment::Right));
    EXPECT_TRUE(style.reportTableValueStringFromString(QStringLiteral(""), QVTTextAlignment::Right));

    const QFont total = style.reportTableValueTotalFontForSize(11);
    // This overload takes the colour and font from the caller; the bold total font and the red
    // must replace the black regular face seen above.
    const auto dressed = style.reportTableValueStringFromString(QStringLiteral("9"), QColor(200, 0, 0), total,
                                                                QVTTextAlignment::Center);
    ASSERT_TRUE(dressed);
    EXPECT_EQ(font(*dressed), total);
    EXPECT_EQ(foreground(*dressed), QColor(200, 0, 0));
    EXPECT_EQ(dressed->paragraph.alignment(), Qt::AlignHCenter);

    const auto header = style.reportTableColumnHeaderStringFromString(QStringLiteral("Balance"),
                                                                      QVTTextAlignment::Left);
    ASSERT_TRUE(header);
    EXPECT_EQ(font(*header), style.reportTableColumnHeaderFontForSize(11));
    EXPECT_TRUE(font(*header).bold());
    EXPECT_EQ(foreground(*header), QColor(64, 46, 10));
    // Column headers follow the same rule as values for a null string.
    EXPECT_FALSE(style.reportTableColumnHeaderStringFromString(QString(), QVTTextAlignment::Left));
}

} // namespace
