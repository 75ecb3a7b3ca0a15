#pragma once

#include <QRectF>

class QPainter;
class QPalette;

// The ring that shows where the keys are: a view drawing its own rows (the
// register) or a panel standing for a row (its editor) draws it around the
// row that has the focus. Drawn in the highlight colour in every style, as
// a style's own focus frame may be hidden until a key was pressed, and
// whatever colour the selection takes (an inactive selection is grey).
namespace QVTMKeyFocusRing {

inline constexpr double kWidth = 2.0;

// Inside `rect`, 2 points wide; on a selected row in the selection's text
// colour, so that it shows on the highlight.
void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, bool onSelection = false);

} // namespace QVTMKeyFocusRing
