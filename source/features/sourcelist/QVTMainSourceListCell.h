#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

// Draws one row of the source list: a square image on the left, the name,
// and the balance (or other second text). Style 1 is a two-line row 36
// points high with the balance under the name in a smaller font; any other
// style a one-line row 20 points high with the balance right-aligned in a
// 100-point column. Selected text is white, bold and shadowed; headings are
// small grey capitals.
class QVTMainSourceListCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr qreal kSubTitleWidth = 100.0;

    explicit QVTMainSourceListCell(QObject *parent = nullptr);

    static qreal heightForStyle(int style) { return style == 1 ? 36.0 : 20.0; }

    // Geometry, in the list's coordinates (y grows downward).
    struct Layout
    {
        int style = 1;
        bool hasImage = true;
        bool showsSubtitle = true;
        bool hasSubtitleText = true;
        qreal titleHeight = 0;
        qreal subtitleHeight = 0;
    };
    static QRectF imageFrameForInteriorFrame(const QRectF &frame, const Layout &layout);
    static QRectF textFrameForInteriorFrame(const QRectF &frame, const Layout &layout);
    static QRectF titleFrameForInteriorFrame(const QRectF &frame, const Layout &layout);
    static QRectF subtitleFrameForInteriorFrame(const QRectF &frame, const Layout &layout);

    // The fonts of a row's two texts.
    static QFont titleFont(const QFont &base, bool selected);
    static QFont subtitleFont(const QFont &base, int style, bool selected);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A name or balance cut for room shows whole in the row's tool tip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // The texts of the row that its frame cuts, whole; empty when all fit.
    QString cutTexts(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The name is edited over its own frame, so image and balance stay visible.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    Layout layoutFor(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintHeading(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
