#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// A window opened whole on a small screen: as large as it wants to be
// where the screen's free area has room, never larger, and centred there
// with the frame the window manager adds.
namespace QVTScreenFit {

// Resizes the window to `wanted`, bounded by `area` less the frame (a
// usual title bar and border until the real one is known), and centres it
// over `over` (the window it belongs to) when that is shown, else in
// `area`; whole inside `area` either way.
void fitInside(QWidget *window, const QRect &area, QSize wanted, const QWidget *over = nullptr);

// The same at the window's present size on `screen` (the primary screen
// when none is given), and once more when it shows with its real frame.
void placeOnScreen(QWidget *window, QScreen *screen = nullptr, const QWidget *over = nullptr);

// The frame the window manager puts around the window: the real one once
// known, else that of another shown window of the application (the same
// manager draws them alike), else a usual title bar and border.
QMargins frameMargins(const QWidget *window);

// Keeps a window the program placed (a stored frame, one over its owner)
// whole in the free area of its screen (the one holding its centre, else
// the primary), frame included: moved in, and made smaller only when it
// cannot fit; once it shows with its real frame, kept whole once more. A
// window left to the window manager is left to it.
void keepWholeOnScreen(QWidget *window);

} // namespace QVTScreenFit
