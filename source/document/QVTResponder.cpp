/*
 * Finds the object that should answer a named command and keeps the routed actions in step with
 * it. A chain of responders is built afresh for each lookup, from the focused widget outwards to
 * the application, and the first one that responds to the command becomes its target. The router
 * stores the command's name on each action and validates the action when focus moves, its menu
 * opens, a matching key arrives or it has fired. Firing goes through the same lookup, so an action
 * holds no fixed target.
 */
#include "QVTResponder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QMenu>
#include <QWidget>

#include <algorithm>

QVTResponder::~QVTResponder() = default;
QVTResponderWindow::~QVTResponderWindow() = default;

namespace {

// Not owned here: whoever sets it must clear it before the responder goes away.
QVTResponder *g_applicationResponder = nullptr;
constexpr auto kSelectorProperty = "qvtSelector";
constexpr auto kToolbarProperty = "qvtToolbarItem";

} // namespace

namespace QVTResponderChain {

void setApplicationResponder(QVTResponder *responder) { g_applicationResponder = responder; }
QVTResponder *applicationResponder() { return g_applicationResponder; }

// The order decides who wins: responder widgets from the inside out, then the window's content,
// its controller and the controller's next responders, and the application last. The contains
// checks keep a responder from appearing twice.
QList<QVTResponder *> chainFrom(QWidget *widget)
{
    QList<QVTResponder *> chain;
    QVTResponder *windowController = nullptr;
    QVTResponder *content = nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *responder = dynamic_cast<QVTResponder *>(w))
            chain.append(responder);
        if (w->isWindow()) {
            if (auto *window = dynamic_cast<QVTResponderWindow *>(w)) {
                windowController = window->windowResponder();
                content = window->contentResponder();
            }
            // A sheet's chain continues in the window it is attached to.
            if (!windowController && w->parentWidget())
                continue;
            break;
        }
    }
    if (content && !chain.contains(content))
        chain.append(content);
    // Stops at the first responder already in the chain, which also ends a nextResponder loop that
    // runs in a circle.
    for (QVTResponder *r = windowController; r && !chain.contains(r); r = r->nextResponder())
        chain.append(r);
    if (g_applicationResponder && !chain.contains(g_applicationResponder))
        chain.append(g_applicationResponder);
    return chain;
}

QList<QVTResponder *> keyWindowChain()
{
    QWidget *window = QApplication::activeWindow();
    QWidget *focus = window ? window->focusWidget() : nullptr;
    // With no active window this passes null, and the chain is the application responder alone, if
    // one is set.
    return chainFrom(focus ? focus : window);
}

QVTResponder *targetForAction(const QString &action, QWidget *from)
{
    const QList<QVTResponder *> chain = from ? chainFrom(from) : keyWindowChain();
    for (QVTResponder *responder : chain) {
        // Responding is enough to become the target. If that responder then fails validation, the
        // command is refused and those further along are not tried.
        if (responder->respondsToAction(action))
            return responder;
    }
    return nullptr;
}

bool sendAction(const QString &action, QObject *sender, QWidget *from)
{
    QVTResponder *target = targetForAction(action, from);
    const bool toolbar = sender && sender->property(kToolbarProperty).toBool();
    if (!target || !target->validateAction(action, toolbar))
        return false;
    target->performAction(action, sender);
    return true;
}

} // namespace QVTResponderChain

QVTActionRouter::QVTActionRouter(QObject *parent) : QObject(parent)
{
    // Focus moves change the chain, and with it what is enabled.
    connect(qApp, &QApplication::focusChanged, this, &QVTActionRouter::validateAll);
    // A key is matched against enabled shortcuts only: the commands it may
    // name are validated as it comes, not only when a menu last showed.
    qApp->installEventFilter(this);
}

