/*
 * Lays out, draws, hit-tests and exports a table whose contents come from a data source, split
 * into as many pieces as the space requires. layoutInfoForSize works out column widths, row count
 * and text scale for the space offered; placeLayoutInfo then gives the piece its rows and advances
 * m_numRowsLaidout, where the next piece starts. Drawing and hit tests work from a placed piece,
 * and drawing asks the data source for the values again. Small wrappers supply defaults and clamp
 * what the source answers, and the loops rely on that. Changed data needs invalidateLayout, which
 * drops the row count and the cached widths.
 */
#include "QVTReportTable.h"

#include "QVTReportStyle+Primitives.h"
#include "QVTReportStyle.h"
#include "QVTReportTableLayoutInfo.h"

#include "primary/QVTAccountModelErrors.h"
#include "writers/QVTFTabularDataWriter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A count of rows from a height; nothing for a height that is no number.
quint64 rowsInHeight(qreal height, qreal rowHeight)
{
    // Writing the test as !(rowHeight > 0) also catches NaN, which any plain comparison would let
    // through. An infinite height is refused because converting it to an integer is undefined.
    if (!(rowHeight > 0) || !std::isfinite(height) || height <= 0)
        return 0;
    // Partly visible rows do not count: 95 units at 20 per row hold 4 rows.
    return quint64(std::floor(height / rowHeight));
}

bool isPositive(double value)
{
    return std::isfinite(value) && value > 0;
}

// The smallest a cell's text is drawn to keep a value whole: smaller
// than three quarters of the style's size is no longer comfortably read.
constexpr double kSmallestTextScale = 0.75;

// Draws one cell's text on a single line, cut with an ellipsis where it does not fit. Font and
// colour come from the first format range; without one, the painter's font and black are used.
// This sets the painter's font and pen and does not put them back, so callers save and restore the
// painter around it.
void drawCellText(QPainter &painter, const QVTAttributedString &text, const QRectF &rect, bool underline,
                  double textScale = 1.0)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    QFont font = painter.font();
    QColor color = Qt::black;
    if (!text.formats.isEmpty()) {
        const QTextCharFormat &format = text.formats.front().format;
        font = format.font();
        if (format.foreground().style() != Qt::NoBrush)
            color = format.foreground().color();
    }
    font.setUnderline(underline);
    // A font carries either a point size or a pixel size, and the other reads as -1, so each case
    // is scaled in its own unit. Pixel sizes round down to stay within the width: 11 pixels at
    // 0.75 is 8.25, drawn at 8.
    if (textScale < 1.0 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * textScale);
    else if (textScale < 1.0 && font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * textScale))));
    painter.setFont(font);
    painter.setPen(color);
    // One line per cell: a line break in a value shows as a space.
    QString line = text.text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Measured with the font after scaling, so text that shrinks enough to fit is not shortened.
    const QString shown = QFontMetricsF(font).elidedText(line, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(text.paragraph.alignment() | Qt::AlignVCenter), shown);
}

// The width a cell's one line takes in its font, as drawCellText draws it.
qreal textWidth(const QVTAttributedString &text)
{
    if (text.isEmpty())
        return 0;
    const QFont font = text.formats.isEmpty() ? QFont() : text.formats.front().format.font();
    QString line = text.text;
    // The same replacement of line breaks as in drawCellText. If the two differed, the measured
    // width would not be that of the line drawn.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QFontMetricsF(font).horizontalAdvance(line);
}

// Gives columns narrower than their widest text the width others have to
// spare beyond theirs, in proportion: a value cut to "$ 1…" says nothing,
// while a column of short names gives up blank space nobody reads. The
// total never grows.
void widenColumnsToTheirNeeds(QList<double> &widths, const QList<double> &needed)
{
    // `deficit` sums what the narrow columns lack and `slack` what the wide ones can spare. Widths
    // 50, 50, 100 with needs 80, 60, 80 give a deficit of 40 and a slack of 20.
    double deficit = 0;
    double slack = 0;
    for (qsizetype column = 0; column < widths.size() && column < needed.size(); ++column) {
        const double gap = needed[column] - widths[column];
        (gap > 0 ? deficit : slack) += std::abs(gap);
    }
    if (!(deficit > 0) || !(slack > 0))
        return;
    // No more can move than is spare, and no more is needed than is missing. In the example 20
    // units move: the first column gets 30 * 20 / 40 = 15, the second 10 * 20 / 40 = 5, and the
    // third drops to 80, so the total stays 200.
    const double moved = std::min(deficit, slack);
    const qsizetype columns = std::min(widths.size(), needed.size());
    // The gaps are fixed before any width changes, because the second pass must still see which
    // columns had room to spare at the start.
    QList<double> gaps(columns);
    for (qsizetype column = 0; column < columns; ++column)
        gaps[column] = needed[column] - widths[column];
    double added = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        if (gaps[column] > 0) {
            // Rounding down can hand out less than `moved`, so `added` records the real amount and
            // the pass below takes back exactly that much.
            const double more = std::floor(gaps[column] * moved / deficit);
            widths[column] += more;
            added += more;
        }
    }
    // Taken back cumulatively, so the total stays exactly what it was.
    double running = 0;
    double taken = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        if (gaps[column] > 0)
            continue;
        // `running` adds the same amounts in the same order as `slack` did, so at the last giving
        // column the quotient is exactly 1 and `taken` ends equal to `added`.
        running += -gaps[column];
        const double less = std::floor(running / slack * added) - taken;
        widths[column] -= less;
        taken += less;
    }
}

