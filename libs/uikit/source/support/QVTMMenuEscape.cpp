#include "QVTMMenuEscape.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

void QVTMMenuEscape::installApplicationWide()
{
    static QVTMMenuEscape *installed = nullptr;
    if (installed || !qApp)
        return;
    installed = new QVTMMenuEscape(qApp);
    qApp->installEventFilter(installed);
}

QMenuBar *QVTMMenuEscape::barOf(const QObject *menu)
{
    const auto *popUp = qobject_cast<const QMenu *>(menu);
    if (!popUp)
        return nullptr;
    for (QObject *holder : popUp->menuAction()->associatedObjects())
        if (auto *bar = qobject_cast<QMenuBar *>(holder))
            return bar;
    return nullptr;
}

bool QVTMMenuEscape::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (QMenuBar *bar = barOf(watched)) {
            m_bar = bar;
            m_barHadTheKeys = bar->hasFocus();
            if (!m_barHadTheKeys)
                m_keysWereWith = bar->window()->focusWidget();
        }
        break;
    case QEvent::WindowActivate:
        // A platform that activates a menu's window may do so after it
        // closed; its bar's window is the one the keys belong to.
        if (QMenuBar *bar = barOf(watched); bar && !static_cast<QWidget *>(watched)->isVisible())
            QTimer::singleShot(0, bar, [bar] {
                const QWidget *active = QApplication::activeWindow();
                if (!active || !active->isVisible())
                    bar->window()->activateWindow();
            });
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            break;
        QMenuBar *bar = barOf(watched);
        if (!bar || bar != m_bar || m_barHadTheKeys)
            break;
        // Qt closes the menu and hands the bar the keys. The bar's own
        // Escape leaves its keyboard state; then the control that had the
        // keys, in the window that had them, takes them back.
        QTimer::singleShot(0, bar, [bar, keys = m_keysWereWith] {
            if (QApplication::activePopupWidget())
                return;
            QWidget *window = bar->window();
            if (window->focusWidget() == bar || bar->hasFocus()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(bar, &escape);
            }
            if (keys && keys->isVisible() && keys->isEnabled() && keys->window() == window)
                keys->setFocus(Qt::PopupFocusReason);
            // A platform that made the menu its active window leaves none once it closed.
            const QWidget *active = QApplication::activeWindow();
            if (!active || !active->isVisible())
                window->activateWindow();
        });
        break;
    }
    default:
        break;
    }
    return false;
}
