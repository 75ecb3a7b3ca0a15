/*
 * Builds menus whose actions carry their command as a property and send it along the responder
 * chain when triggered. The selector property drives both sending and validation, and an item
 * without one is left alone by validation. The chain is searched anew at each trigger and
 * validation, so the target may differ between the two.
 */
#include "QVTResponderMenus.h"

#include "QVTResponder.h"

#include "store/ManagedObject.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The same property the application's action router reads.
constexpr auto kSelectorProperty = "qvtSelector";
// Kept apart from the shown text, which may be indented or come from an attributed title.
constexpr auto kPlainTitleProperty = "qvtPlainTitle";
constexpr auto kChoiceIndent = "    ";

void connectCommand(QAction *action, QWidget *chainStart)
{
    QPointer<QWidget> start(chainStart);
    // Remembers that a start was given. Once the widget is destroyed the pointer reads null, which
    // would otherwise pass for a request to use the default chain.
    const bool anchored = chainStart != nullptr;
    QObject::connect(action, &QAction::triggered, action, [action, start, anchored] {
        // A chain whose first widget went has nothing to send to.
        if (anchored && !start)
            return;
        QVTResponderChain::sendAction(action->property(kSelectorProperty).toString(), action, start.data());
    });
}

} // namespace

namespace QVTResponderMenus {

QAction *addCommand(QMenu *menu, const QString &title, const QString &selector, QWidget *chainStart)
{
    QAction *action = menu->addAction(title);
    action->setProperty(kSelectorProperty, selector);
    action->setProperty(kPlainTitleProperty, title);
    connectCommand(action, chainStart);
    return action;
}

QMenu *menuFromDescription(const QVTMenuDescription &description, QWidget *chainStart, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (const QVTMenuItemDescription &item : description.items()) {
        const QString shown = item.attributedTitle.isEmpty() ? item.title : item.attributedTitleText();
        // Four spaces per level: level 2 puts eight before the title.
        QAction *action = menu->addAction(QString::fromLatin1(kChoiceIndent).repeated(item.indentationLevel) + shown);
        action->setProperty(kPlainTitleProperty, item.title);
        // Such an item gets no selector, so validateMenu() skips it and cannot enable it again.
        if (!item.isEnabled()) {
            action->setEnabled(false);
            continue;
        }
        action->setProperty(kSelectorProperty, item.action);
        action->setData(QVariant::fromValue(item.representedObject));
        connectCommand(action, chainStart);
    }
    return menu;
}

void validateMenu(QMenu *menu, QWidget *chainStart)
{
    for (QAction *action : menu->actions()) {
        const QString selector = action->property(kSelectorProperty).toString();
        if (selector.isEmpty())
            continue;
        QVTResponder *target = QVTResponderChain::targetForAction(selector, chainStart);
        action->setEnabled(target && target->validateAction(selector, false));
        // Done even when validation refused, so a disabled item can still get its current title.
        if (target)
            target->updateItemForAction(selector, action);
    }
}

QString plainTitle(const QObject *sender)
{
    return sender ? sender->property(kPlainTitleProperty).toString() : QString();
}

mirvo::ManagedObject *representedObject(const QObject *sender)
{
    const auto *action = qobject_cast<const QAction *>(sender);
    return action ? action->data().value<mirvo::ManagedObject *>() : nullptr;
}

} // namespace QVTResponderMenus
