/*
 * Gathers the platform's Close bindings, Ctrl+W and Escape on one window-wide action, whose
 * trigger runs the caller's callback or, when that is empty, the window's own close().
 */
#include "QVTWindowCloseKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>

namespace QVTWindowCloseKeys {

QAction *install(QWidget *window, std::function<void()> close)
{
    auto *action = new QAction(window);
    action->setObjectName(QStringLiteral("closeWindowAction"));
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    // Some platforms already list Ctrl+W among their Close bindings, so a key is appended only
    // when it is not there yet.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)})
        if (!keys.contains(key))
            keys.append(key);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    const QPointer<QWidget> owner(window);
    QObject::connect(action, &QAction::triggered, window, [owner, close = std::move(close)] {
        if (close)
            close();
        else if (owner)
            owner->close();
    });
    window->addAction(action);
    return action;
}

} // namespace QVTWindowCloseKeys
