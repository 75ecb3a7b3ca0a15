/*
 * Lays out a table of split lines with two strips pinned over its bottom edge, in space kept free
 * by a viewport margin. Resizes and geometry updates both lead to tile(), which places the strips
 * and then the two amount fields; section resizes and sideways scrolling re-place the fields
 * alone. Columns are looked up by identifier strings read from the model, so a model must be set
 * before columns can be chosen. Keyboard movement wraps between rows, and closeEditor() shares a
 * flag with moveCursor() that decides whether leaving the last cell may add a line.
 */
#include "QVTDetailsLineItemScrollView.h"

#include "QVTSuppressedLineItemView.h"
#include "QVTTransactionEditorAdjustDetailsView.h"
#include "QVTTransactionEditorTextFieldCell.h"

#include <QHeaderView>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace {

// These must equal the model's identifier strings exactly. Without a match the field goes to its
// fallback place at the right end.
const auto kDebitColumn = QStringLiteral("accountDebitAmount");
const auto kCreditColumn = QStringLiteral("accountCreditAmount");
constexpr int kSuppressedFieldWidth = 90;

} // namespace

QVTDetailsLineItemScrollView::QVTDetailsLineItemScrollView(QWidget *parent)
    : QTableView(parent)
    , m_suppressedLineItemView(new QVTSuppressedLineItemView(this))
    , m_adjustDetailsView(new QVTTransactionEditorAdjustDetailsView(this))
    , m_suppressedDebitField(new QVTTransactionEditorTextFieldCell(m_suppressedLineItemView))
    , m_suppressedCreditField(new QVTTransactionEditorTextFieldCell(m_suppressedLineItemView))
{
    setObjectName(QStringLiteral("detailsTable"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    verticalHeader()->hide();
    // The split lines' own column titles, as the register's header names
    // its columns, in a header as low as the register's.
    horizontalHeader()->setFixedHeight(18);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // The strips take the bottom edge a horizontal scroll bar would need.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);

    m_suppressedDebitField->setObjectName(QStringLiteral("suppressedLineItemDebitTextField"));
    m_suppressedCreditField->setObjectName(QStringLiteral("suppressedLineItemCreditTextField"));
    for (QVTTransactionEditorTextFieldCell *field : {m_suppressedDebitField, m_suppressedCreditField}) {
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setFrame(false);
        // Placement only sets geometry, so the fields stay hidden until something shows them.
        field->hide();
    }
    // Resizing a section does not pass through tile(), so the fields would otherwise stay at the
    // old column edges.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &QVTDetailsLineItemScrollView::placeSuppressedFields);
    setViewportMargins(0, 0, 0, kStripsHeight);
}

// The index in this list is the logical column, hidden columns included. It is read from the model
// on each call, so it follows model changes.
QStringList QVTDetailsLineItemScrollView::columnIdentifiers() const
{
    QStringList identifiers;
    if (!model())
        return identifiers;
    for (int column = 0; column < model()->columnCount(); ++column)
        identifiers.append(model()->headerData(column, Qt::Horizontal, ColumnIdentifierRole).toString());
    return identifiers;
}

QStringList QVTDetailsLineItemScrollView::visibleColumnIdentifiers() const
{
    const QStringList all = columnIdentifiers();
    QStringList shown;
    for (int column = 0; column < all.size(); ++column) {
        if (!isColumnHidden(column))
            shown.append(all.at(column));
    }
    return shown;
}

// Gives -1 for an unknown identifier or when no model is set, and the first match if identifiers
// repeat.
int QVTDetailsLineItemScrollView::columnForIdentifier(const QString &identifier) const
{
    return int(columnIdentifiers().indexOf(identifier));
}

// Identifiers the model lacks are ignored. An empty list hides every column, and the sizing then
// returns early.
void QVTDetailsLineItemScrollView::showColumns(const QStringList &identifiers)
{
    const QStringList all = columnIdentifiers();
    for (int column = 0; column < all.size(); ++column)
        setColumnHidden(column, !identifiers.contains(all.at(column)));
    sizeColumnsToFit();
}

// Scales the shown columns in proportion to their present widths. Widths of 100, 50 and 50 in a
// 300 wide viewport become 150, 75 and the remaining 75.
void QVTDetailsLineItemScrollView::sizeColumnsToFit()
{
    QHeaderView *header = horizontalHeader();
    const int available = viewport()->width();
    QList<int> shown;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        shown.append(column);
        total += header->sectionSize(column);
    }
    // Also keeps the division by total below from dividing by zero.
    if (shown.isEmpty() || total <= 0 || available <= 0)
        return;
    int used = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const int column = shown.at(i);
        // The last column takes what rounding left over.
        const int size = i + 1 == shown.size()
                             ? available - used
                             : int(std::lround(double(header->sectionSize(column)) * available / total));
        header->resizeSection(column, std::max(size, header->minimumSectionSize()));
        used += size;
    }
}

// Walks in visual order but returns a logical index, so it stays right if sections are moved; -1
// means all are hidden.
int QVTDetailsLineItemScrollView::firstShownColumn() const
{
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            return column;
    }
    return -1;
}

