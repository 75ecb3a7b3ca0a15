#include "QVTScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace QVTScreenFit {

namespace {

QMargins knownFrameMargins(const QWidget *window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QScreen *screenOf(const QWidget *window)
{
    if (QScreen *screen = QGuiApplication::screenAt(window->geometry().center()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void keepWhole(QWidget *window)
{
    QScreen *screen = screenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameMargins(window);
    // Until the window manager has framed the window, it may take the place
    // asked for as the window's own or as its frame's (a manager of the
    // second kind pushes the window down by its title bar): room for both.
    const QPoint pushed = knownFrameMargins(window).isNull() ? QPoint(frame.left(), frame.top()) : QPoint();
    const QRect inner = window->geometry();
    const auto whole = [&](const QRect &r) { return area.contains(r.marginsAdded(frame)); };
    if (whole(inner) && whole(inner.translated(pushed)))
        return;
    const QRect room = area.marginsRemoved(frame);
    // Never below the least size it takes: Qt keeps that.
    const QSize size = inner.size()
                           .boundedTo(room.size() - QSize(pushed.x(), pushed.y()))
                           .expandedTo(window->minimumSizeHint().boundedTo(inner.size()));
    QRect placed(inner.topLeft(), size);
    placed.moveLeft(std::max(std::min(placed.left(), room.right() - pushed.x() - size.width() + 1), room.left()));
    placed.moveTop(std::max(std::min(placed.top(), room.bottom() - pushed.y() - size.height() + 1), room.top()));
    window->setGeometry(placed);
}

// Keeps a window whole again when it shows, and while the window manager
// puts its frame around it (it moves the window as it does).
class WholeOnceShown : public QObject
{
public:
    static constexpr auto kName = "qvtKeptWholeOnceShown";

    explicit WholeOnceShown(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            QTimer::singleShot(0, this, [this] { recheck(); });
            // The frame's extent may come a moment after the first picture.
            QTimer::singleShot(kSettleMs, this, [this] {
                recheck();
                deleteLater(); // settled: where the person puts it from now on is theirs
            });
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_shown) {
            QTimer::singleShot(0, this, [this] { recheck(); });
        }
        return false;
    }

private:
    static constexpr int kSettleMs = 300;

    void recheck()
    {
        if (m_window && m_window->isVisible())
            keepWhole(m_window);
    }

    QPointer<QWidget> m_window;
    bool m_shown = false;
};

} // namespace

QMargins frameMargins(const QWidget *window)
{
    const QMargins own = knownFrameMargins(window);
    if (!own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !other->windowFlags().testFlag(Qt::FramelessWindowHint)
            && other->windowType() == Qt::Window) {
            const QMargins theirs = knownFrameMargins(other);
            if (!theirs.isNull())
                return theirs;
        }
    }
    return QMargins(8, 40, 8, 8); // a usual title bar and border until the real one is known
}

void keepWholeOnScreen(QWidget *window)
{
    // Where the window manager places a window, it keeps it on the screen.
    if (!window || !window->testAttribute(Qt::WA_Moved))
        return;
    keepWhole(window);
    if (!window->findChild<QObject *>(QString::fromLatin1(WholeOnceShown::kName), Qt::FindDirectChildrenOnly))
        new WholeOnceShown(window);
}

void fitInside(QWidget *window, const QRect &area, QSize wanted, const QWidget *over)
{
    const QMargins frame = frameMargins(window);
    wanted = wanted.boundedTo(area.size().shrunkBy(frame));
    window->resize(wanted);
    QRect placed(QPoint(), wanted.grownBy(frame));
    placed.moveCenter(over && over->isVisible() ? over->frameGeometry().center() : area.center());
    placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() - placed.width() + 1)));
    placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() - placed.height() + 1)));
    window->move(placed.topLeft()); // a window's place is its frame's
}

void placeOnScreen(QWidget *window, QScreen *screen, const QWidget *over)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    fitInside(window, screen->availableGeometry(), window->size(), over);
    // The frame the window manager adds is known only once the window
    // shows: fitted again then with the real frame.
    QTimer::singleShot(0, window, [window, screen = QPointer<QScreen>(screen), over = QPointer<const QWidget>(over)] {
        if (screen && window->isVisible() && !screen->availableGeometry().contains(window->frameGeometry()))
            fitInside(window, screen->availableGeometry(), window->size(), over);
    });
}

} // namespace QVTScreenFit