// The pen is centred on the line, so callers shift the points by half the width to keep the stroke
// on one side of an edge. The flat cap ends the stroke at the points themselves.
void drawLine(QPainter &painter, const QColor &color, qreal width, QPointF from, QPointF to)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, to);
}

} // namespace

QVTReportTable::QVTReportTable(QString objectId) : QVTReportObject(std::move(objectId)) {}

QVTReportTable::~QVTReportTable() = default;

// The primitive is built once and kept, but its text is set again on each call, since it depends
// on how many rows are laid out by then. Callers that want the title of the current piece must
// therefore ask before m_numRowsLaidout moves on.
QVTReportTitlePrimitive &QVTReportTable::titlePrimitive()
{
    if (!m_titlePrimitive) {
        // A table without a style uses a default one, which may be dropped afterwards because the
        // primitive has taken its attributes.
        const std::shared_ptr<QVTReportStyle> style = reportStyle() ? reportStyle() : std::make_shared<QVTReportStyle>();
        m_titlePrimitive = newTableTitlePrimitive(*style);
    }
    const QString title = m_dataSource ? m_dataSource->titleForReportTable(*this) : QString();
    if (m_numRowsLaidout == 0)
        m_titlePrimitive->setTitleString(title);
    else
        m_titlePrimitive->setTitleString(qvtLocalizedString(QStringLiteral("%@ (Continued)"))
                                             .replace(QLatin1String("%@"), title));
    return *m_titlePrimitive;
}

// --- what the data source answers ---------------------------------------------

quint64 QVTReportTable::numRows() const
{
    // Without a data source the table has no rows and no columns, so loops over them do not run
    // and need no null check of their own. The const_cast is there because the data source takes a
    // non-const table.
    return m_dataSource ? m_dataSource->numberOfRowsInReportTable(const_cast<QVTReportTable &>(*this)) : 0;
}

quint64 QVTReportTable::numColumns() const
{
    return m_dataSource ? m_dataSource->numberOfColumnsInReportTable(const_cast<QVTReportTable &>(*this)) : 0;
}

QString QVTReportTable::valueForColumn(quint64 column, quint64 row) const
{
    return m_dataSource ? m_dataSource->reportTableValueForColumn(const_cast<QVTReportTable &>(*this), column, row)
                        : QString();
}

QString QVTReportTable::headerValueForColumn(quint64 column) const
{
    return m_dataSource ? m_dataSource->reportTableHeaderValueForColumn(const_cast<QVTReportTable &>(*this), column)
                        : QString();
}

std::optional<QFont> QVTReportTable::valueFontForColumn(quint64 column, quint64 row) const
{
    return m_dataSource ? m_dataSource->reportTableValueFontForColumn(const_cast<QVTReportTable &>(*this), column, row)
                        : std::nullopt;
}

QColor QVTReportTable::valueColorForColumn(quint64 column, quint64 row) const
{
    return m_dataSource ? m_dataSource->reportTableValueColorForColumn(const_cast<QVTReportTable &>(*this), column, row)
                        : QColor();
}

QColor QVTReportTable::cellBackgroundColorForColumn(quint64 column, quint64 row) const
{
    return m_dataSource ? m_dataSource->reportTableCellBackgroundColorForColumn(const_cast<QVTReportTable &>(*this),
                                                                                column, row)
                        : QColor();
}

QVTTextAlignment QVTReportTable::cellAlignmentForColumn(quint64 column, quint64 row) const
{
    return m_dataSource ? m_dataSource->reportTableCellAlignmentForColumn(const_cast<QVTReportTable &>(*this), column,
                                                                          row)
                        : QVTTextAlignment::Natural;
}

QVTTextAlignment QVTReportTable::headerAlignmentForColumn(quint64 column) const
{
    // Headers are centred unless the data source offers its own alignment, while cells without a
    // data source use the natural one.
    if (!m_dataSource || !m_dataSource->respondsToHeaderAlignmentForColumn())
        return QVTTextAlignment::Center;
    return m_dataSource->reportTableHeaderAlignmentForColumn(const_cast<QVTReportTable &>(*this), column);
}

namespace {

// The one extent rule of cells and headers: 0 covers one column, and an
// extent past the last column ends there. A header extent of 0 taken as
// given would never step on.
quint64 clampedExtent(quint64 extent, quint64 column, quint64 columns)
{
    // Callers step through a row by adding the extent, so it must be at least 1. An extent of 5 at
    // column 2 of 4 becomes 2. For a column at or past the end it is left alone, as columns -
    // column would be 0 or wrap around.
    if (extent == 0)
        extent = 1;
    if (column < columns && extent > columns - column)
        extent = columns - column;
    return extent;
}

} // namespace

