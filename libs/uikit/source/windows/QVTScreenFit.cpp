#include "QVTScreenFit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace QVTScreenFit {

void fitInside(QWidget *window, const QRect &area, QSize wanted)
{
    const QRect frameRect = window->frameGeometry();
    const QRect inner = window->geometry();
    QMargins frame(inner.left() - frameRect.left(), inner.top() - frameRect.top(), frameRect.right() - inner.right(),
                   frameRect.bottom() - inner.bottom());
    if (frame.isNull())
        frame = QMargins(8, 40, 8, 8); // a usual title bar and border until the real one is known
    wanted = wanted.boundedTo(area.size().shrunkBy(frame));
    window->resize(wanted);
    QRect placed(QPoint(), wanted.grownBy(frame));
    placed.moveCenter(area.center());
    placed.moveTopLeft(QPoint(std::max(area.left(), placed.left()), std::max(area.top(), placed.top())));
    window->move(placed.topLeft());
}

void placeOnScreen(QWidget *window, QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    fitInside(window, screen->availableGeometry(), window->size());
    // The frame the window manager adds is known only once the window
    // shows: fitted again then with the real frame.
    QTimer::singleShot(0, window, [window, screen = QPointer<QScreen>(screen)] {
        if (screen && window->isVisible() && !screen->availableGeometry().contains(window->frameGeometry()))
            fitInside(window, screen->availableGeometry(), window->size());
    });
}

} // namespace QVTScreenFit
