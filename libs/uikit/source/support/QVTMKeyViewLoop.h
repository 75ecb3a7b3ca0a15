#pragma once

#include <QList>

class QWidget;

// The order in which Tab visits a window's controls, for views that come
// and go inside a window that stays (a window's content area).
namespace QVTMKeyViewLoop {

// The controls inside `container` (itself included) that Tab stops at, in
// their present order.
QList<QWidget *> keyViews(QWidget *container);

} // namespace QVTMKeyViewLoop
