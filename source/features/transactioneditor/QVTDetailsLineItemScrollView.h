#pragma once

#include <QStringList>
#include <QTableView>

#include <functional>

class QVTSuppressedLineItemView;
class QVTTransactionEditorAdjustDetailsView;
class QVTTransactionEditorTextFieldCell;

// The split-items table of the editor's details. Below its scrolled rows
// it keeps two strips of its own, top to bottom: the row of the suppressed
// line item (22 high, overlapping the bar by 1) and the drag bar (8 high),
// so the rows' viewport is 28 shorter than the table.
//
// Columns are named by the model's horizontal header data for
// `ColumnIdentifierRole` ("accountDebitAmount", "exchangeRate" ...).
class QVTDetailsLineItemScrollView : public QTableView
{
    Q_OBJECT

public:
    static constexpr int ColumnIdentifierRole = Qt::UserRole;
    // The strips' height, less the 2 points the row overlaps the bar and
    // the frame.
    static constexpr int kStripsHeight = 8 + 22 - 2;

    explicit QVTDetailsLineItemScrollView(QWidget *parent = nullptr);

    QVTSuppressedLineItemView *suppressedLineItemView() const { return m_suppressedLineItemView; }
    QVTTransactionEditorAdjustDetailsView *adjustDetailsView() const { return m_adjustDetailsView; }
    QVTTransactionEditorTextFieldCell *suppressedLineItemDebitTextField() const { return m_suppressedDebitField; }
    QVTTransactionEditorTextFieldCell *suppressedLineItemCreditTextField() const { return m_suppressedCreditField; }

    // The model's column identifiers in model order.
    QStringList columnIdentifiers() const;
    // The identifiers of the columns shown, in model order.
    QStringList visibleColumnIdentifiers() const;
    // Shows exactly the named columns and sizes them to the table's width.
    void showColumns(const QStringList &identifiers);
    // Spreads the viewport's width over the shown columns by their widths.
    void sizeColumnsToFit();

    // Places the two strips under the rows (see the class comment).
    void tile();

    // Tab out of a typed cell of the last line asks for a new line: its
    // row, or -1 when none can be added.
    void setAppendLineForTyping(std::function<int()> append) { m_appendLineForTyping = std::move(append); }

protected:
    // Tab and Shift+Tab go cell by cell along a line and on to the next
    // (previous) line's first (last) cell; they never wrap around to the
    // table's other end. Out of a typed cell of the last line, Tab goes to
    // a new line.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeSuppressedFields();
    int columnForIdentifier(const QString &identifier) const;
    // The first and last shown columns in the order on screen, or -1.
    int firstShownColumn() const;
    int lastShownColumn() const;

    QVTSuppressedLineItemView *m_suppressedLineItemView = nullptr;
    QVTTransactionEditorAdjustDetailsView *m_adjustDetailsView = nullptr;
    QVTTransactionEditorTextFieldCell *m_suppressedDebitField = nullptr;
    QVTTransactionEditorTextFieldCell *m_suppressedCreditField = nullptr;
    std::function<int()> m_appendLineForTyping;
    bool m_leavingTypedCell = false;
};
