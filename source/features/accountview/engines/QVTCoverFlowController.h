#pragma once

#include <QHash>
#include <QRectF>
#include <QString>
#include <QWidget>

class QVTCoverFlowControllerDelegate;

// A row of cards, one per item of its delegate, that the user flips
// through: the selected card in the middle and larger, its neighbours
// smaller on either side, the selected card's texts below the row.
// Stands in for the animated cover-flow engine: painted with QPainter, no
// animation.
//
// Clicks, the arrow keys and the wheel move the selection; every move,
// the user's or moveSelection's, is reported to the delegate.
class QVTCoverFlowController : public QWidget
{
    Q_OBJECT

public:
    // What a card shows, as the delegate answered it.
    struct Card
    {
        QString title;
        QString subtitle;
        QString subtitle2;
        QString imageURL;
    };

    explicit QVTCoverFlowController(QWidget *parent = nullptr);
    ~QVTCoverFlowController() override;

    QVTCoverFlowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTCoverFlowControllerDelegate *delegate);

    // Asks the number of cards again and forgets every card's values; each
    // card asks for its own when it is first shown. A selection beyond the
    // new last card moves to it and is reported.
    void reloadData();
    qsizetype numberOfItems() const { return m_count; }

    // 0 while there are no cards.
    qsizetype selectedIndex() const { return m_selectedIndex; }
    // Moves by a signed number of cards, stopping at either end, and
    // reports where it came to. Nothing without cards.
    void moveSelection(qsizetype delta);

    // The card's values, asked of the delegate the first time after a reload.
    const Card &cardAtIndex(qsizetype index);
    // The cards are placed again around the selection when next painted.
    void setNeedsLayout();
    // Where the card is drawn (its upright frame), empty when it is off
    // the row; the card under a point, -1 for none.
    QRectF frameOfCardAtIndex(qsizetype index) const;
    qsizetype indexOfCardAtPoint(const QPointF &point) const;

    QSize sizeHint() const override { return {640, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Placement
    {
        qsizetype index = 0;
        QRectF frame;
        // -1 left of the selection, 0 the selection, 1 right of it.
        int side = 0;
    };
    // From the farthest card to the selected one, in painting order.
    QList<Placement> placements() const;
    QRectF selectedCardFrame() const;
    void paintCard(QPainter &painter, const Placement &placement);
    void paintCaption(QPainter &painter);

    QVTCoverFlowControllerDelegate *m_delegate = nullptr;
    qsizetype m_count = 0;
    qsizetype m_selectedIndex = 0;
    QHash<qsizetype, Card> m_cards;
};
