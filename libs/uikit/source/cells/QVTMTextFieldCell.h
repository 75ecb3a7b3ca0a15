#pragma once

#include "cells/ImageAndTextCell.h"
#include "cells/SelectionTextDrawing.h"

// The kit's text cell for tables and outlines: an optional image at the
// left, one or two lines of text (the value may hold one line feed),
// centred vertically by default. A selected row's text turns white while
// the view has the focus; in a source list it is always white, bold and
// shadowed.
class QVTMTextFieldCell : public ImageAndTextCell
{
    Q_OBJECT

public:
    explicit QVTMTextFieldCell(QObject *parent = nullptr);

    // Where the text goes in a cell frame: right of the image strip (and 2
    // further with an image), lowered by half the spare height, unrounded.
    static QRectF textFrame(const QRectF &cellFrame, const QSizeF &imageSize, qreal textHeight, bool alignVertically);
    // How a row's text is drawn: selected text is white in a focused view,
    // and white, bold and shadowed in a source list whatever the focus.
    static QVTMSelectionTextStyle textStyle(bool selected, bool viewFocused, bool isSourcelist,
                                            const QFont &firstLineFont, const QFont &secondLineFont,
                                            const QColor &plainColor);

    bool drawsSelectionText(const QStyleOptionViewItem &option) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The cell never follows the mouse: clicks are the view's.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
