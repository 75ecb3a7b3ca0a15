#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QStyleOptionViewItem;

// How the kit's text cells draw their text on a selected row: white, and in
// source lists also bold with a small shadow. A text of two lines (a name, a
// line break, a balance) keeps each line's own font.
struct QVTMSelectionTextStyle
{
    QFont firstLineFont;
    QFont secondLineFont;
    QColor color = Qt::white;
    bool shadow = false;

    static QVTMSelectionTextStyle forSelection(const QFont &firstLineFont, const QFont &secondLineFont,
                                               bool isSourcelist);
    // Offset and colour of the shadow under selected source-list text.
    static QPointF shadowOffset() { return QPointF(-1, 1); }
    static QColor shadowColor() { return QColor(0, 0, 0, 85); }
};

// The lines a cell draws of `text`: one (all of it) when it has no line
// feed or its only break is the last character, else the part before the
// first line feed and everything after it; none for an empty text.
QStringList qvtmTextLines(const QString &text);

// Height of the text when drawn in the fonts; a text ending in a line
// break has one line.
qreal qvtmTextHeight(const QString &text, const QFont &firstLineFont, const QFont &secondLineFont);

// Where selected text goes in `frame`: 2 to the right (4 back left when
// right-aligned) and, when aligned vertically, lowered to the middle less one.
QRectF qvtmSelectionTextRect(const QRectF &frame, bool rightAligned, bool alignVertically, qreal textHeight);

// Draws the item's background, selection and focus as the style does, but
// not its text: the text is taken out of `option` and answered, for the cell
// to draw in its own way.
QString qvtmDrawItemPanelTakingText(QPainter *painter, QStyleOptionViewItem &option);

// Draws `text` line by line from the top of `rect` in the style; nothing
// for an empty text.
void qvtmDrawStyledText(QPainter &painter, const QRectF &rect, const QString &text, const QVTMSelectionTextStyle &style,
                        Qt::Alignment horizontalAlignment);