quint64 QVTReportTable::columnExtentOfColumn(quint64 column, quint64 row) const
{
    quint64 extent = 1;
    if (m_dataSource && m_dataSource->respondsToColumnExtentOfColumn())
        extent = m_dataSource->reportTableColumnExtentOfColumn(const_cast<QVTReportTable &>(*this), column, row);
    return clampedExtent(extent, column, numColumns());
}

quint64 QVTReportTable::columnExtentOfHeaderColumn(quint64 column) const
{
    quint64 extent = 1;
    if (m_dataSource && m_dataSource->respondsToColumnExtentOfHeaderColumn())
        extent = m_dataSource->reportTableColumnExtentOfHeaderColumn(const_cast<QVTReportTable &>(*this), column);
    return clampedExtent(extent, column, numColumns());
}

double QVTReportTable::indentationForColumn(quint64 column, quint64 row) const
{
    if (!m_dataSource || !m_dataSource->respondsToIndentationForColumn())
        return 0;
    const double indent = m_dataSource->reportTableIndentationForColumn(const_cast<QVTReportTable &>(*this), column, row);
    // An infinite or NaN indent would spoil the width and text rectangle computed from it, so it
    // counts as none.
    return std::isfinite(indent) ? indent : 0;
}

// A source that does not answer gets half a unit; one that answers 0, a negative number or no
// number gets no line. The row may equal the number of rows, which asks for the line under the
// last one, so a data source must accept that index.
double QVTReportTable::lineThicknessForRow(quint64 row) const
{
    if (!m_dataSource || !m_dataSource->respondsToLineThicknessForRow())
        return 0.5;
    const double thickness = m_dataSource->reportTableLineThicknessForRow(const_cast<QVTReportTable &>(*this), row);
    return isPositive(thickness) ? thickness : 0;
}

// Follows the same rule as rows. The index equal to the number of columns stands for the border to
// the right of the last column.
double QVTReportTable::lineThicknessForColumn(quint64 column) const
{
    if (!m_dataSource || !m_dataSource->respondsToLineThicknessForColumn())
        return 0.5;
    const double thickness = m_dataSource->reportTableLineThicknessForColumn(const_cast<QVTReportTable &>(*this), column);
    return isPositive(thickness) ? thickness : 0;
}

bool QVTReportTable::respondsToActiveCells() const
{
    return m_dataSource && m_dataSource->respondsToDidClickOnActiveColumn();
}

QVTReportTableCellRange QVTReportTable::activeCellRangeForProposedRange(const QVTReportTableCellRange &proposed) const
{
    // Without advice from the data source the proposed range is used unchanged.
    if (!m_dataSource || !m_dataSource->respondsToActiveCellRangeForProposedRange())
        return proposed;
    return m_dataSource->reportTableActiveCellRangeForProposedRange(const_cast<QVTReportTable &>(*this), proposed);
}

void QVTReportTable::didClickOnActiveColumn(quint64 column, quint64 row, QObject *view)
{
    if (m_dataSource && m_dataSource->respondsToDidClickOnActiveColumn())
        m_dataSource->reportTableDidClickOnActiveColumn(*this, column, row, view);
}

qreal QVTReportTable::columnHeaderRowHeight() const
{
    return reportStyle() ? reportStyle()->reportTableColumnHeaderRowHeight() : QVTReportStyle().reportTableColumnHeaderRowHeight();
}

qreal QVTReportTable::dataRowHeight() const
{
    return reportStyle() ? reportStyle()->reportTableDataRowHeight() : QVTReportStyle().reportTableDataRowHeight();
}

qreal QVTReportTable::tableTitleHeightForWidth(qreal width)
{
    // Measured again only when the title or the width changes.
    QVTReportTitlePrimitive &title = titlePrimitive();
    // This changes the shared title primitive and not just the result, so the primitive keeps the
    // width last asked for. placeLayoutInfo sets the width again on its own copy.
    title.setTitleWidth(width);
    return title.titleSize().height();
}

qreal QVTReportTable::columnTitleHeightForWidth(qreal) const
{
    return columnHeaderRowHeight();
}

// --- geometry -----------------------------------------------------------------