int QVTDetailsLineItemScrollView::lastShownColumn() const
{
    const QHeaderView *header = horizontalHeader();
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            return column;
    }
    return -1;
}

QModelIndex QVTDetailsLineItemScrollView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if ((cursorAction != MoveNext && cursorAction != MovePrevious) || !model() || !current.isValid())
        return QTableView::moveCursor(cursorAction, modifiers);
    const int rows = model()->rowCount();
    // With 3 rows, moving on from the last column of row 2 makes next 3. If the callback adds a
    // line and returns 3, the cursor lands in its first shown column.
    if (cursorAction == MoveNext && current.column() == lastShownColumn()) {
        int next = current.row() + 1;
        if (next >= rows) {
            // Past the last line: a new one while typing, else out of the table.
            next = m_leavingTypedCell && m_appendLineForTyping ? m_appendLineForTyping() : -1;
            // The row count is read again because the callback may have changed the model, leaving
            // rows out of date.
            if (next < 0 || next >= model()->rowCount())
                return {};
        }
        return model()->index(next, firstShownColumn());
    }
    // Backward movement wraps to the end of the row above and never adds a line.
    if (cursorAction == MovePrevious && current.column() == firstShownColumn())
        return current.row() > 0 ? model()->index(current.row() - 1, lastShownColumn()) : QModelIndex();
    return QTableView::moveCursor(cursorAction, modifiers);
}

void QVTDetailsLineItemScrollView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base closeEditor() calls moveCursor() itself for EditNextItem, so the flag must be set
    // before that call. Moving on with no editor open leaves it false, and so adds nothing. The
    // earlier value is put back afterwards, which keeps nested calls correct.
    const bool leaving = std::exchange(m_leavingTypedCell, hint == QAbstractItemDelegate::EditNextItem);
    QTableView::closeEditor(editor, hint);
    m_leavingTypedCell = leaving;
}

void QVTDetailsLineItemScrollView::updateGeometries()
{
    QTableView::updateGeometries();
    // The table sets its margins for its headers; the bottom one is ours.
    const QMargins margins = viewportMargins();
    // Setting the margins lays out the viewport again, so this is done only when the bottom one
    // differs.
    if (margins.bottom() != kStripsHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), kStripsHeight);
    tile();
}

void QVTDetailsLineItemScrollView::resizeEvent(QResizeEvent *event)
{
    // Columns are fitted before tile() so that the fields are placed against the final widths.
    QTableView::resizeEvent(event);
    // Unchanged widths leave the sections alone.
    sizeColumnsToFit();
    tile();
}

void QVTDetailsLineItemScrollView::tile()
{
    const QRect visible = viewport()->geometry();
    const int barHeight = QVTTransactionEditorAdjustDetailsView::kBarHeight;
    const int rowHeight = QVTSuppressedLineItemView::kRowHeight;
    // One point out on either side, over the table's border.
    const int x = visible.x() - 1;
    const int width = visible.width() + 2;
    m_adjustDetailsView->setGeometry(x, height() - barHeight, width, barHeight);
    // The strips share one pixel row. If both were 20 high in a table 200 high, this one would
    // cover 161 to 180 and the bar would start at 180; the bar is raised last, so it draws the
    // shared row.
    m_suppressedLineItemView->setGeometry(x, height() - (barHeight + rowHeight - 1), width, rowHeight);
    m_suppressedLineItemView->raise();
    m_adjustDetailsView->raise();
    placeSuppressedFields();
}

void QVTDetailsLineItemScrollView::placeSuppressedFields()
{
    // Under their columns when those are shown, else at the right end.
    const int rowHeight = QVTSuppressedLineItemView::kRowHeight;
    // Column positions count from the viewport, the fields' from their strip. As tile() starts the
    // strip one pixel further left, a column at 120 puts its field at 121.
    const int offset = viewport()->x() - m_suppressedLineItemView->x();
    auto place = [&](QVTTransactionEditorTextFieldCell *field, const QString &identifier, int fallbackRight) {
        const int column = columnForIdentifier(identifier);
        if (column >= 0 && !isColumnHidden(column)) {
            field->setGeometry(offset + columnViewportPosition(column), 1, columnWidth(column), rowHeight - 2);
            return;
        }
        field->setGeometry(fallbackRight - kSuppressedFieldWidth, 1, kSuppressedFieldWidth, rowHeight - 2);
    };
    // For a strip 302 wide this is 301, so the fallbacks start at 211 for debit and 121 for
    // credit. Each field chooses its place separately.
    const int right = m_suppressedLineItemView->width() - 1;
    // The credit stands under Withdrawal, left of the debit (see the columns).
    place(m_suppressedDebitField, kDebitColumn, right);
    place(m_suppressedCreditField, kCreditColumn, right - kSuppressedFieldWidth);
}

void QVTDetailsLineItemScrollView::scrollContentsBy(int dx, int dy)
{
    // The base call must come first, as it moves the header offset that the column positions
    // depend on.
    QTableView::scrollContentsBy(dx, dy);
    // The suppressed row redraws with the rows it sits under.
    m_suppressedLineItemView->update();
    if (dx)
        placeSuppressedFields();
}
