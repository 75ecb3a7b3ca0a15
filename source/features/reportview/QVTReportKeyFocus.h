#pragma once

#include <QRect>

class QPainter;
class QPainterPath;
class QPalette;
class QWidget;

// What the keys are on in a report's pages (a table's row, a slice, a bar):
// marked while its view has the focus, and kept in sight as the arrows move.
namespace QVTReportKeyFocus {

// Scrolls the scroll area that shows the pages so that `rect` of `view`, a
// view inside the pages, is in sight, at whatever zoom the pages show.
void reveal(QWidget *view, const QRect &rect);
// The same once the event being handled is done: a Tab's own scroll to the
// focus widget comes first, and knows nothing of the zoom.
void revealLater(QWidget *view, const QRect &rect);
// The focus mark round a shape, in the view's highlight colour; the painter
// may be scaled, the mark keeps its width on the screen.
void drawMark(QPainter &painter, const QPainterPath &shape, const QPalette &palette);

} // namespace QVTReportKeyFocus