QList<double> QVTReportTable::columnWidthsForTableWidth(double width) const
{
    // An answer above 1 is a width in units, and one from 0 to 1 is a share of what the fixed
    // columns leave. For a width of 500, a border of 0.5 and answers 100, 0.25 and 0.75, there are
    // 399.5 units to share, and the columns get 100, 99 and 300.
    const quint64 columns = numColumns();
    QList<double> widths;
    widths.reserve(qsizetype(columns));
    // The right border lies outside the columns, so its thickness comes off first.
    double toShare = width - lineThicknessForColumn(columns);
    QList<double> shares;
    shares.reserve(qsizetype(columns));
    double sumOfShares = 0;
    for (quint64 column = 0; column < columns; ++column) {
        auto &self = const_cast<QVTReportTable &>(*this);
        double asked = m_dataSource->reportTableWidthOfColumn(self, column, width);
        // A column whose values must be seen whole is raised to its measured need. This applies to
        // fixed widths, not to shares, and may make the columns wider than the table;
        // layoutInfoForSize then limits the piece's width.
        if (std::isfinite(asked) && asked > 1 && m_dataSource->reportTableColumnShowsItsValuesWhole(self, column))
            asked = std::max(asked, neededColumnWidths()[qsizetype(column)]);
        if (std::isfinite(asked) && asked > 1) {
            widths.append(std::floor(asked));
            toShare -= std::floor(asked);
            // -1 marks a fixed column, which the sharing pass below skips.
            shares.append(-1);
        } else {
            // A share that is no number or below 0 takes nothing.
            const double share = std::isfinite(asked) && asked > 0 ? asked : 0;
            widths.append(0);
            shares.append(share);
            sumOfShares += share;
        }
    }
    // Shares that sum to nothing, or no width left to share, give share
    // columns no width rather than a division by zero.
    if (sumOfShares > 0 && toShare > 0) {
        double runningShare = 0;
        double given = 0;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            if (shares[column] < 0)
                continue;
            runningShare += shares[column];
            // Rounding the running total instead of each share keeps the error from adding up. In
            // the example the first share ends at floor(99.875) = 99, and the second gets
            // floor(399.5) - 99 = 300, so the fraction lost stays below one unit.
            const double columnWidth = std::floor(runningShare / sumOfShares * toShare) - given;
            widths[column] = columnWidth;
            given += columnWidth;
        }
    }
    return widths;
}

// Finds the width each column needs to show its header and values uncut. The result is kept until
// invalidateLayout, because going through all rows is costly, and the reference returned is valid
// until then. A column with nothing to measure needs 0.
const QList<double> &QVTReportTable::neededColumnWidths() const
{
    if (m_neededWidths)
        return *m_neededWidths;
    const std::shared_ptr<QVTReportStyle> ownStyle = reportStyle() ? nullptr : std::make_shared<QVTReportStyle>();
    const QVTReportStyle &style = reportStyle() ? *reportStyle() : *ownStyle;
    const quint64 columns = numColumns();
    QList<double> needed(qsizetype(columns), 0.0);
    // Cells spanning several columns share them; only single cells count.
    for (quint64 column = 0; column < columns; ++column) {
        if (columnExtentOfHeaderColumn(column) != 1)
            continue;
        // drawPiece insets header text by 2 on each side, which makes the 4, and one more unit is
        // spare. A header measuring 37.2 needs 38 + 4 + 1 = 43.
        if (const auto header = style.reportTableColumnHeaderStringFromString(headerValueForColumn(column),
                                                                              headerAlignmentForColumn(column)))
            needed[qsizetype(column)] = std::ceil(textWidth(*header)) + 4 + 1;
    }
    // Measuring every cell of a long table as drawn costs far more than the
    // layout itself. Among cells of one indent and font the widest text is
    // among the longest, so only the longest few of each such group of a
    // column are measured.
    constexpr std::size_t kMeasuredPerGroup = 4;
    struct Candidate
    {
        qsizetype length;
        quint64 row;
    };
    struct Group
    {
        double indent;
        int weight;
        double size;
        std::vector<Candidate> longest;
    };
    std::vector<std::vector<Group>> groups(columns);
    const quint64 rows = numRows();
    // The first pass compares lengths in characters and measures nothing. Longer text need not be
    // wider, as "iiii" and "WWW" show, which is why several candidates are kept instead of one.
    for (quint64 row = 0; row < rows; ++row) {
        for (quint64 column = 0; column < columns; ++column) {
            if (columnExtentOfColumn(column, row) != 1)
                continue;
            const qsizetype length = valueForColumn(column, row).size();
            const double indent = indentationForColumn(column, row);
            const std::optional<QFont> font = valueFontForColumn(column, row);
            // -1 stands for a cell without a font of its own, so those cells form a group apart
            // from the ones with a font.
            const int weight = font ? font->weight() : -1;
            const double size = font ? font->pointSizeF() : -1;
            std::vector<Group> &ofColumn = groups[column];
            auto group = std::find_if(ofColumn.begin(), ofColumn.end(), [&](const Group &g) {
                return g.indent == indent && g.weight == weight && g.size == size;
            });
            if (group == ofColumn.end())
                group = ofColumn.insert(ofColumn.end(), Group{indent, weight, size, {}});
            std::vector<Candidate> &kept = group->longest;
            // With four kept, a text no longer than the shortest of them cannot get in. Of equally
            // long texts the earlier row stays.
            if (kept.size() == kMeasuredPerGroup && length <= kept.back().length)
                continue;
            // The list is kept longest first. With lengths 9, 7, 7, 5 a new 8 goes in after the 9,
            // and the 5 drops off the end.
            const auto at = std::find_if(kept.begin(), kept.end(),
                                         [length](const Candidate &c) { return c.length < length; });
            kept.insert(at, Candidate{length, row});
            if (kept.size() > kMeasuredPerGroup)
                kept.pop_back();
        }
    }
    for (quint64 column = 0; column < columns; ++column) {
        for (const Group &group : groups[column]) {
            for (const Candidate &candidate : group.longest) {
                const quint64 row = candidate.row;
                const QVTTextAlignment alignment = cellAlignmentForColumn(column, row);
                const auto value = style.reportTableValueStringFromString(valueForColumn(column, row),
                                                                          valueColorForColumn(column, row),
                                                                          valueFontForColumn(column, row), alignment);
                if (!value)
                    continue;
                // drawPiece indents left- and right-aligned cells and no others, so the indent
                // counts under the same condition here. The two places must change together.
                const double indent = alignment == QVTTextAlignment::Left || alignment == QVTTextAlignment::Right
                    ? group.indent
                    : 0;
                // The 2 is the inset of 1 on each side, and the last 1 makes up for the fraction
                // lost when a width is rounded down. Text measuring 30.4 with an indent of 10 and
                // a line of 0.5 needs 31 + 2 + 10 + 0.5 + 1 = 44.5.
                const double width = std::ceil(textWidth(*value)) + 2 + indent + lineThicknessForColumn(column) + 1;
                needed[qsizetype(column)] = std::max(needed[qsizetype(column)], width);
            }
        }
    }
    m_neededWidths = std::move(needed);
    return *m_neededWidths;
}

