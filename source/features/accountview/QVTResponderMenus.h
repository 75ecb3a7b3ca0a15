#pragma once

#include "QVTMenuDescription.h"

#include <QString>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace mirvo {
class ManagedObject;
}

// Menus whose items travel the responder chain: the register's context
// menu and the reassign submenus built from their descriptions. An item
// carries its command (the selector text), its plain title and, for a
// choice, the account, type or security chosen in its data.
namespace QVTResponderMenus {

// A command item: triggered, it is sent up the chain that starts at
// `chainStart` (the key window's chain when null) and validated again first.
QAction *addCommand(QMenu *menu, const QString &title, const QString &selector, QWidget *chainStart);

// The description as a menu: headings disabled, choices indented, each
// choice's action sent as addCommand sends it.
QMenu *menuFromDescription(const QVTMenuDescription &description, QWidget *chainStart, QWidget *parent);

// Enables each command item of the menu by its target in the chain from
// `chainStart`, and lets the target retitle it or give it a submenu.
void validateMenu(QMenu *menu, QWidget *chainStart);

// What a sender item carries; empty or null for another sender.
QString plainTitle(const QObject *sender);
mirvo::ManagedObject *representedObject(const QObject *sender);

} // namespace QVTResponderMenus
