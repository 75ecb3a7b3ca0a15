#pragma once

#include "QVTRegisterItemRoles.h"
#include "QVTRegisterRowPlan.h"
#include "QVTRowPictureRepainter.h"
#include "QVTTransactionEditorLayoutHelper.h"

#include "notifications/ObserverToken.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QStyledItemDelegate>

#include <atomic>
#include <functional>

class QVTLineItem;

namespace mirvo {
class UserDefaults;
}

// The register's row cell: paints one line item with its transaction as a
// whole table row, two lines of fields laid out by its own layout helper,
// the picture spanning both at the left, the cleared glyph, the tint and
// the ruling. It only paints; rows are edited in the editor the table
// places over them.
//
// The table reads `activeRectForLineItem` to route presses on the cleared
// glyph to a QVTClearedGlyphClickTracker instead of selecting the row, and
// sets `setHighlightedLineItem` while such a press is held over the glyph.
//
// "ClearedTransactionsInBold" is followed as it changes; while it is not
// set at all it counts as on, its registered value.
class QVTTransactionTableViewCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using enum QVTRegisterItemRoles::Role;
    // What the table answers for a row's tint: the colour of the row's
    // category for the section "category", or an invalid colour for none.
    using BackgroundColorProvider = std::function<QColor(const QVTLineItem &lineItem, const QString &sectionIdentifier)>;

    // The user's defaults.
    explicit QVTTransactionTableViewCell(QObject *parent = nullptr);
    // The given defaults, which must outlive the cell.
    explicit QVTTransactionTableViewCell(mirvo::UserDefaults &defaults, QObject *parent = nullptr);
    ~QVTTransactionTableViewCell() override;

    // The geometry of every row; the table sets the picture column on it.
    QVTTransactionEditorLayoutHelper &layoutHelper() { return m_layoutHelper; }
    const QVTTransactionEditorLayoutHelper &layoutHelper() const { return m_layoutHelper; }
    bool showRunningBalance() const { return m_layoutHelper.showRunningBalance(); }
    void setShowRunningBalance(bool show) { m_layoutHelper.setShowRunningBalance(show); }

    // Asked for each unselected row; unset or invalid: no tint.
    BackgroundColorProvider backgroundColorProvider;
    // The balance a row shows in place of its line item's running balance;
    // unset: the running balance.
    std::function<std::optional<mirvo::Decimal>(const QVTLineItem &lineItem)> runningBalanceProvider;

    // The line item whose cleared glyph is drawn pressed; null for none.
    const QVTLineItem *highlightedLineItem() const { return m_highlightedLineItem; }
    void setHighlightedLineItem(const QVTLineItem *lineItem) { m_highlightedLineItem = lineItem; }

    // The row's line item from the model's LineItemRole, selected as the
    // option says. A picture still being made is left out, and the row is
    // painted again when it is there.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The cell's width by the register's row pitch; nothing per row.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A text the row cuts with an ellipsis shows whole in its tool tip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The whole text of the row's field at `point` when the row cuts it, else empty.
    QString cutTextAt(const QVTRegisterRowPlan &plan, const QPointF &point) const;

    // Paints the row into the cell rectangle, in the application's palette
    // or in the one given. The selection background is the view's. For
    // pictures that are painted once (an image, a page): a thumbnail not
    // held yet is made on the spot.
    void paintRow(QPainter *painter, const QRectF &cellRect, const QVTLineItem &lineItem, bool selected) const;
    void paintRow(QPainter *painter, const QRectF &cellRect, const QVTLineItem &lineItem, bool selected,
                  const QPalette &palette) const;
    // What paintRow paints, for the same arguments.
    QVTRegisterRowPlan rowPlan(const QRectF &cellRect, const QVTLineItem &lineItem, bool selected) const;

    // Where a press tracks the cleared glyph: the drawn glyph's rectangle
    // moved 1 point to the left.
    QRectF activeRectForLineItem(const QVTLineItem &lineItem, const QRectF &cellRect) const;

    bool clearedTransactionsInBold() const { return m_clearedTransactionsInBold; }

    // Fills a selected cell with the selection colour edge to edge: the
    // register selects whole rows. Unselected cells keep the background
    // the table painted for the row.
    static void paintSelectionBackground(QPainter *painter, const QStyleOptionViewItem &option);

    // The faces rows are drawn in.
    static QFont fontForRowText(QVTRegisterRowText::Font font);
    // The size of the cached row pictures.
    static QSizeF pictureSize() { return QSizeF(39, 39); }

private:
    enum class PictureWait { No, Yes };
    // False when the picture was left out as it is not ready.
    bool paintPlan(QPainter *painter, const QVTRegisterRowPlan &plan, const QPalette &palette, bool selected,
                   PictureWait wait) const;
    const QFontMetricsF &metrics(QVTRegisterRowText::Font font) const;

    const QFont &font(QVTRegisterRowText::Font font) const { return m_fonts.at(int(font)); }

    std::atomic<bool> m_clearedTransactionsInBold{true};
    // Set up for each row as it is painted or hit-tested.
    mutable QVTTransactionEditorLayoutHelper m_layoutHelper;
    const QVTLineItem *m_highlightedLineItem = nullptr;
    // One of each per QVTRegisterRowText::Font.
    const QList<QFont> m_fonts;
    const QList<QFontMetricsF> m_metrics;
    mutable QVTRowPictureRepainter m_pictureRepainter;
    // Last, so that it stops the observer before anything it writes goes.
    mirvo::ObserverToken m_boldObserver;
};