// Counts the rows, from the first one not yet laid out, that fit under the title and header. With
// computeBreak it also makes room for the bottom line and lets the data source end the piece
// earlier; without it the plain count is returned. The title is measured first because its height
// depends on the width.
quint64 QVTReportTable::numberOfRowsVisibleWithTableSize(QSizeF size, bool computeBreak)
{
    const qreal titleHeight = tableTitleHeightForWidth(size.width());
    const qreal headerHeight = columnTitleHeightForWidth(size.width());
    const qreal rowHeight = dataRowHeight();
    const quint64 rows = numRows();
    const quint64 remaining = rows > m_numRowsLaidout ? rows - m_numRowsLaidout : 0;
    const qreal height = size.height();
    if (!(rowHeight > 0) || !(height >= titleHeight + headerHeight + rowHeight))
        return 0;
    quint64 fitting = std::min(rowsInHeight(height - headerHeight - titleHeight, rowHeight), remaining);
    if (!computeBreak || fitting == 0)
        return fitting;
    // The line under the last row needs room too. With title, header and rows each 20 high, a
    // height of 200 holds 8 rows, but a bottom line of 0.5 makes 200.5, so 7 remain.
    while (fitting > 0
           && titleHeight + headerHeight + qreal(fitting) * rowHeight + lineThicknessForRow(m_numRowsLaidout + fitting)
                  > height)
        --fitting;
    if (fitting == 0)
        return 0;
    // When all remaining rows fit there is nothing to split, so the data source is not asked for a
    // break.
    if (m_numRowsLaidout + fitting >= rows)
        return fitting;
    // The data source can be used without a check here: at least one row fits, and without a
    // source there would be none.
    if (!m_dataSource->respondsToRegionBreakRowForRowIndex())
        return fitting;
    // The answer is a row index in the whole table, not in this piece. With 10 rows laid out and 8
    // fitting, a break row of 15 gives this piece 5 rows, 10 to 14, and the next one starts at 15.
    const quint64 breakRow = m_dataSource->reportTableRegionBreakRowForRowIndex(*this, m_numRowsLaidout, fitting);
    if (m_numRowsLaidout < breakRow && breakRow < m_numRowsLaidout + fitting)
        return breakRow - m_numRowsLaidout;
    // Advice outside the rows offered keeps the whole block for the next page.
    return 0;
}

namespace {

// The table's own piece remembers how many rows it was laid out with, so
// that placing it takes exactly those.
class QVTReportTablePiece : public QVTReportTableLayoutInfo
{
public:
    QVTReportTablePiece(QSizeF size, QList<double> widths, quint64 rows, double scale)
        : QVTReportTableLayoutInfo(size, std::move(widths)), chosenRows(rows), textScale(scale)
    {
    }
    // Set when the layout is computed, after the break rules have been applied. Counting again at
    // placement without them could give a different number.
    quint64 chosenRows;
    // Below 1 where a column still cannot hold its widest text at full size.
    double textScale;
};

// How far the text must shrink for every column to hold its widest text,
// no further than is still readable.
double textScaleFor(const QList<double> &widths, const QList<double> &needed)
{
    double scale = 1.0;
    // The worst column decides for the whole table, so all text keeps one size. A need of 100 in a
    // width of 90 gives 0.9; in a width of 50 it gives 0.5, which is raised to 0.75, and
    // drawCellText shortens what still does not fit. Columns without width are passed over, as no
    // scale would help them.
    for (qsizetype column = 0; column < widths.size() && column < needed.size(); ++column)
        if (needed[column] > widths[column] && widths[column] > 0)
            scale = std::min(scale, widths[column] / needed[column]);
    return std::max(scale, kSmallestTextScale);
}

} // namespace

