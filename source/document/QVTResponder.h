#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QWidget;

// Something that may answer actions sent up the chain: a widget, a window
// controller, a document or the application. An action is named by its
// selector text ("makeNewAccount:").
class QVTResponder
{
public:
    virtual ~QVTResponder();

    // Whether this responder carries the action at all; the first one that
    // does is the action's target.
    virtual bool respondsToAction(const QString &action) const = 0;
    // Only asked of the target. `toolbar` tells a toolbar item from a menu
    // item or a shortcut.
    virtual bool validateAction(const QString &action, bool toolbar)
    {
        Q_UNUSED(action);
        Q_UNUSED(toolbar);
        return true;
    }
    virtual void performAction(const QString &action, QObject *sender) = 0;
    // Whether a menu item of the action shows a check mark; nullopt: the
    // item has no check mark. Only asked of the target.
    virtual std::optional<bool> stateForAction(const QString &action) const
    {
        Q_UNUSED(action);
        return std::nullopt;
    }
    // Account and register commands: the target may retitle the item it
    // validated or give it a fresh submenu. Only asked of the target.
    virtual void updateItemForAction(const QString &action, QAction *item)
    {
        Q_UNUSED(action);
        Q_UNUSED(item);
    }

    // The responder after this one for responders that are not widgets
    // (window controller -> document -> application); widgets follow their
    // parents instead.
    virtual QVTResponder *nextResponder() const { return nullptr; }
};

// A top-level window that hands the chain on to its controller once the
// widgets inside it are passed.
class QVTResponderWindow
{
public:
    virtual ~QVTResponderWindow();
    virtual QVTResponder *windowResponder() const = 0;
    // The content the window shows answers after the window's widgets and
    // before its controller, wherever the focus is in the window.
    virtual QVTResponder *contentResponder() const { return nullptr; }
};

namespace QVTResponderChain {

// The responder of the application: the end of every chain.
void setApplicationResponder(QVTResponder *responder);
QVTResponder *applicationResponder();

// The chain that starts at the widget: the widget and its parents (those
// that are responders), then the content the window shows, then the
// window's controller and whatever follows it, ending with the application. A null widget gives the application only.
QList<QVTResponder *> chainFrom(QWidget *widget);
// The chain of the key window: its focus widget, else the window itself.
QList<QVTResponder *> keyWindowChain();

// The first responder in the chain of the key window that carries the action.
QVTResponder *targetForAction(const QString &action, QWidget *from = nullptr);
// Sends the action to its target after validating it again, since
// shortcuts fire without a menu being shown. Answers whether it was sent.
bool sendAction(const QString &action, QObject *sender, QWidget *from = nullptr);

} // namespace QVTResponderChain

// Keeps the enabled state of menu and toolbar actions in step with their
// targets: when a menu is about to show, when the focus moves, when a
// selection changes (noteSelectionChanged) and again when an action fires.
class QKeyEvent;

class QVTActionRouter : public QObject
{
    Q_OBJECT

public:
    explicit QVTActionRouter(QObject *parent = nullptr);

    // A new action titled `title` that sends `selector` up the chain.
    QAction *addAction(QMenu *menu, const QString &title, const QString &selector);
    // Routes an existing action (toolbar items pass `toolbar`).
    void routeAction(QAction *action, const QString &selector, bool toolbar = false);
    // Re-validates the actions of the menu whenever it is about to show.
    void watchMenu(QMenu *menu);

    static QString selectorOf(const QAction *action);
    // Set to true on a widget whose text fields' Undo and Redo keys its
    // owner answers itself; elsewhere a field with nothing to take back
    // leaves them to Edit > Undo and Redo.
    static constexpr auto kHandlesUndoKeysProperty = "qvtHandlesUndoKeys";

public slots:
    void validateAll();
    void validateMenu(QMenu *menu);
    void noteSelectionChanged() { validateAll(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void validate(QAction *action);
    void validateShortcutsFor(const QKeyEvent &key);
    static bool textFieldTakesUndoKey(const QObject *field, const QKeyEvent &key);
    void fire(QAction *action);

    QList<QPointer<QAction>> m_actions;
};
