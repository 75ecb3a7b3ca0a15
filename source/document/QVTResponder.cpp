#include "QVTResponder.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

QVTResponder::~QVTResponder() = default;
QVTResponderWindow::~QVTResponderWindow() = default;

namespace {

QVTResponder *g_applicationResponder = nullptr;
constexpr auto kSelectorProperty = "qvtSelector";
constexpr auto kToolbarProperty = "qvtToolbarItem";

} // namespace

namespace QVTResponderChain {

void setApplicationResponder(QVTResponder *responder) { g_applicationResponder = responder; }
QVTResponder *applicationResponder() { return g_applicationResponder; }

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
    return chainFrom(focus ? focus : window);
}

QVTResponder *targetForAction(const QString &action, QWidget *from)
{
    const QList<QVTResponder *> chain = from ? chainFrom(from) : keyWindowChain();
    for (QVTResponder *responder : chain) {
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
    action->setProperty(kSelectorProperty, selector);
    action->setProperty(kToolbarProperty, toolbar);
    m_actions.append(action);
    connect(action, &QAction::triggered, this, [this, action] { fire(action); });
    validate(action);
}

void QVTActionRouter::watchMenu(QMenu *menu)
{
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
    const std::optional<bool> state = target ? target->stateForAction(selector) : std::nullopt;
    action->setCheckable(state.has_value());
    action->setChecked(state.value_or(false));
}

void QVTActionRouter::fire(QAction *action)
{
    // Validated once more: a shortcut fires without its menu being shown.
    QVTResponderChain::sendAction(selectorOf(action), action);
    validate(action);
}