// Works out the next piece for the space offered without committing to it: m_numRowsLaidout moves
// on in placeLayoutInfo. Nothing is returned without a data source, or when rows exist but none
// can go here. A table with no rows still gets a piece with title and header.
std::shared_ptr<QVTReportLayoutInfo> QVTReportTable::layoutInfoForSize(QSizeF size, qreal)
{
    if (!m_dataSource)
        return nullptr;
    QList<double> widths = columnWidthsForTableWidth(size.width());
    // This comes after the source's own widths are known and before they are summed. It moves
    // whole units between columns and leaves the sum as it was.
    widenColumnsToTheirNeeds(widths, neededColumnWidths());
    double total = lineThicknessForColumn(quint64(widths.size()));
    for (double columnWidth : widths)
        total += columnWidth;
    qreal width = std::ceil(total) > size.width() ? size.width() : std::ceil(total);
    // A table narrower than its one-line title grows to hold it, as far as
    // the region allows; the first column takes the room.
    const QVTReportTitlePrimitive &title = titlePrimitive();
    const qreal titleNeeds = std::ceil(QFontMetricsF(title.titleFont()).horizontalAdvance(title.titleString())) + 8;
    if (!widths.isEmpty() && width < titleNeeds && width < size.width()) {
        // The extra is rounded down to a whole number of units and goes to both the column and the
        // total, so they stay in step. A title needing 208 in a table 150 wide adds 58 if the
        // region is at least 208 wide.
        const qreal extra = std::floor(std::min<qreal>(titleNeeds, size.width()) - width);
        widths.first() += extra;
        width += extra;
    }
    // The rows are counted after the width is final, because the title's height is measured for
    // that width.
    const quint64 rows = numberOfRowsVisibleWithTableSize(QSizeF(width, size.height()), true);
    if (rows == 0 && numRows() > 0)
        return nullptr;
    // The bottom line's thickness is part of the height, because drawPiece paints that line below
    // the last row. The count in numberOfRowsVisibleWithTableSize allows for the same amount.
    const qreal height = tableTitleHeightForWidth(width) + columnTitleHeightForWidth(width)
                       + qreal(rows) * dataRowHeight() + lineThicknessForRow(m_numRowsLaidout + rows);
    // This has to come before the next line, which moves `widths` away.
    const double scale = textScaleFor(widths, neededColumnWidths());
    return std::make_shared<QVTReportTablePiece>(QSizeF(width, height), std::move(widths), rows, scale);
}

// Commits a piece: it gets its first row, its row count and a title, and the table moves on. With
// 25 rows, placing pieces of 10 and 15 takes m_numRowsLaidout to 10 and then 25, when nothing is
// left to lay out.
void QVTReportTable::placeLayoutInfo(QVTReportLayoutInfo &info)
{
    auto *piece = dynamic_cast<QVTReportTableLayoutInfo *>(&info);
    // A piece placed twice would count its rows twice and the next piece would skip some, so a
    // second call does nothing.
    if (!piece || piece->isPlaced())
        return;
    const auto *own = dynamic_cast<QVTReportTablePiece *>(piece);
    const quint64 rows = own ? own->chosenRows : numberOfRowsVisibleWithTableSize(piece->size(), false);
    // A copy, so the piece keeps its own title when the shared one changes. It is taken before
    // m_numRowsLaidout grows, or the first piece would already be marked as continued.
    QVTReportTitlePrimitive title = titlePrimitive();
    title.setTitleWidth(piece->size().width());
    piece->place(m_numRowsLaidout, rows, std::move(title));
    m_numRowsLaidout += rows;
    setHasUnlaydoutData(m_numRowsLaidout < numRows());
}

void QVTReportTable::invalidateLayout()
{
    m_numRowsLaidout = 0;
    // The needed widths were measured from the old values, so they must go together with the row
    // count.
    m_neededWidths.reset();
    setHasUnlaydoutData(numRows() > 0);
}

// --- drawing and hits -----------------------------------------------------------

QRectF QVTReportTable::cellFrame(const QList<double> &columnWidths, qreal top, quint64 column, quint64 row) const
{
    qreal left = 0;
    for (quint64 c = 0; c < column && c < quint64(columnWidths.size()); ++c)
        left += columnWidths[qsizetype(c)];
    const qreal width = column < quint64(columnWidths.size()) ? columnWidths[qsizetype(column)] : 0;
    return QRectF(left, top + qreal(row) * dataRowHeight(), width, dataRowHeight());
}

