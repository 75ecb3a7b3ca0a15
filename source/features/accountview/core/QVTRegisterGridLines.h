#pragma once

#include <QList>
#include <QPointF>

class QRectF;
class QVTTransactionEditorLayoutHelper;

// One straight stroke of a register row's ruling, 1 point wide, in a grey
// of the given white level.
struct QVTRegisterGridStroke
{
    // Which rule it is: 1 to 19 between the fields, 0 the row's bottom line.
    int number = 0;
    QPointF from;
    QPointF to;
    double white = 0;
};

// A register row is ruled like a paper ledger: a line between its two text
// lines, lines between neighbouring fields, and a darker line under the row.
// The rules follow the helper's frames, so they move with the style, the
// width and the picture column.
namespace QVTRegisterGridLines {

inline constexpr double kLineWhite = 0.85;
inline constexpr double kBottomLineWhite = 0.65;

// The strokes of a row in the cell frame, in drawing order: the field rules
// in a light grey, then the bottom line across the whole cell in a darker
// one. The helper is set up for the row already; its frames are moved by
// the cell frame's origin.
QList<QVTRegisterGridStroke> wireFrameStrokes(const QVTTransactionEditorLayoutHelper &helper, const QRectF &cellFrame);

} // namespace QVTRegisterGridLines