bool QVTActionRouter::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before it matches shortcuts, which leaves time to enable the right
    // actions for this key.
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto &key = *static_cast<QKeyEvent *>(event);
    validateShortcutsFor(key);
    // A text field claims Undo and Redo even with nothing of its own to
    // take back or put again; then they are the document's commands, as
    // Edit > Undo and Redo are.
    if (watched == QApplication::focusObject() && !textFieldTakesUndoKey(watched, key)) {
        // Returning true keeps the event from the field, which would accept it and so claim the
        // key; left ignored, the key goes on to shortcut matching.
        key.ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// True leaves the key to the field, and is also the answer for keys other than Undo and Redo. A
// writable line edit with nothing to undo gives false for Undo, which sends the key to the
// document.
bool QVTActionRouter::textFieldTakesUndoKey(const QObject *field, const QKeyEvent &key)
{
    const bool undo = key.matches(QKeySequence::Undo);
    const bool redo = key.matches(QKeySequence::Redo);
    if (!undo && !redo)
        return true;
    // Fields whose owner answers these keys itself (the transaction editor's).
    for (const QObject *at = field; at; at = at->parent()) {
        if (at->property(kHandlesUndoKeysProperty).toBool())
            return true;
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->isReadOnly() || (redo ? line->isRedoAvailable() : line->isUndoAvailable());
    const QTextDocument *document = nullptr;
    if (const auto *text = qobject_cast<const QTextEdit *>(field))
        document = text->isReadOnly() ? nullptr : text->document();
    else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        document = plain->isReadOnly() ? nullptr : plain->document();
    else
        return true;
    // No document here means a read-only editor, which keeps its key just as a read-only line edit
    // does.
    return !document || (redo ? document->isRedoAvailable() : document->isUndoAvailable());
}

void QVTActionRouter::validateShortcutsFor(const QKeyEvent &key)
{
    if (key.key() == 0 || key.key() == Qt::Key_unknown)
        return;
    const QKeySequence pressed(key.keyCombination());
    // Deleted actions leave null pointers in the list, and these must go before the loop
    // dereferences its entries.
    m_actions.removeAll(nullptr);
    for (const QPointer<QAction> &action : std::as_const(m_actions)) {
        const QList<QKeySequence> shortcuts = action->shortcuts();
        if (std::any_of(shortcuts.cbegin(), shortcuts.cend(),
                        [&](const QKeySequence &shortcut) { return shortcut.matches(pressed) == QKeySequence::ExactMatch; }))
            validate(action);
    }
}

QAction *QVTActionRouter::addAction(QMenu *menu, const QString &title, const QString &selector)
{
    QAction *action = menu->addAction(title);
    routeAction(action, selector);
    watchMenu(menu);
    return action;
}

void QVTActionRouter::routeAction(QAction *action, const QString &selector, bool toolbar)
{
    // Both properties must be set before validate runs below, which reads them to find the target
    // and to tell a toolbar item from a menu item.
    action->setProperty(kSelectorProperty, selector);
    action->setProperty(kToolbarProperty, toolbar);
    m_actions.append(action);
    connect(action, &QAction::triggered, this, [this, action] { fire(action); });
    validate(action);
}

void QVTActionRouter::watchMenu(QMenu *menu)
{
    // The mark on the menu keeps a second action added to it from connecting aboutToShow again.
    if (menu->property("qvtWatched").toBool())
        return;
    menu->setProperty("qvtWatched", true);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
}

QString QVTActionRouter::selectorOf(const QAction *action)
{
    return action ? action->property(kSelectorProperty).toString() : QString();
}

void QVTActionRouter::validateAll()
{
    m_actions.removeAll(nullptr);
    for (const QPointer<QAction> &action : std::as_const(m_actions))
        validate(action);
}

void QVTActionRouter::validateMenu(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        // Separators and actions that were not routed have no selector and keep the state they
        // have.
        if (!selectorOf(action).isEmpty())
            validate(action);
    }
}

void QVTActionRouter::validate(QAction *action)
{
    const QString selector = selectorOf(action);
    QVTResponder *target = QVTResponderChain::targetForAction(selector);
    action->setEnabled(target && target->validateAction(selector, action->property(kToolbarProperty).toBool()));
    // Account and register commands: titles and submenus follow the target.
    if (target)
        target->updateItemForAction(selector, action);
    // No state makes the action plain; a state of false still makes it checkable, only unchecked.
    const std::optional<bool> state = target ? target->stateForAction(selector) : std::nullopt;
    action->setCheckable(state.has_value());
    action->setChecked(state.value_or(false));
}

void QVTActionRouter::fire(QAction *action)
{
    // Validated once more: a shortcut fires without its menu being shown.
    QVTResponderChain::sendAction(selectorOf(action), action);
    // Triggering a checkable action flips its mark by itself, so the mark is set again from the
    // target's state, whether or not the command ran.
    validate(action);
}