QRectF QVTReportTable::frameOfRange(const QVTReportTableLayoutInfo &piece, const QVTReportTableCellRange &range) const
{
    const QList<double> &widths = piece.columnWidths();
    const quint64 columns = std::min(numColumns(), quint64(widths.size()));
    const QVTReportTableCellLocation &at = range.cellLocation;
    // A range that starts outside the piece, or spans nothing, gives an empty rectangle. Refusing
    // spans of 0 here also keeps the subtractions below from wrapping around.
    if (at.row == QVTReportNotFound || at.column == QVTReportNotFound || at.row >= piece.numRows()
        || at.column >= columns || range.cellSpan.width == 0 || range.cellSpan.height == 0)
        return QRectF();
    // A range reaching past the piece ends at its edge: from row 8 with a span of 5 in a piece of
    // 10 rows, the last row is 9.
    const quint64 lastRow = std::min(piece.numRows() - 1, at.row + range.cellSpan.height - 1);
    const quint64 lastColumn = std::min(columns - 1, at.column + range.cellSpan.width - 1);
    const qreal rowsTop = piece.title().titleSize().height() + columnHeaderRowHeight();
    return cellFrame(widths, rowsTop, at.column, at.row).united(cellFrame(widths, rowsTop, lastColumn, lastRow));
}

// Turns a point in the piece's own coordinates into a column and a row counted from the piece's
// first row. Points in the title or header hit no cell. Inside a cell spanning several columns the
// answer is the column under the point, not the one where the cell begins.
QVTReportTableCellLocation QVTReportTable::cellForPoint(const QVTReportTableLayoutInfo &piece, QPointF point) const
{
    const qreal rowsTop = piece.title().titleSize().height() + columnHeaderRowHeight();
    const qreal y = point.y() - rowsTop;
    const qreal rowHeight = dataRowHeight();
    if (!(y > 0) || !(rowHeight > 0) || point.x() < 0)
        return QVTReportTableCellLocationNotFound;
    const quint64 row = quint64(std::floor(y / rowHeight));
    if (row >= piece.numRows())
        return QVTReportTableCellLocationNotFound;
    qreal x = point.x();
    quint64 column = 0;
    const QList<double> &widths = piece.columnWidths();
    // Each step takes off one column's width, so x ends up relative to the column reached. With
    // widths 100 and 50, x = 120 leaves 20 and stops in column 1. A point exactly on an edge
    // belongs to the column on its left.
    while (column < quint64(widths.size()) && x > widths[qsizetype(column)]) {
        x -= widths[qsizetype(column)];
        ++column;
    }
    // Right of the last column is no cell: a data source is never asked
    // about a column it does not have.
    if (column >= quint64(widths.size()))
        return QVTReportTableCellLocationNotFound;
    return QVTReportTableCellLocation{column, row};
}

void QVTReportTable::drawLayoutInfo(QPainter &painter, const QVTReportLayoutInfo &info) const
{
    // No cell is marked active on this path, so nothing is underlined, and other kinds of layout
    // info are ignored.
    if (const auto *piece = dynamic_cast<const QVTReportTableLayoutInfo *>(&info))
        drawPiece(painter, *piece, QVTReportTableCellRangeEmpty);
}

