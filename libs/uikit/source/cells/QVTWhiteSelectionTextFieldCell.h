#pragma once

#include <QStyledItemDelegate>

// A text cell that draws its text white on a selected row of a focused
// view, and always white, bold and shadowed in a source list. A text of
// two lines keeps each line's font: the first line's comes from the item's
// font, the second's from SecondLineFontRole (the same font when unset).
class QVTWhiteSelectionTextFieldCell : public QStyledItemDelegate
{
    Q_OBJECT
    Q_PROPERTY(bool alignVertically READ alignVertically WRITE setAlignVertically)
    Q_PROPERTY(bool isSourcelist READ isSourcelist WRITE setIsSourcelist)

public:
    static constexpr int SecondLineFontRole = Qt::UserRole + 0x5100;

    explicit QVTWhiteSelectionTextFieldCell(QObject *parent = nullptr);

    bool alignVertically() const { return m_alignVertically; }
    void setAlignVertically(bool align) { m_alignVertically = align; }
    bool isSourcelist() const { return m_isSourcelist; }
    void setIsSourcelist(bool sourceList) { m_isSourcelist = sourceList; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Whether a selected row's text gets the white selection drawing.
    virtual bool drawsSelectionText(const QStyleOptionViewItem &option) const;

protected:
    // Draws the item's text in `frame` as selected or plain text.
    void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                  const QRectF &frame) const;
    // How much lower than the middle plain text sits when aligned vertically.
    virtual qreal plainTextLift() const { return 0; }
    // Whether vertical alignment of selected text measures the styled (bold) text.
    virtual bool measuresStyledText() const { return false; }

private:
    bool m_alignVertically = false;
    bool m_isSourcelist = false;
};
