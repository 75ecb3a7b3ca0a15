#pragma once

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
// in `area`.
void fitInside(QWidget *window, const QRect &area, QSize wanted);

// The same at the window's present size on `screen` (the primary screen
// when none is given), and once more when it shows with its real frame.
void placeOnScreen(QWidget *window, QScreen *screen = nullptr);

} // namespace QVTScreenFit