// Paints a piece with its top left corner at the painter's origin. Two row numbers are in use:
// frames and the active range count from the piece's first row, while the data source is asked by
// the row in the whole table. A null `dirty` means the whole piece; otherwise cells outside it are
// skipped, but title, header and outer lines are still painted.
void QVTReportTable::drawPiece(QPainter &painter, const QVTReportTableLayoutInfo &piece,
                               const QVTReportTableCellRange &active, const QRectF &dirty) const
{
    if (!m_dataSource)
        return;
    const std::shared_ptr<QVTReportStyle> ownStyle = reportStyle() ? nullptr : std::make_shared<QVTReportStyle>();
    const QVTReportStyle &style = reportStyle() ? *reportStyle() : *ownStyle;
    const QRectF bounds(QPointF(0, 0), piece.size());
    const QRectF area = dirty.isNull() ? bounds : dirty;
    const qreal titleHeight = piece.title().titleSize().height();
    const qreal headerHeight = columnHeaderRowHeight();
    const qreal rowsTop = titleHeight + headerHeight;
    const QList<double> &widths = piece.columnWidths();
    // The data source may by now answer another number of columns than when the piece was laid
    // out, so the smaller of the two counts is used.
    const quint64 columns = std::min(numColumns(), quint64(widths.size()));
    const QColor gridColor = style.reportTableColumnHeaderBackgroundColor();
    const auto *own = dynamic_cast<const QVTReportTablePiece *>(&piece);
    const double textScale = own ? own->textScale : 1.0;

    painter.save();
    painter.fillRect(QRectF(0, 0, bounds.width(), titleHeight), style.reportTableTitleBackgroundColor());
    piece.title().drawTitleAtPoint(painter, QPointF(0, 0));
    painter.fillRect(QRectF(0, titleHeight, bounds.width(), headerHeight), gridColor);

    for (quint64 column = 0; column < columns;) {
        const quint64 extent = columnExtentOfHeaderColumn(column);
        // cellFrame gives the height of a data row, so the joined rectangle is set to the header's
        // height afterwards.
        const QRectF first = cellFrame(widths, titleHeight, column, 0);
        const QRectF last = cellFrame(widths, titleHeight, column + extent - 1, 0);
        QRectF rect = first.united(last);
        rect.setHeight(headerHeight);
        const auto header =
            style.reportTableColumnHeaderStringFromString(headerValueForColumn(column), headerAlignmentForColumn(column));
        if (header)
            drawCellText(painter, *header, rect.adjusted(2, 1, -2, -1), false, textScale);
        column += extent;
    }

    for (quint64 pieceRow = 0; pieceRow < piece.numRows(); ++pieceRow) {
        const quint64 row = piece.staringRow() + pieceRow;
        const double rowLine = lineThicknessForRow(row);
        for (quint64 column = 0; column < columns;) {
            const quint64 extent = columnExtentOfColumn(column, row);
            const QRectF rect = cellFrame(widths, rowsTop, column, pieceRow)
                                    .united(cellFrame(widths, rowsTop, column + extent - 1, pieceRow));
            // The column moves on before the test that may skip the cell; otherwise `continue`
            // would repeat the same cell forever. The rest of the body uses cellColumn.
            const quint64 cellColumn = column;
            column += extent;
            if (!rect.intersects(area))
                continue;
            const QColor background = cellBackgroundColorForColumn(cellColumn, row);
            if (background.isValid())
                painter.fillRect(rect, background);
            const double leftLine = lineThicknessForColumn(cellColumn);
            const QVTTextAlignment alignment = cellAlignmentForColumn(cellColumn, row);
            QRectF textRect = rect.adjusted(1, 1, -1, -1);
            // The indent moves the text away from the edge it is aligned to: the left edge for
            // left-aligned text, the right edge for right-aligned text. Other alignments make room
            // for the line and ignore the indent.
            if (alignment == QVTTextAlignment::Left) {
                const double indent = indentationForColumn(cellColumn, row);
                textRect.adjust(indent + leftLine, 0, 0, 0);
            } else if (alignment == QVTTextAlignment::Right) {
                const double indent = indentationForColumn(cellColumn, row);
                textRect.adjust(0, 0, -(indent + leftLine), 0);
            } else {
                textRect.adjust(leftLine, 0, 0, 0);
            }
            const auto value = style.reportTableValueStringFromString(
                valueForColumn(cellColumn, row), valueColorForColumn(cellColumn, row),
                valueFontForColumn(cellColumn, row), alignment);
            if (value)
                drawCellText(painter, *value, textRect,
                             QVTReportTableCellRangeContainsColumnRow(cellColumn, pieceRow, active), textScale);
            // The lines come after background and text, so neither covers them. They lie inside
            // the cell's own top and left edges, where a neighbour filled later does not reach.
            if (rowLine > 0)
                drawLine(painter, gridColor, rowLine, QPointF(rect.left(), rect.top() + rowLine / 2),
                         QPointF(rect.right(), rect.top() + rowLine / 2));
            if (leftLine > 0)
                drawLine(painter, gridColor, leftLine, QPointF(rect.left() + leftLine / 2, rect.top()),
                         QPointF(rect.left() + leftLine / 2, rect.bottom()));
        }
    }

    // Cells paint their top and left lines, so the bottom and right edges of the grid are closed
    // here, in the extra space layoutInfoForSize added. The check for at least one row and column
    // also keeps the subtractions by 1 from wrapping around.
    if (columns > 0 && piece.numRows() > 0) {
        const QRectF first = cellFrame(widths, rowsTop, 0, 0);
        const QRectF last = cellFrame(widths, rowsTop, columns - 1, piece.numRows() - 1);
        const double below = lineThicknessForRow(piece.staringRow() + piece.numRows());
        const double border = lineThicknessForColumn(columns);
        if (below > 0)
            drawLine(painter, gridColor, below, QPointF(first.left(), last.bottom() + below / 2),
                     QPointF(last.right() + border, last.bottom() + below / 2));
        if (border > 0)
            drawLine(painter, gridColor, border, QPointF(last.right() + border / 2, first.top()),
                     QPointF(last.right() + border / 2, last.bottom()));
    }
    painter.restore();
}

// --- copy -----------------------------------------------------------------------

QString QVTReportTable::tabularText()
{
    if (!m_dataSource)
        return QString();
    if (m_dataSource->respondsToAddDataToPasteboard()) {
        if (std::optional<QString> own = m_dataSource->reportTableAddDataToPasteboard(*this))
            return *own;
    }
    const quint64 columns = numColumns();
    QVTFTabularDataWriter writer;
    for (quint64 column = 0; column < columns;) {
        const quint64 extent = columnExtentOfHeaderColumn(column);
        // A cell spanning columns is written once together with its extent, and the loop skips the
        // columns it covers: in a table of 4 with an extent of 2 at column 0, the values of
        // columns 0, 2 and 3 are written.
        writer.writeColumnValue(headerValueForColumn(column), unsigned(extent));
        column += extent;
    }
    writer.writeNewRow(1);
    const quint64 rows = numRows();
    for (quint64 row = 0; row < rows; ++row) {
        for (quint64 column = 0; column < columns;) {
            const quint64 extent = columnExtentOfColumn(column, row);
            writer.writeColumnValue(valueForColumn(column, row), unsigned(extent));
            column += extent;
        }
        writer.writeNewRow(1);
    }
    return writer.string();
}
