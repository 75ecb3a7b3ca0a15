#include "QVTMKeysReturnOnClose.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

// Windows whose closing hands the keys on: menus, tool tips and other
// pop-ups give them back on their own.
bool isClosingWindow(const QWidget &widget)
{
    if (!widget.isWindow())
        return false;
    const Qt::WindowType type = widget.windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

} // namespace

void QVTMKeysReturnOnClose::installApplicationWide()
{
    static QVTMKeysReturnOnClose *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new QVTMKeysReturnOnClose(qApp);
    qApp->installEventFilter(filter);
    connect(qApp, &QApplication::focusChanged, filter, &QVTMKeysReturnOnClose::keysMoved);
}

QWidget *QVTMKeysReturnOnClose::windowTakingTheKeysFrom(const QWidget &closing) const
{
    if (QWidget *parent = closing.parentWidget())
        return parent->window();
    if (const QWindow *handle = closing.windowHandle(); handle && handle->transientParent()) {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle->transientParent())
                return top;
    }
    return m_lastMainWindow != &closing ? m_lastMainWindow.data() : nullptr;
}

bool QVTMKeysReturnOnClose::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::WindowActivate && qobject_cast<QMainWindow *>(widget) && widget->isWindow()) {
        m_lastMainWindow = widget;
    } else if (event->type() == QEvent::Hide && isClosingWindow(*widget)) {
        giveTheKeysBack(windowTakingTheKeysFrom(*widget));
    }
    return false;
}

void QVTMKeysReturnOnClose::keysMoved(QWidget *from, QWidget *to)
{
    if (from && (!to || to->window() != from->window()))
        m_keysLeftAt.insert(from->window(), from);
}

void QVTMKeysReturnOnClose::giveTheKeysBack(QWidget *to) const
{
    if (!to)
        return;
    // Once the window system has had its say: a window manager that
    // activates a window itself is left to it. The control that had the
    // keys gets them back when the window lost track of it.
    QTimer::singleShot(0, to, [window = QPointer<QWidget>(to), left = m_keysLeftAt.value(to)] {
        if (!window || !window->isVisible())
            return;
        // The window that closed may still count as active for a moment.
        QWidget *active = QApplication::activeWindow();
        if (active && active != window && active->isVisible())
            return;
        // Set before the window is active, the window gives it the keys as
        // it becomes so.
        const QWidget *keys = window->focusWidget();
        if ((!keys || !keys->isVisible()) && left && left->isVisible() && left->isEnabled() && left->window() == window)
            left->setFocus(Qt::ActiveWindowFocusReason);
        if (QApplication::activeWindow() != window)
            window->activateWindow();
    });
}
