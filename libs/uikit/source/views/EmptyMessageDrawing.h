#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The soft rounded badge with a short engraved message that the kit's
// table and outline views show when they have no rows.

// The font of the message: the application font at 14 pixels.
QFont qvtmEmptyMessageFont();

// The text rectangle for text of `textSize` centred in `rect`: it starts at
// the centred position and is 10 wider and taller than the text.
QRectF qvtmEmptyMessageTextRect(const QRectF &rect, const QSizeF &textSize);

// Fills `rect` with `background` and, when the message fits inside it,
// draws the badge and the message. Answers whether the message was drawn.
bool qvtmDrawEmptyMessage(QPainter &painter, const QRectF &rect, const QString &message, const QColor &background);
